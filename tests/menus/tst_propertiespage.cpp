/*
 * Tests the properties page and the functions behind it: permission and size wording, the property
 * lines read from one path, the tree walk done by measureTree, and the page's background count
 * with its shared cancel flag. Each test gets a fresh temporary folder and an 800x600 host form
 * whose root carries a new TSmartMenu. makeTree builds a tree with known contents so file, folder
 * and byte totals can be checked exactly. Rights and times are set directly with chmod and lutimes
 * so the expected texts are fixed.
 */
#include "testregistry.h"

#include "asnobody.h"
#include "menuenv.h"

#include "menus/propertiespage.h"
#include "menus/smartmenu.h"
#include "shell/treesize.h"
#include "toolkit/host.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

using namespace dizad;
using menus::TPropertyLine;

namespace {

void writeFile(const QString& path, qint64 size) {
  QFile f(path);
  // qFatal ends the whole run, since every count after a failed write would be wrong.
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  f.write(QByteArray(int(size), 'x'));
}

// A tree with known contents: 4 files (1,000 + 2,000 + 3,000 + 24 bytes),
// 3 folders, and a relative link "up" (2 bytes: "..") that must not be
// followed.
//   tree/one.bin  tree/a/two.bin  tree/a/b/three.bin  tree/a/b/c/four.bin  tree/up -> ..
void makeTree(const QString& root) {
  // One mkpath call creates a, a/b and a/b/c, the tree's three folders.
  QDir().mkpath(root + QStringLiteral("/a/b/c"));
  writeFile(root + QStringLiteral("/one.bin"), 1000);
  writeFile(root + QStringLiteral("/a/two.bin"), 2000);
  writeFile(root + QStringLiteral("/a/b/three.bin"), 3000);
  writeFile(root + QStringLiteral("/a/b/c/four.bin"), 24);
  QFile::link(QStringLiteral(".."), root + QStringLiteral("/up"));
}

QString valueOf(const QList<TPropertyLine>& lines, const QString& label) {
  for (const TPropertyLine& l : lines)
    if (l.Label == label) return l.Value;
  return QStringLiteral("<none>");
}

void setTimes(const QString& path, const QDateTime& when) {
  // Access and modification times both get the same whole second. lutimes sets them on a link
  // itself rather than on its target.
  timeval tv[2] = {{when.toSecsSinceEpoch(), 0}, {when.toSecsSinceEpoch(), 0}};
  QVERIFY(lutimes(QFile::encodeName(path).constData(), tv) == 0);
}

}  // namespace

