#include "view/virtualfolder.h"

#include "core/paramstring.h"
#include "skin/foldertheme.h"
#include "toolkit/errors.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/namefold.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"
#include "view/explorer.h"
#include "view/groupdata.h"
#include "view/itemdata.h"
#include "view/itemfactory.h"

#include <malloc.h>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>
#include <utility>

namespace dizad::view {

namespace {

// Space between groups, and the margin above the first one.
constexpr int kGroupSpacing = 20;
constexpr int kMargin = TVirtualFolder::TopMargin;
// How long one step of the wheel glide is shown.
constexpr int kGlideFrameMs = 12;
// How far one notch glides: steps of 50, 45 .. 10.
constexpr int kGlideDistance = 270;
// A wheel spun for long glides at most this far ahead of where it is.
constexpr int kGlideMaxLeft = 40 * kGlideDistance;

// Every item of items and, depth first, their preview rows.
void withSubItems(const std::vector<TItemData*>& items, std::vector<TItemData*>& out) {
  for (TItemData* item : items) {
    out.push_back(item);
    if (!item->idSubItems) continue;
    std::vector<TItemData*> rows;
    for (int i = 0; i < item->idSubItems->Count(); ++i)
      rows.push_back(static_cast<TItemData*>(item->idSubItems->GetControl(i)));
    withSubItems(rows, out);
  }
}

}  // namespace

TVirtualFolder::TVirtualFolder(TDataHolder* DataHolder, const QString& Path)
    : vfPath(Path),
      vfHolder(DataHolder),
      vfTaskManager(std::make_unique<tasks::TTaskManager>()),
      vfAlive(std::make_shared<bool>(true)) {
  SetAutoCapture(true);
  SetAlign(controls::TAlign::Client);
  vfRatio = toolkit::highestScreenRatio();
  // Idle time: runs whenever nothing else waits.
  vfNamesTimer.SetInterval(0);
  vfNamesTimer.OnTimer = [this] { MakeNamesSlice(); };
}

TVirtualFolder::~TVirtualFolder() {
  *vfAlive = false;
  StopWorkers();
  // Items leave their groups in one pass before anything is freed, so no
  // item searches a group or its parent's children on its way out.
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    for (auto& p : group->gdPointers) p.ItemData->idGroup = nullptr;
    group->gdPointers.clear();
  }
  vfGroups.Clear();
  vfItems.Clear();
  std::lock_guard lock(vfPointerLock);
  vfPointers.clear();
}

namespace {

// Counts a wait of the GUI thread for a folder's workers.
class TWaitScope {
 public:
  explicit TWaitScope(int& Depth) : FDepth(Depth) { ++FDepth; }
  ~TWaitScope() { --FDepth; }
  TWaitScope(const TWaitScope&) = delete;
  TWaitScope& operator=(const TWaitScope&) = delete;

 private:
  int& FDepth;
};

}  // namespace

void TVirtualFolder::StopWorkers() {
  const TWaitScope waiting(vfWaiting);
  // The sub-item pass signals the other workers: it goes first.
  vfSubitemThread.reset();
  vfTaskManager->StopTasks(true);
  vfTaskManager = std::make_unique<tasks::TTaskManager>();
  vfSubitemsRunning = false;
  Thumbnail_Stop();
  Icons_Stop();
  Folder_Stop();
}

// --- loading ----------------------------------------------------------------

void TVirtualFolder::Sleep() {
  // A folder that is left stops where it is.
  StopGlide();
  vfAsleep = true;
  // A folder not shown gets no passes: what is due for it waits behind the
  // shown folders, and the passes running stop after their item.
  for (tasks::TWorkerThread* worker : Workers()) {
    worker->SetShown(false);
    worker->Pause();
  }
  // The listing is not paused: its entries are wanted when the folder shows
  // again, and a paused listing would hold its thread all that time.
}

void TVirtualFolder::Wake() {
  vfAsleep = false;
  for (tasks::TWorkerThread* worker : Workers()) worker->SetShown(true);
  Icons_Reset();
  Thumbnail_Reset();
  Folder_Reset();
  RequestSubitems();
}

void TVirtualFolder::LoadFolderTheme() {
  const QString path = vfPath;
  toolkit::PoolRun([this, path, alive = vfAlive] {
    auto theme =
        std::make_shared<skin::TFolderThemeInfo>(skin::readFolderTheme(path, skin::ftpWallpaper));
    if (!theme->Found) return;
    toolkit::Queue([this, theme, alive] {
      if (!*alive) return;
      // A broken theme is noted once; the entries show all the same.
      if (!theme->Error.isEmpty()) toolkit::logLine(theme->Error);
      vfWallpaper = std::move(theme->Wallpaper);
      vfWallAlign = TAlignment(theme->BackAlign);
      Repaint();
    });
  });
}

void TVirtualFolder::AddEntries(std::vector<shell::TItemIdList> Entries, bool Finished) {
  if (vfPendingPos >= vfPending.size()) {
    vfPending.clear();
    vfPendingPos = 0;
    vfBatchStarts.clear();
    vfBatchCursor = 0;
  }
  if (!Entries.empty()) vfBatchStarts.push_back(vfPending.size());
  vfPending.insert(vfPending.end(), std::make_move_iterator(Entries.begin()),
                   std::make_move_iterator(Entries.end()));
  // One growth for the whole batch instead of many rehashes and copies.
  const qsizetype coming = qsizetype(vfPending.size() - vfPendingPos);
  vfNameIndex.Reserve(vfNameIndex.Size() + size_t(coming));
  {
    std::lock_guard lock(vfPointerLock);
    vfPointers.reserve(vfPointers.size() + size_t(coming));
  }
  vfEnumDone = Finished;
  if (vfSlicePosted) return;
  vfSlicePosted = true;
  toolkit::Queue([this, alive = vfAlive] {
    if (!*alive) return;
    vfSlicePosted = false;
    MakeSlice();
  });
}

void TVirtualFolder::MakeSlice() {
  QElapsedTimer clock;
  clock.start();
  size_t made = 0;
  const size_t limit = vfItems.Count() == 0 ? FirstSliceItems : vfPending.size();
  // The list the last slice was filing goes on.
  vfFilingBatch = vfBatchCursor > 0 ? vfBatchSerial : 0;
  while (vfPendingPos < vfPending.size()) {
    while (vfBatchCursor < vfBatchStarts.size() && vfBatchStarts[vfBatchCursor] <= vfPendingPos) {
      ++vfBatchCursor;
      vfFilingBatch = ++vfBatchSerial;
      if (vfBatchSerial == 0) vfFilingBatch = vfBatchSerial = 1;
    }
    shell::TItemIdList entry = std::move(vfPending[vfPendingPos++]);
    Item_Create(entry, false);
    if (++made >= limit || ((made & 63) == 0 && clock.elapsed() >= SliceBudgetMs)) break;
  }
  // Whatever is filed between slices (a change on disk) is compared.
  vfFilingBatch = 0;
  // A frame every LoadingFrameMs shows the groups filling in; laying out
  // and painting after every slice of a big folder would cost more than
  // making its items.
  const bool more = vfPendingPos < vfPending.size();
  if (!more || !vfSliceFrame.isValid() || vfSliceFrame.elapsed() >= LoadingFrameMs) {
    Arrange();
    Repaint();
    vfSliceFrame.start();
    // The first items shown get their icons while the rest is made (a
    // type's icon is rendered once, on the GUI thread, between slices).
    if (!vfIconThread && vfItems.Count() > 0) Icons_Start(true);
  }
  if (more) {
    vfSlicePosted = true;
    toolkit::Queue([this, alive = vfAlive] {
      if (!*alive) return;
      vfSlicePosted = false;
      MakeSlice();
    });
    return;
  }
  // The queue of a big folder held megabytes of record references: give
  // its storage back, not only its elements.
  std::vector<shell::TItemIdList>().swap(vfPending);
  vfPendingPos = 0;
  std::vector<size_t>().swap(vfBatchStarts);
  vfBatchCursor = 0;
  if (vfEnumDone && vfWorking) {
    vfWorking = false;
    LoadingFinished();
  }
}

