#include "view/explorer.h"

#include <cstdio>

namespace dizad {

view::TExplorer* Explorer = nullptr;

}  // namespace dizad

namespace dizad::view {

TExplorer::TExplorer() = default;

TExplorer::~TExplorer() = default;

void TExplorer::TabAdd(const QString& Path, bool Activate) {
  FTabPaths.append(Path);
  if (Activate) FActiveTab = int(FTabPaths.size()) - 1;
  Repaint();
}

// --- history steps: placeholder until the data holders arrive ---------------

namespace {
void traceNavigation(const char* step) {
  static const bool trace = qEnvironmentVariableIsSet("DIZAD_TRACE_NAV");
  if (!trace) return;
  std::printf("explorer: %s\n", step);
  std::fflush(stdout);
}
}  // namespace

void TExplorer::GoBack() {
  ++GoBackCalls;
  traceNavigation("back");
}

void TExplorer::GoForward() {
  ++GoForwardCalls;
  traceNavigation("forward");
}

// --- end of placeholder ------------------------------------------------------

void TExplorer::Paint(controls::TCanvas& canvas) {
  canvas.FillRect(canvas.VisibleRect.intersected(LocalRect()), Brush);
}

}  // namespace dizad::view
