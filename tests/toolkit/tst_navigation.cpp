#include "testregistry.h"

#include "pointer.h"

#include "toolkit/editfield.h"
#include "toolkit/host.h"

#include <QLineEdit>

#include <QApplication>
#include <QTest>

using namespace dizad::toolkit;

namespace {

// Records what reaches the tree.
class TPressLog : public TControl {
 public:
  void MouseDown(TMouseButton, TShiftState, float, float) override { ++Downs; }
  void MouseUp(TMouseButton, TShiftState, float, float) override { ++Ups; }
  int Downs = 0;
  int Ups = 0;
};

}  // namespace

// The window's back and forward input: which keys and buttons step, that the
// owner's events get them, and that the tree never sees them as clicks.
class TestHostNavigation : public QObject {
  Q_OBJECT

  std::unique_ptr<THostForm> FHost;
  TPressLog* FArea = nullptr;
  QStringList FSteps;

 private Q_SLOTS:
  void init() {
    FSteps.clear();
    FHost = std::make_unique<THostForm>();
    FHost->SetClientSize(300, 200);
    FArea = new TPressLog;
    FArea->SetAlign(TAlign::Client);
    FArea->SetParent(FHost->Root());
    FHost->OnNavigateBack = [this] { FSteps << QStringLiteral("back"); };
    FHost->OnNavigateForward = [this] { FSteps << QStringLiteral("forward"); };
    FHost->show();
    QVERIFY(QTest::qWaitForWindowExposed(FHost.get()));
  }
  void cleanup() { FHost.reset(); }

  void keys_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("step");
    const Qt::KeyboardModifiers alt = Qt::AltModifier;
    QTest::newRow("Alt+Left") << int(Qt::Key_Left) << alt << QStringLiteral("back");
    QTest::newRow("Alt+Right") << int(Qt::Key_Right) << alt << QStringLiteral("forward");
    QTest::newRow("Alt+keypad Left")
        << int(Qt::Key_Left) << (alt | Qt::KeypadModifier) << QStringLiteral("back");
    QTest::newRow("Back key") << int(Qt::Key_Back) << Qt::KeyboardModifiers()
                              << QStringLiteral("back");
    QTest::newRow("Forward key") << int(Qt::Key_Forward) << Qt::KeyboardModifiers()
                                 << QStringLiteral("forward");
    QTest::newRow("Left alone") << int(Qt::Key_Left) << Qt::KeyboardModifiers() << QString();
    QTest::newRow("Ctrl+Alt+Left") << int(Qt::Key_Left) << (alt | Qt::ControlModifier) << QString();
    QTest::newRow("Alt+Shift+Right")
        << int(Qt::Key_Right) << (alt | Qt::ShiftModifier) << QString();
    QTest::newRow("Alt+Up") << int(Qt::Key_Up) << alt << QString();
  }
  void keys() {
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, step);
    QTest::keyClick(FHost.get(), Qt::Key(key), modifiers);
    QCOMPARE(FSteps, step.isEmpty() ? QStringList() : QStringList({step}));
  }

  // Each press of a side button is one step, also a quick second press that
  // Qt reports as a double click; nothing reaches the control under the
  // pointer, neither the press nor the release.
  void sideButtons_data() {
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<QString>("step");
    QTest::newRow("back") << Qt::BackButton << QStringLiteral("back");
    QTest::newRow("forward") << Qt::ForwardButton << QStringLiteral("forward");
  }
  void sideButtons() {
    QFETCH(Qt::MouseButton, button);
    QFETCH(QString, step);
    const QPointF at(100, 100);
    using dizad::test::sendMouse;
    sendMouse(FHost.get(), QEvent::MouseButtonPress, at, button, button);
    sendMouse(FHost.get(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    sendMouse(FHost.get(), QEvent::MouseButtonDblClick, at, button, button);
    sendMouse(FHost.get(), QEvent::MouseButtonRelease, at, button, Qt::NoButton);
    QCOMPARE(FSteps, QStringList({step, step}));
    QCOMPARE(FArea->Downs, 0);
    QCOMPARE(FArea->Ups, 0);
    // The left button still reaches the tree.
    QTest::mouseClick(FHost.get(), Qt::LeftButton, {}, at.toPoint());
    QCOMPARE(FArea->Downs, 1);
    QCOMPARE(FArea->Ups, 1);
  }

  // Other extra buttons are not taken for a left click.
  void extraButtonsDoNothing() {
    using dizad::test::sendMouse;
    sendMouse(FHost.get(), QEvent::MouseButtonPress, {50, 50}, Qt::ExtraButton3, Qt::ExtraButton3);
    sendMouse(FHost.get(), QEvent::MouseButtonRelease, {50, 50}, Qt::ExtraButton3, Qt::NoButton);
    QCOMPARE(FArea->Downs, 0);
    QCOMPARE(FArea->Ups, 0);
    QVERIFY(FSteps.isEmpty());
  }

  // Other keys go to the window's keyboard target, unless a text field has
  // the focus: a key the field passes on (Up in a one-line entry) stays
  // with it. Back and forward keep their meaning.
  void keyTarget() {
    QStringList keys;
    FHost->OnKeyPress = [&keys](QKeyEvent* Event) {
      // The presses of the modifiers themselves come too.
      if (Event->key() == Qt::Key_Control || Event->key() == Qt::Key_Alt) return false;
      keys << QKeySequence(Event->keyCombination()).toString();
      return Event->key() != Qt::Key_F9;
    };
    QTest::keyClick(FHost.get(), Qt::Key_Down);
    QTest::keyClick(FHost.get(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(FHost.get(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(keys, QStringList({QStringLiteral("Down"), QStringLiteral("Ctrl+A")}));
    QCOMPARE(FSteps, QStringList({QStringLiteral("back")}));

    auto* edit = new TEditField;
    edit->SetBounds(10, 10, 100, 24);
    edit->SetParent(FHost->Root());
    FHost->SyncEdits();
    FHost->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(FHost.get()));
    edit->SetFocus();
    QTRY_VERIFY(edit->IsFocused());
    QVERIFY(FHost->EditFocused());
    keys.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_X);
    QVERIFY(keys.isEmpty());
    FHost->setFocus();
    QTRY_VERIFY(!FHost->EditFocused());
    QTest::keyClick(FHost.get(), Qt::Key_Up);
    QCOMPARE(keys, QStringList({QStringLiteral("Up")}));
  }

  // Without an owner's handler the input is simply dropped; a handler may
  // clear itself while it runs.
  void handlersMayBeMissingOrCleared() {
    FHost->OnNavigateBack = nullptr;
    QTest::keyClick(FHost.get(), Qt::Key_Left, Qt::AltModifier);
    FHost->OnNavigateForward = [this] {
      FHost->OnNavigateForward = nullptr;
      FSteps << QStringLiteral("once");
    };
    QTest::keyClick(FHost.get(), Qt::Key_Right, Qt::AltModifier);
    QTest::keyClick(FHost.get(), Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(FSteps, QStringList({QStringLiteral("once")}));
  }
};

DIZAD_TEST(TestHostNavigation)
#include "tst_navigation.moc"
