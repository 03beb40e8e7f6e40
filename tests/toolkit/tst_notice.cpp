#include "testregistry.h"

#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"

#include <QTest>
#include <thread>
#include <vector>

using namespace dizad::toolkit;

namespace {

struct TReceived {
  QString Text;
  TNoticeKind Kind;
  bool OnGuiThread;
};

// Assigns a sink that records what it hears for as long as it lives; the
// sink is removed at the end so no later test sees this one's.
class TSinkScope {
 public:
  TSinkScope() {
    SetNoticeSink([this](const TNotice& Notice) {
      Received.push_back({Notice.Text, Notice.Kind, IsGuiThread()});
    });
  }
  ~TSinkScope() { SetNoticeSink(nullptr); }
  TSinkScope(const TSinkScope&) = delete;
  TSinkScope& operator=(const TSinkScope&) = delete;

  // What was received with the given prefix (other tests of this program may
  // have raised notices of their own before a sink existed).
  std::vector<TReceived> With(const QString& Prefix) const {
    std::vector<TReceived> out;
    for (const TReceived& r : Received)
      if (r.Text.startsWith(Prefix)) out.push_back(r);
    return out;
  }

  std::vector<TReceived> Received;
};

}  // namespace

// Any layer tells the user something through ShowNotice; the window's
// notice area hears it through the one sink.
class TestNotice : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Start-up raises notices before the window (and so the sink) exists:
  // they reach the sink once it is assigned, in order, with their kinds,
  // and only once.
  void noticesBeforeTheSinkReachItWhenAssigned() {
    SetNoticeSink(nullptr);
    ShowNotice(QStringLiteral("early: first"), TNoticeKind::Warning);
    ShowNotice(QStringLiteral("early: second"), TNoticeKind::Error);
    {
      TSinkScope sink;
      const std::vector<TReceived> got = sink.With(QStringLiteral("early: "));
      QCOMPARE(got.size(), size_t(2));
      QCOMPARE(got[0].Text, QStringLiteral("early: first"));
      QCOMPARE(got[0].Kind, TNoticeKind::Warning);
      QCOMPARE(got[1].Text, QStringLiteral("early: second"));
      QCOMPARE(got[1].Kind, TNoticeKind::Error);
      QVERIFY(got[0].OnGuiThread);
    }
    TSinkScope again;
    QVERIFY(again.With(QStringLiteral("early: ")).empty());
  }

  // With no sink for a long time, what waits is bounded: the newest
  // notices are kept, oldest first.
  void waitingNoticesAreBounded() {
    SetNoticeSink(nullptr);
    for (int i = 0; i < 250; ++i) ShowNotice(QStringLiteral("many: %1").arg(i), TNoticeKind::Info);
    TSinkScope sink;
    const std::vector<TReceived> got = sink.With(QStringLiteral("many: "));
    QCOMPARE(got.size(), size_t(100));
    QCOMPARE(got.front().Text, QStringLiteral("many: 150"));
    QCOMPARE(got.back().Text, QStringLiteral("many: 249"));
  }

  // A worker's notice is handed to the GUI thread; the log gets the line
  // at once, whichever thread raised it.
  void workerNoticeReachesTheSinkOnTheGuiThread() {
    TSinkScope sink;
    std::thread worker(
        [] { ShowNotice(QStringLiteral("worker: cannot open \"a.txt\""), TNoticeKind::Error); });
    worker.join();
    QVERIFY(LogMemo().Lines().contains(QStringLiteral("worker: cannot open \"a.txt\"")));
    QVERIFY(NoticeHistory().contains(QStringLiteral("worker: cannot open \"a.txt\"")));
    QTRY_COMPARE(sink.With(QStringLiteral("worker: ")).size(), size_t(1));
    const TReceived got = sink.With(QStringLiteral("worker: ")).front();
    QCOMPARE(got.Kind, TNoticeKind::Error);
    QVERIFY(got.OnGuiThread);
  }
};

DIZAD_TEST(TestNotice)
#include "tst_notice.moc"
