#include "testregistry.h"

#include "loopmount.h"
#include "procfds.h"
#include "recorder.h"
#include "shell/shellaccess.h"
#include "tasks/monitorthread.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QHash>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <memory>
#include <thread>

using namespace dizad::tasks;
using dizad::test::TGate;
using dizad::toolkit::EncodeFileName;

namespace {

// A folder that writes down every report it gets, as "action name" or
// "renamed old -> new".
class TRecordingFolder : public TMonitorClient {
 public:
  void OnMonitorNotify(TMonitorThread* Sender, const TFolderItemInfo& AFolderItem) override {
    if (!dizad::toolkit::IsGuiThread()) OffGuiThread = true;
    LastSender = Sender;
    switch (AFolderItem.Action) {
      case faNew:
        Lines.append(QStringLiteral("new ") + AFolderItem.Name);
        break;
      case faRemoved:
        Lines.append(QStringLiteral("removed ") + AFolderItem.Name);
        break;
      case faModified:
        Lines.append(QStringLiteral("modified ") + AFolderItem.Name);
        break;
      case faRenamed:
        Lines.append(QStringLiteral("renamed ") + AFolderItem.OldName + QStringLiteral(" -> ") +
                     AFolderItem.Name);
        break;
      case faReload:
        Lines.append(QStringLiteral("reload") + AFolderItem.Name + AFolderItem.OldName);
        break;
      case faGone:
        Lines.append(QStringLiteral("gone") + AFolderItem.Name + AFolderItem.OldName);
        break;
    }
    Records.insert(AFolderItem.Name, AFolderItem.Record);
    Unread.insert(AFolderItem.Name, AFolderItem.Unread);
    if (Hook) Hook(AFolderItem);
  }

  // GUI thread only.
  QStringList Lines;
  std::function<void(const TFolderItemInfo&)> Hook;  // runs after each report is written down
  bool OffGuiThread = false;
  TMonitorThread* LastSender = nullptr;
  // The record of the last report of each name.
  QHash<QString, dizad::shell::TItemIdList> Records;
  // Whether the last report of each name came unread.
  QHash<QString, bool> Unread;
};

void writeFile(const QString& path, const QByteArray& data = QByteArrayLiteral("data")) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(data), data.size());
}

// The names the shell folder gives the entries of dir when it lists them.
QStringList scannedNames(const QString& dir) {
  using namespace dizad::shell;
  TItemIdList self;
  TShellFolderPtr folder;
  QStringList names;
  if (!ShellFolderFromPath(nullptr, dir, self, folder)) return {QStringLiteral("cannot bind")};
  for (const TItemIdList& e : folder->EnumAll(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS))
    names << e->Name;
  names.sort();
  return names;
}

}  // namespace

// The directory monitor on real inotify events.
class TestMonitorThread : public QObject {
  Q_OBJECT

  QTemporaryDir* FDir = nullptr;
  int FMarkers = 0;

  QString path(const QString& name) const { return FDir->filePath(name); }

  // Makes a marker directory and waits for its report: everything the monitor
  // saw before it has then been delivered. Returns the reports before the
  // marker and forgets them.
  QStringList settle(TRecordingFolder& folder) {
    const QString marker = QStringLiteral("marker-%1").arg(++FMarkers);
    if (!QDir(FDir->path()).mkdir(marker)) return {QStringLiteral("cannot make marker")};
    const QString line = QStringLiteral("new ") + marker;
    if (!QTest::qWaitFor([&] { return folder.Lines.contains(line); }, 20000))
      return {QStringLiteral("marker never reported")};
    QStringList before = folder.Lines.mid(0, folder.Lines.indexOf(line));
    folder.Lines.clear();
    return before;
  }

 private Q_SLOTS:
  void init() {
    FDir = new QTemporaryDir;
    QVERIFY(FDir->isValid());
  }
  void cleanup() {
    delete FDir;
    FDir = nullptr;
  }

