#pragma once
// GIO's volume monitor, made ahead on a thread of its own. Making it asks
// the desktop's volume services over the session bus, which can hold the
// caller for tens of milliseconds; made on the GUI thread after the first
// paint, that wait came before the folder's first items. Once made it is
// kept for the program's life, and every later g_volume_monitor_get (any
// thread) returns it at once. Its signals are delivered on the global
// default main context, which the GUI thread runs, wherever it was made.

#include <functional>

namespace dizad::shell {

// Starts making the monitor. Call once, on the GUI thread, while the
// application object exists.
void PrepareVolumeMonitor();

// Runs Ready on the GUI thread once the monitor is made: at once when it is,
// or when PrepareVolumeMonitor was never called (Ready then makes it itself).
void WhenVolumeMonitorReady(std::function<void()> Ready);

}  // namespace dizad::shell
