#pragma once
// Test helpers shared by the background-work tests: a thread-safe event
// record, a gate that a handler can wait at, and a look at whether a thread
// is blocked.

#include <sys/types.h>
#include "testwait.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace dizad::test {

// Lines appended by any thread, read by the test.
class TRecorder {
 public:
  void Add(const QString& line) {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FLines.append(line);
    }
    FCond.notify_all();
  }
  QStringList Lines() const {
    std::lock_guard<std::mutex> lock(FLock);
    return FLines;
  }
  int Count(const QString& line) const {
    std::lock_guard<std::mutex> lock(FLock);
    return static_cast<int>(FLines.count(line));
  }
  // Blocks the calling thread (without running events) until line has been
  // added Times times; false after a generous timeout.
  bool WaitFor(const QString& line, int Times = 1) {
    std::unique_lock<std::mutex> lock(FLock);
    return FCond.wait_for(lock, dizad::test::Wait, [&] { return FLines.count(line) >= Times; });
  }

 private:
  mutable std::mutex FLock;
  std::condition_variable FCond;
  QStringList FLines;  // guarded by FLock
};

// A one-shot barrier: Wait blocks until Open (or the timeout).
class TGate {
 public:
  void Open() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FOpen = true;
    }
    FCond.notify_all();
  }
  bool Wait() {
    std::unique_lock<std::mutex> lock(FLock);
    return FCond.wait_for(lock, dizad::test::Wait, [&] { return FOpen; });
  }

 private:
  std::mutex FLock;
  std::condition_variable FCond;
  bool FOpen = false;  // guarded by FLock
};

// Whether the thread tid of this process is blocked in the kernel (waiting on
// a lock, a condition, a descriptor) rather than running or ready to run.
// A thread that only computes between the calls a test makes it wait in is
// held there exactly when this turns true.
inline bool threadBlocked(pid_t tid) {
  QFile stat(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
  if (tid <= 0 || !stat.open(QIODevice::ReadOnly)) return false;
  // "tid (name) S ...": the state follows the name, which may hold spaces.
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  if (close < 0 || close + 2 >= line.size()) return false;
  const char state = line.at(close + 2);
  return state == 'S' || state == 'D';
}

}  // namespace dizad::test
