/*
 * Holds the explorer's tabs (data holders inside a THolderManager) together with the overlays
 * drawn above them: the side menu, the rubber band, the type-ahead label and an optional scroll
 * strip. Tab changes, navigation, the keyboard and context menus all go through the active holder.
 * FollowActiveFolder re-links the shown folder's scroll, group, selection and loading signals to
 * the explorer's own signals, and re-emits the current state whenever the active folder changes.
 * Settings changes flow through ApplySettings into every folder of every tab. The destructor tears
 * things down in a fixed order so that folders still find the registries while they stop.
 */
#include "view/explorer.h"

#include "core/settings.h"
#include "core/virtualpath.h"
#include "menus/openwith.h"
#include "toolkit/notice.h"
#include "toolkit/rounding.h"
#include "view/folderkinds.h"
#include "view/groupdata.h"
#include "view/itemdata.h"
#include "view/searchfolder.h"
#include "view/typeahead.h"
#include "view/viewtypes.h"
#include "view/virtualfolder.h"

#include <QDir>

namespace dizad {

// Global access point. The destructor clears it only when it still points at the explorer being
// destroyed.
view::TExplorer* Explorer = nullptr;

}  // namespace dizad

namespace dizad::view {

TExplorer::TExplorer() {
  Extensions = std::make_unique<classify::TExtensionManager>();
  Extensions->Load();
  // The group manager is given the loaded extension manager, so the extensions must be created and
  // loaded first.
  GroupManager = std::make_unique<classify::TGroupManager>(Extensions.get());
  GroupManager->Load();
  IconCache = std::make_unique<skin::TIconCache>();

  // Held as a raw pointer and deleted explicitly in the destructor, between the overlays and the
  // registries.
  HolderManager = new THolderManager;
  HolderManager->SetParent(this);
  HolderManager->SetAlign(controls::TAlign::Client);
  // The scroll strip (SetScrollBar) and the side menu lie above the holders
  // and below the rubber band; Resize keeps that order.
  SmartMenu = new menus::TSmartMenu;
  SmartMenu->SetParent(this);
  SelectRect = new controls::TSelectRect;
  SelectRect->SetParent(this);
  SelectRect->SetVisible(false);
  // Above the folders, below the rubber band.
  TypeAheadLabel = new TTypeAheadLabel;
  TypeAheadLabel->SetParent(this);
  // Raised again after the type-ahead label was added, so the rubber band stays above it.
  SelectRect->BringToFront();

  MediaWatcher = std::make_unique<TMediaWatcher>();
  // A newly inserted medium opens its root in a new, active tab.
  MediaWatcher->OnMediaInserted = [this](const QString& Root) { TabAdd(Root, true); };
  // The connection is kept in exDrivesLink, so the forwarding lasts as long as that link.
  exDrivesLink = MediaWatcher->OnDrivesChanged.Connect([this] { OnDrivesChanged.Emit(); });
  FileActions = std::make_unique<TFileActions>(this);

  // Applied once before listening, so the static view settings hold from the start. There are no
  // holders yet, so the loop does nothing.
  ApplySettings();
  exSettingsLink =
      core::AppSettings().OnChanged.Connect([this](const QString&) { ApplySettings(); });
}

void TExplorer::WatchMedia() {
  MediaWatcher->Start();
}

void TExplorer::ApplySettings() {
  const core::TSettings& settings = core::AppSettings();
  const bool hiddenChanged = TVirtualFolder::vfShowHidden != settings.ShowHidden();
  TVirtualFolder::vfShowHidden = settings.ShowHidden();
  std::optional<TViewStyle> style;
  // Any other default-view value leaves style empty. Groups then keep their own style, but folders
  // are still re-arranged when the hidden setting changes.
  if (settings.DefaultView() == core::TSettings::kViewTiles) style = vsTile;
  if (settings.DefaultView() == core::TSettings::kViewList) style = vsList;
  if (settings.DefaultView() == core::TSettings::kViewThumbnails) style = vsThumb;
  const bool styleChanged = TVirtualFolder::vfDefaultStyle != style;
  TVirtualFolder::vfDefaultStyle = style;
  // Nothing is redrawn unless the hidden flag or the default style actually changed.
  if (!HolderManager || (!hiddenChanged && !styleChanged)) return;
  // Every tab, and every folder kept in its history, follows at once; the
  // folders keep their items, so nothing is read from the disk again.
  for (int i = 0; i < HolderManager->HolderCount(); ++i) {
    for (TVirtualFolder* folder : HolderManager->HolderGet(i)->dhFolderList) {
      if (styleChanged && style)
        for (int g = 0; g < folder->vfGroups.Count(); ++g) {
          auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(g));
          // Only groups with gdStyled set take the new default style.
          if (group->gdStyled) group->SetStyle(*style);
        }
      folder->Arrange();
      folder->Repaint();
    }
  }
}

