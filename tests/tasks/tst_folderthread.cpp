#include "testregistry.h"

#include "hungdevice.h"
#include "recorder.h"
#include "tasks/folderthread.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <sys/resource.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using namespace dizad::tasks;
using dizad::test::TGate;

namespace {

using TWorkerFactory = std::function<std::unique_ptr<TWorkerThread>(TWorkerClient*)>;

// A folder whose passes the test controls. Every pass of every kind goes
// through Pass, which records it and then runs the step the test installed.
class TTestFolder : public TWorkerClient {
 public:
  void Folder_Load(TFolderThread* FolderThread) override {
    Pass(QStringLiteral("folder"), FolderThread);
  }
  void Thumbnail_Load(TImageThread* ImageThread) override {
    Pass(QStringLiteral("thumbnail"), ImageThread);
  }
  void Icons_Load(TIconThread* IconThread) override { Pass(QStringLiteral("icons"), IconThread); }

  std::atomic<int> Started{0};  // passes begun
  std::atomic<int> Passes{0};   // passes that returned
  std::atomic<bool> OnGuiThread{false};
  QString Kind;                                   // written by the pass, read after it ended
  TWorkerThread* Worker = nullptr;                // the worker the pass got
  std::function<void(TWorkerThread*, int)> Step;  // set before the worker starts

 private:
  void Pass(const QString& kind, TWorkerThread* worker) {
    const int pass = ++Started;
    Kind = kind;
    Worker = worker;
    if (dizad::toolkit::IsGuiThread()) OnGuiThread = true;
    if (Step) Step(worker, pass);
    ++Passes;
  }
};

TWorkerFactory factoryFor(int kind) {
  switch (kind) {
    case 0:
      return [](TWorkerClient* f) { return std::make_unique<TFolderThread>(f); };
    case 1:
      return [](TWorkerClient* f) { return std::make_unique<TImageThread>(f); };
    default:
      return [](TWorkerClient* f) { return std::make_unique<TIconThread>(f); };
  }
}

// Threads of this process whose name is Name.
int threadsNamed(const QByteArray& Name) {
  int n = 0;
  const QStringList tasks =
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& tid : tasks) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == Name) ++n;
  }
  return n;
}

}  // namespace

