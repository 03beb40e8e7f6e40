#include "shell/shellfolder.h"

#include "shell/computerfolder.h"
#include "shell/gioutil.h"
#include "toolkit/cancel.h"
#include "toolkit/errors.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/memo.h"

#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace dizad::shell {

namespace {

using namespace std::chrono_literals;
using toolkit::TFileHandle;
using toolkit::TGError;

// How long a scan may serve a second enumeration of an unchanged directory.
constexpr auto ScanReuseWindow = 2s;
// A scan may serve again only when the directory was last changed at least
// this long before it: well above the granularity of file system time stamps.
constexpr qint64 QuietBeforeScanNs = 100'000'000;
// Below this many entries a second thread costs more than it saves.
constexpr size_t ParallelStatThreshold = 2048;

constexpr unsigned StatxMask =
    STATX_TYPE | STATX_MODE | STATX_UID | STATX_GID | STATX_SIZE | STATX_MTIME;

// Whether this process may write an entry with the given owner and mode; the
// same answer access(W_OK) gives, without a system call per entry.
class TWriteAccess {
 public:
  TWriteAccess() : waUid(geteuid()), waGid(getegid()) {
    const int count = getgroups(0, nullptr);
    if (count > 0) {
      waGroups.resize(count);
      waGroups.resize(std::max(0, getgroups(count, waGroups.data())));
    }
  }
  bool CanWrite(uid_t owner, gid_t group, unsigned mode) const {
    if (waUid == 0) return true;
    if (owner == waUid) return mode & S_IWUSR;
    if (group == waGid || std::find(waGroups.begin(), waGroups.end(), group) != waGroups.end())
      return mode & S_IWGRP;
    return mode & S_IWOTH;
  }

