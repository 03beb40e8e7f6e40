#include "testregistry.h"

#include "shell/volumemonitor.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace dizad::shell;

// GIO's volume monitor made ahead, off the GUI thread.
class TestVolumeMonitor : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Never prepared (tools, tests), the waiting work runs at once.
  void runsAtOnceWhenNotPrepared() {
    bool ran = false;
    WhenVolumeMonitorReady([&] { ran = true; });
    QVERIFY(ran);
  }

  // Prepared, the work waits for the monitor and then runs on the GUI
  // thread, as does work asked for once it is made.
  void runsOnTheGuiThreadOnceMade() {
    PrepareVolumeMonitor();
    PrepareVolumeMonitor();  // a second call starts nothing more
    std::atomic<int> ran{0};
    std::atomic<bool> onGui{true};
    const auto work = [&] {
      if (QThread::currentThread() != QCoreApplication::instance()->thread()) onGui = false;
      ++ran;
    };
    WhenVolumeMonitorReady(work);
    QTRY_COMPARE_WITH_TIMEOUT(ran.load(), 1, dizad::test::WaitMs);
    WhenVolumeMonitorReady(work);
    QCOMPARE(ran.load(), 2);
    QVERIFY(onGui);
  }
};

DIZAD_TEST(TestVolumeMonitor)
#include "tst_volumemonitor.moc"
