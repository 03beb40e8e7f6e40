#include "testregistry.h"

#include "loopmount.h"
#include "tasks/copyengine.h"
#include "tasks/fileoperation.h"
#include "toolkit/question.h"
#include "toolkit/sync.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <linux/capability.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <thread>

using namespace dizad::tasks;
using dizad::toolkit::TAnswer;
using dizad::toolkit::TQuestion;
using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& data) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  QCOMPARE(f.write(data), data.size());
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

struct stat lstatOf(const QString& path) {
  struct stat st {};
  lstat(QFile::encodeName(path).constData(), &st);
  return st;
}

bool exists(const QString& path) {
  struct stat st;
  return lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// Every name in a folder, hidden ones too, sorted.
QStringList namesIn(const QString& dir) {
  return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                             QDir::Name);
}

// What an operation left for its caller, read in its OnFinished.
struct TOutcome {
  std::vector<TOpDone> Done;
  std::vector<TOpFailure> Failures;
  QString Summary;
  bool Cancelled = false;
  QStringList Asked;
};

// Answers each question with the first of Answers whose text is a choice,
// taking them in turn; records what was asked.
class TAnswering {
 public:
  explicit TAnswering(QStringList answers, bool forAll = false)
      : FAnswers(std::move(answers)), FForAll(forAll) {
    dizad::toolkit::SetQuestionSink([this](const TQuestion& q, dizad::toolkit::TAnswerCall call) {
      Asked << q.Text;
      const QString want = FAnswers.isEmpty() ? QString() : FAnswers.takeFirst();
      const int choice = q.Choices.indexOf(want);
      call(TAnswer{choice >= 0 ? choice : q.CancelChoice, FForAll});
    });
  }
  ~TAnswering() { dizad::toolkit::SetQuestionSink({}); }
  QStringList Asked;

 private:
  QStringList FAnswers;
  bool FForAll;
};

// Runs an operation through a queue of its own and waits until the queue
// freed it.
TOutcome runQueued(TOpKind kind, const QStringList& sources, const QString& target = {}) {
  TOutcome out;
  TOperationQueue queue;
  bool removed = false;
  dizad::toolkit::TConnections keep;
  keep.push_back(queue.OnRemoved.Connect([&](TFileOperation*) { removed = true; }));
  TFileOperation* op = queue.Add(std::make_unique<TFileOperation>(kind, sources, target));
  keep.push_back(op->OnFinished.Connect([&](TFileOperation* o) {
    out.Done = o->Done();
    out.Failures = o->Failures();
    out.Summary = o->Summary();
    out.Cancelled = o->Cancelled();
  }));
  [&] { QTRY_VERIFY(removed); }();
  return out;
}

// Drops the rights that let root read and search everything, for the
// calling thread alone (capabilities are per thread).
bool dropReadRights() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[2]{};
  if (syscall(SYS_capget, &header, data) != 0) return false;
  for (int bit : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    data[bit / 32].effective &= ~(1u << (bit % 32));
  }
  return syscall(SYS_capset, &header, data) == 0;
}

TFileOperation* hookedOp = nullptr;  // the operation a chunk hook acts on
QByteArray hookedPath;               // a file a chunk hook makes

// A chunk hook: someone else makes hookedPath while the copy is written.
void makeHookedPath(int64_t) {
  const int fd = open(hookedPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return;
  (void)!write(fd, "theirs", 6);
  close(fd);
}

}  // namespace

// Copying, moving, trashing and deleting real files, their conflicts and
// their faults.
class TestFileOperation : public QObject {
  Q_OBJECT
  QTemporaryDir* FDir = nullptr;
  QString FMount;                                        // a small tmpfs, when one could be mounted
  const int64_t FChunkBytes = DefaultChunkBytes.load();  // restored after each test

  QString path(const QString& rel) const { return FDir->path() + QLatin1Char('/') + rel; }
  QString path(const char* rel) const { return path(QString::fromUtf8(rel)); }

  // Files are written unnamed and linked into place, or where a file system
  // cannot, under a hidden name renamed into place: both ways are tried.
  static void namedRows() {
    QTest::addColumn<bool>("named");
    QTest::newRow("unnamed") << false;
    QTest::newRow("hidden name") << true;
  }

