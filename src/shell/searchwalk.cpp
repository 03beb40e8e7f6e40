#include "shell/searchwalk.h"

#include "shell/shellfolder.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/namefold.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QElapsedTimer>
#include <cstring>
#include <string>

namespace dizad::shell {

namespace {

// Directories deeper than this are not entered: each level keeps one
// descriptor open, and a tree this deep is a mistake, not a library.
constexpr int MaxDepth = 256;
// Cancel is looked at after this many entries of one directory.
constexpr quint64 CancelEvery = 512;

inline unsigned char lowerAscii(unsigned char c) {
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

// Folded needle in both forms: bytes for ASCII names, the matcher for the rest.
class TNeedle {
 public:
  explicit TNeedle(const QString& Text) : nlMatcher(Text) {
    const QString& folded = nlMatcher.Needle();
    nlAscii = true;
    for (QChar c : folded)
      if (c.unicode() >= 0x80) nlAscii = false;
    if (nlAscii) nlBytes = folded.toLatin1().toStdString();
  }
  bool Empty() const { return nlMatcher.Empty(); }

  bool Matches(const char* Name, size_t Length) const {
    const unsigned char* n = reinterpret_cast<const unsigned char*>(Name);
    bool ascii = true;
    for (size_t i = 0; i < Length; ++i)
      if (n[i] >= 0x80) {
        ascii = false;
        break;
      }
    if (ascii) {
      // Without other letters in the name, a needle with some cannot match.
      if (!nlAscii) return false;
      return containsAscii(n, Length);
    }
    // Accented or other letters: decoded and folded, this name only.
    const QString decoded = toolkit::DecodeFileName(Name, Length);
    return nlMatcher.Matches(toolkit::FoldName(decoded));
  }

 private:
  bool containsAscii(const unsigned char* Name, size_t Length) const {
    const size_t m = nlBytes.size();
    if (m > Length) return false;
    const unsigned char first = static_cast<unsigned char>(nlBytes[0]);
    for (size_t i = 0; i + m <= Length; ++i) {
      if (lowerAscii(Name[i]) != first) continue;
      size_t k = 1;
      while (k < m && lowerAscii(Name[i + k]) == static_cast<unsigned char>(nlBytes[k])) ++k;
      if (k == m) return true;
    }
    return false;
  }

  toolkit::TNameMatcher nlMatcher;
  std::string nlBytes;
  bool nlAscii = true;
};

class TWalker {
 public:
  TWalker(const TSearchOptions& Options, const std::atomic<bool>& Cancel,
          const std::function<void(std::vector<TItemIdList>&&)>& Deliver)
      : swOptions(Options), swCancel(Cancel), swDeliver(Deliver), swNeedle(Options.Text) {}

  TSearchOutcome Run() {
    swClock.start();
    QString root = swOptions.Root;
    if (!root.endsWith(QLatin1Char('/'))) root += QLatin1Char('/');
    const QByteArray bytes = toolkit::LocalPathBytes(root);
    toolkit::TFileHandle fd(
        open(bytes.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    struct stat st {};
    if (!fd || fstat(fd.get(), &st) != 0) {
      swOut.RootUnreadable = true;
      swOut.Unreadable = 1;
      return swOut;
    }
    if (swNeedle.Empty()) return swOut;
    swRootDev = st.st_dev;
    std::string path(bytes.constData(), size_t(bytes.size()));
    Walk(fd.release(), path, 0);
    Flush(true);
    swOut.Cancelled = Cancelled();
    return swOut;
  }

 private:
  bool Cancelled() const { return swCancel.load(std::memory_order_relaxed); }

  // Lists the directory open on Fd (taken over: closed here), hands over its
  // matches, then enters its sub-directories. Path is its path in bytes,
  // with a trailing "/".
  void Walk(int Fd, std::string& Path, int Depth) {
    if (Cancelled()) {
      close(Fd);
      return;
    }
    DIR* dir = fdopendir(Fd);
    if (!dir) {
      close(Fd);
      ++swOut.Unreadable;
      return;
    }
    ++swOut.Folders;
    const int dfd = dirfd(dir);
    // Sub-directory names, packed, entered after this directory's matches
    // went out: the results of one folder arrive together.
    std::string subdirs;
    QString dirPath;  // made on the first match only
    quint64 seen = 0;
    bool broken = false;
    for (;;) {
      errno = 0;
      const dirent* d = readdir(dir);
      if (!d) {
        broken = errno != 0;
        break;
      }
      const char* n = d->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      const size_t length = strlen(n);
      ++swOut.Entries;
      unsigned char type = d->d_type;
      if (type == DT_UNKNOWN) {
        // A file system without types in its listing: asked, never followed.
        struct stat st {};
        if (fstatat(dfd, n, &st, AT_SYMLINK_NOFOLLOW) == 0)
          type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
      }
      if (type == DT_DIR) subdirs.append(n, length + 1);
      if (swNeedle.Matches(n, length)) {
        if (dirPath.isNull()) dirPath = toolkit::DecodeFileName(Path.data(), Path.size());
        if (TItemIdList rec = localRecordAt(dfd, dirPath, n, type)) {
          swBatch.push_back(std::move(rec));
          ++swOut.Matches;
        }
      }
      if ((++seen % CancelEvery) == 0 && Cancelled()) break;
    }
    if (broken) ++swOut.Unreadable;
    Flush(false);
    const size_t pathLength = Path.size();
    for (size_t at = 0; at < subdirs.size() && !Cancelled();) {
      const char* name = subdirs.data() + at;
      const size_t length = strlen(name);
      at += length + 1;
      if (Depth + 1 >= MaxDepth) {
        ++swOut.Unreadable;
        continue;
      }
      // O_NOFOLLOW: a name that became a link since the listing is not entered.
      const int child =
          openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (child < 0) {
        if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) ++swOut.Unreadable;
        continue;
      }
      if (!swOptions.CrossDevices) {
        struct stat st {};
        if (fstat(child, &st) != 0 || st.st_dev != swRootDev) {
          ++swOut.OtherDevices;
          close(child);
          continue;
        }
      }
      Path.append(name, length);
      Path.push_back('/');
      Walk(child, Path, Depth + 1);
      Path.resize(pathLength);
    }
    closedir(dir);
  }

  // Hands the batch over: the first match at once, then every BatchMs.
  void Flush(bool Last) {
    if (swBatch.empty()) return;
    const qint64 now = swClock.elapsed();
    if (!Last && swDelivered && now - swLastFlush < swOptions.BatchMs) return;
    swDelivered = true;
    swLastFlush = now;
    std::vector<TItemIdList> batch;
    batch.swap(swBatch);
    swDeliver(std::move(batch));
  }

  const TSearchOptions& swOptions;
  const std::atomic<bool>& swCancel;
  const std::function<void(std::vector<TItemIdList>&&)>& swDeliver;
  TNeedle swNeedle;
  TSearchOutcome swOut;
  dev_t swRootDev = 0;
  std::vector<TItemIdList> swBatch;
  QElapsedTimer swClock;
  qint64 swLastFlush = 0;
  bool swDelivered = false;
};

}  // namespace

TSearchOutcome searchTree(const TSearchOptions& Options, const std::atomic<bool>& Cancel,
                          const std::function<void(std::vector<TItemIdList>&&)>& Deliver) {
  return TWalker(Options, Cancel, Deliver).Run();
}

}  // namespace dizad::shell
