#include "testregistry.h"

#include "view/nameindex.h"

#include <QRandomGenerator>
#include <QTest>
#include <map>
#include <memory>

using namespace dizad::view;

namespace {

// What the index reads its names from, as it reads a folder's items.
struct TNamed {
  QString Name;
  const QString& FileName() const { return Name; }
};

}  // namespace

class TestNameIndex : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void findsWhatWasPutIn() {
    TNameIndex<TNamed> index;
    QVERIFY(index.Find(QStringLiteral("a")) == nullptr);
    index.Remove(QStringLiteral("a"));  // nothing there: nothing happens
    TNamed a{QStringLiteral("a.txt")}, b{QStringLiteral("b.txt")},
        odd{QStringLiteral("r\u00e9sum\u00e9")};
    index.Insert(&a);
    index.Insert(&b);
    index.Insert(&odd);
    QCOMPARE(index.Size(), size_t(3));
    QCOMPARE(index.Find(QStringLiteral("a.txt")), &a);
    QCOMPARE(index.Find(QStringLiteral("r\u00e9sum\u00e9")), &odd);
    // Names are compared exactly: another case is another name.
    QVERIFY(index.Find(QStringLiteral("A.txt")) == nullptr);

    // An item of the same name replaces the one there (a search lists
    // equal names from several folders); taking out the one replaced
    // leaves the other.
    TNamed a2{QStringLiteral("a.txt")};
    index.Insert(&a2);
    QCOMPARE(index.Size(), size_t(3));
    QCOMPARE(index.Find(QStringLiteral("a.txt")), &a2);
    index.RemoveItem(&a);
    QCOMPARE(index.Find(QStringLiteral("a.txt")), &a2);
    index.RemoveItem(&a2);
    QVERIFY(index.Find(QStringLiteral("a.txt")) == nullptr);
    index.Remove(QStringLiteral("b.txt"));
    QCOMPARE(index.Size(), size_t(1));
    index.Clear();
    QVERIFY(index.Empty());
    QVERIFY(index.Find(QStringLiteral("r\u00e9sum\u00e9")) == nullptr);
  }

  // Long runs of changes on a full table (tombstones, rebuilds, growth)
  // give the same answers as a plain map.
  void agreesWithAMapUnderChurn() {
    TNameIndex<TNamed> index;
    std::map<QString, TNamed*> expected;
    std::vector<std::unique_ptr<TNamed>> items;
    QRandomGenerator random(20261214);
    const auto nameOf = [&](int n) { return QStringLiteral("file %1.txt").arg(n); };
    index.Reserve(3000);
    for (int step = 0; step < 60000; ++step) {
      const int n = int(random.bounded(4000));
      const QString name = nameOf(n);
      switch (random.bounded(3)) {
        case 0:
        case 1: {
          items.push_back(std::make_unique<TNamed>(TNamed{name}));
          index.Insert(items.back().get());
          expected[name] = items.back().get();
          break;
        }
        default:
          if (random.bounded(2)) {
            index.Remove(name);
            expected.erase(name);
          } else if (auto it = expected.find(name); it != expected.end()) {
            index.RemoveItem(it->second);
            expected.erase(it);
          }
      }
      if (step % 997 == 0) {
        QCOMPARE(index.Size(), expected.size());
        for (int k = 0; k < 4000; ++k) {
          auto it = expected.find(nameOf(k));
          QCOMPARE(index.Find(nameOf(k)), it == expected.end() ? nullptr : it->second);
        }
      }
    }
    // Kept small: a table sized for what it holds, not for all it ever held.
    QVERIFY2(index.Bytes() <= 9 * 8192, qPrintable(QString::number(index.Bytes())));
  }
};

DIZAD_TEST(TestNameIndex)
#include "tst_nameindex.moc"
