#pragma once
// The workers of a folder view: folder previews, thumbnails, icons and
// sub-items, and the small pool of threads that runs their passes.
//
// A worker is a lightweight handle: it owns no thread. When its folder
// signals work (Reset), the worker becomes due 200 ms later, so that a burst
// of signals collapses (ResetNow makes it due at once); one of the shared
// pool's threads then runs one pass of the folder's load operation for it.
// Signals that arrive before a pass begins are served by that pass; signals
// during a pass cause exactly one more pass, due 200 ms after the pass ended.
// One worker never runs two passes at once.
// The pass belongs to the folder: it implements TWorkerClient. An error that
// escapes a pass is written to the log and the worker waits for the next signal.
//
// The pool (TWorkerPool) has a few threads for the whole program, however
// many tabs and folders are open. Due workers of shown folders are served
// before the others, the longest due first. A pass that waits on a device
// that never answers holds its thread; when every thread has been inside a
// pass for longer than StallAfter while other work is due, the pool adds a
// thread, up to MaxExtraThreads beyond its base; a thread beyond the base
// goes once it finds nothing to do while another thread is free too (the
// stuck passes came back). So hung devices cost a thread each for the time
// they hang, and other folders go on (until MaxExtraThreads devices hang at
// once: the number of threads stays bounded whatever happens).
//
// Field prefixes: wt (TWorkerThread and its kinds), wp (TWorkerPool).
//
// Threads: the owner (the folder, on the GUI thread) creates, signals, pauses
// and destroys a worker; the pass runs on a pool thread. Destruction waits
// for a running pass while serving hand-overs to the GUI thread, so a pass
// blocked in Synchronize cannot deadlock it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "toolkit/cancel.h"
#include "toolkit/sync.h"

namespace dizad::tasks {

class TFolderThread;
class TImageThread;
class TIconThread;
class TSubitemThread;
class TWorkerThread;

// What a folder provides to its workers: one pass of each load operation,
// run on a pool thread. A pass reads worker->Paused() and
// worker->Terminated() between items and returns early when either is set.
class TWorkerClient {
 public:
  virtual ~TWorkerClient() = default;
  virtual void Folder_Load(TFolderThread* FolderThread);
  virtual void Thumbnail_Load(TImageThread* ImageThread);
  virtual void Icons_Load(TIconThread* IconThread);
  virtual void Subitems_Load(TSubitemThread* SubitemThread);
};

// The threads that run the passes of every worker of the program. Created
// on first use and kept for the program's life (its threads wait for work
// and need nothing freed at the end).
class TWorkerPool {
 public:
  static constexpr int BaseThreads = 4;
  static constexpr int WorkerNice = 5;  // below the GUI thread, as the monitor
  static constexpr int MaxExtraThreads = 4;
  // How long every thread must have been inside a pass, while other work is
  // due, before the pool adds a thread.
  static constexpr std::chrono::milliseconds StallAfter{1500};

  static TWorkerPool& Shared();

  // Threads that run passes now (base and extra), and the passes running.
  int Threads() const;
  int Busy() const;

 private:
  friend class TWorkerThread;
  using TClock = std::chrono::steady_clock;

  TWorkerPool() = default;
  void Register(TWorkerThread* Worker);
  void Unregister(TWorkerThread* Worker);
  // Starts the base threads and the overseer once. Caller holds wpLock.
  void StartLocked();
  void SpawnLocked();
  void RunThread();
  void Oversee();
  // The worker whose pass is due next, by priority; Next receives the
  // earliest time a waiting worker becomes due. Caller holds wpLock.
  TWorkerThread* PickLocked(TClock::time_point Now, TClock::time_point& Next);

  mutable std::mutex wpLock;
  std::condition_variable wpCond;         // any change of the workers' state or the threads
  std::vector<TWorkerThread*> wpWorkers;  // registered handles; guarded by wpLock
  int wpLive = 0;                         // pass threads; guarded by wpLock
  int wpBusy = 0;                         // threads inside a pass; guarded by wpLock
  bool wpStarted = false;                 // guarded by wpLock
};

class TWorkerThread {
 public:
  // Settling time between a signal and the pass it causes.
  static constexpr std::chrono::milliseconds Delay{200};

  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Clears the pause flag and signals that there is work.
  void Reset();
  // The same for work that needs no settling time (the first pass over a
  // folder that has just been filled, when no burst is to be collapsed):
  // the pass begins as soon as a pool thread is free.
  void ResetNow();
  // Asks the current pass to stop after the item it is loading.
  void Pause() { wtPaused = true; }
  // Forgets the folder, so no new pass starts, and cancels the GIO calls of
  // a running pass.
  void Shutdown();
  // A shown folder's workers are served before those of folders in the
  // background. True at creation.
  void SetShown(bool Value);

