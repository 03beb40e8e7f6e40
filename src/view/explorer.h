#pragma once
// TExplorer: the area between the tab bar and the path bar. It is the hub the
// rest of the program navigates through: it owns the registries every folder
// consults (file types, file groups, icons), the holder manager whose data
// holders are the tabs, and the shared overlays (the rubber-band rectangle;
// the scroll bar and the side menu join them with their own work). Tab
// operations and navigation requests go to the active tab's holder.
//
// The tab bar, the path bar and the scroll strip live in the layer above.
// The explorer tells them what happened through its events (several
// listeners each; the main window connects the chrome before the first tab
// opens). Events about "the active folder" follow the active tab: after a
// tab switch or a navigation they are raised once with the new state.
//
// Ownership: the holder manager and the overlays are children owned through
// the tree (the holder manager is freed first); the registries, the icon
// cache and the media watcher are owned objects. GUI thread only.

#include "classify/extensionmanager.h"
#include "classify/groupmanager.h"
#include "controls/selectrect.h"
#include "controls/smartctrl.h"
#include "menus/smartmenu.h"
#include "skin/iconcache.h"
#include "toolkit/signal.h"
#include "view/dataholder.h"
#include "view/fileactions.h"
#include "view/mediawatcher.h"
#include "view/typeahead.h"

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
  // (the chrome's scroll strip lies here, at the right edge, above the
  // holders; see SetScrollBar)
  // The side menu: at the right edge, full height, above the folders and the
  // scroll strip while it is open. Closed by a navigation or a tab switch.
  menus::TSmartMenu* SmartMenu = nullptr;
  controls::TSelectRect* SelectRect = nullptr;  // child, hidden until a drag
  // What was typed into the active folder; child, hidden at rest.
  TTypeAheadLabel* TypeAheadLabel = nullptr;
  std::unique_ptr<skin::TIconCache> IconCache;
  std::unique_ptr<classify::TExtensionManager> Extensions;  // loaded at creation
  std::unique_ptr<classify::TGroupManager> GroupManager;    // loaded at creation
  // The program's one media notifier: opens a tab on inserted media and
  // keeps the drive overviews in step with the mounts, once WatchMedia ran.
  std::unique_ptr<TMediaWatcher> MediaWatcher;
  // Starts following drives and media as they come and go (OnDrivesChanged,
  // a tab for inserted media). Not done by the constructor: the system's
  // volume monitor takes a while to start, and the window shows first.
  void WatchMedia();
  // What the user does to files (clipboard, drops, renames, trash, undo).
  std::unique_ptr<TFileActions> FileActions;

  // --- events (GUI thread) -----------------------------------------------------
  // A tab was opened (it already shows its folder) / is being closed (the
  // holder is still whole during the call and freed soon after) / became
  // the active one / moved to another place in the tab order.
  toolkit::TSignal<TDataHolder*> OnTabAdded;
  toolkit::TSignal<TDataHolder*> OnTabRemoved;
  toolkit::TSignal<TDataHolder*> OnTabActivated;
  toolkit::TSignal<TDataHolder*, int> OnTabMoved;
  // A tab shows another folder: its caption (TabCaption) may have changed.
  toolkit::TSignal<TDataHolder*> OnTabCaptionChanged;
  // The active tab shows Path: after a navigation in it and a tab switch.
  toolkit::TSignal<const QString&> OnPathShown;
  // Whether the active tab can go back / forward.
  toolkit::TSignal<bool, bool> OnHistoryChanged;
  // The active folder began loading (true) or finished (false).
  toolkit::TSignal<bool> OnLoadingChanged;
  // The active folder's shown groups changed, or another folder became the
  // active one: anything naming its groups must look again.
  toolkit::TSignal<> OnGroupsChanged;
  // The active folder's scroll position or range changed.
  toolkit::TSignal<> OnScrollChanged;
  // The number of selected items of the active folder.
  toolkit::TSignal<int> OnSelectionChanged;
  // An item of the active tab asked to be opened (after the explorer went
  // there) / asked for its menu.
  toolkit::TSignal<TItemData*, TActivation> OnItemActivated;
  toolkit::TSignal<TItemData*> OnContextRequested;
  // Drives or mounts came or went.
  toolkit::TSignal<> OnDrivesChanged;

  // --- tabs ------------------------------------------------------------------
  // Opens a tab on Path, shown at once when Activate is set. Null, and no
  // tab, when Path cannot be opened (the reason is logged); the drive
  // overview always gives a tab.
  TDataHolder* TabAdd(const QString& Path, bool Activate);
  // Makes DataHolder the active tab (cross-fading with Animate, as a click
  // on a tab does).
  void TabActivate(TDataHolder* DataHolder, bool Animate = false);
  // Moves a tab to Index in the tab order (clamped).
  void TabMove(TDataHolder* DataHolder, int Index);
  // Closes a tab. Closing the active tab activates the one to its left (the
  // new first tab when it was the first); closing the last tab opens a new
  // one on the drive overview. Nothing for a holder that is not a tab.
  void TabRemove(TDataHolder* DataHolder);

  // --- filtering and searching ------------------------------------------------
  // The active folder shows only the items whose names contain Text (letter
  // case and accents aside); empty text shows everything. Only the shown
  // folder is ever filtered: a tab switch or a navigation clears the filter
  // (and tells OnFilterChanged).
  void SetFilter(const QString& Text);
  QString Filter() const;
  // The search field opened (On) or closed: while it is open, the shown
  // folder, and any folder shown after it, readies itself for filtering.
  void PrepareFilter(bool On);
  // The filter was set or cleared (by SetFilter or by a tab switch or a
  // navigation); listeners showing the text follow.
  toolkit::TSignal<const QString&> OnFilterChanged;
  // Opens a new, active tab on "*105*" ("Search... Text") listing the
  // entries below the active folder (or below the folder a search tab
  // searched) whose names contain Text. Null, with a notice, when Text is
  // empty or the active folder is no local folder.
  TDataHolder* SearchTab(const QString& Text);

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

  // --- the keyboard -----------------------------------------------------------
  // A key the window passes on (no text field has it): going up (Backspace,
  // Alt+Up), home (Alt+Home), reloading (F5), and the active folder's own
  // keys (cursor, selection, Enter, type-ahead). Only the active tab hears
  // them. True when the key meant something.
  bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text);

  bool ActiveHolder(TDataHolder*& DataHolder) const;
  // The active tab's shown folder; null without one.
  TVirtualFolder* ActiveFolder() const;
  bool CanGoBack() const;
  bool CanGoForward() const;
  // The text a tab shows for its holder: the shown folder's name ("Durov
  // Udero" for the drive overview, the root of a drive whole); empty when
  // the holder shows nothing.
  static QString TabCaption(const TDataHolder* DataHolder);
  // The control kept at the right edge over the folders, full height (the
  // chrome's scroll strip); not owned, null for none. Its width is its own.
  void SetScrollBar(controls::TSmartCtrl* Bar);
  controls::TSmartCtrl* ScrollBar() const { return exScrollBar; }
  // The path each tab shows, in tab order, and the active tab's index (-1
  // without one).
  QStringList TabPaths() const;
  int ActiveTab() const;

  // Opens the side menu's "Open With:" page for Item's file on an emptied
  // menu; the programs get every selected file when Item is one of them.
  // Item's menu; null: the shown folder's own (a click on its background).
  void ContextMenu(TItemData* Item);
  void FolderContextMenu();

  void Paint(controls::TCanvas& canvas) override;

 protected:
  void Resize() override;

 private:
  void FolderShown(TDataHolder* DataHolder);
  void ItemActivated(TItemData* Item, TActivation How);
  // Follows the active tab's folder: connects its events and tells the
  // listeners its state.
  void FollowActiveFolder();

  toolkit::TControlRef<controls::TSmartCtrl> exScrollBar;
  // Per tab: the connections to its holder's events.
  std::vector<std::pair<TDataHolder*, toolkit::TConnections>> exHolderLinks;
  // The connections to the active folder's events, and that folder.
  toolkit::TConnections exFolderLinks;
  toolkit::TControlRef<TVirtualFolder> exFollowed;
  // The folder a filter is set on (the active one, or none).
  toolkit::TControlRef<TVirtualFolder> exFiltered;
  // The folder readied for filtering while the search field is open.
  bool exFilterOpen = false;
  toolkit::TControlRef<TVirtualFolder> exPrepared;
  void FollowPrepared();
  // Listens to a new tab's holder (its folders' events).
  void LinkTab(TDataHolder* DataHolder);
  toolkit::TConnection exDrivesLink;
  // The program's settings: every tab follows a change at once.
  toolkit::TConnection exSettingsLink;
  void ApplySettings();
};

}  // namespace dizad::view

namespace dizad {
// The explorer of the main window; set while the window exists, cleared
// before the explorer goes. GUI thread only.
extern view::TExplorer* Explorer;
}  // namespace dizad