void TVirtualFolder::DropPendingEntries() {
  std::vector<shell::TItemIdList>().swap(vfPending);
  vfPendingPos = 0;
  std::vector<size_t>().swap(vfBatchStarts);
  vfBatchCursor = 0;
  vfEnumDone = false;
}

void TVirtualFolder::LoadingFinished() {
  Arrange();
  // Listing and sorting a big folder leave many megabytes of freed memory
  // behind (sort keys, entry batches); give it back to the system. A small
  // folder leaves little, and the trim walks the whole heap: not for it.
  if (vfItems.Count() >= TrimAfterItems) {
    // The lists grew by doubling while the entries came: what they kept for
    // more is given back too.
    vfItems.ShrinkToFit();
    for (int i = 0; i < vfGroups.Count(); ++i)
      static_cast<TGroupData*>(vfGroups.GetControl(i))->gdPointers.shrink_to_fit();
    malloc_trim(0);
  }
  // The workers exist before the task that signals them starts.
  Icons_Start(true);
  if (WantsFolderPreviews()) Folder_Start(true);
  Thumbnail_Start(true);
  LoadSubitems();
  // A folder left while it was loading rests until it is shown again.
  if (vfAsleep) Sleep();
  if (!vfRevealNames.isEmpty()) ApplyReveal();
  OnLoadingChanged.Emit(this, false);
}

bool TVirtualFolder::BeginOpen() {
  if (!vfChanged) return false;
  vfChanged = false;
  vfWorking = true;
  OnLoadingChanged.Emit(this, true);
  return true;
}

bool TVirtualFolder::Idle() const {
  if (!Loaded() || vfWorking) return false;
  // Started and not finished: also the moment before its thread takes the
  // start, when the task does not count as active yet.
  if (vfSubitemsRunning) return false;
  if (vfTaskManager && vfTaskManager->TaskActive(QStringLiteral("ListTask"))) return false;
  for (const tasks::TWorkerThread* worker : Workers())
    if (!worker->Idle()) return false;
  return true;
}

std::vector<tasks::TWorkerThread*> TVirtualFolder::Workers() const {
  std::vector<tasks::TWorkerThread*> out;
  for (tasks::TWorkerThread* worker : {static_cast<tasks::TWorkerThread*>(vfIconThread.get()),
                                       static_cast<tasks::TWorkerThread*>(vfImageThread.get()),
                                       static_cast<tasks::TWorkerThread*>(vfFolderThread.get()),
                                       static_cast<tasks::TWorkerThread*>(vfSubitemThread.get())})
    if (worker) out.push_back(worker);
  return out;
}

void TVirtualFolder::LoadSubitems() {
  if (!vfSubitemThread) {
    vfSubitemThread = std::make_unique<tasks::TSubitemThread>(&vfWorkerLink);
    vfSubitemThread->SetShown(!vfAsleep);
  }
  // A folder at rest looks again when it is shown (Wake).
  if (vfAsleep) return;
  vfSubitemsRunning = true;
  // A pass in progress sees the signal and starts over.
  vfSubitemThread->ResetNow();
}

void TVirtualFolder::Subitems_Load(tasks::TSubitemThread* SubitemThread) {
  {
    // A new pass looks at what is shown now.
    std::lock_guard lock(vfPointerLock);
    vfWork[3].Cursor = 0;
    vfWork[3].Front.clear();
    vfWork[3].SeenEpoch = 0;
  }
  while (!SubitemThread->Terminated() && !SubitemThread->Paused() && !SubitemThread->Pending()) {
    TItemData* item = NextWork(wkSubitems);
    if (!item) break;
    try {
      item->LoadSubitems();
    } catch (...) {
      toolkit::logLine(QStringLiteral("Sub-items of ") + item->Path() + QStringLiteral(": ") +
                       toolkit::exceptionMessage(std::current_exception()));
    }
    ReleaseItem(item);
  }
  if (!SubitemThread->Terminated()) LoadSubitemsTaskFinish();
}

void TVirtualFolder::LoadSubitemsTaskFinish() {
  // Called on a pool thread: the layout belongs to the GUI thread.
  toolkit::Queue([this, alive = vfAlive] {
    if (!*alive) return;
    vfSubitemsRunning = false;
    RequestArrange();
    // What was shown after the task's last look.
    RequestSubitems();
  });
}

// --- items and groups ---------------------------------------------------------

TItemData* TVirtualFolder::Item_Create(const shell::TItemIdList& ItemPIDL, bool ArrangeItems) {
  TItemData* item = CreateShellItem(vfShell.srFolder, vfShell.srListR, ItemPIDL);
  if (!item) return nullptr;
  vfNameKeys.clear();
  vfItems.AddControl(item);
  item->SetFolder(this);
  vfNameIndex.Insert(item);
  Item_SetGroup(item);
  if (ArrangeItems) Arrange();
  if (!vfWaitName.isEmpty()) ItemShown(item->FileName());
  return item;
}

void TVirtualFolder::Item_CreatePointer(TItemData* ItemData) {
  std::lock_guard lock(vfPointerLock);
  vfPointers.push_back(TItemPointer{qint32(vfPointers.size()), ItemData});
  StoreShapesLocked(ItemData);
}

void TVirtualFolder::StoreShapesLocked(TItemData* Item) {
  Item->idShape = TItemShape{Item->Width(), Item->Height(), Item->idStyle};
}

void TVirtualFolder::StoreShapes(const std::vector<TItemData*>& Items) {
  std::lock_guard lock(vfPointerLock);
  for (TItemData* item : Items) StoreShapesLocked(item);
}

void TVirtualFolder::Item_SetGroup(TItemData* ItemData) {
  TGroupData* group = GroupFind(ItemData, true);
  if (!group) return;
  // With a default view chosen, a group's items share one style: the
  // default for its first item, the group's present one for the others.
  if (vfDefaultStyle && group->gdStyled && ItemData->idStyle != vsQDrive)
    ItemData->idStyle =
        group->gdPointers.empty() ? *vfDefaultStyle : group->gdPointers.front().ItemData->idStyle;
  group->AddItem(ItemData, vfFilingBatch);
}

bool TVirtualFolder::GroupShown(const TGroupData* Group) {
  return vfShowHidden || Group->gdID != QStringLiteral("#Hidden");
}