  // Each kind of change arrives as one report, on the GUI thread.
  void reportsOneChange_data() {
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("delete") << QStringLiteral("delete")
                            << QStringList{QStringLiteral("removed a.txt")};
    QTest::newRow("rename") << QStringLiteral("rename")
                            << QStringList{QStringLiteral("renamed a.txt -> b.txt")};
    QTest::newRow("create folder")
        << QStringLiteral("mkdir") << QStringList{QStringLiteral("new sub2")};
    QTest::newRow("attributes") << QStringLiteral("chmod")
                                << QStringList{QStringLiteral("modified a.txt")};
    QTest::newRow("name with spaces and UTF-8")
        << QStringLiteral("rename-utf8")
        << QStringList{QStringLiteral("renamed a.txt -> Ünï cödé ✓.txt")};
  }
  void reportsOneChange() {
    QFETCH(QString, operation);
    QFETCH(QStringList, expected);
    writeFile(path(QStringLiteral("a.txt")));
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    QVERIFY(monitor.Watching());

    if (operation == QLatin1String("delete"))
      QVERIFY(QFile::remove(path(QStringLiteral("a.txt"))));
    else if (operation == QLatin1String("rename"))
      QVERIFY(QFile::rename(path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))));
    else if (operation == QLatin1String("rename-utf8"))
      QVERIFY(QFile::rename(path(QStringLiteral("a.txt")), path(QStringLiteral("Ünï cödé ✓.txt"))));
    else if (operation == QLatin1String("mkdir"))
      QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("sub2")));
    else if (operation == QLatin1String("chmod"))
      QVERIFY(QFile::setPermissions(path(QStringLiteral("a.txt")),
                                    QFileDevice::ReadOwner | QFileDevice::WriteOwner));

    QCOMPARE(settle(folder), expected);
    QVERIFY(!folder.OffGuiThread);
    QCOMPARE(folder.LastSender, &monitor);
  }

  // Changes made in one go are reported one by one, in the order made.
  void batchInOrder() {
    writeFile(path(QStringLiteral("x")));
    writeFile(path(QStringLiteral("z")));
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    QDir dir(FDir->path());
    QVERIFY(dir.mkdir(QStringLiteral("d1")));
    QVERIFY(QFile::rename(path(QStringLiteral("x")), path(QStringLiteral("y"))));
    QVERIFY(QFile::remove(path(QStringLiteral("z"))));
    QVERIFY(dir.mkdir(QStringLiteral("d2")));
    QVERIFY(QFile::rename(path(QStringLiteral("y")), path(QStringLiteral("w"))));
    QVERIFY(dir.rmdir(QStringLiteral("d1")));
    QCOMPARE(settle(folder),
             QStringList({QStringLiteral("new d1"), QStringLiteral("renamed x -> y"),
                          QStringLiteral("removed z"), QStringLiteral("new d2"),
                          QStringLiteral("renamed y -> w"), QStringLiteral("removed d1")}));
  }

  // Writing a file reports it modified, never anything else.
  void writeReportsModified() {
    writeFile(path(QStringLiteral("log.txt")));
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    QFile file(path(QStringLiteral("log.txt")));
    QVERIFY(file.open(QIODevice::Append));
    for (int i = 0; i < 20; ++i) {
      file.write("line\n");
      file.flush();
    }
    file.close();
    const QStringList reports = settle(folder);
    QVERIFY(!reports.isEmpty());
    QCOMPARE(reports.count(QStringLiteral("modified log.txt")), reports.size());
  }

  // Entries inside a sub-folder are not watched.
  void subFolderChangesNotReported() {
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("sub")));
    writeFile(path(QStringLiteral("sub/old.txt")));
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    writeFile(path(QStringLiteral("sub/inner.txt")));
    QVERIFY(QFile::remove(path(QStringLiteral("sub/old.txt"))));
    QVERIFY(
        QFile::rename(path(QStringLiteral("sub/inner.txt")), path(QStringLiteral("sub/b.txt"))));
    QCOMPARE(settle(folder), QStringList());
  }

  // An entry moved out of the folder is removed, one moved in is new. The
  // moved-out report comes on its own, without a later change to push it out.
  void moveAcrossFolderBoundary_data() {
    QTest::addColumn<bool>("outwards");
    QTest::addColumn<QString>("expected");
    QTest::newRow("move out") << true << QStringLiteral("removed m.txt");
    QTest::newRow("move in") << false << QStringLiteral("new m.txt");
  }
  void moveAcrossFolderBoundary() {
    QFETCH(bool, outwards);
    QFETCH(QString, expected);
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString inside = path(QStringLiteral("m.txt"));
    const QString outside = other.filePath(QStringLiteral("m.txt"));
    writeFile(outwards ? inside : outside);
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    QVERIFY(outwards ? QFile::rename(inside, outside) : QFile::rename(outside, inside));
    QTRY_VERIFY_WITH_TIMEOUT(folder.Lines.contains(expected), 20000);
    QCOMPARE(settle(folder), QStringList{expected});
  }

  // When the watched folder itself is deleted or moved away the folder gets
  // what went before, then one report that it is gone; watching it ends.
  void watchedFolderGoneIsReported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("deleted") << QStringLiteral("delete")
                             << QStringList(
                                    {QStringLiteral("removed f.txt"), QStringLiteral("gone")});
    QTest::newRow("moved away") << QStringLiteral("move") << QStringList{QStringLiteral("gone")};
    QTest::newRow("unmounted") << QStringLiteral("unmount") << QStringList{QStringLiteral("gone")};
  }
  void watchedFolderGoneIsReported() {
    QFETCH(QString, how);
    QFETCH(QStringList, expected);
    const QString watched = path(QStringLiteral("watched"));
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("watched")));
    bool mounted = false;
    const auto unmountAtEnd = qScopeGuard([&] {
      if (mounted) dizad::test::releaseMount(watched);
    });
    if (how == QLatin1String("unmount")) {
      const QString image = path(QStringLiteral("volume.img"));
      const QString made = dizad::test::makeExt2Image(image, 4);
      if (!made.isEmpty()) QSKIP(qPrintable(made));
      const QString mount = dizad::test::runCommand(
          QStringLiteral("mount"), {QStringLiteral("-o"), QStringLiteral("loop"), image, watched});
      if (!mount.isEmpty()) QFAIL(qPrintable(QStringLiteral("mounting refused: ") + mount));
      mounted = true;
    }
    writeFile(path(QStringLiteral("watched/f.txt")));
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, watched);
    QVERIFY(monitor.Watching());
    if (how == QLatin1String("move")) {
      QVERIFY(QDir(FDir->path()).rename(QStringLiteral("watched"), QStringLiteral("elsewhere")));
    } else if (how == QLatin1String("delete")) {
      QVERIFY(QDir(watched).removeRecursively());
    } else {
      QCOMPARE(dizad::test::runCommand(QStringLiteral("umount"), {watched}), QString());
      mounted = false;
    }
    QTRY_VERIFY_WITH_TIMEOUT(folder.Lines.contains(QStringLiteral("gone")), 20000);
    QTRY_VERIFY(monitor.Finished());
    QCOMPARE(folder.Lines, expected);
    // A moved directory is not followed to its new place.
    if (how == QLatin1String("move")) {
      writeFile(path(QStringLiteral("elsewhere/late.txt")));
      QDir(path(QStringLiteral("elsewhere"))).mkdir(QStringLiteral("late"));
      TRecordingFolder witness;
      TMonitorThread other(&witness, FDir->path());
      QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("sync")));
      QTRY_VERIFY_WITH_TIMEOUT(witness.Lines.contains(QStringLiteral("new sync")), 20000);
      QCOMPARE(folder.Lines.size(), 1);
    }
  }

  // A watch the kernel refuses (missing folder, limit reached) is said so,
  // and the registration reports nothing.
  void refusedWatch_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("injected");
    QTest::addColumn<int>("expected");
    QTest::newRow("missing folder") << QStringLiteral("does-not-exist") << 0 << ENOENT;
    QTest::newRow("watch limit") << QString() << ENOSPC << ENOSPC;
    QTest::newRow("instance limit") << QString() << EMFILE << EMFILE;
  }
  void refusedWatch() {
    QFETCH(QString, name);
    QFETCH(int, injected);
    QFETCH(int, expected);
    TRecordingFolder folder;
    TMonitorThread::FailWatchesWith(injected);
    TMonitorThread monitor(&folder, name.isEmpty() ? FDir->path() : path(name));
    TMonitorThread::FailWatchesWith(0);
    QVERIFY(!monitor.Watching());
    QVERIFY(monitor.Finished());
    QCOMPARE(monitor.WatchError(), expected);
    // Watches work again once the kernel takes them.
    TRecordingFolder later;
    TMonitorThread working(&later, FDir->path());
    QVERIFY(working.Watching());
    QCOMPARE(working.WatchError(), 0);
    QCOMPARE(settle(later), QStringList());
    QCOMPARE(folder.Lines, QStringList());
  }

  // Many folders share one inotify instance and one thread; the instance
  // goes with the last watch.
  void oneInstanceForEveryFolder() {
    QCOMPARE(TMonitorThread::WatchCount(), 0);
    // The thread of the previous test may still be closing its instance.
    QTRY_VERIFY_WITH_TIMEOUT(!TMonitorThread::ThreadRunning(), 20000);
    // Whatever else keeps one (GIO's volume monitor) is not ours to count.
    const int before = dizad::test::inotifyInstances();
    std::vector<std::unique_ptr<TRecordingFolder>> folders;
    std::vector<std::unique_ptr<TMonitorThread>> monitors;
    for (int i = 0; i < 20; ++i) {
      const QString dir = path(QStringLiteral("d%1").arg(i));
      QVERIFY(QDir().mkdir(dir));
      folders.push_back(std::make_unique<TRecordingFolder>());
      monitors.push_back(std::make_unique<TMonitorThread>(folders.back().get(), dir));
      QVERIFY(monitors.back()->Watching());
    }
    QCOMPARE(TMonitorThread::WatchCount(), 20);
    QCOMPARE(dizad::test::inotifyInstances(), before + 1);
    // Each report reaches its own folder only.
    writeFile(path(QStringLiteral("d0/first.txt")));
    writeFile(path(QStringLiteral("d19/last.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(folders[19]->Lines.contains(QStringLiteral("new last.txt")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(folders[0]->Lines.contains(QStringLiteral("new first.txt")), 20000);
    QVERIFY(!folders[19]->Lines.contains(QStringLiteral("new first.txt")));
    QVERIFY(!folders[0]->Lines.contains(QStringLiteral("new last.txt")));
    for (int i = 1; i < 19; ++i) QCOMPARE(folders[i]->Lines, QStringList());
    // The sender is the folder's own registration.
    QCOMPARE(folders[19]->LastSender, monitors[19].get());
    monitors.clear();
    QCOMPARE(TMonitorThread::WatchCount(), 0);
    // The thread closes the instance as it ends, on its own time.
    QTRY_VERIFY_WITH_TIMEOUT(!TMonitorThread::ThreadRunning(), 20000);
    QCOMPARE(dizad::test::inotifyInstances(), before);
  }

  // Two folders on one directory share the kernel's descriptor: both hear
  // every change, and one stopping leaves the other watching.
  void twoFoldersOnOneDirectory() {
    TRecordingFolder first, second;
    auto one = std::make_unique<TMonitorThread>(&first, FDir->path());
    TMonitorThread two(&second, FDir->path());
    QCOMPARE(TMonitorThread::WatchCount(), 1);
    writeFile(path(QStringLiteral("both.txt")));
    QCOMPARE(settle(second), QStringList{QStringLiteral("new both.txt")});
    QTRY_VERIFY(first.Lines.contains(QStringLiteral("new both.txt")));
    one.reset();
    QCOMPARE(TMonitorThread::WatchCount(), 1);
    QVERIFY(two.Watching());
    QVERIFY(QFile::remove(path(QStringLiteral("both.txt"))));
    QCOMPARE(settle(second), QStringList{QStringLiteral("removed both.txt")});
  }

  // A folder that stops watching while a hand-over for it is on its way
  // hears nothing more: here the first folder's report shuts the second
  // one's watch, and the reports of the same read for the second are dropped.
  void stoppedFolderHearsNothingMore() {
    TRecordingFolder first, second;
    TMonitorThread one(&first, FDir->path());
    auto two = std::make_unique<TMonitorThread>(&second, FDir->path());
    first.Hook = [&](const TFolderItemInfo&) { two.reset(); };
    TMonitorThread::HoldReading(true);
    for (int i = 0; i < 5; ++i) QDir(FDir->path()).mkdir(QStringLiteral("d%1").arg(i));
    TMonitorThread::HoldReading(false);
    QTRY_VERIFY_WITH_TIMEOUT(first.Lines.size() == 5, 20000);
    QVERIFY(!two);
    QCOMPARE(second.Lines, QStringList());
  }

  // An entry moved from one watched folder to another leaves the first and
  // arrives in the second.
  void moveBetweenWatchedFolders() {
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("a")));
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("b")));
    writeFile(path(QStringLiteral("a/m.txt")));
    TRecordingFolder a, b;
    TMonitorThread ma(&a, path(QStringLiteral("a")));
    TMonitorThread mb(&b, path(QStringLiteral("b")));
    QVERIFY(QFile::rename(path(QStringLiteral("a/m.txt")), path(QStringLiteral("b/m.txt"))));
    QTRY_VERIFY_WITH_TIMEOUT(b.Lines.contains(QStringLiteral("new m.txt")), 20000);
    QTRY_COMPARE(a.Lines, QStringList{QStringLiteral("removed m.txt")});
    QCOMPARE(b.Lines, QStringList{QStringLiteral("new m.txt")});
  }

  // Reports carry the entry's record, read off the GUI thread after the
  // read; an entry gone again by then has none.
  void reportsCarryRecords() {
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    TMonitorThread::HoldReading(true);
    writeFile(path(QStringLiteral("kept.txt")), QByteArray(1234, 'x'));
    writeFile(path(QStringLiteral("brief.txt")));
    QVERIFY(QFile::remove(path(QStringLiteral("brief.txt"))));
    TMonitorThread::HoldReading(false);
    QCOMPARE(settle(folder),
             QStringList({QStringLiteral("new kept.txt"), QStringLiteral("new brief.txt"),
                          QStringLiteral("removed brief.txt")}));
    const dizad::shell::TItemIdList kept = folder.Records.value(QStringLiteral("kept.txt"));
    QVERIFY(kept);
    QCOMPARE(kept->Size, qint64(1234));
    QCOMPARE(kept->Path(), path(QStringLiteral("kept.txt")));
    QVERIFY(!folder.Records.value(QStringLiteral("brief.txt")));
  }

  // The thread held in reading a record, as by a disk that stopped
  // answering: the last folder stopping does not wait for it, and a folder
  // that watches meanwhile gets its reports once the thread comes back.
  void lastStopDoesNotWaitForAHeldThread() {
    struct THold {
      TGate Gate;
      std::atomic<bool> Entered{false};
      std::atomic<bool> Left{false};
    };
    auto hold = std::make_shared<THold>();
    TMonitorThread::ReadRecordsWith(
        [hold](const QString& dir, const std::vector<QByteArray>& names) {
          hold->Entered = true;
          hold->Gate.Wait();
          hold->Left = true;
          return dizad::shell::localEntries(dir, names);
        });
    const auto release = qScopeGuard([hold] {
      hold->Gate.Open();
      TMonitorThread::ReadRecordsWith(nullptr);
    });
    TRecordingFolder folder;
    auto monitor = std::make_unique<TMonitorThread>(&folder, FDir->path());
    writeFile(path(QStringLiteral("held.txt")));
    QTRY_VERIFY_WITH_TIMEOUT(hold->Entered, 20000);

    monitor.reset();
    QVERIFY(!hold->Left);  // returned while the thread is still held
    QCOMPARE(TMonitorThread::WatchCount(), 0);

    TRecordingFolder later;
    TMonitorThread again(&later, FDir->path());
    QVERIFY(again.Watching());
    QVERIFY(!hold->Left);
    TMonitorThread::ReadRecordsWith(nullptr);
    hold->Gate.Open();
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("after")));
    QCOMPARE(settle(later), QStringList{QStringLiteral("new after")});
    QVERIFY(later.Records.value(QStringLiteral("after")));
    // The folder that stopped heard nothing of what the held read found.
    QCOMPARE(folder.Lines, QStringList());
  }

  // A registration that forbids reading records (a share's) gets its
  // reports unread: no record, and the monitor never reads one for it.
  // Removals carry no record anyway and are not marked.
  void forbiddenRecordsComeUnread() {
    auto reads = std::make_shared<std::atomic<int>>(0);
    TMonitorThread::ReadRecordsWith(
        [reads](const QString& dir, const std::vector<QByteArray>& names) {
          ++*reads;
          return dizad::shell::localEntries(dir, names);
        });
    const auto restore = qScopeGuard([] { TMonitorThread::ReadRecordsWith(nullptr); });
    writeFile(path(QStringLiteral("old.txt")));
    writeFile(path(QStringLiteral("gone.txt")));
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path(), false);
    QVERIFY(monitor.Watching());
    TMonitorThread::HoldReading(true);
    writeFile(path(QStringLiteral("new.txt")), QByteArray(50, 'x'));
    QVERIFY(QFile::rename(path(QStringLiteral("old.txt")), path(QStringLiteral("renamed.txt"))));
    QVERIFY(QFile::remove(path(QStringLiteral("gone.txt"))));
    TMonitorThread::HoldReading(false);
    QCOMPARE(settle(folder), QStringList({QStringLiteral("new new.txt"),
                                          QStringLiteral("renamed old.txt -> renamed.txt"),
                                          QStringLiteral("removed gone.txt")}));
    for (const QString& name : {QStringLiteral("new.txt"), QStringLiteral("renamed.txt")}) {
      QVERIFY2(folder.Unread.value(name), qPrintable(name));
      QVERIFY2(!folder.Records.value(name), qPrintable(name));
    }
    QVERIFY(!folder.Unread.value(QStringLiteral("gone.txt")));
    QCOMPARE(reads->load(), 0);
  }

  // Names that are not UTF-8 arrive as the same text the shell folder gives
  // the entry when it lists the folder, through creation, rename and deletion,
  // so the view finds the item each report is about.
  void reportNamesMatchScannedNames_data() {
    QTest::addColumn<QByteArray>("created");
    QTest::addColumn<QByteArray>("renamed");
    QTest::newRow("latin-1") << QByteArray("caf\xe9.txt") << QByteArray("na\xefve.txt");
    QTest::newRow("no UTF-8 at all") << QByteArray("\xff\xfe") << QByteArray("\xc0\xaf");
    QTest::newRow("UTF-8 and a stray byte")
        << QByteArray("\xc3\x9c\xe9.txt") << QByteArray("ok \xe2\x9c\x93\x80.txt");
  }
  void reportNamesMatchScannedNames() {
    QFETCH(QByteArray, created);
    QFETCH(QByteArray, renamed);
    const QByteArray dir = EncodeFileName(FDir->path()) + '/';
    const QByteArray from = dir + created;
    const QByteArray to = dir + renamed;
    TRecordingFolder folder;
    TMonitorThread monitor(&folder, FDir->path());
    QVERIFY(monitor.Watching());

    // Created read-only: one record, no close-after-write.
    const dizad::toolkit::TFileHandle fd(
        ::open(from.constData(), O_CREAT | O_EXCL | O_RDONLY | O_CLOEXEC, 0644));
    QVERIFY(fd);
    const QStringList first = scannedNames(FDir->path());
    QCOMPARE(first.size(), 1);
    QCOMPARE(EncodeFileName(first.first()), created);  // the scanner keeps the bytes
    QCOMPARE(settle(folder), QStringList{QStringLiteral("new ") + first.first()});

    QCOMPARE(::rename(from.constData(), to.constData()), 0);
    QStringList second = scannedNames(FDir->path());
    second.removeIf([](const QString& n) { return n.startsWith(QLatin1String("marker-")); });
    QCOMPARE(second.size(), 1);
    QCOMPARE(EncodeFileName(second.first()), renamed);
    QCOMPARE(settle(folder), QStringList{QStringLiteral("renamed ") + first.first() +
                                         QStringLiteral(" -> ") + second.first()});

    QCOMPARE(::unlink(to.constData()), 0);
    QCOMPARE(settle(folder), QStringList{QStringLiteral("removed ") + second.first()});
  }

  // When changes come faster than the monitor reads them, the kernel's
  // queue overflows: the monitor logs it, tells every watched folder to
  // reload (the queue is shared), and goes on watching.
  void queueOverflowAsksEveryFolderToReload() {
    QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
    QVERIFY(limit.open(QIODevice::ReadOnly));
    const int queueSize = limit.readAll().trimmed().toInt();
    QVERIFY(queueSize > 0);
    if (queueSize > 1 << 17) QSKIP("the inotify queue is too large to fill here");
    dizad::toolkit::LogMemo().Clear();
    QVERIFY(QDir(FDir->path()).mkdir(QStringLiteral("quiet")));

    TRecordingFolder folder, bystander;
    TMonitorThread monitor(&folder, FDir->path());
    TMonitorThread other(&bystander, path(QStringLiteral("quiet")));
    TMonitorThread::HoldReading(true);
    const QByteArray dir = EncodeFileName(FDir->path()) + '/';
    // A file made and closed raises two records.
    for (int i = 0; i <= queueSize / 2; ++i) {
      const QByteArray name = dir + 'f' + QByteArray::number(i);
      const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      QVERIFY(fd >= 0);
      ::close(fd);
    }
    TMonitorThread::HoldReading(false);
    QTRY_VERIFY_WITH_TIMEOUT(folder.Lines.contains(QStringLiteral("reload")), 60000);
    QTRY_VERIFY_WITH_TIMEOUT(bystander.Lines.contains(QStringLiteral("reload")), 60000);
    QCOMPARE(folder.Lines.count(QStringLiteral("reload")), 1);
    QCOMPARE(bystander.Lines, QStringList{QStringLiteral("reload")});
    QVERIFY(dizad::toolkit::LogMemo().Contains(QStringLiteral("event queue overflow")));
    QVERIFY(dizad::toolkit::LogMemo().Contains(FDir->path()));
    // Watching goes on after the overflow.
    folder.Lines.clear();
    QCOMPARE(settle(folder), QStringList());
    QVERIFY(monitor.Watching());
  }

  // Destroying a registration while its reports wait for the GUI thread
  // neither blocks nor delivers them.
  void destroyWhileReportWaits() {
    TRecordingFolder folder;
    auto monitor = std::make_unique<TMonitorThread>(&folder, FDir->path());
    for (int i = 0; i < 20; ++i) QDir(FDir->path()).mkdir(QStringLiteral("d%1").arg(i));
    // Keeps the thread running past the reset, so it goes on reading.
    TRecordingFolder witness;
    TMonitorThread other(&witness, FDir->path());
    monitor.reset();
    // Hand-overs arrive in order: once the marker reached the witness,
    // everything read before it was handed over.
    settle(witness);
    QCOMPARE(folder.Lines, QStringList());
  }
};

DIZAD_TEST(TestMonitorThread)
#include "tst_monitorthread.moc"
