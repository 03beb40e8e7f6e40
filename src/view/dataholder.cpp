#include "view/dataholder.h"

#include "core/virtualpath.h"
#include "toolkit/errors.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/rounding.h"
#include "view/explorer.h"
#include "view/folderkinds.h"

#include <QDir>
#include <QUrl>
#include <algorithm>
#include <exception>

namespace dizad::view {

namespace {

// The ratio pictures of Control are made at: its window's screen, or the
// highest among the screens while it is not in a window.
qreal ratioOf(const toolkit::TControl* Control) {
  if (const toolkit::THostForm* host = Control->Host()) return host->devicePixelRatioF();
  return toolkit::highestScreenRatio();
}

// Gives Bitmap the pixels for a logical Width x Height at Ratio, keeping it
// when it already has them; an empty size empties it.
void fitBitmap(toolkit::TBitmap& Bitmap, float Width, float Height, qreal Ratio) {
  if (!(Ratio > 0)) Ratio = 1;
  const int w = toolkit::roundHalfEven(double(Width) * Ratio);
  const int h = toolkit::roundHalfEven(double(Height) * Ratio);
  if (w <= 0 || h <= 0) {
    Bitmap.SetSize(0, 0);
    return;
  }
  if (Bitmap.Width() == w && Bitmap.Height() == h && Bitmap.DevicePixelRatio() == Ratio) return;
  Bitmap.SetDevicePixelRatio(Ratio);
  Bitmap.SetSize(w, h);
}

// Runs a folder's operation; an error is logged, never passed on: one broken
// folder must not take the tab (or the program) with it.
template <typename F>
void guardedCall(const QString& What, F&& Call) {
  try {
    Call();
  } catch (...) {
    toolkit::logLine(What + QStringLiteral(": ") +
                     toolkit::exceptionMessage(std::current_exception()));
  }
}

// Draws Folder's fade picture into its bounds. The folder makes it at the
// highest ratio among the screens, so it is sharp wherever the window is.
void drawFolderPicture(controls::TCanvas& Canvas, TVirtualFolder* Folder, float Opacity) {
  guardedCall(QStringLiteral("Fade picture of \"%1\"").arg(Folder->vfPath),
              [&] { Folder->DrawToAni(); });
  Canvas.DrawBitmap(Folder->vfAniBitmap, Folder->BoundsRect(), Opacity);
}

}  // namespace

// --- TDataHolder -------------------------------------------------------------------

TDataHolder::TDataHolder()
    : dhFade({dhAniTimer, dhAnimating, dhAniStep, dhFolderFrom, dhFolderTo}, HolderFolderFadeStep,
             [](TVirtualFolder* f) { f->vfAniBitmap.SetSize(0, 0); }) {
  dhAniTimer.SetInterval(HolderFadeInterval);
  dhAniTimer.OnTimer = [this] { DoAnimate(this); };
}

TDataHolder::~TDataHolder() {
  dhAniTimer.SetEnabled(false);
  dhAniTimer.OnTimer = nullptr;
  dhAnimating = false;
  dhFolderFrom = dhFolderTo = dhFolderPrev = dhFolder = nullptr;
  dhSleeping.clear();
  // The folders go while the holder is still whole (they may look at it as
  // they stop), last first; then those released earlier and not yet freed.
  std::vector<TVirtualFolder*> folders;
  folders.swap(dhFolderList);
  for (auto it = folders.rbegin(); it != folders.rend(); ++it) delete *it;
  while (ChildCount() > 0) delete Child(ChildCount() - 1);
}

QString TDataHolder::NormalPath(const QString& Path) {
  if (Path.compare(core::kQDrivePath, Qt::CaseInsensitive) == 0) return core::kQDrivePath;
  if (Path.startsWith(QLatin1Char('/'))) return QDir::cleanPath(Path);
  if (Path.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive)) {
    const QString local = QUrl(Path).toLocalFile();
    if (local.startsWith(QLatin1Char('/'))) return QDir::cleanPath(local);
  }
  return Path;
}

