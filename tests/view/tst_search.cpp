#include "asnobody.h"
#include "loopmount.h"
#include "testregistry.h"
#include "viewfixture.h"

#include "shell/searchwalk.h"
#include "toolkit/filename.h"
#include "toolkit/namefold.h"
#include "view/searchfolder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <set>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

QString q(const char* text) {
  return QString::fromUtf8(text);
}

QStringList qList(const char* joined) {
  return joined[0] ? q(joined).split(QLatin1Char('|')) : QStringList();
}

// The names of the items a group lays out (all, or the matches), in order.
QStringList viewNames(TGroupData* group) {
  QStringList names;
  for (int i = 0; i < group->ViewCount(); ++i) names << group->ViewItem(i)->FileName();
  return names;
}

// Every laid-out name of the folder, sorted; groups that hide give none.
QStringList shownNames(TVirtualFolder* folder) {
  QStringList names;
  for (int i = 0; i < folder->vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(i));
    names << viewNames(group);
  }
  names.sort();
  return names;
}

// The paths below Root (relative, sorted) of the records a walk handed over.
QStringList relativePaths(const std::vector<shell::TItemIdList>& Found, const QString& Root) {
  QStringList out;
  for (const auto& rec : Found) out << rec->Path().mid(Root.size() + 1);
  out.sort();
  return out;
}

// Walks Root for Text on this thread, collecting every batch.
shell::TSearchOutcome walk(const QString& Root, const QString& Text,
                           std::vector<shell::TItemIdList>& Found, bool CrossDevices = false) {
  std::atomic<bool> cancel{false};
  shell::TSearchOptions options;
  options.Root = Root;
  options.Text = Text;
  options.CrossDevices = CrossDevices;
  return shell::searchTree(options, cancel, [&](std::vector<shell::TItemIdList>&& Batch) {
    Found.insert(Found.end(), Batch.begin(), Batch.end());
  });
}

void mkdirs(const QString& Root, const QStringList& Dirs) {
  for (const QString& d : Dirs) QDir().mkpath(Root + QLatin1Char('/') + d);
}

void touch(const QString& Root, const QStringList& Files) {
  for (const QString& f : Files) test::writeFile(Root + QLatin1Char('/') + f, 3);
}

}  // namespace

class TestNameMatch : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void matches_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::newRow("plain") << q("zeb") << q("zebra.txt") << true;
    QTest::newRow("letter case of the name") << q("zeb") << q("ZEBRA.TXT") << true;
    QTest::newRow("letter case of the text") << q("ZeB") << q("zebra.txt") << true;
    QTest::newRow("accent in the name") << q("zeb") << q("Zébra.png") << true;
    QTest::newRow("accent in the text") << q("zéb") << q("zebra.txt") << true;
    QTest::newRow("capital with accent") << q("ecole") << q("ÉCOLE") << true;
    QTest::newRow("inside the name") << q("bra.t") << q("zebra.txt") << true;
    QTest::newRow("not there") << q("zebu") << q("zebra.txt") << false;
    QTest::newRow("longer than the name") << q("zebra.txt2") << q("zebra.txt") << false;
    QTest::newRow("other script") << q("фото") << q("Фото 2024.jpg") << true;
    QTest::newRow("other script, ASCII name") << q("фото") << q("photo.jpg") << false;
    QTest::newRow("sharp s and double s") << q("strasse") << q("Straße.txt") << true;
    QTest::newRow("double s typed as sharp s") << q("straße") << q("STRASSE.txt") << true;
    QTest::newRow("final sigma") << q("ΟΔΟΣ") << q("οδος.txt") << true;
    QTest::newRow("ligature") << q("file") << q("ﬁle.txt") << true;
    QTest::newRow("empty text matches all") << q("") << q("anything") << true;
  }
  void matches() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(bool, found);
    const toolkit::TNameMatcher matcher(text);
    QCOMPARE(matcher.Matches(toolkit::FoldName(name)), found);
    // Folded into a block of names, after another name, as a group keeps
    // them for the filter.
    std::vector<char16_t> block;
    toolkit::AppendFolded(q("Ünrelated "), block);
    const size_t begin = block.size();
    toolkit::AppendFolded(name, block);
    QCOMPARE(matcher.Matches(QStringView(block.data() + begin, qsizetype(block.size() - begin))),
             found);
  }
};

