#include "testregistry.h"

#include "pointer.h"

#include "toolkit/host.h"
#include "toolkit/sync.h"

#include <QCoreApplication>
#include <QTest>
#include <functional>
#include <memory>

using namespace dizad::toolkit;

namespace {

// A control whose handlers run a test's code and then go on using the
// object, as real handlers do after calling out (a repaint, a field write).
class TActor : public TControl {
 public:
  std::function<void(TActor*)> OnDown;
  std::function<void(TActor*)> OnWheel;
  int Steps = 0;
  void MouseDown(TMouseButton, TShiftState, float, float) override {
    if (OnDown) OnDown(this);
    ++Steps;  // the object must still be there
  }
  void MouseWheel(TShiftState, int, bool& handled) override {
    handled = true;
    if (OnWheel) OnWheel(this);
  }
};

}  // namespace

// Freeing a control while its own code runs: it goes after the handler.
class TestRelease : public QObject {
  Q_OBJECT

  std::unique_ptr<THostForm> FHost;

  TActor* addActor() {
    auto* a = new TActor;
    a->SetBounds(0, 0, 100, 100);
    a->SetParent(FHost->Root());
    return a;
  }

 private Q_SLOTS:
  void init() {
    FHost = std::make_unique<THostForm>();
    FHost->SetClientSize(200, 200);
  }
  void cleanup() { FHost.reset(); }

  // A click handler that closes its own control: the handler finishes on a
  // live object, the control is gone once the event has been handled and no
  // longer takes presses meanwhile.
  void releasedInItsOwnHandlerGoesAfterIt() {
    TActor* a = addActor();
    TControlRef<TActor> ref(a);
    bool hiddenAtOnce = false;
    a->OnDown = [&](TActor* self) {
      self->Release();
      hiddenAtOnce =
          !self->Visible() && self->GoingAway() && FHost->Root()->ObjectAtPoint({10, 10}) != self;
    };
    dizad::test::pressAt(FHost.get(), {10, 10});
    QVERIFY(hiddenAtOnce);
    QVERIFY(ref.get() == nullptr);
    QCOMPARE(FHost->Root()->ChildCount(), 0);
  }

  // A wheel glide processes messages between its steps; a navigation that
  // arrives meanwhile releases the glide's control. The loop sees it going
  // away and stops, and the control is freed only after the glide returned.
  void releasedDuringAGlideGoesAfterTheGlide() {
    TActor* a = addActor();
    TControlRef<TActor> ref(a);
    bool aliveAfterLoop = false;
    int steps = 0;
    a->OnWheel = [&](TActor* self) {
      Queue([self] { self->Release(); });  // arrives between two steps
      for (int step = 0; step < 9 && !self->GoingAway(); ++step) {
        ++self->Steps;
        QCoreApplication::processEvents();
      }
      aliveAfterLoop = ref.get() == self;
      steps = self->Steps;
    };
    dizad::test::wheelAt(FHost.get(), {10, 10}, -120);
    QVERIFY(aliveAfterLoop);
    QVERIFY2(steps >= 1 && steps < 9, qPrintable(QString::number(steps)));
    QVERIFY(ref.get() == nullptr);
  }

  // Released outside any handler (from a timer or a hand-over): freed on the
  // next turn of the event loop, not while the caller still runs.
  void releasedOutsideAHandlerGoesOnTheNextTurn() {
    TActor* a = addActor();
    TControlRef<TActor> ref(a);
    a->Release();
    a->Release();  // twice: freed once
    QVERIFY(ref.get() == a);
    QTRY_VERIFY(ref.get() == nullptr);
  }

  // A released child whose parent is freed first goes with the parent, once.
  void parentFreedFirstTakesTheChild() {
    TActor* parent = addActor();
    auto* child = new TActor;
    child->SetParent(parent);
    TControlRef<TActor> ref(child);
    child->Release();
    delete parent;
    QVERIFY(ref.get() == nullptr);
    QCoreApplication::processEvents();  // the queued flush finds nothing to free
    QCOMPARE(FHost->Root()->ChildCount(), 0);
  }
};

DIZAD_TEST(TestRelease)
#include "tst_release.moc"
