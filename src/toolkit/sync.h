#pragma once
// Hand-over of work between threads and the GUI thread.
//
// Synchronize(fn) runs fn on the GUI thread and blocks the calling worker until
// it has run (it runs at once when called on the GUI thread). Queue(fn) posts
// fn to the GUI thread and returns. WaitFor blocks the GUI thread until a
// condition holds while it keeps running pending Synchronize calls, so a worker
// blocked in a hand-over can never deadlock a shutdown that waits for it.
//
// TThread is a joinable worker thread whose end wakes such waits.

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

namespace dizad::toolkit {

bool IsGuiThread();

// Runs fn on the GUI thread and waits for it. An error thrown by fn is
// rethrown in the calling thread.
void Synchronize(const std::function<void()>& fn);

// Posts fn to the GUI thread. Errors thrown by fn reach the top-level handler.
void Queue(std::function<void()> fn);

// Runs every pending Synchronize call now. GUI thread only.
void ServeHandOvers();

// Blocks the calling thread, serving nothing, until some worker waits in
// Synchronize or timeout has passed; tells whether one waits. This lets a
// test hold the GUI thread at the very moment a worker needs it (to shut the
// worker down right then, say). Any thread.
bool WaitForPendingHandOver(std::chrono::milliseconds timeout);

// Wakes every WaitFor so it re-tests its condition. Call after changing state
// that a WaitFor may be waiting on. Any thread.
void WakeWaiters();

// Blocks until done() is true, serving Synchronize calls meanwhile. done is
// re-tested after every WakeWaiters and every served hand-over. On a thread
// other than the GUI thread it simply waits for WakeWaiters.
void WaitFor(const std::function<bool()>& done);

// Runs fn on the program's shared thread pool (its own, not Qt's global one). An error
// escaping fn is caught there and logged. Any thread.
void PoolRun(std::function<void()> fn);

// Number of PoolRun tasks queued or running.
int PoolTasksPending();

// Waits until every PoolRun task has ended, serving hand-overs meanwhile, so
// a pool task blocked in Synchronize can finish. The application calls it
// before it goes away.
void WaitForPool();

// Runs fn on a new thread that nothing ever waits for: for questions that
// may hang for as long as a device or share does not answer (a statvfs of a
// dead network share). Neither a closing folder nor the end of the program
// waits for such a thread; what it shares with the rest of the program must
// be held by reference count, and it hands results over with
// QueueFromDetached only. An error escaping fn is caught and logged. Any
// thread.
void RunDetached(std::function<void()> fn, const char* name = nullptr);

// Posts fn to the GUI thread like Queue, but safe at any moment of the
// program's life, its end included: once the application object is going,
// fn is dropped without running. Any thread.
void QueueFromDetached(std::function<void()> fn);

// A worker thread. Start runs body on a new thread; an error escaping body is
// caught at the thread's edge and written to the log. Its end wakes waiters.
class TThread {
 public:
  TThread() = default;
  ~TThread();  // waits for the thread (serving hand-overs) if still running
  TThread(const TThread&) = delete;
  TThread& operator=(const TThread&) = delete;

  void Start(std::function<void()> body, const char* name = nullptr);
  bool Started() const { return FThread.joinable(); }
  bool Finished() const { return FFinished.load(); }
  // Waits for the thread to end (serving hand-overs on the GUI thread) and joins it.
  void WaitFor();

 private:
  std::thread FThread;
  std::atomic<bool> FFinished{false};  // written by the worker, read by any thread
};

}  // namespace dizad::toolkit
