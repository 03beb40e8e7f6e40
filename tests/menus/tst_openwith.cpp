/*
 * Tests the "Open With" menu page and the command page it leads to. Each test drives them through
 * a TSmartMenu that init rebuilds under a fresh 900x600 parent control, next to a new temporary
 * folder. Requests are popped up with the menu's PopUp template. The helpers read group entries
 * back by caption, so assertions compare sorted caption lists. Launches are checked through
 * launchesOf rather than as real processes. Init clears them before every test, and they are
 * polled with QTRY_COMPARE so a launch recorded some time after the click still counts.
 */
#include "testregistry.h"

#include "menuenv.h"
#include "pefile.h"

#include "menus/openwith.h"
#include "toolkit/notice.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace dizad;
using namespace dizad::menus;
using dizad::test::clearLaunches;
using dizad::test::launchesOf;
using dizad::test::menuEnv;

namespace {

// Creates any missing parent folders first so nested names work. Returns the path on success and
// an empty string when the file cannot be opened.
QString writeFile(const QString& path, const QByteArray& bytes = "text\n") {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) return {};
  f.write(bytes);
  return path;
}

// The captions of a group's entries; only the shown ones when Shown.
QStringList captions(TMenuHolder* page, const QString& id, bool Shown = false) {
  // A missing group gives an empty list, so a row that expects no entries passes whether the group
  // is absent or simply empty.
  TMenuGroup* group = nullptr;
  if (!page->GroupFind(id, group, false)) return {};
  QStringList names;
  for (int i = 0; i < group->mgItemsList.Count(); ++i) {
    // The cast relies on every item in the group's list being a TSmartButton.
    auto* entry = static_cast<controls::TSmartButton*>(group->mgItemsList.GetControl(i));
    if (!Shown || entry->Visible()) names.append(entry->Caption.Text);
  }
  return names;
}

// Builds a QStringList from UTF-8 literals so the data rows stay short.
QStringList list(std::initializer_list<const char*> texts) {
  QStringList out;
  for (const char* t : texts) out.append(QString::fromUtf8(t));
  return out;
}

// Takes its argument by value and sorts the copy, so comparisons do not depend on the order in
// which the page adds entries.
QStringList sorted(QStringList list) {
  list.sort();
  return list;
}

// Returns the first entry of the group whose caption matches exactly, or nullptr when either the
// group or the entry is missing.
TMenuEntry* entryNamed(TMenuHolder* page, const QString& id, const QString& caption) {
  TMenuGroup* group = nullptr;
  if (!page->GroupFind(id, group, false)) return nullptr;
  for (int i = 0; i < group->mgItemsList.Count(); ++i) {
    auto* entry = static_cast<TMenuEntry*>(group->mgItemsList.GetControl(i));
    if (entry->Caption.Text == caption) return entry;
  }
  return nullptr;
}

}  // namespace

