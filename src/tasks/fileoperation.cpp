#include "tasks/fileoperation.h"

#include "tasks/copyengine.h"
#include "toolkit/cancel.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/gobjectptr.h"
#include "toolkit/memo.h"
#include "toolkit/question.h"
#include "toolkit/sync.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFileInfo>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace dizad::tasks {

namespace {

using TClock = std::chrono::steady_clock;

std::atomic<quint64> nextId{1};

// The failures kept by name; past that they are only counted.
constexpr size_t keptFailures = 200;
constexpr auto progressEvery = std::chrono::milliseconds(100);
constexpr auto speedWindow = std::chrono::seconds(3);

QString errorText(int err) {
  char buf[256];
  return QString::fromLocal8Bit(strerror_r(err, buf, sizeof buf));
}

QString quoted(const QString& name) {
  return QStringLiteral("“") + toolkit::PrintableFileName(name) + QStringLiteral("”");
}

QString baseName(const QString& path) {
  QString p = path;
  while (p.size() > 1 && p.endsWith(QLatin1Char('/'))) p.chop(1);
  if (p == QLatin1String("/")) return p;
  const qsizetype slash = p.lastIndexOf(QLatin1Char('/'));
  return slash < 0 ? p : p.mid(slash + 1);
}

std::string lastPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A path without trailing slashes, split in its folder and its name.
bool splitPath(QByteArray path, QByteArray& dir, std::string& name) {
  while (path.size() > 1 && path.endsWith('/')) path.chop(1);
  const qsizetype slash = path.lastIndexOf('/');
  if (slash < 0 || path == "/") return false;
  dir = slash == 0 ? QByteArray("/") : path.left(slash);
  name = path.mid(slash + 1).toStdString();
  return !name.empty() && name != "." && name != "..";
}

// The name "Keep Both" gives: "photo 2.jpg", "Docs 2", counting on from a
// number the name already ends with ("photo 2.jpg" gives "photo 3.jpg").
std::string numberedName(const std::string& name, bool isDir, int n) {
  std::string stem = name, ext;
  if (!isDir) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    }
  }
  return stem + " " + std::to_string(n) + ext;
}

std::string freeName(int dirFd, const std::string& name, bool isDir) {
  std::string stem = name, ext;
  if (!isDir) {
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0 && dot + 1 < name.size()) {
      stem = name.substr(0, dot);
      ext = name.substr(dot);
    }
  }
  int n = 2;
  // "photo 2" goes on as "photo 3", not "photo 2 2".
  const size_t space = stem.rfind(' ');
  if (space != std::string::npos && space + 1 < stem.size() && space > 0 &&
      stem.find_first_not_of("0123456789", space + 1) == std::string::npos &&
      stem.size() - space - 1 < 9) {
    n = std::stoi(stem.substr(space + 1)) + 1;
    stem = stem.substr(0, space);
  }
  for (;; ++n) {
    const std::string candidate = numberedName(stem + ext, isDir, n);
    struct stat st;
    if (fstatat(dirFd, candidate.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT)
      return candidate;
  }
}

// The process's umask, read without changing it (umask() would, for a
// moment, for every thread); -1 when it cannot be told.
int processUmask() {
  static const int mask = [] {
    FILE* f = fopen("/proc/self/status", "re");
    if (!f) return -1;
    char line[256];
    int found = -1;
    while (fgets(line, sizeof line, f))
      if (strncmp(line, "Umask:", 6) == 0) found = int(strtol(line + 6, nullptr, 8));
    fclose(f);
    return found;
  }();
  return mask;
}

// The folder of the sources, opened once while they share it (a selection
// usually does).
struct TParentDir {
  QByteArray Path;
  toolkit::TFileHandle Fd;
  struct stat St {};

  // Opens the folder of Source (unless open already) and gives the name in it.
  bool Open(const QByteArray& Source, std::string& Name) {
    QByteArray dir;
    if (Source.isEmpty() || !splitPath(Source, dir, Name)) {
      errno = EINVAL;
      return false;
    }
    if (Fd && dir == Path) return true;
    Path = dir;
    Fd.reset(open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return Fd && fstat(Fd.get(), &St) == 0;
  }
};

bool sameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The waiting state of one question, shared with the answer: an answer that
// comes after the operation went finds it still there.
struct TAskState {
  std::mutex Lock;
  std::condition_variable Cond;
  bool Answered = false;  // guarded by Lock
  toolkit::TAnswer Answer;
};

// What an operation shares with the thread that runs it.
struct TOpShared {
  // Any thread.
  std::atomic<int> State{static_cast<int>(TOpState::Waiting)};
  std::atomic<bool> CancelFlag{false};
  std::atomic<bool> PauseFlag{false};
  toolkit::TCancel GioCancel;

  mutable std::mutex Lock;
  std::condition_variable PauseCond;  // with Lock
  TOpProgress Progress;               // guarded by Lock
  std::shared_ptr<TAskState> Asking;  // guarded by Lock: the question waited on

  // Written by the running thread; read on the GUI thread from OnFinished on
  // (the finishing hand-over orders them).
  std::vector<TOpDone> Done;
  std::vector<TOpFailure> Failures;
  qint64 FailureCount = 0;

  // Dropped when the operation goes (GUI thread): a posted event finds out.
  std::shared_ptr<char> Alive = std::make_shared<char>(0);
};

enum class TResult { Done, Skipped, Cancelled };
enum class TConflictChoice { Replace, Skip, KeepBoth, Cancel };
enum class TErrorChoice { Retry, Skip, Cancel };

// One run of an operation, on its thread.
class TRunner {
 public:
  TRunner(TFileOperation* Op, TOpShared& Impl) : Op(Op), I(Impl) {
    std::random_device rd;
    Rng.seed((uint64_t(rd()) << 32) ^ rd() ^ Op->Id());
  }

  void Run();

 private:
  // Shared state
  TFileOperation* const Op;
  TOpShared& I;

  // Counting, on the counting thread only
  qint64 FilesTotal = 0, BytesTotal = 0;
  // Progress, this thread only until published
  qint64 FilesDone = 0, BytesDone = 0;
  TClock::time_point NextPost{};
  struct TSample {
    TClock::time_point At;
    qint64 Bytes, Files;
  };
  std::deque<TSample> Samples;  // the speed's window, a few seconds of ticks
  std::string Cur;              // the path worked on, bytes

  std::mt19937_64 Rng;
  TDataCopier Copier;
  std::optional<TConflictChoice> ConflictAll;
  std::optional<TErrorChoice> ErrorAll;
  std::optional<bool> DeleteAll;  // for items the trash does not take
  bool MoveMode = false;          // copy then remove the sources (a move across devices)
  dev_t TargetDev = 0;
  // A file is written unnamed (O_TMPFILE) and linked into place, cheaper
  // than a hidden name and a rename, and a kill leaves nothing. Off once the
  // file system or the kernel refuses it; the hidden name is the fallback.
  bool Unnamed = !NoUnnamedFilesForTests.load();
  // Linking by descriptor needs a recent kernel (or the capability) for
  // AT_EMPTY_PATH; older ones link through /proc/self/fd.
  bool LinkByProc = false;
  const int Umask = processUmask();