TGroupData* TVirtualFolder::GroupFind(TItemData* ItemData, bool CreateIfNotFound) {
  const QString id = ItemData->GroupID();
  if (controls::TSmartCtrl* found = vfGroups.FindIf([&id](controls::TSmartCtrl* Group) {
        return static_cast<TGroupData*>(Group)->gdID == id;
      }))
    return static_cast<TGroupData*>(found);
  if (!CreateIfNotFound) return nullptr;
  TGroupData* group = CreateGroupForID(id);
  core::TParamString params;
  if (Explorer && Explorer->GroupManager &&
      Explorer->GroupManager->GetGroupParams(classify::kSmartGrouping, id, params)) {
    try {
      group->gdCaption.Text = params.GetParam(QStringLiteral("Caption"), group->gdCaption.Text);
      group->gdCollapsed = params.GetParam(QStringLiteral("Collapsed"), group->gdCollapsed);
      group->gdIconID = params.GetParam(QStringLiteral("Icon"), group->gdIconID);
    } catch (...) {
      toolkit::logLine(QStringLiteral("Settings of group ") + id + QStringLiteral(": ") +
                       toolkit::exceptionMessage(std::current_exception()));
    }
  }
  group->gdVirtualFolder = this;
  group->SetParent(this);
  group->gdID = id;
  // A group that comes while the folder is filtered shows only matches.
  if (vfMatcher) group->SetFilter(vfMatcher.get());
  vfGroups.AddControl(group);
  // Groups lie under the overlays the folder may carry.
  return group;
}

bool TVirtualFolder::Item_Get(int IDX, TItemData*& ItemData) const {
  ItemData = nullptr;
  if (IDX < 0 || IDX >= vfItems.Count()) return false;
  ItemData = static_cast<TItemData*>(vfItems.GetControl(IDX));
  return true;
}

TItemData* TVirtualFolder::Item_Find(const QString& FileName) const {
  return vfNameIndex.Find(FileName);
}

void TVirtualFolder::Item_Remove(const QString& FileName) {
  if (TItemData* item = Item_Find(FileName)) {
    Items_Remove({item});
    Arrange();
  }
}

void TVirtualFolder::Items_Remove(const std::vector<TItemData*>& Items) {
  // An item already on its way out (reported twice, or removed by a report
  // served during the wait for it) is not removed again.
  std::vector<TItemData*> batch;
  std::unordered_set<const TItemData*> seen;
  for (TItemData* item : Items)
    if (!item->idDying && seen.insert(item).second) batch.push_back(item);
  if (batch.empty()) return;
  // Out of every index before anything can run, so nothing served during
  // the wait finds them.
  TakeOut(batch);
  if (vfWaiting > 0) {
    // Called from a hand-over or report served while this folder waits for
    // a worker: the worker may be the one whose hand-over is running, so
    // waiting here could never end. They go after the wait.
    vfDoomed.insert(vfDoomed.end(), batch.begin(), batch.end());
    if (!vfDoomPosted) {
      vfDoomPosted = true;
      toolkit::Queue([this, alive = vfAlive] {
        if (!*alive) return;
        vfDoomPosted = false;
        FreeDoomed();
      });
    }
    return;
  }
  FreeItems(batch);
}

void TVirtualFolder::FreeDoomed() {
  std::vector<TItemData*> doomed;
  doomed.swap(vfDoomed);
  if (doomed.empty()) return;
  FreeItems(doomed);
  Arrange();
  Repaint();
}

void TVirtualFolder::TakeOut(const std::vector<TItemData*>& Items) {
  // Where the keyboard's cursor stands, should its item be among these.
  TGroupData* cursorGroup = vfFocused ? vfFocused->idGroup : nullptr;
  const int cursorIndex = cursorGroup ? cursorGroup->GetItemIndex(vfFocused) : -1;
  std::vector<TItemData*> all;
  withSubItems(Items, all);
  for (TItemData* item : all) item->idDying = true;
  for (TItemData* item : Items) {
    vfNameIndex.RemoveItem(item);
    vfMarked.erase(item);
  }
  // The groups that lose items detach what they show.
  for (int i = 0; i < vfGroups.Count(); ++i)
    static_cast<TGroupData*>(vfGroups.GetControl(i))->RemovePointers(Items);
  CursorLeaving(Items, cursorGroup, cursorIndex);
  vfNameKeys.clear();
  Unlist(all);
}

void TVirtualFolder::FreeItems(const std::vector<TItemData*>& Items) {
  std::vector<TItemData*> all;
  withSubItems(Items, all);
  WaitReleased(all);
  const std::unordered_set<const controls::TSmartCtrl*> gone(Items.begin(), Items.end());
  vfItems.DeleteControls(gone);
}

void TVirtualFolder::Item_Rename(const QString& OldName, const QString& NewName,
                                 shell::TItemIdList Record) {
  if (DeferDuringWait([=, this] { Item_Rename(OldName, NewName, Record); })) return;
  TItemData* item = Item_Find(OldName);
  if (!item) return;
  vfNameKeys.clear();
  shell::TItemIdList rec = std::move(Record);
  if (!rec && vfShell.srFolder) rec = vfShell.srFolder->ParseDisplayName(NewName);
  if (!rec) return;
  vfNameIndex.Remove(OldName);
  if (TItemData* other = Item_Find(NewName); other && other != item) {
    // The rename replaced an entry: the old item of that name goes.
    Items_Remove({other});
  }
  const QString oldGroup = item->GroupID();
  const qint64 oldSize = item->FileSize();
  // Removed while the rename waited: it goes, under no name.
  if (!ChangeItem(item, [&] { item->Renamed(rec); })) return;
  vfNameIndex.Insert(item);
  if (!vfWaitName.isEmpty()) ItemShown(item->FileName());
  if (item->GroupID() != oldGroup) {
    Item_Regroup(item);
  } else if (item->idGroup) {
    item->idGroup->SizeChanged(item, item->FileSize() - oldSize);
    item->idGroup->RefileItem(item);
  }
  RequeueItem(item);
  RequestArrange();
}

void TVirtualFolder::Item_Refresh(const QString& FileName, shell::TItemIdList Record) {
  if (DeferDuringWait([=, this] { Item_Refresh(FileName, Record); })) return;
  TItemData* item = Item_Find(FileName);
  if (!item || (!Record && !vfShell.srFolder)) return;
  shell::TItemIdList rec =
      Record ? std::move(Record) : vfShell.srFolder->ParseDisplayName(FileName);
  if (!rec) return;
  const QString oldGroup = item->GroupID();
  const qint64 oldSize = item->FileSize();
  const qint64 oldModified = item->idShell.srListR ? item->idShell.srListR->Modified : 0;
  if (!ChangeItem(item, [&] { item->Renamed(rec); })) return;
  if (item->GroupID() != oldGroup) {
    Item_Regroup(item);
  } else if (item->idGroup && item->FileSize() != oldSize) {
    item->idGroup->SizeChanged(item, item->FileSize() - oldSize);
  }
  // A picture that changed shows its new content.
  if (rec->Modified != oldModified && item->idImageLoaded == imLoaded && item->WantsImage()) {
    item->idImageLoaded = imNotLoaded;
    RequeueItem(item);
  }
  RequestArrange();
}

