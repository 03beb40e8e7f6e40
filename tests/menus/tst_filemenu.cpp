/*
 * Tests the file actions of the side menu. They cover which commands TFileActions::MenuCommands
 * gives for each kind of place, what a right click in a TViewFixture shows, and that clicking an
 * entry emits OnMenuCommand with the selected paths. They also cover Copy Path on the clipboard,
 * the terminal start and menus::terminalCommand's choice of program. init gives each case a fresh
 * temporary folder, settings file and view, and cleanup tears them down and unsets TERMINAL. The
 * terminal cases use shell scripts that write their working folder and arguments into a marker
 * file.
 */
#include "testregistry.h"

#include "../view/viewfixture.h"
#include "menuenv.h"

#include "core/settings.h"
#include "menus/menuaction.h"
#include "menus/openwith.h"
#include "menus/propertiespage.h"
#include "menus/terminal.h"
#include "toolkit/notice.h"
#include "view/fileactions.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;
using namespace dizad::view;
using dizad::test::loaded;
using TCommand = TFileActions::TMenuCommand;
using TPlace = TFileActions::TMenuPlace;

// Registers TPlace with the meta-type system so it can be a QTest data column and be read back by
// QFETCH.
Q_DECLARE_METATYPE(TPlace)

namespace {

// "a|b|c" as a list.
QStringList words(const char* list) {
  return QString::fromUtf8(list).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Writes two bytes to each file, which is why two files add up to 4 bytes in the Properties check.
void touch(const QString& path) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("x\n");
}

// A program that writes the folder it was started in, then its arguments,
// to Marker.
void writeMarker(const QString& program, const QString& marker) {
  QFile f(program);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(program));
  // Unlike the recorder of the menu environment, this writes the bare working folder on the first
  // line, so with no arguments the marker is just that folder and a newline. Writing to a .tmp
  // name and then moving it means a poll never reads it half written.
  f.write("#!/bin/sh\n{ printf '%s\\n' \"$PWD\"; for a; do printf '%s\\n' \"$a\"; done; } >\"" +
          QFile::encodeName(marker) + ".tmp\"\nmv \"" + QFile::encodeName(marker) + ".tmp\" \"" +
          QFile::encodeName(marker) + "\"\n");
  f.close();
  // Without the execute bits the terminal could not be started from this file.
  f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

QString readAll(const QString& path) {
  QFile f(path);
  // Returns an empty string while the marker is missing, so QTRY_COMPARE simply polls again.
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

// The side menu's file actions: which show for what the user clicked and
// where, what each reaches, Copy Path, the terminal and its choice.
class TestFileMenu : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> fDir;
  std::unique_ptr<test::TViewFixture> fView;
  TExplorer* fExplorer = nullptr;

  // A folder with two files and a sub-folder, shown in the active tab.
  TVirtualFolder* openFixture() {
    // The space and parentheses in the name become part of every path the cases compare.
    const QString path = fDir->path() + QStringLiteral("/work (1)");
    QDir().mkpath(path + QStringLiteral("/sub"));
    touch(path + QStringLiteral("/a.txt"));
    touch(path + QStringLiteral("/b.txt"));
    return fView->OpenTab(path);
  }
  menus::TMenuGroup* actionGroup() const {
    menus::TMenuHolder* page = fExplorer->SmartMenu->ActivePage();
    menus::TMenuGroup* group = nullptr;
    // Gives null when no menu page is open or the page has no FileActions group, so shownActions
    // then returns an empty list and action returns null.
    if (!page || !page->GroupFind(QStringLiteral("FileActions"), group, false)) return nullptr;
    return group;
  }
  QStringList shownActions() const {
    QStringList captions;
    // Every item of the group is taken to be a TMenuAction.
    if (menus::TMenuGroup* group = actionGroup())
      for (int i = 0; i < group->mgItemsList.Count(); ++i)
        captions
            << static_cast<menus::TMenuAction*>(group->mgItemsList.GetControl(i))->CaptionText();
    return captions;
  }
  menus::TMenuAction* action(const QString& caption) const {
    if (menus::TMenuGroup* group = actionGroup())
      for (int i = 0; i < group->mgItemsList.Count(); ++i) {
        auto* a = static_cast<menus::TMenuAction*>(group->mgItemsList.GetControl(i));
        if (a->CaptionText() == caption) return a;
      }
    return nullptr;
  }
  // A left press alone makes an entry act; the cases send no release.
  static void click(menus::TMenuAction* a) { a->MouseDown(controls::TMouseButton::Left, 0, 5, 5); }

 private Q_SLOTS:
  void init() {
    fDir = std::make_unique<QTemporaryDir>();
    // Uses a fresh settings file per case, so nothing one case stores reaches the next.
    core::ResetAppSettings(fDir->path() + QStringLiteral("/dizad.ini"));
    fView = std::make_unique<test::TViewFixture>(1000, 700);
    fExplorer = fView->ExplorerControl();
    // Paths a case left on the clipboard would offer Paste in the next one.
    QGuiApplication::clipboard()->clear();
  }
  void cleanup() {
    // The view goes before the temporary folder that holds what it shows. TERMINAL is unset
    // because backgroundAndTerminal sets it.
    fView.reset();
    fExplorer = nullptr;
    fDir.reset();
    qunsetenv("TERMINAL");
  }

  // Only what applies: nothing that changes a folder where none may be
  // changed, no Rename for several items, Paste only with files to paste.
  void commandsByPlace_data() {
    // As the row names use them, the four TPlace values are: a click on the background, the number
    // of items, whether the place may be changed, and whether there is something to paste.
    QTest::addColumn<TPlace>("place");
    QTest::addColumn<QStringList>("captions");
    const QStringList tail = words("Copy Path|Open Terminal Here|Properties");
    QTest::newRow("one item, changeable")
        << TPlace{false, 1, true, false}
        << (words("Open|Cut|Copy|Rename|Move to Trash|Delete") + tail);
    QTest::newRow("one item, something to paste")
        << TPlace{false, 1, true, true}
        << (words("Open|Cut|Copy|Paste|Rename|Move to Trash|Delete") + tail);
    // With three items the menu keeps every single-item command except Rename.
    QTest::newRow("several items") << TPlace{false, 3, true, true}
                                   << (words("Open|Cut|Copy|Paste|Move to Trash|Delete") + tail);
    QTest::newRow("read-only place, drive overview or search")
        << TPlace{false, 1, false, true} << (words("Open|Copy") + tail);
    // On the background the item commands are gone, and Open Terminal Here comes before Copy Path,
    // the other way round from the item menus.
    QTest::newRow("background") << TPlace{true, 1, true, true}
                                << words(
                                       "Paste|New Folder|Open Terminal Here|Copy Path|Properties");
    QTest::newRow("background, nothing to paste")
        << TPlace{true, 1, true, false}
        << words("New Folder|Open Terminal Here|Copy Path|Properties");
    // There is something to paste, yet no Paste appears: a folder that may not be changed offers
    // none.
    QTest::newRow("background of a read-only folder")
        << TPlace{true, 1, false, true} << words("Open Terminal Here|Copy Path|Properties");
  }
  void commandsByPlace() {
    QFETCH(TPlace, place);
    QFETCH(QStringList, captions);
    QStringList shown;
    // The lists are compared whole, so the order of the commands is tested as well.
    for (TCommand c : TFileActions::MenuCommands(place)) shown << TFileActions::MenuCaption(c);
    QCOMPARE(shown, captions);
  }

  // A right click on an item puts its actions above the programs, with
  // their keys; on a selection of two, everything but Rename.
  void rightClickOnItems() {
    TVirtualFolder* f = openFixture();
    QVERIFY(f);
    TItemData* a = f->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = f->Item_Find(QStringLiteral("b.txt"));
    QVERIFY(a && b);
    a->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    auto* page = dynamic_cast<menus::TMenuHolderOpenWith*>(fExplorer->SmartMenu->ActivePage());
    QVERIFY(page);
    // The action group has to be the page's first group.
    QCOMPARE(static_cast<menus::TMenuGroup*>(page->mhGroupsList.GetControl(0)), actionGroup());
    QCOMPARE(
        shownActions(),
        (words(
            "Open|Cut|Copy|Rename|Move to Trash|Delete|Copy Path|Open Terminal Here|Properties")));
    QCOMPARE(action(QStringLiteral("Copy"))->KeysText(), QStringLiteral("Ctrl+C"));
    QCOMPARE(action(QStringLiteral("Rename"))->KeysText(), QStringLiteral("F2"));
    QCOMPARE(action(QStringLiteral("Delete"))->KeysText(), QStringLiteral("Shift+Delete"));
    // The programs are still there, below.
    menus::TMenuGroup* recent = nullptr;
    QVERIFY(page->GroupFind(QStringLiteral("Recent"), recent, false));
    QVERIFY(recent->Position().y() > actionGroup()->Position().y());
    // While the user looks for a program the actions step aside, and the
    // matches move up to where they were.
    page->SearchEdit->SetText(QStringLiteral("notes"));
    // The filter is applied by calling FilterApps after each change of the text.
    page->FilterApps();
    QVERIFY(!actionGroup()->Visible());
    // With the actions hidden, the recent programs move up to y 0.
    QCOMPARE(recent->Position().y(), 0.0f);
    page->SearchEdit->SetText(QString());
    page->FilterApps();
    QVERIFY(actionGroup()->Visible());
    QVERIFY(recent->Position().y() > actionGroup()->Position().y());

    // With both items selected, the right click on b makes a menu about both of them.
    a->SetState(isSel);
    b->SetState(isSel);
    b->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    QVERIFY(!shownActions().contains(QStringLiteral("Rename")));
    QVERIFY(shownActions().contains(QStringLiteral("Move to Trash")));
  }

  // Each entry reaches its action with the paths the menu is about, and the
  // menu closes after it (Properties opens its page instead).
  void entriesReachTheirActions_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("command");
    QTest::addColumn<bool>("staysOpen");
    // The command goes in as an int because that column is of type int.
    QTest::newRow("Cut") << "Cut" << int(TCommand::Cut) << false;
    QTest::newRow("Copy") << "Copy" << int(TCommand::Copy) << false;
    QTest::newRow("Move to Trash") << "Move to Trash" << int(TCommand::Trash) << false;
    QTest::newRow("Delete") << "Delete" << int(TCommand::Delete) << false;
    QTest::newRow("Copy Path") << "Copy Path" << int(TCommand::CopyPath) << false;
    QTest::newRow("Properties") << "Properties" << int(TCommand::Properties) << true;
  }
  void entriesReachTheirActions() {
    QFETCH(QString, caption);
    QFETCH(int, command);
    QFETCH(bool, staysOpen);
    TVirtualFolder* f = openFixture();
    QVERIFY(f);
    TItemData* a = f->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = f->Item_Find(QStringLiteral("b.txt"));
    a->SetState(isSel);
    b->SetState(isSel);
    b->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    QList<std::pair<int, QStringList>> ran;
    auto link =
        fExplorer->FileActions->OnMenuCommand.Connect([&](TCommand c, const QStringList& paths) {
          ran.append({int(c), paths});
        });
    menus::TMenuAction* entry = action(caption);
    QVERIFY(entry);
    click(entry);
    QCOMPARE(ran.size(), 1);
    QCOMPARE(ran.first().first, command);
    // Both paths come in list order, a before b, although b was the one clicked.
    QCOMPARE(ran.first().second, (QStringList{a->Path(), b->Path()}));
    QCOMPARE(fExplorer->SmartMenu->Opened(), staysOpen);
    if (staysOpen) {
      auto* props = dynamic_cast<menus::TMenuHolderProperties*>(fExplorer->SmartMenu->ActivePage());
      QVERIFY(props);
      QCOMPARE(props->Value(QStringLiteral("Items")), QStringLiteral("2 items"));
      // The totals are counted after the page opens, so the check polls.
      QTRY_VERIFY(props->Counted());
      // Only a and b are selected, 2 bytes each, so the total is 4 bytes and no folders; sub is
      // not counted.
      QCOMPARE(props->Value(QStringLiteral("Total")),
               QStringLiteral("2 files, 0 folders, 4 bytes"));
    }
  }