QString TDataHolder::ParentPath(const QString& Path) {
  if (Path == core::kQDrivePath) return QString();
  if (Path.startsWith(QLatin1Char('/'))) {
    const QString clean = QDir::cleanPath(Path);
    if (core::IsDriveRoot(clean)) return core::kQDrivePath;
    return QDir::cleanPath(clean + QStringLiteral("/.."));
  }
  // A location of another file system ("mtp://phone/DCIM"): its root leads
  // to the drive overview, where the device is listed.
  if (!Path.contains(QStringLiteral("://"))) return QString();
  const QUrl url(Path);
  if (!url.isValid() || url.scheme().isEmpty()) return QString();
  QString path = url.path();
  while (path.endsWith(QLatin1Char('/'))) path.chop(1);
  if (path.isEmpty()) return core::kQDrivePath;
  QUrl parent(url);
  const qsizetype cut = path.lastIndexOf(QLatin1Char('/'));
  parent.setPath(cut <= 0 ? QStringLiteral("/") : path.left(cut));
  return parent.toString();
}

QString TDataHolder::CurrentPath() const {
  if (dhPathIdx < 0 || dhPathIdx >= fhOrderList.size()) return QString();
  return fhOrderList.at(dhPathIdx);
}

// --- navigation ----------------------------------------------------------------------

bool TDataHolder::Path_GoTo(const QString& Path, bool Animate) {
  const QString path = NormalPath(Path);
  if (dhFolder && dhFolder->vfPath == path) {
    ShowFolder(dhFolder, Animate);
    return true;
  }
  TVirtualFolder* folder = nullptr;
  if (!Folder_Add(path, folder)) return false;
  if (folder == dhFolder) {
    ShowFolder(dhFolder, Animate);
    return true;
  }
  AppendEntry(folder->vfPath);
  ShowFolder(folder, Animate);
  return true;
}

bool TDataHolder::Path_GoTo(TVirtualFolder* VirtualFolder, bool Animate) {
  if (!VirtualFolder ||
      std::find(dhFolderList.begin(), dhFolderList.end(), VirtualFolder) == dhFolderList.end())
    return false;
  if (VirtualFolder == dhFolder) {
    ShowFolder(dhFolder, Animate);
    return true;
  }
  AppendEntry(VirtualFolder->vfPath);
  ShowFolder(VirtualFolder, Animate);
  return true;
}

void TDataHolder::Path_GoTo(bool Animate) {
  if (dhFolder) ShowFolder(dhFolder, Animate);
}

void TDataHolder::Path_GoBack() {
  if (!dhFolder) return;
  TVirtualFolder* folder = Folder_Prev();
  // At the first entry the current folder is shown (and opened) again.
  ShowFolder(folder ? folder : dhFolder, AnimateNavigation);
}

void TDataHolder::Path_GoForward() {
  if (!dhFolder) return;
  if (TVirtualFolder* folder = Folder_Next()) ShowFolder(folder, AnimateNavigation);
}

void TDataHolder::Path_GoUp() {
  const QString parent = ParentPath(CurrentPath());
  if (!parent.isEmpty()) Path_GoTo(parent, AnimateNavigation);
}

void TDataHolder::AppendEntry(const QString& Path) {
  // The entries after the current one (the forward history) are dropped.
  if (!fhOrderList.isEmpty() && dhPathIdx < fhOrderList.size() - 1)
    fhOrderList.erase(fhOrderList.begin() + dhPathIdx + 1, fhOrderList.end());
  fhOrderList.append(Path);
  dhPathIdx = int(fhOrderList.size()) - 1;
  while (fhOrderList.size() > HolderHistoryLimit) {
    fhOrderList.removeFirst();
    --dhPathIdx;
  }
}

void TDataHolder::DropEntry(int Index) {
  if (Index < 0 || Index >= fhOrderList.size()) return;
  fhOrderList.removeAt(Index);
  if (Index < dhPathIdx) --dhPathIdx;
  // Two entries that now stand side by side for the same path become one,
  // so no step leads from a folder to itself.
  if (Index > 0 && Index < fhOrderList.size() &&
      fhOrderList.at(Index - 1) == fhOrderList.at(Index)) {
    fhOrderList.removeAt(Index);
    if (Index <= dhPathIdx) --dhPathIdx;
  }
  dhPathIdx = std::clamp(dhPathIdx, 0, std::max(0, int(fhOrderList.size()) - 1));
}