 private Q_SLOTS:
  void init() {
    FDir = new QTemporaryDir;
    QVERIFY(FDir->isValid());
  }

  void cleanup() {
    ChunkHookForTests = nullptr;
    NoUnnamedFilesForTests = false;
    DefaultChunkBytes = FChunkBytes;
    if (!FMount.isEmpty()) {
      dizad::test::releaseMount(FMount);
      FMount.clear();
    }
    delete FDir;
    FDir = nullptr;
  }

  // A tree is copied whole: bytes, folders, an empty folder, permissions,
  // times to the nanosecond, a link as a link; Done names each top item
  // and its identity, and nothing temporary is left.
  void copyKeepsTreeAndAttributes() {
    writeFile(path("src/Docs/a.txt"), "alpha");
    writeFile(path("src/Docs/sub/b.bin"), QByteArray(300000, 'b'));
    QVERIFY(QDir().mkpath(path("src/Docs/empty")));
    QVERIFY(symlink("a.txt", QFile::encodeName(path("src/Docs/link")).constData()) == 0);
    QVERIFY(symlink("/nonexistent/target",
                    QFile::encodeName(path("src/Docs/dangling")).constData()) == 0);
    writeFile(path("src/top.sh"), "#!/bin/sh\n");
    chmod(QFile::encodeName(path("src/top.sh")).constData(), 0750);
    writeFile(path("src/Docs/shared"), "all may write");  // more than the umask lets through
    chmod(QFile::encodeName(path("src/Docs/shared")).constData(), 0666);
    chmod(QFile::encodeName(path("src/Docs/sub")).constData(), 0701);
    const struct timespec times[2] = {{1000, 123456789}, {2000, 987654321}};
    utimensat(AT_FDCWD, QFile::encodeName(path("src/Docs/a.txt")).constData(), times, 0);
    utimensat(AT_FDCWD, QFile::encodeName(path("src/Docs")).constData(), times, 0);
    QDir().mkpath(path("dst"));

    const TOutcome out =
        runQueued(TOpKind::Copy, {path("src/Docs"), path("src/top.sh")}, path("dst"));
    QVERIFY2(out.Failures.empty(), qPrintable(out.Summary));
    QCOMPARE(out.Summary, QString());
    QCOMPARE(readFile(path("dst/Docs/a.txt")), QByteArray("alpha"));
    QCOMPARE(readFile(path("dst/Docs/sub/b.bin")), QByteArray(300000, 'b'));
    QVERIFY(QFileInfo(path("dst/Docs/empty")).isDir());
    QCOMPARE(QFileInfo(path("dst/Docs/link")).symLinkTarget(), path("dst/Docs/a.txt"));
    QVERIFY(S_ISLNK(lstatOf(path("dst/Docs/dangling")).st_mode));
    QCOMPARE(lstatOf(path("dst/top.sh")).st_mode & 07777, 0750u);
    QCOMPARE(lstatOf(path("dst/Docs/sub")).st_mode & 07777, 0701u);
    QCOMPARE(lstatOf(path("dst/Docs/shared")).st_mode & 07777, 0666u);
    for (const char* rel : {"dst/Docs/a.txt", "dst/Docs"}) {
      const struct stat st = lstatOf(path(QString::fromLatin1(rel)));
      QCOMPARE(st.st_mtim.tv_sec, time_t(2000));
      QCOMPARE(st.st_mtim.tv_nsec, 987654321L);
    }
    QCOMPARE(namesIn(path("dst/Docs")), QStringList({u"a.txt"_s, u"dangling"_s, u"empty"_s,
                                                     u"link"_s, u"shared"_s, u"sub"_s}));
    QCOMPARE(namesIn(path("dst")), QStringList({u"Docs"_s, u"top.sh"_s}));
    // The sources are untouched.
    QCOMPARE(readFile(path("src/Docs/a.txt")), QByteArray("alpha"));

    QCOMPARE(out.Done.size(), size_t(2));
    QCOMPARE(out.Done[0].Source, path("src/Docs"));
    QCOMPARE(out.Done[0].Target, path("dst/Docs"));
    QCOMPARE(out.Done[0].Inode, quint64(lstatOf(path("dst/Docs")).st_ino));
    QVERIFY(!out.Done[0].Merged);
    QCOMPARE(out.Done[1].Target, path("dst/top.sh"));
    QCOMPARE(out.Done[1].Size, qint64(10));
    const struct stat top = lstatOf(path("dst/top.sh"));
    QCOMPARE(out.Done[1].MtimeNs, qint64(top.st_mtim.tv_sec) * 1000000000 + top.st_mtim.tv_nsec);
  }

