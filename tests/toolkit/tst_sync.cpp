#include "testregistry.h"

#include "toolkit/sync.h"

#include <QTest>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace dizad::toolkit;

// Hand-over between worker threads and the GUI thread.
class TestSync : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A worker blocked in Synchronize while the GUI thread waits for it to end
  // must not deadlock: the wait serves the hand-over.
  void workerInSynchronizeDuringShutdownWait() {
    std::atomic<int> ran{0};
    bool ranOnGui = false;
    TThread worker;
    worker.Start([&] {
      for (int i = 0; i < 50; ++i)
        Synchronize([&] {
          ranOnGui = IsGuiThread();
          ++ran;
        });
    });
    worker.WaitFor();
    QCOMPARE(ran.load(), 50);
    QVERIFY(ranOnGui);
  }

  void synchronizeRethrowsInWorker() {
    bool caught = false;
    TThread worker;
    worker.Start([&] {
      try {
        Synchronize([] { throw std::runtime_error("boom"); });
      } catch (const std::runtime_error& e) {
        caught = QByteArray(e.what()) == "boom";
      }
    });
    worker.WaitFor();
    QVERIFY(caught);
  }

  void errorAtThreadEdgeIsCaught() {
    TThread worker;
    worker.Start([] { throw std::runtime_error("escaped"); });
    worker.WaitFor();
    QVERIFY(worker.Finished());
  }

  void poolTaskInSynchronizeIsServedByWaitForPool() {
    std::atomic<int> ran{0};
    for (int i = 0; i < 4; ++i)
      PoolRun([&ran, i] {
        Synchronize([&] { ++ran; });
        if (i == 0) throw std::runtime_error("pool task failed");  // caught, logged
      });
    WaitForPool();
    QCOMPARE(ran.load(), 4);
    QCOMPARE(PoolTasksPending(), 0);
  }

  // The GUI thread can wait for a worker's hand-over without serving it; the
  // hand-over then runs only when served.
  void waitForPendingHandOverHoldsIt() {
    QVERIFY(!WaitForPendingHandOver(std::chrono::milliseconds(0)));
    std::atomic<bool> ran{false};
    TThread worker;
    worker.Start([&] { Synchronize([&] { ran = true; }); });
    QVERIFY(WaitForPendingHandOver(dizad::test::Wait));
    QVERIFY(!ran);  // held: nobody served it
    QVERIFY(!worker.Finished());
    worker.WaitFor();  // serves it
    QVERIFY(ran);
    QVERIFY(!WaitForPendingHandOver(std::chrono::milliseconds(0)));
  }

  void queueRunsLaterOnGuiThread() {
    bool ran = false;
    Queue([&] { ran = IsGuiThread(); });
    QVERIFY(!ran);
    QTRY_VERIFY(ran);
  }

  // A detached thread runs on its own and hands its result to the GUI
  // thread; one that never finishes holds nothing: the pool and the program
  // go on without it.
  void detachedThreadsAreWaitedForByNobody() {
    struct TShared {
      std::mutex Lock;
      std::condition_variable Cond;
      bool Release = false;
    };
    auto shared = std::make_shared<TShared>();
    std::atomic<bool> hungStarted{false};
    RunDetached([shared, &hungStarted] {
      hungStarted = true;
      std::unique_lock lock(shared->Lock);
      shared->Cond.wait(lock, [&] { return shared->Release; });
    });
    bool offGui = false;
    QString delivered;
    RunDetached([&offGui, &delivered] {
      offGui = !IsGuiThread();
      QueueFromDetached(
          [&delivered] { delivered = IsGuiThread() ? QStringLiteral("gui") : QString(); });
    });
    QTRY_COMPARE(delivered, QStringLiteral("gui"));
    QVERIFY(offGui);
    QTRY_VERIFY(hungStarted);
    WaitForPool();  // detached threads are no pool tasks
    {
      std::lock_guard lock(shared->Lock);
      shared->Release = true;
    }
    shared->Cond.notify_all();
  }
};

DIZAD_TEST(TestSync)
#include "tst_sync.moc"