  // Open goes into a folder item as a double click does.
  void openEntry() {
    TVirtualFolder* f = openFixture();
    QVERIFY(f);
    const QString sub = f->vfPath + QStringLiteral("/sub");
    f->Item_Find(QStringLiteral("sub"))->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    click(action(QStringLiteral("Open")));
    // Entering the folder happens later, so the path is polled. A null active folder compares as
    // an empty path.
    QTRY_COMPARE(fExplorer->ActiveFolder() ? fExplorer->ActiveFolder()->vfPath : QString(), sub);
  }

  // Copy Path: the full paths, one a line, as text on the clipboard.
  void copyPath() {
    TVirtualFolder* f = openFixture();
    QVERIFY(f);
    TItemData* a = f->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = f->Item_Find(QStringLiteral("b.txt"));
    a->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    click(action(QStringLiteral("Copy Path")));
    // One item gives its path alone, with no newline after it.
    QCOMPARE(QGuiApplication::clipboard()->text(), a->Path());
    a->SetState(isSel);
    b->SetState(isSel);
    // With both items selected, a right click on a copies both paths, joined by one newline, in
    // the order a, b.
    a->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    click(action(QStringLiteral("Copy Path")));
    QCOMPARE(QGuiApplication::clipboard()->text(), a->Path() + QLatin1Char('\n') + b->Path());
  }

