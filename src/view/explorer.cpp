#include "view/explorer.h"

#include "controls/smartbutton.h"
#include "core/virtualpath.h"
#include "toolkit/rounding.h"
#include "view/virtualfolder.h"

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

  controls::ButtonEvents().GoBack = [this] { GoBack(); };
  controls::ButtonEvents().GoForward = [this] { GoForward(); };
  MediaWatcher = std::make_unique<TMediaWatcher>();
  MediaWatcher->Start();
}

TExplorer::~TExplorer() {
  // No tab opens on media while the explorer goes.
  MediaWatcher.reset();
  controls::ButtonEvents().GoBack = nullptr;
  controls::ButtonEvents().GoForward = nullptr;
  OnTabAdded = nullptr;
  OnTabRemoved = nullptr;
  OnTabActivated = nullptr;
  OnTabChanged = nullptr;
  OnPathShown = nullptr;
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
  holder->OnFolderShown = [this](TDataHolder* Sender) { FolderShown(Sender); };
  if (OnTabAdded) OnTabAdded(holder);
  if (Activate) TabActivate(holder);
  return holder;
}

void TExplorer::TabActivate(TDataHolder* DataHolder, bool Animate) {
  if (!DataHolder || HolderManager->HolderIndex(DataHolder) < 0) return;
  HolderManager->HolderActivate(DataHolder, Animate);
  if (OnTabActivated) OnTabActivated(DataHolder);
  if (OnPathShown) OnPathShown(DataHolder->CurrentPath());
  Resize();
}

void TExplorer::TabRemove(TDataHolder* DataHolder) {
  const int index = DataHolder ? HolderManager->HolderIndex(DataHolder) : -1;
  if (index < 0) return;
  const bool wasActive = HolderManager->hmActive == DataHolder;
  if (OnTabRemoved) OnTabRemoved(DataHolder);
  DataHolder->OnFolderShown = nullptr;
  HolderManager->HolderRemove(DataHolder);
  if (HolderManager->HolderCount() == 0) {
    TabAdd(core::kQDrivePath, true);
    return;
  }
  // Closing a tab in the background leaves the active tab as it is.
  if (wasActive) TabActivate(HolderManager->HolderGet(index > 0 ? index - 1 : 0));
}

void TExplorer::FolderShown(TDataHolder* DataHolder) {
  if (OnTabChanged) OnTabChanged(DataHolder);
  if (DataHolder == HolderManager->hmActive && OnPathShown) OnPathShown(DataHolder->CurrentPath());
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

// --- painting and layout -------------------------------------------------------------

void TExplorer::Paint(controls::TCanvas& canvas) {
  canvas.FillRect(canvas.VisibleRect.intersected(LocalRect()), Brush);
}

void TExplorer::Resize() {
  TSmartCtrl::Resize();
  // The scroll bar will be placed here: full height at the right edge, in
  // front of the holders.
}

}  // namespace dizad::view