TExplorer::~TExplorer() {
  // No tab opens on media while the explorer goes.
  MediaWatcher.reset();
  // The file actions (an editor in an item, links to the queue) go before the tabs.
  FileActions.reset();
  // Nobody hears about the tabs and folders that go now.
  for (toolkit::TSignal<TDataHolder*>* event :
       {&OnTabAdded, &OnTabRemoved, &OnTabActivated, &OnTabCaptionChanged})
    event->DisconnectAll();
  OnTabMoved.DisconnectAll();
  OnFilterChanged.DisconnectAll();
  OnPathShown.DisconnectAll();
  OnHistoryChanged.DisconnectAll();
  OnLoadingChanged.DisconnectAll();
  OnGroupsChanged.DisconnectAll();
  OnScrollChanged.DisconnectAll();
  OnSelectionChanged.DisconnectAll();
  OnItemActivated.DisconnectAll();
  OnContextRequested.DisconnectAll();
  OnDrivesChanged.DisconnectAll();
  // Replacing the link with an empty connection stops settings changes from reaching
  // ApplySettings.
  exSettingsLink = toolkit::TConnection();
  exFolderLinks.clear();
  exHolderLinks.clear();
  delete TypeAheadLabel;
  TypeAheadLabel = nullptr;
  // Every holder, folder and folder worker goes first; the folders still
  // find the registries while they stop.
  delete HolderManager;
  HolderManager = nullptr;
  delete SelectRect;
  SelectRect = nullptr;
  delete SmartMenu;
  SmartMenu = nullptr;
  // Any other folder shown here directly goes too, with its workers, while
  // the icon cache and the registries they use are still there.
  while (ChildCount() > 0) {
    TControl* child = Child(ChildCount() - 1);
    if (child->OwnedByParent())
      delete child;
    else
      RemoveChildren({child});
  }
  // Freed only after all controls are gone, since folders and items use the icon cache and both
  // registries.
  IconCache.reset();
  GroupManager.reset();
  Extensions.reset();
  if (dizad::Explorer == this) dizad::Explorer = nullptr;
}

// --- tabs --------------------------------------------------------------------------

TDataHolder* TExplorer::TabAdd(const QString& Path, bool Activate) {
  auto* holder = new TDataHolder;
  holder->SetAlign(controls::TAlign::Client);
  TDataHolder* before = HolderManager->hmActive;
  HolderManager->HolderAdd(holder);
  // Activated before its folder is made, so it shows the folder as soon as
  // that has loaded (and a background tab's folder rests from the start).
  if (Activate) HolderManager->HolderActivate(holder, false);
  // Worked example: a path that cannot be opened restores the earlier active tab, removes the new
  // holder and returns nullptr. The drive overview path is the exception and keeps its tab even
  // when opening fails.
  const bool opened = holder->Path_GoTo(Path, false);
  if (!opened && TDataHolder::NormalPath(Path) != core::kQDrivePath) {
    if (Activate && before) HolderManager->HolderActivate(before, false);
    HolderManager->HolderRemove(holder);
    return nullptr;
  }
  LinkTab(holder);
  OnTabAdded.Emit(holder);
  if (Activate) TabActivate(holder);
  return holder;
}