// The properties page: the texts of one item, the background count of a
// folder (never following links, saying what it could not read), and its
// end when the page goes.
class TestPropertiesPage : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> fDir;
  std::unique_ptr<toolkit::THostForm> fHost;
  menus::TSmartMenu* fMenu = nullptr;

  menus::TMenuHolderProperties* open(const QStringList& files) {
    menus::TMenuRequest request;
    request.Path = files.value(0);
    request.Files = files;
    return fMenu->PopUp<menus::TMenuHolderProperties>(request, true);
  }

 private Q_SLOTS:
  void init() {
    fDir = std::make_unique<QTemporaryDir>();
    fHost = std::make_unique<toolkit::THostForm>();
    fHost->SetClientSize(800, 600);
    fMenu = new menus::TSmartMenu;
    fMenu->SetParent(fHost->Root());
  }
  void cleanup() {
    fHost.reset();
    // The menu pointer is cleared once its host is gone, so it is never used after teardown.
    fMenu = nullptr;
    fDir.reset();
  }

  void permissionWords_data() {
    QTest::addColumn<int>("bits");  // r=4 w=2 x=1
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("words");
    QTest::newRow("file rw") << 6 << false << "Read and write";
    QTest::newRow("file r") << 4 << false << "Read only";
    QTest::newRow("file rwx") << 7 << false << "Read, write and run";
    QTest::newRow("file rx") << 5 << false << "Read and run";
    QTest::newRow("file none") << 0 << false << "None";
    QTest::newRow("folder rwx") << 7 << true << "Create and delete files";
    QTest::newRow("folder rx") << 5 << true << "Access files";
    QTest::newRow("folder r") << 4 << true << "List files only";
    QTest::newRow("folder none") << 0 << true << "None";
  }
  void permissionWords() {
    QFETCH(int, bits);
    QFETCH(bool, folder);
    QFETCH(QString, words);
    // The bits split into three flags. For example, 5 gives read true, write false and run true,
    // which reads "Read and run".
    QCOMPARE(menus::permissionWords(bits & 4, bits & 2, bits & 1, folder), words);
  }

  void sizeTexts_data() {
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QString>("text");
    // Below 1024 the text is plain bytes with thousands separators and "byte" in the singular for
    // 1. 1536 / 1024 gives 1.5 KB. 3650722201 / 1024^3 is about 3.39999, shown as 3.4 GB.
    QTest::newRow("none") << quint64(0) << "0 bytes";
    QTest::newRow("one") << quint64(1) << "1 byte";
    QTest::newRow("bytes") << quint64(1023) << "1,023 bytes";
    QTest::newRow("kilobytes") << quint64(1536) << "1.5 KB (1,536 bytes)";
    QTest::newRow("gigabytes") << quint64(3650722201ULL) << "3.4 GB (3,650,722,201 bytes)";
  }
  void sizeTexts() {
    QFETCH(quint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(menus::sizeText(bytes), text);
  }

  // One file: every line from its own stat; the owner's, group's and
  // others' rights in words.
  void fileLines() {
    const QString path = fDir->path() + QStringLiteral("/notes (1).txt");
    writeFile(path, 1536);
    // Owner read/write plus group read is 0640, hence "-rw-r----- (640)", with "Read and write",
    // "Read only" and "None" for the three classes.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    const QDateTime when(QDate(2021, 3, 4), QTime(5, 6, 7));
    setTimes(path, when);
    const QList<TPropertyLine> lines = menus::itemProperties(path);
    QCOMPARE(valueOf(lines, QStringLiteral("Name")), QStringLiteral("notes (1).txt"));
    QCOMPARE(valueOf(lines, QStringLiteral("Type")), QStringLiteral("plain text document"));
    QCOMPARE(valueOf(lines, QStringLiteral("Location")), fDir->path());
    QCOMPARE(valueOf(lines, QStringLiteral("Size")), QStringLiteral("1.5 KB (1,536 bytes)"));
    QCOMPARE(valueOf(lines, QStringLiteral("Modified")), QStringLiteral("2021-03-04 05:06:07"));
    QCOMPARE(valueOf(lines, QStringLiteral("Accessed")), QStringLiteral("2021-03-04 05:06:07"));
    QVERIFY2(valueOf(lines, QStringLiteral("Owner")).endsWith(QStringLiteral(": Read and write")),
             qPrintable(valueOf(lines, QStringLiteral("Owner"))));
    QVERIFY(valueOf(lines, QStringLiteral("Group")).endsWith(QStringLiteral(": Read only")));
    QCOMPARE(valueOf(lines, QStringLiteral("Others")), QStringLiteral("None"));
    QCOMPARE(valueOf(lines, QStringLiteral("Mode")), QStringLiteral("-rw-r----- (640)"));
    QCOMPARE(valueOf(lines, QStringLiteral("Link to")), QStringLiteral("<none>"));
    // Run as root, the owner's name comes first in the Owner line.
    if (::getuid() == 0)
      QVERIFY(valueOf(lines, QStringLiteral("Owner")).startsWith(QStringLiteral("root: ")));
  }

  // A link tells where it points (and when that is gone) and is described
  // as itself; a path that is gone says why.
  void linkAndMissingLines() {
    const QString target = fDir->path() + QStringLiteral("/t.txt");
    writeFile(target, 3);
    const QString link = fDir->path() + QStringLiteral("/link");
    const QString dangling = fDir->path() + QStringLiteral("/dangling");
    QVERIFY(QFile::link(target, link));
    QVERIFY(QFile::link(QStringLiteral("gone.txt"), dangling));
    QList<TPropertyLine> lines = menus::itemProperties(link);
    QCOMPARE(valueOf(lines, QStringLiteral("Link to")), target);
    // The link is described as itself, so its size is the byte length of the target path it
    // stores, and it has no Mode line.
    QCOMPARE(valueOf(lines, QStringLiteral("Size")),
             QStringLiteral("%1 bytes").arg(target.toUtf8().size()));
    QCOMPARE(valueOf(lines, QStringLiteral("Mode")), QStringLiteral("<none>"));
    lines = menus::itemProperties(dangling);
    // The dangling link keeps its relative target text, marked as missing.
    QCOMPARE(valueOf(lines, QStringLiteral("Link to")), QStringLiteral("gone.txt (missing)"));
    lines = menus::itemProperties(fDir->path() + QStringLiteral("/nothing"));
    // A path that does not exist gives a single Error line with the system's message.
    QCOMPARE(valueOf(lines, QStringLiteral("Error")), QStringLiteral("No such file or directory"));
  }

  // The walk of a tree: every file and folder below once, links counted as
  // themselves and never entered.
  void treeWalk() {
    const QString root = fDir->path() + QStringLiteral("/tree");
    makeTree(root);
    std::atomic<bool> cancel{false};
    const shell::TTreeSize size = shell::measureTree(root, cancel);
    // Five files: the four regular files plus the link "up", counted as itself. Three folders: a,
    // b and c, with the root not counted.
    QCOMPARE(size.Files, quint64(5));
    QCOMPARE(size.Folders, quint64(3));
    // 6026 bytes, and 6026 / 1024 = 5.88 KB in the text below.
    QCOMPARE(size.Bytes, quint64(1000 + 2000 + 3000 + 24 + 2));
    QCOMPARE(size.Unreadable, quint64(0));
    QVERIFY(size.Finished && !size.Cancelled);
    QCOMPARE(menus::treeSizeText(size),
             QStringLiteral("5 files, 3 folders, 5.88 KB (6,026 bytes)"));
  }

  // A folder the user may not read is skipped and said so; the rest is
  // counted. (Root reads everything: the walk runs as nobody.)
  void unreadableFolderIsSkipped() {
    // Only root can create this setup and then drop to nobody.
    if (::geteuid() != 0) QSKIP("the permissions are made for a test run as root");
    const QString root = fDir->path() + QStringLiteral("/tree");
    makeTree(root);
    QDir().mkpath(root + QStringLiteral("/closed"));
    writeFile(root + QStringLiteral("/closed/secret.bin"), 500);
    // Everything open to others but the closed folder.
    for (const QString& p :
         QStringList{fDir->path(), root, root + QStringLiteral("/a"), root + QStringLiteral("/a/b"),
                     root + QStringLiteral("/a/b/c")})
      QVERIFY(::chmod(QFile::encodeName(p).constData(), 0755) == 0);
    // Mode 0700 on closed leaves nobody unable to enter it, while the 0755 folders above stay
    // open.
    QVERIFY(::chmod(QFile::encodeName(root + QStringLiteral("/closed")).constData(), 0700) == 0);
    std::atomic<bool> cancel{false};
    shell::TTreeSize size;
    {
      test::TAsNobody nobody;
      // The walk runs inside the block while nobody is held.
      size = shell::measureTree(root, cancel);
    }
    // The closed folder counts as a folder (4 instead of 3) and as unreadable. Its secret.bin is
    // not among the files, which stay at 5.
    QCOMPARE(size.Unreadable, quint64(1));
    QCOMPARE(size.Files, quint64(5));
    QCOMPARE(size.Folders, quint64(4));
    QVERIFY(menus::treeSizeText(size).endsWith(
        QStringLiteral("; 1 folder could not be read and are not counted")));
  }

  // The page of a folder counts in the background and shows the total when
  // done; its other lines come at once.
  void folderPageCounts() {
    const QString root = fDir->path() + QStringLiteral("/tree");
    makeTree(root);
    menus::TMenuHolderProperties* page = open({root});
    QVERIFY(page);
    QCOMPARE(page->Value(QStringLiteral("Type")), QStringLiteral("folder"));
    QCOMPARE(page->Value(QStringLiteral("Location")), fDir->path());
    // A folder's Size stays empty, with its total shown in Contents once counting ends;
    // QTRY_VERIFY waits for that.
    QCOMPARE(page->Value(QStringLiteral("Size")), QString());
    QTRY_VERIFY(page->Counted());
    QCOMPARE(page->Value(QStringLiteral("Contents")),
             QStringLiteral("5 files, 3 folders, 5.88 KB (6,026 bytes)"));
    // Contents is the page's third line.
    QCOMPARE(page->Lines().at(2).Label, QStringLiteral("Contents"));
  }

  // Several items: how many, where, and their total (folders walked).
  void severalItems() {
    const QString root = fDir->path() + QStringLiteral("/tree");
    makeTree(root);
    // one.bin (1000) plus the a subtree (2000 + 3000 + 24, folders a, b, c) give 4 files, 3
    // folders and 6024 bytes, still 5.88 KB. Location is the shared parent.
    menus::TMenuHolderProperties* page =
        open({root + QStringLiteral("/one.bin"), root + QStringLiteral("/a")});
    QVERIFY(page);
    QCOMPARE(page->Value(QStringLiteral("Items")), QStringLiteral("2 items"));
    QCOMPARE(page->Value(QStringLiteral("Location")), root);
    QTRY_VERIFY(page->Counted());
    QCOMPARE(page->Value(QStringLiteral("Total")),
             QStringLiteral("4 files, 3 folders, 5.88 KB (6,024 bytes)"));
  }

  // Cancelling stops the walk between entries; the page that goes cancels
  // its count.
  void countStopsWhenThePageGoes() {
    const QString root = fDir->path() + QStringLiteral("/wide");
    // 300 folders, each with a subfolder, make 600 in all.
    for (int i = 0; i < 300; ++i) QDir().mkpath(root + QStringLiteral("/d%1/e").arg(i));
    std::atomic<bool> cancel{false};
    int reports = 0;
    const shell::TTreeSize part = shell::measureTree(
        root, cancel,
        [&](const shell::TTreeSize& s) {
          // The first unfinished report sets the cancel flag. Fewer than 600 folders then shows
          // the walk stopped early, and at least two reports means a final one follows the partial
          // one.
          if (!s.Finished) cancel = true;
          ++reports;
        },
        0);
    QVERIFY(part.Cancelled);
    QVERIFY(part.Folders < 600);
    QVERIFY(reports >= 2);

    menus::TMenuHolderProperties* page = open({root});
    QVERIFY(page);
    // The shared flag stays readable after its page is replaced. Popping a second properties page
    // must set it, which QTRY_VERIFY waits for.
    const auto flag = page->CountCancel();
    QVERIFY(flag && !flag->load());
    menus::TMenuRequest other;
    other.Path = root;
    fMenu->PopUp<menus::TMenuHolderProperties>(other, true);
    QTRY_VERIFY(flag->load());
  }
};

DIZAD_TEST(TestPropertiesPage)
#include "tst_propertiespage.moc"