// The folder workers: one pass per burst of signals, shutdown and errors.
class TestFolderThread : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A pass waiting in a GIO call on a device that never answers returns when
  // its worker is shut down, so freeing the worker does not wait for GIO.
  void shutdownCancelsThePassesWaitingCall() {
    dizad::test::THungDevice device;
    TTestFolder folder;
    TGate entered;
    QString outcome;  // written by the pass, read after the worker ended
    folder.Step = [&](TWorkerThread*, int pass) {
      if (pass != 1) return;
      entered.Open();
      outcome = device.Read();
    };
    auto worker = std::make_unique<TImageThread>(&folder);
    worker->ResetNow();
    QVERIFY(entered.Wait());
    worker.reset();
    QCOMPARE(outcome, QStringLiteral("cancelled"));
  }

  // Each worker runs its own pass of the folder, on its own thread, once for
  // a burst of signals.
  void burstGivesOnePass_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("pass");
    QTest::newRow("TFolderThread") << 0 << QStringLiteral("folder");
    QTest::newRow("TImageThread") << 1 << QStringLiteral("thumbnail");
    QTest::newRow("TIconThread") << 2 << QStringLiteral("icons");
  }
  void burstGivesOnePass() {
    QFETCH(int, kind);
    QFETCH(QString, pass);
    TTestFolder folder;
    auto worker = factoryFor(kind)(&folder);
    for (int i = 0; i < 10; ++i) worker->Reset();
    QVERIFY(!worker->Idle());  // busy from the signal on
    QTRY_COMPARE(folder.Passes.load(), 1);
    QCOMPARE(folder.Kind, pass);
    QCOMPARE(folder.Worker, worker.get());
    QVERIFY(!folder.OnGuiThread);
    // No second pass follows: the burst was served by the first, and the
    // worker waits for the next signal with nothing pending.
    QTRY_VERIFY(worker->Idle());
    QCOMPARE(folder.Started.load(), 1);
    QCOMPARE(folder.Passes.load(), 1);
  }

  // ResetNow begins its pass without the settling time that Reset lets
  // pass: a worker signalled with ResetNow has run when a sibling signalled
  // with Reset at the same moment begins.
  void resetNowSkipsTheSettlingTime() {
    TTestFolder now, settled;
    std::atomic<int> nowStartedFirst{-1};
    settled.Step = [&](TWorkerThread*, int) { nowStartedFirst = now.Started.load(); };
    TIconThread quick(&now);
    TIconThread slow(&settled);
    slow.Reset();
    quick.ResetNow();
    QTRY_COMPARE(settled.Passes.load(), 1);
    QCOMPARE(nowStartedFirst.load(), 1);
    QTRY_VERIFY(quick.Idle());
    QCOMPARE(now.Passes.load(), 1);
  }

  // Signals during a pass cause exactly one further pass.
  void signalsDuringPassGiveOneMore() {
    TTestFolder folder;
    TGate inPass;
    TGate release;
    folder.Step = [&](TWorkerThread*, int pass) {
      if (pass != 1) return;
      inPass.Open();
      release.Wait();
    };
    TIconThread worker(&folder);
    worker.Reset();
    QVERIFY(inPass.Wait());
    for (int i = 0; i < 10; ++i) worker.Reset();
    release.Open();
    QTRY_COMPARE(folder.Passes.load(), 2);
    QTRY_VERIFY(worker.Idle());
    QCOMPARE(folder.Started.load(), 2);
    QCOMPARE(folder.Passes.load(), 2);
  }

  // A pass stops between items when paused; Reset clears the pause.
  void pauseStopsPassBetweenItems() {
    TTestFolder folder;
    TGate inPass;
    TGate paused;
    std::atomic<int> items{0};
    folder.Step = [&](TWorkerThread* worker, int pass) {
      for (int i = 0; i < 1000 && !worker->Paused() && !worker->Terminated(); ++i) {
        ++items;
        if (pass == 1 && i == 0) {
          inPass.Open();
          paused.Wait();
        }
      }
    };
    TImageThread worker(&folder);
    worker.Reset();
    QVERIFY(inPass.Wait());
    worker.Pause();
    paused.Open();
    QTRY_COMPARE(folder.Passes.load(), 1);
    QCOMPARE(items.load(), 1);
    worker.Reset();
    QVERIFY(!worker.Paused());
    QTRY_COMPARE(folder.Passes.load(), 2);
    QCOMPARE(items.load(), 1001);
  }

  // An error escaping a pass is logged and the worker keeps serving.
  void passErrorKeepsWorker() {
    TTestFolder folder;
    folder.Step = [](TWorkerThread*, int pass) {
      if (pass == 1) throw std::runtime_error("thumbnail decoder exploded");
    };
    TImageThread worker(&folder);
    worker.Reset();
    QTRY_VERIFY(dizad::toolkit::LogMemo().Contains(QStringLiteral("thumbnail decoder exploded")));
    QVERIFY(!worker.Finished());
    worker.Reset();
    QTRY_COMPARE(folder.Started.load(), 2);
    QTRY_COMPARE(folder.Passes.load(), 1);
  }

  // A signal that is still settling when the worker shuts down never
  // becomes a pass; a waiting worker ends at once.
  void shutdownPreventsPendingPass() {
    TTestFolder folder;
    auto worker = std::make_unique<TFolderThread>(&folder);
    worker->Reset();
    worker->Shutdown();
    QCOMPARE(worker->VirtualFolder(), nullptr);
    QTRY_VERIFY(worker->Finished());
    worker.reset();
    QCOMPARE(folder.Passes.load(), 0);
  }

  // Destroying a worker during a pass ends it after the item being loaded.
  void destroyDuringPassEndsAfterItem() {
    TTestFolder folder;
    TGate inPass;
    std::atomic<int> items{0};
    folder.Step = [&](TWorkerThread* worker, int) {
      for (int i = 0; i < 100000 && !worker->Paused() && !worker->Terminated(); ++i) {
        ++items;
        inPass.Open();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    };
    auto worker = std::make_unique<TIconThread>(&folder);
    worker->Reset();
    QVERIFY(inPass.Wait());
    worker.reset();
    QVERIFY(items < 100000);
    QCOMPARE(folder.Passes.load(), 1);
  }

  // Destroying a worker whose pass waits in a hand-over to the GUI thread
  // must not deadlock.
  void destroyWhilePassInSynchronize() {
    TTestFolder folder;
    TGate handingOver;
    std::atomic<int> served{0};
    folder.Step = [&](TWorkerThread* worker, int) {
      while (!worker->Terminated()) {
        handingOver.Open();
        dizad::toolkit::Synchronize([&] { ++served; });
      }
    };
    auto worker = std::make_unique<TFolderThread>(&folder);
    worker->Reset();
    // Wait without running events, so the pass is stuck in its hand-over.
    QVERIFY(handingOver.Wait());
    worker.reset();
    QVERIFY(served >= 1);
  }

  // The workers of any number of folders share a few threads: two hundred
  // workers signalled at once all get their pass, and the process gains no
  // thread per worker.
  void manyWorkersShareFewThreads() {
    constexpr int Count = 200;
    std::vector<std::unique_ptr<TTestFolder>> folders;
    std::vector<std::unique_ptr<TWorkerThread>> workers;
    std::atomic<int> mostAtOnce{0};
    std::atomic<int> now{0};
    for (int i = 0; i < Count; ++i) {
      folders.push_back(std::make_unique<TTestFolder>());
      folders.back()->Step = [&](TWorkerThread*, int) {
        const int inside = ++now;
        int seen = mostAtOnce.load();
        while (inside > seen && !mostAtOnce.compare_exchange_weak(seen, inside)) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        --now;
      };
      workers.push_back(factoryFor(i % 3)(folders.back().get()));
    }
    for (auto& worker : workers) worker->ResetNow();
    for (auto& folder : folders) QTRY_COMPARE(folder->Passes.load(), 1);
    const int limit = TWorkerPool::BaseThreads + TWorkerPool::MaxExtraThreads;
    QVERIFY(threadsNamed("dizad-worker") <= limit);
    QVERIFY(mostAtOnce.load() <= limit);
    QVERIFY(TWorkerPool::Shared().Threads() <= limit);
  }

  // Passes run below the GUI thread's priority, so that on a busy machine
  // the frame being drawn gets the core before the icons for the next one.
  void passesRunBelowTheGuiThread() {
    TTestFolder folder;
    std::atomic<int> nice{-100};
    folder.Step = [&](TWorkerThread*, int) {
      nice = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    };
    TIconThread worker(&folder);
    worker.ResetNow();
    QTRY_COMPARE(folder.Passes.load(), 1);
    QCOMPARE(nice.load(), TWorkerPool::WorkerNice);
    QCOMPARE(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())), 0);
  }

  // Passes stuck on devices that never answer hold every thread of the
  // pool: a thread is added, so other folders still get their passes; once
  // the stuck passes are cancelled the pool shrinks back.
  void hungPassesDoNotStarveOthers() {
    constexpr int Hung = TWorkerPool::BaseThreads;
    std::vector<std::unique_ptr<dizad::test::THungDevice>> devices;
    std::vector<std::unique_ptr<TTestFolder>> folders;
    std::vector<std::unique_ptr<TWorkerThread>> workers;
    std::vector<std::unique_ptr<TGate>> entered;
    for (int i = 0; i < Hung; ++i) {
      devices.push_back(std::make_unique<dizad::test::THungDevice>());
      entered.push_back(std::make_unique<TGate>());
      folders.push_back(std::make_unique<TTestFolder>());
      folders.back()->Step = [device = devices.back().get(), gate = entered.back().get()](
                                 TWorkerThread*, int) {
        gate->Open();
        device->Read();
      };
      workers.push_back(std::make_unique<TIconThread>(folders.back().get()));
      workers.back()->ResetNow();
    }
    for (auto& gate : entered) QVERIFY(gate->Wait());
    TTestFolder healthy;
    TImageThread worker(&healthy);
    worker.ResetNow();
    QTRY_COMPARE(healthy.Passes.load(), 1);
    for (auto& folder : folders) QCOMPARE(folder->Passes.load(), 0);  // still stuck
    QCOMPARE(TWorkerPool::Shared().Threads(), TWorkerPool::BaseThreads + 1);
    workers.clear();  // cancels the reads
    QTRY_COMPARE(TWorkerPool::Shared().Threads(), TWorkerPool::BaseThreads);
  }

  // When every thread is busy, the shown folder's due work goes before the
  // work of folders in the background, whichever was signalled first.
  void shownFolderFirst() {
    constexpr int Busy = TWorkerPool::BaseThreads;
    // Gates outlive the workers that wait on them, and every gate opens
    // before the workers are joined, also when a check fails early.
    std::vector<std::unique_ptr<TGate>> entered, release;
    std::vector<std::unique_ptr<TTestFolder>> blockers;
    std::vector<std::unique_ptr<TWorkerThread>> blocking;
    struct TOpenAll {
      std::vector<std::unique_ptr<TGate>>& Gates;
      ~TOpenAll() {
        for (auto& gate : Gates) gate->Open();
      }
    } openAll{release};
    for (int i = 0; i < Busy; ++i) {
      entered.push_back(std::make_unique<TGate>());
      release.push_back(std::make_unique<TGate>());
      blockers.push_back(std::make_unique<TTestFolder>());
      blockers.back()->Step = [in = entered.back().get(), out = release.back().get()](
                                  TWorkerThread*, int) {
        in->Open();
        out->Wait();
      };
      blocking.push_back(std::make_unique<TFolderThread>(blockers.back().get()));
      blocking.back()->ResetNow();
    }
    for (auto& gate : entered) QVERIFY(gate->Wait());
    TTestFolder hidden, shown;
    std::atomic<int> hiddenBeforeShown{-1};
    shown.Step = [&](TWorkerThread*, int) { hiddenBeforeShown = hidden.Started.load(); };
    TIconThread background(&hidden);
    TIconThread front(&shown);
    background.SetShown(false);
    background.ResetNow();
    front.ResetNow();
    release.front()->Open();
    QTRY_COMPARE(shown.Passes.load(), 1);
    QCOMPARE(hiddenBeforeShown.load(), 0);
    QTRY_COMPARE(hidden.Passes.load(), 1);
    for (auto& gate : release) gate->Open();
  }
};

DIZAD_TEST(TestFolderThread)
#include "tst_folderthread.moc"