void TExplorer::LinkTab(TDataHolder* holder) {
  toolkit::TConnections links;
  links.push_back(
      holder->OnFolderShown.Connect([this](TDataHolder* Sender) { FolderShown(Sender); }));
  links.push_back(holder->OnItemActivated.Connect(
      [this](TItemData* Item, TActivation How) { ItemActivated(Item, How); }));
  links.push_back(holder->OnContextRequested.Connect([this, holder](TItemData* Item) {
    // Requests from background tabs are ignored.
    if (holder != HolderManager->hmActive) return;
    // The reference notices if showing the menu frees the item, so the signal is emitted only for
    // an item that still exists.
    toolkit::TControlRef<TItemData> item(Item);
    ContextMenu(Item);
    if (item) OnContextRequested.Emit(Item);
  }));
  exHolderLinks.emplace_back(holder, std::move(links));
}

TDataHolder* TExplorer::SearchTab(const QString& Text) {
  // Text made only of spaces starts no search.
  if (Text.trimmed().isEmpty()) return nullptr;
  TVirtualFolder* shown = ActiveFolder();
  QString root;
  // A search started from a search tab looks under the same root. Otherwise only a folder whose
  // path starts with "/" can be searched.
  if (auto* search = dynamic_cast<TSearchFolder*>(shown))
    root = search->srRoot;
  else if (shown && shown->vfPath.startsWith(QLatin1Char('/')))
    root = shown->vfPath;
  if (root.isEmpty()) {
    toolkit::ShowNotice(QStringLiteral("Search looks below a folder on this computer: open one "
                                       "first"),
                        toolkit::TNoticeKind::Info);
    return nullptr;
  }
  auto* holder = new TDataHolder;
  holder->SetAlign(controls::TAlign::Client);
  HolderManager->HolderAdd(holder);
  HolderManager->HolderActivate(holder, false);
  // The search folder is adopted by the new holder before the holder navigates to it.
  auto* folder = new TSearchFolder(holder, root, Text);
  holder->Folder_Adopt(folder);
  holder->Path_GoTo(folder, false);
  LinkTab(holder);
  OnTabAdded.Emit(holder);
  TabActivate(holder);
  return holder;
}

void TExplorer::SetFilter(const QString& Text) {
  TVirtualFolder* folder = ActiveFolder();
  TVirtualFolder* before = exFiltered.get();
  const QString old = before ? before->Filter() : QString();
  // Worked example: with "ab" typed in folder A, filtering folder B clears A first. At most one
  // folder holds a filter at a time.
  if (before && before != folder) before->SetFilter(QString());
  if (folder) folder->SetFilter(Text);
  // An empty text leaves no folder recorded as filtered.
  exFiltered = Text.isEmpty() ? nullptr : folder;
  // Listeners hear a text only when it differs from the previous filter.
  if (Text != old) OnFilterChanged.Emit(Text);
}

void TExplorer::PrepareFilter(bool On) {
  exFilterOpen = On;
  FollowPrepared();
}

void TExplorer::FollowPrepared() {
  // While the filter box is open, only the active folder is prepared, and the previously prepared
  // folder is released first.
  TVirtualFolder* want = exFilterOpen ? ActiveFolder() : nullptr;
  TVirtualFolder* had = exPrepared.get();
  if (want == had) return;
  if (had) had->PrepareFilter(false);
  exPrepared = want;
  if (want) want->PrepareFilter(true);
}

QString TExplorer::Filter() const {
  const TVirtualFolder* folder = exFiltered.get();
  return folder ? folder->Filter() : QString();
}