void TDataHolder::ShowFolder(TVirtualFolder* VirtualFolder, bool Animate) {
  TVirtualFolder* prev = dhFolder;
  dhFolderPrev = prev;
  dhFolder = VirtualFolder;
  TouchFolder(VirtualFolder);
  if (prev && prev != VirtualFolder) {
    prev->SetVisible(false);
    SleepFolder(prev);
  }
  // Shown before it opens, so it is laid out at the holder's size.
  VirtualFolder->SetVisible(true);
  WakeFolder(VirtualFolder);
  if (!dhActive && !Visible()) {
    // A tab in the background shows nothing: its folder is not even listed
    // until the tab is switched to, so ten restored tabs start as fast as
    // one.
    dhUnopened = VirtualFolder;
    SleepFolder(VirtualFolder);
  } else {
    if (dhUnopened == VirtualFolder) dhUnopened = nullptr;
    guardedCall(QStringLiteral("Opening \"%1\"").arg(VirtualFolder->vfPath),
                [&] { VirtualFolder->Open(); });
  }

  if (Animate) {
    // The folders of the fade stay hidden and are painted through their
    // pictures.
    dhFade.Start(prev, VirtualFolder);
    VirtualFolder->SetVisible(false);
    Repaint();
  } else if (dhAnimating) {
    StopFade();
  }
  OnFolderShown.Emit(this);
}

void TDataHolder::StopFade() {
  dhFade.Stop();
  if (dhFolder) dhFolder->SetVisible(true);
  Repaint();
}

void TDataHolder::DoAnimate(TControl*) {
  const auto frame = dhFade.Advance();
  if (frame == TCrossFade<TVirtualFolder>::fmIdle) return;
  if (frame == TCrossFade<TVirtualFolder>::fmEnded) StopFade();
  Repaint();
}

void TDataHolder::HolderShown() {
  if (!dhFolder) return;
  WakeFolder(dhFolder);
  if (dhUnopened != dhFolder) return;
  dhUnopened = nullptr;
  TVirtualFolder* folder = dhFolder;
  guardedCall(QStringLiteral("Opening \"%1\"").arg(folder->vfPath), [&] { folder->Open(); });
}

void TDataHolder::HolderHidden() {
  if (dhAnimating) StopFade();
  if (dhFolder) SleepFolder(dhFolder);
}

// --- the folder cache ----------------------------------------------------------------

bool TDataHolder::Folder_Add(const QString& Path, TVirtualFolder*& VirtualFolder) {
  VirtualFolder = nullptr;
  const QString path = NormalPath(Path);
  if (Folder_Get(path, VirtualFolder)) return true;
  QString error;
  TVirtualFolder* folder = nullptr;
  try {
    folder = CreateFolderForPath(this, path, &error);
  } catch (...) {
    folder = nullptr;
    error = toolkit::exceptionMessage(std::current_exception());
  }
  if (!folder) {
    if (error.isEmpty()) error = QStringLiteral("no folder view can show it");
    toolkit::ShowNotice(QStringLiteral("Cannot open \"%1\": %2").arg(path, error),
                        toolkit::TNoticeKind::Error);
    return false;
  }
  // The kind may have written the path its own way: one folder per location.
  if (folder->vfPath != path && Folder_Get(folder->vfPath, VirtualFolder)) {
    delete folder;  // new, never shown: nothing of it runs
    return true;
  }
  Folder_Adopt(folder);
  VirtualFolder = folder;
  return true;
}

void TDataHolder::Folder_Adopt(TVirtualFolder* VirtualFolder) {
  // Hidden until it is shown, so a folder made for a later step does not
  // cover the one on view.
  // Room is made only for a folder that could be made.
  Folder_Limit();
  VirtualFolder->SetVisible(false);
  VirtualFolder->SetParent(this);
  VirtualFolder->SetAlign(controls::TAlign::Client);
  dhFolderList.push_back(VirtualFolder);
  // The folder's items ask through the holder; connections of folders that
  // went before are dropped here.
  std::erase_if(dhFolderLinks, [](const toolkit::TConnection& c) { return !c.Connected(); });
  dhFolderLinks.push_back(VirtualFolder->OnItemActivated.Connect(
      [this](TItemData* Item, TActivation How) { OnItemActivated.Emit(Item, How); }));
  dhFolderLinks.push_back(VirtualFolder->OnContextRequested.Connect(
      [this](TItemData* Item) { OnContextRequested.Emit(Item); }));
  dhFolderLinks.push_back(VirtualFolder->OnMovedTo.Connect(
      [this](TVirtualFolder* Moved, const QString& To) { FolderMoved(Moved, To); }));
}

