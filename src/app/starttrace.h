#pragma once
// Start-up figures for the benchmarks: with DIZAD_TRACE_START=1 in the
// environment, the moment the window first painted is printed on standard
// error as "dizad: first paint at <CLOCK_MONOTONIC seconds>", so a program
// that started this one can tell how long the window took to appear
// (bench/cold_open.py). Without it nothing is watched. GUI thread.

class QWidget;

namespace dizad::app {

void traceFirstPaint(QWidget* window);

}  // namespace dizad::app
