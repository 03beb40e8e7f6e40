#include "view/folderkinds.h"

#include "core/virtualpath.h"
#include "shell/places.h"
#include "shell/shellaccess.h"
#include "shell/shellfolder.h"
#include "shell/volume.h"
#include "toolkit/errors.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"
#include "view/driveitem.h"
#include "view/itemdata.h"
#include "view/listahead.h"
#include "view/mediawatcher.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace dizad::view {

namespace {

constexpr quint32 kStorage =
    shell::SHCONTF_FOLDERS | shell::SHCONTF_NONFOLDERS | shell::SHCONTF_STORAGE;

// Two records of one entry show the same.
bool sameEntry(const shell::TItemIdList& a, const shell::TItemIdList& b) {
  return a && b && a->HasFindData == b->HasFindData && a->Size == b->Size &&
         a->Modified == b->Modified && a->Kind == b->Kind && a->Hidden == b->Hidden &&
         a->ReadOnly == b->ReadOnly && a->Symlink == b->Symlink;
}

// The listings that run now and those that wait for a turn. GUI thread only.
class TListingGate {
 public:
  static TListingGate& Instance() {
    static TListingGate gate;
    return gate;
  }

  // Runs Start at once while fewer than MaxListings count, else when one
  // ends or turns slow.
  void Enter(TLocalFolder* Folder, std::function<void()> Start) {
    Leave(Folder);
    lgWaiting.push_back({Folder, std::move(Start)});
    Next();
  }

  // The folder's listing ended, or the folder goes: its turn passes on.
  void Leave(TLocalFolder* Folder) {
    std::erase_if(lgWaiting, [Folder](const TWaiting& w) { return w.Folder == Folder; });
    if (lgCounted.erase(Folder) > 0) Next();
  }

  int Running() const { return int(lgCounted.size()); }

 private:
  struct TWaiting {
    TLocalFolder* Folder;
    std::function<void()> Start;
  };

  void Next() {
    while (int(lgCounted.size()) < TLocalFolder::MaxListings && !lgWaiting.empty()) {
      // A shown folder goes before folders in the background.
      auto it = std::find_if(lgWaiting.begin(), lgWaiting.end(),
                             [](const TWaiting& w) { return !w.Folder->vfAsleep; });
      if (it == lgWaiting.end()) it = lgWaiting.begin();
      TWaiting turn = std::move(*it);
      lgWaiting.erase(it);
      lgCounted.insert(turn.Folder);
      std::weak_ptr<bool> alive = turn.Folder->AliveToken();
      TLocalFolder* folder = turn.Folder;
      QTimer::singleShot(TLocalFolder::SlowListingMs, [this, folder, alive] {
        if (alive.expired() || !*alive.lock()) return;
        if (lgCounted.erase(folder) > 0) Next();
      });
      turn.Start();
    }
  }

  std::vector<TWaiting> lgWaiting;              // in the order they came
  std::unordered_set<TLocalFolder*> lgCounted;  // listings that count now
};

}  // namespace

int TLocalFolder::ListingsRunning() {
  return TListingGate::Instance().Running();
}

void sortByName(std::vector<shell::TItemIdList>& Entries) {
  // A directory lists in no useful order; people look for names in the
  // order they read them (compareNames). Groups keep this order when
  // entries arrive later (TGroupData::AddItem).
  TNameSortKeys keys;
  keys.Reserve(Entries.size());
  for (const shell::TItemIdList& entry : Entries) keys.Add(entry->DisplayName());
  std::vector<size_t> order(Entries.size());
  std::iota(order.begin(), order.end(), size_t(0));
  std::stable_sort(order.begin(), order.end(),
                   [&keys](size_t A, size_t B) { return keys.Less(A, B); });
  std::vector<shell::TItemIdList> sorted;
  sorted.reserve(Entries.size());
  for (size_t i : order) sorted.push_back(std::move(Entries[i]));
  Entries.swap(sorted);
}

