/*
 * Drives the control tree of THostForm with synthetic pointer events, checking routing, enter and
 * leave, capture, wheel bubbling, alignment, ownership, culled painting and window moves.
 * TRecorder overrides the pointer and paint hooks and appends lines such as "top.down(10,20)" to
 * FLog, so each test asserts on what arrived and in what order. init gives every test a fresh,
 * shown 400 by 300 host and an empty log. cleanup clears the exception reporter and destroys the
 * host.
 */
#include "testregistry.h"

#include "pointer.h"

#include "toolkit/application.h"
#include "toolkit/errors.h"
#include "toolkit/host.h"
#include "toolkit/textlayout.h"

#include <QCursor>
#include <QMouseEvent>
#include <QTest>

using namespace dizad::toolkit;

namespace {

// A control that records what it receives into a shared log.
class TRecorder : public TControl {
 public:
  // The log is borrowed, not owned; FLog belongs to the test object, which outlives every host and
  // so every recorder.
  TRecorder(QString name, QStringList* log) : FName(std::move(name)), FLog(log) {}
  // QString::arg renders whole floats without a decimal part, so the log reads 10, not 10.0; the
  // ",dbl" suffix marks ssDouble.
  void MouseDown(TMouseButton, TShiftState shift, float x, float y) override {
    FLog->append(QStringLiteral("%1.down(%2,%3%4)")
                     .arg(FName)
                     .arg(x)
                     .arg(y)
                     .arg(shift & ssDouble ? QStringLiteral(",dbl") : QString()));
    if (ThrowOnDown) throw TError(QStringLiteral("handler failed"));
  }
  void MouseMove(TShiftState, float x, float y) override {
    FLog->append(QStringLiteral("%1.move(%2,%3)").arg(FName).arg(x).arg(y));
  }
  void MouseUp(TMouseButton, TShiftState, float x, float y) override {
    FLog->append(QStringLiteral("%1.up(%2,%3)").arg(FName).arg(x).arg(y));
  }
  void MouseWheel(TShiftState, int delta, bool& handled) override {
    FLog->append(QStringLiteral("%1.wheel(%2)").arg(FName).arg(delta));
    // When handled stays false, the wheel goes on to the parent, which is what the bubbling test
    // relies on.
    handled = HandlesWheel;
  }
  void DoMouseEnter() override { FLog->append(FName + QStringLiteral(".enter")); }
  void DoMouseLeave() override { FLog->append(FName + QStringLiteral(".leave")); }
  void Paint(TCanvas& canvas) override {
    FLog->append(FName + QStringLiteral(".paint"));
    // The culling test reads this fill colour back from the rendered image.
    canvas.FillRect(LocalRect(), 0xFF336699);
  }
  bool ThrowOnDown = false;
  bool HandlesWheel = false;

 private:
  QString FName;
  QStringList* FLog;
};

}  // namespace

class TestControlTree : public QObject {
  Q_OBJECT

  std::unique_ptr<THostForm> FHost;
  QStringList FLog;

  TRecorder* add(const QString& name, TControl* parent, QRectF bounds) {
    auto* c = new TRecorder(name, &FLog);
    c->SetBounds(float(bounds.x()), float(bounds.y()), float(bounds.width()),
                 float(bounds.height()));
    c->SetParent(parent);
    return c;
  }

 private Q_SLOTS:
  void init() {
    FLog.clear();
    FHost = std::make_unique<THostForm>();
    FHost->resize(400, 300);
    FHost->show();
  }
  // The error test's reporter captures that test's local list by reference, so it is cleared here,
  // before another error could reach a list that no longer exists.
  void cleanup() {
    setExceptionReporter({});
    FHost.reset();
  }

  void pressGoesToTopmostVisibleHitTestable() {
    TControl* root = FHost->Root();
    add(QStringLiteral("bottom"), root, {0, 0, 200, 200});
    TRecorder* top = add(QStringLiteral("top"), root, {50, 50, 100, 100});
    // hidden is added last and so lies on top, but being invisible it is skipped; top gets the
    // press at (60-50, 70-50) = (10, 20).
    TRecorder* hidden = add(QStringLiteral("hidden"), root, {50, 50, 100, 100});
    hidden->SetVisible(false);
    dizad::test::pressAt(FHost.get(), {60, 70});
    QVERIFY2(FLog.contains(QStringLiteral("top.down(10,20)")), qPrintable(FLog.join(u' ')));
    QVERIFY(!FLog.join(u' ').contains(QStringLiteral("bottom.down")));

    FLog.clear();
    // The release ends the earlier capture. With top no longer hit-testable, bottom, which sits at
    // the origin, gets the host point (60, 70) unchanged.
    dizad::test::releaseAt(FHost.get(), {60, 70});
    top->SetHitTest(false);
    dizad::test::pressAt(FHost.get(), {60, 70});
    QVERIFY2(FLog.contains(QStringLiteral("bottom.down(60,70)")), qPrintable(FLog.join(u' ')));
  }