 private:
  uid_t waUid;
  gid_t waGid;
  std::vector<gid_t> waGroups;
};

const TWriteAccess& writeAccess() {
  static const TWriteAccess access;
  return access;
}

qint64 msecs(const struct statx_timestamp& t) {
  return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// The names listed in a folder's ".hidden" file, one per line.
std::unordered_set<std::string> readHiddenList(int dfd) {
  std::unordered_set<std::string> names;
  const TFileHandle fd(openat(dfd, ".hidden", O_RDONLY | O_CLOEXEC));
  if (!fd) return names;
  std::string text;
  char buf[4096];
  ssize_t got;
  while ((got = read(fd.get(), buf, sizeof buf)) > 0 && text.size() < (1u << 20))
    text.append(buf, got);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (end > start) names.emplace(text, start, end - start);
    start = end + 1;
  }
  return names;
}

struct TRawName {
  size_t Offset;  // into the chunk's name buffer, NUL-terminated there
  unsigned char Type;
};

struct TScanContext {
  int Dfd;
  QString DirPath;
  bool ReadOnlyVolume;
  const std::unordered_set<std::string>* HiddenNames;
};

// Entries of a scan whose data could not be read; one per scanning thread.
struct TStatFailures {
  size_t Count = 0;
  int FirstError = 0;  // errno of the first
  void Add(int error) {
    if (Count++ == 0) FirstError = error;
  }
};

std::shared_ptr<TItemIdData> makeRecord(const TScanContext& ctx, const char* name,
                                        unsigned char type, TStatFailures* failures) {
  struct statx sx;
  bool found = statx(ctx.Dfd, name, AT_NO_AUTOMOUNT, StatxMask, &sx) == 0;
  if (!found && (errno == ENOENT || errno == ELOOP)) {
    // A broken link is still listed, as a file with the link's own data.
    found = statx(ctx.Dfd, name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, StatxMask, &sx) == 0;
    if (!found) return nullptr;  // gone since readdir
    sx.stx_mode = (sx.stx_mode & ~S_IFMT) | S_IFREG;
  } else if (!found && failures) {
    failures->Add(errno);
  }
  auto rec = std::make_shared<TItemIdData>();
  const size_t length = strlen(name);
  bool valid = true;
  rec->Name = toolkit::DecodeFileName(name, length, &valid);
  if (!valid) rec->SetDisplayName(takeString(g_filename_display_name(name)));
  rec->ParentPath = ctx.DirPath;
  rec->Hidden = name[0] == '.' || (ctx.HiddenNames->size() && ctx.HiddenNames->count(name));
  rec->Symlink = type == DT_LNK;
  if (found) {
    rec->HasFindData = true;
    rec->Kind = S_ISDIR(sx.stx_mode) ? TEntryKind::Folder : TEntryKind::File;
    rec->Size = rec->Kind == TEntryKind::File ? qint64(sx.stx_size) : 0;
    rec->Modified = msecs(sx.stx_mtime);
    rec->ReadOnly =
        ctx.ReadOnlyVolume || !writeAccess().CanWrite(sx.stx_uid, sx.stx_gid, sx.stx_mode);
  } else {
    // Listed but not readable (no search right on the folder): keep what readdir told.
    rec->Kind = type == DT_DIR ? TEntryKind::Folder : TEntryKind::File;
  }
  return rec;
}

// Names of one stretch of a listing and the records made from them. The
// reading thread fills a chunk, then publishes it by linking it after the
// last published one; from then on only the thread that claimed it touches
// its records, and nobody its names.
struct TNameChunk {
  std::vector<char> Buffer;
  std::vector<TRawName> Names;
  std::vector<TItemIdList> Records;
  std::atomic<bool> Claimed{false};
  std::atomic<TNameChunk*> Next{nullptr};
};
constexpr size_t ChunkNames = 1024;

// The published chunks of a listing, for the threads that stat them.
struct TChunkFeed {
  std::mutex Lock;
  std::condition_variable Published;
  bool Done = false;  // no chunk will follow; guarded by Lock
};

void statChunk(const TScanContext& ctx, TNameChunk& chunk, TStatFailures& failures) {
  chunk.Records.reserve(chunk.Names.size());
  for (const TRawName& name : chunk.Names)
    if (auto rec = makeRecord(ctx, chunk.Buffer.data() + name.Offset, name.Type, &failures))
      chunk.Records.push_back(std::move(rec));
}

// Stats every published chunk from First on that no other thread claimed,
// waiting for more until the reading is done.
void statChunks(const TScanContext& ctx, TNameChunk* First, TChunkFeed& feed,
                TStatFailures& failures) {
  for (TNameChunk* chunk = First; chunk;) {
    if (!chunk->Claimed.exchange(true, std::memory_order_acq_rel)) statChunk(ctx, *chunk, failures);
    TNameChunk* next = chunk->Next.load(std::memory_order_acquire);
    if (!next) {
      std::unique_lock lock(feed.Lock);
      feed.Published.wait(lock, [&] {
        next = chunk->Next.load(std::memory_order_acquire);
        return next || feed.Done;
      });
    }
    chunk = next;
  }
}

// Lists the directory open on dfd (which stays open). False, with error set,
// when the listing cannot begin; true with error set when it is incomplete.
// In a big directory a second thread stats the names while they are still
// being read, and both stat what is left once the reading ends.
bool scanLocalFd(int dfd, const QString& dirPath, std::vector<TItemIdList>& entries,
                 QString& error) {
  entries.clear();
  error.clear();
  // closedir closes the descriptor it lists, and dfd must stay open for the
  // stat calls: list through a duplicate.
  TFileHandle listFd(dup(dfd));
  DIR* dir = listFd ? fdopendir(listFd.get()) : nullptr;
  if (!dir) {
    error = toolkit::SystemErrorText(errno);
    return false;
  }
  listFd.release();  // closedir closes it

  struct statvfs vfs;
  const bool readOnlyVolume = fstatvfs(dfd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
  const auto hidden = readHiddenList(dfd);
  const TScanContext ctx{dfd, dirPath, readOnlyVolume, &hidden};

  std::deque<TNameChunk> chunks;  // a deque: a chunk stays where it is while others are added
  TNameChunk* lastPublished = nullptr;
  TChunkFeed feed;
  std::thread helper;
  TStatFailures failures, helperFailures;
  size_t published = 0;
  const bool twoCores = std::thread::hardware_concurrency() >= 2;
  auto publish = [&](TNameChunk& chunk) {
    if (lastPublished) {
      std::lock_guard lock(feed.Lock);
      lastPublished->Next.store(&chunk, std::memory_order_release);
    }
    feed.Published.notify_one();
    lastPublished = &chunk;
    published += chunk.Names.size();
    if (!helper.joinable() && twoCores && published >= ParallelStatThreshold)
      helper = std::thread([&ctx, first = &chunks.front(), &feed, &helperFailures] {
        // The helper's stat calls go through a descriptor of its own and its
        // records share a path of their own: both threads taking and
        // dropping references on one open file and one string would bounce
        // those counters between the cores on every entry.
        TScanContext own = ctx;
        const TFileHandle ownFd(openat(ctx.Dfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (ownFd) own.Dfd = ownFd.get();
        own.DirPath = QString(ctx.DirPath.constData(), ctx.DirPath.size());
        statChunks(own, first, feed, helperFailures);
      });
  };

  TNameChunk* filling = &chunks.emplace_back();
  int readError = 0;
  for (;;) {
    // readdir tells the end from a failure only through errno.
    errno = 0;
    const dirent* d = readdir(dir);
    if (!d) {
      readError = errno;
      break;
    }
    const char* n = d->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    filling->Names.push_back({filling->Buffer.size(), d->d_type});
    filling->Buffer.insert(filling->Buffer.end(), n, n + strlen(n) + 1);
    if (filling->Names.size() == ChunkNames) {
      publish(*filling);
      filling = &chunks.emplace_back();
    }
  }
  closedir(dir);
  if (!filling->Names.empty()) publish(*filling);
  {
    std::lock_guard lock(feed.Lock);
    feed.Done = true;
  }
  feed.Published.notify_one();
  if (published != 0) statChunks(ctx, &chunks.front(), feed, failures);
  if (helper.joinable()) helper.join();

  entries.reserve(published);
  for (TNameChunk& chunk : chunks)
    entries.insert(entries.end(), std::make_move_iterator(chunk.Records.begin()),
                   std::make_move_iterator(chunk.Records.end()));
  if (failures.Count == 0) failures.FirstError = helperFailures.FirstError;
  failures.Count += helperFailures.Count;

  if (readError != 0)
    error = QStringLiteral("the listing broke off after %1 entries: ").arg(published) +
            toolkit::SystemErrorText(readError);
  if (failures.Count != 0) {
    if (!error.isEmpty()) error += QStringLiteral("; ");
    error +=
        QStringLiteral("%1 of %2 entries without their data: ").arg(failures.Count).arg(published) +
        toolkit::SystemErrorText(failures.FirstError);
  }
  return true;
}

constexpr const char* LocationAttributes =
    "standard::name,standard::display-name,standard::type,standard::size,standard::is-hidden,"
    "standard::is-symlink,time::modified,time::modified-usec,"
    "access::can-write";

std::shared_ptr<TItemIdData> locationRecord(GFile* file, GFileInfo* info) {
  auto rec = std::make_shared<TItemIdData>();
  rec->Native = false;
  rec->HasFindData = true;
  const char* name = g_file_info_get_name(info);
  rec->Name = name ? toolkit::DecodeFileName(name, strlen(name)) : QString();
  const char* display = g_file_info_get_display_name(info);
  if (display) rec->SetDisplayName(QString::fromUtf8(display));
  rec->SetFullPath(uriOf(file));
  const GFileType type = g_file_info_get_file_type(info);
  rec->Kind = (type == G_FILE_TYPE_DIRECTORY || type == G_FILE_TYPE_MOUNTABLE) ? TEntryKind::Folder
                                                                               : TEntryKind::File;
  rec->Size = rec->Kind == TEntryKind::File ? g_file_info_get_size(info) : 0;
  rec->Hidden = g_file_info_get_is_hidden(info);
  rec->Symlink = g_file_info_get_is_symlink(info);
  rec->Modified =
      qint64(g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED)) * 1000 +
      g_file_info_get_attribute_uint32(info, G_FILE_ATTRIBUTE_TIME_MODIFIED_USEC) / 1000;
  if (g_file_info_has_attribute(info, G_FILE_ATTRIBUTE_ACCESS_CAN_WRITE))
    rec->ReadOnly = !g_file_info_get_attribute_boolean(info, G_FILE_ATTRIBUTE_ACCESS_CAN_WRITE);
  return rec;
}

// The same contract as scanLocalFd, through GIO.
bool scanLocation(const QString& uri, std::vector<TItemIdList>& entries, QString& error) {
  entries.clear();
  error.clear();
  auto dir = toolkit::TGObjectPtr<GFile>::Adopt(g_file_new_for_uri(uri.toUtf8().constData()));
  TGError failure;
  auto enumerator = toolkit::TGObjectPtr<GFileEnumerator>::Adopt(
      g_file_enumerate_children(dir, LocationAttributes, G_FILE_QUERY_INFO_NONE,
                                toolkit::CurrentCancellable(), failure.out()));
  if (!enumerator) {
    error = failure.Message();
    return false;
  }
  for (;;) {
    GFileInfo* raw = nullptr;
    GFile* child = nullptr;
    if (!g_file_enumerator_iterate(enumerator, &raw, &child, toolkit::CurrentCancellable(),
                                   failure.out())) {
      // An error in the middle ends the listing; what was read so far stays.
      error = QStringLiteral("the listing broke off after %1 entries: ").arg(entries.size()) +
              failure.Message();
      break;
    }
    if (!raw) break;
    entries.push_back(locationRecord(child, raw));
  }
  return true;
}

}  // namespace

bool TEnumIdList::Next(TItemIdList& entry) {
  const bool folders = elFlags & SHCONTF_FOLDERS;
  const bool files = elFlags & SHCONTF_NONFOLDERS;
  const bool hidden = elFlags & SHCONTF_INCLUDEHIDDEN;
  while (elIndex < elListing->Entries.size()) {
    const TItemIdList& e = elListing->Entries[elIndex++];
    if (e->IsFolderLike() ? !folders : !files) continue;
    if (e->Hidden && !hidden) continue;
    entry = e;
    return true;
  }
  return false;
}

TShellFolder::TShellFolder(TKind kind, QString path) : sfKind(kind), sfPath(std::move(path)) {}

std::shared_ptr<const TFolderListing> TShellFolder::scan(QString& error) const {
  auto listing = std::make_shared<TFolderListing>();
  switch (sfKind) {
    case TKind::Computer:
      listing->Entries = listDrives();
      return listing;
    case TKind::Location:
      if (!scanLocation(sfPath, listing->Entries, listing->Error)) {
        error = listing->Error;
        return nullptr;
      }
      return listing;
    case TKind::Local:
      break;
  }
  const TFileHandle dfd(
      open(toolkit::EncodeFileName(sfPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dfd) {
    error = toolkit::SystemErrorText(errno);
    return nullptr;
  }
  struct stat st;
  TScanStamp stamp;
  if (fstat(dfd.get(), &st) == 0) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    stamp.Dev = st.st_dev;
    stamp.Ino = st.st_ino;
    stamp.MtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.CtimeNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.TakenNs = qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
    stamp.Taken = std::chrono::steady_clock::now();
    stamp.Reusable = stamp.TakenNs - std::max(stamp.MtimeNs, stamp.CtimeNs) > QuietBeforeScanNs;
    std::lock_guard<std::mutex> lock(sfLock);
    if (sfLastScan && sfLastStamp.Reusable && sfLastStamp.Dev == stamp.Dev &&
        sfLastStamp.Ino == stamp.Ino && sfLastStamp.MtimeNs == stamp.MtimeNs &&
        sfLastStamp.CtimeNs == stamp.CtimeNs && stamp.Taken - sfLastStamp.Taken < ScanReuseWindow)
      return sfLastScan;
  }
  if (!scanLocalFd(dfd.get(), sfPath, listing->Entries, listing->Error)) {
    error = listing->Error;
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(sfLock);
  if (listing->Complete()) {
    sfLastScan = listing;
    sfLastStamp = stamp;
  } else {
    sfLastScan.reset();
  }
  return listing;
}

std::unique_ptr<TEnumIdList> TShellFolder::EnumObjects(quint32 flags, QString* error) const {
  QString failure;
  auto listing = scan(failure);
  if (!listing) {
    toolkit::logLine(QStringLiteral("Cannot list \"") + sfPath + QStringLiteral("\": ") + failure);
    if (error) *error = failure;
    return nullptr;
  }
  if (!listing->Complete())
    toolkit::logLine(QStringLiteral("Listing of \"") + sfPath +
                     QStringLiteral("\" is incomplete: ") + listing->Error);
  if (error) *error = listing->Error;
  return std::make_unique<TEnumIdList>(std::move(listing), flags);
}

std::vector<TItemIdList> TShellFolder::EnumAll(quint32 flags, QString* error) const {
  std::vector<TItemIdList> out;
  auto list = EnumObjects(flags, error);
  if (!list) return out;
  TItemIdList e;
  while (list->Next(e)) out.push_back(std::move(e));
  return out;
}

TItemIdList TShellFolder::ParseDisplayName(const QString& name) const {
  if (name.isEmpty() || name.contains(QLatin1Char('/'))) return nullptr;
  switch (sfKind) {
    case TKind::Local:
      return localEntry(sfPath + name);
    case TKind::Location: {
      auto dir =
          toolkit::TGObjectPtr<GFile>::Adopt(g_file_new_for_uri(sfPath.toUtf8().constData()));
      const QByteArray bytes = toolkit::EncodeFileName(name);
      auto child = toolkit::TGObjectPtr<GFile>::Adopt(g_file_get_child(dir, bytes.constData()));
      auto info = toolkit::TGObjectPtr<GFileInfo>::Adopt(
          g_file_query_info(child, LocationAttributes, G_FILE_QUERY_INFO_NONE,
                            toolkit::CurrentCancellable(), nullptr));
      if (!info) return nullptr;
      return locationRecord(child, info);
    }
    case TKind::Computer:
      for (const TItemIdList& d : listDrives())
        if (d->Name == name || d->FullPath() == name) return d;
      return nullptr;
  }
  return nullptr;
}

bool scanLocalDirectory(const QString& dirPath, std::vector<TItemIdList>& entries, QString* error) {
  QString failure;
  const TFileHandle dfd(
      open(toolkit::EncodeFileName(dirPath).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  bool complete = false;
  if (!dfd) {
    entries.clear();
    failure = toolkit::SystemErrorText(errno);
  } else {
    complete = scanLocalFd(dfd.get(), dirPath, entries, failure) && failure.isEmpty();
  }
  if (error) *error = failure;
  return complete;
}

TItemIdList localRecordAt(int Dfd, const QString& DirPath, const char* Name, unsigned char Type) {
  static const std::unordered_set<std::string> noHiddenList;
  const TScanContext ctx{Dfd, DirPath, false, &noHiddenList};
  return makeRecord(ctx, Name, Type, nullptr);
}

TItemIdList localEntry(const QString& path) {
  QString dir = path;
  while (dir.size() > 1 && dir.endsWith(QLatin1Char('/'))) dir.chop(1);
  if (dir == QLatin1String("/")) {
    // The root has no parent to list it from.
    auto rec = std::make_shared<TItemIdData>();
    rec->Name = dir;
    rec->SetFullPath(dir);
    rec->Kind = TEntryKind::Folder;
    struct statx sx;
    if (statx(AT_FDCWD, "/", 0, StatxMask, &sx) == 0) {
      rec->HasFindData = true;
      rec->Modified = msecs(sx.stx_mtime);
      rec->ReadOnly = !writeAccess().CanWrite(sx.stx_uid, sx.stx_gid, sx.stx_mode);
    }
    return rec;
  }
  const qsizetype slash = dir.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return nullptr;
  const QString parent = dir.left(slash + 1);
  const QByteArray name = toolkit::EncodeFileName(dir.mid(slash + 1));
  const TFileHandle dfd(
      open(toolkit::EncodeFileName(parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dfd) return nullptr;
  struct statvfs vfs;
  const bool readOnlyVolume = fstatvfs(dfd.get(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
  const auto hidden = readHiddenList(dfd.get());
  const TScanContext ctx{dfd.get(), parent, readOnlyVolume, &hidden};
  struct stat lst;
  const bool isLink =
      fstatat(dfd.get(), name.constData(), &lst, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(lst.st_mode);
  // One entry asked for by name: without its data it is still the entry.
  return makeRecord(ctx, name.constData(), isLink ? DT_LNK : DT_UNKNOWN, nullptr);
}

std::vector<TItemIdList> localEntries(const QString& dirPath,
                                      const std::vector<QByteArray>& names) {
  std::vector<TItemIdList> out(names.size());
  if (names.empty()) return out;
  QString parent = dirPath;
  if (!parent.endsWith(QLatin1Char('/'))) parent += QLatin1Char('/');
  const TFileHandle dfd(
      open(toolkit::EncodeFileName(parent).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!dfd) return out;
  struct statvfs vfs;
  const bool readOnlyVolume = fstatvfs(dfd.get(), &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
  const auto hidden = readHiddenList(dfd.get());
  const TScanContext ctx{dfd.get(), parent, readOnlyVolume, &hidden};
  for (size_t i = 0; i < names.size(); ++i) {
    const QByteArray& name = names[i];
    if (name.isEmpty() || name.contains('/')) continue;
    struct stat lst;
    const bool isLink = fstatat(dfd.get(), name.constData(), &lst, AT_SYMLINK_NOFOLLOW) == 0 &&
                        S_ISLNK(lst.st_mode);
    out[i] = makeRecord(ctx, name.constData(), isLink ? DT_LNK : DT_UNKNOWN, nullptr);
  }
  return out;
}

}  // namespace dizad::shell
