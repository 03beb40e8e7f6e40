#pragma once
// TVirtualFolder: the control that shows one location. It owns the items of
// that location (vfItems), sorts them into groups (vfGroups) stacked in one
// column, glides that column on the wheel, selects with a rubber band, paints
// the folder's wallpaper, and drives the background work that completes the
// items (sub-item task, icon, folder-preview and thumbnail workers).
//
// The kinds (folderkinds.h) decide where the entries come from. They hand
// entry records to AddEntries on the GUI thread, in slices, so a folder of
// 100,000 entries fills in while the window keeps answering.
//
// Ownership: the folder owns its items (vfItems), groups (vfGroups), pointer
// list, task manager, workers and wallpaper. Groups are the parents of the
// items they show but own nothing.
//
// Threads: created, laid out, painted and destroyed on the GUI thread. The
// workers (icons, thumbnails, previews, sub-items; their passes run on the
// program's shared worker pool) reach items only through the handshake
// (NextWork or AcquireItem / ReleaseItem), and the GUI thread frees an item
// only after no worker holds it (ForgetItems), so no worker can touch a
// freed item. Workers read an item's size and style only from the snapshot
// they get with it.
//
// Waits: while the GUI thread waits for a worker it serves the workers'
// hand-overs and the monitor's reports. Items being removed are therefore
// taken out of every index and marked dying before the wait (hand-overs and
// reports leave dying items alone), and removals, renames and refreshes that
// arrive during a wait are done after it (vfWaiting).
//
// Layout cost: a group lays out its items only when they changed (added,
// removed, restyled, width changed); scrolling moves the groups and updates
// the visibility of the items that enter or leave the visible band, so a
// glide step costs what is visible, not what the folder holds.
//
// Field prefix: vf.

#include "controls/smartctrl.h"
#include "tasks/folderthread.h"
#include "tasks/taskmanager.h"
#include "toolkit/bitmap.h"
#include "toolkit/signal.h"
#include "toolkit/timer.h"
#include "view/nameindex.h"
#include "view/typeahead.h"
#include "view/viewtypes.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRectF>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_set>
#include <vector>

namespace dizad::skin {
class TIconCache;
}  // namespace dizad::skin

namespace dizad::toolkit {
class TNameMatcher;
}  // namespace dizad::toolkit

namespace dizad::view {

class TGroupData;

class TVirtualFolder : public controls::TSmartCtrl {
 public:
  TVirtualFolder(TDataHolder* DataHolder, const QString& Path);
  ~TVirtualFolder() override;

  // --- the design's fields ------------------------------------------------
  QString vfID = QStringLiteral("Hello");
  const QString vfPath;
  shell::TShellRec vfShell;  // GUI thread; filled by the kind's Open
  TPathType vfPathType = ptLocal;
  QString vfDrive;
  int vfScrollPos = 0;
  int vfScrollMax = 0;
  int vfScrollMin = 0;
  controls::TControlList vfGroups;  // owning, first-filed order; GUI thread only
  TDataHolder* vfHolder;            // not owned; the holder owns the folder
  bool vfChanged = true;
  bool vfWorking = false;  // true while entries are still arriving
  bool vfSmartGrouping = true;
  // The wheel glide: vfScrollTemp is the step counter (a step moves
  // vfScrollTemp x 5), vfScrollDir the delta of the latest notch,
  // vfScrolling true while the glide runs. GUI thread.
  int vfScrollTemp = 0;
  int vfScrollDir = 0;
  bool vfScrolling = false;
  // Left by its holder (Sleep) and not shown again yet (Wake): signals to
  // the workers wait for Wake. Atomic: written by the GUI thread, read by
  // the sub-item task when it signals the icon worker.
  std::atomic<bool> vfAsleep{false};
  std::unique_ptr<tasks::TTaskManager> vfTaskManager;
  controls::TControlList vfItems;  // owning; each operation under the list's lock
  QRectF vfSelRect;
  QPointF vfSelStart;
  QPointF vfSelEnd;
  bool vfSelecting = false;
  toolkit::TBitmap vfWallpaper;  // GUI thread
  TAlignment vfWallAlign = taTopLeft;
  toolkit::TBitmap vfAniBitmap;  // GUI thread
  // Device pixel ratio icons and thumbnails are made for; set at creation.
  qreal vfRatio = 1.0;
  std::unique_ptr<tasks::TImageThread> vfImageThread;
  std::unique_ptr<tasks::TIconThread> vfIconThread;
  std::unique_ptr<tasks::TFolderThread> vfFolderThread;
  std::unique_ptr<tasks::TSubitemThread> vfSubitemThread;
  // The explorer's icon cache, taken on the GUI thread when the icon worker
  // starts (the global Explorer belongs to the GUI thread). Not owned: the
  // explorer frees its folders before the cache.
  skin::TIconCache* vfIconCache = nullptr;

