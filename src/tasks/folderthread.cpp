#include "tasks/folderthread.h"

#include "toolkit/errors.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <algorithm>
#include <thread>

namespace dizad::tasks {

void TWorkerClient::Folder_Load(TFolderThread*) {}
void TWorkerClient::Thumbnail_Load(TImageThread*) {}
void TWorkerClient::Icons_Load(TIconThread*) {}
void TWorkerClient::Subitems_Load(TSubitemThread*) {}

// ---------------------------------------------------------------------------
// TWorkerPool

TWorkerPool& TWorkerPool::Shared() {
  // Never freed: its threads may still be waiting when the program ends.
  static TWorkerPool* const pool = new TWorkerPool;
  return *pool;
}

int TWorkerPool::Threads() const {
  std::lock_guard<std::mutex> lock(wpLock);
  return wpLive;
}

int TWorkerPool::Busy() const {
  std::lock_guard<std::mutex> lock(wpLock);
  return wpBusy;
}

void TWorkerPool::Register(TWorkerThread* Worker) {
  std::lock_guard<std::mutex> lock(wpLock);
  StartLocked();
  wpWorkers.push_back(Worker);
  Worker->wtRegistered = true;
}

void TWorkerPool::Unregister(TWorkerThread* Worker) {
  {
    std::lock_guard<std::mutex> lock(wpLock);
    if (!Worker->wtRegistered) return;
    Worker->wtRegistered = false;
    wpWorkers.erase(std::remove(wpWorkers.begin(), wpWorkers.end(), Worker), wpWorkers.end());
  }
  wpCond.notify_all();
}

void TWorkerPool::StartLocked() {
  if (wpStarted) return;
  wpStarted = true;
  for (int i = 0; i < BaseThreads; ++i) SpawnLocked();
  std::thread([this] {
    pthread_setname_np(pthread_self(), "dizad-overseer");
    Oversee();
  }).detach();
}

void TWorkerPool::SpawnLocked() {
  ++wpLive;
  std::thread([this] {
    pthread_setname_np(pthread_self(), "dizad-worker");
    // Icons, thumbnails and sub-items are made for the GUI thread's next
    // frames: when the cores are short, the frame being drawn goes first.
    setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), WorkerNice);
    RunThread();
  }).detach();
}

TWorkerThread* TWorkerPool::PickLocked(TClock::time_point Now, TClock::time_point& Next) {
  TWorkerThread* best = nullptr;
  for (TWorkerThread* w : wpWorkers) {
    if (!w->wtPending || w->wtRunning || w->wtTerminated.load()) continue;
    if (w->wtDue > Now) {
      Next = std::min(Next, w->wtDue);
      continue;
    }
    // Shown folders first; among equals, the one waiting longest.
    if (!best || (w->wtShown && !best->wtShown) ||
        (w->wtShown == best->wtShown && w->wtDue < best->wtDue))
      best = w;
  }
  return best;
}

void TWorkerPool::RunThread() {
  std::unique_lock<std::mutex> lock(wpLock);
  for (;;) {
    auto next = TClock::time_point::max();
    TWorkerThread* w = PickLocked(TClock::now(), next);
    if (!w) {
      // A thread added while others were stuck goes once there is nothing
      // to do and another thread is free as well (the stuck ones are back).
      if (wpLive > BaseThreads && wpLive - wpBusy > 1) {
        --wpLive;
        wpCond.notify_all();
        return;
      }
      if (next == TClock::time_point::max())
        wpCond.wait(lock);
      else
        wpCond.wait_until(lock, next);
      continue;
    }
    w->wtPending = false;
    w->wtSkipDelay = false;
    w->wtRunning = true;
    w->wtRunStart = TClock::now();
    ++wpBusy;
    w->UpdateFlagsLocked();
    lock.unlock();
    {
      const toolkit::TCancelScope cancelScope(w->wtCancel);
      TWorkerClient* folder = w->wtVirtualFolder.load();
      if (folder && !w->Terminated()) {
        toolkit::RunLogged(QStringLiteral("Worker pass error"), [&] { w->RunPass(*folder); });
      }
    }
    lock.lock();
    w->wtRunning = false;
    --wpBusy;
    // A signal during the pass is a new burst: it settles after the pass.
    if (w->wtPending && !w->wtSkipDelay) w->wtDue = std::max(w->wtDue, TClock::now() + w->Delay);
    w->UpdateFlagsLocked();
    // From here on the owner may free the worker: it is not touched again.
    w = nullptr;
    lock.unlock();
    wpCond.notify_all();
    toolkit::WakeWaiters();
    lock.lock();
  }
}