void TDataHolder::FolderMoved(TVirtualFolder* VirtualFolder, const QString& To) {
  if (std::find(dhFolderList.begin(), dhFolderList.end(), VirtualFolder) == dhFolderList.end())
    return;
  const QString from = VirtualFolder->vfPath;
  const QString to = NormalPath(To);
  if (to == from) return;
  toolkit::logLine(QStringLiteral("Following \"%1\" to \"%2\"").arg(from, to));
  // The history follows the rename: the folder and everything below it.
  const QString below = from == QLatin1String("/") ? from : from + QLatin1Char('/');
  for (QString& entry : fhOrderList)
    if (entry == from || entry.startsWith(below)) entry = to + entry.mid(from.size());
  if (VirtualFolder == dhFolder) {
    // Shown under its new name in the same place of the history.
    TVirtualFolder* renamed = nullptr;
    if (!Folder_Add(to, renamed) || !renamed || renamed == VirtualFolder) return;
    ShowFolder(renamed, false);
  }
  ReleaseFolder(VirtualFolder);
}

bool TDataHolder::CanGoBack() const {
  return dhPathIdx > 0 && dhPathIdx < fhOrderList.size();
}

bool TDataHolder::CanGoForward() const {
  return dhPathIdx >= 0 && dhPathIdx + 1 < fhOrderList.size();
}

bool TDataHolder::Folder_Get(int IDX, TVirtualFolder*& VirtualFolder) const {
  VirtualFolder = nullptr;
  if (IDX < 0 || IDX >= int(dhFolderList.size())) return false;
  VirtualFolder = dhFolderList[size_t(IDX)];
  return true;
}

bool TDataHolder::Folder_Get(const QString& Path, TVirtualFolder*& VirtualFolder) const {
  VirtualFolder = nullptr;
  for (TVirtualFolder* f : dhFolderList) {
    if (f->vfPath == Path) {
      VirtualFolder = f;
      return true;
    }
  }
  return false;
}

bool TDataHolder::Folder_Curr(TVirtualFolder*& VirtualFolder) const {
  VirtualFolder = nullptr;
  if (dhPathIdx < 0 || dhPathIdx >= fhOrderList.size()) return false;
  return Folder_Get(fhOrderList.at(dhPathIdx), VirtualFolder);
}

TVirtualFolder* TDataHolder::EntryFolder(int Index) {
  TVirtualFolder* folder = nullptr;
  Folder_Add(fhOrderList.at(Index), folder);
  return folder;
}

TVirtualFolder* TDataHolder::Folder_Prev() {
  while (dhPathIdx > 0 && dhPathIdx < fhOrderList.size()) {
    const int target = dhPathIdx - 1;
    if (TVirtualFolder* folder = EntryFolder(target)) {
      dhPathIdx = target;
      return folder;
    }
    DropEntry(target);
  }
  return nullptr;
}

TVirtualFolder* TDataHolder::Folder_Next() {
  while (dhPathIdx >= 0 && dhPathIdx < fhOrderList.size() - 1) {
    const int target = dhPathIdx + 1;
    if (TVirtualFolder* folder = EntryFolder(target)) {
      dhPathIdx = target;
      return folder;
    }
    DropEntry(target);
  }
  return nullptr;
}

bool TDataHolder::Folder_Up(TVirtualFolder*& VirtualFolder) {
  VirtualFolder = nullptr;
  if (!dhFolder) return false;
  const QString parent = ParentPath(dhFolder->vfPath);
  if (parent.isEmpty()) return false;
  return Folder_Add(parent, VirtualFolder);
}

void TDataHolder::Folder_Limit() {
  if (HolderFolderLimit <= 0) return;
  while (int(dhFolderList.size()) >= HolderFolderLimit) {
    // The list runs from the folder shown longest ago to the latest.
    auto it = std::find_if(dhFolderList.begin(), dhFolderList.end(),
                           [this](TVirtualFolder* f) { return f != dhFolder; });
    if (it == dhFolderList.end()) return;
    ReleaseFolder(*it);
  }
}

