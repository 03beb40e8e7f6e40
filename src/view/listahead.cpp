#include "view/listahead.h"

#include "shell/shellaccess.h"
#include "toolkit/filename.h"
#include "view/dataholder.h"
#include "view/folderkinds.h"

#include <errno.h>
#include <limits.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace dizad::view {

const std::vector<quint32>& LocalListingFlags() {
  static const std::vector<quint32> flags{kLocalFolders, kLocalFiles};
  return flags;
}

void ReadFirstListing(const QString& Path, const std::vector<quint32>& Flags,
                      const std::function<bool()>& Active, TFirstListing& Out,
                      const std::function<void()>& Bound,
                      const std::function<void(std::vector<shell::TItemIdList>)>& List) {
  if (!shell::ShellFolderFromPath(nullptr, Path, Out.Pidl, Out.Folder) || !Out.Folder) {
    Out.Folder = nullptr;
    return;
  }
  // Which directory this is, so that a rename of it can be followed.
  struct stat self {};
  Out.Known = ::stat(toolkit::LocalPathBytes(Path).constData(), &self) == 0;
  Out.Dev = self.st_dev;
  Out.Ino = self.st_ino;
  if (Bound) Bound();
  // Hidden entries come last: their group sits below the others.
  const auto handOver = [&](std::vector<shell::TItemIdList> list, bool hiddenLast) {
    if (hiddenLast) {
      auto split = std::stable_partition(list.begin(), list.end(),
                                         [](const shell::TItemIdList& e) { return !e->Hidden; });
      Out.Hidden.insert(Out.Hidden.end(), std::make_move_iterator(split),
                        std::make_move_iterator(list.end()));
      list.erase(split, list.end());
    }
    if (List)
      List(std::move(list));
    else
      Out.Lists.push_back(std::move(list));
  };
  for (quint32 flags : Flags) {
    if (Active && !Active()) return;
    QString why;
    std::vector<shell::TItemIdList> list = Out.Folder->EnumAll(flags, &why);
    sortByName(list);
    if (!why.isEmpty() && Out.Error.isEmpty()) Out.Error = why;
    if ((flags & shell::SHCONTF_FOLDERS) && (flags & shell::SHCONTF_NONFOLDERS)) {
      // One reading serves both (a device is slow to read twice); the
      // folders still come first, as in every folder view.
      auto split = std::stable_partition(
          list.begin(), list.end(), [](const shell::TItemIdList& e) { return e->IsFolderLike(); });
      std::vector<shell::TItemIdList> files(std::make_move_iterator(split),
                                            std::make_move_iterator(list.end()));
      list.erase(split, list.end());
      handOver(std::move(list), true);
      handOver(std::move(files), true);
    } else {
      handOver(std::move(list), Flags.size() > 1);
    }
  }
}

namespace {

// What a change of the folder's entries shows up as; reading them (and
// the directory itself) does not.
constexpr uint32_t kChangeMask = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                 IN_MOVED_TO | IN_CREATE | IN_DELETE | IN_DELETE_SELF |
                                 IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

TListingAhead::~TListingAhead() {
  if (laThread.joinable()) laThread.join();
  if (laWatch >= 0) ::close(laWatch);
}

void TListingAhead::Start(const QString& Path) {
  if (!Path.startsWith(QLatin1Char('/'))) return;
  std::lock_guard<std::mutex> lock(laLock);
  if (laStarted) return;
  laStarted = true;
  // Watched before it is read: whatever changes after the reading began
  // is then known, and the reading is not used.
  laWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (laWatch < 0) return;
  if (inotify_add_watch(laWatch, toolkit::LocalPathBytes(Path).constData(), kChangeMask) < 0) {
    ::close(laWatch);
    laWatch = -1;
    return;
  }
  laPath = TDataHolder::NormalPath(Path);
  laRunning = true;
  laThread = std::thread([this, Path] {
    pthread_setname_np(pthread_self(), "dizad-ahead");
    // The window being made comes first, and the display server that shows
    // it: the reading takes what processor time they leave, until a
    // listing waits for it (Take).
    const sched_param idle{};
    pthread_setschedparam(pthread_self(), SCHED_IDLE, &idle);
    auto listing = std::make_unique<TFirstListing>();
    ReadFirstListing(Path, LocalListingFlags(), {}, *listing);
    std::lock_guard<std::mutex> lock(laLock);
    if (!laDropped) laListing = std::move(listing);
    laRunning = false;
    laDone.notify_all();
  });
}

bool TListingAhead::Take(const QString& Path, TFirstListing& Out,
                         const std::function<bool()>& Active) {
  std::unique_lock<std::mutex> lock(laLock);
  if (laClaimed || laWatch < 0) return false;
  laClaimed = true;
  bool usable = TDataHolder::NormalPath(Path) == laPath;
  if (usable && laRunning) {
    const sched_param normal{};
    pthread_setschedparam(laThread.native_handle(), SCHED_OTHER, &normal);
  }
  while (usable && laRunning && (!Active || Active()))
    laDone.wait_for(lock, std::chrono::milliseconds(20));
  usable = usable && !laRunning && laListing && laListing->Folder;
  if (usable) {
    // Anything the watch saw (or lost, in an overflow) means the reading
    // may be out of date.
    char buffer[sizeof(inotify_event) + NAME_MAX + 1];
    const ssize_t got = ::read(laWatch, buffer, sizeof buffer);
    usable = got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
  if (usable) Out = std::move(*laListing);
  // Let go, also when the reading is still on its way.
  laDropped = true;
  laListing.reset();
  ::close(laWatch);
  laWatch = -1;
  return usable;
}

bool TListingAhead::Read() {
  std::lock_guard<std::mutex> lock(laLock);
  return laStarted && !laRunning;
}

namespace {

// Its thread is joined when the program ends.
TListingAhead& programAhead() {
  static TListingAhead ahead;
  return ahead;
}

}  // namespace

void ListAhead(const QString& Path) {
  programAhead().Start(Path);
}

bool TakeListingAhead(const QString& Path, TFirstListing& Out,
                      const std::function<bool()>& Active) {
  return programAhead().Take(Path, Out, Active);
}

bool ListingAheadRead() {
  return programAhead().Read();
}

}  // namespace dizad::view
