#include "testregistry.h"

#include "../view/viewfixture.h"
#include "menuenv.h"

#include "core/inifile.h"
#include "core/settings.h"
#include "dizadversion.h"
#include "menus/openwith.h"
#include "menus/settingspage.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;
using namespace dizad::view;
using dizad::test::groupById;
using dizad::test::loaded;

namespace {

void touch(const QString& path) {
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write("x\n");
}

}  // namespace

// The side menu in the explorer: opened by a right click on an item, kept
// over the folders and the scroll strip, closed by navigation; the program's
// settings it offers reach every tab at once and stay for the next start.
class TestSideMenu : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> fDir;
  std::unique_ptr<test::TViewFixture> fView;
  TExplorer* fExplorer = nullptr;
  QString fIni;

  // A folder with two text files and a dot file.
  QString folder(const QString& name) {
    const QString path = fDir->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    touch(path + QStringLiteral("/a.txt"));
    touch(path + QStringLiteral("/b.txt"));
    touch(path + QStringLiteral("/.secret"));
    return path;
  }
  TVirtualFolder* tabFolder(int index) {
    TVirtualFolder* f = fExplorer->HolderManager->HolderGet(index)->dhFolder;
    return f && QTest::qWaitFor([f] { return loaded(f); }, test::WaitMs) ? f : nullptr;
  }
  static TItemData* itemNamed(TVirtualFolder* folder, const QString& name) {
    return folder->Item_Find(name);
  }

 private Q_SLOTS:
  void init() {
    fDir = std::make_unique<QTemporaryDir>();
    // A settings file with a line of a later version that must survive.
    fIni = fDir->path() + QStringLiteral("/dizad.ini");
    QFile f(fIni);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("[Settings]\nFutureKey=kept\n");
    f.close();
    core::ResetAppSettings(fIni);
    fView = std::make_unique<test::TViewFixture>(1000, 700);
    fExplorer = fView->ExplorerControl();
  }
  void cleanup() {
    fView.reset();
    fExplorer = nullptr;
    core::ResetAppSettings(fIni);
    TVirtualFolder::vfShowHidden = true;
    TVirtualFolder::vfDefaultStyle.reset();
    fDir.reset();
  }

  // A right click opens "Open With:" for the item; the programs get every
  // selected file when the item is one of them, else the item alone.
  void rightClickOpensOpenWith_data() {
    QTest::addColumn<bool>("selectBoth");
    QTest::addColumn<int>("files");
    QTest::newRow("the item alone") << false << 1;
    QTest::newRow("the whole selection") << true << 2;
  }
  void rightClickOpensOpenWith() {
    QFETCH(bool, selectBoth);
    QFETCH(int, files);
    fExplorer->TabAdd(folder(QStringLiteral("one")), true);
    TVirtualFolder* f = tabFolder(0);
    QVERIFY(f);
    TItemData* a = itemNamed(f, QStringLiteral("a.txt"));
    TItemData* b = itemNamed(f, QStringLiteral("b.txt"));
    QVERIFY(a && b);
    if (selectBoth) {
      a->SetState(isSel);
      b->SetState(isSel);
    }
    int told = 0;
    auto link = fExplorer->OnContextRequested.Connect([&](TItemData*) { ++told; });
    b->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    QCOMPARE(told, 1);
    menus::TSmartMenu* menu = fExplorer->SmartMenu;
    QVERIFY(menu->Opened());
    auto* page = dynamic_cast<menus::TMenuHolderOpenWith*>(menu->ActivePage());
    QVERIFY(page);
    QCOMPARE(page->mhRequest.Path, b->Path());
    QStringList expected{b->Path()};
    if (files == 2) expected = QStringList{a->Path(), b->Path()};
    QCOMPARE(page->mhRequest.Files, expected);
    // A second right click starts afresh.
    a->MouseDown(controls::TMouseButton::Right, 0, 5, 5);
    QCOMPARE(menu->PageCount(), 1);
    QCOMPARE(menu->ActivePage()->mhRequest.Path, a->Path());
  }

  // Over the folders and the scroll strip, below the rubber band, at the
  // right edge, full height, whatever order they were placed in and after
  // the window's size changes.
  void staysAboveTheStripAndFollowsTheSize() {
    fExplorer->TabAdd(folder(QStringLiteral("one")), true);
    menus::TSmartMenu* menu = fExplorer->SmartMenu;
    menu->PopUp<menus::TMenuHolderOpenWith>(menus::TMenuRequest(), true);
    auto* strip = new controls::TSmartCtrl;
    strip->SetWidth(32);
    fExplorer->SetScrollBar(strip);
    const auto order = [&] {
      return fExplorer->IndexOfChild(strip) < fExplorer->IndexOfChild(menu) &&
             fExplorer->IndexOfChild(menu) < fExplorer->IndexOfChild(fExplorer->SelectRect);
    };
    QVERIFY(order());
    QCOMPARE(menu->BoundsRect(), QRectF(650, 0, 350, 700));
    fView->Host().SetClientSize(1200, 500);
    QTRY_COMPARE(fExplorer->Width(), 1200.0f);
    QCOMPARE(menu->BoundsRect(), QRectF(850, 0, 350, 500));
    QCOMPARE(strip->BoundsRect(), QRectF(1168, 0, 32, 500));
    QVERIFY(order());
    QCOMPARE(menu->ActivePage()->Height(), 500.0f - 53);
  }

  void closesOnNavigation_data() {
    QTest::addColumn<QString>("action");
    QTest::newRow("navigation") << QStringLiteral("goto");
    QTest::newRow("back") << QStringLiteral("back");
    QTest::newRow("tab switch") << QStringLiteral("switch");
    QTest::newRow("new tab") << QStringLiteral("add");
  }
  void closesOnNavigation() {
    QFETCH(QString, action);
    const QString one = folder(QStringLiteral("one"));
    const QString two = folder(QStringLiteral("two"));
    fExplorer->TabAdd(two, true);
    TDataHolder* first = fExplorer->HolderManager->HolderGet(0);
    fExplorer->TabAdd(one, true);
    if (action == QStringLiteral("back")) QVERIFY(fExplorer->GotoPath(two, false));
    menus::TSmartMenu* menu = fExplorer->SmartMenu;
    menu->PopUp<menus::TMenuHolderOpenWith>(menus::TMenuRequest(), true);
    QVERIFY(menu->Opened());
    if (action == QStringLiteral("goto")) QVERIFY(fExplorer->GotoPath(two, false));
    if (action == QStringLiteral("back")) fExplorer->GoBack();
    if (action == QStringLiteral("switch")) fExplorer->TabActivate(first);
    if (action == QStringLiteral("add")) fExplorer->TabAdd(two, true);
    QVERIFY(!menu->Opened());
    QVERIFY(!menu->Visible());
  }

  // Hidden files and the default view: every tab follows at once (its
  // folders keep their items), and the choice is written for the next start
  // without losing the file's other lines.
  void settingsReachEveryTab() {
    fExplorer->TabAdd(folder(QStringLiteral("one")), true);
    fExplorer->TabAdd(folder(QStringLiteral("two")), true);
    TVirtualFolder* one = tabFolder(0);
    TVirtualFolder* two = tabFolder(1);
    QVERIFY(one && two);
    for (TVirtualFolder* f : {one, two}) {
      f->Arrange();
      QVERIFY(groupById(f, QStringLiteral("#Hidden")) &&
              groupById(f, QStringLiteral("#Hidden"))->Visible());
    }
    TItemData* secret = itemNamed(one, QStringLiteral(".secret"));

    core::AppSettings().SetShowHidden(false);
    for (TVirtualFolder* f : {one, two})
      QVERIFY(!groupById(f, QStringLiteral("#Hidden"))->Visible());
    // Nothing was read again: the same item is still there.
    QCOMPARE(itemNamed(one, QStringLiteral(".secret")), secret);

    core::AppSettings().SetDefaultView(core::TSettings::kViewList);
    for (TVirtualFolder* f : {one, two}) {
      TItemData* a = itemNamed(f, QStringLiteral("a.txt"));
      QCOMPARE(a->idStyle, vsList);
    }
    // A folder opened later starts in the chosen view and without the dot file.
    fExplorer->TabAdd(folder(QStringLiteral("three")), true);
    TVirtualFolder* three = tabFolder(2);
    QVERIFY(three);
    QCOMPARE(itemNamed(three, QStringLiteral("b.txt"))->idStyle, vsList);
    QVERIFY(!groupById(three, QStringLiteral("#Hidden"))->Visible());

    core::AppSettings().SetShowHidden(true);
    QVERIFY(groupById(two, QStringLiteral("#Hidden"))->Visible());

    // The next start reads what was chosen; the other line is still there.
    core::AppSettings().SetShowHidden(false);
    core::TSettings again(fIni);
    QCOMPARE(again.ShowHidden(), false);
    QCOMPARE(again.DefaultView(), core::TSettings::kViewList);
    core::TIniFile ini(fIni);
    QCOMPARE(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("FutureKey"), QString()),
             QStringLiteral("kept"));
  }

  // The menu button's page: its rows change the settings at once and show
  // changes made elsewhere; the last line tells the version.
  void settingsPage() {
    menus::TSmartMenu* menu = fExplorer->SmartMenu;
    auto* page = menu->PopUp<menus::TMenuHolderSettings>(menus::TMenuRequest(), true);
    QVERIFY(page);
    QCOMPARE(menu->smHeaderText.Text, QStringLiteral("Settings"));
    menus::TMenuOption* hidden = page->Option(QStringLiteral("Show hidden files"));
    QVERIFY(hidden && hidden->Checked());
    hidden->MouseDown(controls::TMouseButton::Left, 0, 5, 5);
    QCOMPARE(core::AppSettings().ShowHidden(), false);
    QVERIFY(!hidden->Checked());
    core::AppSettings().SetShowHidden(true);  // Ctrl+H, say
    QVERIFY(hidden->Checked());

    menus::TMenuOption* thumbs = page->Option(QStringLiteral("Thumbnails"));
    menus::TMenuOption* own = page->Option(QStringLiteral("As each group says"));
    QVERIFY(thumbs && own && own->Checked());
    thumbs->MouseDown(controls::TMouseButton::Left, 0, 5, 5);
    QCOMPARE(core::AppSettings().DefaultView(), core::TSettings::kViewThumbnails);
    QVERIFY(thumbs->Checked() && !own->Checked());

    menus::TMenuOption* restore = page->Option(QStringLiteral("Restore tabs at start"));
    QVERIFY(restore && restore->Checked());
    restore->MouseDown(controls::TMouseButton::Left, 0, 5, 5);
    QCOMPARE(core::TSettings(fIni).RestoreTabs(), false);

    QVERIFY(page->Option(QStringLiteral("Dizad ") + QStringLiteral(DIZAD_VERSION)));
    QVERIFY(!QStringLiteral(DIZAD_VERSION).isEmpty());
  }
};

DIZAD_TEST(TestSideMenu)
#include "tst_sidemenu.moc"