  // A right click on the folder's background opens the folder's own menu;
  // Open Terminal Here starts $TERMINAL in the folder, or in a folder item.
  void backgroundAndTerminal() {
    TVirtualFolder* f = openFixture();
    QVERIFY(f);
    const QString marker = fDir->path() + QStringLiteral("/started");
    const QString program = fDir->path() + QStringLiteral("/my term");
    writeMarker(program, marker);
    // The program's path holds a space, so it is quoted inside TERMINAL, whose text is split into
    // words.
    qputenv("TERMINAL", QFile::encodeName(QLatin1Char('"') + program + QLatin1Char('"')));

    f->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    menus::TMenuHolder* page = fExplorer->SmartMenu->ActivePage();
    // The background request carries the folder's own path.
    QVERIFY(page && page->mhRequest.Background);
    QCOMPARE(page->mhRequest.Path, f->vfPath);
    QCOMPARE(shownActions(), (words("New Folder|Open Terminal Here|Copy Path|Properties")));
    click(action(QStringLiteral("Open Terminal Here")));
    // The marker holds only the working folder, so the terminal was started in the folder and
    // given no arguments.
    QTRY_COMPARE(readAll(marker), f->vfPath + QLatin1Char('\n'));
    QVERIFY(!fExplorer->SmartMenu->Opened());
    // Between the items of a group is the background too.
    auto* group = static_cast<TGroupData*>(f->vfGroups.GetControl(0));
    group->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    QVERIFY(fExplorer->SmartMenu->Opened());
    QVERIFY(fExplorer->SmartMenu->ActivePage()->mhRequest.Background);
    fExplorer->SmartMenu->Close();

    // The old marker goes first, or the poll below could pass on the content left by the previous
    // launch.
    QFile::remove(marker);
    f->Item_Find(QStringLiteral("sub"))->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    click(action(QStringLiteral("Open Terminal Here")));
    // For a folder item, the terminal starts inside that folder.
    QTRY_COMPARE(readAll(marker), f->vfPath + QStringLiteral("/sub\n"));
    QFile::remove(marker);
    f->Item_Find(QStringLiteral("a.txt"))->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    click(action(QStringLiteral("Open Terminal Here")));
    // For a file item, it starts in the folder that holds the file.
    QTRY_COMPARE(readAll(marker), f->vfPath + QLatin1Char('\n'));
  }