  bool Cancelled() const { return I.CancelFlag.load(std::memory_order_relaxed); }
  bool Checkpoint();
  void Tick(bool force = false);
  // Gives the unnamed file Fd the name Name in Dir: 0, or the errno
  // (EEXIST when the name is taken). ENOTSUP when it cannot be linked here
  // at all: Unnamed is then off and the file is to be written again, named.
  int LinkUnnamed(int Fd, int Dir, const std::string& Name);
  void Post(void (*fn)(TFileOperation*));
  void Fail(const std::string& path, const QString& reason);
  // The user's answer (the cancel choice once cancelled), never out of range.
  toolkit::TAnswer Ask(toolkit::TQuestion q);
  TErrorChoice AskError(const std::string& path, int err);
  TConflictChoice AskConflict(const std::string& name, bool canReplace);
  QString TargetShown() const { return baseName(Op->TargetDir()); }

  void Count(int dirFd, const char* name, bool stats);
  void CountSources();

  TResult CopyEntry(int srcDir, const std::string& name, int dstDir, std::string& dstName,
                    bool checkConflict, bool alwaysKeepBoth = false,
                    unsigned char type = DT_UNKNOWN);
  TResult CopyDir(int srcDir, const std::string& name, int dstDir, const std::string& dstName,
                  const struct stat& st, bool merge);
  // Stat: st holds what the entry is; otherwise the listing said a regular
  // file and the opened file's own stat is taken.
  TResult CopyFile(int srcDir, const std::string& name, int dstDir, const std::string& dstName,
                   const struct stat& st, bool replace, bool statKnown = true);
  TResult MoveEntry(int srcDir, const std::string& name, int dstDir, std::string& dstName);
  TResult DeleteEntry(int dirFd, const std::string& name);
  TResult TrashItem(const QString& source);
  QString FindInTrash(const QString& path, const struct stat& st);