  // --- loading --------------------------------------------------------------
  virtual void Open() {}
  // The folder is being left: its workers pause until it is shown again.
  virtual void Sleep();
  // The folder is shown again after Sleep.
  virtual void Wake();
  // Starts the sub-item pass, which completes the shown items (card rows,
  // audio tags), newest shown first. Asked again while a pass runs, the
  // pass starts over with what is shown then.
  void LoadSubitems();
  // One sub-item pass, on a pool thread.
  void Subitems_Load(tasks::TSubitemThread* SubitemThread);
  // The pass has ended: arrange (posted to the GUI thread). Any thread.
  void LoadSubitemsTaskFinish();
  // Reads "theme.zuvo" of the folder off the GUI thread and shows its
  // wallpaper when it arrives. A broken theme is logged and ignored.
  virtual void LoadFolderTheme();

  // Entries of the location, handed over by the kind: items are made in
  // slices of a few milliseconds on the GUI thread; Finished says the
  // enumeration is complete (the last slice then arranges and starts the
  // background work through LoadingFinished).
  void AddEntries(std::vector<shell::TItemIdList> Entries, bool Finished);
  // True while entries wait to be made into items.
  bool EntriesPending() const { return vfPendingPos < vfPending.size() || !vfEnumDone; }
  // Everything was listed and made into items.
  bool Loaded() const { return vfChanged == false && !EntriesPending(); }
  // Loaded, and no background work runs or waits: the sub-item task has
  // finished and every worker waits for a signal with none pending.
  virtual bool Idle() const;

  // --- items and groups -----------------------------------------------------
  TItemData* Item_Create(const shell::TItemIdList& ItemPIDL, bool ArrangeItems);
  void Item_CreatePointer(TItemData* ItemData);
  virtual void Item_SetGroup(TItemData* ItemData);
  TGroupData* GroupFind(TItemData* ItemData, bool CreateIfNotFound);
  bool Item_Get(int IDX, TItemData*& ItemData) const;
  // The item named FileName, or nullptr (exact comparison).
  TItemData* Item_Find(const QString& FileName) const;
  void Item_Remove(const QString& FileName);
  // Record, when given, is the entry's record under its new name, read off
  // the GUI thread; without it the entry is read here.
  void Item_Rename(const QString& OldName, const QString& NewName,
                   shell::TItemIdList Record = nullptr);
  // The entry changed on disk: its size, date and, when the name's type
  // changed, its group follow. Record as for Item_Rename.
  void Item_Refresh(const QString& FileName, shell::TItemIdList Record = nullptr);
  // Removes many items at once (one pass over the lists, one arrange).
  void Items_Remove(const std::vector<TItemData*>& Items);
  int GroupsCount(bool OnlyVisible) const;
  void Folder_Clear();
  // An item's group changed (rename to another type): moves it.
  void Item_Regroup(TItemData* ItemData);

  // --- the typed filter ----------------------------------------------------
  // Shows only the items whose caption contains Text, letter case and
  // accents aside; groups count their matches and hide without one. Empty
  // text shows everything again. Items that come or change while filtered
  // are shown only when they match. The folder goes back to its top.
  void SetFilter(const QString& Text);
  const QString& Filter() const { return vfFilterText; }
  bool Filtered() const { return vfMatcher != nullptr; }
  // The search field opened over this folder (On) or closed. While it is
  // open the groups make their folded names in slices of idle time and keep
  // them, so the first keystroke filters as fast as the ones after it.
  void PrepareFilter(bool On);
  bool FilterPrepared() const { return vfFilterPrepared; }
  // Whether every group's names are made (for tests and benchmarks).
  bool FilterReady() const;
  // A group's names are to be made again.
  void FilterNamesChanged();