class TestFolderFilter : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  QString FRoot;

 private Q_SLOTS:
  void init() {
    // A fresh tree for every test.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FRoot = FDir->path();
    mkdirs(FRoot, qList("zeta|alpha|Zebra crossing"));
    touch(FRoot, qList("zebra.txt|Zébra.png|ZEBU.mp3|apple.txt|song.mp3|notes.txt"));
  }

  // Typing filters at once: matches by name (case and accents aside), the
  // groups count their matches, a group without one hides; clearing shows
  // everything with the full counts again.
  void filterAndRestore_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("zeb") << q("zeb") << qList("ZEBU.mp3|Zebra crossing|Zébra.png|zebra.txt");
    QTest::newRow("upper case, accent")
        << q("ZÉB") << qList("ZEBU.mp3|Zebra crossing|Zébra.png|zebra.txt");
    QTest::newRow("extension") << q(".MP3") << qList("ZEBU.mp3|song.mp3");
    QTest::newRow("nothing") << q("xyz") << QStringList();
  }
  void filterAndRestore() {
    QFETCH(QString, text);
    QFETCH(QStringList, shown);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(FRoot);
    QStringList all = shownNames(folder);
    QCOMPARE(all.size(), 9);

    folder->SetFilter(text);
    QCOMPARE(shownNames(folder), shown);
    for (int i = 0; i < folder->vfGroups.Count(); ++i) {
      auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(i));
      // Counts in the header: matches of all; hidden without a match.
      const int matches = group->ViewCount();
      QCOMPARE(group->gdMatchCnt, matches);
      QVERIFY2(
          group->gdCountText.Text.startsWith(QString::number(matches) + QStringLiteral(" of ") +
                                             QString::number(group->gdItemsCnt)),
          qPrintable(group->gdCountText.Text));
      QCOMPARE(group->Visible() || matches == 0, true);
      if (matches == 0) QVERIFY(!group->Visible());
      // Only matching items are children that paint.
      for (int k = 0; k < group->ItemsCount(); ++k) {
        TItemData* item = nullptr;
        group->GetItem(item, k);
        if (!shown.contains(item->FileName())) QVERIFY(!item->Visible());
      }
    }
    QCOMPARE(folder->GroupsCount(true) > 0, !shown.isEmpty());
    // A filter that leaves nothing says so where the items were.
    QCOMPARE(folder->EmptyText(),
             shown.isEmpty() ? QStringLiteral("No item here matches \u201c%1\u201d").arg(text)
                             : QString());

    folder->SetFilter(QString());
    QCOMPARE(shownNames(folder), all);
    QCOMPARE(folder->EmptyText(), QString());
    TGroupData* folders = test::groupById(folder, QStringLiteral("#Folders"));
    QVERIFY(folders->Visible());
    QCOMPARE(folders->gdCountText.Text, QStringLiteral("3 Items"));
  }

  // A folder that shows nothing says why: it is empty, or all it holds is
  // hidden while hidden files are not shown.
  void saysWhyNothingShows_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<bool>("showHidden");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QStringList() << true << q("This folder is empty");
    QTest::newRow("hidden only, not shown")
        << qList(".secret") << false << q("Only hidden files are here: Ctrl+H shows them");
    QTest::newRow("hidden only, shown") << qList(".secret") << true << QString();
    QTest::newRow("a file") << qList("a.txt") << false << QString();
  }
  void saysWhyNothingShows() {
    QFETCH(QStringList, files);
    QFETCH(bool, showHidden);
    QTemporaryDir dir;
    touch(dir.path(), files);
    TViewFixture fx;
    // After the explorer took the program's settings.
    const bool saved = TVirtualFolder::vfShowHidden;
    TVirtualFolder::vfShowHidden = showHidden;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QTRY_VERIFY(folder->Loaded() && !folder->vfWorking);
    const QString said = folder->EmptyText();
    TVirtualFolder::vfShowHidden = saved;
    QTEST(said, "text");
  }

  // Entries that come and go while filtered keep the filter: a new match
  // shows, a new other entry stays hidden, a removed match leaves.
  void liveChangesKeepTheFilter() {
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(FRoot);
    folder->SetFilter(q("zeb"));
    touch(FRoot, qList("zebra2.txt|other.txt"));
    QTRY_VERIFY(folder->Item_Find(q("zebra2.txt")) && folder->Item_Find(q("other.txt")));
    QTRY_VERIFY(shownNames(folder).contains(q("zebra2.txt")));
    QVERIFY(!shownNames(folder).contains(q("other.txt")));
    QVERIFY(!folder->Item_Find(q("other.txt"))->Visible());
    QVERIFY(QFile::remove(FRoot + q("/zebra.txt")));
    QTRY_VERIFY(!folder->Item_Find(q("zebra.txt")));
    QCOMPARE(shownNames(folder), qList("ZEBU.mp3|Zebra crossing|Zébra.png|zebra2.txt"));
    // A rename into a match shows it.
    QVERIFY(QFile::rename(FRoot + q("/apple.txt"), FRoot + q("/zebrapple.txt")));
    QTRY_VERIFY(shownNames(folder).contains(q("zebrapple.txt")));
    folder->SetFilter(QString());
    QCOMPARE(shownNames(folder).size(), 10);
  }

  // With the search field open the groups fold their names in slices of
  // idle time and keep them in step with what comes, goes, is renamed or
  // grows; the first keystroke then filters exactly as a cold one would,
  // with the right totals. Closing the field lets the names go.
  void preparedNamesFollowChanges() {
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(FRoot);
    folder->PrepareFilter(true);
    // Only started: the work waits for idle time.
    QVERIFY(!folder->FilterReady());
    QTRY_VERIFY(folder->FilterReady());
    // Appended ("zz…" files last), filed among the others, gone, renamed,
    // grown.
    touch(FRoot, qList("zzzebra.txt|aazebra.txt"));
    QVERIFY(QFile::remove(FRoot + q("/song.mp3")));
    QVERIFY(QFile::rename(FRoot + q("/apple.txt"), FRoot + q("/zebrapple.txt")));
    test::writeFile(FRoot + q("/zebra.txt"), 5000);
    QTRY_VERIFY(folder->Item_Find(q("zzzebra.txt")) && folder->Item_Find(q("aazebra.txt")) &&
                !folder->Item_Find(q("song.mp3")) && folder->Item_Find(q("zebrapple.txt")) &&
                folder->Item_Find(q("zebra.txt"))->FileSize() == 5000);
    QTRY_VERIFY(folder->FilterReady());

    folder->SetFilter(q("ZÉB"));
    QCOMPARE(shownNames(folder), qList("ZEBU.mp3|Zebra crossing|Zébra.png|aazebra.txt|zebra.txt|"
                                       "zebrapple.txt|zzzebra.txt"));
    for (int i = 0; i < folder->vfGroups.Count(); ++i) {
      auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(i));
      qint64 total = 0;
      for (int k = 0; k < group->ViewCount(); ++k) total += group->ViewItem(k)->FileSize();
      QCOMPARE(group->gdMatchSize, total);
    }
    // A file that grows while filtered counts in its group's total.
    test::writeFile(FRoot + q("/zzzebra.txt"), 7000);
    TGroupData* files = folder->Item_Find(q("zzzebra.txt"))->idGroup;
    QTRY_COMPARE(files->gdMatchSize, qint64(5000 + 3 + 7000 + 3));

    // Cleared with the field still open: kept for the next text.
    folder->SetFilter(QString());
    QVERIFY(folder->FilterReady());
    folder->PrepareFilter(false);
    QVERIFY(!files->NamesReady());
    QCOMPARE(shownNames(folder).size(), 10);
  }

  // The explorer readies the shown folder while the field is open, and the
  // folder shown after a navigation in its place.
  void explorerPreparesTheShownFolder() {
    TViewFixture fx;
    TVirtualFolder* folder = fx.OpenTab(FRoot);
    QVERIFY(folder);
    TExplorer* explorer = fx.ExplorerControl();
    explorer->PrepareFilter(true);
    QVERIFY(folder->FilterPrepared());
    QVERIFY(explorer->GotoPath(FRoot + q("/alpha"), false));
    TVirtualFolder* other = explorer->ActiveFolder();
    QVERIFY(other != folder);
    QVERIFY(!folder->FilterPrepared());
    QVERIFY(other->FilterPrepared());
    explorer->PrepareFilter(false);
    QVERIFY(!other->FilterPrepared());
  }

  // The explorer filters only the shown folder: a navigation or a tab
  // switch clears the filter and says so.
  void navigationClearsTheFilter() {
    TViewFixture fx;
    TVirtualFolder* folder = fx.OpenTab(FRoot);
    QVERIFY(folder);
    TExplorer* explorer = fx.ExplorerControl();
    QStringList told;
    toolkit::TConnection link =
        explorer->OnFilterChanged.Connect([&](const QString& Text) { told << Text; });
    explorer->SetFilter(q("zeb"));
    QCOMPARE(folder->Filter(), q("zeb"));
    QVERIFY(explorer->GotoPath(FRoot + q("/alpha"), false));
    QCOMPARE(folder->Filter(), QString());
    QCOMPARE(told, (QStringList{q("zeb"), QString()}));
    explorer->GoBack();
    QCOMPARE(explorer->ActiveFolder(), folder);
    QCOMPARE(shownNames(folder).size(), 9);
  }
};

