#pragma once
// The kinds of folder view, by where their entries come from:
//  - TLocalFolder (and its copies for removable, optical and network
//    volumes): a directory, listed off the GUI thread, folders first, hidden
//    entries included, and watched through the program's one monitor;
//  - TQuickDriveFolder: the drive overview ("QDrive:\"), the computer folder,
//    following mounts and unmounts;
//  - TPortableFolder: a location of another GIO file system (a phone, a
//    camera, an archive), listed off the GUI thread and not watched.
//
// Field prefixes: lf (local folder), qd (drive overview). GUI thread, except
// the listing.

#include "tasks/medianotifier.h"
#include "tasks/monitorthread.h"
#include "view/virtualfolder.h"

#include <sys/types.h>
#include <QElapsedTimer>
#include <QSet>

#include <deque>
#include <optional>
#include <unordered_set>
#include <utility>

namespace dizad::view {

class TDriveItem;

// A local folder follows its directory through the program's monitor
// (monitorthread.h). Reports are applied on the GUI thread in slices of a
// few milliseconds, in order; they wait while the entries are still
// arriving and while a re-reading is applied. A report that the monitor lost
// changes (faReload) re-lists the directory on the folder's task and applies
// the difference in slices, so a storm of changes never holds the window;
// a fresh listing makes every report before it moot, so they are dropped,
// and a folder that is not shown re-lists itself only when shown again.
// When the kernel refuses the watch the folder says so once (a notice) and
// reads itself again whenever it is shown; a directory that goes away is
// told too.
class TLocalFolder : public TVirtualFolder, public tasks::TMonitorClient {
 public:
  TLocalFolder(TDataHolder* DataHolder, const QString& Path);
  ~TLocalFolder() override;

  void Open() override;
  void Wake() override;
  bool Idle() const override;
  // Lists the directory again and applies the difference (as after the
  // monitor lost track), after whatever is loading or applied now.
  void Reload() override;
  void Monitor_Start() override;
  void Monitor_Stop() override;
  bool Monitor_Active() const override { return lfMonitor != nullptr; }
  void OnMonitorNotify(tasks::TMonitorThread* Sender,
                       const tasks::TFolderItemInfo& AFolderItem) override;

  std::unique_ptr<tasks::TMonitorThread> lfMonitor;

  // Why the location could not be listed (empty when it could), or that it
  // went away while shown.
  QString lfError;
  // The kernel refused the watch: the folder re-reads itself when shown.
  bool lfUnwatched = false;

  // Listings that run at once, over all folders: more wait for one of them
  // to end (shown folders first), so opening 150 tabs costs a few listing
  // threads, not 150. A listing that takes longer than SlowListingMs (a
  // slow or hung device) stops counting, so it holds up no other folder.
  static constexpr int MaxListings = 4;
  static constexpr int SlowListingMs = 2000;
  // Listings counted now (for tests). GUI thread.
  static int ListingsRunning();
  // The directory was deleted, moved or unmounted while watched.
  bool lfGone = false;

 protected:
  void LoadingFinished() override;
  // Lists the location on the folder's task thread and hands the entries
  // over in batches. Flags are the SHCONTF values of each enumeration.
  void StartListing(std::vector<quint32> Flags);