  // The tab's caption for this folder when it is not the name of its path
  // (a search: "Search... zeb"); empty for the path's name.
  virtual QString FolderCaption() const { return {}; }

  // What the folder says when it shows no item at all: why it is empty
  // ("This folder is empty", nothing matches the filter, only hidden files);
  // empty text while entries may still come. GUI thread.
  virtual QString EmptyText() const;
  void PaintWallpaper(controls::TCanvas& canvas);

  // A second line an item may show under its caption (a search result's
  // folder); empty for none. GUI thread.
  virtual QString ItemSubtitle(const TItemData* ItemData) const {
    (void)ItemData;
    return {};
  }

  // --- layout, scrolling, painting -----------------------------------------
  virtual void Arrange();
  // Arrange on the next turn of the event loop; many requests, one arrange.
  void RequestArrange();
  void CalcScroll() {}
  void SetScrollPos(int Value);
  void Resize() override;
  void Paint(controls::TCanvas& canvas) override;
  void Repaint() override;
  // Repaint from any thread (posted to the GUI thread).
  void RepaintLater();
  void DrawToAni();
  // Marks a group's items as needing layout (items added, removed, restyled).
  void GroupChanged(TGroupData* Group);

  // --- input -----------------------------------------------------------------
  void MouseEnter(TControl* Sender) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  // Starts or extends the wheel glide: every notch adds one glide's
  // distance (kGlideDistance); a notch the other way reverses it. The glide
  // runs from a timer, a step per frame, and stops when the folder rests.
  void MouseWheel(controls::TShiftState Shift, int WheelDelta, bool& Handled) override;
  // Stops a running glide where it is.
  void StopGlide();
  bool IsSelecting(controls::TShiftState Shift, float EndPoint_X, float EndPoint_Y);
  void SelRectangle(controls::TShiftState Shift);
  void DeselectAll();
  int SelCount() const;
  // The paths of the selected items, in name order.
  QStringList SelectedPaths() const;

  // --- clipboard piece: dragging and dropping (dragdrop.cpp) -------------------
  // The background takes files for the folder's directory when it is a
  // local folder the user may write.
  QString DropTarget(float X, float Y) override;
  void DropHover(bool Over) override;
  void AfterPaint(controls::TCanvas& canvas) override;
  // A left press on Item arms a drag of the selection; Deferred when the
  // press was on an item already selected, whose click selects it alone
  // only when no drag follows.
  void DragArm(TItemData* Item, const QPointF& Absolute, bool Deferred);
  // Every control the pointer crosses with the button held passes its
  // moves here; beyond the platform's drag distance the drag starts. True
  // while a press is armed (the move is not a rubber band's).
  bool DragFollow(controls::TShiftState Shift, const QPointF& Absolute);
  // The press ended where no drag came of it.
  void DragDisarm();
  bool vfDropHover = false;
  toolkit::TControlRef<TItemData> vfDragItem;
  QPointF vfDragFrom;
  bool vfDragDeferred = false;

  // --- the user's view settings (the explorer sets them from the program's
  // settings and re-arranges every folder when they change) -----------------
  // Whether folders show their "#Hidden" group; the group's items stay
  // loaded, so showing it again reads nothing from the disk.
  static inline bool vfShowHidden = true;
  // The style the items of a styled group start in; none: each item kind's own.
  static inline std::optional<TViewStyle> vfDefaultStyle;
  // Whether Group takes part in the layout (false for the hidden files'
  // group while they are not shown).
  static bool GroupShown(const TGroupData* Group);

  // Selects the items named Names (nothing else stays selected) and brings
  // the first into view, once the listing has made them: at once in a
  // loaded folder, else when the listing ends. A later call replaces one
  // still waiting; names that are not there are passed over.
  void Reveal(const QStringList& Names);
  // An item of the folder changed its state (TItemData::SetState).
  // Old is its state before.
  void ItemStateChanged(TItemData* ItemData, TItemSate Old);

