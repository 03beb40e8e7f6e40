#include "testregistry.h"

#include "app/desktoplink.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "toolkit/notice.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace dizad;

// The window answers the desktop: a second start's locations and "Show in
// folder" open tabs with the files selected and in view; background tabs
// rest until shown; the window's place and tabs are saved when it goes.
class TestDesktopLink : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;
  QString FMany;   // 200 files
  QString FOther;  // one file

  static QString uri(const QString& Path) { return QUrl::fromLocalFile(Path).toString(); }

  static QStringList selectedNames(view::TVirtualFolder* Folder) {
    QStringList names;
    for (int i = 0; i < Folder->vfItems.Count(); ++i) {
      auto* item = static_cast<view::TItemData*>(Folder->vfItems.GetControl(i));
      if (item->State() == view::isSel || item->State() == view::isHotSel)
        names.append(item->FileName());
    }
    names.sort();
    return names;
  }

  static view::TVirtualFolder* activeFolder() {
    return Explorer ? Explorer->ActiveFolder() : nullptr;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    FMany = FDir.filePath(QStringLiteral("many"));
    FOther = FDir.filePath(QStringLiteral("other"));
    QVERIFY(QDir().mkpath(FMany));
    QVERIFY(QDir().mkpath(FOther));
    for (int i = 0; i < 200; ++i) {
      QFile f(FMany + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QFile f(FOther + QStringLiteral("/x.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
  }

  // One tab per folder; the files selected, the first one in view; asked
  // again, the tab that shows the folder is reused.
  void showItemsSelectsInOneTabPerFolder() {
    app::TZR_Main window;
    window.ConnectDesktop(nullptr, QString());
    window.zrDesktop->Request(
        app::TShowKind::Items,
        {uri(FMany + QStringLiteral("/f190.txt")), uri(FOther + QStringLiteral("/x.txt")),
         uri(FMany + QStringLiteral("/f191.txt"))},
        QString());
    QCOMPARE(Explorer->TabPaths(), QStringList({QStringLiteral("QDrive:\\"), FMany, FOther}));
    QCOMPARE(Explorer->ActiveTab(), 1);
    QTRY_VERIFY(activeFolder()->Loaded() && !activeFolder()->vfWorking);
    view::TVirtualFolder* folder = activeFolder();
    QTRY_COMPARE(selectedNames(folder),
                 QStringList({QStringLiteral("f190.txt"), QStringLiteral("f191.txt")}));
    // In view: the item lies inside the folder's visible height.
    view::TItemData* item = folder->Item_Find(QStringLiteral("f190.txt"));
    const QPointF top = folder->AbsoluteToLocal(item->LocalToAbsolute(QPointF(0, 0)));
    QVERIFY2(folder->vfScrollPos > 0, "a file far down scrolls the folder");
    QVERIFY2(top.y() >= 0 && top.y() + item->Height() <= folder->Height(),
             qPrintable(QStringLiteral("item at %1 of %2").arg(top.y()).arg(folder->Height())));

    // The other folder's file is selected when its tab is shown.
    window.zrDesktop->Request(app::TShowKind::Items, {uri(FOther + QStringLiteral("/x.txt"))},
                              QString());
    QCOMPARE(Explorer->TabPaths().size(), 3);
    QCOMPARE(Explorer->ActiveTab(), 2);
    QTRY_COMPARE(selectedNames(activeFolder()), QStringList({QStringLiteral("x.txt")}));

    // ShowFolders shows the folder and selects nothing new.
    window.zrDesktop->Request(app::TShowKind::Folders, {uri(FMany)}, QString());
    QCOMPARE(Explorer->TabPaths().size(), 3);
    QCOMPARE(Explorer->ActiveTab(), 1);
  }

  // A second start's locations: a tab each, in order, the first shown; a
  // file opens its folder with it selected; what cannot be opened is told.
  void openAddsTabs() {
    app::TZR_Main window;
    window.ConnectDesktop(nullptr, QString());
    const QString gone = FDir.filePath(QStringLiteral("gone-%1")).arg(quintptr(this));
    window.zrDesktop->Request(app::TShowKind::Open,
                              {uri(FOther + QStringLiteral("/x.txt")), gone, FMany}, QString());
    QCOMPARE(Explorer->TabPaths(), QStringList({QStringLiteral("QDrive:\\"), FOther, FMany}));
    QCOMPARE(Explorer->ActiveTab(), 1);
    QTRY_COMPARE(selectedNames(activeFolder()), QStringList({QStringLiteral("x.txt")}));
    bool told = false;
    for (const QString& line : toolkit::NoticeHistory()) told = told || line.contains(gone);
    QVERIFY(told);
  }

  // "dizad FILE...": each file is selected in its folder's tab, also when
  // a path before it opened no tab and when its tab is shown later.
  void filesNamedAtStartAreSelected() {
    app::TZR_Main window({FOther, FMany});
    window.ConnectDesktop(nullptr, QString());
    window.zrDesktop->RevealAtStart(
        {FOther, FDir.filePath(QStringLiteral("gone")), FMany},
        {QStringLiteral("x.txt"), QStringLiteral("y.txt"), QStringLiteral("f150.txt")});
    QTRY_COMPARE(selectedNames(activeFolder()), QStringList({QStringLiteral("x.txt")}));
    Explorer->TabActivate(Explorer->HolderManager->HolderGet(1));
    QTRY_COMPARE(selectedNames(activeFolder()), QStringList({QStringLiteral("f150.txt")}));
  }

  // A tab opened in the background lists nothing until it is shown.
  void backgroundTabRestsUntilShown() {
    app::TZR_Main window;
    view::TDataHolder* holder = Explorer->TabAdd(FMany, false);
    QVERIFY(holder && holder->dhFolder);
    // Never opened: still waiting for its first listing.
    QVERIFY(holder->dhFolder->vfChanged);
    QVERIFY(holder->dhFolder->vfItems.Count() == 0);
    Explorer->TabActivate(holder);
    QTRY_VERIFY(holder->dhFolder->Loaded() && !holder->dhFolder->vfWorking);
    QCOMPARE(holder->dhFolder->vfItems.Count(), 200);
  }

  // Closing the window writes its place and tabs; the next start gets them.
  void sessionSavedWhenTheWindowGoes() {
    const QString file = FDir.filePath(QStringLiteral("config/session.ini"));
    {
      app::TZR_Main window({FMany, FOther});
      window.ConnectDesktop(nullptr, file);
      window.SetClientSize(900, 600);
      window.move(30, 40);
      Explorer->TabActivate(Explorer->HolderManager->HolderGet(1));
    }
    app::TSession session;
    QVERIFY(app::ReadSession(file, session));
    QCOMPARE(session.Tabs, QStringList({FMany, FOther}));
    QCOMPARE(session.Active, 1);
    QCOMPARE(session.Geometry.size(), QSize(900, 600));
    QCOMPARE(session.Geometry.topLeft(), QPoint(30, 40));

    app::TZR_Main again(session.Tabs, session.Active);
    again.ConnectDesktop(nullptr, QString());
    again.zrDesktop->RestoreWindow(session);
    QCOMPARE(again.size(), QSize(900, 600));
    QCOMPARE(again.pos(), QPoint(30, 40));
    QCOMPARE(Explorer->TabPaths(), session.Tabs);
    QCOMPARE(Explorer->ActiveTab(), 1);
    // Only the tab shown is read; the first rests until it is shown.
    QVERIFY(Explorer->HolderManager->HolderGet(0)->dhFolder->vfChanged);
    QVERIFY(!Explorer->HolderManager->HolderGet(1)->dhFolder->vfChanged);
  }

  // A place that hangs over the screen's edge comes back inside it.
  void placePartlyOffTheScreenComesInside() {
    app::TZR_Main window;
    window.ConnectDesktop(nullptr, QString());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    app::TSession session;
    session.Geometry = QRect(area.right() - 200, area.top() + 10, app::TZR_Main::MinWidth + 50,
                             app::TZR_Main::MinHeight + 50);
    window.zrDesktop->RestoreWindow(session);
    QCOMPARE(window.size(), session.Geometry.size());
    QVERIFY2(area.contains(QRect(window.pos(), window.size())),
             qPrintable(QStringLiteral("%1,%2 in %3,%4 %5x%6")
                            .arg(window.x())
                            .arg(window.y())
                            .arg(area.x())
                            .arg(area.y())
                            .arg(area.width())
                            .arg(area.height())));
  }

  // A place on a screen that is not there any more is not used.
  void placeOffEveryScreenIsIgnored() {
    app::TZR_Main window;
    window.ConnectDesktop(nullptr, QString());
    const QPoint before = window.pos();
    app::TSession session;
    session.Geometry = QRect(-20000, -20000, 800, 500);
    window.zrDesktop->RestoreWindow(session);
    QCOMPARE(window.pos(), before);
  }
};

DIZAD_TEST(TestDesktopLink)
#include "tst_desktoplink.moc"