// --- TLocalFolder -------------------------------------------------------------

TLocalFolder::TLocalFolder(TDataHolder* DataHolder, const QString& Path)
    : TVirtualFolder(DataHolder, Path) {}

TLocalFolder::~TLocalFolder() {
  TListingGate::Instance().Leave(this);
  Monitor_Stop();
}

void TLocalFolder::Open() {
  if (!BeginOpen()) return;
  LoadFolderTheme();
  // Watching begins before the listing, so that nothing changed in between
  // is missed; reports wait until the entries are in. A share is asked
  // first by the listing, off this thread (LoadingFinished).
  if (vfPathType != ptRemote) Monitor_Start();
  StartListing(LocalListingFlags());
}

void TLocalFolder::StartListing(std::vector<quint32> Flags) {
  tasks::TSmartTask* task = vfTaskManager->CreateTask(QStringLiteral("ListTask"), false);
  const QString path = vfPath;
  std::shared_ptr<bool> alive = AliveToken();
  // The reading done ahead as the program started is only good while the
  // folder's own watch covers what came after it (a share is watched only
  // once listed).
  const bool mayTakeAhead = vfPathType != ptRemote && Flags == LocalListingFlags();
  task->OnTaskExecute([this, path, Flags, alive, mayTakeAhead](tasks::TSmartTask* t) {
    const auto active = [t] { return t->Active(); };
    TFirstListing listing;
    const bool ahead = mayTakeAhead && TakeListingAhead(path, listing, active);
    const auto bound = [&] {
      toolkit::Queue([this, alive, pidl = listing.Pidl, folder = listing.Folder,
                      known = listing.Known, dev = listing.Dev, ino = listing.Ino] {
        if (!*alive) return;
        vfShell.srFolder = folder;
        vfShell.srListR = pidl;
        if (known) lfIdentity = {dev, ino};
      });
    };
    // Each list goes to the folder as soon as it is sorted, so the first
    // groups show while the next list is still being sorted.
    const auto handOver = [&](std::vector<shell::TItemIdList> list) {
      toolkit::Queue([this, alive, list = std::move(list)]() mutable {
        if (*alive) AddEntries(std::move(list), false);
      });
    };
    if (ahead) {
      bound();
      for (std::vector<shell::TItemIdList>& list : listing.Lists) handOver(std::move(list));
    } else {
      ReadFirstListing(path, Flags, active, listing, bound, handOver);
    }
    if (!listing.Folder) {
      toolkit::Queue([this, alive] {
        if (!*alive) return;
        TListingGate::Instance().Leave(this);
        lfError = QStringLiteral("cannot be opened");
        toolkit::ShowNotice(QStringLiteral("Cannot open \"") + vfPath + QStringLiteral("\""),
                            toolkit::TNoticeKind::Error);
        AddEntries({}, true);
      });
      return;
    }
    if (!t->Active()) return;
    toolkit::Queue(
        [this, alive, hidden = std::move(listing.Hidden), error = listing.Error]() mutable {
          if (!*alive) return;
          TListingGate::Instance().Leave(this);
          if (!error.isEmpty()) {
            lfError = error;
            toolkit::ShowNotice(
                QStringLiteral("Cannot read all of \"") + vfPath + QStringLiteral("\": ") + error,
                toolkit::TNoticeKind::Error);
          }
          AddEntries(std::move(hidden), true);
        });
  });
  // A folder is listed once: its thread goes when the listing is done.
  task->SetRestAfterRun(std::chrono::milliseconds(0));
  TListingGate::Instance().Enter(this, [task] { task->Start(); });
}

void TLocalFolder::LoadingFinished() {
  TVirtualFolder::LoadingFinished();
  if (vfPathType == ptRemote && lfError.isEmpty()) Monitor_Start();
  // Reports that came while the entries arrived.
  PostApply();
}

