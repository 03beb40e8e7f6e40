#include "pointer.h"
#include "testregistry.h"

#include "app/mainwindow.h"
#include "chrome/pathbar.h"
#include "core/virtualpath.h"
#include "view/dataholder.h"
#include "view/explorer.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

namespace {

QString currentPath() {
  view::TDataHolder* holder = nullptr;
  return Explorer && Explorer->ActiveHolder(holder) ? holder->CurrentPath() : QString();
}

QPointF centreOf(const toolkit::TControl* Control) {
  return Control->LocalToAbsolute(Control->LocalRect()).center();
}

}  // namespace

// The main window's path bar is wired to the explorer: it shows the active
// tab's place and history, and its buttons, blocks and entry lead the tab.
class TestPathBarLinks : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void barFollowsAndLeadsTheActiveTab() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    const QString inner = dir.path() + QStringLiteral("/inner");
    app::TZR_Main window(QStringList{dir.path(), QStringLiteral("/")});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chrome::TPathBar* bar = PathBar;
    QCOMPARE(bar->PathEdit->Path(), dir.path());
    QVERIFY(!bar->ButtonBack->NavEnabled() && !bar->ButtonForward->NavEnabled());

    QVERIFY(Explorer->GotoPath(inner, false));
    QCOMPARE(bar->PathEdit->Path(), inner);
    QVERIFY(bar->ButtonBack->NavEnabled() && !bar->ButtonForward->NavEnabled());

    // The back button steps the tab back, and forward goes on again.
    test::pressAt(&window, centreOf(bar->ButtonBack));
    test::releaseAt(&window, centreOf(bar->ButtonBack));
    QCOMPARE(currentPath(), dir.path());
    QCOMPARE(bar->PathEdit->Path(), dir.path());
    QVERIFY(!bar->ButtonBack->NavEnabled() && bar->ButtonForward->NavEnabled());
    test::pressAt(&window, centreOf(bar->ButtonForward));
    test::releaseAt(&window, centreOf(bar->ButtonForward));
    QCOMPARE(currentPath(), inner);

    // Another tab shows its own place and history.
    Explorer->TabActivate(Explorer->HolderManager->HolderGet(1));
    QCOMPARE(bar->PathEdit->Path(), QStringLiteral("/"));
    QVERIFY(!bar->ButtonBack->NavEnabled());
    Explorer->TabActivate(Explorer->HolderManager->HolderGet(0));
    QCOMPARE(bar->PathEdit->Path(), inner);

    // The first block leads to the drive overview.
    // (The click rebuilds the blocks: the one clicked goes after it.)
    const QPointF overview = centreOf(bar->PathEdit->Blocks().front());
    test::pressAt(&window, overview);
    test::releaseAt(&window, overview);
    QCOMPARE(currentPath(), core::kQDrivePath);
    QCOMPARE(bar->PathEdit->Blocks().size(), size_t(1));

    // Ctrl+L types a location; Return goes there.
    QTest::keyClick(&window, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(bar->PathEdit->Editing());
    QLineEdit* line = bar->PathEdit->Entry()->Widget();
    line->setText(inner);
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(currentPath(), inner);
    QVERIFY(!bar->PathEdit->Editing());
  }
};

DIZAD_TEST(TestPathBarLinks)
#include "tst_pathbarlinks.moc"