  // --- waiting for an entry (renaming, new folders) ---------------------------
  // Calls Then with the item named Name once the folder has one: on the next
  // turn of the event loop when it has it now, else after the listing or a
  // change report made it (or renamed an item to it). One wait per folder: a
  // later call replaces it; it lapses after TimeoutMs, so an entry of that
  // name that comes much later is not taken for it. GUI thread.
  void WhenItemShows(const QString& Name, std::function<void(TItemData*)> Then,
                     int TimeoutMs = 15000);

  // --- the keyboard (folderkeys.cpp) ------------------------------------------
  // The keyboard's cursor: one item of a group (never a preview row), drawn
  // with a focus frame. Null until the first key that moves it; moved to a
  // neighbour, or cleared, when its item leaves the folder. GUI thread.
  TItemData* vfFocused = nullptr;
  // Where Shift+movement selects from; follows the cursor on other moves.
  // Cleared with the cursor's item as vfFocused is. GUI thread.
  TItemData* vfAnchor = nullptr;
  enum class TCursorMove { Left, Right, Up, Down, Home, End, PageUp, PageDown };
  // Moves the cursor the way the items are laid out, across groups, passing
  // collapsed and empty ones, and glides the folder to show it. Without
  // modifiers the cursor's item becomes the selection; with Shift the
  // selection runs from the anchor to the cursor; with Ctrl only the cursor
  // moves. The first move puts the cursor on the first selected item, or
  // the first item.
  void MoveCursor(TCursorMove Move, Qt::KeyboardModifiers Modifiers = Qt::NoModifier);
  // Puts the cursor on Item (null: nowhere). FromKeys shows its ring and
  // glides it into view; a click moves it quietly (the ring shows once the
  // keys are used, as focus rings do).
  void SetFocused(TItemData* Item, bool FromKeys = true);
  // The ring is drawn (the cursor was last moved by the keys). GUI thread.
  bool vfCursorShown = false;
  // The folder's keys: cursor movement, selection, Enter, type-ahead.
  // Text is what the key types. True when the key meant something here.
  bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text);
  // Selects every item of the folder's groups.
  void SelectAll();
  // Opens the cursor's item as a double click does; false without one.
  bool OpenFocused();
  // Lists the folder again (F5); kinds that follow their location by
  // themselves need nothing.
  virtual void Reload() {}
  // What was typed into the folder since the last pause (for the label).
  QString TypeAheadText() const { return vfTypeAhead.Typed(); }
  // The names' index for type-ahead is made (see vfNameKeys).
  bool TypeAheadIndexed() const { return !vfNameKeys.empty(); }
  // Glides until ScrollPos is at the top (clamped to the scroll range).
  void GlideTo(int ScrollPos);
  // The scroll position a glide is heading for (the position at rest).
  int GlideTarget() const;
  // Where Item lies in the folder's content (its top at scroll position 0).
  QRectF ContentRect(const TItemData* Item) const;

  // --- workers ---------------------------------------------------------------
  void Folder_Start(bool StartLoading);
  void Folder_Stop();
  bool Folder_Active() const { return vfFolderThread != nullptr; }
  void Folder_Reset();
  void Folder_Pause();
  void Thumbnail_Start(bool StartLoading);
  void Thumbnail_Stop();
  bool Thumbnail_Active() const { return vfImageThread != nullptr; }
  void Thumbnail_Reset();
  void Thumbnail_Pause();
  void Icons_Start(bool StartLoading);
  void Icons_Stop();
  bool Icons_Active() const { return vfIconThread != nullptr; }
  void Icons_Reset();
  void Icons_Pause();
  // One pass of each worker, on the worker's thread.
  void Folder_Load(tasks::TFolderThread* FolderThread);
  void Thumbnail_Load(tasks::TImageThread* ImageThread);
  void Icons_Load(tasks::TIconThread* IconThread);
  virtual void Monitor_Start() {}
  virtual void Monitor_Stop() {}
  virtual bool Monitor_Active() const { return false; }

  // An item needs its icon (or thumbnail, or preview) again: a rename to
  // another type, a modified picture. Any thread.
  void RequeueItem(TItemData* ItemData);