class TestOpenWith : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> fDir;
  // fMenu is created in init and attached to this parent; the test never deletes the menu itself.
  std::unique_ptr<controls::TSmartCtrl> fParent;
  TSmartMenu* fMenu = nullptr;

  // Every test file goes under "docs and things", a folder name with spaces, so paths with spaces
  // are exercised in every test that uses it.
  QString file(const QString& name) {
    return writeFile(fDir->path() + QStringLiteral("/docs and things/") + name);
  }
  // Path is the first file, or empty when the list is empty. An empty type leaves the content type
  // for the page to work out from the file.
  TMenuHolderOpenWith* openWith(const QStringList& files, const QString& type = {}) {
    TMenuRequest r;
    r.Path = files.value(0);
    r.Files = files;
    r.ContentType = type;
    return fMenu->PopUp<TMenuHolderOpenWith>(r, true);
  }

 private Q_SLOTS:
  // Clearing the recorded launches first keeps counts from one test out of the next.
  void init() {
    clearLaunches();
    fDir = std::make_unique<QTemporaryDir>();
    fParent = std::make_unique<controls::TSmartCtrl>();
    fParent->SetSize(900, 600);
    fMenu = new TSmartMenu;
    fMenu->SetParent(fParent.get());
  }
  void cleanup() {
    fParent.reset();
    fDir.reset();
  }

  void listsRecommendedAndAll_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QStringList>("all");
    // A program that is both recommended and able is listed in both groups.
    QTest::newRow("text") << QStringLiteral("notes.txt") << list({"Dizad Notes", "Picture Viewer"})
                          << list({"Dizad Notes", "Picture Viewer"});
    // Programs for the parent type can open it but are not recommended.
    QTest::newRow("C source") << QStringLiteral("main.c") << list({"Code Editor"})
                              << list({"Code Editor", "Dizad Notes", "Picture Viewer"});
    // A program whose path is quoted on its Exec line is still found.
    QTest::newRow("quoted program")
        << QStringLiteral("photo.png") << list({"Picture Viewer", "Spaced Tool"})
        << list({"Picture Viewer", "Spaced Tool"});
    // Without an extension the name still tells a type: a README is text.
    QTest::newRow("no extension") << QStringLiteral("README") << QStringList{}
                                  << list({"Dizad Notes", "Picture Viewer"});
    // A folder (its item says so) lists what opens folders.
    QTest::newRow("folder") << QStringLiteral("Holiday/") << list({"Folder Tool"})
                            << list({"Folder Tool"});
    // An extension no type knows gives two empty lists, which the checks below expect to show as
    // the single notice group.
    QTest::newRow("unknown type") << QStringLiteral("data.zzqq") << QStringList{} << QStringList{};
  }
  void listsRecommendedAndAll() {
    QFETCH(QString, name);
    QFETCH(QStringList, recent);
    QFETCH(QStringList, all);
    TMenuHolderOpenWith* page = nullptr;
    // A trailing slash in the row's name marks a folder. For example, "Holiday/" becomes
    // <tmp>/Holiday, created directly and popped up as inode/directory instead of going through
    // the file helper.
    if (name.endsWith(QLatin1Char('/'))) {
      const QString folder = fDir->path() + QLatin1Char('/') + name.chopped(1);
      QVERIFY(QDir().mkpath(folder));
      page = openWith({folder}, QStringLiteral("inode/directory"));
    } else {
      page = openWith({file(name)});
    }
    QVERIFY(page);
    QCOMPARE(fMenu->smHeaderText.Text, QStringLiteral("Open With:"));
    QCOMPARE(sorted(captions(page, QStringLiteral("Recent"))), recent);
    QCOMPARE(sorted(captions(page, QStringLiteral("All"))), all);
    // Recommended first, each group with its own caption.
    // No program at all is said in a group of its own.
    QCOMPARE(page->mhGroupsList.Count(), std::max(1, int(!recent.isEmpty()) + int(!all.isEmpty())));
    // Expected group count: the "text" row fills both lists, giving 2; the "README" row fills only
    // All, giving 1; the "unknown type" row fills neither, and max(1, 0) = 1 counts the notice
    // group, whose caption carries the message.
    if (recent.isEmpty() && all.isEmpty())
      QCOMPARE(static_cast<TMenuGroup*>(page->mhGroupsList.GetControl(0))->mgCaption.Text,
               QStringLiteral("No program is set up for this"));
    // When Recent exists it comes first and All second. The y check shows All starts exactly where
    // Recent ends, with no gap.
    if (!recent.isEmpty()) {
      auto* first = static_cast<TMenuGroup*>(page->mhGroupsList.GetControl(0));
      QCOMPARE(first->mgID, QStringLiteral("Recent"));
      QCOMPARE(first->mgCaption.Text, QStringLiteral("Recent:"));
      auto* second = static_cast<TMenuGroup*>(page->mhGroupsList.GetControl(1));
      QCOMPARE(second->mgCaption.Text, QStringLiteral("All:"));
      QCOMPARE(second->Position().y(), first->Position().y() + first->Height());
    }
    // Each entry stands for its program's executable and has the arrow area.
    if (TMenuEntry* entry = entryNamed(page, QStringLiteral("All"), all.value(0))) {
      // Runs only when All has a first entry. For the empty rows, all.value(0) is empty and the
      // group has no entries to match.
      QVERIFY(QFileInfo(entry->ebPath).isExecutable());
      QCOMPARE(entry->sbStyle, controls::bsMenu);
    }
    // The search field shows its prompt and takes the typing.
    QCOMPARE(page->SearchEdit->seInactiveText.Text, QStringLiteral("Type in an application name"));
    // The field spans the 350-wide page less 14 on each side: x = 14, width = 322, height = 30.
    QCOMPARE(page->SearchEdit->BoundsRect(), QRectF(14, 0, 350 - 28, 30));
    // The scroll area starts at y = 45, below the field, with x = 20 and width 350 - 30 = 320.
    QCOMPARE(page->mhScrollArea->BoundsRect(), QRectF(20, 45, 350 - 30, 547 - 45));
  }

  // "dizad-viewer" is not in any caption, so that row shows matching also uses the program's path.
  void searchFiltersIgnoringCase_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("recent");
    QTest::addColumn<QStringList>("all");
    QTest::newRow("name, other case")
        << QStringLiteral("NOTES") << list({"Dizad Notes"}) << list({"Dizad Notes"});
    QTest::newRow("program path") << QStringLiteral("dizad-viewer") << list({"Picture Viewer"})
                                  << list({"Picture Viewer"});
    QTest::newRow("empty shows all")
        << QStringLiteral("") << list({"Dizad Notes", "Picture Viewer"})
        << list({"Dizad Notes", "Picture Viewer"});
    QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList{} << QStringList{};
  }
  void searchFiltersIgnoringCase() {
    QFETCH(QString, typed);
    QFETCH(QStringList, recent);
    QFETCH(QStringList, all);
    // notes.txt gives two entries in each group, as listsRecommendedAndAll shows, so every filter
    // below starts from a full list.
    TMenuHolderOpenWith* page = openWith({file(QStringLiteral("notes.txt"))});
    auto* recentGroup = static_cast<TMenuGroup*>(page->mhGroupsList.GetControl(0));
    // Taken before any typing, so the no-match row can show the group keeps its full height.
    const float fullHeight = recentGroup->Height();
    // Typed into the field as the user does (after something to clear).
    QLineEdit* edit = page->SearchEdit->Widget();
    QVERIFY(edit);
    // Typing "x" and then deleting it changes the field twice and leaves it empty. This way the
    // "empty shows all" row still passes through an edit, as after a user clears the field.
    QTest::keyClicks(edit, QStringLiteral("x"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    if (!typed.isEmpty()) QTest::keyClicks(edit, typed);
    // Passing true counts only visible entries, since the search hides entries rather than
    // removing them.
    QCOMPARE(sorted(captions(page, QStringLiteral("Recent"), true)), recent);
    QCOMPARE(sorted(captions(page, QStringLiteral("All"), true)), all);
    // With one shown entry the group must measure 30 + 70 + 5 = 105. A hidden entry that still
    // took space would make it taller.
    if (recent.size() == 1) {
      // Shown entries stack without gaps.
      QCOMPARE(recentGroup->Height(), 30.0f + 70 + 5);
    } else if (recent.isEmpty()) {
      // When nothing matches, the group keeps its full height rather than shrinking.
      QCOMPARE(recentGroup->Height(), fullHeight);
    }
  }

  // A click on an entry opens every file of the request with that program:
  // one launch for a program that takes a list, one per file otherwise.
  void clickOpensTheFiles_data() {
    // The program column is the name under which launchesOf records a launch.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("launches");
    QTest::newRow("takes a list") << QStringLiteral("dizad-notes") << QStringLiteral("Dizad Notes")
                                  << 1;
    QTest::newRow("one file each")
        << QStringLiteral("dizad-viewer") << QStringLiteral("Picture Viewer") << 2;
  }
  void clickOpensTheFiles() {
    QFETCH(QString, program);
    QFETCH(QString, caption);
    QFETCH(int, launches);
    // The two names carry spaces, parentheses, an apostrophe and double quotes, so each must reach
    // the program as one whole argument.
    const QStringList files{file(QStringLiteral("a (1).txt")),
                            file(QStringLiteral("it's \"b\".txt"))};
    TMenuHolderOpenWith* page = openWith(files);
    TMenuEntry* entry = entryNamed(page, QStringLiteral("All"), caption);
    QVERIFY(entry);
    // A left press alone is sent; no release follows it.
    entry->MouseDown(controls::TMouseButton::Left, 0, 60, 20);
    QTRY_COMPARE(launchesOf(program).size(), launches);
    QStringList seen;
    // Each recorded launch starts with its working-folder entry, so mid(1) keeps only the
    // arguments. Across one launch or two, they must add up to exactly the two files.
    for (const QStringList& launch : launchesOf(program)) seen += launch.mid(1);
    QCOMPARE(sorted(seen), sorted(files));
    // The menu closes after a launch.
    QVERIFY(!fMenu->Opened());
  }

  void rightButtonAndArrowDoNotOpen() {
    TMenuHolderOpenWith* page = openWith({file(QStringLiteral("notes.txt"))});
    TMenuEntry* entry = entryNamed(page, QStringLiteral("Recent"), QStringLiteral("Dizad Notes"));
    // The right-button press must not launch anything, as the empty-launches check below confirms.
    entry->MouseDown(controls::TMouseButton::Right, 0, 60, 20);
    const QPointF arrow = entry->sbMenuRect.center();
    entry->MouseDown(controls::TMouseButton::Left, 0, arrow.x(), arrow.y());
    // The arrow's release opens the command page for that program.
    entry->MouseUp(controls::TMouseButton::Left, 0, arrow.x(), arrow.y());
    // Two pages: the Open With page stays beneath the command page, which is why GoBack below
    // returns to it.
    QCOMPARE(fMenu->PageCount(), 2);
    auto* command = dynamic_cast<TMenuHolderCMD*>(fMenu->ActivePage());
    QVERIFY(command);
    QCOMPARE(fMenu->smHeaderText.Text, QStringLiteral("Execute > "));
    QCOMPARE(command->mhAppName->Text(), QStringLiteral("Dizad Notes"));
    // The command page names the program after the entry's caption and shows its executable path,
    // here the BinDir copy of dizad-notes.
    QCOMPARE(command->mhAppPath->Text(), menuEnv().BinDir + QStringLiteral("/dizad-notes"));
    QVERIFY(fMenu->smBackButton->Visible());
    QVERIFY(launchesOf(QStringLiteral("dizad-notes")).isEmpty());
    fMenu->GoBack();
    QCOMPARE(fMenu->ActivePage(), page);
  }

  void productName_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("appId");
    QTest::addColumn<QString>("name");
    // The rows cover the name sources ProductName is expected to use: a Windows executable's
    // version information, a desktop entry matched by the program, a desktop entry chosen by the
    // given id, and finally the bare file name, as "tool-x" shows.
    QTest::newRow("version information")
        << menuEnv().WinApp << QStringLiteral("") << QStringLiteral("Dizad Test");
    QTest::newRow("desktop application") << menuEnv().BinDir + QStringLiteral("/dizad-coder")
                                         << QStringLiteral("") << QStringLiteral("Code Editor");
    QTest::newRow("application named by id")
        << menuEnv().BinDir + QStringLiteral("/dizad-viewer")
        << QStringLiteral("dizad-viewer.desktop") << QStringLiteral("Picture Viewer");
    QTest::newRow("nothing known")
        << QStringLiteral("/nonexistent/tool-x") << QStringLiteral("") << QStringLiteral("tool-x");
  }
  void productName() {
    QFETCH(QString, program);
    QFETCH(QString, appId);
    QFETCH(QString, name);
    QCOMPARE(TMenuHolderCMD::ProductName(program, appId), name);
  }

  // Version information without a translation table: the display name of
  // the program's application, not an error.
  void versionInfoWithoutTranslations() {
    const QString exe = menuEnv().BinDir + QStringLiteral("/winapp.exe");
    const QString bare = fDir->path() + QStringLiteral("/bare.exe");
    // Writes an executable image whose version resource has no translation table. ProductName then
    // falls back to the file name "bare.exe", while winapp.exe with a desktop id still gets "Dizad
    // Test".
    writeFile(bare, test::pe::peFile(test::pe::versionResource(false)));
    QCOMPARE(TMenuHolderCMD::ProductName(bare, QString()), QStringLiteral("bare.exe"));
    QCOMPARE(TMenuHolderCMD::ProductName(exe, QStringLiteral("dizad-win.desktop")),
             QStringLiteral("Dizad Test"));
  }

  // Setting Program makes PopUp open the command page directly, with no Open With page beneath it.
  void commandPageLayout() {
    TMenuRequest r;
    r.Path = file(QStringLiteral("notes.txt"));
    r.Files = {r.Path};
    r.Program = menuEnv().WinApp;
    auto* page = fMenu->PopUp<TMenuHolderCMD>(r, true);
    QVERIFY(page);
    QCOMPARE(page->mhAppName->Text(), QStringLiteral("Dizad Test"));
    QCOMPARE(page->mhAppPath->Text(), menuEnv().WinApp);
    // The command field starts as the program path, and the folder field starts as the file's own
    // folder.
    QCOMPARE(page->mhCommand->Text(), menuEnv().WinApp);
    QCOMPARE(page->mhDir->Text(), QFileInfo(r.Path).absolutePath());
    QCOMPARE(page->mhInfoRect, QRectF(QPointF(12, 0), QPointF(350 - 24, 58)));
    QCOMPARE(page->mhParameters->Position(), QPointF(12, 63));
    // The fields stack in steps of 30 high plus a 12 gap: parameters at y = 63, folder at 105,
    // command at 147. The Execute button sits below the command field.
    QCOMPARE(page->mhDir->Position().y(), 63.0 + 30 + 12);
    QCOMPARE(page->mhCommand->Position().y(), 63.0 + 2 * (30 + 12));
    QCOMPARE(page->mhAppName->Position(), QPointF(50, 0));
    QVERIFY(page->mhExecute->Visible());
    QVERIFY(page->mhExecute->Position().y() > page->mhCommand->Position().y() + 30);
  }

  // Execute runs the command with the parameters split into words and the
  // file, in the working folder; a file name with spaces, quotes and
  // parentheses arrives whole, and no shell sees any of it.
  void executeRunsTheCommand_data() {
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("ownDir");
    QTest::addColumn<QStringList>("words");
    QTest::newRow("no parameters") << QStringLiteral("") << false << QStringList{};
    // Single and double quotes group words as in a shell. "$HOME;rm" arriving as one literal word
    // shows that no expansion or command splitting happened.
    QTest::newRow("words as a shell splits them")
        << QStringLiteral("-v 'two words' \"x y\" $HOME;rm") << true
        << list({"-v", "two words", "x y", "$HOME;rm"});
  }
  void executeRunsTheCommand() {
    QFETCH(QString, parameters);
    QFETCH(bool, ownDir);
    QFETCH(QStringList, words);
    // Apostrophe, quotes and parentheses in the file name test that it arrives as one argument.
    const QString target = file(QStringLiteral("it's a \"test\" (1).txt"));
    TMenuRequest r;
    r.Path = target;
    r.Files = {target};
    r.Program = menuEnv().BinDir + QStringLiteral("/dizad-notes");
    auto* page = fMenu->PopUp<TMenuHolderCMD>(r, true);
    page->mhParameters->SetText(parameters);
    // The default working folder is the file's folder. The ownDir row replaces it with one whose
    // name has a space and parentheses.
    QString cwd = QFileInfo(target).absolutePath();
    if (ownDir) {
      cwd = fDir->path() + QStringLiteral("/work (dir)");
      QDir().mkpath(cwd);
      page->mhDir->SetText(cwd);
    }
    page->mhExecute->MouseDown(controls::TMouseButton::Left, 0, 5, 5);
    QTRY_COMPARE(launchesOf(QStringLiteral("dizad-notes")).size(), 1);
    const QStringList launch = launchesOf(QStringLiteral("dizad-notes")).first();
    // Expected record: the working folder, then the parameter words in order, then the file last.
    QCOMPARE(launch, QStringList{QStringLiteral("cwd=") + cwd} + words + QStringList{target});
    QVERIFY(!fMenu->Opened());
  }

  void executeFailureIsTold_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("told");
    // In these rows an empty command, folder or parameters cell leaves the page's own value in
    // place. The single space in "no command" gives a blank command.
    QTest::newRow("program missing")
        << QStringLiteral("dizad-no-such-program") << QStringLiteral("") << QStringLiteral("")
        << QStringLiteral("dizad-no-such-program could not be run");
    QTest::newRow("folder missing")
        << QStringLiteral("") << QStringLiteral("") << QStringLiteral("/nonexistent/dizad")
        << QStringLiteral("the folder \"/nonexistent/dizad\" does not exist");
    QTest::newRow("parameters unreadable")
        << QStringLiteral("") << QStringLiteral("'unclosed") << QStringLiteral("")
        << QStringLiteral("The parameters cannot be read");
    QTest::newRow("no command") << QStringLiteral(" ") << QStringLiteral("") << QStringLiteral("")
                                << QStringLiteral("There is no program to run");
  }
  void executeFailureIsTold() {
    QFETCH(QString, command);
    QFETCH(QString, parameters);
    QFETCH(QString, dir);
    QFETCH(QString, told);
    TMenuRequest r;
    r.Path = file(QStringLiteral("notes.txt"));
    r.Files = {r.Path};
    r.Program = menuEnv().BinDir + QStringLiteral("/dizad-notes");
    auto* page = fMenu->PopUp<TMenuHolderCMD>(r, true);
    if (!command.isEmpty()) page->mhCommand->SetText(command);
    page->mhParameters->SetText(parameters);
    if (!dir.isEmpty()) page->mhDir->SetText(dir);
    // Run reports failure by returning false and by posting a notice. The last notice must contain
    // the row's text, and QVERIFY2 prints the actual notice when it does not.
    QVERIFY(!page->Run());
    QVERIFY2(toolkit::NoticeHistory().last().contains(told),
             qPrintable(toolkit::NoticeHistory().last()));
    // Nothing ran and the page stays as it was for another try.
    QVERIFY(fMenu->Opened());
    QCOMPARE(fMenu->ActivePage(), page);
    // The parameters typed for the failed run are still in the field.
    QCOMPARE(page->mhParameters->Text(), parameters);
    QVERIFY(launchesOf(QStringLiteral("dizad-notes")).isEmpty());
  }
};

DIZAD_TEST(TestOpenWith)
#include "tst_openwith.moc"