void TVirtualFolder::Item_Regroup(TItemData* ItemData) {
  vfNameKeys.clear();
  if (TGroupData* old = ItemData->idGroup) {
    old->RemovePointer(ItemData);
    old->RemoveChildren({ItemData});
  }
  Item_SetGroup(ItemData);
  if (ItemData->idGroup) ItemData->idGroup->Invalidate();
}

int TVirtualFolder::GroupsCount(bool OnlyVisible) const {
  if (!OnlyVisible) return vfGroups.Count();
  int n = 0;
  for (int i = 0; i < vfGroups.Count(); ++i)
    if (vfGroups.GetControl(i)->Visible()) ++n;
  return n;
}

void TVirtualFolder::Folder_Clear() {
  StopWorkers();
  // Whatever waited to be freed goes with the rest.
  vfDoomed.clear();
  std::vector<TItemData*> all;
  for (int i = 0; i < vfItems.Count(); ++i)
    all.push_back(static_cast<TItemData*>(vfItems.GetControl(i)));
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    for (auto& p : group->gdPointers) p.ItemData->idGroup = nullptr;
    group->gdPointers.clear();
  }
  vfFocused = vfAnchor = nullptr;
  vfNameKeys.clear();
  vfGroups.Clear();
  vfItems.Clear();
  vfNameIndex.Clear();
  vfMarked.clear();
  std::lock_guard lock(vfPointerLock);
  vfPointers.clear();
  vfVisible.clear();
  for (TWorkQueue& q : vfWork) q = TWorkQueue();
  ++vfVisibleEpoch;
  // Nothing may keep naming the groups that just went.
  vfToldGroups.clear();
  OnGroupsChanged.Emit(this);
}

// --- the typed filter ---------------------------------------------------------

void TVirtualFolder::SetFilter(const QString& Text) {
  if (Text == vfFilterText && (Text.isEmpty() == !vfMatcher)) return;
  vfFilterText = Text;
  std::unique_ptr<toolkit::TNameMatcher> matcher;
  if (!Text.isEmpty()) matcher = std::make_unique<toolkit::TNameMatcher>(Text);
  // Text that folds to nothing (only accents) filters nothing.
  if (matcher && matcher->Empty()) matcher.reset();
  // More typed: what matches now matched before, so only the matches are
  // looked at again.
  const bool narrower = matcher && vfMatcher && matcher->Needle().contains(vfMatcher->Needle());
  for (int i = 0; i < vfGroups.Count(); ++i)
    static_cast<TGroupData*>(vfGroups.GetControl(i))->SetFilter(matcher.get(), narrower);
  // The groups refer to the new matcher before the old one goes.
  vfMatcher = std::move(matcher);
  StopGlide();
  vfScrollPos = 0;
  Arrange();
  Repaint();
}

void TVirtualFolder::PrepareFilter(bool On) {
  if (On == vfFilterPrepared) return;
  vfFilterPrepared = On;
  if (On) {
    vfNamesTimer.SetEnabled(true);
    return;
  }
  vfNamesTimer.SetEnabled(false);
  // A filter still set keeps its names; clearing it lets them go.
  if (vfMatcher) return;
  for (int i = 0; i < vfGroups.Count(); ++i)
    static_cast<TGroupData*>(vfGroups.GetControl(i))->DropNames();
}

bool TVirtualFolder::FilterReady() const {
  for (int i = 0; i < vfGroups.Count(); ++i)
    if (!static_cast<TGroupData*>(vfGroups.GetControl(i))->NamesReady()) return false;
  return true;
}

void TVirtualFolder::FilterNamesChanged() {
  if (vfFilterPrepared && !vfNamesTimer.Enabled()) vfNamesTimer.SetEnabled(true);
}

void TVirtualFolder::MakeNamesSlice() {
  // A few thousand names at a time, until the slice's budget is spent: a
  // key pressed meanwhile waits for one slice at most.
  constexpr int kNamesPerStep = 2048;
  QElapsedTimer clock;
  clock.start();
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    while (!group->BuildNames(kNamesPerStep))
      if (clock.elapsed() >= SliceBudgetMs) return;
  }
  vfNamesTimer.SetEnabled(false);
}

// --- layout -----------------------------------------------------------------

void TVirtualFolder::Arrange() {
  const float W = Width();
  const float H = Height();
  vfScrollMax = 0;
  std::vector<TGroupData*> groups;
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    group->gdVirtualFolder = this;
    group->UpdateMatches();
    if (group->ViewCount() == 0 || !GroupShown(group)) {
      // An empty group takes no space, nor one the user chose not to see.
      group->SetVisible(false);
      continue;
    }
    group->SetWidth(W - 60);
    group->ArrangeItems();
    // Items the layout re-sized (a style button, a new width, new items):
    // the workers learn their new looks.
    if (group->gdShapesFrom < int(group->gdPointers.size())) {
      std::vector<TItemData*> items;
      items.reserve(group->gdPointers.size() - size_t(group->gdShapesFrom));
      for (size_t i = size_t(group->gdShapesFrom); i < group->gdPointers.size(); ++i)
        items.push_back(group->gdPointers[i].ItemData);
      StoreShapes(items);
    }
    group->gdShapesFrom = std::numeric_limits<int>::max();
    vfScrollMax += toolkit::roundHalfEven(group->gdGroupRectFull.height()) + kGroupSpacing;
    groups.push_back(group);
  }
  if (groups.empty()) {
    vfScrollMax = 0;
    vfScrollPos = 0;
    UpdateVisibleItems();
    TellLayout(groups);
    return;
  }
  vfScrollMax -= toolkit::roundHalfEven(H);
  // Resizes and removals may shrink the content below the position.
  if (vfScrollPos > std::max(0, vfScrollMax) && !vfScrolling)
    vfScrollPos = std::max(0, vfScrollMax);
  float top = kMargin - vfScrollPos;
  for (TGroupData* group : groups) {
    group->SetPosition(kMargin, top);
    const float full = float(group->gdGroupRectFull.height());
    group->SetVisible(!(H < top || top + full < 0));
    group->UpdateVisibility();
    top += full + kGroupSpacing;
  }
  UpdateVisibleItems();
  TellLayout(groups);
}

void TVirtualFolder::TellLayout(const std::vector<TGroupData*>& Shown) {
  // Compared first: a glide step that moved nothing, or a layout that kept
  // the same groups, tells nobody.
  const bool groupsChanged =
      !std::equal(Shown.begin(), Shown.end(), vfToldGroups.begin(), vfToldGroups.end());
  if (groupsChanged) vfToldGroups.assign(Shown.begin(), Shown.end());
  const std::pair<int, int> scroll{vfScrollPos, vfScrollMax};
  const bool scrolled = scroll != vfToldScroll;
  vfToldScroll = scroll;
  // A listener may free the folder (a tab closed from a handler).
  const std::shared_ptr<bool> alive = vfAlive;
  if (groupsChanged) OnGroupsChanged.Emit(this);
  if (scrolled && *alive) OnScrollChanged.Emit(this);
}