  void nestedChildReceivesLocalCoordinates() {
    TRecorder* outer = add(QStringLiteral("outer"), FHost->Root(), {100, 100, 200, 150});
    add(QStringLiteral("inner"), outer, {20, 30, 50, 50});
    // inner sits at (100+20, 100+30) = (120, 130) in the host, so the press at (125, 135) arrives
    // as (5, 5).
    dizad::test::pressAt(FHost.get(), {125, 135});
    QVERIFY2(FLog.contains(QStringLiteral("inner.down(5,5)")), qPrintable(FLog.join(u' ')));
  }

  void enterLeaveAcrossSiblingsAndWindow() {
    add(QStringLiteral("a"), FHost->Root(), {0, 0, 100, 100});
    add(QStringLiteral("b"), FHost->Root(), {100, 0, 100, 100});
    dizad::test::moveTo(FHost.get(), {10, 10});
    // This move stays inside a and must not give a second enter; the window's Leave then ends with
    // b.leave and no hover control.
    dizad::test::moveTo(FHost.get(), {20, 10});
    dizad::test::moveTo(FHost.get(), {110, 10});
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(FHost.get(), &leave);
    QStringList enterLeave;
    for (const QString& l : FLog)
      if (l.endsWith(QStringLiteral("enter")) || l.endsWith(QStringLiteral("leave")))
        enterLeave << l;
    QCOMPARE(enterLeave, QStringList({QStringLiteral("a.enter"), QStringLiteral("a.leave"),
                                      QStringLiteral("b.enter"), QStringLiteral("b.leave")}));
    QVERIFY(FHost->HoverControl() == nullptr);
  }

  // Handlers set on a plain control hear its enter and leave.
  void enterLeaveHandlers() {
    auto* plain = new TControl;
    plain->SetBounds(0, 0, 100, 100);
    plain->SetParent(FHost->Root());
    QStringList heard;
    plain->SetOnMouseEnter([&](TControl* sender) {
      heard << (sender == plain ? QStringLiteral("enter") : QStringLiteral("?"));
    });
    plain->SetOnMouseLeave([&](TControl* sender) {
      heard << (sender == plain ? QStringLiteral("leave") : QStringLiteral("?"));
    });
    dizad::test::moveTo(FHost.get(), {10, 10});
    dizad::test::moveTo(FHost.get(), {150, 10});
    QCOMPARE(heard, QStringList({QStringLiteral("enter"), QStringLiteral("leave")}));
  }

  void captureKeepsMovesAndReleaseWithPressedControl() {
    TRecorder* a = add(QStringLiteral("a"), FHost->Root(), {0, 0, 100, 100});
    add(QStringLiteral("b"), FHost->Root(), {100, 0, 100, 100});
    dizad::test::pressAt(FHost.get(), {50, 50});
    QCOMPARE(FHost->CaptureControl(), a);
    FLog.clear();
    dizad::test::moveTo(FHost.get(), {150, 50}, Qt::LeftButton);
    dizad::test::releaseAt(FHost.get(), {150, 50});
    // a lies at the origin, so its captured local points equal the host points even though the
    // pointer is over b.
    QCOMPARE(FLog.mid(0, 2),
             QStringList({QStringLiteral("a.move(150,50)"), QStringLiteral("a.up(150,50)")}));
    // After the release the pointer is over b, which now hears the enter.
    QCOMPARE(FLog.mid(2), QStringList({QStringLiteral("a.leave"), QStringLiteral("b.enter")}));
    QVERIFY(FHost->CaptureControl() == nullptr);
  }

  void doubleClickCarriesFlag() {
    add(QStringLiteral("a"), FHost->Root(), {0, 0, 100, 100});
    dizad::test::sendMouse(FHost.get(), QEvent::MouseButtonDblClick, {5, 6}, Qt::LeftButton,
                           Qt::LeftButton);
    QVERIFY2(FLog.contains(QStringLiteral("a.down(5,6,dbl)")), qPrintable(FLog.join(u' ')));
  }