void TExplorer::TabActivate(TDataHolder* DataHolder, bool Animate) {
  // A holder that this manager does not hold is ignored.
  if (!DataHolder || HolderManager->HolderIndex(DataHolder) < 0) return;
  HolderManager->HolderActivate(DataHolder, Animate);
  if (SmartMenu) SmartMenu->Close();
  OnTabActivated.Emit(DataHolder);
  FollowActiveFolder();
  Resize();
}

void TExplorer::TabMove(TDataHolder* DataHolder, int Index) {
  const int from = DataHolder ? HolderManager->HolderIndex(DataHolder) : -1;
  if (from < 0) return;
  // Worked example: index 10 with three tabs moves the tab to index 2. A move to its own place
  // emits nothing.
  const int to = std::clamp(Index, 0, HolderManager->HolderCount() - 1);
  if (to == from) return;
  HolderManager->HolderMove(DataHolder, to);
  OnTabMoved.Emit(DataHolder, to);
}

void TExplorer::TabRemove(TDataHolder* DataHolder) {
  const int index = DataHolder ? HolderManager->HolderIndex(DataHolder) : -1;
  if (index < 0) return;
  const bool wasActive = HolderManager->hmActive == DataHolder;
  // Listeners hear about the removal while the holder still exists.
  OnTabRemoved.Emit(DataHolder);
  std::erase_if(exHolderLinks, [DataHolder](const auto& link) { return link.first == DataHolder; });
  if (wasActive) {
    // When the active tab goes, its folder links go with it, so FollowActiveFolder links the next
    // folder afresh.
    exFolderLinks.clear();
    exFollowed = nullptr;
  }
  HolderManager->HolderRemove(DataHolder);
  if (HolderManager->HolderCount() == 0) {
    // Closing the last tab opens the drive overview in its place.
    TabAdd(core::kQDrivePath, true);
    return;
  }
  // Closing a tab in the background leaves the active tab as it is.
  if (wasActive) TabActivate(HolderManager->HolderGet(index > 0 ? index - 1 : 0));
}

void TExplorer::FolderShown(TDataHolder* DataHolder) {
  // The menu was about the folder the tab showed before.
  if (DataHolder == HolderManager->hmActive && SmartMenu) SmartMenu->Close();
  OnTabCaptionChanged.Emit(DataHolder);
  if (DataHolder == HolderManager->hmActive) FollowActiveFolder();
}

void TExplorer::FollowActiveFolder() {
  // What was typed belongs to the folder it was typed into.
  if (TypeAheadLabel) TypeAheadLabel->ShowText(QString());
  TDataHolder* holder = nullptr;
  if (!ActiveHolder(holder)) return;
  TVirtualFolder* folder = holder->dhFolder;
  // Links are rebuilt only when a different folder is shown. The state is re-emitted below in
  // either case.
  if (folder != exFollowed.get()) {
    exFolderLinks.clear();
    exFollowed = folder;
    if (folder) {
      exFolderLinks.push_back(
          folder->OnScrollChanged.Connect([this](TVirtualFolder*) { OnScrollChanged.Emit(); }));
      exFolderLinks.push_back(
          folder->OnGroupsChanged.Connect([this](TVirtualFolder*) { OnGroupsChanged.Emit(); }));
      exFolderLinks.push_back(folder->OnSelectionChanged.Connect(
          [this](TVirtualFolder* f) { OnSelectionChanged.Emit(f->SelCount()); }));
      exFolderLinks.push_back(folder->OnLoadingChanged.Connect(
          [this](TVirtualFolder*, bool Loading) { OnLoadingChanged.Emit(Loading); }));
    }
  }
  // A filter belongs to the folder it was typed for: another folder, or the
  // same one shown again, starts unfiltered.
  if (exFiltered.get()) SetFilter(QString());
  FollowPrepared();
  // Each listener hears the state of the folder now shown, once.
  OnPathShown.Emit(holder->CurrentPath());
  OnHistoryChanged.Emit(holder->CanGoBack(), holder->CanGoForward());
  OnGroupsChanged.Emit();
  OnScrollChanged.Emit();
  OnSelectionChanged.Emit(folder ? folder->SelCount() : 0);
  OnLoadingChanged.Emit(folder && !folder->Loaded());
}

