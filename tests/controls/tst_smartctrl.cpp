/*
 * Tests TSmartCtrl's hover tracking, hit testing, repaint guard and sizing, and the TControlList
 * container. Each test drives a parent TProbe through MouseMove, ControlNotify, MouseDown or the
 * size setters. Every TProbe writes its name and event into the test's FLog, so the order of
 * enter, leave, double-click and repaint calls can be compared as one string list. init builds a
 * fresh 400x300 parent before every test, and cleanup destroys it. Children made with child() hang
 * under that parent unless a test deletes or detaches them first.
 */
#include "testregistry.h"

#include "pointer.h"

#include "controls/smartctrl.h"
#include "toolkit/errors.h"
#include "toolkit/host.h"

#include <QMouseEvent>
#include <QTest>

using namespace dizad::controls;
using dizad::toolkit::TControlRef;

namespace {

// Records enter/leave (with who sent them), double clicks, repaints and resizes.
class TProbe : public TSmartCtrl {
 public:
  // FLog is borrowed, not owned: it points at the test object's list, which outlives every probe
  // made within one test function.
  TProbe(QString name, QStringList* log) : FName(std::move(name)), FLog(log) {}
  void MouseEnter(TControl* Sender) override {
    TSmartCtrl::MouseEnter(Sender);
    // Logs e.g. "a.enter<parent" when the parent forwarded the enter, or "a.enter<self" when the
    // toolkit delivered it to the probe directly.
    FLog->append(FName + QStringLiteral(".enter<") + senderName(Sender));
  }
  void MouseLeave(TControl* Sender) override {
    TSmartCtrl::MouseLeave(Sender);
    FLog->append(FName + QStringLiteral(".leave<") + senderName(Sender));
  }
  // Overridden without calling the base, so only the log entry shows the double click; the order
  // of that entry against the repaint entry is what doubleClickBetweenPressAndRepaint checks.
  void MouseDouble(TMouseButton, TShiftState, float, float) override {
    FLog->append(FName + QStringLiteral(".double"));
  }
  void Repaint() override {
    // Off by default so ordinary repaints stay out of the logs the other tests compare.
    if (LogRepaints) FLog->append(FName + QStringLiteral(".repaint"));
    TSmartCtrl::Repaint();
  }
  void InvalidateRect(const QRectF& r) override {
    ++Invalidations;
    // When set, requests a repaint from inside the invalidation that a repaint caused, which lets
    // repaintIsNotReentrant check that a Repaint already running does not start again.
    if (RepaintFromInvalidate) Repaint();  // re-entrant request
    TSmartCtrl::InvalidateRect(r);
  }
  // Replaces the base handling with a counter, so a test can see whether a size setter raised
  // Resize at all.
  void Resize() override { ++Resizes; }

  // Names the sender for the log: "self" when the probe sent it, another probe's name, or "?" for
  // any other control, a null sender included, since dynamic_cast of null yields null.
  QString senderName(TControl* s) const {
    if (s == this) return QStringLiteral("self");
    auto* p = dynamic_cast<TProbe*>(s);
    return p ? p->FName : QStringLiteral("?");
  }
  bool LogRepaints = false;
  bool RepaintFromInvalidate = false;
  int Invalidations = 0;
  int Resizes = 0;
  QString FName;

 private:
  QStringList* FLog;
};

}  // namespace

class TestSmartCtrl : public QObject {
  Q_OBJECT

  QStringList FLog;
  std::unique_ptr<TProbe> FParent;

  // Bounds are in the parent's coordinates; with no parent given the probe goes under FParent.
  TProbe* child(const QString& name, QRectF r, TSmartCtrl* parent = nullptr) {
    auto* c = new TProbe(name, &FLog);
    c->SetBounds(float(r.x()), float(r.y()), float(r.width()), float(r.height()));
    c->SetParent(parent ? parent : FParent.get());
    return c;
  }

 private Q_SLOTS:
  void init() {
    FLog.clear();
    FParent = std::make_unique<TProbe>(QStringLiteral("parent"), &FLog);
    FParent->SetSize(400, 300);
  }
  void cleanup() { FParent.reset(); }

