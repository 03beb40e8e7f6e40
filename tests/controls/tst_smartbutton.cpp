/*
 * Tests the smart button and its kinds by driving their mouse handlers directly or through a real
 * host form, then checking state, rectangles, signals and rendered pixels. Icon loading runs on
 * worker threads through an extractor that each test may swap. The cleanup slot resets that
 * extractor after every test, and the class-wide skin scope makes the default skin current for the
 * whole run. The class is registered below with DIZAD_TEST so that the shared main() runs it.
 */
#include "testregistry.h"

#include "pointer.h"
#include "skinscope.h"

#include "controls/buttonkinds.h"
#include "controls/smartbutton.h"
#include "core/virtualpath.h"
#include "shell/thumbnail.h"
#include "skin/smartskin.h"
#include "toolkit/host.h"
#include "toolkit/notice.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <mutex>

using namespace dizad::controls;
using dizad::core::SetListValue;
using dizad::toolkit::TBitmap;
using dizad::toolkit::THostForm;

// Lets QRectF be the type of a data column, so the geometry and kind tables can fetch rectangles
// with QFETCH.
Q_DECLARE_METATYPE(QRectF)

namespace {

// Counts repaints and notes, for each, whether it ran on the GUI thread and
// whether the icon was loaded at that moment.
template <typename Base>
class TCounting : public Base {
 public:
  // Counts the repaint and ANDs in whether it ran on the GUI thread, then forwards to the real
  // Repaint so painting still happens.
  void Repaint() override {
    ++Repaints;
    RepaintOnGui = RepaintOnGui && dizad::toolkit::IsGuiThread();
    Base::Repaint();
  }
  // Tests zero this after setup, so that only the repaints caused by the events under test are
  // counted.
  int Repaints = 0;
  // Starts true and can only be cleared: one repaint off the GUI thread makes it false for the
  // rest of the test.
  bool RepaintOnGui = true;
};
using TProbeButton = TCounting<TSmartButton>;

// A collapsible group whose state is a plain field. Writes counts calls to the virtual setter, so
// a test can tell that the button wrote the state through SetCollapsed.
class TGroup : public TCollapsibleGroup {
 public:
  bool Collapsed() const override { return FCollapsed; }
  void SetCollapsed(bool Value) override {
    FCollapsed = Value;
    ++Writes;
  }
  // Public so that a test can flip it directly, without the flip counting as a write.
  bool FCollapsed = false;
  int Writes = 0;
};

// Extraction that waits at a gate for chosen files, so a test can free a
// button while its icon is being loaded; then it does the real extraction.
struct TSlowLoad {
  // Starts with no permits, so each slow path blocks at acquire() until the test calls release()
  // once for it.
  QSemaphore Gate;
  std::mutex Lock;
  QStringList Entered;   // guarded by Lock
  QStringList Finished;  // guarded by Lock
  // Read by the workers without the lock, which is sound only because it is filled before any load
  // starts.
  QStringList Slow;      // set before loads start
  // ANDed on every entry, so it stays true only if every extraction ran off the GUI thread.
  bool OffGui = true;    // guarded by Lock

  // Polled from the GUI thread by QTRY_VERIFY while a worker may be appending to the list.
  bool entered(const QString& p) {
    std::lock_guard<std::mutex> l(Lock);
    return Entered.contains(p);
  }
  bool finished(const QString& p) {
    std::lock_guard<std::mutex> l(Lock);
    return Finished.contains(p);
  }
  // The returned extractor captures this, so the TSlowLoad must outlive every extraction that uses
  // it.
  TIconExtractor extractor() {
    return [this](const QString& path, TBitmap& dest) {
      {
        // The entry is recorded before the gate, so the test can see that a worker is inside the
        // extraction before it frees the button.
        std::lock_guard<std::mutex> l(Lock);
        Entered.append(path);
        OffGui = OffGui && !dizad::toolkit::IsGuiThread();
      }
      // Blocks outside the lock, so entered() and finished() can still be polled while the worker
      // waits here.
      if (Slow.contains(path)) Gate.acquire();
      // After the gate it runs the real file-icon extraction, so the result is a genuine icon.
      const bool ok = TSmartButton::ExtractFileIcon(path, dest);
      std::lock_guard<std::mutex> l(Lock);
      Finished.append(path);
      return ok;
    };
  }
};

// toPoint rounds each coordinate to the nearest integer before the pixel is read.
quint32 pixel(const QImage& image, QPointF p) {
  return image.pixel(p.toPoint());
}

}  // namespace

