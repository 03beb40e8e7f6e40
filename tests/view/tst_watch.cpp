#include "testregistry.h"
#include "viewfixture.h"

#include "foldernames.h"

#include "procfds.h"
#include "tasks/monitorthread.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <cerrno>
#include <cstdio>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

using dizad::test::diskNames;
using dizad::test::folderNames;

namespace {

// Generous: a slow machine under a sanitizer re-lists thousands of entries.
constexpr int kSlow = 120000;

int queueLimit() {
  QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
  if (!limit.open(QIODevice::ReadOnly)) return -1;
  return limit.readAll().trimmed().toInt();
}

// Creates count empty files name-0 … (one create and one close-write record
// each) without Qt, as a program would.
bool createFiles(const QString& dir, const QString& stem, int count) {
  const QByteArray base = toolkit::LocalPathBytes(dir) + '/' + stem.toUtf8() + '-';
  for (int i = 0; i < count; ++i) {
    const QByteArray name = base + QByteArray::number(i);
    const int fd = ::open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

}  // namespace

// Folder views on the program's one monitor.
class TestFolderWatch : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() {
    tasks::TMonitorThread::FailWatchesWith(0);
    tasks::TMonitorThread::HoldReading(false);
  }

  // Twenty open folders cost one inotify instance together and twenty
  // watches, and each follows its own directory.
  void manyFoldersOneInstance() {
    QTemporaryDir root;
    TViewFixture fx;
    // The monitor of a folder of an earlier test may still be winding down.
    QTRY_VERIFY_WITH_TIMEOUT(!tasks::TMonitorThread::ThreadRunning(), 20000);
    // GIO's volume monitor (the drives) keeps an instance of its own.
    const int before = test::inotifyInstances();
    std::vector<TLocalFolder*> folders;
    for (int i = 0; i < 20; ++i) {
      const QString dir = root.filePath(QStringLiteral("tab%1").arg(i));
      QVERIFY(QDir().mkdir(dir));
      folders.push_back(fx.OpenFolder(dir));
      QVERIFY(folders.back()->Monitor_Active());
    }
    QCOMPARE(tasks::TMonitorThread::WatchCount(), 20);
    QCOMPARE(test::inotifyInstances() - before, 1);
    test::writeFile(root.filePath(QStringLiteral("tab0/first.txt")));
    test::writeFile(root.filePath(QStringLiteral("tab19/last.txt")));
    QTRY_VERIFY(folders[0]->Item_Find(QStringLiteral("first.txt")));
    QTRY_VERIFY(folders[19]->Item_Find(QStringLiteral("last.txt")));
    QCOMPARE(folders[0]->vfItems.Count(), 1);
    QCOMPARE(folders[19]->vfItems.Count(), 1);
    for (int i = 1; i < 19; ++i) QCOMPARE(folders[i]->vfItems.Count(), 0);
    // A folder that goes takes its watch along.
    delete folders[5];
    QCOMPARE(tasks::TMonitorThread::WatchCount(), 19);
  }

  // Two tabs on one directory share the kernel's watch: closing one keeps
  // the other live.
  void twoTabsOneDirectory() {
    QTemporaryDir dir;
    TViewFixture fx;
    TLocalFolder* first = fx.OpenFolder(dir.path());
    TLocalFolder* second = fx.OpenFolder(dir.path());
    QCOMPARE(tasks::TMonitorThread::WatchCount(), 1);
    test::writeFile(dir.filePath(QStringLiteral("both.txt")));
    QTRY_VERIFY(first->Item_Find(QStringLiteral("both.txt")));
    QTRY_VERIFY(second->Item_Find(QStringLiteral("both.txt")));
    delete first;
    QCOMPARE(tasks::TMonitorThread::WatchCount(), 1);
    test::writeFile(dir.filePath(QStringLiteral("later.txt")));
    QTRY_VERIFY(second->Item_Find(QStringLiteral("later.txt")));
  }

  // More changes than the kernel's queue holds, made while the monitor does
  // not read: the queue overflows, the folder re-reads itself and ends with
  // exactly the entries on disk, sizes included. Changes while the folder
  // is still loading (its reports wait) end the same way.
  void endsWithTheEntriesOnDisk_data() {
    QTest::addColumn<bool>("overflow");
    QTest::newRow("overflow storm") << true;
    QTest::newRow("changes while loading") << false;
  }
  void endsWithTheEntriesOnDisk() {
    QFETCH(bool, overflow);
    const int limit = queueLimit();
    if (overflow && (limit <= 0 || limit > 1 << 17))
      QSKIP("the inotify queue is too large to fill here");
    toolkit::LogMemo().Clear();
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    const int present = overflow ? 200 : 3000;
    QVERIFY(createFiles(dir.path(), QStringLiteral("old"), present));
    QVERIFY(QDir().mkdir(d + QStringLiteral("sub")));
    test::writeFile(d + QStringLiteral("grows.txt"), 10);
    test::writeFile(d + QStringLiteral("moves.txt"), 10);
    TViewFixture fx;
    TLocalFolder* folder = nullptr;
    if (overflow) {
      folder = fx.OpenFolder(dir.path());
      QTRY_VERIFY_WITH_TIMEOUT(folder->Idle(), kSlow);
      tasks::TMonitorThread::HoldReading(true);
    } else {
      folder = new TLocalFolder(nullptr, dir.path());
      folder->SetParent(fx.ExplorerControl());
      folder->Open();
    }
    // Two records per new file: the queue overflows.
    const int made = overflow ? limit / 2 + 500 : 500;
    QVERIFY(createFiles(dir.path(), QStringLiteral("new"), made));
    for (int i = 0; i < present; i += 3)
      QVERIFY(QFile::remove(d + QStringLiteral("old-%1").arg(i)));
    test::writeFile(d + QStringLiteral("grows.txt"), 4000);
    QVERIFY(QFile::rename(d + QStringLiteral("moves.txt"), d + QStringLiteral("moved.jpg")));
    QVERIFY(QDir(d + QStringLiteral("sub")).removeRecursively());
    tasks::TMonitorThread::HoldReading(false);

    const QStringList disk = diskNames(dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(test::loaded(folder) && folder->Idle(), kSlow);
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(folder), disk, kSlow);
    if (overflow) QVERIFY(toolkit::LogMemo().Contains(QStringLiteral("event queue overflow")));
    QCOMPARE(folder->Item_Find(QStringLiteral("grows.txt"))->FileSize(), qint64(4000));
    QCOMPARE(folder->Item_Find(QStringLiteral("moved.jpg"))->idGroup->gdID,
             QStringLiteral("#Graphics"));
    // Every item is in the name index, a group and the workers' list once.
    QCOMPARE(folder->PointerCount(), folder->vfItems.Count());
    int grouped = 0;
    for (int i = 0; i < folder->vfGroups.Count(); ++i)
      grouped += static_cast<TGroupData*>(folder->vfGroups.GetControl(i))->ItemsCount();
    QCOMPARE(grouped, folder->vfItems.Count());
    // And it goes on following the directory.
    test::writeFile(d + QStringLiteral("after.txt"));
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("after.txt")));
  }

  // An overflow concerns every watched folder; one that is not shown
  // re-lists itself only when it is shown again, not all at once.
  void hiddenFolderRereadsWhenShown() {
    const int limit = queueLimit();
    if (limit <= 0 || limit > 1 << 17) QSKIP("the inotify queue is too large to fill here");
    QTemporaryDir shownDir, hiddenDir;
    TViewFixture fx;
    TLocalFolder* shown = fx.OpenFolder(shownDir.path());
    TLocalFolder* hidden = fx.OpenFolder(hiddenDir.path());
    hidden->Sleep();
    tasks::TMonitorThread::HoldReading(true);
    QVERIFY(createFiles(shownDir.path(), QStringLiteral("storm"), limit / 2 + 100));
    // Made after the queue is full: only the overflow tells of it.
    test::writeFile(hiddenDir.filePath(QStringLiteral("lost.txt")));
    tasks::TMonitorThread::HoldReading(false);
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(shown), diskNames(shownDir.path()), kSlow);
    QTRY_VERIFY_WITH_TIMEOUT(shown->Idle(), kSlow);
    QVERIFY(!hidden->Item_Find(QStringLiteral("lost.txt")));
    hidden->Wake();
    QTRY_VERIFY_WITH_TIMEOUT(hidden->Item_Find(QStringLiteral("lost.txt")), kSlow);
  }

  // A watch the kernel refuses: the folder still shows its entries, says
  // once that it will not update live, and reads itself again whenever it is
  // shown again; once watches are possible again it is watched again.
  void refusedWatchRereadsWhenShown() {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    test::writeFile(d + QStringLiteral("a.txt"), 10);
    test::writeFile(d + QStringLiteral("b.txt"), 10);
    tasks::TMonitorThread::FailWatchesWith(ENOSPC);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QCOMPARE(folderNames(folder), QStringList({QStringLiteral("a.txt"), QStringLiteral("b.txt")}));
    QVERIFY(!folder->Monitor_Active());
    QVERIFY(folder->lfUnwatched);
    const QString notice = QStringLiteral("\"") + dir.path() +
                           QStringLiteral(
                               "\" will not update live: the system's limit of watched "
                               "folders is reached; it is read again each time it is shown");
    QCOMPARE(toolkit::NoticeHistory().count(notice), 1);

    QVERIFY(QFile::remove(d + QStringLiteral("a.txt")));
    test::writeFile(d + QStringLiteral("c.txt"), 30);
    test::writeFile(d + QStringLiteral("b.txt"), 2000);
    folder->Sleep();
    folder->Wake();
    QTRY_VERIFY_WITH_TIMEOUT(folder->Idle(), kSlow);
    QCOMPARE(folderNames(folder), QStringList({QStringLiteral("b.txt"), QStringLiteral("c.txt")}));
    QCOMPARE(folder->Item_Find(QStringLiteral("b.txt"))->FileSize(), qint64(2000));
    // Still refused: said once only.
    QCOMPARE(toolkit::NoticeHistory().count(notice), 1);

    tasks::TMonitorThread::FailWatchesWith(0);
    test::writeFile(d + QStringLiteral("d.txt"));
    folder->Sleep();
    folder->Wake();
    QVERIFY(folder->Monitor_Active());
    QTRY_VERIFY_WITH_TIMEOUT(folder->Item_Find(QStringLiteral("d.txt")), kSlow);
    test::writeFile(d + QStringLiteral("live.txt"));
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("live.txt")));
  }

  // A share's folder: the monitor reads none of its records (a share that
  // stops answering would hold every folder's updates), the folder reads
  // them on its task and still ends with the entries on disk, sizes
  // included. A local directory stands in for the share.
  void remoteFolderReadsItsOwnRecords() {
    auto monitorReads = std::make_shared<std::atomic<int>>(0);
    tasks::TMonitorThread::ReadRecordsWith(
        [monitorReads](const QString& dir, const std::vector<QByteArray>& names) {
          ++*monitorReads;
          return shell::localEntries(dir, names);
        });
    const auto restore = qScopeGuard([] { tasks::TMonitorThread::ReadRecordsWith(nullptr); });
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    test::writeFile(d + QStringLiteral("a.txt"), 10);
    test::writeFile(d + QStringLiteral("b.txt"), 10);
    test::writeFile(d + QStringLiteral("c.txt"), 10);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder<TRemoteFolder>(dir.path());
    QTRY_VERIFY(folder->Monitor_Active());

    QVERIFY(QFile::remove(d + QStringLiteral("a.txt")));
    test::writeFile(d + QStringLiteral("b.txt"), 2000);
    QVERIFY(QFile::rename(d + QStringLiteral("c.txt"), d + QStringLiteral("c.jpg")));
    test::writeFile(d + QStringLiteral("new.txt"), 30);
    test::writeFile(d + QStringLiteral("brief.txt"));
    QVERIFY(QFile::remove(d + QStringLiteral("brief.txt")));
    QTRY_COMPARE_WITH_TIMEOUT(folderNames(folder), diskNames(dir.path()), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(folder->Idle(), 20000);
    QCOMPARE(folderNames(folder), QStringList({QStringLiteral("b.txt"), QStringLiteral("c.jpg"),
                                               QStringLiteral("new.txt")}));
    QCOMPARE(folder->Item_Find(QStringLiteral("b.txt"))->FileSize(), qint64(2000));
    QCOMPARE(folder->Item_Find(QStringLiteral("new.txt"))->FileSize(), qint64(30));
    QCOMPARE(folder->Item_Find(QStringLiteral("c.jpg"))->idGroup->gdID,
             QStringLiteral("#Graphics"));
    QCOMPARE(monitorReads->load(), 0);
  }

  // A shown folder whose directory is deleted or moved to another folder
  // says so.
  void vanishedFolderIsTold_data() {
    QTest::addColumn<bool>("moved");
    QTest::newRow("deleted") << false;
    QTest::newRow("moved away") << true;
  }
  void vanishedFolderIsTold() {
    QFETCH(bool, moved);
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("shown"));
    QVERIFY(QDir().mkdir(path));
    QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("elsewhere"))));
    test::writeFile(path + QStringLiteral("/f.txt"));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(path);
    QVERIFY(folder->Monitor_Active());
    QString movedTo;
    toolkit::TConnection told =
        folder->OnMovedTo.Connect([&movedTo](TVirtualFolder*, const QString& To) { movedTo = To; });
    if (moved)
      QVERIFY(QDir(root.path()).rename(QStringLiteral("shown"), QStringLiteral("elsewhere/shown")));
    else
      QVERIFY(QDir(path).removeRecursively());
    const QString notice =
        QStringLiteral("\"") + path + QStringLiteral("\" was deleted or moved away");
    QTRY_VERIFY_WITH_TIMEOUT(toolkit::NoticeHistory().contains(notice), 20000);
    QVERIFY(folder->lfGone);
    QVERIFY(!folder->Monitor_Active());
    QCOMPARE(tasks::TMonitorThread::WatchCount(), 0);
    if (!moved) QTRY_COMPARE(folder->vfItems.Count(), 0);
    QVERIFY(movedTo.isEmpty());
  }

  // Renamed where it is (odd bytes in the new name included), the folder
  // tells its new path and says nothing of a loss.
  void renamedFolderTellsItsNewPath_data() {
    QTest::addColumn<QByteArray>("newName");
    QTest::newRow("plain") << QByteArray("Renamed folder");
    QTest::newRow("odd bytes") << QByteArray("caf\xe9 \xff");
  }
  void renamedFolderTellsItsNewPath() {
    QFETCH(QByteArray, newName);
    QTemporaryDir root;
    const QString path = root.filePath(QStringLiteral("shown"));
    QVERIFY(QDir().mkdir(path));
    for (int i = 0; i < 50; ++i)
      QVERIFY(QDir().mkdir(root.filePath(QStringLiteral("other%1").arg(i))));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(path);
    QTRY_VERIFY(folder->Loaded());
    QString movedTo;
    toolkit::TConnection told =
        folder->OnMovedTo.Connect([&movedTo](TVirtualFolder*, const QString& To) { movedTo = To; });
    const QByteArray rootBytes = QFile::encodeName(root.path());
    const QByteArray from = rootBytes + "/shown", to = rootBytes + "/" + newName;
    QCOMPARE(::rename(from.constData(), to.constData()), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!movedTo.isEmpty(), 20000);
    QCOMPARE(toolkit::LocalPathBytes(movedTo), to);
    QCOMPARE(::rename(to.constData(), from.constData()), 0);  // so the fixture can go
    QVERIFY(!toolkit::NoticeHistory().contains(QStringLiteral("\"") + path +
                                               QStringLiteral("\" was deleted or moved away")));
  }
};

DIZAD_TEST(TestFolderWatch)
#include "tst_watch.moc"
