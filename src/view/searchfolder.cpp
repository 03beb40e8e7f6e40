/*
 * Runs a name search below a root folder as a background task and streams what it finds into the
 * folder's items. StartSearch gives each walk its own cancel flag and a run number; the walk's
 * batches are sorted folder by folder and queued to the GUI thread, where they are kept only while
 * the folder is alive and the run is still current. SearchEnded and StopSearch both end the
 * listing with an empty final AddEntries. StopSearch advances srRun so late batches are dropped,
 * and it marks srStopped so that Wake searches again. Subtitles and the empty text are built from
 * srRoot and srText.
 */
#include "view/searchfolder.h"

#include "core/virtualpath.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"
#include "view/dataholder.h"
#include "view/folderkinds.h"
#include "view/groupdata.h"
#include "view/itemdata.h"

namespace dizad::view {

// A run is a stretch of adjacent entries with the same ParentPath. For parents a, a, b, a the runs
// are [a, a], [b] and [a]: the last "a" is not joined to the first. Runs keep their places and
// only the names inside a run are reordered.
void sortRunsByName(std::vector<shell::TItemIdList>& Entries) {
  size_t begin = 0;
  while (begin < Entries.size()) {
    size_t end = begin + 1;
    while (end < Entries.size() && Entries[end]->ParentPath == Entries[begin]->ParentPath) ++end;
    if (end - begin > 1) {
      // sortByName takes a whole vector, so the run is moved into one of its own and then moved
      // back into the same slots. Single entries are never touched.
      std::vector<shell::TItemIdList> run(
          std::make_move_iterator(Entries.begin() + qsizetype(begin)),
          std::make_move_iterator(Entries.begin() + qsizetype(end)));
      sortByName(run);
      std::move(run.begin(), run.end(), Entries.begin() + qsizetype(begin));
    }
    begin = end;
  }
}

namespace {

// Keeps a lone "/" because of the size check: "/" stays "/", and "/home/a//" becomes "/home/a".
QString withoutTrailingSlash(QString Path) {
  while (Path.size() > 1 && Path.endsWith(QLatin1Char('/'))) Path.chop(1);
  return Path;
}

}  // namespace

TSearchFolder::TSearchFolder(TDataHolder* DataHolder, const QString& Root, const QString& Text)
    : TVirtualFolder(DataHolder, core::kSearchPath),
      srRoot(withoutTrailingSlash(Root)),
      srText(Text) {}

TSearchFolder::~TSearchFolder() {
  // The walk sees this before the base waits for the folder's task.
  if (srCancel) *srCancel = true;
  OnSearchFinished.DisconnectAll();
}

void TSearchFolder::Open() {
  if (!BeginOpen()) return;
  StartSearch();
}

void TSearchFolder::StartSearch() {
  srOutcome = {};
  srSearching = true;
  srStopped = false;
  // A walk that is still running has its own flag set, so it stops. The new walk gets a fresh
  // flag, so setting the old one cannot stop the new walk.
  if (srCancel) *srCancel = true;
  srCancel = std::make_shared<std::atomic<bool>>(false);
  // Each batch and the final outcome carry this number. They are dropped once srRun moves on,
  // whether StopSearch or a newer StartSearch moved it.
  const quint64 run = ++srRun;
  tasks::TSmartTask* task = vfTaskManager->CreateTask(QStringLiteral("SearchTask"), false);
  shell::TSearchOptions options;
  options.Root = srRoot;
  options.Text = srText;
  options.CrossDevices = srCrossDevices;
  toolkit::logLine(QStringLiteral("Searching \"%1\" for \"%2\"").arg(srRoot, srText));
  task->OnTaskExecute(
      [this, options, run, cancel = srCancel, alive = AliveToken()](tasks::TSmartTask*) {
        const auto deliver = [this, run, &alive](std::vector<shell::TItemIdList>&& Batch) {
          // Each folder's matches in name order; the folders in the order found.
          sortRunsByName(Batch);
          toolkit::Queue([this, run, alive, batch = std::move(Batch)]() mutable {
            if (*alive && run == srRun) AddEntries(std::move(batch), false);
          });
        };
        // Blocks until the tree is walked or the cancel flag is set. Meanwhile deliver is called
        // with each batch as it comes.
        const shell::TSearchOutcome outcome = shell::searchTree(options, *cancel, deliver);
        // The outcome is queued even after a cancel. SearchEnded ignores it when its run is no
        // longer current.
        toolkit::Queue([this, run, alive, outcome] {
          if (*alive) SearchEnded(outcome, run);
        });
      });
  task->SetRestAfterRun(std::chrono::milliseconds(0));
  task->Start();
}

void TSearchFolder::SearchEnded(const shell::TSearchOutcome& Outcome, quint64 Run) {
  // The end of a stopped or replaced walk is ignored, so what StopSearch set and logged stands and
  // no notice is shown for it.
  if (Run != srRun) return;
  srSearching = false;
  srOutcome = Outcome;
  toolkit::logLine(
      QStringLiteral("Search of \"%1\" for \"%2\": %3 matches in %4 folders, %5 unreadable")
          .arg(srRoot, srText)
          .arg(Outcome.Matches)
          .arg(Outcome.Folders)
          .arg(Outcome.Unreadable));
  // An unreadable root gives one error notice and replaces the warning about the count of
  // unreadable folders.
  if (Outcome.RootUnreadable) {
    toolkit::ShowNotice(QStringLiteral("Cannot search \"%1\": it cannot be read").arg(srRoot),
                        toolkit::TNoticeKind::Error);
  } else if (Outcome.Unreadable > 0) {
    toolkit::ShowNotice(
        Outcome.Unreadable == 1
            ? QStringLiteral("Search for \"%1\": 1 folder could not be read").arg(srText)
            : QStringLiteral("Search for \"%1\": %2 folders could not be read")
                  .arg(srText)
                  .arg(Outcome.Unreadable),
        toolkit::TNoticeKind::Warning);
  }
  // The empty final batch makes the waiting results into items and ends loading, before listeners
  // hear that the search finished.
  AddEntries({}, true);
  OnSearchFinished.Emit(this);
}

void TSearchFolder::StopSearch() {
  // After a walk has finished, srSearching is already false. Stopping then does nothing and
  // srStopped stays false, so Wake keeps complete results.
  if (!srSearching) return;
  if (srCancel) *srCancel = true;
  ++srRun;  // what the stopped walk still hands over is dropped
  srSearching = false;
  srStopped = true;
  toolkit::logLine(QStringLiteral("Search of \"%1\" for \"%2\" stopped").arg(srRoot, srText));
  // What arrived is made into items, and the folder stops loading.
  AddEntries({}, true);
}

void TSearchFolder::Sleep() {
  // Navigated away in its tab (not a tab switch, which keeps it current).
  if (vfHolder && vfHolder->dhFolder != this) StopSearch();
  TVirtualFolder::Sleep();
}

void TSearchFolder::Wake() {
  TVirtualFolder::Wake();
  // Only a stopped walk is searched again. A finished search keeps its items.
  if (!srStopped) return;
  // Partial results would pass for all of them: search again.
  Folder_Clear();
  DropPendingEntries();
  vfChanged = true;
  if (BeginOpen()) StartSearch();
}

bool TSearchFolder::Idle() const {
  // The folder counts as idle only when no walk runs and the base is idle too.
  return !srSearching && TVirtualFolder::Idle();
}

QString TSearchFolder::EmptyText() const {
  // No empty text while walking, so "nothing found" never shows before the walk has ended.
  if (srSearching) return {};
  const QString base = TVirtualFolder::EmptyText();
  // When the base has no empty text, or a filter is hiding items, the base's answer stands.
  // Otherwise the search's own message replaces it.
  if (base.isEmpty() || Filtered()) return base;
  return QStringLiteral("Nothing below \u201c%1\u201d has \u201c%2\u201d in its name")
      .arg(srRoot, srText);
}

void TSearchFolder::Item_SetGroup(TItemData* ItemData) {
  // Results read as tiles with their folder below the name; folders too
  // (a card would list each folder's contents).
  ItemData->idStyle = vsTile;
  TGroupData* group = GroupFind(ItemData, true);
  if (!group) return;
  // Items keep the order they arrived in within their group, which is the order found.
  group->gdArrivalOrder = true;
  group->AddItem(ItemData, 0);
}

QString TSearchFolder::FolderCaption() const {
  return core::PathDisplayName(core::kSearchPath) + QLatin1Char(' ') + srText;
}

QString TSearchFolder::ItemSubtitle(const TItemData* ItemData) const {
  const shell::TItemIdList& rec = ItemData->idShell.srListR;
  // An item without a shell record gets no subtitle.
  if (!rec) return {};
  // The way down from the searched folder, starting with its name:
  // "project/src/old" for a result in project/src/old.
  const QString parent = withoutTrailingSlash(rec->ParentPath);
  // Root "/home/u/project" and parent "/home/u/project/src/old" give rootName "project" and below
  // "/home/u/project/", so the result is "project/src/old". A result directly in the root gives
  // "project". A parent outside the root is returned whole. With root "/" the parent path is
  // returned as it is, for example "/etc".
  const qsizetype cut = srRoot.lastIndexOf(QLatin1Char('/'));
  const QString rootName = srRoot == QLatin1String("/") ? srRoot : srRoot.mid(cut + 1);
  if (parent == srRoot) return rootName;
  const QString below = srRoot == QLatin1String("/") ? srRoot : srRoot + QLatin1Char('/');
  if (!parent.startsWith(below)) return parent;
  return srRoot == QLatin1String("/") ? parent
                                      : rootName + QLatin1Char('/') + parent.mid(below.size());
}

}  // namespace dizad::view
