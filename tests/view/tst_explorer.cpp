#include "testregistry.h"
#include "viewfixture.h"

#include "skinscope.h"

#include "controls/smartbutton.h"
#include "core/virtualpath.h"
#include "tasks/smarttask.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "view/explorer.h"
#include "view/folderkinds.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

using namespace dizad;
using namespace dizad::view;
using toolkit::TControlRef;

using dizad::test::loaded;

// The explorer: tabs, their events for the chrome, navigation of the active
// tab and the tab cross-fade, on real directories.
class TestExplorer : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TDefaultSkinScope> FSkin;
  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<toolkit::THostForm> FHost;
  TExplorer* FExplorer = nullptr;  // owned by FHost's tree
  QStringList FEvents;
  toolkit::TConnections FLinks;

  QString dir(const QString& name) {
    const QString path = FDir->path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return QDir::cleanPath(path);
  }
  // The name a path is recorded under in FEvents.
  QString nameOf(const QString& path) const {
    return path.startsWith(FDir->path()) ? path.mid(FDir->path().size() + 1) : path;
  }
  QString nameOf(TDataHolder* holder) const { return nameOf(holder->CurrentPath()); }
  QStringList tabNames() const {
    QStringList names;
    for (const QString& p : FExplorer->TabPaths()) names.append(nameOf(p));
    return names;
  }
  TDataHolder* holder(int index) const { return FExplorer->HolderManager->HolderGet(index); }

 private Q_SLOTS:
  void init() {
    toolkit::LogMemo().Clear();
    FSkin = std::make_unique<test::TDefaultSkinScope>();
    FDir = std::make_unique<QTemporaryDir>();
    FHost = std::make_unique<toolkit::THostForm>();
    FHost->SetClientSize(400, 300);
    FExplorer = new TExplorer;
    FExplorer->SetParent(FHost->Root());
    FExplorer->SetAlign(toolkit::TAlign::Client);
    Explorer = FExplorer;
    FEvents.clear();
    FLinks.push_back(FExplorer->OnTabAdded.Connect(
        [this](TDataHolder* h) { FEvents << QStringLiteral("added ") + nameOf(h); }));
    FLinks.push_back(FExplorer->OnTabRemoved.Connect(
        [this](TDataHolder* h) { FEvents << QStringLiteral("removed ") + nameOf(h); }));
    FLinks.push_back(FExplorer->OnTabActivated.Connect(
        [this](TDataHolder* h) { FEvents << QStringLiteral("activated ") + nameOf(h); }));
    FLinks.push_back(FExplorer->OnTabCaptionChanged.Connect(
        [this](TDataHolder* h) { FEvents << QStringLiteral("changed ") + nameOf(h); }));
    FLinks.push_back(FExplorer->OnPathShown.Connect(
        [this](const QString& p) { FEvents << QStringLiteral("path ") + nameOf(p); }));
  }
  void cleanup() {
    FLinks.clear();
    Explorer = nullptr;
    FHost.reset();
    FExplorer = nullptr;
    FDir.reset();
    FSkin.reset();
  }

  // The registries are loaded, the holder manager fills the explorer under
  // the hidden type-ahead label, side menu and rubber band, and the history's state is
  // told on every step.
  void buildsItsPartsAndTellsTheHistory() {
    QVERIFY(!FExplorer->Extensions->Entries().empty());
    QVERIFY(!FExplorer->GroupManager->Groupings().empty());
    QVERIFY(FExplorer->IconCache != nullptr);
    QCOMPARE(FExplorer->ChildCount(), 4);
    QCOMPARE(FExplorer->Child(0), FExplorer->HolderManager);
    QCOMPARE(FExplorer->Child(1), FExplorer->TypeAheadLabel);
    QVERIFY(!FExplorer->TypeAheadLabel->Visible());
    QCOMPARE(FExplorer->Child(2), FExplorer->SmartMenu);
    QVERIFY(!FExplorer->SmartMenu->Visible());
    QCOMPARE(FExplorer->Child(3), FExplorer->SelectRect);
    QVERIFY(!FExplorer->SelectRect->Visible());
    QCOMPARE(FExplorer->HolderManager->BoundsRect(), QRectF(0, 0, 400, 300));

    QStringList history;
    toolkit::TConnection told = FExplorer->OnHistoryChanged.Connect([&](bool back, bool forward) {
      history << QString::fromLatin1(back ? "<" : "-") + QString::fromLatin1(forward ? ">" : "-");
    });
    FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    QVERIFY(FExplorer->GotoPath(dir(QStringLiteral("B")), false));
    FExplorer->GoBack();
    QCOMPARE(tabNames(), QStringList({QStringLiteral("A")}));
    QVERIFY(!FExplorer->CanGoBack() && FExplorer->CanGoForward());
    FExplorer->GoForward();
    QCOMPARE(tabNames(), QStringList({QStringLiteral("B")}));
    QVERIFY(FExplorer->CanGoBack() && !FExplorer->CanGoForward());
    // The new tab's first folder, B, back to A, forward to B.
    QCOMPARE(history.last(), QStringLiteral("<-"));
    QVERIFY(history.contains(QStringLiteral("->")));
    QCOMPARE(history.first(), QStringLiteral("--"));

    FHost.reset();
    QVERIFY(!told.Connected());
    QVERIFY(Explorer == nullptr);
  }

  // Without a tab, requests do nothing.
  // A tab on the root of another file system names it: the path has no
  // folder name to show.
  void rootOfAnotherFileSystemHasACaption_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<QString>("caption");
    QTest::newRow("trash") << "trash:///"
                           << "Trash";
    QTest::newRow("share root") << "sftp://nas/"
                                << "nas";
    QTest::newRow("device root") << "mtp:///"
                                 << "mtp";
    QTest::newRow("named folder") << "sftp://nas/photos"
                                  << "";
    QTest::newRow("trashed folder") << "trash:///old"
                                    << "";
  }
  void rootOfAnotherFileSystemHasACaption() {
    QFETCH(QString, uri);
    QFETCH(QString, caption);
    QCOMPARE(TPortableFolder::RootCaption(uri), caption);
  }

  void noTabNoNavigation() {
    QVERIFY(!FExplorer->GotoPath(dir(QStringLiteral("A")), false));
    FExplorer->GoBack();
    FExplorer->GoForward();
    FExplorer->ItemsDeselect();
    FExplorer->ScrollTo(100);
    QCOMPARE(FExplorer->SelCount(), 0);
    QCOMPARE(FExplorer->ActiveTab(), -1);
    QVERIFY(FEvents.isEmpty());
  }

  // A new tab is announced once it shows its folder: added, then activated
  // with its path; a background tab is only added and stays hidden; a tab on
  // a path that cannot be opened is not added at all.
  void tabAddAnnouncesTheTab() {
    TDataHolder* a = FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    QVERIFY(a != nullptr);
    QCOMPARE(FEvents, QStringList({QStringLiteral("added A"), QStringLiteral("activated A"),
                                   QStringLiteral("path A")}));
    QCOMPARE(FExplorer->ActiveTab(), 0);
    QVERIFY(a->Visible() && a->dhActive && a->dhFolder->Visible());

    FEvents.clear();
    TDataHolder* b = FExplorer->TabAdd(dir(QStringLiteral("B")), false);
    QVERIFY(b != nullptr);
    QCOMPARE(FEvents, QStringList({QStringLiteral("added B")}));
    QCOMPARE(FExplorer->ActiveTab(), 0);
    QVERIFY(!b->Visible() && a->Visible());

    FEvents.clear();
    toolkit::LogMemo().Clear();
    QVERIFY(FExplorer->TabAdd(FDir->path() + QStringLiteral("/gone"), true) == nullptr);
    QVERIFY(FEvents.isEmpty());
    QCOMPARE(tabNames(), QStringList({QStringLiteral("A"), QStringLiteral("B")}));
    QCOMPARE(FExplorer->ActiveTab(), 0);
    QVERIFY(a->Visible() && a->dhActive && !b->Visible());
    QCOMPARE(toolkit::LogMemo().Lines().size(), 1);
    QCOMPARE(FExplorer->HolderManager->HolderCount(), 2);
  }

  // The path bar hears of the active tab's folder only; a tab's caption
  // follows any navigation in it.
  void pathShownIsTheActiveTabs() {
    FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    TDataHolder* b = FExplorer->TabAdd(dir(QStringLiteral("B")), false);
    FEvents.clear();
    QVERIFY(FExplorer->GotoPath(dir(QStringLiteral("C")), true));
    QCOMPARE(FEvents, QStringList({QStringLiteral("changed C"), QStringLiteral("path C")}));
    FEvents.clear();
    QVERIFY(b->Path_GoTo(dir(QStringLiteral("D")), false));
    QCOMPARE(FEvents, QStringList({QStringLiteral("changed D")}));
    FEvents.clear();
    FExplorer->TabActivate(b);
    QCOMPARE(FEvents, QStringList({QStringLiteral("activated D"), QStringLiteral("path D")}));
    QCOMPARE(FExplorer->ActiveTab(), 1);
  }

  // Closing a tab: the active one hands over to its left neighbour (or the
  // new first tab); closing a background tab keeps the active one; closing
  // the only tab opens a new drive overview tab.
  void tabRemove_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("removed");
    QTest::addColumn<QStringList>("remaining");
    QTest::addColumn<QString>("activeAfter");
    QTest::newRow("only tab") << 1 << 0 << 0 << QStringList({core::kQDrivePath})
                              << core::kQDrivePath;
    const auto t = [](int n) { return QStringLiteral("T%1").arg(n); };
    QTest::newRow("second of three") << 3 << 1 << 1 << QStringList({t(0), t(2)}) << t(0);
    QTest::newRow("first of three") << 3 << 0 << 0 << QStringList({t(1), t(2)}) << t(1);
    QTest::newRow("last of three") << 3 << 2 << 2 << QStringList({t(0), t(1)}) << t(1);
    QTest::newRow("background tab") << 3 << 2 << 0 << QStringList({t(1), t(2)}) << t(2);
  }
  void tabRemove() {
    QFETCH(int, tabs);
    QFETCH(int, active);
    QFETCH(int, removed);
    QFETCH(QStringList, remaining);
    QFETCH(QString, activeAfter);
    for (int i = 0; i < tabs; ++i) FExplorer->TabAdd(dir(QStringLiteral("T%1").arg(i)), false);
    FExplorer->TabActivate(holder(active));
    TControlRef<TDataHolder> gone(holder(removed));
    FEvents.clear();
    FExplorer->TabRemove(gone);
    QCOMPARE(FEvents.first(), QStringLiteral("removed T%1").arg(removed));
    QCOMPARE(tabNames(), remaining);
    QCOMPARE(nameOf(holder(FExplorer->ActiveTab())), activeAfter);
    QVERIFY(holder(FExplorer->ActiveTab())->Visible());
    QVERIFY(!gone->Visible());
    QTRY_VERIFY(gone.get() == nullptr);
    // Exactly one holder is visible: the active one.
    int visible = 0;
    for (toolkit::TControl* c : FExplorer->HolderManager->Children()) visible += c->Visible();
    QCOMPARE(visible, 1);
  }

  void tabRemoveOfAStrangerDoesNothing() {
    FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    TDataHolder stranger;
    FEvents.clear();
    FExplorer->TabRemove(&stranger);
    FExplorer->TabRemove(nullptr);
    QVERIFY(FEvents.isEmpty());
    QCOMPARE(FExplorer->ActiveTab(), 0);
  }

  // A tab closed while one of its own handlers runs (a control of its folder
  // that closed it) is freed after that handler has returned.
  void tabClosedInsideItsHandlerOutlivesIt() {
    FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    TControlRef<TDataHolder> b(FExplorer->TabAdd(dir(QStringLiteral("B")), true));
    TControlRef<TVirtualFolder> folder(b->dhFolder);
    {
      toolkit::THandlerScope handler;
      FExplorer->TabRemove(b);
      QCOMPARE(tabNames(), QStringList({QStringLiteral("A")}));
      QVERIFY(b.get() != nullptr && folder.get() != nullptr);
      QVERIFY(b->GoingAway());
    }
    QVERIFY(b.get() == nullptr && folder.get() == nullptr);
  }

  // Switching tabs with animation takes five frames; the pictures are made
  // at the screen's ratio and freed when the fade ends.
  void tabFadeTakesFiveFrames() {
    TDataHolder* a = FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    TDataHolder* b = FExplorer->TabAdd(dir(QStringLiteral("B")), false);
    THolderManager* hm = FExplorer->HolderManager;
    FExplorer->TabActivate(b, true);
    QVERIFY(hm->hmAnimating);
    QCOMPARE(hm->hmAniTimer.Interval(), 16);
    QCOMPARE(hm->hmHolderFrom, a);
    QCOMPARE(hm->hmHolderTo, b);
    QCOMPARE(hm->hmActive, b);
    QVERIFY(!a->Visible() && !b->Visible());

    FHost->RenderToImage(QRect(), 2.0);
    QCOMPARE(b->dhAniBitmap.DevicePixelRatio(), 2.0);
    QCOMPARE(b->dhAniBitmap.Width(), 800);
    QCOMPARE(b->dhAniBitmap.Height(), 600);

    const float expected[] = {0.2f, 0.4f, 0.6f, 0.8f};
    for (float step : expected) {
      hm->DoAnimate(hm);
      QVERIFY(hm->hmAnimating);
      QVERIFY(qAbs(hm->hmAniStep - step) < 1e-5f);
    }
    hm->DoAnimate(hm);
    QVERIFY(!hm->hmAnimating);
    QCOMPARE(hm->hmAniStep, 1.0f);
    QVERIFY(hm->hmHolderFrom == nullptr && hm->hmHolderTo == nullptr);
    QVERIFY(b->Visible() && !a->Visible());
    QVERIFY(b->dhAniBitmap.IsEmpty() && a->dhAniBitmap.IsEmpty());
  }

  // Closing either tab of a running fade ends the fade on the tab that is
  // then active; no reference to the closed tab remains.
  void tabCloseDuringAFade_data() {
    QTest::addColumn<bool>("closeTarget");
    QTest::newRow("the tab faded to") << true;
    QTest::newRow("the tab faded from") << false;
  }
  void tabCloseDuringAFade() {
    QFETCH(bool, closeTarget);
    TDataHolder* a = FExplorer->TabAdd(dir(QStringLiteral("A")), true);
    TDataHolder* b = FExplorer->TabAdd(dir(QStringLiteral("B")), false);
    THolderManager* hm = FExplorer->HolderManager;
    FExplorer->TabActivate(b, true);
    hm->DoAnimate(hm);
    TControlRef<TDataHolder> closed(closeTarget ? b : a);
    TDataHolder* stays = closeTarget ? a : b;
    FExplorer->TabRemove(closed);
    QVERIFY(!hm->hmAnimating);
    QVERIFY(hm->hmHolderFrom == nullptr && hm->hmHolderTo == nullptr);
    QCOMPARE(hm->hmActive, stays);
    QVERIFY(stays->Visible());
    hm->DoAnimate(hm);  // a stray frame
    FHost->RenderToImage();
    QTRY_VERIFY(closed.get() == nullptr);
    QCOMPARE(FExplorer->HolderManager->HolderCount(), 1);
  }

  // The tab switched away from rests its folder's workers; switched back,
  // they go on.
  void switchedAwayTabSleeps() {
    const QString A = dir(QStringLiteral("A"));
    for (int i = 0; i < 5; ++i) {
      QFile f(A + QStringLiteral("/f%1.txt").arg(i));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TDataHolder* a = FExplorer->TabAdd(A, true);
    TVirtualFolder* folder = a->dhFolder;
    QTRY_VERIFY(loaded(folder) && folder->Icons_Active());
    TDataHolder* b = FExplorer->TabAdd(dir(QStringLiteral("B")), true);
    QVERIFY(folder->vfIconThread->Paused());
    FExplorer->TabActivate(a, true);
    QVERIFY(!folder->vfIconThread->Paused());
    FExplorer->TabRemove(b);
  }

  // Tabs opened in the background (as a restored session opens them) are
  // not read at all until shown: no listing, no thread. Shown, each lists
  // its folder, and the listing's thread ends after resting; their workers
  // run on the shared pool.
  void backgroundTabsHoldNoThreads() {
    FExplorer->TabAdd(dir(QStringLiteral("shown")), true);
    std::vector<TVirtualFolder*> folders;
    for (int i = 0; i < 5; ++i) {
      const QString path = dir(QStringLiteral("bg%1").arg(i));
      for (int k = 0; k < 3; ++k) {
        QFile f(path + QStringLiteral("/f%1.txt").arg(k));
        QVERIFY(f.open(QIODevice::WriteOnly));
      }
      TDataHolder* holder = FExplorer->TabAdd(path, false);
      QVERIFY(holder && holder->dhFolder);
      folders.push_back(holder->dhFolder);
      tasks::TSmartTask* listing = nullptr;
      QVERIFY(!holder->dhFolder->vfTaskManager->GetTask(QStringLiteral("ListTask"), listing));
      QVERIFY(holder->dhFolder->vfChanged);
    }
    for (TVirtualFolder* folder : folders) {
      FExplorer->TabActivate(folder->vfHolder);
      QTRY_VERIFY(loaded(folder));
      QCOMPARE(folder->vfItems.Count(), 3);
      tasks::TSmartTask* listing = nullptr;
      QVERIFY(folder->vfTaskManager->GetTask(QStringLiteral("ListTask"), listing));
      QTRY_VERIFY(listing->Thread()->Finished());
    }
  }

  // Many tabs opened at once (each shown in turn, faster than they list)
  // are listed a few at a time, and a listing's thread goes when its
  // listing is done.
  void manyTabsListAFewAtOnce() {
    std::vector<TVirtualFolder*> folders;
    for (int i = 0; i < 16; ++i) {
      const QString path = dir(QStringLiteral("many%1").arg(i));
      QFile f(path + QStringLiteral("/f.txt"));
      QVERIFY(f.open(QIODevice::WriteOnly));
      TDataHolder* holder = FExplorer->TabAdd(path, true);
      QVERIFY(holder && holder->dhFolder);
      folders.push_back(holder->dhFolder);
    }
    const auto listingThreads = [&] {
      int alive = 0;
      for (TVirtualFolder* folder : folders) {
        tasks::TSmartTask* listing = nullptr;
        if (folder->vfTaskManager->GetTask(QStringLiteral("ListTask"), listing) &&
            listing->Thread() && !listing->Thread()->Finished())
          ++alive;
      }
      return alive;
    };
    // A listing's thread may still be ending while the next one starts.
    int most = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      QVERIFY(TLocalFolder::ListingsRunning() <= TLocalFolder::MaxListings);
      most = std::max(most, listingThreads());
    });
    sampler.start(0);
    for (TVirtualFolder* folder : folders) QTRY_VERIFY(loaded(folder));
    sampler.stop();
    QVERIFY2(most <= 2 * TLocalFolder::MaxListings, qPrintable(QString::number(most)));
    QTRY_COMPARE(listingThreads(), 0);
    QCOMPARE(TLocalFolder::ListingsRunning(), 0);
  }

  // ScrollTo brings content to the top of a folder that scrolls, 15 below
  // the edge, and leaves a folder whose content fits alone.
  void scrollTo() {
    const QString many = dir(QStringLiteral("many"));
    for (int i = 0; i < 300; ++i) {
      QFile f(many + QStringLiteral("/file%1.txt").arg(i, 3, 10, QLatin1Char('0')));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    TDataHolder* h = FExplorer->TabAdd(dir(QStringLiteral("empty")), true);
    QTRY_VERIFY(loaded(h->dhFolder));
    QVERIFY(h->dhFolder->vfScrollMax <= 0);
    FExplorer->ScrollTo(120);
    QCOMPARE(h->dhFolder->vfScrollPos, 0);

    QVERIFY(FExplorer->GotoPath(many, false));
    TVirtualFolder* f = h->dhFolder;
    QTRY_VERIFY(loaded(f));
    QVERIFY2(f->vfScrollMax > 200, qPrintable(QString::number(f->vfScrollMax)));
    FExplorer->ScrollTo(115.4f);
    QCOMPARE(f->vfScrollPos, 100);
    FExplorer->ScrollTo(20.5f);  // from where it is; halves round to even
    QCOMPARE(f->vfScrollPos, 105);
  }
};

DIZAD_TEST(TestExplorer)
#include "tst_explorer.moc"
