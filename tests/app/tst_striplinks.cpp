#include "pointer.h"
#include "testregistry.h"

#include "app/mainwindow.h"
#include "chrome/scrollstrip.h"
#include "chrome/tabbar.h"

#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

// The tab bar's favourites and search buttons open the scroll strip's
// group list, as pointing at the strip does; a press elsewhere closes it.
class TestStripLinks : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void favouritesAndSearchOpenTheGroupList_data() {
    QTest::addColumn<bool>("search");
    QTest::newRow("favourites") << false;
    QTest::newRow("search") << true;
  }
  void favouritesAndSearchOpenTheGroupList() {
    QFETCH(bool, search);
    QTemporaryDir dir;
    app::TZR_Main window(QStringList{dir.path()});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    chrome::TSmartScroll* strip = window.zrScrollStrip;
    QVERIFY(strip && !strip->ssExpanded);
    const float narrow = strip->Width();
    toolkit::TControl* button = search ? static_cast<toolkit::TControl*>(TabBar->ButtonSearch)
                                       : static_cast<toolkit::TControl*>(TabBar->ButtonFavorites);
    const QPointF at = button->LocalToAbsolute(button->LocalRect()).center();
    test::pressAt(&window, at);
    test::releaseAt(&window, at);
    QVERIFY(strip->ssExpanded);
    QVERIFY(strip->Width() > narrow);
    // A press in the folder area closes it again.
    test::pressAt(&window, QPointF(300, 300));
    test::releaseAt(&window, QPointF(300, 300));
    QVERIFY(!strip->ssExpanded);
    QCOMPARE(strip->Width(), narrow);
  }
};

DIZAD_TEST(TestStripLinks)
#include "tst_striplinks.moc"