void TExplorer::ItemActivated(TItemData* Item, TActivation How) {
  if (!Item) return;
  const QString path = Item->Path();
  // NewTab opens the item's path in a new active tab. Every other kind navigates the active tab.
  if (How == TActivation::NewTab)
    TabAdd(path, true);
  else
    GotoPath(path, AnimateNavigation);
  OnItemActivated.Emit(Item, How);
}

TVirtualFolder* TExplorer::ActiveFolder() const {
  TDataHolder* holder = nullptr;
  return ActiveHolder(holder) ? holder->dhFolder : nullptr;
}

bool TExplorer::CanGoBack() const {
  TDataHolder* holder = nullptr;
  return ActiveHolder(holder) && holder->CanGoBack();
}

bool TExplorer::CanGoForward() const {
  TDataHolder* holder = nullptr;
  return ActiveHolder(holder) && holder->CanGoForward();
}

QString TExplorer::TabCaption(const TDataHolder* DataHolder) {
  if (!DataHolder || !DataHolder->dhFolder) return QString();
  const QString own = DataHolder->dhFolder->FolderCaption();
  if (!own.isEmpty()) return own;
  // Without its own caption, a folder is named after the last part of its path.
  return core::PathDisplayName(core::PathFolderName(DataHolder->dhFolder->vfPath));
}

void TExplorer::SetScrollBar(controls::TSmartCtrl* Bar) {
  exScrollBar = Bar;
  // The strip becomes a child here, and Resize places it at the right edge.
  if (Bar && Bar->Parent() != this) Bar->SetParent(this);
  Resize();
}

bool TExplorer::ActiveHolder(TDataHolder*& DataHolder) const {
  return HolderManager && HolderManager->ActiveHolder(DataHolder);
}

QStringList TExplorer::TabPaths() const {
  QStringList paths;
  for (int i = 0; i < HolderManager->HolderCount(); ++i)
    paths.append(HolderManager->HolderGet(i)->CurrentPath());
  return paths;
}

int TExplorer::ActiveTab() const {
  // -1 when no tab is active.
  return HolderManager->hmActive ? HolderManager->HolderIndex(HolderManager->hmActive) : -1;
}

// --- navigation --------------------------------------------------------------------

bool TExplorer::GotoPath(const QString& Path, bool Animate) {
  TDataHolder* holder = nullptr;
  return ActiveHolder(holder) && holder->Path_GoTo(Path, Animate);
}

void TExplorer::GoBack() {
  TDataHolder* holder = nullptr;
  if (ActiveHolder(holder)) holder->Path_GoBack();
}

void TExplorer::GoForward() {
  TDataHolder* holder = nullptr;
  if (ActiveHolder(holder)) holder->Path_GoForward();
}

void TExplorer::ItemsDeselect() {
  TDataHolder* holder = nullptr;
  if (ActiveHolder(holder)) holder->DeselectAll();
}

int TExplorer::SelCount() const {
  TDataHolder* holder = nullptr;
  return ActiveHolder(holder) ? holder->SelCount() : 0;
}

void TExplorer::ScrollTo(float ScrollPos) {
  TDataHolder* holder = nullptr;
  if (!ActiveHolder(holder) || !holder->dhFolder) return;
  TVirtualFolder* folder = holder->dhFolder;
  if (folder->vfScrollMax <= 0) return;
  // ScrollPos is an offset added to the current position, rounded half to even (2.5 becomes 2). A
  // folder that cannot scroll is left alone.
  folder->SetScrollPos(toolkit::roundHalfEven(ScrollPos) + folder->vfScrollPos);
}

// --- the keyboard ------------------------------------------------------------------