void TLocalFolder::Wake() {
  TVirtualFolder::Wake();
  // A re-reading waited for the folder to be shown.
  PostApply();
  if (!lfUnwatched || lfGone || !Loaded()) return;
  // Not watched: whatever changed while the folder was not shown is only
  // found by reading it again. The watch is asked for again first: other
  // folders may have let theirs go.
  Monitor_Start();
  OnMonitorNotify(nullptr, tasks::TFolderItemInfo{QString(), QString(), tasks::faReload, nullptr});
}

void TLocalFolder::Reload() {
  OnMonitorNotify(nullptr, tasks::TFolderItemInfo{QString(), QString(), tasks::faReload, nullptr});
}

bool TLocalFolder::Idle() const {
  return !lfReloading && lfReports.empty() && lfRemovals.empty() && !lfFrameDue &&
         TVirtualFolder::Idle();
}

void TLocalFolder::Monitor_Start() {
  if (lfMonitor) return;
  // The entries of a share are read on this folder's task only: one that
  // stops answering must not hold the monitor every folder shares.
  auto monitor = std::make_unique<tasks::TMonitorThread>(this, vfPath, vfPathType != ptRemote);
  if (const int error = monitor->WatchError()) {
    // Not there, or not a folder: the listing says so; there is nothing to
    // watch, and nothing to read again later.
    if (error == ENOENT || error == ENOTDIR) return;
    lfUnwatched = true;
    ShowUnwatched(error);
    return;
  }
  lfUnwatched = false;
  lfMonitor = std::move(monitor);
}

void TLocalFolder::ShowUnwatched(int Error) {
  // Once: a folder shown again asks again, quietly.
  if (lfUnwatchedShown) return;
  lfUnwatchedShown = true;
  QString why;
  switch (Error) {
    case ENOSPC:
      why = QStringLiteral("the system's limit of watched folders is reached");
      break;
    case EMFILE:
      why = QStringLiteral("the system's limit of folder watchers is reached");
      break;
    default:
      why = toolkit::SystemErrorText(Error);
  }
  toolkit::ShowNotice(QStringLiteral("\"") + vfPath + QStringLiteral("\" will not update live: ") +
                      why + QStringLiteral("; it is read again each time it is shown"));
}

void TLocalFolder::Monitor_Stop() {
  if (!lfMonitor) return;
  lfMonitor->Shutdown();
  lfMonitor.reset();
}

void TLocalFolder::OnMonitorNotify(tasks::TMonitorThread*,
                                   const tasks::TFolderItemInfo& AFolderItem) {
  // A fresh listing shows everything the reports before it would change.
  if (AFolderItem.Action == tasks::faReload) {
    lfReports.clear();
    ++lfReportsCleared;
  }
  lfReports.push_back(AFolderItem);
  PostApply();
}

bool TLocalFolder::ReportsWait() const {
  // A folder that is not shown re-reads itself when it is shown again: after
  // an overflow, every watched folder would re-list at once.
  return vfWorking || lfReloading || lfReadingRecords ||
         (vfAsleep && !lfReports.empty() && lfReports.front().Action == tasks::faReload);
}

void TLocalFolder::PostApply() {
  if (lfApplyPosted || lfReports.empty() || ReportsWait()) return;
  lfApplyPosted = true;
  toolkit::Queue([this, alive = AliveToken()] {
    if (!*alive) return;
    lfApplyPosted = false;
    ApplyReports();
  });
}

void TLocalFolder::ApplyReports() {
  // Held while the entries arrive, while a re-reading is applied, and before
  // a re-reading while the folder is not shown; each posts again when done.
  if (ReportsWait()) return;
  QElapsedTimer clock;
  clock.start();
  // The frame of a storm is shown first, inside the slice's budget.
  ShowFrameIfDue();
  while (!lfReports.empty() && !ReportsWait()) {
    if (lfReports.front().Unread) {
      StartReadingRecords();
      break;
    }
    const tasks::TFolderItemInfo info = std::move(lfReports.front());
    lfReports.pop_front();
    ApplyReport(info);
    if (lfReloading) return;
    if (clock.elapsed() >= SliceBudgetMs) break;
  }
  if (lfReports.empty() || lfReadingRecords) ShowFrame();
  PostApply();
}

