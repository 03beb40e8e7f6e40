#include "testregistry.h"
#include "viewfixture.h"

#include "foldernames.h"

#include "toolkit/filename.h"
#include "view/listahead.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>
#include <functional>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

bool writeFile(const QString& path, const QByteArray& data) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// The names of a first listing in the order they go to the folder.
QStringList listedNames(const TFirstListing& listing) {
  QStringList names;
  for (const auto& list : listing.Lists)
    for (const shell::TItemIdList& e : list) names << e->Name;
  for (const shell::TItemIdList& e : listing.Hidden) names << e->Name;
  return names;
}

// A small folder: a subfolder, files, a hidden file.
void fill(const QString& dir) {
  QVERIFY(QDir().mkdir(dir + QStringLiteral("/Docs")));
  QVERIFY(writeFile(dir + QStringLiteral("/b.txt"), "bb"));
  QVERIFY(writeFile(dir + QStringLiteral("/a.txt"), "a"));
  QVERIFY(writeFile(dir + QStringLiteral("/.hidden"), "h"));
}

}  // namespace

// The start's folder read ahead, and taken by its first listing only while
// nothing in it changed.
class TestListingAhead : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Read ahead and taken, it holds what a listing of its own would hold, in
  // the same order; the trailing slash of either path does not matter.
  void takenWhenUnchanged() {
    QTemporaryDir dir;
    fill(dir.path());
    TFirstListing fresh;
    ReadFirstListing(dir.path(), LocalListingFlags(), {}, fresh);
    QVERIFY(fresh.Folder);
    TListingAhead ahead;
    ahead.Start(dir.path());
    TFirstListing taken;
    QVERIFY(ahead.Take(dir.path() + QLatin1Char('/'), taken, {}));
    QVERIFY(taken.Folder);
    QVERIFY(taken.Known);
    QCOMPARE(taken.Ino, fresh.Ino);
    QCOMPARE(listedNames(taken), listedNames(fresh));
    QCOMPARE(listedNames(taken), QStringList({QStringLiteral("Docs"), QStringLiteral("a.txt"),
                                              QStringLiteral("b.txt"), QStringLiteral(".hidden")}));
    // Given out once.
    TFirstListing again;
    QVERIFY(!ahead.Take(dir.path(), again, {}));
  }

  // Any change made after the reading began, even one it may have seen,
  // makes the folder read itself again.
  void refusedAfterAChange_data() {
    QTest::addColumn<std::function<bool(const QString&)>>("change");
    using F = std::function<bool(const QString&)>;
    QTest::newRow("created") << F(
        [](const QString& d) { return writeFile(d + QStringLiteral("/new.txt"), "n"); });
    QTest::newRow("deleted") << F(
        [](const QString& d) { return QFile::remove(d + QStringLiteral("/a.txt")); });
    QTest::newRow("renamed") << F([](const QString& d) {
      return QFile::rename(d + QStringLiteral("/a.txt"), d + QStringLiteral("/c.txt"));
    });
    QTest::newRow("grown") << F([](const QString& d) {
      QFile file(d + QStringLiteral("/b.txt"));
      return file.open(QIODevice::Append) && file.write("more") == 4;
    });
    QTest::newRow("made read-only") << F([](const QString& d) {
      return ::chmod(toolkit::EncodeFileName(d + QStringLiteral("/b.txt")).constData(), 0444) == 0;
    });
    QTest::newRow("folder made") << F(
        [](const QString& d) { return QDir().mkdir(d + QStringLiteral("/More")); });
  }
  void refusedAfterAChange() {
    QFETCH(std::function<bool(const QString&)>, change);
    QTemporaryDir dir;
    fill(dir.path());
    TListingAhead ahead;
    ahead.Start(dir.path());
    // Read before the change: the reading itself cannot show it.
    QTRY_VERIFY_WITH_TIMEOUT(ahead.Read(), test::WaitMs);
    QVERIFY(change(dir.path()));
    TFirstListing taken;
    QVERIFY(!ahead.Take(dir.path(), taken, {}));
  }

  // Asked for another folder, the reading is let go, not kept for later.
  void otherPathLetsItGo() {
    QTemporaryDir dir;
    QTemporaryDir other;
    fill(dir.path());
    TListingAhead ahead;
    ahead.Start(dir.path());
    TFirstListing taken;
    QVERIFY(!ahead.Take(other.path(), taken, {}));
    QVERIFY(!ahead.Take(dir.path(), taken, {}));
  }

  // Only local folders that exist are read ahead.
  void onlyLocalFolders_data() {
    QTest::addColumn<QString>("path");
    QTest::newRow("trash") << QStringLiteral("trash:///");
    QTest::newRow("relative") << QStringLiteral("some/folder");
    QTest::newRow("missing") << QStringLiteral("/nonexistent-dizad-folder");
  }
  void onlyLocalFolders() {
    QFETCH(QString, path);
    TListingAhead ahead;
    ahead.Start(path);
    TFirstListing taken;
    QVERIFY(!ahead.Take(path, taken, {}));
  }

  // The program's own reading: a file made after the start began reading
  // still shows in the folder, which then lists itself.
  void folderShowsWhatCameAfterTheReading() {
    QTemporaryDir dir;
    fill(dir.path());
    ListAhead(dir.path());
    QTRY_VERIFY_WITH_TIMEOUT(ListingAheadRead(), test::WaitMs);
    QVERIFY(writeFile(dir.path() + QStringLiteral("/late.txt"), "late"));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QVERIFY(folder);
    QCOMPARE(test::folderNames(folder), test::diskNames(dir.path()));
  }
};

DIZAD_TEST(TestListingAhead)
#include "tst_listahead.moc"
