#include "shell/volumemonitor.h"

#include "toolkit/sync.h"

#include <gio/gio.h>

#include <mutex>
#include <utility>
#include <vector>

namespace dizad::shell {

namespace {

struct TMonitorStart {
  std::mutex Lock;
  bool Started = false;                        // guarded by Lock
  bool Ready = false;                          // guarded by Lock
  std::vector<std::function<void()>> Waiting;  // guarded by Lock
  GVolumeMonitor* Monitor = nullptr;           // guarded by Lock; kept for good
};

// Never freed: the thread that makes the monitor may come back while the
// program ends.
TMonitorStart& monitorStart() {
  static TMonitorStart* const start = new TMonitorStart;
  return *start;
}

}  // namespace

void PrepareVolumeMonitor() {
  TMonitorStart& start = monitorStart();
  {
    std::lock_guard<std::mutex> lock(start.Lock);
    if (start.Started) return;
    start.Started = true;
  }
  toolkit::RunDetached(
      [&start] {
        GVolumeMonitor* monitor = g_volume_monitor_get();
        std::vector<std::function<void()>> waiting;
        {
          std::lock_guard<std::mutex> lock(start.Lock);
          // Kept for the program's life, as the window keeps it anyway.
          start.Monitor = monitor;
          start.Ready = true;
          waiting.swap(start.Waiting);
        }
        for (std::function<void()>& ready : waiting) toolkit::QueueFromDetached(std::move(ready));
      },
      "dizad-volumes");
}

void WhenVolumeMonitorReady(std::function<void()> Ready) {
  TMonitorStart& start = monitorStart();
  {
    std::lock_guard<std::mutex> lock(start.Lock);
    if (start.Started && !start.Ready) {
      start.Waiting.push_back(std::move(Ready));
      return;
    }
  }
  Ready();
}

}  // namespace dizad::shell