void TDataHolder::Folder_Clear() {
  if (dhAnimating) StopFade();
  while (!dhFolderList.empty()) ReleaseFolder(dhFolderList.back());
}

void TDataHolder::TouchFolder(TVirtualFolder* VirtualFolder) {
  auto it = std::find(dhFolderList.begin(), dhFolderList.end(), VirtualFolder);
  if (it == dhFolderList.end()) return;
  std::rotate(it, it + 1, dhFolderList.end());
}

void TDataHolder::ReleaseFolder(TVirtualFolder* VirtualFolder) {
  auto it = std::find(dhFolderList.begin(), dhFolderList.end(), VirtualFolder);
  if (it == dhFolderList.end()) return;
  dhFolderList.erase(it);
  if (dhFade.Involves(VirtualFolder)) StopFade();
  if (dhFolderPrev == VirtualFolder) dhFolderPrev = nullptr;
  if (dhFolder == VirtualFolder) dhFolder = nullptr;
  if (dhUnopened == VirtualFolder) dhUnopened = nullptr;
  SleepFolder(VirtualFolder);
  dhSleeping.erase(std::remove(dhSleeping.begin(), dhSleeping.end(), VirtualFolder),
                   dhSleeping.end());
  // It may be in the middle of one of its own handlers (the click that
  // navigated away): it goes once that has returned.
  VirtualFolder->Release();
}

void TDataHolder::SleepFolder(TVirtualFolder* VirtualFolder) {
  if (std::find(dhSleeping.begin(), dhSleeping.end(), VirtualFolder) != dhSleeping.end()) return;
  dhSleeping.push_back(VirtualFolder);
  guardedCall(QStringLiteral("Leaving \"%1\"").arg(VirtualFolder->vfPath),
              [&] { VirtualFolder->Sleep(); });
}

void TDataHolder::WakeFolder(TVirtualFolder* VirtualFolder) {
  auto it = std::find(dhSleeping.begin(), dhSleeping.end(), VirtualFolder);
  if (it == dhSleeping.end()) return;
  dhSleeping.erase(it);
  guardedCall(QStringLiteral("Returning to \"%1\"").arg(VirtualFolder->vfPath),
              [&] { VirtualFolder->Wake(); });
}

// --- selection ---------------------------------------------------------------------

void TDataHolder::DeselectAll() {
  if (dhFolder) dhFolder->DeselectAll();
}

int TDataHolder::SelCount() const {
  return dhFolder ? dhFolder->SelCount() : 0;
}

// --- painting ----------------------------------------------------------------------

void TDataHolder::PaintChildren(controls::TCanvas& canvas) {
  if (!dhAnimating) {
    TSmartCtrl::PaintChildren(canvas);
    return;
  }
  dhFade.Paint(canvas, LocalRect(), TExplorer::Brush, [&canvas](TVirtualFolder* f, float opacity) {
    drawFolderPicture(canvas, f, opacity);
  });
}

void TDataHolder::DrawToAni(qreal Ratio) {
  fitBitmap(dhAniBitmap, Width(), Height(), Ratio > 0 ? Ratio : ratioOf(this));
  controls::TCanvas& canvas = dhAniBitmap.Canvas();
  if (!canvas.BeginScene()) return;
  canvas.VisibleRect = LocalRect();
  canvas.FillRect(LocalRect(), TExplorer::Brush);
  Paint(canvas);
  PaintChildren(canvas);
  AfterPaint(canvas);
  canvas.EndScene();
}

void TDataHolder::Resize() {
  TSmartCtrl::Resize();
  dhFade.Fit(Width(), Height());
  if (!dhAniBitmap.IsEmpty()) fitBitmap(dhAniBitmap, Width(), Height(), ratioOf(this));
}

// --- THolderManager ----------------------------------------------------------------

THolderManager::THolderManager()
    : hmFade({hmAniTimer, hmAnimating, hmAniStep, hmHolderFrom, hmHolderTo}, HolderTabFadeStep,
             [](TDataHolder* h) { h->dhAniBitmap.SetSize(0, 0); }) {
  hmAniTimer.SetInterval(HolderFadeInterval);
  hmAniTimer.OnTimer = [this] { DoAnimate(this); };
}

