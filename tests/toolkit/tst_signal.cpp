#include "testregistry.h"

#include "toolkit/signal.h"

#include <QStringList>
#include <QTest>
#include <memory>

using namespace dizad::toolkit;

// Events that several listeners hear, and that stay sound while a listener
// changes who listens or frees what raised them.
class TestSignal : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void everyListenerHearsInOrderUntilItsConnectionGoes() {
    TSignal<int> signal;
    QStringList heard;
    TConnection a = signal.Connect([&](int v) { heard << QStringLiteral("a%1").arg(v); });
    {
      TConnection b = signal.Connect([&](int v) { heard << QStringLiteral("b%1").arg(v); });
      signal.Emit(1);
    }
    signal.Emit(2);
    a.Disconnect();
    signal.Emit(3);
    QCOMPARE(heard,
             QStringList({QStringLiteral("a1"), QStringLiteral("b1"), QStringLiteral("a2")}));
    QVERIFY(!signal.HasListeners());
  }

  // A listener that disconnects another during the call: the other is not
  // called any more, even in the same round; one connected during the call
  // hears from the next round on.
  void listenersChangingListenersDuringACall() {
    TSignal<> signal;
    QStringList heard;
    TConnection second, late;
    TConnection first = signal.Connect([&] {
      heard << QStringLiteral("first");
      second.Disconnect();
      if (!late.Connected()) late = signal.Connect([&] { heard << QStringLiteral("late"); });
    });
    second = signal.Connect([&] { heard << QStringLiteral("second"); });
    signal.Emit();
    signal.Emit();
    QCOMPARE(heard, QStringList({QStringLiteral("first"), QStringLiteral("first"),
                                 QStringLiteral("late")}));
  }

  // The owner of the signal goes during the call, and connections outlive
  // it: nothing is touched that went.
  void ownerFreedDuringTheCallAndConnectionsOutlivingIt() {
    struct TOwner {
      TSignal<> Gone;
    };
    auto owner = std::make_unique<TOwner>();
    int calls = 0;
    TConnection frees = owner->Gone.Connect([&] {
      ++calls;
      owner.reset();
    });
    TConnection after = owner->Gone.Connect([&] { ++calls; });
    owner->Gone.Emit();
    QCOMPARE(calls, 2);  // the round that started goes on with what it held
    QVERIFY(!owner);
    QVERIFY(!frees.Connected());
    frees.Disconnect();  // harmless after the signal went
  }

  void movedConnectionKeepsTheListener() {
    TSignal<const QString&> signal;
    QString last;
    TConnections links;
    links.push_back(signal.Connect([&](const QString& s) { last = s; }));
    TConnection moved = std::move(links.front());
    links.clear();
    signal.Emit(QStringLiteral("x"));
    QCOMPARE(last, QStringLiteral("x"));
    signal.DisconnectAll();
    QVERIFY(!moved.Connected());
    signal.Emit(QStringLiteral("y"));
    QCOMPARE(last, QStringLiteral("x"));
  }
};

DIZAD_TEST(TestSignal)

#include "tst_signal.moc"