  void noChildrenNothingHappens() {
    FParent->MouseMove(0, 10, 10);
    QVERIFY(FParent->ActiveChild() == nullptr);
    QVERIFY(FLog.isEmpty());
  }

  void leaveBeforeEnterWhenMovingAcrossChildren() {
    TProbe* a = child(QStringLiteral("a"), {0, 0, 100, 100});
    TProbe* b = child(QStringLiteral("b"), {150, 0, 100, 100});
    FParent->MouseMove(0, 10, 10);
    FParent->MouseMove(0, 20, 20);  // within a: nothing new
    FParent->MouseMove(0, 160, 10);
    // Moving from a into b logs a's leave before b's enter, with the parent as sender of both,
    // while the second move inside a adds nothing.
    QCOMPARE(FLog, QStringList({QStringLiteral("a.enter<parent"), QStringLiteral("a.leave<parent"),
                                QStringLiteral("b.enter<parent")}));
    QCOMPARE(FParent->ActiveChild(), b);
    QCOMPARE(a->scState, scNormal);
    QCOMPARE(b->scState, scHot);
    FParent->MouseMove(0, 120, 10);  // the gap: b leaves, nobody enters
    QCOMPARE(FLog.last(), QStringLiteral("b.leave<parent"));
    QVERIFY(FParent->ActiveChild() == nullptr);
  }

