#pragma once
// The process-wide reference to the main window, set while the window is
// created and cleared before it goes. The other process-wide references live
// with the layer that reads them: SmartSkin (skin/smartskin.h), Explorer
// (view/explorer.h), TabBar and MainReady (chrome/tabbar.h), PathBar
// (chrome/pathbar.h). GUI thread only.

namespace dizad {

namespace app {
class TZR_Main;
}  // namespace app

extern app::TZR_Main* ZR_Main;

}  // namespace dizad