  bool Paused() const { return wtPaused.load(); }
  bool Terminated() const { return wtTerminated.load(); }
  // True while no pass runs and none is pending: none begins before the
  // next Reset. False from that Reset on.
  bool Idle() const { return wtIdle.load(); }
  // A signal waits for the next pass (a pass that wants to start over on a
  // new request can stop early when it sees one).
  bool Pending() const { return wtPendingFlag.load(); }
  // True once the worker is shut down and no pass of it runs any more.
  bool Finished() const { return wtTerminated.load() && wtNoPass.load(); }
  TWorkerClient* VirtualFolder() const { return wtVirtualFolder.load(); }

 protected:
  explicit TWorkerThread(TWorkerClient* VirtualFolder);
  // Shutdown, then wait until no pass runs and leave the pool. Every worker
  // class calls it from its own destructor, before the pass it overrides
  // goes away.
  void ShutdownAndWait();
  virtual void RunPass(TWorkerClient& Folder) = 0;

 private:
  friend class TWorkerPool;
  void Signal(bool Now);
  // Publishes the Idle/Finished flags from the state below; caller holds
  // the pool's lock.
  void UpdateFlagsLocked();

  TWorkerPool& wtPool;
  // Cleared by Shutdown (owner's thread) and read before each pass.
  std::atomic<TWorkerClient*> wtVirtualFolder;
  // Scheduling state, guarded by the pool's wpLock.
  bool wtPending = false;    // a signal waits for a pass (the change event)
  bool wtRunning = false;    // a pool thread runs a pass of this worker
  bool wtSkipDelay = false;  // the pending signal needs no settling time
  bool wtShown = true;       // served before workers of folders not shown
  bool wtRegistered = false;
  std::chrono::steady_clock::time_point wtDue;       // when the pending pass may begin
  std::chrono::steady_clock::time_point wtRunStart;  // when the running pass began
  std::atomic<bool> wtIdle{true};          // written under the pool's lock, read by any thread
  std::atomic<bool> wtNoPass{true};        // no pass runs; written under the pool's lock
  std::atomic<bool> wtPendingFlag{false};  // mirrors wtPending for the pass to read
  std::atomic<bool> wtPaused{false};       // written by the owner, read by the pass
  std::atomic<bool> wtTerminated{false};   // written by the owner, read by the pass
  // The GIO calls of the passes use it; Shutdown cancels it, so a pass
  // waiting on a hung device returns.
  toolkit::TCancel wtCancel;
};

// Builds the preview backgrounds of folder items: runs Folder_Load.
class TFolderThread final : public TWorkerThread {
 public:
  explicit TFolderThread(TWorkerClient* VirtualFolder);
  ~TFolderThread() override;

 protected:
  void RunPass(TWorkerClient& Folder) override { Folder.Folder_Load(this); }
};

// Loads picture thumbnails: runs Thumbnail_Load.
class TImageThread final : public TWorkerThread {
 public:
  explicit TImageThread(TWorkerClient* VirtualFolder);
  ~TImageThread() override;

 protected:
  void RunPass(TWorkerClient& Folder) override { Folder.Thumbnail_Load(this); }
};

// Loads item icons: runs Icons_Load.
class TIconThread final : public TWorkerThread {
 public:
  explicit TIconThread(TWorkerClient* VirtualFolder);
  ~TIconThread() override;

 protected:
  void RunPass(TWorkerClient& Folder) override { Folder.Icons_Load(this); }
};

// Loads the sub-items of the shown items (card rows, audio tags): runs
// Subitems_Load.
class TSubitemThread final : public TWorkerThread {
 public:
  explicit TSubitemThread(TWorkerClient* VirtualFolder);
  ~TSubitemThread() override;

 protected:
  void RunPass(TWorkerClient& Folder) override { Folder.Subitems_Load(this); }
};

}  // namespace dizad::tasks