void TWorkerPool::Oversee() {
  std::unique_lock<std::mutex> lock(wpLock);
  for (;;) {
    const auto now = TClock::now();
    bool dueWaiting = false;
    auto youngestPass = TClock::time_point::min();
    auto next = TClock::time_point::max();
    for (TWorkerThread* w : wpWorkers) {
      if (w->wtRunning) {
        youngestPass = std::max(youngestPass, w->wtRunStart);
      } else if (w->wtPending && !w->wtTerminated.load()) {
        if (w->wtDue <= now)
          dueWaiting = true;
        else
          next = std::min(next, w->wtDue);
      }
    }
    const bool allBusy = wpBusy >= wpLive;
    if (dueWaiting && allBusy && wpLive < BaseThreads + MaxExtraThreads) {
      // Every thread is inside a pass while work waits: once even the
      // youngest of those passes has run for StallAfter, they are taken
      // for stuck (a device that does not answer) and a thread is added.
      const auto stalledAt = youngestPass + StallAfter;
      if (stalledAt <= now) {
        SpawnLocked();
        continue;
      }
      wpCond.wait_until(lock, stalledAt);
    } else if (allBusy && next != TClock::time_point::max()) {
      wpCond.wait_until(lock, next);
    } else {
      wpCond.wait(lock);
    }
  }
}

// ---------------------------------------------------------------------------
// TWorkerThread

TWorkerThread::TWorkerThread(TWorkerClient* VirtualFolder)
    : wtPool(TWorkerPool::Shared()), wtVirtualFolder(VirtualFolder) {
  // The pool runs a pass only after a Reset, which cannot come before the
  // derived worker is fully constructed.
  wtPool.Register(this);
}

TWorkerThread::~TWorkerThread() {
  ShutdownAndWait();
}

void TWorkerThread::UpdateFlagsLocked() {
  wtIdle = !wtPending && !wtRunning;
  wtNoPass = !wtRunning;
  wtPendingFlag = wtPending;
}

void TWorkerThread::Signal(bool Now) {
  wtPaused = false;
  {
    std::lock_guard<std::mutex> lock(wtPool.wpLock);
    if (wtTerminated.load()) return;
    const auto now = std::chrono::steady_clock::now();
    if (Now) {
      wtSkipDelay = true;
      wtDue = now;
    } else if (!wtPending) {
      // The settling time counts from the first signal of a burst.
      wtDue = now + Delay;
    }
    wtPending = true;
    UpdateFlagsLocked();
  }
  wtPool.wpCond.notify_all();
}

void TWorkerThread::Reset() {
  Signal(false);
}

void TWorkerThread::ResetNow() {
  Signal(true);
}

void TWorkerThread::SetShown(bool Value) {
  {
    std::lock_guard<std::mutex> lock(wtPool.wpLock);
    wtShown = Value;
  }
  wtPool.wpCond.notify_all();
}

void TWorkerThread::Shutdown() {
  wtVirtualFolder = nullptr;
  {
    std::lock_guard<std::mutex> lock(wtPool.wpLock);
    wtTerminated = true;
    wtPending = false;
    UpdateFlagsLocked();
  }
  wtCancel.Cancel();
  wtPool.wpCond.notify_all();
}

void TWorkerThread::ShutdownAndWait() {
  Shutdown();
  toolkit::WaitFor([this] { return wtNoPass.load(); });
  wtPool.Unregister(this);
}

TFolderThread::TFolderThread(TWorkerClient* VirtualFolder) : TWorkerThread(VirtualFolder) {}
TFolderThread::~TFolderThread() {
  ShutdownAndWait();
}

TImageThread::TImageThread(TWorkerClient* VirtualFolder) : TWorkerThread(VirtualFolder) {}
TImageThread::~TImageThread() {
  ShutdownAndWait();
}

TIconThread::TIconThread(TWorkerClient* VirtualFolder) : TWorkerThread(VirtualFolder) {}
TIconThread::~TIconThread() {
  ShutdownAndWait();
}

TSubitemThread::TSubitemThread(TWorkerClient* VirtualFolder) : TWorkerThread(VirtualFolder) {}
TSubitemThread::~TSubitemThread() {
  ShutdownAndWait();
}

}  // namespace dizad::tasks