void TLocalFolder::StartReadingRecords() {
  // Every unread report waiting now is served by one pass, each name read
  // once; reports wait meanwhile, so those waiting now stay the first ones
  // unless a re-reading clears them (lfReportsCleared tells).
  std::vector<QByteArray> names;
  QHash<QString, size_t> index;
  for (const tasks::TFolderItemInfo& r : lfReports)
    if (r.Unread && !index.contains(r.Name)) {
      index.insert(r.Name, names.size());
      names.push_back(toolkit::EncodeFileName(r.Name));
    }
  lfReadingRecords = true;
  const size_t served = lfReports.size();
  const quint64 cleared = lfReportsCleared;
  tasks::TSmartTask* task = vfTaskManager->CreateTask(QStringLiteral("RecordTask"), false);
  task->OnTaskExecute([this, path = vfPath, names = std::move(names), index = std::move(index),
                       served, cleared, alive = AliveToken()](tasks::TSmartTask*) {
    std::vector<shell::TItemIdList> records = shell::localEntries(path, names);
    toolkit::Queue([this, alive, index, served, cleared, records = std::move(records)] {
      if (!*alive) return;
      lfReadingRecords = false;
      if (cleared == lfReportsCleared)
        for (size_t i = 0; i < served && i < lfReports.size(); ++i) {
          tasks::TFolderItemInfo& r = lfReports[i];
          if (!r.Unread) continue;
          // Not found: the entry was gone again, as a record the monitor read.
          r.Record = records[index.value(r.Name)];
          r.Unread = false;
        }
      PostApply();
    });
  });
  task->Start();
}

void TLocalFolder::ShowFrameIfDue() {
  if (!lfFrameDue) return;
  if (lfFrame.isValid() && lfFrame.elapsed() < LoadingFrameMs) return;
  ShowFrame();
}

void TLocalFolder::ShowFrame() {
  if (!lfFrameDue) return;
  lfFrameDue = false;
  Arrange();
  Repaint();
  lfFrame.start();
}

void TLocalFolder::ApplyReport(const tasks::TFolderItemInfo& Info) {
  // An item waiting to be removed is not the entry a later report names.
  const auto current = [this](const QString& name) -> TItemData* {
    TItemData* item = Item_Find(name);
    if (item && lfDoomed.count(item)) {
      FlushRemovals();
      item = Item_Find(name);
    }
    return item;
  };
  const auto create = [this](const shell::TItemIdList& rec) {
    if (!rec || !vfShell.srFolder) return;
    if (TItemData* item = Item_Create(rec, false)) RequeueItem(item);
    // Laying out a big group for every slice of a storm would cost more
    // than making its items: a frame every LoadingFrameMs shows them.
    lfFrameDue = true;
  };
  switch (Info.Action) {
    case tasks::faRemoved:
      if (TItemData* item = Item_Find(Info.Name); item && !lfDoomed.count(item)) {
        lfRemovals.push_back(item);
        lfDoomed.insert(item);
        RequestFlush();
      }
      break;
    case tasks::faNew:
    case tasks::faModified:
      // No record: the entry was gone again when the monitor read it, and
      // its removal follows.
      if (!Info.Record) break;
      if (TItemData* item = current(Info.Name)) {
        // Closing a file after writing, or touching it, often changes nothing shown.
        if (!sameEntry(item->idShell.srListR, Info.Record)) Item_Refresh(Info.Name, Info.Record);
      } else {
        create(Info.Record);
      }
      break;
    case tasks::faRenamed:
      if (current(Info.OldName)) {
        if (Info.Record) {
          Item_Rename(Info.OldName, Info.Name, Info.Record);
        } else if (TItemData* item = Item_Find(Info.OldName)) {
          // Renamed and gone again: the old name is gone all the same.
          lfRemovals.push_back(item);
          lfDoomed.insert(item);
          RequestFlush();
        }
      } else if (current(Info.Name)) {
        if (Info.Record) Item_Refresh(Info.Name, Info.Record);
      } else {
        create(Info.Record);
      }
      break;
    case tasks::faReload:
      StartReload();
      break;
    case tasks::faGone:
      if (lfGone) break;
      lfGone = true;
      Monitor_Stop();
      FindMoved();
      break;
  }
}

