#pragma once
// The kinds of folder view, by where their entries come from:
//  - TLocalFolder (and its copies for removable, optical and network
//    volumes): a directory, listed off the GUI thread, folders first, hidden
//    entries included, and watched by a monitor thread;
//  - TQuickDriveFolder: the drive overview ("QDrive:\"), the computer folder;
//  - TPortableFolder: a location of another GIO file system (a phone, a
//    camera, an archive), listed off the GUI thread and not watched.
//
// Field prefix: lf (local folder). GUI thread, except the listing.

#include "tasks/medianotifier.h"
#include "tasks/monitorthread.h"
#include "view/virtualfolder.h"

namespace dizad::view {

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

class TRemoteFolder : public TLocalFolder {
 public:
  using TLocalFolder::TLocalFolder;
};
class TCDFolder : public TLocalFolder {
 public:
  using TLocalFolder::TLocalFolder;
};
class TRemovableFolder : public TLocalFolder {
 public:
  using TLocalFolder::TLocalFolder;
};

// Lists a non-native location; no monitor, no folder previews.
class TPortableFolder : public TLocalFolder {
 public:
  TPortableFolder(TDataHolder* DataHolder, const QString& Path);
  void Open() override;
  void Monitor_Start() override {}
  bool Monitor_Active() const override { return false; }
};

// The drive overview. Its media notifier comes with the drive work; for now
// it lists the computer folder's entries as items.
class TQuickDriveFolder : public TVirtualFolder {
 public:
  TQuickDriveFolder(TDataHolder* DataHolder, const QString& Path);
  ~TQuickDriveFolder() override;
  void Open() override;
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