  // --- the worker handshake --------------------------------------------------
  // Workers take an item before they touch it and give it back after; the GUI
  // thread frees an item only when no worker holds it.
  // The item at Index of the pointer list, acquired, and what the worker
  // may know of its looks (Snapshot, when asked for).
  TItemData* AcquirePointer(int Index, TItemSnapshot* Snapshot = nullptr);
  void AcquireItem(TItemData* ItemData);
  void ReleaseItem(TItemData* ItemData);
  int PointerCount() const;
  // Marks the items and their sub-items dying, takes them out of the
  // pointer list and the work queues, then waits (serving hand-overs) until
  // no worker holds any of them. GUI thread.
  void ForgetItems(const std::vector<TItemData*>& Items);
  // Runs Change while no worker holds the item (waiting, serving hand-overs,
  // until none does) and none can take it: a worker reads the record and
  // data of the item it holds, and a rename or a modification replaces
  // them. Change must not call back into the handshake. False, with Change
  // not run, when the item was removed during the wait (it is dying and
  // goes once the wait is over). GUI thread.
  bool ChangeItem(TItemData* ItemData, const std::function<void()>& Change);
  // True while the GUI thread waits for this folder's workers.
  bool Waiting() const { return vfWaiting > 0; }

  // --- events (GUI thread; the holder and the explorer connect) -------------
  // The scroll position or its range changed (a glide step, a jump, a
  // layout that grew or shrank the content).
  toolkit::TSignal<TVirtualFolder*> OnScrollChanged;
  // The shown groups changed: one came, went or was emptied, or all were
  // dropped. Anything that names groups must look again.
  toolkit::TSignal<TVirtualFolder*> OnGroupsChanged;
  // The selection changed; raised once per turn of the event loop however
  // many items changed.
  toolkit::TSignal<TVirtualFolder*> OnSelectionChanged;
  // Loading began (true) or every entry was made into an item (false).
  toolkit::TSignal<TVirtualFolder*, bool> OnLoadingChanged;
  // An item asked to be opened: a folder or a drive to go to (Open), or to
  // open in a tab of its own (NewTab).
  toolkit::TSignal<TItemData*, TActivation> OnItemActivated;
  // An item asked for its menu (a right click); null: the folder's own menu
  // (a right click on its background).
  toolkit::TSignal<TItemData*> OnContextRequested;
  // The folder's own directory was renamed to the path given; the folder
  // under its old path shows nothing any more.
  toolkit::TSignal<TVirtualFolder*, const QString&> OnMovedTo;

  // How long one slice of work of a folder (making items, applying change
  // reports) may hold the GUI thread. Tests lower it to see slices on a
  // fast machine. GUI thread only.
  static inline int SliceBudgetMs = 8;
  // The first slice of a folder makes no more items than a screen shows, so
  // the first frame with items comes at once (before the window's first
  // paint, when the listing was read ahead at the start).
  static constexpr size_t FirstSliceItems = 256;
  // The column of groups starts this far below the folder's top (and a
  // group brought to the top by SetScrollPos lands there).
  static constexpr int TopMargin = 15;

  // A token that reads false once the folder is gone; posted calls check it.
  std::shared_ptr<bool> AliveToken() const { return vfAlive; }

 protected:
  // The last slice was made: arrange and start the background work.
  virtual void LoadingFinished();
  // The start of every kind's Open: false when the folder is open already;
  // otherwise it is marked as loading and the kind goes on to list it.
  bool BeginOpen();
  // Sub-folders get previews (rows, cover, comment) from the folder worker;
  // a kind whose entries are slow to read (a device on a cable) says no.
  virtual bool WantsFolderPreviews() const { return true; }
  // Stops the sub-item task and the workers (the task first: it signals
  // them).
  void StopWorkers();
  // Items whose loads of one worker kind are pending, visible first.
  enum TWorkKind { wkIcon = 0, wkThumb = 1, wkFolder = 2, wkSubitems = 3 };
  // The next item of Kind to work on, acquired, with its snapshot; nullptr
  // when none.
  TItemData* NextWork(TWorkKind Kind, TItemSnapshot* Snapshot = nullptr);
  bool NeedsWork(TWorkKind Kind, TItemData* Item) const;
  // Makes items from pending entries for about SliceBudgetMs.
  void MakeSlice();
  // Forgets the entries not made into items yet; more are to come (a
  // listing started over). GUI thread.
  void DropPendingEntries();