class TestSearchWalk : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  QString FRoot;
  QStringList FMounts;

 private Q_SLOTS:
  void init() {
    // A fresh tree for every test.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FRoot = FDir->path();
    // Others may enter: the walk below may run as nobody.
    QFile::setPermissions(FRoot, QFile::permissions(FRoot) | QFile::ExeOther | QFile::ReadOther);
    mkdirs(FRoot, qList("a/b/c|docs/Zèbre|empty"));
    touch(FRoot, qList("zebra.txt|a/ZEBRA.md|a/b/c/old zebra.png|docs/apple.txt|"
                       "docs/Zèbre/notes.txt|a/b/nothing.txt"));
  }
  void cleanup() {
    for (const QString& point : FMounts) test::releaseMount(point);
    FMounts.clear();
  }

  // Matches from every level, folders too; each folder's matches come
  // together, and the outcome counts what was read.
  void findsBelowEveryLevel() {
    std::vector<shell::TItemIdList> found;
    const shell::TSearchOutcome out = walk(FRoot, q("ZEB"), found);
    QCOMPARE(relativePaths(found, FRoot),
             qList("a/ZEBRA.md|a/b/c/old zebra.png|docs/Zèbre|zebra.txt"));
    QCOMPARE(out.Matches, quint64(4));
    QCOMPARE(out.Folders, quint64(7));
    QCOMPARE(out.Unreadable, quint64(0));
    QVERIFY(!out.Cancelled);
    for (const auto& rec : found) QVERIFY(rec->HasFindData);
  }

  // A link to a folder above is matched as an entry but never entered, so
  // a loop ends; a link to a file is found like the file.
  void linksAreNotFollowed() {
    QVERIFY(QFile::link(FRoot, FRoot + q("/a/b/zebra loop")));
    QVERIFY(QFile::link(FRoot + q("/zebra.txt"), FRoot + q("/docs/zebra link")));
    std::vector<shell::TItemIdList> found;
    const shell::TSearchOutcome out = walk(FRoot, q("zeb"), found);
    QCOMPARE(relativePaths(found, FRoot),
             qList("a/ZEBRA.md|a/b/c/old zebra.png|a/b/zebra loop|docs/Zèbre|docs/zebra link|"
                   "zebra.txt"));
    QCOMPARE(out.Folders, quint64(7));
  }

  // A folder that cannot be read is skipped and counted; the rest is found.
  void unreadableFoldersAreCounted() {
    const QString locked = FRoot + q("/a/b");
    QVERIFY(::chmod(toolkit::LocalPathBytes(locked).constData(), 0) == 0);
    auto restore = qScopeGuard([&] { ::chmod(toolkit::LocalPathBytes(locked).constData(), 0755); });
    for (const char* d : {"", "/a", "/docs", "/docs/Zèbre", "/empty"})
      ::chmod(toolkit::LocalPathBytes(FRoot + q(d)).constData(), 0755);
    // Root reads everything: the walk runs as nobody on this thread.
    const test::TAsNobody nobody;
    std::vector<shell::TItemIdList> found;
    const shell::TSearchOutcome out = walk(FRoot, q("zeb"), found);
    QCOMPARE(relativePaths(found, FRoot), qList("a/ZEBRA.md|docs/Zèbre|zebra.txt"));
    QCOMPARE(out.Unreadable, quint64(1));
  }

  // A file system mounted below the root is matched by name but not
  // entered, unless asked.
  void staysOnOneFileSystem() {
    const QString image = FRoot + q("/../") + QFileInfo(FRoot).fileName() + q(".img");
    const QString point = FRoot + q("/docs/zebra disk");
    QDir().mkpath(point);
    const QString mkfs = test::makeExt2Image(image, 4);
    auto dropImage = qScopeGuard([&] { QFile::remove(image); });
    if (!mkfs.isEmpty()) QSKIP(qPrintable(q("no file system image: ") + mkfs));
    const QString mounted = test::runCommand(q("mount"), {q("-o"), q("loop"), image, point});
    if (!mounted.isEmpty()) QSKIP(qPrintable(q("mounting is not possible here: ") + mounted));
    FMounts << point;
    test::writeFile(point + q("/zebra inside.txt"), 1);
    std::vector<shell::TItemIdList> found;
    shell::TSearchOutcome out = walk(FRoot, q("zebra"), found);
    QVERIFY(relativePaths(found, FRoot).contains(q("docs/zebra disk")));
    QVERIFY(!relativePaths(found, FRoot).contains(q("docs/zebra disk/zebra inside.txt")));
    QCOMPARE(out.OtherDevices, quint64(1));
    found.clear();
    out = walk(FRoot, q("zebra"), found, true);
    QVERIFY(relativePaths(found, FRoot).contains(q("docs/zebra disk/zebra inside.txt")));
    QCOMPARE(out.OtherDevices, quint64(0));
  }

  // Cancelling stops the walk between folders; what it found stays found.
  void cancelStopsTheWalk() {
    for (int i = 0; i < 50; ++i) mkdirs(FRoot, {QStringLiteral("many/d%1/zebra %1").arg(i)});
    std::atomic<bool> cancel{false};
    shell::TSearchOptions options;
    options.Root = FRoot;
    options.Text = q("zebra");
    int batches = 0;
    const shell::TSearchOutcome out =
        shell::searchTree(options, cancel, [&](std::vector<shell::TItemIdList>&&) {
          ++batches;
          cancel = true;
        });
    QCOMPARE(batches, 1);
    QVERIFY(out.Cancelled);
    QVERIFY(out.Folders < 20);
  }

  // A root that cannot be read finds nothing and says so.
  void missingRoot() {
    std::vector<shell::TItemIdList> found;
    const shell::TSearchOutcome out = walk(FRoot + q("/gone"), q("zeb"), found);
    QVERIFY(out.RootUnreadable);
    QVERIFY(found.empty());
  }
};

