#pragma once

// A local folder's first listing, and reading it ahead while the program
// starts: the folder a start shows is listed on a thread of its own while
// the application, the skin and the window are being made, and its first
// listing takes that reading instead of reading again, when nothing in the
// folder changed since.

#include "shell/itemidlist.h"
#include "shell/shellfolder.h"

#include <sys/types.h>
#include <QString>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace dizad::view {

// What a local folder lists: its folders, then its files, hidden entries of
// both included (LocalListingFlags gives the two in that order).
inline constexpr quint32 kLocalFolders =
    shell::SHCONTF_FOLDERS | shell::SHCONTF_INCLUDEHIDDEN | shell::SHCONTF_INCLUDESUPERHIDDEN;
inline constexpr quint32 kLocalFiles =
    shell::SHCONTF_NONFOLDERS | shell::SHCONTF_INCLUDEHIDDEN | shell::SHCONTF_INCLUDESUPERHIDDEN;
const std::vector<quint32>& LocalListingFlags();

// What a folder's first listing found, in the order it goes to the folder.
struct TFirstListing {
  shell::TItemIdList Pidl;
  // Null when the path is no folder that could be opened.
  shell::TShellFolderPtr Folder;
  // The directory's identity, when it could be read.
  bool Known = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  // Sorted by name, each handed over as soon as it is sorted (folders come
  // before files); the hidden entries of all of them come last.
  std::vector<std::vector<shell::TItemIdList>> Lists;
  std::vector<shell::TItemIdList> Hidden;
  // Why some entries could not be read (empty when all could).
  QString Error;
};

// Lists Path with Flags (one SHCONTF value per enumeration). Bound runs once
// the folder is bound (Out.Folder set), List with each sorted list as soon as
// it is ready; without List the lists are kept in Out.Lists. Stops between
// enumerations once Active returns false. Any thread.
void ReadFirstListing(const QString& Path, const std::vector<quint32>& Flags,
                      const std::function<bool()>& Active, TFirstListing& Out,
                      const std::function<void()>& Bound = {},
                      const std::function<void(std::vector<shell::TItemIdList>)>& List = {});

// One reading ahead: a local folder listed on a thread of its own, watched
// from before it is read, and given out once.
class TListingAhead {
 public:
  TListingAhead() = default;
  TListingAhead(const TListingAhead&) = delete;
  TListingAhead& operator=(const TListingAhead&) = delete;
  // Waits for the reading, which is as long as the folder takes to list.
  ~TListingAhead();

  // Starts reading the local folder Path with LocalListingFlags; anything
  // that is not a local path, or a second start, is left alone.
  void Start(const QString& Path);

  // The reading of Path, waited for while it runs (as long as Active says
  // so), when nothing in the folder was reported changed since it began.
  // It is given out once: any call, for Path or another, lets it go. Call it
  // only after the folder's own watch is in place, so that no change falls
  // between the two. Any thread.
  bool Take(const QString& Path, TFirstListing& Out, const std::function<bool()>& Active);

  // The reading has ended (for tests). Any thread.
  bool Read();

 private:
  std::mutex laLock;
  std::condition_variable laDone;
  std::thread laThread;
  bool laStarted = false;  // guarded by laLock, as all below
  bool laRunning = false;
  bool laClaimed = false;  // a listing asked for it
  bool laDropped = false;  // it was given out or let go
  int laWatch = -1;
  QString laPath;
  std::unique_ptr<TFirstListing> laListing;
};

// The program's reading ahead: ListAhead starts it as the program starts
// (the folder a start shows); a local folder's first listing takes it.
void ListAhead(const QString& Path);
bool TakeListingAhead(const QString& Path, TFirstListing& Out, const std::function<bool()>& Active);
bool ListingAheadRead();

}  // namespace dizad::view