void TVirtualFolder::RequestArrange() {
  if (vfArrangePosted) return;
  vfArrangePosted = true;
  toolkit::Queue([this, alive = vfAlive] {
    if (!*alive) return;
    vfArrangePosted = false;
    Arrange();
    Repaint();
  });
}

void TVirtualFolder::GroupChanged(TGroupData* Group) {
  if (Group) Group->Invalidate();
  RequestArrange();
}

void TVirtualFolder::UpdateVisibleItems() {
  std::vector<TItemData*> shown;
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    if (group->Visible()) group->VisibleItems(shown);
  }
  bool changed;
  {
    std::lock_guard lock(vfPointerLock);
    for (TItemData* item : shown) StoreShapesLocked(item);
    changed = shown != vfVisible;
    if (changed) {
      vfVisible = std::move(shown);
      ++vfVisibleEpoch;
    }
  }
  if (changed) {
    // Newly shown items are served first by the passes this starts.
    Icons_Reset();
    Thumbnail_Reset();
    RequestSubitems();
  }
}

void TVirtualFolder::RequestSubitems() {
  // While the folder loads, LoadingFinished starts the task; while it runs,
  // it serves what became visible itself.
  if (vfWorking || vfAsleep || vfSubitemsRunning || !vfTaskManager) return;
  bool pending = false;
  {
    std::lock_guard lock(vfPointerLock);
    pending = std::any_of(vfVisible.begin(), vfVisible.end(), [](const TItemData* item) {
      return item->idParentItem == nullptr && item->WantsSubitems() &&
             !item->idSubitemsTried.load();
    });
  }
  if (pending) LoadSubitems();
}

void TVirtualFolder::SetScrollPos(int Value) {
  vfScrollPos = Value - kMargin;
  if (vfScrollPos > vfScrollMax) vfScrollPos = vfScrollMax;
  if (vfScrollPos < vfScrollMin) vfScrollPos = vfScrollMin;
  Arrange();
}

void TVirtualFolder::Resize() {
  TSmartCtrl::Resize();
  Arrange();
}

QString TVirtualFolder::EmptyText() const {
  if (!Loaded() || vfWorking) return {};
  bool hiddenOnly = false;
  for (int i = 0; i < vfGroups.Count(); ++i) {
    const auto* group = static_cast<const TGroupData*>(vfGroups.GetControl(i));
    if (group->ViewCount() == 0) continue;
    if (GroupShown(group)) return {};
    hiddenOnly = true;
  }
  if (vfMatcher) return QStringLiteral("No item here matches \u201c%1\u201d").arg(vfFilterText);
  if (hiddenOnly) return QStringLiteral("Only hidden files are here: Ctrl+H shows them");
  return QStringLiteral("This folder is empty");
}

void TVirtualFolder::Paint(controls::TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  PaintWallpaper(canvas);
  // A folder that shows nothing says why, in the middle of its area.
  if (const QString empty = EmptyText(); !empty.isEmpty()) {
    canvas.Font = QFont(QStringLiteral("Segoe UI"));
    canvas.Font.setPixelSize(15);
    canvas.FillColor = 0xFF6D6D6D;
    canvas.FillText(QRectF(20, 0, std::max(0.0f, Width() - 40), std::min(Height(), 240.0f)), empty,
                    true, 1.0f, toolkit::TTextAlign::Center, toolkit::TTextAlign::Center);
  }
}

void TVirtualFolder::PaintWallpaper(controls::TCanvas& canvas) {
  if (vfWallpaper.IsEmpty()) return;
  const QSizeF size(vfWallpaper.LogicalWidth(), vfWallpaper.LogicalHeight());
  const float W = Width(), H = Height();
  QPointF at(0, 0);
  switch (vfWallAlign) {
    case taTopRight:
      at = QPointF(W - size.width(), 0);
      break;
    case taBottomLeft:
      at = QPointF(0, H - size.height());
      break;
    case taBottomRight:
      at = QPointF(W - size.width(), H - size.height());
      break;
    default:
      break;
  }
  canvas.DrawBitmap(vfWallpaper, QRectF(at, size), 1.0f, true);
}

void TVirtualFolder::Repaint() {
  TSmartCtrl::Repaint();
}

void TVirtualFolder::RepaintLater() {
  toolkit::Queue([this, alive = vfAlive] {
    if (*alive) Repaint();
  });
}

void TVirtualFolder::DrawToAni() {
  const int w = std::max(1, int(std::ceil(Width() * vfRatio)));
  const int h = std::max(1, int(std::ceil(Height() * vfRatio)));
  QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(vfRatio);
  {
    controls::TCanvas canvas(&image);
    if (canvas.BeginScene()) {
      canvas.VisibleRect = LocalRect();
      canvas.FillRect(LocalRect(), TExplorer::Brush);
      Paint(canvas);
      PaintChildren(canvas);
      canvas.EndScene();
    }
  }
  vfAniBitmap.Assign(std::move(image));
}

// --- input ------------------------------------------------------------------

void TVirtualFolder::MouseEnter(TControl*) {}

void TVirtualFolder::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                               float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  vfDragItem = nullptr;
  vfSelStart = QPointF(X, Y);
  vfSelecting = false;
  Repaint();
  if (Button == controls::TMouseButton::Right) OnContextRequested.Emit(nullptr);
}

void TVirtualFolder::MouseMove(controls::TShiftState Shift, float X, float Y) {
  TSmartCtrl::MouseMove(Shift, X, Y);
  if (DragFollow(Shift, LocalToAbsolute(QPointF(X, Y)))) return;
  if (IsSelecting(Shift, X, Y)) SelRectangle(Shift);
}

void TVirtualFolder::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                             float Y) {
  TSmartCtrl::MouseUp(Button, Shift, X, Y);
  // A press on an item released over the background is no click here.
  if (vfDragItem) {
    DragDisarm();
    return;
  }
  if (!vfSelecting && Button == controls::TMouseButton::Left) DeselectAll();
  vfSelecting = false;
  Repaint();
  if (Explorer && Explorer->SelectRect) Explorer->SelectRect->SetVisible(false);
}

bool TVirtualFolder::IsSelecting(controls::TShiftState Shift, float EndPoint_X, float EndPoint_Y) {
  vfSelEnd = QPointF(EndPoint_X, EndPoint_Y);
  const bool held = (Shift & toolkit::ssLeft) || (Shift & toolkit::ssMiddle);
  vfSelecting = held && (vfSelEnd.x() != vfSelStart.x() || vfSelEnd.y() != vfSelStart.y());
  if (vfSelecting && Explorer && Explorer->SelectRect) {
    Explorer->SelectRect->SetVisible(true);
    Explorer->SelectRect->BringToFront();
  }
  return vfSelecting;
}