  // Items from which a finished load gives freed memory back to the system.
  static constexpr int TrimAfterItems = 10000;
  static constexpr int LoadingFrameMs = 40;

 private:
  void ArrangeGroups(bool Relayout);
  // Tells the listeners what a layout changed (the shown groups, the
  // scroll position or range).
  void TellLayout(const std::vector<TGroupData*>& Shown);
  // Runs the sub-item task again when shown items still wait for theirs.
  void RequestSubitems();
  void UpdateVisibleItems();
  // Starts the glide towards vfGlideLeft in vfScrollDir's way.
  void StartGlide();
  // One frame of the wheel glide.
  void GlideStep();
  // The step counter of a glide with Left pixels to go.
  static int GlideCounter(int Left);

  std::shared_ptr<bool> vfAlive;  // GUI thread
  // Names Reveal waits for until the listing ends. GUI thread.
  QStringList vfRevealNames;
  void ApplyReveal();
  // The one WhenItemShows wait; empty name for none. GUI thread.
  QString vfWaitName;
  std::function<void(TItemData*)> vfWaitThen;
  QElapsedTimer vfWaitClock;
  int vfWaitMs = 0;
  // An item named Name came: answers the wait for it.
  void ItemShown(const QString& Name);
  // The filter as typed and folded; its groups refer to the matcher. GUI
  // thread.
  QString vfFilterText;
  std::unique_ptr<toolkit::TNameMatcher> vfMatcher;
  // The search field is open: names are made in slices by this timer.
  bool vfFilterPrepared = false;
  toolkit::TTimer vfNamesTimer;
  void MakeNamesSlice();
  // What the last OnScrollChanged / OnGroupsChanged told, and whether an
  // OnSelectionChanged is on its way. GUI thread.
  std::pair<int, int> vfToldScroll{0, 0};
  std::vector<const TGroupData*> vfToldGroups;
  bool vfSelectionPosted = false;
  // The glide's frames, and the distance it still has to go (pixels, in the
  // direction of vfScrollDir). GUI thread.
  toolkit::TTimer vfGlideTimer;
  int vfGlideLeft = 0;

  // What the workers call: a small object of its own, so that a worker
  // finishing its pass never reads the folder's type while the folder is
  // being torn down (the workers stop in the base's destructor). Outlives
  // the workers.
  class TWorkerLink : public tasks::TWorkerClient {
   public:
    explicit TWorkerLink(TVirtualFolder* Folder) : wlFolder(Folder) {}
    void Folder_Load(tasks::TFolderThread* T) override { wlFolder->Folder_Load(T); }
    void Thumbnail_Load(tasks::TImageThread* T) override { wlFolder->Thumbnail_Load(T); }
    void Icons_Load(tasks::TIconThread* T) override { wlFolder->Icons_Load(T); }
    void Subitems_Load(tasks::TSubitemThread* T) override { wlFolder->Subitems_Load(T); }

   private:
    TVirtualFolder* const wlFolder;
  };
  TWorkerLink vfWorkerLink{this};

  // Pending entries and the slice machinery. GUI thread only.
  std::vector<shell::TItemIdList> vfPending;
  size_t vfPendingPos = 0;
  // Where each list handed over (sorted by its kind) begins in vfPending,
  // and the serial of the list being filed: items of one list follow each
  // other in their groups without comparisons. 0 while no list is filed
  // (a live change is filed by comparing).
  std::vector<size_t> vfBatchStarts;
  size_t vfBatchCursor = 0;
  quint32 vfBatchSerial = 0;
  quint32 vfFilingBatch = 0;
  bool vfEnumDone = true;
  bool vfSlicePosted = false;
  QElapsedTimer vfSliceFrame;  // since the last frame shown while loading
  bool vfArrangePosted = false;
  // The sub-item task was started and has not finished yet. GUI thread only.
  bool vfSubitemsRunning = false;