QString TLocalFolder::FindRenamed(const QString& Path, std::pair<dev_t, ino_t> Identity) {
  const qsizetype cut = Path.lastIndexOf(QLatin1Char('/'));
  if (cut < 0) return QString();
  const QString parent = cut == 0 ? QStringLiteral("/") : Path.left(cut);
  DIR* dir = ::opendir(toolkit::LocalPathBytes(parent).constData());
  if (!dir) return QString();
  QString found;
  // A rename keeps the directory where it was; a directory of a million
  // entries is not searched to the end.
  int looked = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (++looked > MovedSearchLimit) break;
    if (entry->d_type != DT_DIR && entry->d_type != DT_UNKNOWN) continue;
    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (st.st_dev == Identity.first && st.st_ino == Identity.second && S_ISDIR(st.st_mode)) {
      const QString name =
          toolkit::DecodeFileName(entry->d_name, qsizetype(std::strlen(entry->d_name)));
      found = parent == QLatin1String("/") ? QString(parent + name)
                                           : QString(parent + QLatin1Char('/') + name);
      break;
    }
  }
  ::closedir(dir);
  return found;
}

void TLocalFolder::FindMoved() {
  const auto gone = [this] {
    lfError = QStringLiteral("was deleted or moved away");
    toolkit::ShowNotice(QStringLiteral("\"") + vfPath +
                        QStringLiteral("\" was deleted or moved away"));
  };
  if (!lfIdentity) {
    gone();
    return;
  }
  // Looked for off this thread: the parent may be large or slow to read.
  tasks::TSmartTask* task = vfTaskManager->CreateTask(QStringLiteral("MovedTask"), false);
  task->OnTaskExecute([this, gone, path = vfPath, identity = *lfIdentity,
                       alive = AliveToken()](tasks::TSmartTask*) {
    const QString to = FindRenamed(path, identity);
    toolkit::Queue([this, gone, to, alive] {
      if (!*alive) return;
      if (to.isEmpty())
        gone();
      else
        OnMovedTo.Emit(this, to);  // the holder shows it under its new name
    });
  });
  task->Start();
}

void TLocalFolder::RequestFlush() {
  if (lfFlushPosted) return;
  lfFlushPosted = true;
  // Removals trickle in read by read while a program deletes thousands of
  // entries: gathering them a little longer makes each pass over the lists
  // and each arrange serve many.
  QTimer::singleShot(RemovalSettleMs, [this, alive = AliveToken()] {
    if (!*alive) return;
    lfFlushPosted = false;
    FlushRemovals();
  });
}

void TLocalFolder::FlushRemovals() {
  if (lfRemovals.empty()) return;
  std::vector<TItemData*> batch;
  batch.swap(lfRemovals);
  lfDoomed.clear();
  Items_Remove(batch);
  // At once: the groups hid what they showed, and a frame painted before a
  // queued arrange would show them empty.
  Arrange();
  Repaint();
}