 private:
  void ApplyReport(const tasks::TFolderItemInfo& Info);
  // Applies waiting reports for about a slice; posts the rest.
  bool ReportsWait() const;
  void PostApply();
  void ApplyReports();
  // Reads the records of the waiting reports the monitor left unread (a
  // share's) on the folder's task; the reports wait meanwhile.
  void StartReadingRecords();
  // Re-reads every entry after the monitor lost track (faReload): listed on
  // the task, applied by ReloadSlice.
  void StartReload();
  void ApplyReload(std::vector<shell::TItemIdList> Entries,
                   std::shared_ptr<const QSet<QString>> Names);
  void ReloadSlice();
  void FinishReload();
  // Removals are gathered and applied together RemovalSettleMs after the
  // first, so a burst of thousands costs a few passes and arranges.
  void RequestFlush();
  static constexpr int RemovalSettleMs = 50;
  // Removals of a re-reading go in parts of this many items per slice.
  static constexpr size_t ReloadRemovalChunk = 1000;
  void FlushRemovals();
  void ShowUnwatched(int Error);
  // The watched directory itself went: looks (off the GUI thread) whether
  // it was renamed in place, and tells the holder its new path
  // (OnMovedTo); otherwise the user learns that it went.
  void FindMoved();
  // The entry of Path's parent that is the directory Identity (device,
  // inode); empty when there is none. Any thread.
  static QString FindRenamed(const QString& Path, std::pair<dev_t, ino_t> Identity);
  static constexpr int MovedSearchLimit = 200000;
  // The directory's device and inode, read by the listing. GUI thread.
  std::optional<std::pair<dev_t, ino_t>> lfIdentity;
  // Arranges and paints what the reports or a re-reading changed: at once,
  // or only when LoadingFrameMs passed since the last frame (a storm).
  void ShowFrame();
  void ShowFrameIfDue();
  bool lfFrameDue = false;                  // GUI thread only
  QElapsedTimer lfFrame;                    // since the last frame shown for reports
  std::vector<TItemData*> lfRemovals;       // GUI thread
  std::unordered_set<TItemData*> lfDoomed;  // GUI thread: the items of lfRemovals
  bool lfFlushPosted = false;
  // Reports not applied yet, oldest first. GUI thread only.
  std::deque<tasks::TFolderItemInfo> lfReports;
  bool lfApplyPosted = false;
  bool lfReadingRecords = false;  // StartReadingRecords runs; GUI thread only
  quint64 lfReportsCleared = 0;   // times a re-reading made the waiting reports moot
  bool lfUnwatchedShown = false;  // the notice was given
  // A re-reading: its listing runs, or its difference is being applied.
  // GUI thread only.
  bool lfReloading = false;
  int lfReloadPhase = 0;  // 0 find gone items, 1 remove them, 2 add and refresh
  int lfReloadScan = 0;
  size_t lfReloadPos = 0;
  std::vector<shell::TItemIdList> lfReloadEntries;
  std::shared_ptr<const QSet<QString>> lfReloadNames;
  std::vector<TItemData*> lfReloadGone;
};

// A folder on a network share. It is first touched by its listing, off the
// GUI thread, so a share that does not answer leaves the folder empty
// instead of holding the window; it is watched once the listing came back.
class TRemoteFolder : public TLocalFolder {
 public:
  TRemoteFolder(TDataHolder* DataHolder, const QString& Path) : TLocalFolder(DataHolder, Path) {
    vfPathType = ptRemote;
  }
};
class TCDFolder : public TLocalFolder {
 public:
  TCDFolder(TDataHolder* DataHolder, const QString& Path) : TLocalFolder(DataHolder, Path) {
    vfPathType = ptCDRom;
  }
};
class TRemovableFolder : public TLocalFolder {
 public:
  TRemovableFolder(TDataHolder* DataHolder, const QString& Path) : TLocalFolder(DataHolder, Path) {
    vfPathType = ptRemovable;
  }
};

// Lists a location of another GIO file system (a phone, a camera, an
// archive, a share). Binding (which may mount the location) and listing run
// on the folder's task thread, so a slow device never holds the window.
// Not watched; no folder previews.
class TPortableFolder : public TLocalFolder {
 public:
  TPortableFolder(TDataHolder* DataHolder, const QString& Path);
  void Open() override;
  void Monitor_Start() override {}
  bool Monitor_Active() const override { return false; }
  // The root of another file system has no name of its own in its path.
  QString FolderCaption() const override { return RootCaption(vfPath); }
  // What a tab on Uri says when its path names no folder: "Trash" for the
  // trash, else the host ("sftp://nas/" → "nas"), else the scheme; empty
  // when the path names a folder.
  static QString RootCaption(const QString& Uri);

 protected:
  // Reading every sub-folder's theme over a cable costs more than it shows.
  bool WantsFolderPreviews() const override { return false; }
};

// The drive overview ("QDrive:\"): one card per drive of the computer folder
// ("/" first, then every mount GIO shows, then portable devices), grouped by
// drive kind. The drives are listed on the folder's task thread. While the
// overview is loaded it follows the mounts: the program's media watcher
// (mediawatcher.h) reports every change, and the overview lists the drives
// again and brings its cards in line: new drives get a card, the cards of
// drives that went away leave. Shown again after another folder, it asks
// its volumes for their sizes and its roots for their folders anew.
//
// Field prefix: qd. GUI thread, except the listing.
class TQuickDriveFolder : public TVirtualFolder {
 public:
  TQuickDriveFolder(TDataHolder* DataHolder, const QString& Path);
  ~TQuickDriveFolder() override;
  void Open() override;
  void Wake() override;

  // Following the drives: registered with the media watcher.
  void Monitor_Start() override;
  void Monitor_Stop() override;
  bool Monitor_Active() const override;
  // A report of the media watcher: the drives are listed again.
  void OnMonitorNotify(tasks::TEventType EventType, const QString& Pah);
  // Lists the drives again (once more after a listing that runs now).
  void Refresh();
  // The card of the drive at Root (its path or URI), or nullptr.
  TDriveItem* DriveCard(const QString& Root) const;
  // True while a listing runs or waits to be applied.
  bool Listing() const { return qdListing; }
  // Also: no listing runs and every card's volume has answered (or
  // failed to in time).
  bool Idle() const override;

 protected:
  void LoadingFinished() override;

 private:
  void StartListing();
  void ApplyListing(const std::vector<shell::TItemIdList>& Drives);

  bool qdListed = false;     // the first listing was handed over
  bool qdListing = false;    // a listing runs
  bool qdListAgain = false;  // the drives changed meanwhile
};

// Sorts entries by name as people read them (letter case aside, numbers by
// value). Any thread.
void sortByName(std::vector<shell::TItemIdList>& Entries);

// The folder kind for Path: a local directory by its volume's kind, the
// drive overview for "QDrive:\" (any letter case), a portable folder for a
// URI of another file system or a path containing "::{". Null when Path is
// none of these (it does not exist). Error (when given) says why.
TVirtualFolder* CreateFolderForPath(TDataHolder* DataHolder, const QString& Path,
                                    QString* Error = nullptr);

}  // namespace dizad::view