  // A move within one file system renames (the inode stays); onto its own
  // place it does nothing; a delete removes a tree without following a link
  // out of it.
  void moveRenamesAndDeleteStaysInside() {
    writeFile(path("src/a.txt"), "a");
    writeFile(path("src/Dir/b.txt"), "b");
    writeFile(path("outside/keep.txt"), "keep");
    QVERIFY(symlink(QFile::encodeName(path("outside")).constData(),
                    QFile::encodeName(path("src/Dir/out")).constData()) == 0);
    QDir().mkpath(path("dst"));
    const ino_t inode = lstatOf(path("src/Dir")).st_ino;

    TOutcome out = runQueued(TOpKind::Move, {path("src/a.txt"), path("src/Dir")}, path("dst"));
    QVERIFY2(out.Failures.empty(), qPrintable(out.Summary));
    QCOMPARE(namesIn(path("src")), QStringList());
    QCOMPARE(lstatOf(path("dst/Dir")).st_ino, inode);
    QCOMPARE(out.Done.size(), size_t(2));
    QCOMPARE(out.Done[1].Target, path("dst/Dir"));

    out = runQueued(TOpKind::Move, {path("dst/a.txt")}, path("dst"));
    QVERIFY(out.Failures.empty());
    QCOMPARE(readFile(path("dst/a.txt")), QByteArray("a"));

    out = runQueued(TOpKind::Delete, {path("dst/Dir"), path("dst/a.txt")});
    QVERIFY2(out.Failures.empty(), qPrintable(out.Summary));
    QCOMPARE(namesIn(path("dst")), QStringList());
    QCOMPARE(readFile(path("outside/keep.txt")), QByteArray("keep"));
    QCOMPARE(out.Done.size(), size_t(2));
  }