THolderManager::~THolderManager() {
  hmAniTimer.SetEnabled(false);
  hmAniTimer.OnTimer = nullptr;
  hmAnimating = false;
  hmActive = hmHolderFrom = hmHolderTo = nullptr;
  hmList.Clear();
  // Holders closed earlier and not yet freed.
  while (ChildCount() > 0) delete Child(ChildCount() - 1);
}

void THolderManager::HolderAdd(TDataHolder* DataHolder) {
  if (!DataHolder || hmList.IndexOf(DataHolder) >= 0) return;
  // A tab added in the background must not cover the active one.
  DataHolder->SetVisible(false);
  hmList.AddControl(DataHolder);
  DataHolder->SetParent(this);
  DataHolder->SetAlign(controls::TAlign::Client);
}

TDataHolder* THolderManager::HolderGet(int IDX) const {
  if (IDX < 0 || IDX >= hmList.Count()) return nullptr;
  return static_cast<TDataHolder*>(hmList.GetControl(IDX));
}

bool THolderManager::ActiveHolder(TDataHolder*& DataHolder) const {
  DataHolder = hmActive;
  return DataHolder != nullptr;
}

void THolderManager::HolderActivate(TDataHolder* DataHolder, bool Animate) {
  if (!DataHolder || hmList.IndexOf(DataHolder) < 0) return;
  TDataHolder* old = hmActive;
  for (int i = 0; i < hmList.Count(); ++i) {
    TDataHolder* holder = HolderGet(i);
    if (holder == DataHolder) continue;
    holder->SetVisible(false);
    holder->dhActive = false;
  }
  if (old && old != DataHolder) old->HolderHidden();

  if (Animate && DataHolder != old) {
    hmFade.Start(old, DataHolder);
    hmActive = DataHolder;
    DataHolder->dhActive = true;
    // Shown once so that it is laid out, then painted through its picture.
    DataHolder->SetVisible(true);
    DataHolder->SetVisible(false);
    if (old) old->SetBounds(0, 0, Width(), Height());
    DataHolder->HolderShown();
    Repaint();
    return;
  }
  hmActive = DataHolder;
  DataHolder->dhActive = true;
  if (hmAnimating) StopFade();
  DataHolder->SetVisible(true);
  if (old != DataHolder) DataHolder->HolderShown();
}

void THolderManager::HolderMove(TDataHolder* DataHolder, int Index) {
  const int from = HolderIndex(DataHolder);
  if (from < 0 || Index < 0 || Index >= HolderCount()) return;
  hmList.Move(from, Index);
}

bool THolderManager::HolderRemove(TDataHolder* DataHolder) {
  const int index = DataHolder ? hmList.IndexOf(DataHolder) : -1;
  if (index < 0) return false;
  if (hmFade.Involves(DataHolder)) StopFade();
  if (hmActive == DataHolder) {
    DataHolder->HolderHidden();
    hmActive = nullptr;
  }
  DataHolder->dhActive = false;
  hmList.Extract(index);
  // Its own handler may be running (a folder's control that closed its
  // tab): it goes once that has returned.
  DataHolder->Release();
  return true;
}

void THolderManager::StopFade() {
  hmFade.Stop();
  if (hmActive) hmActive->SetVisible(true);
  Repaint();
}

void THolderManager::DoAnimate(TControl*) {
  const auto frame = hmFade.Advance();
  if (frame == TCrossFade<TDataHolder>::fmIdle) return;
  if (frame == TCrossFade<TDataHolder>::fmEnded) StopFade();
  Repaint();
}

void THolderManager::PaintChildren(controls::TCanvas& canvas) {
  if (!hmAnimating) {
    TSmartCtrl::PaintChildren(canvas);
    return;
  }
  const qreal ratio = canvas.DevicePixelRatio();
  hmFade.Paint(canvas, LocalRect(), TExplorer::Brush,
               [this, &canvas, ratio](TDataHolder* h, float opacity) {
                 // The tab left behind sleeps and does not change: its
                 // picture is made once per fade. The tab faded in may
                 // still be loading: it is drawn afresh every frame.
                 if (h != hmHolderFrom || h->dhAniBitmap.IsEmpty()) h->DrawToAni(ratio);
                 canvas.DrawBitmap(h->dhAniBitmap, h->BoundsRect(), opacity);
               });
}

void THolderManager::Resize() {
  TSmartCtrl::Resize();
  hmFade.Fit(Width(), Height());
}

}  // namespace dizad::view