void TVirtualFolder::SelRectangle(controls::TShiftState Shift) {
  const float W = Width(), H = Height();
  float left = std::min(vfSelStart.x(), vfSelEnd.x());
  float top = std::min(vfSelStart.y(), vfSelEnd.y());
  float right = std::max(vfSelStart.x(), vfSelEnd.x());
  float bottom = std::max(vfSelStart.y(), vfSelEnd.y());
  vfSelRect = QRectF(QPointF(left, top), QPointF(right, bottom));
  if (right > W - 1) right = W - 1;
  if (bottom > H - 1) bottom = H - 1;
  if (left < 1) left = 1;
  if (top < 1) top = 1;
  const QRectF band(QPointF(left, top), QPointF(right, bottom));
  if (Explorer && Explorer->SelectRect) {
    const QPointF origin =
        Explorer->SelectRect->Parent()
            ? Explorer->SelectRect->Parent()->AbsoluteToLocal(LocalToAbsolute(band.topLeft()))
            : band.topLeft();
    Explorer->SelectRect->SetBounds(float(origin.x()), float(origin.y()), float(band.width()),
                                    float(band.height()));
  }
  const bool keep = (Shift & toolkit::ssCtrl) || (Shift & toolkit::ssMiddle);
  const auto overlaps = [&band](const QRectF& r) {
    return r.left() < band.right() && band.left() < r.right() && r.top() < band.bottom() &&
           band.top() < r.bottom();
  };
  // Only shown items can lie under the band, which stays inside the folder;
  // the other marked items lose their selection unless it is kept.
  std::vector<TItemData*> shown;
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    if (group->Visible()) group->VisibleItems(shown);
  }
  std::unordered_set<const TItemData*> under;
  for (TItemData* item : shown) {
    if (!item->Visible() || !overlaps(item->BoundsRect().translated(item->idGroup->Position())))
      continue;
    under.insert(item);
    if (item->idState != isSel) item->SetState(isSel);
  }
  if (!keep) {
    const std::vector<TItemData*> marked(vfMarked.begin(), vfMarked.end());
    for (TItemData* item : marked)
      if (!under.count(item) && item->idState != isNormal) item->SetState(isNormal);
  }
  Repaint();
}

void TVirtualFolder::DeselectAll() {
  const std::vector<TItemData*> marked(vfMarked.begin(), vfMarked.end());
  for (TItemData* item : marked)
    if (item->idState != isNormal) item->SetState(isNormal);
}

void TVirtualFolder::Reveal(const QStringList& Names) {
  vfRevealNames = Names;
  // Loaded() alone holds from the moment a listing starts, before any entry.
  if (Loaded() && !vfWorking) {
    Arrange();
    ApplyReveal();
  }
}

void TVirtualFolder::ApplyReveal() {
  const QStringList names = std::exchange(vfRevealNames, {});
  std::vector<TItemData*> found;
  for (const QString& name : names)
    if (TItemData* item = Item_Find(name)) found.push_back(item);
  if (found.empty()) return;
  DeselectAll();
  for (TItemData* item : found) item->SetState(isSel);
  // The first one in view: left where it is when it shows whole, else a
  // third of the way down, where the eye finds it.
  TItemData* first = found.front();
  const QRectF box = first->LocalToAbsolute(QRectF(0, 0, first->Width(), first->Height()));
  const QRectF at(AbsoluteToLocal(box.topLeft()), box.size());
  if (at.top() < 0 || at.bottom() > Height())
    SetScrollPos(vfScrollPos + int(at.top()) - int(Height() / 3) + kMargin);
  Repaint();
}

void TVirtualFolder::WhenItemShows(const QString& Name, std::function<void(TItemData*)> Then,
                                   int TimeoutMs) {
  vfWaitName = Name;
  vfWaitThen = std::move(Then);
  vfWaitMs = TimeoutMs;
  vfWaitClock.start();
  if (Item_Find(Name)) ItemShown(Name);
}

void TVirtualFolder::ItemShown(const QString& Name) {
  if (Name != vfWaitName) return;
  if (vfWaitClock.elapsed() > vfWaitMs) {
    vfWaitName.clear();
    vfWaitThen = nullptr;
    return;
  }
  // Posted: the item is filed but not laid out yet, and the caller may be
  // in the middle of a slice of reports.
  toolkit::Queue([this, alive = vfAlive, Name] {
    if (!*alive || Name != vfWaitName) return;
    TItemData* item = Item_Find(Name);
    if (!item) return;
    vfWaitName.clear();
    auto then = std::exchange(vfWaitThen, nullptr);
    if (then) then(item);
  });
}

void TVirtualFolder::ItemStateChanged(TItemData* ItemData, TItemSate Old) {
  if (ItemData->idState == isNormal)
    vfMarked.erase(ItemData);
  else
    vfMarked.insert(ItemData);
  const auto selected = [](TItemSate State) { return State == isSel || State == isHotSel; };
  if (selected(Old) == selected(ItemData->idState) || vfSelectionPosted) return;
  // A rubber band changes thousands of items in one go: listeners hear once.
  vfSelectionPosted = true;
  toolkit::Queue([this, alive = vfAlive] {
    if (!*alive) return;
    vfSelectionPosted = false;
    OnSelectionChanged.Emit(this);
  });
}

QStringList TVirtualFolder::SelectedPaths() const {
  std::vector<const TItemData*> selected;
  for (const TItemData* item : vfMarked)
    if (item->idState == isSel || item->idState == isHotSel) selected.push_back(item);
  std::sort(selected.begin(), selected.end(),
            [](const TItemData* A, const TItemData* B) { return TGroupData::FiledBefore(A, B); });
  QStringList paths;
  for (const TItemData* item : selected) paths.append(item->Path());
  return paths;
}

int TVirtualFolder::SelCount() const {
  return int(std::count_if(vfMarked.begin(), vfMarked.end(), [](const TItemData* item) {
    return item->idState == isSel || item->idState == isHotSel;
  }));
}

void TVirtualFolder::MouseWheel(controls::TShiftState Shift, int WheelDelta, bool& Handled) {
  TSmartCtrl::MouseWheel(Shift, WheelDelta, Handled);
  Handled = true;
  if (WheelDelta == 0) return;
  if (vfScrollMax <= 0) {
    StopGlide();
    vfScrollDir = WheelDelta;
    if (vfScrollPos != 0) vfScrollPos = 0;
    Arrange();
    return;
  }
  // Every notch counts: a quick turn of ten notches goes ten glides' way,
  // faster; a notch the other way turns the glide round.
  const bool sameWay = vfScrolling && (WheelDelta < 0) == (vfScrollDir < 0);
  vfScrollDir = WheelDelta;
  vfGlideLeft = std::min(sameWay ? vfGlideLeft + kGlideDistance : kGlideDistance, kGlideMaxLeft);
  if (vfScrolling) return;  // the running glide takes it on its next frame
  StartGlide();
}

void TVirtualFolder::StartGlide() {
  vfScrolling = true;
  vfGlideTimer.SetInterval(kGlideFrameMs);
  vfGlideTimer.OnTimer = [this] { GlideStep(); };
  // The first step is shown at once; the others follow frame by frame.
  GlideStep();
  if (vfScrolling) vfGlideTimer.SetEnabled(true);
}

int TVirtualFolder::GlideCounter(int Left) {
  // The counter t whose steps t x 5, (t-1) x 5 .. 10 cover Left: one notch
  // (270) gives 10, so a single notch glides 50, 45 .. 10 as it always did,
  // and more notches start faster.
  int t = 2;
  while (5 * (t * (t + 1) / 2 - 1) < Left) ++t;
  return t;
}

