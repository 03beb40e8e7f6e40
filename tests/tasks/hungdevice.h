#pragma once
// A device that never answers, as a share that went away or a phone that
// stopped talking does: a GIO read from a pipe nobody writes to waits until
// the calling thread's cancellable (toolkit/cancel.h) is cancelled. If a
// test's cancel never comes, a keeper answers after 20 seconds, so the read
// returns "data" and the test fails instead of hanging.

#include "toolkit/cancel.h"

#include <gio/gio.h>
#include <gio/gunixinputstream.h>
#include <unistd.h>

#include <QString>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace dizad::test {

class THungDevice {
 public:
  THungDevice() {
    if (pipe(FPipe) != 0) FPipe[0] = FPipe[1] = -1;
    // Both ends are closed here, not inside GIO, where the thread sanitizer
    // would miss the close and take the next user of the number for a race.
    FStream = g_unix_input_stream_new(FPipe[0], FALSE);
    FKeeper = std::thread([this] {
      std::unique_lock<std::mutex> lock(FLock);
      if (!FCond.wait_for(lock, std::chrono::seconds(20), [this] { return FDone; })) Answer();
    });
  }
  ~THungDevice() {
    {
      std::lock_guard<std::mutex> lock(FLock);
      FDone = true;
    }
    FCond.notify_all();
    FKeeper.join();
    g_object_unref(FStream);
    close(FPipe[0]);
    close(FPipe[1]);
  }
  THungDevice(const THungDevice&) = delete;
  THungDevice& operator=(const THungDevice&) = delete;

  // Reads one byte with the calling thread's cancellable: "data",
  // "cancelled", or the error's text.
  QString Read() {
    char byte = 0;
    GError* error = nullptr;
    const gssize got =
        g_input_stream_read(FStream, &byte, 1, toolkit::CurrentCancellable(), &error);
    if (got > 0) return QStringLiteral("data");
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    const QString text = error ? QString::fromUtf8(error->message) : QStringLiteral("end");
    if (error) g_error_free(error);
    return cancelled ? QStringLiteral("cancelled") : text;
  }

 private:
  void Answer() {
    const ssize_t written = write(FPipe[1], "x", 1);
    (void)written;
  }

  int FPipe[2] = {-1, -1};
  GInputStream* FStream = nullptr;
  std::mutex FLock;
  std::condition_variable FCond;
  bool FDone = false;  // guarded by FLock
  std::thread FKeeper;
};

}  // namespace dizad::test
