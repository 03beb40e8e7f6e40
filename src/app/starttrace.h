#pragma once
// Start-up: work the first paint does not need runs once the window has
// painted for the first time (afterFirstPaint), so the window appears sooner.
//
// Figures for the benchmarks: with DIZAD_TRACE_START=1 in the environment,
// the moment the window first painted is printed on standard error as
// "dizad: first paint at <CLOCK_MONOTONIC seconds>", so a program that
// started this one can tell how long the window took to appear
// (bench/cold_open.py). Without it nothing is printed. GUI thread.

#include <functional>

class QWidget;

namespace dizad::app {

// Runs Work on the GUI thread right after window's first paint was handled
// (once; never when the window is gone before it painted).
void afterFirstPaint(QWidget* window, std::function<void()> Work);

void traceFirstPaint(QWidget* window);

}  // namespace dizad::app
