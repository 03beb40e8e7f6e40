#pragma once
// TExplorer: the area between the tab bar and the path bar that shows the
// active tab's folder. For now it paints the folder-area background and keeps
// the list of tab paths it was asked to open; the holders, registries and
// overlays move in as they are built. GUI thread only.

#include "controls/smartctrl.h"

#include <QStringList>

namespace dizad::view {

class TExplorer : public controls::TSmartCtrl {
 public:
  TExplorer();
  ~TExplorer() override;

  // Background of the folder area.
  static constexpr quint32 Brush = 0xFFC5C5C3;

  // Opens a tab on Path (and shows it when Activate is set).
  void TabAdd(const QString& Path, bool Activate);
  QStringList TabPaths() const { return FTabPaths; }
  int ActiveTab() const { return FActiveTab; }

  void Paint(controls::TCanvas& canvas) override;

  // --- history steps: placeholder until the data holders arrive ---------
  // Steps back or forward in the active tab's history. For now they only
  // count their calls, and with DIZAD_TRACE_NAV set print "explorer: back"
  // or "explorer: forward" to standard output (the end-to-end tests watch
  // for it).
  void GoBack();
  void GoForward();
  int GoBackCalls = 0;
  int GoForwardCalls = 0;
  // --- end of placeholder ---------------------------------------------------

 private:
  QStringList FTabPaths;
  int FActiveTab = -1;
};

}  // namespace dizad::view

namespace dizad {
// The explorer of the main window; set while the window exists, cleared
// before the explorer goes. GUI thread only.
extern view::TExplorer* Explorer;
}  // namespace dizad