void TLocalFolder::StartReload() {
  FlushRemovals();
  const shell::TShellFolderPtr folder = vfShell.srFolder;
  if (!folder) return;
  lfReloading = true;
  tasks::TSmartTask* task = vfTaskManager->CreateTask(QStringLiteral("ReloadTask"), false);
  task->OnTaskExecute([this, folder, alive = AliveToken()](tasks::TSmartTask*) {
    QString error;
    std::vector<shell::TItemIdList> entries = folder->EnumAll(kLocalFolders | kLocalFiles, &error);
    // A listing that failed outright tells nothing about the entries.
    const bool failed = entries.empty() && !error.isEmpty();
    auto names = std::make_shared<QSet<QString>>();
    names->reserve(qsizetype(entries.size()));
    for (const shell::TItemIdList& rec : entries) names->insert(rec->Name);
    toolkit::Queue([this, alive, failed, entries = std::move(entries), names]() mutable {
      if (!*alive) return;
      if (failed) {
        FinishReload();
        return;
      }
      ApplyReload(std::move(entries), std::move(names));
    });
  });
  task->Start();
}

void TLocalFolder::ApplyReload(std::vector<shell::TItemIdList> Entries,
                               std::shared_ptr<const QSet<QString>> Names) {
  lfReloadEntries = std::move(Entries);
  lfReloadNames = std::move(Names);
  lfReloadPhase = 0;
  lfReloadScan = 0;
  lfReloadPos = 0;
  lfReloadGone.clear();
  ReloadSlice();
}

void TLocalFolder::ReloadSlice() {
  QElapsedTimer clock;
  clock.start();
  const auto spent = [&clock] { return clock.elapsed() >= SliceBudgetMs; };
  ShowFrameIfDue();
  // Nothing else removes items while a re-reading is applied (reports wait),
  // so the positions and items found stay valid from slice to slice.
  while (lfReloadPhase == 0 && !spent()) {
    const int end = std::min(vfItems.Count(), lfReloadScan + 512);
    for (; lfReloadScan < end; ++lfReloadScan) {
      auto* item = static_cast<TItemData*>(vfItems.GetControl(lfReloadScan));
      if (!lfReloadNames->contains(item->FileName())) lfReloadGone.push_back(item);
    }
    if (lfReloadScan >= vfItems.Count()) lfReloadPhase = 1;
  }
  while (lfReloadPhase == 1 && !spent()) {
    if (lfReloadGone.empty()) {
      lfReloadPhase = 2;
      break;
    }
    const size_t n = std::min(lfReloadGone.size(), ReloadRemovalChunk);
    std::vector<TItemData*> part(lfReloadGone.end() - std::ptrdiff_t(n), lfReloadGone.end());
    lfReloadGone.resize(lfReloadGone.size() - n);
    Items_Remove(part);
    lfFrameDue = true;
  }
  while (lfReloadPhase == 2 && lfReloadPos < lfReloadEntries.size()) {
    const shell::TItemIdList& rec = lfReloadEntries[lfReloadPos++];
    if (TItemData* item = Item_Find(rec->Name)) {
      if (!sameEntry(item->idShell.srListR, rec)) Item_Refresh(rec->Name, rec);
    } else if (TItemData* made = Item_Create(rec, false)) {
      RequeueItem(made);
    }
    lfFrameDue = true;
    if ((lfReloadPos & 31) == 0 && spent()) break;
  }
  if (lfReloadPhase == 2 && lfReloadPos >= lfReloadEntries.size()) {
    FinishReload();
    return;
  }
  toolkit::Queue([this, alive = AliveToken()] {
    if (*alive) ReloadSlice();
  });
}

void TLocalFolder::FinishReload() {
  lfReloading = false;
  std::vector<shell::TItemIdList>().swap(lfReloadEntries);
  lfReloadNames.reset();
  lfReloadGone.clear();
  lfFrameDue = true;
  ShowFrame();
  // The reports that came meanwhile.
  PostApply();
}

// --- TPortableFolder ----------------------------------------------------------

