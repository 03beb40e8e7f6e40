#include "pointer.h"
#include "testregistry.h"

#include "app/globals.h"
#include "app/mainwindow.h"
#include "chrome/noticearea.h"
#include "chrome/pathbar.h"
#include "chrome/tabbar.h"
#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/bitmap.h"
#include "toolkit/canvas.h"
#include "toolkit/notice.h"
#include "toolkit/rounding.h"
#include "view/dataholder.h"
#include "view/explorer.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

// The main window built offscreen: its creation order, layout and shape.
class TestMainWindow : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The main window publishes the skin while it lives and frees it with itself.
  void mainWindowOwnsTheSkin() {
    QVERIFY(SmartSkin == nullptr);
    {
      app::TZR_Main window;
      QVERIFY(SmartSkin != nullptr);
      QVERIFY(SmartSkin->FindData(QStringLiteral("TabBar"), QStringLiteral("TabBar.Back")));
    }
    QVERIFY(SmartSkin == nullptr);
  }

  // The window opens in the free area of its screen: its own size when
  // there is room, cut to the area otherwise (a small screen, or one at
  // scale 2), and centred in it.
  void firstGeometryFitsTheScreen_data() {
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("window");
    QTest::newRow("desktop") << QRect(0, 0, 1600, 1000) << QRect(207, 173, 1185, 654);
    QTest::newRow("with a panel") << QRect(0, 32, 1920, 1048) << QRect(367, 229, 1185, 654);
    QTest::newRow("exactly") << QRect(0, 0, 1185, 654) << QRect(0, 0, 1185, 654);
    QTest::newRow("scale 2 on 1600 x 1000") << QRect(0, 0, 800, 500) << QRect(0, 0, 800, 500);
    QTest::newRow("narrow") << QRect(0, 0, 1024, 768) << QRect(0, 57, 1024, 654);
    QTest::newRow("second screen") << QRect(1600, 0, 683, 384) << QRect(1600, 0, 683, 384);
  }
  void firstGeometryFitsTheScreen() {
    QFETCH(QRect, available);
    QFETCH(QRect, window);
    QCOMPARE(app::TZR_Main::FirstGeometry(available), window);
  }

  // A saved place comes back inside the free area: as it was when it fits,
  // cut and moved the least otherwise (the screen got smaller, or its scale
  // larger, since the window was closed).
  void fitGeometryBringsASavedPlaceInside_data() {
    QTest::addColumn<QRect>("saved");
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QRect>("window");
    QTest::newRow("fits") << QRect(30, 40, 900, 600) << QRect(0, 0, 1600, 1000)
                          << QRect(30, 40, 900, 600);
    QTest::newRow("scale 2 since")
        << QRect(207, 173, 1185, 654) << QRect(0, 0, 1200, 800) << QRect(15, 146, 1185, 654);
    QTest::newRow("larger than the screen")
        << QRect(100, 50, 1600, 1000) << QRect(0, 32, 1366, 736) << QRect(0, 32, 1366, 736);
    QTest::newRow("above and left")
        << QRect(-300, -40, 800, 500) << QRect(0, 32, 1600, 968) << QRect(0, 32, 800, 500);
    QTest::newRow("second screen")
        << QRect(3000, 900, 800, 500) << QRect(1600, 0, 1920, 1080) << QRect(2720, 580, 800, 500);
  }
  void fitGeometryBringsASavedPlaceInside() {
    QFETCH(QRect, saved);
    QFETCH(QRect, available);
    QFETCH(QRect, window);
    QCOMPARE(app::TZR_Main::FitGeometry(saved, available), window);
  }

  // Created on this screen, the window lies inside its free area, centred.
  void opensInsideTheScreen() {
    app::TZR_Main window;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QVERIFY2(area.contains(QRect(window.pos(), window.size())),
             qPrintable(QStringLiteral("%1,%2 %3x%4 on %5x%6")
                            .arg(window.x())
                            .arg(window.y())
                            .arg(window.width())
                            .arg(window.height())
                            .arg(area.width())
                            .arg(area.height())));
    QCOMPARE(window.Root()->Width(), float(window.width()));
  }

  void createsTheVisibleSystemInOrder() {
    app::TZR_Main window;
    QCOMPARE(ZR_Main, &window);
    QVERIFY(MainReady);
    QVERIFY(!window.zrFormDragging);
    QVERIFY(Explorer && TabBar && PathBar);
    QCOMPARE(window.size(), QSize(1185, 654));
    // The title names the active tab's folder, for task bars and switchers.
    QCOMPARE(window.windowTitle(), QStringLiteral("Durov Udero \u2014 Dizad"));
    QCOMPARE(app::TZR_Main::TitleFor(QString()), app::TZR_Main::Caption());
    QCOMPARE(window.minimumSize(), QSize(app::TZR_Main::MinWidth, app::TZR_Main::MinHeight));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);

    // Tab bar takes the top 67, path bar the bottom 39, the explorer the rest,
    // although the explorer was created first.
    QCOMPARE(TabBar->BoundsRect(), QRectF(0, 0, 1185, 67));
    QCOMPARE(PathBar->BoundsRect(), QRectF(0, 654 - 39, 1185, 39));
    QCOMPARE(Explorer->BoundsRect(), QRectF(0, 67, 1185, 654 - 67 - 39));
    // The diagnostic panel lies on top and is never shown.
    QCOMPARE(window.Root()->Children().back(), window.Panel1);
    QVERIFY(!window.Panel1->Visible());

    // The first tab always shows the drive overview.
    QCOMPARE(Explorer->TabPaths(), QStringList({QStringLiteral("QDrive:\\")}));
    QCOMPARE(Explorer->ActiveTab(), 0);
  }

  // Notices raised while the program starts, before the window exists,
  // show in its notice area, which lies over the folder area; once the
  // window is gone, a notice reaches nothing that went with it.
  void startUpNoticesShowInTheWindow() {
    const QString text = QStringLiteral("Cannot open \"start-%1\"").arg(quintptr(this));
    toolkit::ShowNotice(text, toolkit::TNoticeKind::Error);
    {
      app::TZR_Main window;
      chrome::TNoticeArea* area = window.zrNoticeArea;
      QVERIFY(area);
      QCOMPARE(area->BoundsRect(), Explorer->BoundsRect());
      QVERIFY(window.Root()->IndexOfChild(area) > window.Root()->IndexOfChild(Explorer));
      QStringList shown;
      for (const chrome::TNoticeCard* card : area->Shown()) shown << card->Text();
      QVERIFY2(shown.contains(text), qPrintable(shown.join(u'|')));
      toolkit::ShowNotice(QStringLiteral("while shown"), toolkit::TNoticeKind::Info);
      QCOMPARE(area->Shown().back()->Text(), QStringLiteral("while shown"));
    }
    toolkit::ShowNotice(QStringLiteral("after the window"), toolkit::TNoticeKind::Info);
  }

  // One tab per start path in the order given, the first one active; the
  // drive overview only when there is none.
  void opensOneTabPerStartPath() {
    const QStringList paths = {QStringLiteral("/tmp"), QStringLiteral("sftp://host/"),
                               QStringLiteral("/")};
    app::TZR_Main window(paths);
    QCOMPARE(Explorer->TabPaths(), paths);
    QCOMPARE(Explorer->ActiveTab(), 0);
  }

  // The path bar shows home at once and the drives once the window has
  // painted: the first look at the volume monitors does not hold up the
  // window's appearance.
  void drivesJoinThePathBarAfterTheFirstPaint() {
    QTemporaryDir dir;
    app::TZR_Main window(QStringList{dir.path()});
    QCOMPARE(PathBar->pbDrivesList.size(), size_t(1));
    QVERIFY(PathBar->pbDrivesList.front()->dbHome);
    window.show();
    QTRY_VERIFY(PathBar->pbDrivesList.size() > 1);
    QCOMPARE(PathBar->pbDrivesList.at(1)->dbPath, QStringLiteral("/"));
  }

  // The mouse's side buttons and Alt+Left/Right step the active tab's
  // history, wherever the pointer is; over the tab bar the press does not
  // start a window drag as a left press would.
  void backAndForwardInputStepsTheExplorer() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    const QString inner = dir.path() + QStringLiteral("/inner");
    app::TZR_Main window(QStringList{dir.path()});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto current = [] {
      view::TDataHolder* holder = nullptr;
      return Explorer->ActiveHolder(holder) ? holder->CurrentPath() : QString();
    };
    QVERIFY(Explorer->GotoPath(inner, false));
    QCOMPARE(current(), inner);
    const QPoint overTabBar(600, 30), overFolder(600, 300);
    QTest::mouseClick(&window, Qt::BackButton, {}, overTabBar);
    QVERIFY(!window.zrFormDragging);
    QCOMPARE(current(), dir.path());
    QTest::mouseClick(&window, Qt::ForwardButton, {}, overFolder);
    QCOMPARE(current(), inner);
    QTest::keyClick(&window, Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(current(), dir.path());
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(current(), inner);
    // Forward at the end of the history stays.
    QTest::keyClick(&window, Qt::Key_Right, Qt::AltModifier);
    QCOMPARE(current(), inner);
  }

  void appPathFollowsWorkingDirectoryAtCreation() {
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir.path());
    {
      app::TZR_Main window;
      QCOMPARE(core::ExpandVirtualPath(QStringLiteral("AppPath:\\a.log")),
               QDir(dir.path()).canonicalPath() + QStringLiteral("/a.log"));
    }
    QDir::setCurrent(before);
  }

  void referencesClearedWhenWindowGoes() {
    { app::TZR_Main window; }
    QVERIFY(ZR_Main == nullptr);
    QVERIFY(Explorer == nullptr && TabBar == nullptr && PathBar == nullptr);
    QVERIFY(!MainReady);
  }

  void roundedRegionRebuiltOnResize() {
    app::TZR_Main window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto check = [&](int w, int h) {
      const QRegion r = window.MyRgn;
      QVERIFY(!r.contains(QPoint(0, 0)));
      QVERIFY(!r.contains(QPoint(w - 1, 0)));
      QVERIFY(!r.contains(QPoint(0, h - 1)));
      QVERIFY(!r.contains(QPoint(w - 1, h - 1)));
      QVERIFY(r.contains(QPoint(3, 3)));
      QVERIFY(r.contains(QPoint(w / 2, 0)));
      QVERIFY(r.contains(QPoint(0, h / 2)));
      QVERIFY(r.contains(QPoint(w - 4, h - 4)));
      QCOMPARE(r.boundingRect(), QRect(0, 0, w, h));
    };
    check(1185, 654);
    window.resize(800, 500);
    check(800, 500);
    QCOMPARE(PathBar->BoundsRect(), QRectF(0, 500 - 39, 800, 39));
  }

  // The bars are drawn from the skin: the window shows there exactly what the
  // skin draws for the bar's background (and, on the tab bar, the word mark).
  void barsAreDrawnFromTheSkin() {
    app::TZR_Main window;
    QVERIFY(SmartSkin->FindData(QStringLiteral("TabBar"), QStringLiteral("Logo.Top")));
    const QImage shown = window.RenderToImage();
    const int width = shown.width();
    auto expected = [&](const QString& group, const QString& back, bool logo, int height) {
      toolkit::TBitmap bitmap(width, height);
      bitmap.Clear(0);
      toolkit::TCanvas& canvas = bitmap.Canvas();
      canvas.BeginScene();
      SmartSkin->Draw(group, back, canvas, QRectF(0, 0, width, height));
      if (logo)
        SmartSkin->Draw(group, QStringLiteral("Logo.Top"), canvas,
                        QRectF(QPointF(5, 5), QPointF(177, 33)));
      canvas.EndScene();
      return bitmap.Image();
    };
    // The rounded corners are cut by the window's region; compare the rest.
    // Tabs and buttons lie on the tab bar: compare the row above the tabs,
    // left of the window's buttons.
    auto differs = [&](const QImage& want, int top, int rows = -1, int right = -1) {
      int bad = 0;
      if (rows < 0) rows = want.height();
      if (right < 0) right = width - 8;
      for (int y = 0; y < rows; ++y)
        for (int x = 8; x < right; ++x) {
          const QRgb a = shown.pixel(x, top + y), b = want.pixel(x, y);
          if (qAbs(qRed(a) - qRed(b)) > 2 || qAbs(qGreen(a) - qGreen(b)) > 2 ||
              qAbs(qBlue(a) - qBlue(b)) > 2)
            ++bad;
        }
      return bad;
    };
    const QImage tabBar =
        expected(QStringLiteral("TabBar"), QStringLiteral("TabBar.Back"), true, 67);
    const int buttonsLeft = int(TabBar->ButtonMinimize->Position().x());
    QCOMPARE(differs(tabBar, 0, 67 - 28, buttonsLeft), 0);
    // The word mark is really there: it is not the plain bar.
    QVERIFY(differs(expected(QStringLiteral("TabBar"), QStringLiteral("TabBar.Back"), false, 67), 0,
                    67 - 28, buttonsLeft) > 100);
    // The path bar's buttons and breadcrumb lie from 5 to 34: its own
    // background shows above and below them.
    const int pathTop = shown.height() - 39;
    const QImage pathBar =
        expected(QStringLiteral("PathBar"), QStringLiteral("PathBar.Back"), false, 39);
    QCOMPARE(differs(pathBar.copy(0, 0, width, 5), pathTop), 0);
    QCOMPARE(differs(pathBar.copy(0, 34, width, 5), pathTop + 34), 0);
  }

  // On a screen of ratio 1.5 or 2 the window renders at that many pixels per
  // unit with the same layout, and its pictures are made for the screen: the
  // tab bar (a nine-slice frame with the word mark on it) equals its pictures
  // rasterised directly at the device size. The 1x rendering stretched to
  // the same size, what a user saw before, does not.
  void wordMarkAndFrameAreSharpAtRatio_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
  }
  void wordMarkAndFrameAreSharpAtRatio() {
    QFETCH(qreal, ratio);
    app::TZR_Main window;
    const QImage shown = window.RenderToImage(QRect(), ratio);
    auto device = [ratio](double logical) { return toolkit::roundHalfEven(logical * ratio); };
    QCOMPARE(shown.size(), QSize(device(1185), device(654)));
    QCOMPARE(shown.devicePixelRatio(), ratio);
    // Layout is logical and the same as at 1x.
    QCOMPARE(window.size(), QSize(1185, 654));
    QCOMPARE(TabBar->BoundsRect(), QRectF(0, 0, 1185, 67));
    QCOMPARE(PathBar->BoundsRect(), QRectF(0, 654 - 39, 1185, 39));
    QCOMPARE(Explorer->BoundsRect(), QRectF(0, 67, 1185, 654 - 67 - 39));

    // The tab bar as its pictures give it at device size: every column of
    // the background is the middle column of tabbar-back.svg (its centre
    // piece stretches only sideways), the word mark lies on it one to one.
    auto read = [](const QString& name, QSize size) {
      QImageReader reader(test::sourceDir() + QStringLiteral("/Data/Theme/") + name);
      reader.setScaledSize(size);
      return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    };
    const QImage back = read(QStringLiteral("tabbar-back.svg"), {device(32), device(67)});
    const QImage logo = read(QStringLiteral("logo.svg"), {device(172), device(28)});
    QImage want(shown.width(), device(67), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < want.height(); ++y)
      for (int x = 0; x < want.width(); ++x) want.setPixel(x, y, back.pixel(back.width() / 2, y));
    {
      QPainter p(&want);
      p.drawImage(device(5), device(5), logo);
    }
    // Away from the left and right one-unit edge pieces, above the tabs.
    auto worst = [&](const QImage& image) {
      const QImage got = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
      int w = 0;
      for (int y = 0; y < device(67 - 28); ++y)
        for (int x = device(2); x < device(400); ++x) {
          const QRgb a = got.pixel(x, y), b = want.pixel(x, y);
          w = std::max(
              {w, qAbs(qRed(a) - qRed(b)), qAbs(qGreen(a) - qGreen(b)), qAbs(qBlue(a) - qBlue(b))});
        }
      return w;
    };
    QVERIFY2(worst(shown) <= 3, qPrintable(QString::number(worst(shown))));
    const QImage stretched = window.RenderToImage().scaled(shown.size(), Qt::IgnoreAspectRatio,
                                                           Qt::SmoothTransformation);
    QVERIFY2(worst(stretched) > 40, qPrintable(QString::number(worst(stretched))));
  }

  void doubleClickOnTabBarTogglesMaximised() {
    app::TZR_Main window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TabBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft | toolkit::ssDouble, 300, 20);
    QTRY_VERIFY(window.IsMaximized());
    TabBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft | toolkit::ssDouble, 300, 20);
    QTRY_VERIFY(!window.IsMaximized());
  }

  void dragFlagFollowsPressReleaseAndLeave() {
    app::TZR_Main window;
    TabBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 300, 20);
    QVERIFY(window.zrFormDragging);
    TabBar->MouseUp(toolkit::TMouseButton::Left, 0, 300, 20);
    QVERIFY(!window.zrFormDragging);
    TabBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 300, 20);
    TabBar->MouseLeave(TabBar);
    QVERIFY(!window.zrFormDragging);
    // A move without the button held (the release went to the window
    // manager during a system drag) does not start another drag.
    TabBar->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 300, 20);
    TabBar->MouseMove(0, 310, 20);
    QVERIFY(!window.zrFormDragging);
  }

  // The tab bar follows the explorer from the first tab on, and the title
  // follows the active tab's folder.
  void tabBarAndTitleFollowTheTabs() {
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("inner")));
    app::TZR_Main window;
    QCOMPARE(TabBar->TabCount(), 2);
    QCOMPARE(TabBar->GetTabData(1)->Caption(), QStringLiteral("Durov Udero"));
    QCOMPARE(TabBar->GetTabData(1)->tdState, chrome::tsActive);
    QCOMPARE(TabBar->GetTabData(1)->Position(), QPointF(31, 67 - 26));
    view::TDataHolder* second = Explorer->TabAdd(dir.path() + QStringLiteral("/inner"), true);
    QCOMPARE(TabBar->TabCount(), 3);
    QCOMPARE(window.windowTitle(), QStringLiteral("inner \u2014 Dizad"));
    QVERIFY(Explorer->GotoPath(dir.path(), false));
    QCOMPARE(window.windowTitle(),
             QFileInfo(dir.path()).fileName() + QStringLiteral(" \u2014 Dizad"));
    Explorer->TabActivate(Explorer->HolderManager->HolderGet(0));
    QCOMPARE(window.windowTitle(), QStringLiteral("Durov Udero \u2014 Dizad"));
    Explorer->TabRemove(second);
    QCOMPARE(TabBar->TabCount(), 2);
  }

  // At its smallest the window still holds the tab bar's word mark, its
  // buttons and a few tabs side by side, none over another.
  void minimumSizeKeepsTheTabBarApart() {
    app::TZR_Main window;
    window.SetClientSize(app::TZR_Main::MinWidth, app::TZR_Main::MinHeight);
    for (int i = 0; i < 3; ++i) Explorer->TabAdd(core::kQDrivePath, true);
    QList<QRectF> parts = {QRectF(QPointF(5, 5), QPointF(177, 33))};  // the word mark
    for (const toolkit::TControl* child : TabBar->Children())
      if (child->Visible()) parts << child->BoundsRect();
    QCOMPARE(parts.size(), 1 + 6 + TabBar->TabCount());
    for (int a = 0; a < parts.size(); ++a) {
      QVERIFY(parts[a].width() >= 26);
      QVERIFY(parts[a].right() <= app::TZR_Main::MinWidth);
      for (int b = a + 1; b < parts.size(); ++b)
        QVERIFY2(!parts[a].intersects(parts[b]), qPrintable(QStringLiteral("%1 %2").arg(a).arg(b)));
    }
  }

  // A left press on the window's edge band resizes the window (here by hand:
  // there is no window manager), never below its minimum; the tree does not
  // see that press. The band shows the matching cursor.
  void edgesResizeTheWindow_data() {
    QTest::addColumn<QPoint>("press");
    QTest::addColumn<QPoint>("move");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("cursor");
    QTest::newRow("right") << QPoint(1183, 300) << QPoint(60, 40) << QSize(1245, 654)
                           << int(Qt::SizeHorCursor);
    QTest::newRow("bottom") << QPoint(600, 652) << QPoint(10, -50) << QSize(1185, 604)
                            << int(Qt::SizeVerCursor);
    QTest::newRow("bottom right corner")
        << QPoint(1180, 653) << QPoint(-100, 20) << QSize(1085, 674) << int(Qt::SizeFDiagCursor);
    QTest::newRow("left, to the minimum")
        << QPoint(1, 300) << QPoint(900, 0) << QSize(app::TZR_Main::MinWidth, 654)
        << int(Qt::SizeHorCursor);
    QTest::newRow("top on the tab bar")
        << QPoint(300, 1) << QPoint(0, 30) << QSize(1185, 624) << int(Qt::SizeVerCursor);
  }
  void edgesResizeTheWindow() {
    QFETCH(QPoint, press);
    QFETCH(QPoint, move);
    QFETCH(QSize, size);
    QFETCH(int, cursor);
    app::TZR_Main window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.size(), QSize(1185, 654));
    test::moveTo(&window, press);
    QCOMPARE(int(window.cursor().shape()), cursor);
    test::pressAt(&window, press);
    QVERIFY(!window.zrFormDragging);
    test::moveTo(&window, press + move, Qt::LeftButton);
    test::releaseAt(&window, press + move);
    QTRY_COMPARE(window.size(), size);
    test::moveTo(&window, QPoint(600, 300));
    QCOMPARE(window.cursor().shape(), Qt::ArrowCursor);
    // Maximised, the edges are the folders' again.
    window.SetMaximized(true);
    QCOMPARE(window.EdgesAt(QPointF(1, 300)), Qt::Edges());
  }
};

DIZAD_TEST(TestMainWindow)
#include "tst_mainwindow.moc"
