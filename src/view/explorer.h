#pragma once
// TExplorer: the area between the tab bar and the path bar that shows the
// active tab's folder. It owns the registries every folder consults, the icon
// cache and the overlays. GUI thread only.

#include "classify/extensionmanager.h"
#include "classify/groupmanager.h"
#include "controls/selectrect.h"
#include "controls/smartctrl.h"
#include "skin/iconcache.h"
#include "view/mediawatcher.h"

#include <QStringList>
#include <memory>

namespace dizad::view {

class TDataHolder;

class TExplorer : public controls::TSmartCtrl {
 public:
  TExplorer();
  ~TExplorer() override;

  // Background of the folder area.
  static constexpr quint32 Brush = 0xFFC5C5C3;

  std::unique_ptr<classify::TExtensionManager> Extensions;
  std::unique_ptr<classify::TGroupManager> GroupManager;
  std::unique_ptr<skin::TIconCache> IconCache;
  controls::TSelectRect* SelectRect = nullptr;  // child, owned by the tree
  // The program's one media notifier: opens a tab on inserted media and
  // keeps the drive overviews in step with the mounts. Started at creation.
  std::unique_ptr<TMediaWatcher> MediaWatcher;

  // Opens a tab on Path (and shows it when Activate is set).
  TDataHolder* TabAdd(const QString& Path, bool Activate);
  void GotoPath(const QString& Path, bool Animate);
  void GoBack() {}
  void GoForward() {}
  void ItemsDeselect() {}
  int SelCount() const { return 0; }
  QStringList TabPaths() const { return FTabPaths; }
  int ActiveTab() const { return FActiveTab; }

  void Paint(controls::TCanvas& canvas) override;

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