TPortableFolder::TPortableFolder(TDataHolder* DataHolder, const QString& Path)
    : TLocalFolder(DataHolder, Path) {}

QString TPortableFolder::RootCaption(const QString& Uri) {
  const QUrl url(Uri);
  if (url.scheme().isEmpty() || (!url.path().isEmpty() && url.path() != QLatin1String("/")))
    return {};
  if (url.scheme() == QLatin1String("trash")) return QStringLiteral("Trash");
  if (!url.host().isEmpty()) return url.host();
  return url.scheme();
}

void TPortableFolder::Open() {
  if (!BeginOpen()) return;
  StartListing({kStorage});
}

// --- TQuickDriveFolder --------------------------------------------------------

TQuickDriveFolder::TQuickDriveFolder(TDataHolder* DataHolder, const QString& Path)
    : TVirtualFolder(DataHolder, Path) {
  vfPathType = ptQDrive;
}

TQuickDriveFolder::~TQuickDriveFolder() {
  Monitor_Stop();
}

void TQuickDriveFolder::Open() {
  if (!BeginOpen()) return;
  // Following begins before the listing, so a mount in between is not missed.
  Monitor_Start();
  StartListing();
}

void TQuickDriveFolder::Monitor_Start() {
  TMediaWatcher::Register(this);
}

void TQuickDriveFolder::Monitor_Stop() {
  TMediaWatcher::Unregister(this);
}

bool TQuickDriveFolder::Monitor_Active() const {
  return TMediaWatcher::Registered(this);
}

void TQuickDriveFolder::OnMonitorNotify(tasks::TEventType, const QString&) {
  Open();
  Refresh();
}

void TQuickDriveFolder::Refresh() {
  // Before Open there is nothing to bring up to date; a change during the
  // first listing lists once more after it.
  if (!qdListing && !qdListed) return;
  StartListing();
}

void TQuickDriveFolder::StartListing() {
  if (qdListing) {
    qdListAgain = true;
    return;
  }
  qdListing = true;
  tasks::TSmartTask* task = vfTaskManager->CreateTask(QStringLiteral("ListTask"), false);
  task->OnTaskExecute([this, alive = AliveToken()](tasks::TSmartTask*) {
    shell::TItemIdList pidl;
    shell::TShellFolderPtr folder;
    std::vector<shell::TItemIdList> drives;
    if (shell::ShellFolderFromPath(nullptr, QStringLiteral(">CSIDL_DRIVES"), pidl, folder) &&
        folder)
      drives = folder->EnumAll(kStorage);
    // The person's own folders come first, so their group is filed first.
    std::vector<shell::TItemIdList> places = shell::listPlaces();
    drives.insert(drives.begin(), places.begin(), places.end());
    toolkit::Queue([this, alive, pidl, folder, drives = std::move(drives)]() mutable {
      if (!*alive) return;
      qdListing = false;
      vfShell.srFolder = folder;
      vfShell.srListR = pidl;
      if (!qdListed) {
        qdListed = true;
        AddEntries(std::move(drives), true);
      } else if (vfWorking) {
        // Cards of the first listing are still being made.
        qdListAgain = true;
      } else {
        ApplyListing(drives);
      }
      if (qdListAgain && !vfWorking) {
        qdListAgain = false;
        StartListing();
      }
    });
  });
  task->Start();
}

void TQuickDriveFolder::LoadingFinished() {
  TVirtualFolder::LoadingFinished();
  if (qdListAgain) {
    qdListAgain = false;
    StartListing();
  }
}

bool TQuickDriveFolder::Idle() const {
  if (qdListing || qdListAgain || !TVirtualFolder::Idle()) return false;
  for (int i = 0; i < vfItems.Count(); ++i) {
    auto* card = dynamic_cast<const TDriveItem*>(vfItems.GetControl(i));
    if (card && card->VolumeState() == TVolumeState::Asking) return false;
  }
  return true;
}