void TVirtualFolder::GlideStep() {
  if (!vfScrolling || GoingAway() || vfGlideLeft <= 0 || vfScrollMax <= 0) {
    StopGlide();
    return;
  }
  vfScrollTemp = GlideCounter(vfGlideLeft);
  const int step = std::min(vfGlideLeft, vfScrollTemp * 5);
  vfGlideLeft -= step;
  bool atEnd = false;
  if (vfScrollDir < 0) {
    vfScrollPos += step;
    if (vfScrollPos >= vfScrollMax) {
      vfScrollPos = vfScrollMax;
      atEnd = true;
    }
  } else {
    vfScrollPos -= step;
    if (vfScrollPos <= vfScrollMin) {
      vfScrollPos = vfScrollMin;
      atEnd = true;
    }
  }
  if (atEnd || vfGlideLeft <= 0) {
    // The last frame lays out as a still folder does.
    vfGlideLeft = 0;
    vfGlideTimer.SetEnabled(false);
    vfScrolling = false;
  }
  Arrange();
  Repaint();
}

void TVirtualFolder::StopGlide() {
  vfGlideTimer.SetEnabled(false);
  vfGlideLeft = 0;
  vfScrolling = false;
}

// --- workers ----------------------------------------------------------------

namespace {

// The three workers are started, reset and paused alike. A folder that
// rests (asleep) resets none: it looks again when it is shown.
template <typename TWorker>
void startWorker(std::unique_ptr<TWorker>& Worker, tasks::TWorkerClient* Link, bool StartLoading,
                 bool Asleep) {
  if (!Worker) {
    Worker = std::make_unique<TWorker>(Link);
    Worker->SetShown(!Asleep);
  }
  // Items that just arrived are no burst of changes to wait for.
  if (StartLoading && !Asleep) Worker->ResetNow();
}
template <typename TWorker>
void resetWorker(const std::unique_ptr<TWorker>& Worker, bool Asleep) {
  if (Worker && !Asleep) Worker->Reset();
}
template <typename TWorker>
void pauseWorker(const std::unique_ptr<TWorker>& Worker) {
  if (Worker) Worker->Pause();
}

}  // namespace

void TVirtualFolder::Folder_Start(bool StartLoading) {
  if (!vfFolderThread) startWorker(vfFolderThread, &vfWorkerLink, StartLoading, vfAsleep);
}
void TVirtualFolder::Folder_Stop() {
  vfFolderThread.reset();
}
void TVirtualFolder::Folder_Reset() {
  resetWorker(vfFolderThread, vfAsleep);
}
void TVirtualFolder::Folder_Pause() {
  pauseWorker(vfFolderThread);
}
void TVirtualFolder::Thumbnail_Start(bool StartLoading) {
  if (!vfImageThread) startWorker(vfImageThread, &vfWorkerLink, StartLoading, vfAsleep);
}
void TVirtualFolder::Thumbnail_Stop() {
  vfImageThread.reset();
}
void TVirtualFolder::Thumbnail_Reset() {
  resetWorker(vfImageThread, vfAsleep);
}
void TVirtualFolder::Thumbnail_Pause() {
  pauseWorker(vfImageThread);
}
void TVirtualFolder::Icons_Start(bool StartLoading) {
  // The cache is taken before the worker exists, so the worker sees it.
  if (!vfIconThread) vfIconCache = Explorer ? Explorer->IconCache.get() : nullptr;
  // Unlike the others, an icon worker already running is reset too: new
  // items came.
  startWorker(vfIconThread, &vfWorkerLink, StartLoading, vfAsleep);
}
void TVirtualFolder::Icons_Stop() {
  vfIconThread.reset();
}
void TVirtualFolder::Icons_Reset() {
  resetWorker(vfIconThread, vfAsleep);
}
void TVirtualFolder::Icons_Pause() {
  pauseWorker(vfIconThread);
}

bool TVirtualFolder::NeedsWork(TWorkKind Kind, TItemData* Item) const {
  if (Item->idDying.load()) return false;
  switch (Kind) {
    case wkIcon:
      return !Item->idIconTried.load();
    case wkThumb:
      return Item->WantsImage() && Item->idImageLoaded.load() == imNotLoaded;
    case wkFolder:
      return Item->WantsPreview() && !Item->idPreviewTried.load();
    default:
      return Item->idParentItem == nullptr && Item->WantsSubitems() &&
             !Item->idSubitemsTried.exchange(true);
  }
}

TItemData* TVirtualFolder::NextWork(TWorkKind Kind, TItemSnapshot* Snapshot) {
  std::lock_guard lock(vfPointerLock);
  const auto take = [&](TItemData* item) {
    vfHeld.push_back(item);
    if (Snapshot) *Snapshot = TItemSnapshot{item->idShape, vfRatio};
    return item;
  };
  TWorkQueue& q = vfWork[Kind];
  if (q.SeenEpoch != vfVisibleEpoch) {
    q.SeenEpoch = vfVisibleEpoch;
    if (Kind == wkThumb || Kind == wkSubitems) {
      // Thumbnails, card rows and tags are made for what is shown: what
      // scrolled away meanwhile waits until it shows again.
      q.Front.assign(vfVisible.rbegin(), vfVisible.rend());
    } else {
      // What became visible is served before the rest.
      q.Front.insert(q.Front.end(), vfVisible.rbegin(), vfVisible.rend());
    }
  }
  // Front is a stack: the newest visible items are taken first.
  while (!q.Front.empty()) {
    TItemData* item = q.Front.back();
    q.Front.pop_back();
    if (NeedsWork(Kind, item)) return take(item);
  }
  // Pictures that are not shown get no thumbnail, cards no rows, songs no
  // tags: a folder of thousands would otherwise decode, list and read them
  // all (and hold every thumbnail).
  if (Kind == wkThumb || Kind == wkSubitems) return nullptr;
  while (q.Cursor < vfPointers.size()) {
    TItemData* item = vfPointers[q.Cursor++].ItemData;
    if (NeedsWork(Kind, item)) return take(item);
  }
  return nullptr;
}

void TVirtualFolder::AcquireItem(TItemData* ItemData) {
  std::lock_guard lock(vfPointerLock);
  vfHeld.push_back(ItemData);
}

TItemData* TVirtualFolder::AcquirePointer(int Index, TItemSnapshot* Snapshot) {
  std::lock_guard lock(vfPointerLock);
  if (Index < 0 || size_t(Index) >= vfPointers.size()) return nullptr;
  TItemData* item = vfPointers[size_t(Index)].ItemData;
  vfHeld.push_back(item);
  if (Snapshot) *Snapshot = TItemSnapshot{item->idShape, vfRatio};
  return item;
}

void TVirtualFolder::ReleaseItem(TItemData* ItemData) {
  {
    std::lock_guard lock(vfPointerLock);
    auto it = std::find(vfHeld.begin(), vfHeld.end(), ItemData);
    if (it != vfHeld.end()) vfHeld.erase(it);
  }
  vfReleased.notify_all();
  toolkit::WakeWaiters();
}

int TVirtualFolder::PointerCount() const {
  std::lock_guard lock(vfPointerLock);
  return int(vfPointers.size());
}

