#pragma once
// The kinds of folder view, by where their entries come from:
//  - TLocalFolder (and its copies for removable, optical and network
//    volumes): a directory, listed off the GUI thread, folders first, hidden
//    entries included, and watched by a monitor thread;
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

namespace dizad::view {

class TDriveItem;

class TLocalFolder : public TVirtualFolder, public tasks::TMonitorClient {
 public:
  TLocalFolder(TDataHolder* DataHolder, const QString& Path);
  ~TLocalFolder() override;

  void Open() override;
  void Monitor_Start() override;
  void Monitor_Stop() override;
  bool Monitor_Active() const override { return lfMonitor != nullptr; }
  void OnMonitorNotify(tasks::TMonitorThread* Sender,
                       const tasks::TFolderItemInfo& AFolderItem) override;

  std::unique_ptr<tasks::TMonitorThread> lfMonitor;

  // Why the location could not be listed (empty when it could).
  QString lfError;

 protected:
  void LoadingFinished() override;
  // Lists the location on the folder's task thread and hands the entries
  // over in batches. Flags are the SHCONTF values of each enumeration.
  void StartListing(std::vector<quint32> Flags);

 private:
  // Re-reads every entry after the monitor lost track (faReload).
  void Reload();
  void ApplyReport(const tasks::TFolderItemInfo& Info);
  // Removals are gathered and applied together RemovalSettleMs after the
  // first, so a burst of thousands costs a few passes and arranges.
  void RequestFlush();
  static constexpr int RemovalSettleMs = 50;
  void FlushRemovals();
  std::vector<TItemData*> lfRemovals;  // GUI thread
  bool lfFlushPosted = false;
  // Reports that came while the entries were still arriving.
  std::vector<tasks::TFolderItemInfo> lfDeferred;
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

 protected:
  void LoadingFinished() override;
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