  // a spans x 0..100 and b spans 100..200, so x = 100 lies on both; the rows show edges count as
  // inside and the earlier-added child a wins the shared edge, while 200.5 lies past b's right
  // edge and hits nothing.
  void edgesInclusiveAndEarlierChildWins_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QString>("expected");
    QTest::newRow("left-top corner") << 0.f << 0.f << QStringLiteral("a");
    QTest::newRow("right edge of a") << 100.f << 50.f << QStringLiteral("a");  // shared with b
    QTest::newRow("bottom edge of a") << 50.f << 100.f << QStringLiteral("a");
    QTest::newRow("inside b") << 101.f << 50.f << QStringLiteral("b");
    QTest::newRow("right edge of b") << 200.f << 100.f << QStringLiteral("b");
    QTest::newRow("outside") << 200.5f << 50.f << QString();
  }
  void edgesInclusiveAndEarlierChildWins() {
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QString, expected);
    child(QStringLiteral("a"), {0, 0, 100, 100});
    child(QStringLiteral("b"), {100, 0, 100, 100});
    TSmartCtrl* found = nullptr;
    const bool ok = FParent->ControlNotify(found, x, y);
    // ControlNotify returns whether it found a smart child and sets found to it; an empty expected
    // name stands for no hit.
    QCOMPARE(ok, !expected.isEmpty());
    QCOMPARE(found ? static_cast<TProbe*>(found)->FName : QString(), expected);
  }

  void descentTranslatesIntoChildFrame() {
    // folder -> group -> item: the item sits at (10, 10) inside a group at (0, 200).
    TProbe* group = child(QStringLiteral("group"), {0, 200, 400, 100});
    // In parent coordinates the item covers 10..60 by 210..260, so (20, 220) becomes (20, 20) in
    // the group and lands in the item, while (20, 290) becomes (20, 90) there and only the group
    // contains it.
    TProbe* item = child(QStringLiteral("item"), {10, 10, 50, 50}, group);
    TSmartCtrl* found = nullptr;
    QVERIFY(FParent->ControlNotify(found, 20, 220));
    QCOMPARE(found, item);
    // The same point untranslated would have missed the item.
    QVERIFY(FParent->ControlNotify(found, 20, 290));
    QCOMPARE(found, group);
  }

  void plainControlsArePassedOver() {
    // A plain TControl covering the whole parent and added first does not stop the search, so the
    // smart child a is still found.
    auto* text = new dizad::toolkit::TControl;
    text->SetBounds(0, 0, 400, 300);
    text->SetParent(FParent.get());
    TProbe* a = child(QStringLiteral("a"), {0, 0, 100, 100});
    TSmartCtrl* found = nullptr;
    QVERIFY(FParent->ControlNotify(found, 10, 10));
    QCOMPARE(found, a);
  }

  void hitTestOffBecomesActiveSilently() {
    TProbe* a = child(QStringLiteral("a"), {0, 0, 100, 100});
    // With hit testing off, a still becomes the active child but gets neither enter nor leave, so
    // FLog stays empty through both moves.
    a->SetHitTest(false);
    FParent->MouseMove(0, 10, 10);
    QCOMPARE(FParent->ActiveChild(), a);
    FParent->MouseMove(0, 300, 10);
    QVERIFY(FLog.isEmpty());
    QVERIFY(FParent->ActiveChild() == nullptr);
  }

  void notifyChildrenOffLeavesHoveredChild() {
    child(QStringLiteral("a"), {0, 0, 100, 100});
    FParent->MouseMove(0, 10, 10);
    // Turning scNotifyChildren off makes the next move send leave to the hovered child and stops
    // ControlNotify from finding any child.
    FParent->scNotifyChildren = false;
    FParent->MouseMove(0, 11, 10);
    QCOMPARE(FLog,
             QStringList({QStringLiteral("a.enter<parent"), QStringLiteral("a.leave<parent")}));
    TSmartCtrl* found = nullptr;
    QVERIFY(!FParent->ControlNotify(found, 10, 10));
  }

  void freedOrRemovedChildIsForgottenWithoutLeave() {
    TProbe* a = child(QStringLiteral("a"), {0, 0, 100, 100});
    FParent->MouseMove(0, 10, 10);
    // Deleting the hovered child clears the parent's active child at once and sends no leave, so
    // the next move has no dangling pointer to notify.
    delete a;
    QVERIFY(FParent->ActiveChild() == nullptr);
    FParent->MouseMove(0, 20, 10);  // must not reach the freed control

    TProbe* b = child(QStringLiteral("b"), {0, 0, 100, 100});
    FParent->MouseMove(0, 10, 10);
    FLog.clear();
    // Detaching with SetParent(nullptr) clears the active child too, again without a leave.
    b->SetParent(nullptr);
    QVERIFY(FParent->ActiveChild() == nullptr);
    QVERIFY(FLog.isEmpty());
    delete b;

    // A grandchild freed while hovered through its parent is forgotten too.
    TProbe* group = child(QStringLiteral("group"), {0, 0, 200, 200});
    // The parent's active child is the hovered grandchild, not the group, and deleting that
    // grandchild clears it as well.
    TProbe* item = child(QStringLiteral("item"), {0, 0, 50, 50}, group);
    FParent->MouseMove(0, 10, 10);
    QCOMPARE(FParent->ActiveChild(), item);
    delete item;
    QVERIFY(FParent->ActiveChild() == nullptr);
  }

  void doubleClickBetweenPressAndRepaint() {
    FParent->LogRepaints = true;
    // ssDouble in the shift state makes MouseDown call MouseDouble before its repaint; without
    // ssDouble only the repaint is logged.
    FParent->MouseDown(TMouseButton::Left, dizad::toolkit::ssLeft | dizad::toolkit::ssDouble, 1, 1);
    QCOMPARE(FLog,
             QStringList({QStringLiteral("parent.double"), QStringLiteral("parent.repaint")}));
    FLog.clear();
    FParent->MouseDown(TMouseButton::Left, dizad::toolkit::ssLeft, 1, 1);
    QCOMPARE(FLog, QStringList({QStringLiteral("parent.repaint")}));
  }

  void repaintIsNotReentrant() {
    FParent->RepaintFromInvalidate = true;
    // Repaint invalidates, and the probe then calls Repaint from inside that invalidation; the
    // inner call must add no second invalidation, so the count is 1, and scRepainting is cleared
    // once the outer call ends.
    FParent->Repaint();
    QCOMPARE(FParent->Invalidations, 1);
    QVERIFY(!FParent->scRepainting);
  }

  // The parent is already 400x300 from init, so setting those values again must not call Resize;
  // 401 changes the width and calls it exactly once.
  void setSizeWithoutChangeRaisesNoResize() {
    const int before = FParent->Resizes;
    FParent->SetWidth(400);
    FParent->SetHeight(300);
    QCOMPARE(FParent->Resizes, before);
    FParent->SetWidth(401);
    QCOMPARE(FParent->Resizes, before + 1);
  }

  void measureRoundsHalfToEven_data() {
    QTest::addColumn<float>("w");
    QTest::addColumn<float>("h");
    QTest::addColumn<QPoint>("expected");
    // MeasureControl rounds halves to the even integer, so 2.5 gives 2 and 3.5 gives 4, and other
    // values to the nearest, so 10.4 gives 10 and 10.6 gives 11.
    QTest::newRow("halves") << 2.5f << 3.5f << QPoint(2, 4);
    QTest::newRow("plain") << 10.4f << 10.6f << QPoint(10, 11);
  }
  void measureRoundsHalfToEven() {
    QFETCH(float, w);
    QFETCH(float, h);
    QFETCH(QPoint, expected);
    FParent->SetSize(w, h);
    QCOMPARE(FParent->MeasureControl(0, 0), expected);
  }

  void toolkitEnterSetsHotWithSelfAsSender() {
    dizad::toolkit::THostForm host;
    host.resize(200, 200);
    host.show();
    auto* a = new TProbe(QStringLiteral("a"), &FLog);
    a->SetBounds(0, 0, 100, 100);
    a->SetParent(host.Root());
    // Here the real host delivers the enter through pointer movement, not a parent's MouseMove, so
    // the probe is its own sender and its state turns scHot.
    dizad::test::moveTo(&host, QPointF(10, 10));
    QCOMPARE(FLog, QStringList({QStringLiteral("a.enter<self")}));
    QCOMPARE(a->scState, scHot);
  }

  // The list owns what it holds: Delete, Clear and its own destruction free the controls, which
  // each TControlRef shows by turning null, and GetControl on a bad index throws EListError naming
  // the index.
  void controlListOwnsAndLocks() {
    auto* list = new TControlList;
    auto* a = new TProbe(QStringLiteral("a"), &FLog);
    auto* b = new TProbe(QStringLiteral("b"), &FLog);
    auto* c = new TProbe(QStringLiteral("c"), &FLog);
    TControlRef<TProbe> ra(a), rb(b), rc(c);
    list->AddControl(a);
    list->AddControl(b);
    list->AddControl(c);
    b->SetParent(FParent.get());  // visual parent, not owner
    QCOMPARE(list->Count(), 3);
    // Freeing a shifts b down to index 0.
    list->Delete(0);
    QVERIFY(ra.get() == nullptr);
    QCOMPARE(list->GetControl(0), b);
    try {
      list->GetControl(5);
      QFAIL("no error for a bad index");
    } catch (const dizad::toolkit::EListError& e) {
      QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (5)"));
    }
    FParent.reset();  // the parent only detaches the list's control
    QVERIFY(rb.get() != nullptr);
    list->Clear();
    QVERIFY(rb.get() == nullptr && rc.get() == nullptr);
    QCOMPARE(list->Count(), 0);
    auto* d = new TProbe(QStringLiteral("d"), &FLog);
    TControlRef<TProbe> rd(d);
    list->AddControl(d);
    delete list;  // frees what it still holds
    QVERIFY(rd.get() == nullptr);
  }

  // A control taken out of a list is not freed by it, and its visual parent
  // owns it again, so it can be freed later the toolkit's way.
  void extractedControlBelongsToItsParentAgain() {
    TControlList list;
    auto* a = new TProbe(QStringLiteral("a"), &FLog);
    auto* b = new TProbe(QStringLiteral("b"), &FLog);
    TControlRef<TProbe> ra(a), rb(b);
    list.AddControl(a);
    list.AddControl(b);
    a->SetParent(FParent.get());
    // Extract returns the control and removes it without freeing it, so ra keeps pointing at a;
    // Extract on an index past the end throws EListError.
    QCOMPARE(list.Extract(0), a);
    QCOMPARE(list.Count(), 1);
    QCOMPARE(list.GetControl(0), b);
    QVERIFY(a->OwnedByParent());
    QVERIFY_THROWS_EXCEPTION(dizad::toolkit::EListError, list.Extract(1));
    list.Clear();
    QVERIFY(ra.get() == a && rb.get() == nullptr);
    FParent.reset();  // the parent frees it now
    QVERIFY(ra.get() == nullptr);
  }
};

DIZAD_TEST(TestSmartCtrl)
#include "tst_smartctrl.moc"