// Files made by a test live in FDir, which exists for as long as the test object does.
class TestSmartButton : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  // Writes six bytes and returns the path even if the file could not be opened.
  QString makeFile(const QString& name) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write("hello\n");
    return path;
  }

 private Q_SLOTS:
  // Runs after every test function. Several tests install extractors that capture their own locals
  // by reference, so the next test must not call them.
  void cleanup() { TSmartButton::SetIconExtractor({}); }

  // --- states ---------------------------------------------------------------------

  void states_data() {
    // Each character is one event: E enter, L leave, D left button down, U left button up.
    QTest::addColumn<QString>("events");
    QTest::addColumn<int>("state");
    QTest::newRow("enter") << "E" << int(bsHot);
    QTest::newRow("enter leave") << "EL" << int(bsNormal);
    QTest::newRow("press") << "ED" << int(bsPressed);
    // Entering again while the button is held keeps it pressed.
    QTest::newRow("enter again while held") << "EDE" << int(bsPressed);
    QTest::newRow("release") << "EDU" << int(bsHot);
    QTest::newRow("release and leave") << "EDUL" << int(bsNormal);
    // Leaving while held drops the button straight to normal, with no release.
    QTest::newRow("leave while held") << "EDL" << int(bsNormal);
    // A press needs no prior hover to reach the pressed state.
    QTest::newRow("press without hover") << "D" << int(bsPressed);
  }
  void states() {
    QFETCH(QString, events);
    QFETCH(int, state);
    TProbeButton b;
    b.Repaints = 0;
    for (QChar c : events) {
      if (c == u'E') b.MouseEnter(&b);
      if (c == u'L') b.MouseLeave(&b);
      // The press carries the left-button shift state; the release passes 0, since no button is
      // held after it.
      if (c == u'D') b.MouseDown(TMouseButton::Left, dizad::toolkit::ssLeft, 5, 5);
      if (c == u'U') b.MouseUp(TMouseButton::Left, 0, 5, 5);
    }
    QCOMPARE(int(b.sbState), state);
    // Each event repaints exactly once, so "EDUL" gives four repaints.
    QCOMPARE(b.Repaints, int(events.size()));  // every event ends with a repaint
    QCOMPARE(int(b.scState), int(scNormal));   // the control base's hover flag stays unused
  }

  // Mouse events go to the host widget, which routes them to the child under the point: (70,30)
  // lies inside bounds 50..110 by 20..60, and (5,5) lies outside them.
  void realPointerDrivesStates() {
    THostForm host;
    host.SetClientSize(200, 100);
    host.show();
    auto* b = new TProbeButton;
    b->SetBounds(50, 20, 60, 40);
    b->SetParent(host.Root());
    dizad::test::sendMouse(&host, QEvent::MouseMove, QPointF(70, 30));
    QCOMPARE(int(b->sbState), int(bsHot));
    dizad::test::sendMouse(&host, QEvent::MouseButtonPress, QPointF(70, 30), Qt::LeftButton,
                           Qt::LeftButton);
    QCOMPARE(int(b->sbState), int(bsPressed));
    dizad::test::sendMouse(&host, QEvent::MouseButtonRelease, QPointF(70, 30), Qt::LeftButton,
                           Qt::NoButton);
    QCOMPARE(int(b->sbState), int(bsHot));
    dizad::test::sendMouse(&host, QEvent::MouseMove, QPointF(5, 5));
    QCOMPARE(int(b->sbState), int(bsNormal));
    // At least one repaint for each of the four transitions; the host may add more repaints of its
    // own.
    QVERIFY(b->Repaints >= 4);
  }

  void clickHandlerGetsThePress() {
    TSmartButton b;
    TSmartButton* sender = nullptr;
    QPointF at;
    TMouseButton button = TMouseButton::Left;
    int state = -1;
    // The handler receives the sender, the button, the shift state and the local coordinates of
    // the press.
    b.sbOnButonClick = [&](TSmartButton* s, TMouseButton bt, TShiftState, float x, float y) {
      sender = s;
      button = bt;
      at = QPointF(x, y);
      state = s->sbState;
    };
    b.MouseDown(TMouseButton::Right, 0, 7, 9);
    QCOMPARE(sender, &b);
    QCOMPARE(int(button), int(TMouseButton::Right));
    QCOMPARE(at, QPointF(7, 9));
    // The state is read inside the handler, so the button must enter bsPressed before it calls the
    // handler.
    QCOMPARE(state, int(bsPressed));  // the handler already sees the pressed state
  }

  // The handler deletes its own sender. The test passes only if MouseDown reads nothing from the
  // button after the handler returns.
  void clickHandlerMayFreeTheButton() {
    auto* b = new TProbeButton;
    b->sbOnButonClick = [](TSmartButton* s, TMouseButton, TShiftState, float, float) { delete s; };
    b->MouseDown(TMouseButton::Left, 0, 1, 1);  // must not touch the freed button
  }

  // --- geometry ---------------------------------------------------------------------

  void geometry_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("icon");
    QTest::addColumn<QRectF>("menu");
    QTest::addColumn<QRectF>("arrow");
    // Rows that expect this value check that a style other than bsMenu leaves the menu rectangle
    // where creation put it.
    const QRectF untouched = rectLTRB(0, 10, 0, 10);
    // Menu style at 300x60: a 32-pixel icon at 10..42, the menu area as the rightmost 40 pixels at
    // full height (260..300), and the arrow inside that area at 270..289 by 25..44.
    QTest::newRow("menu 300x60") << int(bsMenu) << QSizeF(300, 60) << rectLTRB(10, 10, 42, 42)
                                 << rectLTRB(260, 0, 300, 60) << rectLTRB(270, 25, 289, 44);
    // Icon style at 100x40: the icon fills the button less 2 pixels on each side, so 2..98 by
    // 2..38; there is no arrow.
    QTest::newRow("icon 100x40") << int(bsIcon) << QSizeF(100, 40) << rectLTRB(2, 2, 98, 38)
                                 << untouched << QRectF();
    // The tile style moves no rectangle: the icon keeps where creation put it.
    QTest::newRow("tile 200x50") << int(bsTile) << QSizeF(200, 50) << rectLTRB(2, 2, 27, 27)
                                 << untouched << QRectF();
  }
  void geometry() {
    QFETCH(int, style);
    QFETCH(QSizeF, size);
    QFETCH(QRectF, icon);
    QFETCH(QRectF, menu);
    QFETCH(QRectF, arrow);
    TSmartButton b;
    b.sbStyle = TButtonStyle(style);
    b.SetSize(float(size.width()), float(size.height()));
    QCOMPARE(b.sbIconRect, icon);
    QCOMPARE(b.sbMenuRect, menu);
    QCOMPARE(b.sbArrowRect, arrow);
    // Caption and description positions do not depend on the style. Their widths are the button
    // width less 60, so 300 gives 240.
    QCOMPARE(b.Caption.TopLeft, QPointF(55, 10));
    QCOMPARE(b.Caption.MaxSize, QSizeF(size.width() - 60, 20));
    QCOMPARE(b.Description.TopLeft, QPointF(55, 30));
    QCOMPARE(b.Description.MaxSize, QSizeF(size.width() - 60, 32));
  }

  void createdDefaults() {
    TSmartButton b;
    // A new button is 29 by 29, in icon style, with sbMenu "2" and a bold caption.
    QCOMPARE(b.Width(), 29.0f);
    QCOMPARE(b.Height(), 29.0f);
    QCOMPARE(int(b.sbStyle), int(bsIcon));
    QCOMPARE(b.sbMenu, QStringLiteral("2"));
    QVERIFY(b.Caption.Font.bold());
    QVERIFY(!b.Description.Font.bold());
    QVERIFY(!b.sbIconLoaded);
  }

  // With no entry, SkinID returns the given default unchanged.
  void skinIdsOverrideDefaults() {
    TSmartButton b;
    QCOMPARE(
        b.SkinID(QStringLiteral("Back.Hot"), QStringLiteral("SmartButton:SmartButton.Back.Hot")),
        QStringLiteral("SmartButton:SmartButton.Back.Hot"));
    SetListValue(b.sbSkinID, QStringLiteral("Icon"), QStringLiteral("Icons:Thumb"));
    // The key lookup ignores case, and the stored value comes back lowercased: "Icon" set to
    // "Icons:Thumb" reads back under "icon" as "icons:thumb".
    QCOMPARE(b.SkinID(QStringLiteral("icon"), QString()), QStringLiteral("icons:thumb"));
  }

  // --- theme ---------------------------------------------------------------------------

  void loadTheme_data() {
    QTest::addColumn<bool>("exists");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("expectCaption");
    QTest::addColumn<bool>("pathAsDescription");
    // An existing file with an empty caption takes the file name as its caption; a caption already
    // set stays, and a missing file leaves both texts empty.
    QTest::newRow("file, empty caption") << true << QString() << "app.sh" << true;
    QTest::newRow("file, caption set") << true << "Editor"
                                       << "Editor" << true;
    QTest::newRow("no file") << false << QString() << QString() << false;
  }
  void loadTheme() {
    QFETCH(bool, exists);
    QFETCH(QString, caption);
    QFETCH(QString, expectCaption);
    QFETCH(bool, pathAsDescription);
    TSmartButton b;
    b.ebPath = exists ? makeFile(QStringLiteral("app.sh")) : FDir.filePath(QStringLiteral("gone"));
    b.Caption.Text = caption;
    b.LoadTheme();
    QCOMPARE(b.Caption.Text, expectCaption);
    QCOMPARE(b.Description.Text, pathAsDescription ? b.ebPath : QString());
    // ARGB colours: LoadTheme sets them whether or not the file exists.
    QCOMPARE(b.Caption.Color, 0xFF383838u);
    QCOMPARE(b.Description.Color, 0xFF190086u);
    QVERIFY(b.Description.WordWrap);
    // Loading the theme changes the caption font's family only, so the bold set at creation
    // survives.
    QVERIFY(b.Caption.Font.bold());  // only the family changes
  }

  // --- icon loading ---------------------------------------------------------------------

  void iconArrivesOnGuiThread() {
    TSlowLoad load;
    TSmartButton::SetIconExtractor(load.extractor());
    TProbeButton b;
    b.ebPath = makeFile(QStringLiteral("notes.txt"));
    b.Repaints = 0;
    b.LoadIcon();
    // Checked before any event is processed: the result can only arrive through the GUI event
    // loop, which QTRY_VERIFY spins.
    QVERIFY(!b.sbIconLoaded);  // not at once: it loads in the background
    QTRY_VERIFY(b.sbIconLoaded);
    QVERIFY(load.OffGui);
    QVERIFY(b.RepaintOnGui);
    QVERIFY(b.Repaints >= 1);
    // At the default device pixel ratio of 1 the icon is 32 by 32 pixels.
    QCOMPARE(b.sbIcon.Width(), 32);
    QCOMPARE(b.sbIcon.Height(), 32);
  }

  // The button is deleted while its worker is held at the gate, and then the gate is opened. The
  // worker's result must be dropped rather than delivered to the freed button.
  void freedButtonGetsNoIcon() {
    TSlowLoad load;
    const QString slow = makeFile(QStringLiteral("slow.txt"));
    const QString quick = makeFile(QStringLiteral("quick.txt"));
    load.Slow = {slow};
    TSmartButton::SetIconExtractor(load.extractor());
    auto* doomed = new TProbeButton;
    doomed->ebPath = slow;
    doomed->LoadIcon();
    QTRY_VERIFY(load.entered(slow));  // the worker is extracting now
    delete doomed;
    load.Gate.release();
    QTRY_VERIFY(load.finished(slow));
    // A later load still arrives, after the dropped result was handed over.
    TProbeButton survivor;
    survivor.ebPath = quick;
    survivor.LoadIcon();
    QTRY_VERIFY(survivor.sbIconLoaded);
  }

  void newerLoadWins() {
    const QString first = makeFile(QStringLiteral("first.txt"));
    const QString second = makeFile(QStringLiteral("second.txt"));
    QSemaphore gate;
    std::atomic<int> done{0};
    TSmartButton::SetIconExtractor([&](const QString& path, TBitmap& dest) {
      // The first path blocks until the gate opens and yields red; the second yields green at
      // once.
      if (path == first) gate.acquire();
      dest.SetSize(32, 32);
      dest.Clear(path == first ? 0xFFFF0000 : 0xFF00FF00);
      ++done;
      return true;
    });
    TSmartButton b;
    b.ebPath = first;
    b.LoadIcon();
    b.ebPath = second;
    b.LoadIcon();
    // This can only be the second load, because the first is still held at the gate.
    QTRY_VERIFY(b.sbIconLoaded);
    gate.release();
    // Once the loads have ended their results are queued to the GUI thread,
    // ahead of a marker queued now: when the marker has run, so has the
    // stale result.
    dizad::toolkit::WaitForPool();
    // Both extractions ran, so the stale red result exists and is queued, and must not replace the
    // green one.
    QCOMPARE(done.load(), 2);
    bool marker = false;
    dizad::toolkit::Queue([&] { marker = true; });
    QTRY_VERIFY(marker);
    QCOMPARE(b.sbIcon.Image().pixel(16, 16), 0xFF00FF00u);
  }

  // A button on a file shows the icon the shell's extraction gives that file:
  // one pipeline for every file icon of the program.
  void fileIconComesFromShell_data() {
    // A text file, data of an unknown type, and an executable that no application opens.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("executable");
    QTest::newRow("text") << "notes.txt" << false;
    QTest::newRow("unknown data") << "blob.q7x" << false;
    QTest::newRow("program without an application") << "tool" << true;
  }
  void fileIconComesFromShell() {
    QFETCH(QString, name);
    QFETCH(bool, executable);
    const QString path = makeFile(name);
    if (executable)
      QVERIFY(QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner));
    TBitmap expected;
    // The same extraction with the same arguments the button uses, so the icons must match pixel
    // for pixel.
    QVERIFY(dizad::shell::ExtractThumbnail(path, expected, true, 32, 32));
    TSmartButton b;
    b.ebPath = path;
    b.LoadIcon();
    QTRY_VERIFY(b.sbIconLoaded);
    QCOMPARE(b.sbIcon.Image(), expected.Image());
  }

  // On a 1.5x or 2x screen the icon is made with that many more pixels and
  // keeps its 32 x 32 logical size, so it is drawn sharp.
  void fileIconIsMadeAtTheScreensRatio_data() {
    // Pixels are 32 times the ratio: 1.5 gives 48 and 2 gives 64.
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<int>("pixels");
    QTest::newRow("1x") << qreal(1) << 32;
    QTest::newRow("1.5x") << qreal(1.5) << 48;
    QTest::newRow("2x") << qreal(2) << 64;
  }
  void fileIconIsMadeAtTheScreensRatio() {
    QFETCH(qreal, ratio);
    QFETCH(int, pixels);
    const QString path = makeFile(QStringLiteral("notes.txt"));
    TBitmap expected;
    QVERIFY(dizad::shell::ExtractThumbnail(path, expected, true, pixels, pixels));
    TBitmap icon;
    // The ratio is set on the destination before extraction; ExtractFileIcon reads it to choose
    // the pixel size.
    icon.SetDevicePixelRatio(ratio);
    QVERIFY(TSmartButton::ExtractFileIcon(path, icon));
    QCOMPARE(QSize(icon.Width(), icon.Height()), QSize(pixels, pixels));
    QCOMPARE(icon.DevicePixelRatio(), ratio);
    QCOMPARE(QSizeF(icon.LogicalWidth(), icon.LogicalHeight()), QSizeF(32, 32));
    QImage plain = icon.Image();
    // The copy's ratio is set to 1 so that it compares with the plain extraction, which was made
    // at ratio 1.
    plain.setDevicePixelRatio(1);
    QCOMPARE(plain, expected.Image());
  }

  // For a path that does not exist, InitButton queues no load and sets no caption.
  void missingFileLoadsNothing() {
    std::atomic<int> calls{0};
    TSmartButton::SetIconExtractor([&](const QString&, TBitmap&) {
      ++calls;
      return true;
    });
    TProbeButton b;
    b.ebPath = FDir.filePath(QStringLiteral("missing.exe"));
    b.Repaints = 0;
    b.InitButton();
    // A load is counted at once when it is handed to the pool: none was.
    QCOMPARE(dizad::toolkit::PoolTasksPending(), 0);
    QCOMPARE(calls.load(), 0);
    QVERIFY(!b.sbIconLoaded);
    QVERIFY(b.Caption.Text.isEmpty());
  }

  // A failed or broken extraction still reaches the GUI thread, as "no icon".
  void failedExtractionLeavesNoIcon_data() {
    // The extractor either returns false or throws. Either way the test expects a repaint on the
    // GUI thread and no loaded icon.
    QTest::addColumn<bool>("throws");
    QTest::newRow("no icon") << false;
    QTest::newRow("extraction error") << true;
  }
  void failedExtractionLeavesNoIcon() {
    QFETCH(bool, throws);
    TSmartButton::SetIconExtractor([throws](const QString&, TBitmap&) -> bool {
      if (throws) throw std::runtime_error("broken icon");
      return false;
    });
    TProbeButton b;
    b.ebPath = makeFile(QStringLiteral("odd.bin"));
    b.Repaints = 0;
    b.LoadIcon();
    QTRY_VERIFY(b.Repaints >= 1);
    QVERIFY(!b.sbIconLoaded);
  }

  // --- kinds ------------------------------------------------------------------------------

  void kinds_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSizeF>("size");
    QTest::addColumn<QRectF>("icon");
    // Each kind sets its own size and icon rectangle at creation, for example the search button at
    // 40 by 28 with a 24-pixel icon at 6..30.
    QTest::newRow("back") << "back" << QSizeF(29, 28) << rectLTRB(5, 5, 24, 24);
    QTest::newRow("forward") << "forward" << QSizeF(28, 28) << rectLTRB(5, 5, 24, 24);
    QTest::newRow("collapse") << "collapse" << QSizeF(28, 28) << rectLTRB(0, 0, 24, 24);
    QTest::newRow("cloud") << "cloud" << QSizeF(28, 28) << rectLTRB(2, 2, 26, 26);
    QTest::newRow("favorites") << "favorites" << QSizeF(28, 28) << rectLTRB(2, 2, 26, 26);
    QTest::newRow("menu") << "menu" << QSizeF(28, 28) << rectLTRB(2, 2, 26, 26);
    QTest::newRow("search") << "search" << QSizeF(40, 28) << rectLTRB(6, 2, 30, 26);
    QTest::newRow("menu back") << "menuback" << QSizeF(28, 28) << rectLTRB(2.5, 2, 21.5, 21);
  }
  void kinds() {
    QFETCH(QString, kind);
    QFETCH(QSizeF, size);
    QFETCH(QRectF, icon);
    std::unique_ptr<TSmartButton> b = makeKind(kind);
    QCOMPARE(QSizeF(b->Width(), b->Height()), size);
    QCOMPARE(b->sbIconRect, icon);
    // The kinds' presses neither press the button nor call the click handler.
    bool clicked = false;
    b->sbOnButonClick = [&](TSmartButton*, TMouseButton, TShiftState, float, float) {
      clicked = true;
    };
    // Enter first, so the test can check that the press leaves the kind hot rather than pressed.
    b->MouseEnter(b.get());
    b->MouseDown(TMouseButton::Left, 0, 3, 3);
    QCOMPARE(int(b->sbState), int(bsHot));
    QVERIFY(!clicked);
  }

  // The chrome's kinds tell whoever placed them through OnAction, on the
  // left button only; the collapse button acts on its group instead.
  void kindsRaiseTheirAction_data() {
    // Every kind acts on the left button except collapse, which changes its group instead of
    // raising OnAction.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("acts");
    for (const char* kind : {"back", "forward", "favorites", "search", "menu", "cloud"})
      QTest::newRow(kind) << QString::fromLatin1(kind) << true;
    QTest::newRow("collapse") << "collapse" << false;
  }
  void kindsRaiseTheirAction() {
    QFETCH(QString, kind);
    QFETCH(bool, acts);
    std::unique_ptr<TSmartButton> b = makeKind(kind);
    // With no connection made, the press must complete without any effect.
    b->MouseDown(TMouseButton::Left, 0, 3, 3);  // nobody listens: nothing happens

    QList<TSmartButton*> senders;
    // c holds the connection for the rest of the test.
    dizad::toolkit::TConnection c = b->OnAction.Connect([&](TSmartButton* s) { senders << s; });
    b->MouseDown(TMouseButton::Middle, 0, 3, 3);
    b->MouseDown(TMouseButton::Right, 0, 3, 3);
    QVERIFY(senders.isEmpty());
    b->MouseDown(TMouseButton::Left, 0, 3, 3);
    QCOMPARE(senders, acts ? QList<TSmartButton*>{b.get()} : QList<TSmartButton*>{});
  }

  // With no menu set, a press does nothing; once bmMenu is set, each left press calls GoBack once.
  void menuBackGoesBackInItsMenu() {
    struct TMenu : TMenuNavigation {
      int Backs = 0;
      void GoBack() override { ++Backs; }
    } menu;
    TButtonMenuBack b;
    b.MouseDown(TMouseButton::Left, 0, 3, 3);  // no menu: nothing to do
    b.bmMenu = &menu;
    b.MouseDown(TMouseButton::Left, 0, 3, 3);
    QCOMPARE(menu.Backs, 1);
  }

  // Releasing over a menu button's sub-menu area opens the command page of
  // the button's file; elsewhere it does not.
  void subMenuAreaPopsUpTheCommandPage() {
    // At 200 by 60 the sub-menu area is the rightmost 40 pixels, 160..200, so x = 20 falls outside
    // it and x = 180 falls inside.
    TSmartButton b;
    b.sbStyle = bsMenu;
    b.ebPath = QStringLiteral("/usr/bin/env");
    b.SetSize(200, 60);
    QStringList paths;
    dizad::toolkit::TConnection c =
        b.OnCommandMenu.Connect([&](const QString& Path) { paths << Path; });
    b.MouseUp(TMouseButton::Left, 0, 20, 30);
    b.MouseUp(TMouseButton::Left, 0, 180, 30);
    QCOMPARE(paths, QStringList{QStringLiteral("/usr/bin/env")});
  }

  // Widening to 60 moves the icon by half of the added width: the search button gains 20 and
  // shifts by 10 to 16..40, the menu back gains 32 and shifts by 16. The menu button keeps its
  // icon where it was.
  void kindIconFollowsResize_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QRectF>("icon");
    QTest::newRow("search") << "search" << rectLTRB(16, 2, 40, 26);
    QTest::newRow("menu back") << "menuback" << rectLTRB(18.5, 2, 37.5, 21);
    QTest::newRow("menu") << "menu" << rectLTRB(2, 2, 26, 26);
  }
  void kindIconFollowsResize() {
    QFETCH(QString, kind);
    QFETCH(QRectF, icon);
    std::unique_ptr<TSmartButton> b = makeKind(kind);
    b->SetWidth(60);
    QCOMPARE(b->sbIconRect, icon);
  }

  // The back button's width is the caption's right edge plus 2. MeasureControl returns the text
  // width plus 44, rounded half to even, with the given height (17) passed through.
  void backButtonWidthFollowsCaption() {
    TButtonBack b;
    QCOMPARE(b.SkinID(QStringLiteral("Icon"), QString()),
             QStringLiteral("buttons:button.navigate.back"));
    QCOMPARE(b.Caption.Color, 0xFFFFFFFFu);
    b.Caption.Text = QStringLiteral("Documents");
    b.Arrange();
    const double right = b.Caption.TextRect().right();
    QVERIFY(right > 40);
    // Width is a float, so the expected value passes through float before the comparison.
    QCOMPARE(double(b.Width()), double(float(right + 2)));
    QCOMPARE(b.MeasureControl(0, 17),
             QPoint(dizad::toolkit::roundHalfEven(b.Caption.TextRect().width() + 44), 17));
  }

  // Counts bright, nearly opaque pixels to the right of the arrow (x from 28) in the top 28 rows;
  // the white caption must account for more than 20 of them.
  void backButtonShowsItsCaption() {
    THostForm host;
    host.SetClientSize(160, 40);
    auto* b = new TButtonBack;
    b->Caption.Text = QStringLiteral("Documents");
    b->Arrange();
    b->SetParent(host.Root());
    const QImage image = host.RenderToImage();
    int white = 0;
    for (int y = 0; y < 28; ++y)
      for (int x = 28; x < int(b->Width()); ++x)
        if (qAlpha(image.pixel(x, y)) > 200 && qRed(image.pixel(x, y)) > 200) ++white;
    QVERIFY(white > 20);
  }

  // Each left press flips the group through SetCollapsed and repaints once, so two presses give
  // two writes.
  void collapseButtonTogglesItsGroup() {
    TCounting<TButtonGroupCollapse> b;
    b.MouseDown(TMouseButton::Left, 0, 3, 3);  // no group: nothing to do
    TGroup group;
    b.bGroupData = &group;
    b.Repaints = 0;
    b.MouseDown(TMouseButton::Left, 0, 3, 3);
    QVERIFY(group.FCollapsed);
    QCOMPARE(b.Repaints, 1);
    b.MouseDown(TMouseButton::Left, 0, 3, 3);
    QVERIFY(!group.FCollapsed);
    QCOMPARE(group.Writes, 2);
  }

  // --- painting ------------------------------------------------------------------------------

  void initTestCase() { FSkin = std::make_unique<dizad::test::TDefaultSkinScope>(); }
  // Destroying the scope after the last test restores the previous SmartSkin and AppDir.
  void cleanupTestCase() { FSkin.reset(); }

  // inHot lies on the background away from the icon and texts, inSub lies inside the menu area
  // (260..300), and inIcon lies inside the icon rectangle.
  void paintingOrder() {
    THostForm host;
    host.SetClientSize(320, 80);
    auto* b = new TSmartButton;
    b->sbStyle = bsMenu;
    b->SetBounds(0, 0, 300, 60);
    b->SetParent(host.Root());
    // inIcon lies on one of the four squares of the "Thumb" picture.
    const QPointF inHot(150, 55), inSub(275, 5), inIcon(16, 16);
    QImage normal = host.RenderToImage();
    QCOMPARE(qAlpha(pixel(normal, inHot)), 0);  // nothing behind a normal button
    b->MouseEnter(b);
    QImage hot = host.RenderToImage();
    QVERIFY(qAlpha(pixel(hot, inHot)) > 0);           // hot background
    QVERIFY(pixel(hot, inSub) != pixel(hot, inHot));  // sub area over it
    // The press at (100,30) falls outside the sub-menu area.
    b->MouseDown(TMouseButton::Left, 0, 100, 30);
    QImage pressed = host.RenderToImage();
    // While held, neither the hot background nor the sub-menu area is drawn.
    QCOMPARE(qAlpha(pixel(pressed, inHot)), 0);  // held down: no hot background
    QCOMPARE(qAlpha(pixel(pressed, inSub)), 0);
    b->MouseUp(TMouseButton::Left, 0, 100, 30);
    // A skin icon, then the file's icon over it.
    SetListValue(b->sbSkinID, QStringLiteral("Icon"), QStringLiteral("Icons:Thumb"));
    QImage skinIcon = host.RenderToImage();
    QVERIFY(pixel(skinIcon, inIcon) != pixel(hot, inIcon));
    // Once the file icon is marked loaded, it is drawn over the skin icon, so the probe reads pure
    // red.
    b->sbIcon.SetSize(32, 32);
    b->sbIcon.Clear(0xFFFF0000);
    b->sbIconLoaded = true;
    QImage fileIcon = host.RenderToImage();
    QCOMPARE(pixel(fileIcon, inIcon), 0xFFFF0000u);
  }

  void kindPainting_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("hot");
    QTest::addColumn<QPointF>("probe");
    QTest::addColumn<bool>("painted");
    // The search button lays the light tab over its whole rectangle.
    QTest::newRow("search corner") << "search" << false << QPointF(38, 14) << true;
    // The menu-back button lights its background only while hot.
    QTest::newRow("menu back normal") << "menuback" << false << QPointF(1, 26) << false;
    QTest::newRow("menu back hot") << "menuback" << true << QPointF(1, 26) << true;
    QTest::newRow("collapse without group") << "collapse" << false << QPointF(12, 12) << false;
  }
  void kindPainting() {
    QFETCH(QString, kind);
    QFETCH(bool, hot);
    QFETCH(QPointF, probe);
    QFETCH(bool, painted);
    THostForm host;
    host.SetClientSize(60, 40);
    // Released from the unique_ptr so the test does not delete it; it stays in the host's control
    // tree.
    TSmartButton* b = makeKind(kind).release();
    b->SetParent(host.Root());
    if (hot) b->MouseEnter(b);
    const QImage image = host.RenderToImage();
    QCOMPARE(qAlpha(pixel(image, probe)) > 0, painted);
  }

  // Expanded, expanded while hot, and collapsed each render differently. The group state is set
  // directly, so no press is needed.
  void collapseButtonPicturesDiffer() {
    THostForm host;
    host.SetClientSize(40, 40);
    auto* b = new TButtonGroupCollapse;
    TGroup group;
    b->bGroupData = &group;
    b->SetParent(host.Root());
    const QImage expanded = host.RenderToImage();
    b->MouseEnter(b);
    const QImage expandedHot = host.RenderToImage();
    b->MouseLeave(b);
    group.FCollapsed = true;
    const QImage collapsed = host.RenderToImage();
    QVERIFY(expanded != expandedHot);
    QVERIFY(expanded != collapsed);
    // At least one of the two probe points inside the expanded picture must be painted.
    QVERIFY(qAlpha(pixel(expanded, QPointF(12, 12))) > 0 ||
            qAlpha(pixel(expanded, QPointF(12, 8))) > 0);
  }

 private:
  std::unique_ptr<dizad::test::TDefaultSkinScope> FSkin;

  // Any name it does not recognise, "menuback" included, gives the menu-back button.
  static std::unique_ptr<TSmartButton> makeKind(const QString& kind) {
    if (kind == QLatin1String("back")) return std::make_unique<TButtonBack>();
    if (kind == QLatin1String("forward")) return std::make_unique<TButtonForward>();
    if (kind == QLatin1String("collapse")) return std::make_unique<TButtonGroupCollapse>();
    if (kind == QLatin1String("cloud")) return std::make_unique<TButtonGoogleDrive>();
    if (kind == QLatin1String("favorites")) return std::make_unique<TButtonFavorites>();
    if (kind == QLatin1String("menu")) return std::make_unique<TButtonMenu>();
    if (kind == QLatin1String("search")) return std::make_unique<TButtonSearch>();
    return std::make_unique<TButtonMenuBack>();
  }
};

// Registers the class during static initialisation, so that main() finds it in the registry.
DIZAD_TEST(TestSmartButton)
#include "tst_smartbutton.moc"
