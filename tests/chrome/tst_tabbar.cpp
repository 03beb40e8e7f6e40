#include "pointer.h"
#include "skinscope.h"
#include "testregistry.h"

#include "chrome/tabbar.h"
#include "core/virtualpath.h"
#include "toolkit/host.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QPaintEvent>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace dizad;
using chrome::TTabBar;
using chrome::TTabData;
using view::TDataHolder;

namespace {

// A host that remembers what it painted.
class TRecordingHost : public toolkit::THostForm {
 public:
  QRegion Painted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    Painted += event->region();
    toolkit::THostForm::paintEvent(event);
  }
};

// The window the bar serves as caption for: records what the bar asks.
class TCaptionDouble : public chrome::TCaptionWindow {
 public:
  bool FormDragging() const override { return Dragging; }
  void SetFormDragging(bool Value) override { Dragging = Value; }
  bool IsMaximized() const override { return Maximized; }
  void SetMaximized(bool Value) override { Maximized = Value; }
  void StartSystemMove() override { ++Moves; }
  void Minimize() override { ++Minimized; }
  void CloseWindow() override { ++Closed; }

  bool Dragging = false, Maximized = false;
  int Moves = 0, Minimized = 0, Closed = 0;
};

// What the search button's left edge is short of the bar's right edge, plus
// the gap before it: the band of the tabs is the bar's width less this.
constexpr int kButtonsReserve = 28 + 20 + 28 + 20 + 28 + 20 + 2 * TTabBar::TabGap;

}  // namespace