  // No terminal at all: the user is told, nothing else happens.
  void noTerminal() {
    const QByteArray path = qgetenv("PATH");
    // Sets PATH to only this case's temporary folder, where the case puts no programs.
    qputenv("PATH", QFile::encodeName(fDir->path()));
    const bool opened = menus::openTerminal(fDir->path());
    // PATH is restored before any check, because a failing QVERIFY returns at once and would
    // otherwise leave it changed.
    qputenv("PATH", path);
    QVERIFY(!opened);
    // The user is told through the notice history, whose last entry must name the missing
    // terminal.
    QVERIFY(toolkit::NoticeHistory().last().startsWith(QStringLiteral("No terminal program")));
  }

  // The choice: xdg-terminal-exec, then $TERMINAL, then GNOME's setting,
  // then the known terminals in their order; each told its folder its own
  // way where the working folder is not enough.
  void terminalChoice_data() {
    QTest::addColumn<QStringList>("present");  // marker programs on the fake PATH
    QTest::addColumn<QString>("terminal");
    QTest::addColumn<QString>("gnome");
    QTest::addColumn<QStringList>("argv");  // "@" stands for the fake PATH's folder
    // The terminals are listed in their order of choice. Each row uses mid() to drop the ones
    // ranked before the case it tests.
    const QStringList all = words(
        "xdg-terminal-exec|x-terminal-emulator|gnome-terminal|konsole|xfce4-terminal|kitty|"
        "alacritty|foot|xterm");
    // With xdg-terminal-exec present, TERMINAL and the GNOME setting are passed over, and it gets
    // no folder argument.
    QTest::newRow("xdg-terminal-exec first") << all << "kitty"
                                             << "foot" << words("@/xdg-terminal-exec");
    // Quoted words stay together: 'a b' becomes the single argument a b, and kitty is resolved to
    // its full path in the fake PATH folder.
    QTest::newRow("then $TERMINAL, its words split")
        << all.mid(1) << "kitty --single-instance 'a b'"
        << "foot" << words("@/kitty|--single-instance|a b");
    // no-such-term is in no PATH folder, so the choice falls to the GNOME setting, foot.
    QTest::newRow("a $TERMINAL that is not there is passed over") << all.mid(1) << "no-such-term"
                                                                  << "foot" << words("@/foot");
    QTest::newRow("then GNOME's setting") << all.mid(1) << ""
                                          << "alacritty" << words("@/alacritty");
    QTest::newRow("then x-terminal-emulator") << all.mid(1) << ""
                                              << "" << words("@/x-terminal-emulator");
    // The folder goes as one argument with its space, without quotes.
    QTest::newRow("gnome-terminal is told its folder")
        << all.mid(2) << ""
        << "" << words("@/gnome-terminal|--working-directory=/w d");
    QTest::newRow("konsole is told its folder") << all.mid(3) << ""
                                                << "" << words("@/konsole|--workdir|/w d");
    QTest::newRow("xfce4-terminal is told its folder")
        << all.mid(4) << ""
        << "" << words("@/xfce4-terminal|--working-directory=/w d");
    // kitty gets no folder argument; the working folder has to be enough.
    QTest::newRow("kitty") << all.mid(5) << ""
                           << "" << words("@/kitty");
    QTest::newRow("xterm last") << words("xterm") << ""
                                << "" << words("@/xterm");
    // A leading '-' makes terminalChoice write the file without execute permission, so konsole is
    // skipped.
    QTest::newRow("a file that cannot run is no terminal") << words("-konsole|xterm") << ""
                                                           << "" << words("@/xterm");
    // TERMINAL names xterm, but xterm is present only as a file that cannot run, so no command
    // comes back.
    QTest::newRow("none") << words("-xterm") << "xterm"
                          << "" << QStringList{};
  }
  void terminalChoice() {
    QFETCH(QStringList, present);
    QFETCH(QString, terminal);
    QFETCH(QString, gnome);
    QFETCH(QStringList, argv);
    const QString bin = fDir->path() + QStringLiteral("/bin");
    QDir().mkpath(bin);
    for (QString name : present) {
      const bool runnable = !name.startsWith(QLatin1Char('-'));
      // The '-' is only a mark and is dropped from the file name.
      if (!runnable) name.remove(0, 1);
      QFile f(bin + QLatin1Char('/') + name);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write("#!/bin/sh\n");
      f.close();
      // Files marked not runnable get read and write permission only, so no execute bit is left
      // from creation.
      if (runnable)
        f.setPermissions(f.permissions() | QFile::ExeOwner);
      else
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    // A missing folder comes first on PATH, and the search has to step over it. The other two
    // values are TERMINAL and the GNOME setting.
    menus::TTerminalEnv env{QStringLiteral("/nonexistent:") + bin, terminal, gnome};
    const auto command = menus::terminalCommand(QStringLiteral("/w d"), env);
    if (argv.isEmpty()) {
      QVERIFY(!command);
      return;
    }
    QVERIFY(command);
    // The rows write @ for bin, whose path is known only at this point.
    for (QString& a : argv) a.replace(QLatin1Char('@'), bin);
    QCOMPARE(command->Argv, argv);
  }
};

DIZAD_TEST(TestFileMenu)
#include "tst_filemenu.moc"