TDriveItem* TQuickDriveFolder::DriveCard(const QString& Root) const {
  for (int i = 0; i < vfItems.Count(); ++i) {
    auto* card = dynamic_cast<TDriveItem*>(vfItems.GetControl(i));
    if (card && card->Path() == Root) return card;
  }
  return nullptr;
}

void TQuickDriveFolder::ApplyListing(const std::vector<shell::TItemIdList>& Drives) {
  QSet<QString> listed;
  for (const shell::TItemIdList& d : Drives) listed.insert(d->Path());
  std::vector<TItemData*> gone;
  QSet<QString> shown;
  for (int i = 0; i < vfItems.Count(); ++i) {
    auto* item = static_cast<TItemData*>(vfItems.GetControl(i));
    if (!listed.contains(item->Path()))
      gone.push_back(item);
    else
      shown.insert(item->Path());
  }
  Items_Remove(gone);
  bool added = false;
  for (const shell::TItemIdList& d : Drives) {
    if (shown.contains(d->Path())) continue;
    if (TItemData* item = Item_Create(d, false)) {
      RequeueItem(item);
      shown.insert(d->Path());
      added = true;
    }
  }
  if (gone.empty() && !added) return;
  Arrange();
  Repaint();
  if (added) LoadSubitems();
}

void TQuickDriveFolder::Wake() {
  TVirtualFolder::Wake();
  if (!Loaded()) return;
  // Sizes and root folders change while the overview is not shown, and so
  // do the contents of the places.
  for (int i = 0; i < vfItems.Count(); ++i) {
    auto* item = static_cast<TItemData*>(vfItems.GetControl(i));
    item->idSubitemsTried = false;
    if (auto* card = dynamic_cast<TDriveItem*>(item)) card->QueryVolume();
  }
  LoadSubitems();
}

// --- the kind for a path --------------------------------------------------------

TVirtualFolder* CreateFolderForPath(TDataHolder* DataHolder, const QString& Path, QString* Error) {
  auto fail = [Error](const QString& why) -> TVirtualFolder* {
    if (Error) *Error = why;
    return nullptr;
  };
  if (Path.compare(core::kQDrivePath, Qt::CaseInsensitive) == 0)
    return new TQuickDriveFolder(DataHolder, Path);
  if (Path.contains(QStringLiteral("::{"))) return new TPortableFolder(DataHolder, Path);
  QString local = Path;
  if (Path.startsWith(QStringLiteral("file://"), Qt::CaseInsensitive)) {
    local = QUrl(Path).toLocalFile();
  } else if (shell::isUriLocation(Path)) {
    return new TPortableFolder(DataHolder, Path);
  }
  if (local.isEmpty() || !QDir::isAbsolutePath(local))
    return fail(QStringLiteral("is not an absolute path"));
  local = QDir::cleanPath(local);
  // A folder on a share is not touched here: a share that does not answer
  // would hold the window. Its listing finds out, off the GUI thread.
  const shell::TDriveType kind = shell::volumeKindOf(local);
  if (kind == shell::TDriveType::Remote) return new TRemoteFolder(DataHolder, local);
  const QByteArray bytes = toolkit::LocalPathBytes(local);
  struct stat st {};
  if (::stat(bytes.constData(), &st) != 0) return fail(QStringLiteral("does not exist"));
  if (!S_ISDIR(st.st_mode)) return fail(QStringLiteral("is not a folder"));
  if (::access(bytes.constData(), R_OK | X_OK) != 0)
    return fail(QStringLiteral("cannot be read (permission denied)"));
  switch (kind) {
    case shell::TDriveType::Removable:
      return new TRemovableFolder(DataHolder, local);
    case shell::TDriveType::CDRom:
      return new TCDFolder(DataHolder, local);
    default:
      return new TLocalFolder(DataHolder, local);
  }
}

}  // namespace dizad::view