// The tab bar on a real explorer with real folders: layout, activation by
// click and by resting, closing, reordering, captions, the window's caption
// duties and its buttons.
class TestTabBar : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TDefaultSkinScope> FSkin;
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TRecordingHost> FHost;
  view::TExplorer* FExplorer = nullptr;  // owned by FHost's tree
  TTabBar* FBar = nullptr;               // owned by FHost's tree
  TCaptionDouble FWindow;
  toolkit::TConnections FLinks;
  bool FWasReady = false;

  QString dir(const QString& name) {
    const QString path = FDir->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return QDir::cleanPath(path);
  }
  // Opens tabs on folders named by names, the first one active.
  QList<TDataHolder*> open(const QStringList& names) {
    QList<TDataHolder*> holders;
    for (const QString& name : names) holders << FExplorer->TabAdd(dir(name), holders.isEmpty());
    return holders;
  }
  TDataHolder* active() const { return FExplorer->HolderManager->hmActive; }
  QPointF centreOf(const toolkit::TControl* control) const {
    return control->LocalToAbsolute(control->LocalRect()).center();
  }
  QStringList tabCaptions() const {
    QStringList captions;
    for (int i = 1; i < FBar->TabCount(); ++i) captions << FBar->GetTabData(i)->Caption();
    return captions;
  }
  void setBarWidth(int width) {
    FHost->SetClientSize(width, 400);
    QCOMPARE(FBar->Width(), float(width));
  }

 private Q_SLOTS:
  void init() {
    FWasReady = std::exchange(MainReady, true);
    FSkin = std::make_unique<test::TDefaultSkinScope>();
    FDir = std::make_unique<QTemporaryDir>();
    FHost = std::make_unique<TRecordingHost>();
    FHost->SetClientSize(1000, 400);
    FExplorer = new view::TExplorer;
    FExplorer->SetParent(FHost->Root());
    FExplorer->SetAlign(toolkit::TAlign::Client);
    Explorer = FExplorer;
    FBar = new TTabBar;
    FBar->SetParent(FHost->Root());
    FBar->SetAlign(toolkit::TAlign::Top);
    FBar->SetHeight(67);
    FWindow = TCaptionDouble();
    FBar->tbWindow = &FWindow;
    FLinks = chrome::connectTabBar(FBar, FExplorer);
  }
  void cleanup() {
    FLinks.clear();
    Explorer = nullptr;
    FHost.reset();
    FExplorer = nullptr;
    FBar = nullptr;
    FDir.reset();
    FSkin.reset();
    MainReady = FWasReady;
  }

  // Tabs sit side by side in the bottom band, 5 apart, the new-tab button
  // first; while they fit they are 150 wide, otherwise they share the band,
  // the first ones one unit wider until the widths add up to it.
  void layoutFollowsTheBand_data() {
    QTest::addColumn<int>("band");
    QTest::addColumn<int>("tabs");
    QTest::addColumn<QList<int>>("xs");
    QTest::addColumn<QList<int>>("widths");
    QTest::newRow("three fit in 1000")
        << 1000 << 3 << QList<int>{0, 31, 186, 341} << QList<int>{26, 150, 150, 150};
    QTest::newRow("four share 500")
        << 500 << 4 << QList<int>{0, 31, 149, 266, 383} << QList<int>{26, 113, 112, 112, 112};
    QTest::newRow("two fill exactly")
        << 341 << 2 << QList<int>{0, 31, 186} << QList<int>{26, 150, 150};
    QTest::newRow("one unit short")
        << 340 << 2 << QList<int>{0, 31, 186} << QList<int>{26, 150, 149};
    QTest::newRow("only the new-tab button") << 300 << 0 << QList<int>{0} << QList<int>{26};
  }
  void layoutFollowsTheBand() {
    QFETCH(int, band);
    QFETCH(int, tabs);
    QFETCH(QList<int>, xs);
    QFETCH(QList<int>, widths);
    setBarWidth(band + kButtonsReserve);
    QStringList names;
    for (int i = 0; i < tabs; ++i) names << QStringLiteral("t%1").arg(i);
    open(names);
    QCOMPARE(FBar->tbTabsRect, QRectF(0, 67 - 26, band, 26));
    QCOMPARE(FBar->TabCount(), tabs + 1);
    QCOMPARE(FBar->GetTabData(0)->tdType, chrome::ttNew);
    QList<int> gotX, gotW;
    for (int i = 0; i < FBar->TabCount(); ++i) {
      const TTabData* tab = FBar->GetTabData(i);
      gotX << int(tab->Position().x());
      gotW << int(tab->Width());
      QCOMPARE(tab->Position().y(), 41.0);
      QCOMPARE(tab->Height(), 26.0f);
    }
    QCOMPARE(gotX, xs);
    QCOMPARE(gotW, widths);
  }

  // However many tabs there are, none lies under the search, menu and
  // favourites buttons, and the window's buttons keep clear of them too.
  void tabsAndButtonsNeverOverlap() {
    setBarWidth(700);
    QStringList names;
    for (int i = 0; i < 12; ++i) names << QStringLiteral("n%1").arg(i);
    open(names);
    const QList<toolkit::TControl*> buttons = {FBar->ButtonSearch,    FBar->ButtonMenu,
                                               FBar->ButtonFavorites, FBar->ButtonMinimize,
                                               FBar->ButtonMaximize,  FBar->ButtonClose};
    QCOMPARE(FBar->ButtonFavorites->BoundsRect(), QRectF(700 - 48, 39, 28, 28));
    QCOMPARE(FBar->ButtonClose->BoundsRect().right(), 680.0);
    for (int i = 0; i < FBar->TabCount(); ++i) {
      const QRectF tab = FBar->GetTabData(i)->BoundsRect();
      QVERIFY(tab.width() > 0);
      for (const toolkit::TControl* b : buttons)
        QVERIFY2(!tab.intersects(b->BoundsRect()), qPrintable(QString::number(i)));
    }
    for (int a = 0; a < buttons.size(); ++a) {
      QVERIFY(buttons[a]->BoundsRect().right() <= 700);
      QVERIFY(buttons[a]->BoundsRect().left() > 177);  // right of the word mark
      for (int b = a + 1; b < buttons.size(); ++b)
        QVERIFY(!buttons[a]->BoundsRect().intersects(buttons[b]->BoundsRect()));
    }
  }

  // A left press on a tab makes it the active one with a cross-fade; the
  // tab that was active loses its active state with it.
  void leftPressActivatesAndRepaintsTheOldTab() {
    const QList<TDataHolder*> holders = open({QStringLiteral("a"), QStringLiteral("b")});
    TTabData* first = FBar->TabOf(holders[0]);
    TTabData* second = FBar->TabOf(holders[1]);
    QCOMPARE(first->tdState, chrome::tsActive);
    test::pressAt(FHost.get(), centreOf(second));
    test::releaseAt(FHost.get(), centreOf(second));
    QCOMPARE(active(), holders[1]);
    QVERIFY(FExplorer->HolderManager->hmAnimating);
    QCOMPARE(second->tdState, chrome::tsActive);
    QCOMPARE(first->tdState, chrome::tsNormal);
    // Right and middle presses on the new-tab button open nothing.
    test::sendMouse(FHost.get(), QEvent::MouseButtonPress, centreOf(FBar->GetTabData(0)),
                    Qt::RightButton, Qt::RightButton);
    QCOMPARE(FExplorer->HolderManager->HolderCount(), 2);
  }

  // The pointer resting 150 ms on a tab activates it; leaving earlier
  // stops the count, and so does the tab going away.
  void restingOnATabActivatesIt() {
    const QList<TDataHolder*> holders =
        open({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    TTabData* second = FBar->TabOf(holders[1]);
    QElapsedTimer clock;
    clock.start();
    test::moveTo(FHost.get(), centreOf(second));
    QCOMPARE(second->tdState, chrome::tsHot);
    QVERIFY(second->tdActivateTimer.Enabled());
    QCOMPARE(active(), holders[0]);
    QTRY_COMPARE(active(), holders[1]);
    QVERIFY2(clock.elapsed() >= TTabData::ActivateDelay - 5,
             qPrintable(QString::number(clock.elapsed())));
    QCOMPARE(second->tdState, chrome::tsActive);

    // Passing over a tab on the way elsewhere does not activate it.
    TTabData* third = FBar->TabOf(holders[2]);
    test::moveTo(FHost.get(), centreOf(third));
    QVERIFY(third->tdActivateTimer.Enabled());
    test::moveTo(FHost.get(), QPointF(500, 200));
    QCOMPARE(third->tdState, chrome::tsNormal);
    QVERIFY(!third->tdActivateTimer.Enabled());

    // A tab that goes while its count runs never fires.
    test::moveTo(FHost.get(), centreOf(third));
    QVERIFY(third->tdActivateTimer.Enabled());
    toolkit::TControlRef<TTabData> gone = third;
    FExplorer->TabRemove(holders[2]);
    QVERIFY(!third->tdActivateTimer.Enabled());
    QVERIFY(third->GoingAway());
    QTRY_VERIFY(gone.get() == nullptr);
    QCOMPARE(active(), holders[1]);
  }

  // A middle press closes a tab (the tab is freed after its own handler);
  // closing the last one leaves a fresh drive overview tab.
  void middlePressClosesAndTheLastMakesANewOverview() {
    const QList<TDataHolder*> holders = open({QStringLiteral("a"), QStringLiteral("b")});
    toolkit::TControlRef<TTabData> second = FBar->TabOf(holders[1]);
    test::sendMouse(FHost.get(), QEvent::MouseButtonPress, centreOf(second), Qt::MiddleButton,
                    Qt::MiddleButton);
    QVERIFY(second.get() == nullptr);
    test::sendMouse(FHost.get(), QEvent::MouseButtonRelease, QPointF(10, 10), Qt::MiddleButton);
    QCOMPARE(FBar->TabCount(), 2);
    QCOMPARE(tabCaptions(), QStringList{QStringLiteral("a")});
    QCOMPARE(active(), holders[0]);

    TTabData* last = FBar->GetTabData(1);
    test::sendMouse(FHost.get(), QEvent::MouseButtonPress, centreOf(last), Qt::MiddleButton,
                    Qt::MiddleButton);
    QCOMPARE(FBar->TabCount(), 2);
    QCOMPARE(FExplorer->TabPaths(), QStringList{core::kQDrivePath});
    QCOMPARE(tabCaptions(), QStringList{QStringLiteral("Durov Udero")});
    QCOMPARE(FBar->GetTabData(1)->tdState, chrome::tsActive);
    QCOMPARE(FBar->GetTabData(1)->Position().x(), 31.0);

    // The new-tab button opens another overview, shown at once.
    test::pressAt(FHost.get(), centreOf(FBar->GetTabData(0)));
    test::releaseAt(FHost.get(), centreOf(FBar->GetTabData(0)));
    QCOMPARE(FBar->TabCount(), 3);
    QCOMPARE(active(), FBar->GetTabData(2)->tdHolder);
  }

  // Dragging a tab with the left button past its neighbours moves it there
  // in the explorer's order too; a small jitter of a click moves nothing.
  void draggingATabReordersIt() {
    const QList<TDataHolder*> holders =
        open({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    TTabData* a = FBar->TabOf(holders[0]);
    const QPointF start = centreOf(a);
    test::pressAt(FHost.get(), start);
    test::moveTo(FHost.get(), start + QPointF(3, 0), Qt::LeftButton);
    test::releaseAt(FHost.get(), start + QPointF(3, 0));
    QCOMPARE(tabCaptions(),
             QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    QCOMPARE(a->Position().x(), 31.0);

    test::pressAt(FHost.get(), start);
    for (int dx = 20; dx <= 330; dx += 20) {
      test::moveTo(FHost.get(), start + QPointF(dx, 0), Qt::LeftButton);
      QCOMPARE(FBar->DraggedTab(), a);
    }
    test::releaseAt(FHost.get(), start + QPointF(330, 0));
    QCOMPARE(tabCaptions(),
             QStringList({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("a")}));
    QCOMPARE(FExplorer->HolderManager->HolderGet(2), holders[0]);
    QVERIFY(FBar->DraggedTab() == nullptr);
    QCOMPARE(a->Position().x(), 341.0);
    QCOMPARE(FBar->TabOf(holders[1])->Position().x(), 31.0);
    QCOMPARE(active(), holders[0]);
  }

  // A long caption ends in "…" inside the tab; a tab's caption follows the
  // folder its tab shows.
  void captionsAreElidedAndFollowTheFolder() {
    const QString longName = QStringLiteral("a folder whose name goes on and on and on");
    const QList<TDataHolder*> holders = open({longName});
    TTabData* tab = FBar->TabOf(holders[0]);
    QCOMPARE(tab->Caption(), longName);
    const QImage shown = FHost->RenderToImage();
    const QPoint at = tab->LocalToAbsolute(QPointF(0, 0)).toPoint();
    const int w = int(tab->Width());
    // Text inside the caption box, and nothing of it past the box's end.
    int inked = 0;
    for (int x = 25; x < w - 30; ++x)
      inked += shown.pixel(at.x() + x, at.y() + 11) != shown.pixel(at.x() + w - 10, at.y() + 11);
    QVERIFY(inked > 10);
    for (int y = 5; y < 20; ++y)
      for (int x = w - 28; x < w - 8; ++x)
        QCOMPARE(shown.pixel(at.x() + x, at.y() + y), shown.pixel(at.x() + w - 8, at.y() + y));

    QVERIFY(FExplorer->GotoPath(dir(QStringLiteral("short")), false));
    QCOMPARE(tab->Caption(), QStringLiteral("short"));
  }

  // Marking another tab active paints both tabs again at once, so the tab
  // that was active loses its look without waiting for anything else.
  void tabActivateRepaintsBothTabs() {
    FHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(FHost.get()));
    const QList<TDataHolder*> holders = open({QStringLiteral("a"), QStringLiteral("b")});
    // Quiet first; the tab in the background is not read until shown.
    view::TVirtualFolder* shown = holders[0]->dhFolder;
    QTRY_VERIFY(shown && shown->Loaded() && shown->Idle());
    const QRect firstRect =
        FBar->TabOf(holders[0])->LocalToAbsolute(QRectF(5, 5, 140, 16)).toRect();
    const QRect secondRect =
        FBar->TabOf(holders[1])->LocalToAbsolute(QRectF(5, 5, 140, 16)).toRect();
    QTRY_VERIFY(!FHost->Painted.isEmpty());
    FHost->Painted = QRegion();
    FBar->TabActivate(holders[1]);
    QTRY_COMPARE(FHost->Painted.intersected(firstRect), QRegion(firstRect));
    QTRY_COMPARE(FHost->Painted.intersected(secondRect), QRegion(secondRect));
  }

  // Only a left press on the bar's own area drags the window, and only until
  // the drag has been handed over; the second press of a double click
  // toggles maximised instead.
  void dragStatePerButton_data() {
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("isDouble");
    QTest::addColumn<bool>("drags");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("left") << int(toolkit::TMouseButton::Left) << false << true << false;
    QTest::newRow("left double") << int(toolkit::TMouseButton::Left) << true << false << true;
    QTest::newRow("middle") << int(toolkit::TMouseButton::Middle) << false << false << false;
    QTest::newRow("right") << int(toolkit::TMouseButton::Right) << false << false << false;
    QTest::newRow("right double") << int(toolkit::TMouseButton::Right) << true << false << false;
  }
  void dragStatePerButton() {
    QFETCH(int, button);
    QFETCH(bool, isDouble);
    QFETCH(bool, drags);
    QFETCH(bool, toggles);
    const auto b = toolkit::TMouseButton(button);
    const toolkit::TShiftState held = b == toolkit::TMouseButton::Left     ? toolkit::ssLeft
                                      : b == toolkit::TMouseButton::Middle ? toolkit::ssMiddle
                                                                           : toolkit::ssRight;
    FBar->MouseDown(b, held | (isDouble ? unsigned(toolkit::ssDouble) : 0u), 400, 20);
    QCOMPARE(FWindow.Dragging, drags);
    QCOMPARE(FWindow.Maximized, toggles);
    FBar->MouseMove(held, 420, 20);
    QCOMPARE(FWindow.Moves, drags ? 1 : 0);
    // Handed over: the window manager may keep the release, and the moves
    // after it start nothing.
    QVERIFY(!FWindow.Dragging);
    FBar->MouseMove(held, 440, 20);
    FBar->MouseMove(0, 460, 20);
    QCOMPARE(FWindow.Moves, drags ? 1 : 0);
  }

  // Dragging a maximised window restores it first; release and leaving the
  // bar end the drag state.
  void dragRestoresAndEnds() {
    FWindow.Maximized = true;
    FBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 400, 20);
    FBar->MouseMove(toolkit::ssLeft, 410, 20);
    QVERIFY(!FWindow.Maximized);
    QCOMPARE(FWindow.Moves, 1);
    FBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 400, 20);
    FBar->MouseUp(toolkit::TMouseButton::Left, 0, 400, 20);
    QVERIFY(!FWindow.Dragging);
    FBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 400, 20);
    FBar->MouseLeave(FBar);
    QVERIFY(!FWindow.Dragging);
  }

  // The window's buttons act on a left release over them; maximise shows
  // restore while the window is maximised.
  void windowButtonsActOnRelease() {
    const QPointF close = centreOf(FBar->ButtonClose);
    test::pressAt(FHost.get(), close);
    test::releaseAt(FHost.get(), close + QPointF(0, 200));  // slid off: nothing
    QCOMPARE(FWindow.Closed, 0);
    test::pressAt(FHost.get(), close);
    test::releaseAt(FHost.get(), close);
    QCOMPARE(FWindow.Closed, 1);

    test::pressAt(FHost.get(), centreOf(FBar->ButtonMinimize));
    test::releaseAt(FHost.get(), centreOf(FBar->ButtonMinimize));
    QCOMPARE(FWindow.Minimized, 1);

    QVERIFY(!FBar->ButtonMaximize->wbMaximized);
    test::pressAt(FHost.get(), centreOf(FBar->ButtonMaximize));
    test::releaseAt(FHost.get(), centreOf(FBar->ButtonMaximize));
    QVERIFY(FWindow.Maximized);
    QVERIFY(FBar->ButtonMaximize->wbMaximized);
    // None of these presses dragged the window.
    QCOMPARE(FWindow.Moves, 0);
    QVERIFY(!FWindow.Dragging);
  }

  // Resizes before the window is ready move nothing; the window lays out
  // once when it is.
  void layoutWaitsForTheWindow() {
    MainReady = false;
    const QPointF before = FBar->ButtonFavorites->Position();
    FHost->SetClientSize(800, 400);
    QCOMPARE(FBar->ButtonFavorites->Position(), before);
    MainReady = true;
    FBar->Arrange();
    QCOMPARE(FBar->ButtonFavorites->Position(), QPointF(800 - 48, 39));
  }
};

DIZAD_TEST(TestTabBar)
#include "tst_tabbar.moc"
