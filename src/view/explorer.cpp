#include "view/explorer.h"

#include "core/virtualpath.h"
#include "toolkit/rounding.h"
#include "view/itemdata.h"
#include "view/typeahead.h"
#include "view/viewtypes.h"
#include "view/virtualfolder.h"

#include <QDir>

namespace dizad {

view::TExplorer* Explorer = nullptr;

}  // namespace dizad

namespace dizad::view {

TExplorer::TExplorer() {
  Extensions = std::make_unique<classify::TExtensionManager>();
  Extensions->Load();
  GroupManager = std::make_unique<classify::TGroupManager>(Extensions.get());
  GroupManager->Load();
  IconCache = std::make_unique<skin::TIconCache>();

  HolderManager = new THolderManager;
  HolderManager->SetParent(this);
  HolderManager->SetAlign(controls::TAlign::Client);
  // The scroll bar and the side menu are created here, in that order, once
  // they exist: both lie above the holders and below the rubber band.
  SelectRect = new controls::TSelectRect;
  SelectRect->SetParent(this);
  SelectRect->SetVisible(false);
  // Above the folders, below the rubber band.
  TypeAheadLabel = new TTypeAheadLabel;
  TypeAheadLabel->SetParent(this);
  SelectRect->BringToFront();

  MediaWatcher = std::make_unique<TMediaWatcher>();
  MediaWatcher->OnMediaInserted = [this](const QString& Root) { TabAdd(Root, true); };
  exDrivesLink = MediaWatcher->OnDrivesChanged.Connect([this] { OnDrivesChanged.Emit(); });
  MediaWatcher->Start();
}

TExplorer::~TExplorer() {
  // No tab opens on media while the explorer goes.
  MediaWatcher.reset();
  // Nobody hears about the tabs and folders that go now.
  for (toolkit::TSignal<TDataHolder*>* event :
       {&OnTabAdded, &OnTabRemoved, &OnTabActivated, &OnTabCaptionChanged})
    event->DisconnectAll();
  OnTabMoved.DisconnectAll();
  OnPathShown.DisconnectAll();
  OnHistoryChanged.DisconnectAll();
  OnLoadingChanged.DisconnectAll();
  OnGroupsChanged.DisconnectAll();
  OnScrollChanged.DisconnectAll();
  OnSelectionChanged.DisconnectAll();
  OnItemActivated.DisconnectAll();
  OnContextRequested.DisconnectAll();
  OnDrivesChanged.DisconnectAll();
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
  // Any other folder shown here directly goes too, with its workers, while
  // the icon cache and the registries they use are still there.
  while (ChildCount() > 0) {
    TControl* child = Child(ChildCount() - 1);
    if (child->OwnedByParent())
      delete child;
    else
      RemoveChildren({child});
  }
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
  const bool opened = holder->Path_GoTo(Path, false);
  if (!opened && TDataHolder::NormalPath(Path) != core::kQDrivePath) {
    if (Activate && before) HolderManager->HolderActivate(before, false);
    HolderManager->HolderRemove(holder);
    return nullptr;
  }
  toolkit::TConnections links;
  links.push_back(
      holder->OnFolderShown.Connect([this](TDataHolder* Sender) { FolderShown(Sender); }));
  links.push_back(holder->OnItemActivated.Connect(
      [this](TItemData* Item, TActivation How) { ItemActivated(Item, How); }));
  links.push_back(holder->OnContextRequested.Connect([this, holder](TItemData* Item) {
    if (holder == HolderManager->hmActive) OnContextRequested.Emit(Item);
  }));
  exHolderLinks.emplace_back(holder, std::move(links));
  OnTabAdded.Emit(holder);
  if (Activate) TabActivate(holder);
  return holder;
}

void TExplorer::TabActivate(TDataHolder* DataHolder, bool Animate) {
  if (!DataHolder || HolderManager->HolderIndex(DataHolder) < 0) return;
  HolderManager->HolderActivate(DataHolder, Animate);
  OnTabActivated.Emit(DataHolder);
  FollowActiveFolder();
  Resize();
}

void TExplorer::TabMove(TDataHolder* DataHolder, int Index) {
  const int from = DataHolder ? HolderManager->HolderIndex(DataHolder) : -1;
  if (from < 0) return;
  const int to = std::clamp(Index, 0, HolderManager->HolderCount() - 1);
  if (to == from) return;
  HolderManager->HolderMove(DataHolder, to);
  OnTabMoved.Emit(DataHolder, to);
}

void TExplorer::TabRemove(TDataHolder* DataHolder) {
  const int index = DataHolder ? HolderManager->HolderIndex(DataHolder) : -1;
  if (index < 0) return;
  const bool wasActive = HolderManager->hmActive == DataHolder;
  OnTabRemoved.Emit(DataHolder);
  std::erase_if(exHolderLinks, [DataHolder](const auto& link) { return link.first == DataHolder; });
  if (wasActive) {
    exFolderLinks.clear();
    exFollowed = nullptr;
  }
  HolderManager->HolderRemove(DataHolder);
  if (HolderManager->HolderCount() == 0) {
    TabAdd(core::kQDrivePath, true);
    return;
  }
  // Closing a tab in the background leaves the active tab as it is.
  if (wasActive) TabActivate(HolderManager->HolderGet(index > 0 ? index - 1 : 0));
}

void TExplorer::FolderShown(TDataHolder* DataHolder) {
  OnTabCaptionChanged.Emit(DataHolder);
  if (DataHolder == HolderManager->hmActive) FollowActiveFolder();
}

void TExplorer::FollowActiveFolder() {
  // What was typed belongs to the folder it was typed into.
  if (TypeAheadLabel) TypeAheadLabel->ShowText(QString());
  TDataHolder* holder = nullptr;
  if (!ActiveHolder(holder)) return;
  TVirtualFolder* folder = holder->dhFolder;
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
  return core::PathDisplayName(core::PathFolderName(DataHolder->dhFolder->vfPath));
}

void TExplorer::SetScrollBar(controls::TSmartCtrl* Bar) {
  exScrollBar = Bar;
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
  folder->SetScrollPos(toolkit::roundHalfEven(ScrollPos) + folder->vfScrollPos);
}

// --- the keyboard ------------------------------------------------------------------

bool TExplorer::KeyDown(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text) {
  TDataHolder* holder = nullptr;
  if (!ActiveHolder(holder)) return false;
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
    bar->SetBounds(Width() - bar->Width(), 0, bar->Width(), Height());
    bar->BringToFront();
    if (SelectRect) SelectRect->BringToFront();
  }
  if (TypeAheadLabel) TypeAheadLabel->PlaceAt(20, Height() - 16);
}

}  // namespace dizad::view