void TVirtualFolder::RequeueItem(TItemData* ItemData) {
  {
    std::lock_guard lock(vfPointerLock);
    for (TWorkQueue& q : vfWork) q.Front.push_back(ItemData);
  }
  Icons_Reset();
  Thumbnail_Reset();
  Folder_Reset();
}

bool TVirtualFolder::DeferDuringWait(std::function<void()> Call) {
  if (vfWaiting == 0) return false;
  // A report served while this folder waits for a worker: the item it
  // names may be the one waited for, and the worker may be the one whose
  // hand-over is running. It is applied after the wait, in order.
  toolkit::Queue([this, alive = vfAlive, Call = std::move(Call)] {
    if (*alive) Call();
  });
  return true;
}

bool TVirtualFolder::ChangeItem(TItemData* ItemData, const std::function<void()>& Change) {
  const auto held = [this, ItemData] {
    return std::find(vfHeld.begin(), vfHeld.end(), ItemData) != vfHeld.end();
  };
  std::unique_lock lock(vfPointerLock);
  while (held()) {
    lock.unlock();
    {
      const TWaitScope waiting(vfWaiting);
      toolkit::WaitFor([&] {
        std::lock_guard relock(vfPointerLock);
        return !held();
      });
    }
    lock.lock();
  }
  if (ItemData->idDying.load()) return false;
  // Workers take items under this lock, so none takes this one meanwhile.
  Change();
  return true;
}

void TVirtualFolder::Unlist(const std::vector<TItemData*>& Items) {
  const std::unordered_set<const TItemData*> gone(Items.begin(), Items.end());
  std::lock_guard lock(vfPointerLock);
  // Cursors move back by the number of pointers removed before them.
  std::vector<size_t> removedBefore(std::size(vfWork), 0);
  size_t write = 0;
  for (size_t read = 0; read < vfPointers.size(); ++read) {
    if (gone.count(vfPointers[read].ItemData)) {
      for (size_t k = 0; k < std::size(vfWork); ++k)
        if (read < vfWork[k].Cursor) ++removedBefore[k];
      continue;
    }
    if (write != read) vfPointers[write] = std::move(vfPointers[read]);
    vfPointers[write].IDX = int(write);
    ++write;
  }
  vfPointers.resize(write);
  for (size_t k = 0; k < std::size(vfWork); ++k) {
    vfWork[k].Cursor -= removedBefore[k];
    auto& front = vfWork[k].Front;
    front.erase(
        std::remove_if(front.begin(), front.end(), [&](TItemData* i) { return gone.count(i) > 0; }),
        front.end());
  }
  auto vis = std::remove_if(vfVisible.begin(), vfVisible.end(),
                            [&](TItemData* i) { return gone.count(i) > 0; });
  if (vis != vfVisible.end()) {
    vfVisible.erase(vis, vfVisible.end());
    ++vfVisibleEpoch;
  }
}

void TVirtualFolder::WaitReleased(const std::vector<TItemData*>& Items) {
  const std::unordered_set<const TItemData*> gone(Items.begin(), Items.end());
  // A worker that holds one of them finishes it first; hand-overs it waits
  // for are served meanwhile.
  const TWaitScope waiting(vfWaiting);
  toolkit::WaitFor([this, &gone] {
    std::lock_guard lock(vfPointerLock);
    return std::none_of(vfHeld.begin(), vfHeld.end(),
                        [&](TItemData* i) { return gone.count(i) > 0; });
  });
}

void TVirtualFolder::ForgetItems(const std::vector<TItemData*>& Items) {
  std::vector<TItemData*> all;
  withSubItems(Items, all);
  for (TItemData* item : all) item->idDying = true;
  Unlist(all);
  WaitReleased(all);
}

void TVirtualFolder::Folder_Load(tasks::TFolderThread* FolderThread) {
  while (!FolderThread->Terminated() && !FolderThread->Paused()) {
    TItemSnapshot snapshot;
    TItemData* item = NextWork(wkFolder, &snapshot);
    if (!item) break;
    item->idPreviewTried = true;
    try {
      item->Init(snapshot);
      item->CreateBackground(snapshot);
    } catch (...) {
      toolkit::logLine(QStringLiteral("Preview of ") + item->Path() + QStringLiteral(": ") +
                       toolkit::exceptionMessage(std::current_exception()));
    }
    ReleaseItem(item);
  }
  RepaintLater();
}

void TVirtualFolder::Thumbnail_Load(tasks::TImageThread* ImageThread) {
  while (!ImageThread->Terminated() && !ImageThread->Paused()) {
    TItemSnapshot snapshot;
    TItemData* item = NextWork(wkThumb, &snapshot);
    if (!item) break;
    try {
      item->LoadImage(ImageThread, snapshot);
    } catch (...) {
      toolkit::logLine(QStringLiteral("Thumbnail of ") + item->Path() + QStringLiteral(": ") +
                       toolkit::exceptionMessage(std::current_exception()));
    }
    // Whatever happened, this pass does not pick the item again.
    if (item->idImageLoaded.load() == imNotLoaded) item->idImageLoaded = imError;
    ReleaseItem(item);
  }
  RepaintLater();
}

void TVirtualFolder::Icons_Load(tasks::TIconThread* IconThread) {
  // Items of a type not drawn yet are gathered and drawn together: each
  // drawing waits for the GUI thread, which may be painting, and one wait
  // for ten types beats ten. A batch is drawn once it is full or a few
  // milliseconds old, so the icons on screen do not wait for the whole walk.
  constexpr size_t MaxBatch = 32;
  constexpr auto MaxBatchAge = std::chrono::milliseconds(4);
  std::vector<TItemData*> batch;
  std::chrono::steady_clock::time_point batchStart;
  const auto release = [this](TItemData* item) {
    item->idIconTried = true;
    ReleaseItem(item);
  };
  const auto draw = [&] {
    if (batch.empty()) return;
    try {
      TItemData::LoadIcons(batch);
    } catch (...) {
      toolkit::logLine(QStringLiteral("Icons: ") +
                       toolkit::exceptionMessage(std::current_exception()));
    }
    for (TItemData* item : batch) release(item);
    batch.clear();
    RepaintLater();
  };
  int done = 0;
  while (!IconThread->Terminated() && !IconThread->Paused()) {
    TItemData* item = NextWork(wkIcon);
    if (!item) break;
    // An item that showed again is handed out again while it waits in the
    // batch: it is drawn once.
    if (std::find(batch.begin(), batch.end(), item) != batch.end()) {
      ReleaseItem(item);
      continue;
    }
    bool cached = true;
    try {
      cached = item->TakeCachedIcon();
    } catch (...) {
      toolkit::logLine(QStringLiteral("Icon of ") + item->Path() + QStringLiteral(": ") +
                       toolkit::exceptionMessage(std::current_exception()));
    }
    if (cached) {
      release(item);
      // Show the first icons early on a big folder.
      if ((++done & 255) == 0) RepaintLater();
    } else {
      if (batch.empty()) batchStart = std::chrono::steady_clock::now();
      batch.push_back(item);  // still held
    }
    if (!batch.empty() &&
        (batch.size() >= MaxBatch || std::chrono::steady_clock::now() - batchStart >= MaxBatchAge))
      draw();
  }
  draw();
  RepaintLater();
}

}  // namespace dizad::view