  void RunCopyMove();
  void RunDelete();
  // Opens the folder Source (Local: its bytes) lies in and gives its name
  // there; a failure is recorded and false returned.
  bool OpenSource(TParentDir& Dir, const QString& Source, const QByteArray& Local,
                  std::string& Name);
  void RunTrash();
};

bool TRunner::Checkpoint() {
  if (Cancelled()) return false;
  if (!I.PauseFlag.load(std::memory_order_relaxed)) return true;
  {
    std::unique_lock<std::mutex> lock(I.Lock);
    if (!I.PauseFlag || I.CancelFlag) return !I.CancelFlag;
    I.State = static_cast<int>(TOpState::Paused);
  }
  Post([](TFileOperation* op) { op->OnStateChanged.Emit(op); });
  {
    std::unique_lock<std::mutex> lock(I.Lock);
    I.PauseCond.wait(lock, [&] { return !I.PauseFlag || I.CancelFlag; });
    I.State = static_cast<int>(TOpState::Running);
  }
  Post([](TFileOperation* op) { op->OnStateChanged.Emit(op); });
  Samples.clear();  // a pause is no slow copy
  return !Cancelled();
}

void TRunner::Post(void (*fn)(TFileOperation*)) {
  std::weak_ptr<char> alive = I.Alive;
  TFileOperation* op = Op;
  toolkit::QueueFromDetached([alive, op, fn] {
    if (alive.lock()) fn(op);
  });
}

void TRunner::Tick(bool force) {
  const TClock::time_point now = TClock::now();
  if (!force && now < NextPost) return;
  NextPost = now + progressEvery;
  Samples.push_back({now, BytesDone, FilesDone});
  while (Samples.size() > 2 && now - Samples.front().At > speedWindow) Samples.pop_front();
  double bytesPerSec = 0, filesPerSec = 0;
  if (Samples.size() >= 2) {
    const double secs =
        std::chrono::duration<double>(Samples.back().At - Samples.front().At).count();
    if (secs > 0.05) {
      bytesPerSec = double(Samples.back().Bytes - Samples.front().Bytes) / secs;
      filesPerSec = double(Samples.back().Files - Samples.front().Files) / secs;
    }
  }
  {
    std::lock_guard<std::mutex> lock(I.Lock);
    TOpProgress& p = I.Progress;
    p.FilesDone = FilesDone;
    p.BytesDone = BytesDone;
    p.BytesPerSecond = bytesPerSec;
    // By the bytes where there are bytes to copy, else by the files (a
    // delete, a tree of empty files).
    if (p.BytesTotal > 0 && bytesPerSec > 0)
      p.MsLeft = qint64(double(std::max<qint64>(0, p.BytesTotal - BytesDone)) / bytesPerSec * 1000);
    else if (p.FilesTotal > 0 && filesPerSec > 0)
      p.MsLeft = qint64(double(std::max<qint64>(0, p.FilesTotal - FilesDone)) / filesPerSec * 1000);
    else
      p.MsLeft = -1;
    p.Current = toolkit::DecodeFileName(Cur.data(), qsizetype(Cur.size()));
  }
  Post([](TFileOperation* op) { op->OnProgress.Emit(op); });
}

void TRunner::Fail(const std::string& path, const QString& reason) {
  ++I.FailureCount;
  if (I.Failures.size() < keptFailures)
    I.Failures.push_back({toolkit::DecodeFileName(path.data(), qsizetype(path.size())), reason});
}

toolkit::TAnswer TRunner::Ask(toolkit::TQuestion q) {
  q.Operation = Op->Id();
  auto state = std::make_shared<TAskState>();
  {
    std::lock_guard<std::mutex> lock(I.Lock);
    if (I.CancelFlag) return {q.CancelChoice, false};
    I.Asking = state;
  }
  toolkit::AskUser(q, [state](const toolkit::TAnswer& answer) {
    std::lock_guard<std::mutex> lock(state->Lock);
    state->Answered = true;
    state->Answer = answer;
    state->Cond.notify_all();
  });
  toolkit::TAnswer answer{q.CancelChoice, false};
  {
    std::unique_lock<std::mutex> lock(state->Lock);
    state->Cond.wait(lock, [&] { return state->Answered || Cancelled(); });
    if (state->Answered) answer = state->Answer;
  }
  {
    std::lock_guard<std::mutex> lock(I.Lock);
    I.Asking.reset();
  }
  if (Cancelled()) return {q.CancelChoice, false};
  if (answer.Choice < 0 || answer.Choice >= q.Choices.size()) answer.Choice = q.CancelChoice;
  return answer;
}

QString opVerb(TOpKind kind) {
  switch (kind) {
    case TOpKind::Copy:
      return QStringLiteral("copied");
    case TOpKind::Move:
      return QStringLiteral("moved");
    case TOpKind::Trash:
      return QStringLiteral("moved to the trash");
    case TOpKind::Delete:
      return QStringLiteral("deleted");
  }
  return {};
}

TErrorChoice TRunner::AskError(const std::string& path, int err) {
  if (err == ECANCELED || Cancelled()) return TErrorChoice::Cancel;
  if (ErrorAll) return *ErrorAll;
  toolkit::TQuestion q;
  const QString name = toolkit::DecodeFileName(lastPart(path).c_str(), -1);
  q.Text = QStringLiteral("%1 could not be %2: %3.")
               .arg(quoted(name), opVerb(Op->Kind()), errorText(err));
  q.Choices = {QStringLiteral("Retry"), QStringLiteral("Skip"), QStringLiteral("Cancel")};
  q.CancelChoice = 2;
  q.DefaultChoice = 0;
  q.OfferForAll = true;
  const auto [c, all] = Ask(q);
  const TErrorChoice choice = c == 0   ? TErrorChoice::Retry
                              : c == 1 ? TErrorChoice::Skip
                                       : TErrorChoice::Cancel;
  // "Retry for all" would loop on a file that keeps failing: only a skip
  // holds for the rest.
  if (all && choice == TErrorChoice::Skip) ErrorAll = choice;
  if (choice == TErrorChoice::Cancel) I.CancelFlag = true;
  return choice;
}

TConflictChoice TRunner::AskConflict(const std::string& name, bool canReplace) {
  if (ConflictAll) {
    if (*ConflictAll != TConflictChoice::Replace || canReplace) return *ConflictAll;
  }
  toolkit::TQuestion q;
  q.Text = QStringLiteral("%1 already exists in %2.")
               .arg(quoted(toolkit::DecodeFileName(name.c_str(), -1)),
                    toolkit::PrintableFileName(TargetShown()));
  std::vector<TConflictChoice> map;
  if (canReplace) {
    q.Choices << QStringLiteral("Replace");
    map.push_back(TConflictChoice::Replace);
  } else {
    q.Text += QStringLiteral(" A folder and a file cannot replace each other.");
  }
  q.Choices << QStringLiteral("Skip") << QStringLiteral("Keep Both") << QStringLiteral("Cancel");
  map.insert(map.end(),
             {TConflictChoice::Skip, TConflictChoice::KeepBoth, TConflictChoice::Cancel});
  q.CancelChoice = int(map.size()) - 1;
  q.DefaultChoice = int(map.size()) - 2;
  q.OfferForAll = true;
  const auto [c, all] = Ask(q);
  const TConflictChoice choice = map[size_t(c)];
  if (all && choice != TConflictChoice::Cancel) ConflictAll = choice;
  if (choice == TConflictChoice::Cancel) I.CancelFlag = true;
  return choice;
}

// --- Counting ---------------------------------------------------------------

void TRunner::Count(int dirFd, const char* name, bool stats) {
  if (Cancelled()) return;
  struct stat st;
  if (fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
    ++FilesTotal;  // it will fail and be counted then
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    ++FilesTotal;
    if (S_ISREG(st.st_mode)) BytesTotal += st.st_size;
    return;
  }
  const int fd = openat(dirFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return;
  DIR* dir = fdopendir(fd);
  if (!dir) {
    close(fd);
    return;
  }
  while (dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    if (Cancelled()) break;
    if (e->d_type == DT_DIR || e->d_type == DT_UNKNOWN || (stats && e->d_type == DT_REG)) {
      Count(fd, n, stats);
    } else {
      ++FilesTotal;
    }
  }
  closedir(dir);
}

void TRunner::CountSources() {
  const bool stats = Op->Kind() == TOpKind::Copy || Op->Kind() == TOpKind::Move;
  struct stat target {};
  const bool haveTarget = Op->Kind() == TOpKind::Move &&
                          stat(toolkit::LocalPathBytes(Op->TargetDir()).constData(), &target) == 0;
  // A move within one file system is a rename per item, whatever it holds:
  // its folder's device tells, one stat per folder of the sources.
  QByteArray lastParent;
  bool lastSameDevice = false;
  for (const QString& source : Op->Sources()) {
    if (Cancelled()) break;
    const QByteArray path = toolkit::LocalPathBytes(source);
    bool oneStep = Op->Kind() == TOpKind::Trash || path.isEmpty();
    if (!oneStep && haveTarget) {
      QByteArray parent;
      std::string name;
      if (splitPath(path, parent, name)) {
        if (parent != lastParent) {
          struct stat st;
          lastParent = parent;
          lastSameDevice = stat(parent.constData(), &st) == 0 && st.st_dev == target.st_dev;
        }
        oneStep = lastSameDevice;
      }
    }
    if (oneStep) {
      ++FilesTotal;
      continue;
    }
    Count(AT_FDCWD, path.constData(), stats);
  }
  std::lock_guard<std::mutex> lock(I.Lock);
  I.Progress.FilesTotal = FilesTotal;
  I.Progress.BytesTotal = stats ? BytesTotal : 0;
}

// --- Copying ----------------------------------------------------------------

TResult TRunner::CopyEntry(int srcDir, const std::string& name, int dstDir, std::string& dstName,
                           bool checkConflict, bool alwaysKeepBoth, unsigned char type) {
  const size_t curLen = Cur.size();
  struct stat st {};
  if (type == DT_REG && !checkConflict && !alwaysKeepBoth) {
    // A new folder has no conflicts, and the file's own stat comes with its
    // opening: one lookup less per file.
    st.st_mode = S_IFREG;
    return CopyFile(srcDir, name, dstDir, dstName, st, false, false);
  }
  for (;;) {
    if (fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) break;
    const int err = errno;
    const TErrorChoice c = AskError(Cur, err);
    if (c == TErrorChoice::Retry) continue;
    if (c == TErrorChoice::Skip) Fail(Cur, errorText(err));
    return c == TErrorChoice::Skip ? TResult::Skipped : TResult::Cancelled;
  }
  const bool isDir = S_ISDIR(st.st_mode);
  bool replace = false, merge = false;
  if (alwaysKeepBoth) {
    dstName = freeName(dstDir, dstName, isDir);
  } else if (checkConflict) {
    struct stat there;
    if (fstatat(dstDir, dstName.c_str(), &there, AT_SYMLINK_NOFOLLOW) == 0) {
      if (sameFile(there, st)) {
        // The item itself (copied onto its own place): a copy beside it.
        dstName = freeName(dstDir, dstName, isDir);
      } else if (isDir && S_ISDIR(there.st_mode)) {
        merge = true;  // its files then ask one by one
      } else {
        const bool canReplace = !isDir && !S_ISDIR(there.st_mode);
        switch (AskConflict(dstName, canReplace)) {
          case TConflictChoice::Replace:
            replace = true;
            break;
          case TConflictChoice::Skip:
            ++FilesDone;
            return TResult::Skipped;
          case TConflictChoice::KeepBoth:
            dstName = freeName(dstDir, dstName, isDir);
            break;
          case TConflictChoice::Cancel:
            return TResult::Cancelled;
        }
      }
    }
  }
  TResult r;
  if (isDir) {
    r = CopyDir(srcDir, name, dstDir, dstName, st, merge);
  } else {
    r = CopyFile(srcDir, name, dstDir, dstName, st, replace);
  }
  Cur.resize(curLen);
  return r;
}

TResult TRunner::CopyDir(int srcDir, const std::string& name, int dstDir,
                         const std::string& dstName, const struct stat& st, bool merge) {
  bool created = false;
  for (;;) {
    if (merge || mkdirat(dstDir, dstName.c_str(), 0700) == 0) {
      created = !merge;
      break;
    }
    const int err = errno;
    const TErrorChoice c = AskError(Cur, err);
    if (c == TErrorChoice::Retry) continue;
    if (c == TErrorChoice::Skip) Fail(Cur, errorText(err));
    return c == TErrorChoice::Skip ? TResult::Skipped : TResult::Cancelled;
  }
  toolkit::TFileHandle out, in;
  DIR* dir = nullptr;
  for (;;) {
    out.reset(openat(dstDir, dstName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    in.reset(out ? openat(srcDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                 : -1);
    dir = in ? fdopendir(in.get()) : nullptr;
    if (dir) break;
    const int err = errno;
    const TErrorChoice c = AskError(Cur, err);
    if (c == TErrorChoice::Retry) continue;
    if (c == TErrorChoice::Skip) Fail(Cur, errorText(err));
    if (created) unlinkat(dstDir, dstName.c_str(), AT_REMOVEDIR);
    return c == TErrorChoice::Skip ? TResult::Skipped : TResult::Cancelled;
  }
  const int inFd = in.release();  // the DIR owns it now
  TResult result = TResult::Done;
  const size_t curLen = Cur.size();
  std::string childName;
  while (dirent* e = readdir(dir)) {
    const char* n = e->d_name;
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    if (!Checkpoint()) {
      result = TResult::Cancelled;
      break;
    }
    Cur.append("/").append(n);
    childName.assign(n);
    std::string target = childName;
    const TResult r = CopyEntry(inFd, childName, out.get(), target, !created, false, e->d_type);
    Cur.resize(curLen);
    if (r == TResult::Cancelled) {
      result = TResult::Cancelled;
      break;
    }
  }
  closedir(dir);
  if (result == TResult::Cancelled) {
    // What the cancel leaves empty of the folders we made goes too.
    if (created) unlinkat(dstDir, dstName.c_str(), AT_REMOVEDIR);
    return result;
  }
  if (created) {
    fchmod(out.get(), st.st_mode & 07777);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    futimens(out.get(), times);
  }
  if (MoveMode) unlinkat(srcDir, name.c_str(), AT_REMOVEDIR);  // fails when something stayed
  return result;
}

TResult TRunner::CopyFile(int srcDir, const std::string& name, int dstDir,
                          const std::string& dstName, const struct stat& st0, bool replace,
                          bool statKnown) {
  struct stat st = st0;
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    Fail(Cur, QStringLiteral("Not a regular file, folder or link: skipped"));
    ++FilesDone;
    return TResult::Skipped;
  }
  for (;;) {
    if (!Checkpoint()) return TResult::Cancelled;
    std::string temp;
    int err = 0;
    bool placed = false;  // under its real name already (linked)
    bool taken = false;   // the real name was made meanwhile by someone else
    if (S_ISLNK(st.st_mode)) {
      std::vector<char> link(size_t(std::max<off_t>(st.st_size, 255)) + 2);
      const ssize_t n = readlinkat(srcDir, name.c_str(), link.data(), link.size() - 1);
      if (n < 0) {
        err = errno;
      } else {
        link[size_t(n)] = 0;
        for (int tries = 0; tries < 100; ++tries) {
          temp = TemporaryName(dstName, Rng());
          if (symlinkat(link.data(), dstDir, temp.c_str()) == 0) break;
          err = errno;
          temp.clear();
          if (err != EEXIST) break;
        }
        if (!temp.empty()) {
          err = 0;
          const struct timespec times[2] = {st.st_atim, st.st_mtim};
          utimensat(dstDir, temp.c_str(), times, AT_SYMLINK_NOFOLLOW);
        }
      }
    } else {
      // Not blocking: a FIFO put in the file's place must not hang the open.
      toolkit::TFileHandle in(
          openat(srcDir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
      struct stat now;
      if (!in) {
        err = errno;
        if (!statKnown && err == ELOOP) {
          // A link now, where the listing saw a file: looked at afresh.
          std::string again = dstName;
          return CopyEntry(srcDir, name, dstDir, again, false, false, DT_UNKNOWN);
        }
      } else if (fstat(in.get(), &now) != 0) {
        err = errno;
      } else if (!S_ISREG(now.st_mode)) {
        Fail(Cur, QStringLiteral("Not a regular file, folder or link: skipped"));
        ++FilesDone;
        return TResult::Skipped;
      } else {
        st = now;  // what is read, not what was counted
        statKnown = true;
        toolkit::TFileHandle out;
        if (Unnamed && !replace) {
          out.reset(openat(dstDir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, st.st_mode & 0777));
          // Refused by the file system (or an old kernel): named from now
          // on. Any other error the named way meets and reports in its turn.
          if (!out && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) Unnamed = false;
        }
        const bool unnamed = bool(out);
        for (int tries = 0; tries < 100 && !unnamed; ++tries) {
          temp = TemporaryName(dstName, Rng());
          out.reset(openat(dstDir, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                           st.st_mode & 0777));
          if (out) break;
          err = errno;
          temp.clear();
          if (err != EEXIST) break;
        }
        if (out) {
          err = 0;
          const qint64 before = BytesDone;
          err = Copier.Copy(in.get(), out.get(), st.st_size, st.st_blocks, st.st_dev, TargetDev,
                            [this](int64_t n) {
                              BytesDone += n;
                              Tick();
                              return Checkpoint();
                            });
          // The mode the file was made with is the source's less the umask:
          // most files need no change.
          const mode_t want = st.st_mode & 07777;
          if (!err && (Umask < 0 || want != (want & 0777 & ~mode_t(Umask))) &&
              fchmod(out.get(), want) != 0)
            err = errno;
          if (!err) {
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            if (futimens(out.get(), times) != 0) err = errno;
          }
          if (!err && unnamed) {
            err = LinkUnnamed(out.get(), dstDir, dstName);
            if (err == ENOTSUP) {
              BytesDone = before;
              continue;  // written again, under a hidden name
            }
            placed = !err;
            taken = err == EEXIST;
          }
          if (!err && close(out.release()) != 0) {
            err = errno;
            if (placed) unlinkat(dstDir, dstName.c_str(), 0);  // ours, just linked
            placed = false;
          }
          if (err) BytesDone = before;
        }
      }
    }
    if (!err && !placed) {
      const int flags = replace ? 0 : RENAME_NOREPLACE;
      if (renameat2(dstDir, temp.c_str(), dstDir, dstName.c_str(), unsigned(flags)) != 0) {
        err = errno;
        taken = err == EEXIST;
      }
    }
    if (taken) {
      // Made meanwhile by someone else: never overwritten unasked.
      if (!temp.empty()) unlinkat(dstDir, temp.c_str(), 0);
      temp.clear();
      const TConflictChoice c = AskConflict(dstName, true);
      if (c == TConflictChoice::Cancel) return TResult::Cancelled;
      if (c == TConflictChoice::Skip) {
        ++FilesDone;
        return TResult::Skipped;
      }
      if (c == TConflictChoice::Replace) replace = true;
      if (c == TConflictChoice::KeepBoth) {
        std::string other = freeName(dstDir, dstName, false);
        return CopyFile(srcDir, name, dstDir, other, st, false);
      }
      continue;
    }
    if (!err) {
      ++FilesDone;
      if (MoveMode) unlinkat(srcDir, name.c_str(), 0);  // only now that the copy is in place
      Tick();
      return TResult::Done;
    }
    if (!temp.empty()) unlinkat(dstDir, temp.c_str(), 0);
    const TErrorChoice c = AskError(Cur, err);
    if (c == TErrorChoice::Retry) continue;
    if (c == TErrorChoice::Cancel) return TResult::Cancelled;
    Fail(Cur, errorText(err));
    ++FilesDone;
    return TResult::Skipped;
  }
}

int TRunner::LinkUnnamed(int Fd, int Dir, const std::string& Name) {
  int err = ENOENT;
  if (!LinkByProc) {
    if (linkat(Fd, "", Dir, Name.c_str(), AT_EMPTY_PATH) == 0) return 0;
    err = errno;
  }
  // ENOENT is also how a kernel that does not allow linking by descriptor
  // answers: through /proc then.
  if (err == ENOENT) {
    char proc[40];
    std::snprintf(proc, sizeof proc, "/proc/self/fd/%d", Fd);
    if (linkat(AT_FDCWD, proc, Dir, Name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      LinkByProc = true;
      return 0;
    }
    err = errno;
  }
  // No /proc, or a file system that will not link it: no way to name it.
  if ((err == ENOENT && access("/proc/self/fd", F_OK) != 0) || err == EOPNOTSUPP) {
    Unnamed = false;
    return ENOTSUP;
  }
  return err;
}

// --- Moving -----------------------------------------------------------------

TResult TRunner::MoveEntry(int srcDir, const std::string& name, int dstDir, std::string& dstName) {
  for (;;) {
    if (!Checkpoint()) return TResult::Cancelled;
    if (renameat2(srcDir, name.c_str(), dstDir, dstName.c_str(), RENAME_NOREPLACE) == 0) {
      ++FilesDone;
      Tick();
      return TResult::Done;
    }
    const int err = errno;
    if (err == EXDEV) {
      MoveMode = true;
      return CopyEntry(srcDir, name, dstDir, dstName, true);
    }
    if (err == EEXIST) {
      struct stat st, there;
      if (fstatat(srcDir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
          fstatat(dstDir, dstName.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0)
        continue;  // changed meanwhile: try again
      const bool isDir = S_ISDIR(st.st_mode);
      if (isDir && S_ISDIR(there.st_mode)) {
        // Merge: each item of the folder moves in, asking for those that exist.
        toolkit::TFileHandle in(
            openat(srcDir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        toolkit::TFileHandle out(
            openat(dstDir, dstName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        DIR* dir = in ? fdopendir(in.get()) : nullptr;
        if (!dir || !out) {
          Fail(Cur, errorText(errno));
          return TResult::Skipped;
        }
        const int inFd = in.release();
        std::vector<std::string> names;  // renaming while reading may show an entry twice
        while (dirent* e = readdir(dir)) {
          const char* n = e->d_name;
          if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
          names.emplace_back(n);
        }
        TResult result = TResult::Done;
        const size_t curLen = Cur.size();
        for (const std::string& n : names) {
          Cur.append("/").append(n);
          std::string target = n;
          const TResult r = MoveEntry(inFd, n, out.get(), target);
          Cur.resize(curLen);
          if (r == TResult::Cancelled) {
            result = r;
            break;
          }
        }
        closedir(dir);
        unlinkat(srcDir, name.c_str(), AT_REMOVEDIR);  // stays when something stayed
        return result;
      }
      switch (AskConflict(dstName, !isDir && !S_ISDIR(there.st_mode))) {
        case TConflictChoice::Replace:
          if (renameat(srcDir, name.c_str(), dstDir, dstName.c_str()) == 0) {
            ++FilesDone;
            return TResult::Done;
          }
          break;
        case TConflictChoice::Skip:
          ++FilesDone;
          return TResult::Skipped;
        case TConflictChoice::KeepBoth:
          dstName = freeName(dstDir, dstName, isDir);
          continue;
        case TConflictChoice::Cancel:
          return TResult::Cancelled;
      }
      // The replacing rename failed: asked below like any error.
    }
    const int why = err == EEXIST ? errno : err;
    const TErrorChoice c = AskError(Cur, why);
    if (c == TErrorChoice::Retry) continue;
    if (c == TErrorChoice::Cancel) return TResult::Cancelled;
    Fail(Cur, errorText(why));
    return TResult::Skipped;
  }
}

// --- Deleting ---------------------------------------------------------------

TResult TRunner::DeleteEntry(int dirFd, const std::string& name) {
  for (;;) {
    if (!Checkpoint()) return TResult::Cancelled;
    struct stat st;
    int err = 0;
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      err = errno;
    } else if (S_ISDIR(st.st_mode)) {
      toolkit::TFileHandle in(
          openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      DIR* dir = in ? fdopendir(in.get()) : nullptr;
      if (!dir) {
        err = errno;
      } else {
        const int inFd = in.release();
        const size_t curLen = Cur.size();
        TResult result = TResult::Done;
        while (dirent* e = readdir(dir)) {
          const char* n = e->d_name;
          if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
          Cur.append("/").append(n);
          const TResult r = DeleteEntry(inFd, n);
          Cur.resize(curLen);
          if (r == TResult::Cancelled) {
            result = r;
            break;
          }
          if (r == TResult::Skipped) result = r;
        }
        closedir(dir);
        if (result != TResult::Done) return result;  // what stayed keeps its folder
        if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) == 0) return TResult::Done;
        err = errno;
      }
    } else if (unlinkat(dirFd, name.c_str(), 0) == 0) {
      ++FilesDone;
      Tick();
      return TResult::Done;
    } else {
      err = errno;
    }
    const TErrorChoice c = AskError(Cur, err);
    if (c == TErrorChoice::Retry) continue;
    if (c == TErrorChoice::Cancel) return TResult::Cancelled;
    Fail(Cur, errorText(err));
    return TResult::Skipped;
  }
}

// --- Trash ------------------------------------------------------------------

// The URI of what was Path in the trash. The home trash keeps the item's
// inode (a rename), so its files folder is read for it without a stat per
// entry; elsewhere the trash is asked for the item by its original path.
QString TRunner::FindInTrash(const QString& path, const struct stat& st) {
  const QByteArray files = QByteArray(g_get_user_data_dir()) + "/Trash/files";
  struct stat fst;
  if (stat(files.constData(), &fst) == 0 && fst.st_dev == st.st_dev) {
    auto uriOf = [](const char* name) {
      auto root = toolkit::TGObjectPtr<GFile>::Adopt(g_file_new_for_uri("trash:///"));
      auto child = toolkit::TGObjectPtr<GFile>::Adopt(g_file_get_child(root, name));
      char* uri = g_file_get_uri(child);
      const QString found = QString::fromUtf8(uri);
      g_free(uri);
      return found;
    };
    // Usually it keeps its name there: no need to read a large trash.
    const QByteArray name =
        toolkit::LocalPathBytes(path).mid(toolkit::LocalPathBytes(path).lastIndexOf('/') + 1);
    struct stat there;
    const QByteArray kept = files + '/' + name;
    if (fstatat(AT_FDCWD, kept.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 &&
        sameFile(there, st))
      return uriOf(name.constData());
    if (DIR* dir = opendir(files.constData())) {
      QString found;
      while (dirent* e = readdir(dir)) {
        if (e->d_ino == st.st_ino) {
          found = uriOf(e->d_name);
          break;
        }
      }
      closedir(dir);
      if (!found.isEmpty()) return found;
    }
  }
  auto root = toolkit::TGObjectPtr<GFile>::Adopt(g_file_new_for_uri("trash:///"));
  GFileEnumerator* en =
      g_file_enumerate_children(root, "standard::name,trash::orig-path,trash::deletion-date",
                                G_FILE_QUERY_INFO_NONE, I.GioCancel.Get(), nullptr);
  if (!en) return {};
  QString found;
  const QByteArray want = toolkit::LocalPathBytes(path);
  while (GFileInfo* info = g_file_enumerator_next_file(en, I.GioCancel.Get(), nullptr)) {
    const char* orig = g_file_info_get_attribute_byte_string(info, "trash::orig-path");
    if (orig && want == orig) {
      GFile* child = g_file_enumerator_get_child(en, info);
      char* uri = g_file_get_uri(child);
      found = QString::fromUtf8(uri);  // the last one is the newest
      g_free(uri);
      g_object_unref(child);
    }
    g_object_unref(info);
  }
  g_object_unref(en);
  return found;
}

TResult TRunner::TrashItem(const QString& source) {
  const QByteArray local = toolkit::LocalPathBytes(source);
  auto file = toolkit::TGObjectPtr<GFile>::Adopt(
      local.isEmpty() ? g_file_new_for_uri(source.toUtf8().constData())
                      : g_file_new_for_path(local.constData()));
  for (;;) {
    if (!Checkpoint()) return TResult::Cancelled;
    struct stat st {};
    const bool known = !local.isEmpty() && lstat(local.constData(), &st) == 0;
    GError* error = nullptr;
    if (g_file_trash(file, I.GioCancel.Get(), &error)) {
      I.Done.push_back({source, known ? FindInTrash(source, st) : QString()});
      ++FilesDone;
      Tick();
      return TResult::Done;
    }
    const int code = error->code;
    const QString message = QString::fromUtf8(error->message);
    const bool gioError = error->domain == G_IO_ERROR;
    g_error_free(error);
    if (gioError && code == G_IO_ERROR_CANCELLED) return TResult::Cancelled;
    if (gioError && code == G_IO_ERROR_NOT_SUPPORTED && !local.isEmpty()) {
      bool del = false;
      if (DeleteAll) {
        del = *DeleteAll;
      } else {
        toolkit::TQuestion q;
        q.Text = QStringLiteral("%1 cannot be moved to the trash. Delete it for good?")
                     .arg(quoted(baseName(source)));
        q.Choices = {QStringLiteral("Delete"), QStringLiteral("Skip"), QStringLiteral("Cancel")};
        q.CancelChoice = 2;
        q.DefaultChoice = 1;
        q.OfferForAll = true;
        const auto [c, all] = Ask(q);
        if (c == 2) {
          I.CancelFlag = true;
          return TResult::Cancelled;
        }
        del = c == 0;
        if (all) DeleteAll = del;
      }
      if (!del) {
        Fail(Cur, QStringLiteral("Skipped: the trash is not offered there"));
        return TResult::Skipped;
      }
      QByteArray dir;
      std::string name;
      if (!splitPath(local, dir, name)) return TResult::Skipped;
      toolkit::TFileHandle dirFd(open(dir.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
      if (!dirFd) {
        Fail(Cur, errorText(errno));
        return TResult::Skipped;
      }
      const TResult r = DeleteEntry(dirFd.get(), name);
      if (r == TResult::Done) I.Done.push_back({source, QString()});
      return r;
    }
    // Ask like a file error; GIO's text says what happened.
    if (ErrorAll) {
      Fail(Cur, message);
      return TResult::Skipped;
    }
    toolkit::TQuestion q;
    q.Text = QStringLiteral("%1 could not be moved to the trash: %2")
                 .arg(quoted(baseName(source)), message);
    q.Choices = {QStringLiteral("Retry"), QStringLiteral("Skip"), QStringLiteral("Cancel")};
    q.CancelChoice = 2;
    q.DefaultChoice = 0;
    q.OfferForAll = true;
    const auto [c, all] = Ask(q);
    if (c == 0) continue;
    if (c == 2) {
      I.CancelFlag = true;
      return TResult::Cancelled;
    }
    if (all) ErrorAll = TErrorChoice::Skip;
    Fail(Cur, message);
    return TResult::Skipped;
  }
}

// --- The operations ---------------------------------------------------------

void TRunner::RunCopyMove() {
  const bool move = Op->Kind() == TOpKind::Move;
  const QByteArray targetPath = toolkit::LocalPathBytes(Op->TargetDir());
  toolkit::TFileHandle target(
      targetPath.isEmpty() ? -1 : open(targetPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!target) {
    const int err = targetPath.isEmpty() ? EINVAL : errno;
    for (const QString& s : Op->Sources()) {
      Cur = toolkit::LocalPathBytes(s).toStdString();
      Fail(Cur.empty() ? s.toStdString() : Cur,
           QStringLiteral("The target folder cannot be opened: ") + errorText(err));
    }
    return;
  }
  struct stat targetSt;
  fstat(target.get(), &targetSt);
  TargetDev = targetSt.st_dev;
  char* realTarget = realpath(targetPath.constData(), nullptr);
  const QByteArray targetReal = realTarget ? QByteArray(realTarget) : targetPath;
  free(realTarget);

  const QString targetPrefix =
      Op->TargetDir() +
      (Op->TargetDir().endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/"));
  TParentDir dir;
  for (const QString& source : Op->Sources()) {
    if (!Checkpoint()) break;
    const QByteArray local = toolkit::LocalPathBytes(source);
    std::string name;
    if (!OpenSource(dir, source, local, name)) continue;
    if (move &&
        renameat2(dir.Fd.get(), name.c_str(), target.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
      // The common move: a rename, nothing in the way. (The kernel refuses a
      // folder into itself, which goes the long way below and is named.)
      ++FilesDone;
      Tick();
      TOpDone done;
      done.Source = source;
      done.Target = targetPrefix + toolkit::DecodeFileName(name.data(), qsizetype(name.size()));
      I.Done.push_back(done);
      continue;
    }
    struct stat st;
    const struct stat& dirSt = dir.St;
    if (fstatat(dir.Fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      Fail(Cur, errorText(errno));
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      // Into itself (or onto itself): refused before anything is made.
      char* real = realpath(local.constData(), nullptr);
      const QByteArray srcReal = real ? QByteArray(real) : local;
      free(real);
      if (targetReal == srcReal || targetReal.startsWith(QByteArray(srcReal).append('/'))) {
        Fail(Cur, move ? QStringLiteral("A folder cannot be moved into itself")
                       : QStringLiteral("A folder cannot be copied into itself"));
        continue;
      }
    }
    const bool samePlace = sameFile(dirSt, targetSt);
    if (move && samePlace) continue;  // already there: nothing to do
    std::string dstName = name;
    MoveMode = false;
    struct stat before;
    const bool existedBefore =
        S_ISDIR(st.st_mode) && !samePlace &&
        fstatat(target.get(), name.c_str(), &before, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISDIR(before.st_mode);
    // A copy into the item's own folder is a copy beside it.
    const TResult r = move ? MoveEntry(dir.Fd.get(), name, target.get(), dstName)
                           : CopyEntry(dir.Fd.get(), name, target.get(), dstName, true, samePlace);
    // Only a copy's identity is asked for (undo tells an edited copy by it).
    struct stat made {};
    const bool exists = !move && r == TResult::Done &&
                        fstatat(target.get(), dstName.c_str(), &made, AT_SYMLINK_NOFOLLOW) == 0;
    if (r == TResult::Done) {
      TOpDone done;
      done.Source = source;
      done.Target =
          targetPrefix + toolkit::DecodeFileName(dstName.data(), qsizetype(dstName.size()));
      if (exists) {
        done.Size = S_ISDIR(made.st_mode) ? -1 : made.st_size;
        done.MtimeNs = qint64(made.st_mtim.tv_sec) * 1000000000 + made.st_mtim.tv_nsec;
        done.Inode = made.st_ino;
      }
      done.Merged = S_ISDIR(st.st_mode) && existedBefore;
      I.Done.push_back(done);
    }
    if (r == TResult::Cancelled) break;
  }
}

bool TRunner::OpenSource(TParentDir& Dir, const QString& Source, const QByteArray& Local,
                         std::string& Name) {
  Cur = Local.toStdString();
  if (Dir.Open(Local, Name)) return true;
  Fail(Local.isEmpty() ? Source.toStdString() : Cur,
       Local.isEmpty() ? QStringLiteral("Not a local file") : errorText(errno));
  return false;
}

void TRunner::RunDelete() {
  TParentDir dir;
  for (const QString& source : Op->Sources()) {
    if (!Checkpoint()) break;
    const QByteArray local = toolkit::LocalPathBytes(source);
    std::string name;
    if (!OpenSource(dir, source, local, name)) continue;
    const TResult r = DeleteEntry(dir.Fd.get(), name);
    if (r == TResult::Done) I.Done.push_back({source, QString()});
    if (r == TResult::Cancelled) break;
  }
}

void TRunner::RunTrash() {
  toolkit::TCancelScope scope(I.GioCancel);
  for (const QString& source : Op->Sources()) {
    if (!Checkpoint()) break;
    const QByteArray local = toolkit::LocalPathBytes(source);
    Cur = local.isEmpty() ? source.toStdString() : local.toStdString();
    if (TrashItem(source) == TResult::Cancelled) break;
  }
}

void TRunner::Run() {
  I.State = static_cast<int>(TOpState::Running);
  Post([](TFileOperation* op) { op->OnStateChanged.Emit(op); });
  Tick(true);
  // The count runs beside the work: on a tree of many small files it costs
  // a good part of the copy, and the progress shows "counting" meanwhile
  // (totals -1) rather than nothing.
  std::thread counter([this] {
    try {
      CountSources();
    } catch (const std::exception& e) {
      toolkit::logLine(QStringLiteral("Counting error: ") + QString::fromLocal8Bit(e.what()));
    }
  });
  struct TJoin {
    std::thread& Thread;
    ~TJoin() {
      if (Thread.joinable()) Thread.join();
    }
  } join{counter};
  switch (Op->Kind()) {
    case TOpKind::Copy:
    case TOpKind::Move:
      RunCopyMove();
      break;
    case TOpKind::Delete:
      RunDelete();
      break;
    case TOpKind::Trash:
      RunTrash();
      break;
  }
  counter.join();
  Cur.clear();
  Tick(true);
}

}  // namespace

struct TFileOperation::TImpl : TOpShared {};

TFileOperation::TFileOperation(TOpKind Kind, QStringList Sources, QString TargetDir)
    : foId(nextId++),
      foKind(Kind),
      foSources(std::move(Sources)),
      foTargetDir(std::move(TargetDir)),
      foImpl(std::make_unique<TImpl>()) {}

TFileOperation::~TFileOperation() = default;

QString TFileOperation::Title() const {
  const qsizetype n = foSources.size();
  const QString one = n == 1 ? quoted(baseName(foSources.front())) : QString();
  const QString many = QStringLiteral("%1 items").arg(n);
  const QString what = n == 1 ? one : many;
  const QString where = toolkit::PrintableFileName(baseName(foTargetDir));
  switch (foKind) {
    case TOpKind::Copy:
      return QStringLiteral("Copying %1 to %2").arg(what, where);
    case TOpKind::Move:
      return QStringLiteral("Moving %1 to %2").arg(what, where);
    case TOpKind::Trash:
      return QStringLiteral("Moving %1 to the trash").arg(what);
    case TOpKind::Delete:
      return QStringLiteral("Deleting %1").arg(what);
  }
  return {};
}

TOpProgress TFileOperation::Progress() const {
  std::lock_guard<std::mutex> lock(foImpl->Lock);
  return foImpl->Progress;
}

TOpState TFileOperation::State() const {
  return static_cast<TOpState>(foImpl->State.load());
}

void TFileOperation::Pause() {
  std::lock_guard<std::mutex> lock(foImpl->Lock);
  foImpl->PauseFlag = true;
}

void TFileOperation::Resume() {
  std::lock_guard<std::mutex> lock(foImpl->Lock);
  foImpl->PauseFlag = false;
  foImpl->PauseCond.notify_all();
}

void TFileOperation::Cancel() {
  std::shared_ptr<TAskState> asking;
  {
    std::lock_guard<std::mutex> lock(foImpl->Lock);
    foImpl->CancelFlag = true;
    foImpl->PauseCond.notify_all();
    asking = foImpl->Asking;
  }
  foImpl->GioCancel.Cancel();
  if (asking) {
    std::lock_guard<std::mutex> lock(asking->Lock);
    asking->Cond.notify_all();
  }
}

bool TFileOperation::Cancelled() const {
  return foImpl->CancelFlag.load();
}

const std::vector<TOpDone>& TFileOperation::Done() const {
  return foImpl->Done;
}

const std::vector<TOpFailure>& TFileOperation::Failures() const {
  return foImpl->Failures;
}

QString TFileOperation::Summary() const {
  QStringList parts;
  const qint64 failed = foImpl->FailureCount;
  if (Cancelled()) {
    parts << QStringLiteral("Cancelled: %1 of %2 items were %3.")
                 .arg(foImpl->Done.size())
                 .arg(foSources.size())
                 .arg(opVerb(foKind));
  }
  if (failed > 0) {
    QStringList names;
    for (size_t i = 0; i < foImpl->Failures.size() && i < 3; ++i) {
      const TOpFailure& f = foImpl->Failures[i];
      names << QStringLiteral("%1 (%2)").arg(quoted(baseName(f.Path)), f.Reason);
    }
    QString list = names.join(QStringLiteral(", "));
    if (failed > names.size()) list += QStringLiteral(" and %1 more").arg(failed - names.size());
    parts
        << (failed == 1
                ? QStringLiteral("1 item was not %1: %2").arg(opVerb(foKind), list)
                : QStringLiteral("%1 items were not %2: %3").arg(failed).arg(opVerb(foKind), list));
  }
  return parts.join(QLatin1Char(' '));
}

void TFileOperation::Run() {
  {
    TRunner runner(this, *foImpl);
    try {
      runner.Run();
    } catch (const std::exception& e) {
      toolkit::logLine(QStringLiteral("File operation error: ") + QString::fromLocal8Bit(e.what()));
      ++foImpl->FailureCount;
      foImpl->Failures.push_back({QString(), QString::fromLocal8Bit(e.what())});
    }
  }
  foImpl->State = static_cast<int>(TOpState::Finished);
  std::weak_ptr<char> alive = foImpl->Alive;
  toolkit::QueueFromDetached([alive, op = this] {
    if (!alive.lock()) return;
    op->OnStateChanged.Emit(op);
    if (!alive.lock()) return;
    op->OnFinished.Emit(op);
  });
}

// --- The queue --------------------------------------------------------------

namespace {

struct TEntry {
  std::unique_ptr<TFileOperation> Op;
  toolkit::TThread Thread;
  dev_t Device = 0;
  bool HasDevice = false;
  bool Started = false;
  bool Finished = false;
  toolkit::TConnection Finish;
};

}  // namespace

struct TOperationQueue::TImpl {
  TOperationQueue* Owner = nullptr;
  std::vector<std::unique_ptr<TEntry>> Entries;  // GUI thread, in the order added
  std::shared_ptr<char> Alive = std::make_shared<char>(0);

  void StartReady() {
    for (size_t i = 0; i < Entries.size(); ++i) {
      TEntry& e = *Entries[i];
      if (e.Started || e.Finished) continue;
      bool blocked = false;
      for (size_t j = 0; j < i && !blocked; ++j) {
        const TEntry& o = *Entries[j];
        blocked = !o.Finished && e.HasDevice && o.HasDevice && o.Device == e.Device;
      }
      if (blocked) continue;
      e.Started = true;
      TFileOperation* op = e.Op.get();
      e.Thread.Start([op] { op->Run(); }, "dizad-fileop");
    }
  }

  void Finished(TFileOperation* op) {
    for (auto& e : Entries)
      if (e->Op.get() == op) e->Finished = true;
    StartReady();
    // Removed and freed after the finish's listeners returned.
    std::weak_ptr<char> alive = Alive;
    toolkit::Queue([this, alive, op] {
      if (!alive.lock()) return;
      Owner->OnRemoved.Emit(op);
      if (!alive.lock()) return;
      for (auto it = Entries.begin(); it != Entries.end(); ++it) {
        if ((*it)->Op.get() != op) continue;
        std::unique_ptr<TEntry> gone = std::move(*it);
        Entries.erase(it);
        gone->Thread.WaitFor();  // it has returned from Run already, or nearly
        break;
      }
    });
  }
};

TOperationQueue::TOperationQueue() : oqImpl(std::make_unique<TImpl>()) {
  oqImpl->Owner = this;
}

TOperationQueue::~TOperationQueue() {
  for (auto& e : oqImpl->Entries) e->Op->Cancel();
  for (auto& e : oqImpl->Entries) e->Thread.WaitFor();
  oqImpl->Alive.reset();
}

TFileOperation* TOperationQueue::Add(std::unique_ptr<TFileOperation> Operation) {
  auto entry = std::make_unique<TEntry>();
  TFileOperation* op = Operation.get();
  entry->Op = std::move(Operation);
  // The device the work lies on; one stat, and only of a folder the user
  // just looked at.
  QByteArray where;
  if (op->Kind() == TOpKind::Copy || op->Kind() == TOpKind::Move)
    where = toolkit::LocalPathBytes(op->TargetDir());
  else if (!op->Sources().isEmpty())
    where = toolkit::LocalPathBytes(op->Sources().front());
  struct stat st;
  if (!where.isEmpty() && lstat(where.constData(), &st) == 0) {
    entry->Device = st.st_dev;
    entry->HasDevice = true;
  }
  entry->Finish = op->OnFinished.Connect([this, op](TFileOperation*) { oqImpl->Finished(op); });
  oqImpl->Entries.push_back(std::move(entry));
  OnAdded.Emit(op);
  oqImpl->StartReady();
  return op;
}

std::vector<TFileOperation*> TOperationQueue::Operations() const {
  std::vector<TFileOperation*> ops;
  for (const auto& e : oqImpl->Entries)
    if (!e->Finished) ops.push_back(e->Op.get());
  return ops;
}

bool TOperationQueue::Busy() const {
  for (const auto& e : oqImpl->Entries)
    if (!e->Finished) return true;
  return false;
}

TOperationQueue& Operations() {
  static TOperationQueue queue;
  return queue;
}

}  // namespace dizad::tasks