  void wheelBubblesUntilHandled() {
    TRecorder* outer = add(QStringLiteral("outer"), FHost->Root(), {0, 0, 200, 200});
    add(QStringLiteral("inner"), outer, {0, 0, 50, 50});
    outer->HandlesWheel = true;
    // inner leaves the wheel unhandled, so it goes up to outer, which handles it, and bubbling
    // stops there.
    dizad::test::wheelAt(FHost.get(), {10, 10}, -120);
    QCOMPARE(FLog, QStringList(
                       {QStringLiteral("inner.wheel(-120)"), QStringLiteral("outer.wheel(-120)")}));
  }

  void alignmentTopBottomClientInCreationOrder() {
    TControl* root = FHost->Root();
    auto* client = add(QStringLiteral("client"), root, {0, 0, 10, 10});
    client->SetAlign(TAlign::Client);
    auto* top = add(QStringLiteral("top"), root, {0, 0, 10, 67});
    top->SetAlign(TAlign::Top);
    auto* bottom = add(QStringLiteral("bottom"), root, {0, 0, 10, 39});
    bottom->SetAlign(TAlign::Bottom);
    auto* top2 = add(QStringLiteral("top2"), root, {0, 0, 10, 5});
    top2->SetAlign(TAlign::Top);
    top->BringToFront();  // z-order does not change the alignment order
    // Worked through for 400 by 300: the tops stack in creation order, top at 0 to 67 and top2 at
    // 67 to 72; bottom starts at 300-39 = 261; client fills 72 to 261, a height of 189. At 500 by
    // 400 the client height is 400-39-72 = 289.
    QCOMPARE(top->BoundsRect(), QRectF(0, 0, 400, 67));
    QCOMPARE(top2->BoundsRect(), QRectF(0, 67, 400, 5));
    QCOMPARE(bottom->BoundsRect(), QRectF(0, 261, 400, 39));
    QCOMPARE(client->BoundsRect(), QRectF(0, 72, 400, 189));
    FHost->resize(500, 400);
    QCOMPARE(client->BoundsRect(), QRectF(0, 72, 500, 289));
    QCOMPARE(bottom->BoundsRect(), QRectF(0, 361, 500, 39));
    // Hiding an aligned control gives its room to the others.
    top2->SetVisible(false);
    // With top2 gone the tops end at 67, so the client spans 67 to 361, a height of 294.
    QCOMPARE(client->BoundsRect(), QRectF(0, 67, 500, 294));
  }

  void errorFromPointerHandlerIsReportedAndNextEventArrives() {
    QStringList reported;
    setExceptionReporter([&](const QString& m) { reported << m; });
    TRecorder* a = add(QStringLiteral("a"), FHost->Root(), {0, 0, 100, 100});
    a->ThrowOnDown = true;
    dizad::test::pressAt(FHost.get(), {10, 10});
    // The throw leaves MouseDown but ends at the reporter with its message, and the next press
    // still reaches a.
    QCOMPARE(reported, QStringList({QStringLiteral("handler failed")}));
    a->ThrowOnDown = false;
    FLog.clear();
    dizad::test::releaseAt(FHost.get(), {10, 10});
    dizad::test::pressAt(FHost.get(), {20, 20});
    QVERIFY2(FLog.contains(QStringLiteral("a.down(20,20)")), qPrintable(FLog.join(u' ')));
    dizad::test::releaseAt(FHost.get(), {20, 20});
  }

  void freedControlIsForgottenByHost() {
    TRecorder* a = add(QStringLiteral("a"), FHost->Root(), {0, 0, 100, 100});
    dizad::test::moveTo(FHost.get(), {10, 10});
    dizad::test::pressAt(FHost.get(), {10, 10});
    QCOMPARE(FHost->HoverControl(), a);
    // Deleting the hovered, captured control must clear both host pointers; the move and release
    // that follow run against a host that holds neither.
    delete a;
    QVERIFY(FHost->HoverControl() == nullptr);
    QVERIFY(FHost->CaptureControl() == nullptr);
    dizad::test::moveTo(FHost.get(), {20, 20}, Qt::LeftButton);  // must not touch the freed control
    dizad::test::releaseAt(FHost.get(), {20, 20});
  }