class TestSearchTab : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  QString FRoot;

  static TSearchFolder* searchOf(TExplorer* Explorer) {
    return dynamic_cast<TSearchFolder*>(Explorer->ActiveFolder());
  }

 private Q_SLOTS:
  void init() {
    // A fresh tree for every test.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    FRoot = FDir->path();
    mkdirs(FRoot, qList("a/b|docs/zebra notes"));
    touch(FRoot, qList("zebra.txt|a/b/Zébra.png|docs/apple.txt"));
  }

  // Enter on the field: a new active tab "Search... zeb" on "*105*" with the
  // matches below the shown folder, grouped, each naming its folder.
  void opensATabWithTheMatches() {
    TViewFixture fx;
    TExplorer* explorer = fx.ExplorerControl();
    QVERIFY(fx.OpenTab(FRoot));
    TDataHolder* tab = explorer->SearchTab(q("zeb"));
    QVERIFY(tab);
    QCOMPARE(explorer->ActiveTab(), 1);
    QCOMPARE(TExplorer::TabCaption(tab), q("Search... zeb"));
    QCOMPARE(tab->CurrentPath(), q("*105*"));
    TSearchFolder* search = searchOf(explorer);
    QVERIFY(search);
    QTRY_VERIFY(!search->Searching() && test::loaded(search));
    QCOMPARE(shownNames(search), qList("Zébra.png|zebra notes|zebra.txt"));
    const QString rootName = QFileInfo(FRoot).fileName();
    TGroupData* pictures = test::groupById(search, q("#Graphics"));
    QVERIFY2(pictures, qPrintable(test::groupIds(search).join(q(", "))));
    QCOMPARE(search->ItemSubtitle(pictures->ViewItem(0)), rootName + q("/a/b"));
    TGroupData* folders = test::groupById(search, q("#Folders"));
    QCOMPARE(search->ItemSubtitle(folders->ViewItem(0)), rootName + q("/docs"));

    // Opening a folder result goes there in the same tab; back shows the
    // results again, without searching anew.
    folders->ViewItem(0)->Activate(TActivation::Open);
    QCOMPARE(explorer->ActiveFolder()->vfPath, FRoot + q("/docs/zebra notes"));
    explorer->GoBack();
    QCOMPARE(explorer->ActiveFolder(), search);
    QCOMPARE(shownNames(search).size(), 3);

    // Searching in the search tab searches the same folder again.
    TDataHolder* again = explorer->SearchTab(q("apple"));
    QVERIFY(again);
    TSearchFolder* second = searchOf(explorer);
    QCOMPARE(second->srRoot, FRoot);
  }

  // Without a folder on this computer (the drive overview) there is nothing
  // to search below: a notice, no tab.
  void needsALocalFolder() {
    TViewFixture fx;
    TExplorer* explorer = fx.ExplorerControl();
    QVERIFY(explorer->TabAdd(q("QDrive:\\"), true));
    QVERIFY(!explorer->SearchTab(q("zeb")));
    QCOMPARE(explorer->TabPaths().size(), 1);
    QVERIFY(!explorer->SearchTab(q("   ")));
  }

  // Closing the tab or leaving the results stops the walk; coming back to
  // an unfinished search searches again, completely.
  void closingOrLeavingStopsTheWalk() {
    for (int i = 0; i < 400; ++i) mkdirs(FRoot, {QStringLiteral("deep/d%1/e/f/zebra %1").arg(i)});
    TViewFixture fx;
    TExplorer* explorer = fx.ExplorerControl();
    QVERIFY(fx.OpenTab(FRoot));
    TDataHolder* tab = explorer->SearchTab(q("zebra"));
    QVERIFY(tab);
    toolkit::TControlRef<TVirtualFolder> search = explorer->ActiveFolder();
    explorer->TabRemove(tab);
    QTRY_VERIFY(!search.get());

    QVERIFY(explorer->SearchTab(q("zebra")));
    TSearchFolder* folder = searchOf(explorer);
    QVERIFY(explorer->GotoPath(FRoot + q("/a"), false));
    QVERIFY(!folder->Searching());
    explorer->GoBack();
    QCOMPARE(explorer->ActiveFolder(), folder);
    QTRY_VERIFY(!folder->Searching() && test::loaded(folder));
    // 400 folders, zebra.txt, Zébra.png and "zebra notes".
    QCOMPARE(folder->Outcome().Matches, quint64(403));
    QCOMPARE(shownNames(folder).size(), 403);
  }
};

DIZAD_TEST(TestNameMatch)
DIZAD_TEST(TestFolderFilter)
DIZAD_TEST(TestSearchWalk)
DIZAD_TEST(TestSearchTab)

#include "tst_search.moc"