bool TExplorer::KeyDown(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text) {
  TDataHolder* holder = nullptr;
  if (!ActiveHolder(holder)) return false;
  // The keypad flag is removed so keypad keys match the same shortcuts as the main keys.
  const Qt::KeyboardModifiers mods = Modifiers & ~Qt::KeypadModifier;
  if ((Key == Qt::Key_Backspace && mods == Qt::NoModifier) ||
      (Key == Qt::Key_Up && mods == Qt::AltModifier)) {
    holder->Path_GoUp();
    return true;
  }
  if (Key == Qt::Key_Home && mods == Qt::AltModifier) {
    GotoPath(QDir::homePath(), AnimateNavigation);
    return true;
  }
  TVirtualFolder* folder = holder->dhFolder;
  if (!folder) return false;
  if (Key == Qt::Key_F5 && mods == Qt::NoModifier) {
    folder->Reload();
    return true;
  }
  // File actions get the key before the folder, so their shortcuts win.
  if (FileActions->KeyDown(Key, Modifiers)) return true;
  // Enter may lead the tab elsewhere, which may free the folder.
  const std::shared_ptr<bool> alive = folder->AliveToken();
  const bool handled = folder->KeyDown(Key, Modifiers, Text);
  if (TypeAheadLabel)
    TypeAheadLabel->ShowText(*alive && folder == ActiveFolder() ? folder->TypeAheadText()
                                                                : QString());
  return handled;
}

// --- painting and layout -------------------------------------------------------------

void TExplorer::Paint(controls::TCanvas& canvas) {
  canvas.FillRect(canvas.VisibleRect.intersected(LocalRect()), Brush);
}

void TExplorer::Resize() {
  TSmartCtrl::Resize();
  // The scroll strip: full height at the right edge, in front of the
  // holders (the rubber band and the notices stay above it).
  if (controls::TSmartCtrl* bar = exScrollBar.get()) {
    // The strip keeps its own width and takes the full height at the right edge.
    bar->SetBounds(Width() - bar->Width(), 0, bar->Width(), Height());
    bar->BringToFront();
  }
  // The menu lies over the strip, the rubber band over both.
  if (SmartMenu) {
    SmartMenu->FollowParent();
    SmartMenu->BringToFront();
  }
  if (TypeAheadLabel) TypeAheadLabel->PlaceAt(20, Height() - 16);
  if (SelectRect) SelectRect->BringToFront();
}

void TExplorer::ContextMenu(TItemData* Item) {
  if (!SmartMenu) return;
  if (!Item) {
    FolderContextMenu();
    return;
  }
  menus::TMenuRequest request;
  request.Path = Item->Path();
  if (request.Path.isEmpty()) return;
  // A selected item carries the whole selection into the menu.
  if ((Item->idState == isSel || Item->idState == isHotSel) && Item->idVirtualFolder)
    request.Files = Item->idVirtualFolder->SelectedPaths();
  // If the item is not part of the selection, the menu acts on that item alone.
  if (!request.Files.contains(request.Path)) request.Files = QStringList{request.Path};
  if (Item->idFileData.Extension == QLatin1String("*Folder"))
    request.ContentType = QStringLiteral("inode/directory");
  SmartMenu->PopUp<menus::TMenuHolderOpenWith>(request, true);
}

void TExplorer::FolderContextMenu() {
  // The shown folder's own menu: only a folder on this computer has one
  // (the drive overview and a search have no folder to act on).
  auto* folder = dynamic_cast<TLocalFolder*>(ActiveFolder());
  // A local folder whose path does not start with "/" gets no menu.
  if (!folder || !folder->vfPath.startsWith(QLatin1Char('/'))) return;
  menus::TMenuRequest request;
  request.Path = folder->vfPath;
  request.Files = QStringList{folder->vfPath};
  request.ContentType = QStringLiteral("inode/directory");
  // The request is marked as coming from the folder's background rather than from an item.
  request.Background = true;
  SmartMenu->PopUp<menus::TMenuHolderOpenWith>(request, true);
}

}  // namespace dizad::view