  // Each answer to "already exists", for a file copied and a file moved.
  void conflictChoices_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("names");    // in the target afterwards
    QTest::addColumn<QByteArray>("existing");  // what "a.txt" holds afterwards
    QTest::addColumn<bool>("sourceStays");
    const QStringList both{u"a 2.txt"_s, u"a.txt"_s};
    for (int kind : {int(TOpKind::Copy), int(TOpKind::Move)}) {
      const bool copy = kind == int(TOpKind::Copy);
      const char* k = copy ? "copy" : "move";
      QTest::addRow("%s replace", k)
          << kind << u"Replace"_s << QStringList{u"a.txt"_s} << QByteArray("new") << copy;
      QTest::addRow("%s skip", k) << kind << u"Skip"_s << QStringList{u"a.txt"_s}
                                  << QByteArray("old") << true;
      QTest::addRow("%s keep both", k)
          << kind << u"Keep Both"_s << both << QByteArray("old") << copy;
      QTest::addRow("%s cancel", k)
          << kind << u"Cancel"_s << QStringList{u"a.txt"_s} << QByteArray("old") << true;
    }
  }
  void conflictChoices() {
    QFETCH(int, kind);
    QFETCH(QString, answer);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, existing);
    QFETCH(bool, sourceStays);
    writeFile(path("src/a.txt"), "new");
    writeFile(path("dst/a.txt"), "old");
    TAnswering sink({answer});
    const TOutcome out = runQueued(TOpKind(kind), {path("src/a.txt")}, path("dst"));
    QCOMPARE(sink.Asked, QStringList{u"“a.txt” already exists in dst."_s});
    QCOMPARE(namesIn(path("dst")), names);
    QCOMPARE(readFile(path("dst/a.txt")), existing);
    QCOMPARE(exists(path("src/a.txt")), sourceStays);
    if (answer == QLatin1String("Keep Both")) {
      QCOMPARE(readFile(path("dst/a 2.txt")), QByteArray("new"));
      QCOMPARE(out.Done.at(0).Target, path("dst/a 2.txt"));
    }
    QCOMPARE(out.Cancelled, answer == QLatin1String("Cancel"));
    QCOMPARE(out.Summary.isEmpty(), answer != QLatin1String("Cancel"));
  }

  // "Keep Both" numbers like New Folder does, counting on from a number the
  // name has; a folder onto a file is never replaced; copying into the
  // item's own folder makes a copy beside it.
  void keepBothNumbering() {
    writeFile(path("src/photo.jpg"), "p");
    writeFile(path("src/photo 2.jpg"), "p2");
    writeFile(path("src/Docs/x"), "x");
    writeFile(path("dst/photo.jpg"), "old");
    writeFile(path("dst/photo 2.jpg"), "old2");
    writeFile(path("dst/Docs"), "a file named like the folder");
    {
      TAnswering sink({u"Keep Both"_s, u"Keep Both"_s, u"Keep Both"_s});
      const TOutcome out = runQueued(
          TOpKind::Copy, {path("src/photo.jpg"), path("src/photo 2.jpg"), path("src/Docs")},
          path("dst"));
      QCOMPARE(sink.Asked.size(), 3);
      QVERIFY2(!sink.Asked.at(2).contains(QLatin1String("Replace")), qPrintable(sink.Asked.at(2)));
      QCOMPARE(out.Done.size(), size_t(3));
    }
    QCOMPARE(readFile(path("dst/photo 3.jpg")), QByteArray("p"));
    QCOMPARE(readFile(path("dst/photo 4.jpg")), QByteArray("p2"));
    QCOMPARE(readFile(path("dst/Docs 2/x")), QByteArray("x"));
    QCOMPARE(readFile(path("dst/Docs")), QByteArray("a file named like the folder"));

    const TOutcome beside = runQueued(TOpKind::Copy, {path("dst/Docs 2")}, path("dst"));
    QVERIFY2(beside.Failures.empty(), qPrintable(beside.Summary));
    QCOMPARE(readFile(path("dst/Docs 3/x")), QByteArray("x"));
  }

  // A folder copied onto a folder of its name merges: only the files that
  // exist ask, and "for all" answers the rest at once.
  void mergeAsksPerFileAndForAll() {
    writeFile(path("src/Docs/a"), "new a");
    writeFile(path("src/Docs/b"), "new b");
    writeFile(path("src/Docs/c"), "new c");
    writeFile(path("dst/Docs/a"), "old a");
    writeFile(path("dst/Docs/b"), "old b");
    writeFile(path("dst/Docs/mine"), "mine");
    TAnswering sink({u"Skip"_s}, true);
    const TOutcome out = runQueued(TOpKind::Copy, {path("src/Docs")}, path("dst"));
    QCOMPARE(sink.Asked.size(), 1);
    QCOMPARE(readFile(path("dst/Docs/a")), QByteArray("old a"));
    QCOMPARE(readFile(path("dst/Docs/b")), QByteArray("old b"));
    QCOMPARE(readFile(path("dst/Docs/c")), QByteArray("new c"));
    QCOMPARE(readFile(path("dst/Docs/mine")), QByteArray("mine"));
    QCOMPARE(out.Done.size(), size_t(1));
    QVERIFY(out.Done[0].Merged);
  }

  // A folder into itself or below itself is refused before anything is made.
  void folderIntoItselfIsRefused_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("target");
    QTest::newRow("copy into itself") << int(TOpKind::Copy) << u"Docs"_s;
    QTest::newRow("copy below itself") << int(TOpKind::Copy) << u"Docs/sub"_s;
    QTest::newRow("move below itself") << int(TOpKind::Move) << u"Docs/sub"_s;
  }
  void folderIntoItselfIsRefused() {
    QFETCH(int, kind);
    QFETCH(QString, target);
    writeFile(path("Docs/sub/f"), "f");
    const TOutcome out = runQueued(TOpKind(kind), {path("Docs")}, path(target));
    QCOMPARE(out.Failures.size(), size_t(1));
    QVERIFY2(out.Failures[0].Reason.contains(QLatin1String("into itself")),
             qPrintable(out.Failures[0].Reason));
    QVERIFY(out.Summary.contains(u"“Docs”"_s));
    QCOMPARE(namesIn(path("Docs")), QStringList{u"sub"_s});
    QCOMPARE(namesIn(path("Docs/sub")), QStringList{u"f"_s});
  }

  // A sparse file's copy takes no more blocks than its data.
  void sparseStaysSparse() {
    const QByteArray p = QFile::encodeName(path("sparse"));
    const int fd = open(p.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    QVERIFY(fd >= 0);
    QCOMPARE(pwrite(fd, "head", 4, 0), ssize_t(4));
    QCOMPARE(pwrite(fd, "tail", 4, (64 << 20) - 4), ssize_t(4));
    close(fd);
    const struct stat src = lstatOf(path("sparse"));
    if (src.st_blocks * 512 >= src.st_size) QSKIP("the temp folder's file system keeps no holes");
    QDir().mkpath(path("dst"));
    const TOutcome out = runQueued(TOpKind::Copy, {path("sparse")}, path("dst"));
    QVERIFY(out.Failures.empty());
    const struct stat copy = lstatOf(path("dst/sparse"));
    QCOMPARE(copy.st_size, src.st_size);
    QVERIFY2(copy.st_blocks <= src.st_blocks + 16,
             qPrintable(QStringLiteral("%1 blocks for %2").arg(copy.st_blocks).arg(src.st_blocks)));
    const QByteArray data = readFile(path("dst/sparse"));
    QVERIFY(data.startsWith("head") && data.endsWith("tail"));
  }

  // A full file system: the answer "Skip" leaves neither the file nor its
  // temporary, and the summary says why. A move from there is a copy then
  // a delete of the source.
  void fullFileSystem() {
    const QString point = path("mnt");
    QDir().mkpath(point);
    if (mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0)
      QSKIP("cannot mount a tmpfs here (needs the right to mount)");
    FMount = point;
    writeFile(path("big"), QByteArray(3 << 20, 'x'));
    writeFile(path("small"), "fits");
    {
      TAnswering sink({u"Skip"_s});
      const TOutcome out = runQueued(TOpKind::Copy, {path("big"), path("small")}, FMount);
      QCOMPARE(sink.Asked.size(), 1);
      QVERIFY2(sink.Asked[0].contains(QLatin1String("No space left")), qPrintable(sink.Asked[0]));
      QCOMPARE(namesIn(FMount), QStringList{u"small"_s});
      QCOMPARE(out.Failures.size(), size_t(1));
      QVERIFY(out.Summary.contains(u"“big”"_s));
      QCOMPARE(out.Done.size(), size_t(1));
    }
    writeFile(path("Moved/inner"), "inner");
    const TOutcome moved = runQueued(TOpKind::Move, {path("Moved")}, FMount);
    QVERIFY2(moved.Failures.empty(), qPrintable(moved.Summary));
    QCOMPARE(readFile(FMount + QStringLiteral("/Moved/inner")), QByteArray("inner"));
    QVERIFY(!exists(path("Moved")));
  }

  // Where the file system has no trash, each item asks before it is
  // deleted for good.
  void noTrashAsksBeforeDeleting() {
    const QString point = path("mnt");
    QDir().mkpath(point);
    if (mount("tmpfs", QFile::encodeName(point).constData(), "tmpfs", 0, "size=1m") != 0)
      QSKIP("cannot mount a tmpfs here (needs the right to mount)");
    FMount = point;
    writeFile(point + u"/a"_s, "a");
    writeFile(point + u"/Dir/b"_s, "b");
    TAnswering sink({u"Skip"_s, u"Delete"_s});
    const TOutcome out = runQueued(TOpKind::Trash, {point + u"/a"_s, point + u"/Dir"_s});
    if (sink.Asked.isEmpty()) QSKIP("this GIO trashes on a tmpfs");
    QCOMPARE(sink.Asked,
             QStringList({u"“a” cannot be moved to the trash. Delete it for good?"_s,
                          u"“Dir” cannot be moved to the trash. Delete it for good?"_s}));
    QCOMPARE(namesIn(point), QStringList{u"a"_s});
    QCOMPARE(out.Done.size(), size_t(1));
    QCOMPARE(out.Done[0].Source, point + u"/Dir"_s);
    QVERIFY(out.Done[0].Target.isEmpty());
    QCOMPARE(out.Failures.size(), size_t(1));
  }

  // A source the engine may not read asks, and "Skip" names it in the
  // summary; the readable one is copied.
  void unreadableSource() {
    writeFile(path("src/secret"), "secret");
    writeFile(path("src/open"), "open");
    writeFile(path("src/Closed/inner"), "inner");
    chmod(QFile::encodeName(path("src/secret")).constData(), 0);
    chmod(QFile::encodeName(path("src/Closed")).constData(), 0);
    QDir().mkpath(path("dst"));
    TAnswering sink({u"Skip"_s, u"Skip"_s});
    TFileOperation op(TOpKind::Copy, {path("src")}, path("dst"));
    std::atomic<bool> dropped{false}, ended{false};
    std::thread worker([&] {
      dropped = dropReadRights();
      if (dropped) op.Run();
      ended = true;
    });
    QTRY_VERIFY(ended.load());
    worker.join();
    if (!dropped) QSKIP("cannot drop the rights to read everything");
    chmod(QFile::encodeName(path("src/Closed")).constData(), 0755);
    QCOMPARE(sink.Asked.size(), 2);
    for (const QString& asked : sink.Asked)
      QVERIFY2(asked.contains(QLatin1String("Permission denied")), qPrintable(asked));
    // The folder that could not be read is not left behind empty.
    QCOMPARE(namesIn(path("dst/src")), QStringList{u"open"_s});
    QCOMPARE(op.Failures().size(), size_t(2));
    QStringList failed;
    for (const TOpFailure& f : op.Failures()) failed << f.Path;
    failed.sort();
    QCOMPARE(failed, QStringList({path("src/Closed"), path("src/secret")}));
  }

  // A file deleted while the copy runs (its folder already read): asked,
  // skipped, named; the rest go.
  void sourceVanishes() {
    // Under hidden names, which tell which file is being written.
    NoUnnamedFilesForTests = true;
    DefaultChunkBytes = 1 << 20;
    writeFile(path("src/a"), QByteArray(3 << 20, 'a'));
    writeFile(path("src/b"), QByteArray(3 << 20, 'b'));
    QDir().mkpath(path("dst"));
    TAnswering sink({u"Skip"_s});
    TFileOperation op(TOpKind::Copy, {path("src")}, path("dst"));
    hookedOp = &op;
    ChunkHookForTests = [](int64_t) { hookedOp->Pause(); };
    std::thread worker([&] { op.Run(); });
    // A failed check returns early: the worker is stopped before it is left.
    struct TStop {
      TFileOperation& Op;
      std::thread& Worker;
      ~TStop() {
        if (!Worker.joinable()) return;
        Op.Cancel();
        Worker.join();
      }
    } stop{op, worker};
    QTRY_COMPARE(op.State(), TOpState::Paused);
    ChunkHookForTests = nullptr;
    QTRY_COMPARE(op.Progress().FilesTotal, qint64(2));
    // The file being written is the one whose temporary is there: the other goes.
    const QStringList made = namesIn(path("dst/src"));
    QCOMPARE(made.size(), 1);
    const QString gone = made[0].startsWith(u".a."_s) ? u"b"_s : u"a"_s;
    QVERIFY(QFile::remove(path("src/") + gone));
    op.Resume();
    QTRY_COMPARE(op.State(), TOpState::Finished);
    worker.join();
    QCOMPARE(sink.Asked.size(), 1);
    QVERIFY2(sink.Asked[0].contains(QLatin1String("No such file")), qPrintable(sink.Asked[0]));
    QCOMPARE(namesIn(path("dst/src")), QStringList{gone == u"a"_s ? u"b"_s : u"a"_s});
    QVERIFY(op.Summary().contains(u"“" + gone + u"”"));
  }

  // Pause and cancel in the middle of a file's data: paused, nothing is
  // under the real name; cancelled, nothing is left at all.
  void pauseAndCancelMidFile_data() { namedRows(); }
  void pauseAndCancelMidFile() {
    QFETCH(bool, named);
    NoUnnamedFilesForTests = named;
    DefaultChunkBytes = 1 << 20;
    const QByteArray data(8 << 20, 'd');
    writeFile(path("src/big"), data);
    QDir().mkpath(path("dst"));
    TOperationQueue queue;
    auto made = std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{path(u"src/big"_s)},
                                                 path("dst"));
    hookedOp = made.get();
    ChunkHookForTests = [](int64_t) { hookedOp->Pause(); };
    TFileOperation* op = queue.Add(std::move(made));
    QTRY_COMPARE(op->State(), TOpState::Paused);
    ChunkHookForTests = nullptr;
    QVERIFY(!exists(path("dst/big")));
    QCOMPARE(namesIn(path("dst")).size(), named ? 1 : 0);  // the hidden temporary
    if (named) QVERIFY(IsTemporaryName(namesIn(path("dst")).at(0).toStdString()));
    bool finished = false;
    QString summary;
    dizad::toolkit::TConnection c = op->OnFinished.Connect([&](TFileOperation* o) {
      finished = true;
      summary = o->Summary();
    });
    op->Cancel();
    QTRY_VERIFY(finished);
    QCOMPARE(namesIn(path("dst")), QStringList());
    QVERIFY2(summary.startsWith(QLatin1String("Cancelled")), qPrintable(summary));
  }

  // A name made by someone else while the copy was written is never
  // overwritten unasked: the user is asked, and the answer holds.
  void nameMadeMeanwhile_data() {
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QByteArray>("there");
    for (bool named : {false, true}) {
      const char* way = named ? "hidden name, " : "unnamed, ";
      QTest::newRow(QByteArray(way).append("skip").constData())
          << named << u"Skip"_s << QStringList{u"a.txt"_s} << QByteArray("theirs");
      QTest::newRow(QByteArray(way).append("replace").constData())
          << named << u"Replace"_s << QStringList{u"a.txt"_s} << QByteArray("new");
      QTest::newRow(QByteArray(way).append("keep both").constData())
          << named << u"Keep Both"_s << QStringList{u"a 2.txt"_s, u"a.txt"_s}
          << QByteArray("theirs");
    }
  }
  void nameMadeMeanwhile() {
    QFETCH(bool, named);
    QFETCH(QString, answer);
    QFETCH(QStringList, names);
    QFETCH(QByteArray, there);
    NoUnnamedFilesForTests = named;
    writeFile(path("src/a.txt"), "new");
    QDir().mkpath(path("dst"));
    hookedPath = QFile::encodeName(path("dst/a.txt"));
    ChunkHookForTests = makeHookedPath;
    TAnswering sink({answer});
    const TOutcome out = runQueued(TOpKind::Copy, {path("src/a.txt")}, path("dst"));
    QCOMPARE(sink.Asked, QStringList{u"“a.txt” already exists in dst."_s});
    QCOMPARE(namesIn(path("dst")), names);
    QCOMPARE(readFile(path("dst/a.txt")), there);
    if (names.size() > 1) QCOMPARE(readFile(path("dst/a 2.txt")), QByteArray("new"));
    QCOMPARE(readFile(path("src/a.txt")), QByteArray("new"));
    QVERIFY(out.Summary.isEmpty());
  }

  // A process killed in the middle of a copy leaves no file under the real
  // name: nothing when written unnamed, else at most a hidden temporary.
  void killDuringCopyLeavesNoPartialFile_data() { namedRows(); }
  void killDuringCopyLeavesNoPartialFile() {
    QFETCH(bool, named);
    NoUnnamedFilesForTests = named;
    writeFile(path("src/big"), QByteArray(8 << 20, 'k'));
    QDir().mkpath(path("dst"));
    int pipeFds[2];
    QVERIFY(pipe(pipeFds) == 0);
    const QString src = path("src/big"), dst = path("dst");
    const pid_t child = fork();
    if (child == 0) {
      static int writeFd;
      writeFd = pipeFds[1];
      DefaultChunkBytes = 1 << 20;
      // Tell the parent once data is being written, then go on slowly.
      ChunkHookForTests = [](int64_t) {
        (void)!write(writeFd, "x", 1);
        usleep(200000);
      };
      TFileOperation op(TOpKind::Copy, {src}, dst);
      op.Run();
      _exit(0);
    }
    QVERIFY(child > 0);
    close(pipeFds[1]);
    char c;
    QCOMPARE(read(pipeFds[0], &c, 1), ssize_t(1));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeFds[0]);
    QVERIFY(WIFSIGNALED(status));
    QVERIFY(!exists(path("dst/big")));
    if (!named) QCOMPARE(namesIn(path("dst")), QStringList());
    for (const QString& name : namesIn(path("dst")))
      QVERIFY2(IsTemporaryName(name.toStdString()), qPrintable(name));
  }

  // Trashing goes through the desktop's trash and tells where the item went,
  // so it can be restored.
  void trashRecordsWhereItWent() {
    const QString name = QStringLiteral("trash-me-%1.txt").arg(QCoreApplication::applicationPid());
    writeFile(path(name), "bye");
    const TOutcome out = runQueued(TOpKind::Trash, {path(name)});
    if (!out.Failures.empty()) QSKIP(qPrintable(QStringLiteral("no trash here: ") + out.Summary));
    QVERIFY(!exists(path(name)));
    QCOMPARE(out.Done.size(), size_t(1));
    const QString uri = out.Done[0].Target;
    QVERIFY2(uri.startsWith(QLatin1String("trash:///")), qPrintable(uri));
    // The home trash: the item under its name in files/, its record in info/.
    const QString trash = QString::fromUtf8(g_get_user_data_dir()) + u"/Trash/"_s;
    const QString inTrash = uri.mid(9);
    QCOMPARE(readFile(trash + u"files/"_s + inTrash), QByteArray("bye"));
    QVERIFY(readFile(trash + u"info/"_s + inTrash + u".trashinfo"_s)
                .contains(QFile::encodeName(path(name))));
    QFile::remove(trash + u"files/"_s + inTrash);  // out of the trash again
    QFile::remove(trash + u"info/"_s + inTrash + u".trashinfo"_s);
  }

  // A queue that goes cancels what runs, even an operation waiting for an
  // answer, and waits for it; the answer that comes later touches nothing
  // freed.
  void queueEndCancelsAndLateAnswerIsHarmless() {
    writeFile(path("src/a"), "new");
    writeFile(path("dst/a"), "old");
    dizad::toolkit::TAnswerCall late;
    dizad::toolkit::SetQuestionSink(
        [&](const TQuestion&, dizad::toolkit::TAnswerCall call) { late = std::move(call); });
    {
      TOperationQueue queue;
      queue.Add(std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{path(u"src/a"_s)},
                                                 path("dst")));
      QTRY_VERIFY(bool(late));
    }
    dizad::toolkit::SetQuestionSink({});
    late(TAnswer{0, false});  // "Replace", too late
    QCOMPARE(readFile(path("dst/a")), QByteArray("old"));
    QCOMPARE(namesIn(path("dst")), QStringList{u"a"_s});
  }

  // Operations on one device wait for each other in order; the events come
  // on the GUI thread, OnRemoved after OnFinished.
  void queueOrdersOneDevice() {
    writeFile(path("a"), "a");
    writeFile(path("b"), "b");
    QDir().mkpath(path("dst"));
    TOperationQueue queue;
    QStringList events;
    dizad::toolkit::TConnections keep;
    keep.push_back(queue.OnRemoved.Connect([&](TFileOperation* o) {
      QVERIFY(dizad::toolkit::IsGuiThread());
      events << QStringLiteral("removed %1").arg(o->Sources().front().right(1));
    }));
    TAnswering sink({u"Keep Both"_s});
    auto first =
        std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{path(u"a"_s)}, path("dst"));
    first->Pause();
    TFileOperation* one = queue.Add(std::move(first));
    TFileOperation* two = queue.Add(
        std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{path(u"b"_s)}, path("dst")));
    for (TFileOperation* o : {one, two})
      keep.push_back(o->OnFinished.Connect([&events](TFileOperation* f) {
        events << QStringLiteral("finished %1").arg(f->Sources().front().right(1));
      }));
    QCOMPARE(queue.Operations().size(), size_t(2));
    QTRY_COMPARE(one->State(), TOpState::Paused);
    QCOMPARE(two->State(), TOpState::Waiting);
    QCOMPARE(one->Title(), QStringLiteral("Copying “a” to dst"));
    one->Resume();
    QTRY_COMPARE(events.size(), 4);
    QCOMPARE(events,
             QStringList({u"finished a"_s, u"removed a"_s, u"finished b"_s, u"removed b"_s}));
    QVERIFY(!queue.Busy());
  }
};

DIZAD_TEST(TestFileOperation)

#include "tst_fileoperation.moc"