  void parentFreesOwnedChildrenAndDetachesListOwned() {
    auto* parent = add(QStringLiteral("p"), FHost->Root(), {0, 0, 100, 100});
    auto* owned = add(QStringLiteral("owned"), parent, {0, 0, 10, 10});
    Q_UNUSED(owned);
    auto* listOwned = new TRecorder(QStringLiteral("list"), &FLog);
    // A child not owned by its parent is only detached when the parent is deleted, so the test
    // deletes it itself; owned is freed along with p.
    listOwned->SetOwnedByParent(false);
    listOwned->SetParent(parent);
    QCOMPARE(parent->ChildCount(), 2);
    delete parent;
    QVERIFY(listOwned->Parent() == nullptr);
    delete listOwned;
  }

  void paintCullsControlsOutsideTheDirtyRect() {
    add(QStringLiteral("near"), FHost->Root(), {0, 0, 50, 50});
    add(QStringLiteral("far"), FHost->Root(), {300, 200, 50, 50});
    FLog.clear();
    // Only the top-left 100 by 100 is rendered. far, at (300, 200), lies outside it and is never
    // painted, while near's fill shows at (10, 10).
    const QImage image = FHost->RenderToImage(QRect(0, 0, 100, 100));
    QVERIFY(FLog.contains(QStringLiteral("near.paint")));
    QVERIFY(!FLog.contains(QStringLiteral("far.paint")));
    QCOMPARE(image.pixel(10, 10), 0xFF336699u);
  }

  void refusedSystemMoveFollowsPointerByHand() {
    QCursor::setPos(200, 200);
    FHost->move(50, 60);
    const QPoint start = FHost->pos();
    // The cursor was placed at (200, 200) and the event's global point is (230, 220), so following
    // the pointer by hand moves the window by (30, 20).
    FHost->StartSystemMove();  // the offscreen platform has no window manager
    QMouseEvent moveEvent(QEvent::MouseMove, QPointF(10, 10), QPointF(230, 220), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(FHost.get(), &moveEvent);
    QCOMPARE(FHost->pos(), start + QPoint(30, 20));
    dizad::test::releaseAt(FHost.get(), {10, 10});
    dizad::test::moveTo(FHost.get(), {50, 50});  // no longer dragging
    QCOMPARE(FHost->pos(), start + QPoint(30, 20));
  }

  // A control that starts the window move on the first move of a drag (as
  // the tab bar does): the window travels the whole way from the press,
  // also when that first move comes late, far from the press.
  void manualMoveMeasuresFromThePress() {
    class TGrip : public TControl {
     public:
      void MouseMove(TShiftState shift, float, float) override {
        if (shift & ssLeft) Host()->StartSystemMove();
      }
    };
    auto* grip = new TGrip;
    grip->SetBounds(0, 0, 400, 300);
    grip->SetParent(FHost->Root());
    FHost->move(50, 60);
    const QPoint start = FHost->pos();
    dizad::test::pressAt(FHost.get(), {10, 10});
    dizad::test::moveTo(FHost.get(), {50, 40}, Qt::LeftButton);
    // The shift is measured from the press, not from the late first move: (50, 40) minus (10, 10)
    // gives (40, 30).
    QCOMPARE(FHost->pos(), start + QPoint(40, 30));
    // Later moves keep the pressed point under the pointer.
    dizad::test::moveTo(FHost.get(), {20, 15}, Qt::LeftButton);
    // Worked through: with the window at start+(40, 30), local (20, 15) is start+(60, 45) on
    // screen, and keeping the pressed local point (10, 10) under it puts the window at start+(50,
    // 35).
    QCOMPARE(FHost->pos(), start + QPoint(50, 35));
    dizad::test::releaseAt(FHost.get(), {20, 15});
  }

  void textLayoutMeasures() {
    TTextLayout layout;
    layout.Text = QStringLiteral("Hello world");
    layout.Font = QFont(QStringLiteral("Segoe UI"), 12);
    const QRectF r = layout.TextRect();
    QVERIFY(r.width() > 30);
    QVERIFY(r.height() > 8);
    // The unbounded rect above is the baseline; with the width capped at 40 and wrapping on, the
    // height must grow.
    layout.MaxSize = QSizeF(40, 1000);
    layout.WordWrap = true;
    QVERIFY(layout.TextRect().height() > r.height());  // wraps onto two lines
  }
};

DIZAD_TEST(TestControlTree)
#include "tst_control.moc"