  // Takes items out of the name index, the marked set and their groups,
  // and marks them and their sub-items dying. GUI thread.
  void TakeOut(const std::vector<TItemData*>& Items);
  // Waits until no worker holds any of the items, then frees them. GUI
  // thread, outside waits.
  void FreeItems(const std::vector<TItemData*>& Items);
  // Frees the items whose removal came during a wait.
  void FreeDoomed();
  // Stores the shapes of Items for the workers (under the pointer lock).
  void StoreShapes(const std::vector<TItemData*>& Items);
  void StoreShapesLocked(TItemData* Item);
  // Takes the items out of the pointer list, the work queues and the shown
  // list. GUI thread.
  void Unlist(const std::vector<TItemData*>& Items);
  // Waits, serving hand-overs, until no worker holds any of the items.
  void WaitReleased(const std::vector<TItemData*>& Items);
  // During a wait for workers, posts Call to run after it and says so.
  bool DeferDuringWait(std::function<void()> Call);
  // The workers that exist.
  std::vector<tasks::TWorkerThread*> Workers() const;

  // Keyboard helpers (folderkeys.cpp).
  // The groups the cursor walks through, in the order they are shown.
  std::vector<TGroupData*> CursorGroups() const;
  // The item Move leads to from From (null From: where the first move
  // lands); null when none.
  TItemData* CursorTarget(TItemData* From, TCursorMove Move) const;
  // The nearest item (by its middle) of the row above or below From's.
  TItemData* RowNeighbour(TItemData* From, bool Down) const;
  // Selects the items between the anchor and the cursor, in display order,
  // and nothing else.
  void SelectRange(TItemData* From, TItemData* To);
  void SetSelected(TItemData* Item, bool Selected);
  // Finds the item for the type-ahead prefix (cycling: the next after the
  // cursor starting with it).
  TItemData* TypeAheadTarget(const QString& Prefix, bool Cycling) const;
  // The cursor's item leaves the folder: the cursor goes to the item that
  // takes its place in its group (Items are out of the group already).
  void CursorLeaving(const std::vector<TItemData*>& Items, TGroupData* Group, int Index);
  void RepaintItem(TItemData* Item);
  TTypeAhead vfTypeAhead;
  // The names in display order, each with its first folded letters, so a
  // type-ahead key looks at a compact array instead of every item and its
  // text. Made after the first key (which reads the names themselves);
  // dropped (emptied) whenever an item comes, goes, is renamed or changes
  // group. GUI thread.
  struct TNameKey {
    TItemData* Item;
    TGroupData* Group;
    quint64 Head;  // foldedHead of the caption
  };
  std::vector<TNameKey> vfNameKeys;
  bool vfNameKeysPosted = false;
  void MakeNameKeys();

  // Depth of the waits for workers in progress; GUI thread only.
  int vfWaiting = 0;
  // Removed during a wait, freed after it. GUI thread only.
  std::vector<TItemData*> vfDoomed;
  bool vfDoomPosted = false;

  // Items by file name, for monitor reports. GUI thread only.
  TNameIndex<TItemData> vfNameIndex;
  // The items whose state is not isNormal (hot, selected, cut): selecting
  // and counting go through these, not through every item. GUI thread only.
  std::unordered_set<TItemData*> vfMarked;

  // vfPointers and the worker bookkeeping share one lock.
  mutable std::mutex vfPointerLock;
  std::condition_variable vfReleased;    // a held item was given back
  std::vector<TItemPointer> vfPointers;  // guarded by vfPointerLock
  std::vector<TItemData*> vfHeld;        // guarded: items workers hold now
  // Per worker kind: a cursor through vfPointers (items before it were
  // looked at) and items to serve before the cursor (visible ones, redone
  // ones; a stack, the newest on top). Guarded by vfPointerLock.
  struct TWorkQueue {
    size_t Cursor = 0;
    std::vector<TItemData*> Front;
    quint64 SeenEpoch = 0;
  };
  TWorkQueue vfWork[4];
  std::vector<TItemData*> vfVisible;  // guarded: items shown now, in order
  quint64 vfVisibleEpoch = 0;         // guarded: bumped when vfVisible changes

  friend class TGroupData;
  friend class TItemData;
};

}  // namespace dizad::view
