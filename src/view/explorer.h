#pragma once
// TExplorer: the area between the tab bar and the path bar. It is the hub the
// rest of the program navigates through: it owns the registries every folder
// consults (file types, file groups, icons), the holder manager whose data
// holders are the tabs, and the shared overlays (the rubber-band rectangle;
// the scroll bar and the side menu join them with their own work). Tab
// operations and navigation requests go to the active tab's holder.
//
// The tab bar and the path bar live in the layer above. The explorer tells
// them what happened through its events, which the main window assigns:
//   OnTabAdded(holder)     a tab was opened (it already shows its folder);
//   OnTabRemoved(holder)   a tab is being closed: the holder is still whole
//                          during the call and is freed soon after;
//   OnTabActivated(holder) a tab became the active one;
//   OnTabChanged(holder)   a tab shows another folder (its caption changes);
//   OnPathShown(path)      the active tab shows path (the path bar's text),
//                          after a navigation in it and after a tab switch.
//
// Ownership: the holder manager and the overlays are children owned through
// the tree (the holder manager is freed first); the registries, the icon
// cache and the media watcher are owned objects. GUI thread only.

#include "classify/extensionmanager.h"
#include "classify/groupmanager.h"
#include "controls/selectrect.h"
#include "controls/smartctrl.h"
#include "skin/iconcache.h"
#include "view/dataholder.h"
#include "view/mediawatcher.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace dizad::view {

class TExplorer : public controls::TSmartCtrl {
 public:
  TExplorer();
  ~TExplorer() override;

  // Background of the folder area.
  static constexpr quint32 Brush = 0xFFC5C5C3;

  // --- the design's fields (children in this order, later ones on top) -----
  THolderManager* HolderManager = nullptr;  // child filling the explorer
  // (the scroll bar comes here, at the right edge, above the holders)
  // (the side menu comes here)
  controls::TSelectRect* SelectRect = nullptr;  // child, hidden until a drag
  std::unique_ptr<skin::TIconCache> IconCache;
  std::unique_ptr<classify::TExtensionManager> Extensions;  // loaded at creation
  std::unique_ptr<classify::TGroupManager> GroupManager;    // loaded at creation
  // The program's one media notifier: opens a tab on inserted media and
  // keeps the drive overviews in step with the mounts. Started at creation.
  std::unique_ptr<TMediaWatcher> MediaWatcher;

  // --- events (assigned by the window above; empty ones do nothing) ---------
  std::function<void(TDataHolder* DataHolder)> OnTabAdded;
  std::function<void(TDataHolder* DataHolder)> OnTabRemoved;
  std::function<void(TDataHolder* DataHolder)> OnTabActivated;
  std::function<void(TDataHolder* DataHolder)> OnTabChanged;
  std::function<void(const QString& Path)> OnPathShown;

  // --- tabs ------------------------------------------------------------------
  // Opens a tab on Path, shown at once when Activate is set. Null, and no
  // tab, when Path cannot be opened (the reason is logged); the drive
  // overview always gives a tab.
  TDataHolder* TabAdd(const QString& Path, bool Activate);
  // Makes DataHolder the active tab (cross-fading with Animate, as a click
  // on a tab does).
  void TabActivate(TDataHolder* DataHolder, bool Animate = false);
  // Closes a tab. Closing the active tab activates the one to its left (the
  // new first tab when it was the first); closing the last tab opens a new
  // one on the drive overview. Nothing for a holder that is not a tab.
  void TabRemove(TDataHolder* DataHolder);

  // --- navigation in the active tab ----------------------------------------
  // False when there is no active tab or Path cannot be opened.
  bool GotoPath(const QString& Path, bool Animate);
  void GoBack();
  void GoForward();
  void ItemsDeselect();
  int SelCount() const;
  // Scrolls the active folder so that content at ScrollPos (a group's top in
  // the folder) comes to the top; nothing when the folder content fits.
  void ScrollTo(float ScrollPos);

  bool ActiveHolder(TDataHolder*& DataHolder) const;
  // The path each tab shows, in tab order, and the active tab's index (-1
  // without one).
  QStringList TabPaths() const;
  int ActiveTab() const;

  void Paint(controls::TCanvas& canvas) override;

 protected:
  void Resize() override;

 private:
  void FolderShown(TDataHolder* DataHolder);
};

}  // namespace dizad::view

namespace dizad {
// The explorer of the main window; set while the window exists, cleared
// before the explorer goes. GUI thread only.
extern view::TExplorer* Explorer;
}  // namespace dizad
