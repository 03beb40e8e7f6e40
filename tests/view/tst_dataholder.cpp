#include "testregistry.h"
#include "toolkit/notice.h"
#include "viewfixture.h"

#include "skinscope.h"

#include "core/virtualpath.h"
#include "toolkit/control.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/folderkinds.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace dizad;
using namespace dizad::view;
using toolkit::TControlRef;

using dizad::test::loaded;

namespace {

// Real directories to navigate: D0, D1, ... below one temporary folder.
class TFixture {
 public:
  TFixture() { QVERIFY(FDir.isValid()); }
  QString Dir(const QString& name) {
    const QString path = FDir.path() + QLatin1Char('/') + name;
    QDir().mkpath(path);
    return QDir::cleanPath(path);
  }
  QString Dir(int n) { return Dir(QStringLiteral("D%1").arg(n)); }
  QString Missing() const { return FDir.path() + QStringLiteral("/not-there"); }

 private:
  QTemporaryDir FDir;
};

// A holder as the explorer shows it: sized, active, the current tab.
std::unique_ptr<TDataHolder> shownHolder() {
  auto holder = std::make_unique<TDataHolder>();
  holder->SetSize(400, 300);
  holder->dhActive = true;
  return holder;
}

QStringList historyOf(const TDataHolder& holder) {
  return holder.fhOrderList;
}

// Folders of the holder that can be seen (not hidden, not on their way out).
QStringList visibleFolders(const TDataHolder& holder) {
  QStringList paths;
  for (TVirtualFolder* f : holder.dhFolderList)
    if (f->Visible()) paths.append(f->vfPath);
  return paths;
}

TVirtualFolder* cached(const TDataHolder& holder, const QString& path) {
  TVirtualFolder* folder = nullptr;
  holder.Folder_Get(path, folder);
  return folder;
}

// The colour of b drawn over a at opacity t.
QColor over(QColor a, QColor b, double t) {
  return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                          float(a.greenF() * (1 - t) + b.greenF() * t),
                          float(a.blueF() * (1 - t) + b.blueF() * t));
}

bool near(QColor a, QColor b, int tolerance = 3) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

toolkit::TBitmap solid(int w, int h, QColor c) {
  QImage image(w, h, QImage::Format_ARGB32);
  image.fill(c);
  return toolkit::TBitmap(image);
}

}  // namespace

// One tab's history and folder cache on real directories.
class TestDataHolder : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() { toolkit::LogMemo().Clear(); }

  // History [A, B] at B: back shows A and keeps B cached; going to C then
  // drops B's entry (the forward history), appends C, and B's folder stays.
  void backThenNewPathDropsTheForwardEntry() {
    TFixture fx;
    auto h = shownHolder();
    QVERIFY(h->Path_GoTo(fx.Dir(QStringLiteral("A")), false));
    QVERIFY(h->Path_GoTo(fx.Dir(QStringLiteral("B")), false));
    TVirtualFolder* b = h->dhFolder;
    QCOMPARE(historyOf(*h),
             QStringList({fx.Dir(QStringLiteral("A")), fx.Dir(QStringLiteral("B"))}));
    QCOMPARE(h->dhPathIdx, 1);

    h->Path_GoBack();
    QCOMPARE(h->dhFolder->vfPath, fx.Dir(QStringLiteral("A")));
    QCOMPARE(h->dhPathIdx, 0);
    QCOMPARE(h->dhFolderPrev, b);
    QCOMPARE(cached(*h, fx.Dir(QStringLiteral("B"))), b);
    QVERIFY(!b->Visible());

    QVERIFY(h->Path_GoTo(fx.Dir(QStringLiteral("C")), false));
    QCOMPARE(historyOf(*h),
             QStringList({fx.Dir(QStringLiteral("A")), fx.Dir(QStringLiteral("C"))}));
    QCOMPARE(h->dhPathIdx, 1);
    QCOMPARE(cached(*h, fx.Dir(QStringLiteral("B"))), b);
    QCOMPARE(int(h->dhFolderList.size()), 3);
    QCOMPARE(visibleFolders(*h), QStringList({fx.Dir(QStringLiteral("C"))}));
  }

  // Going to the path on view shows the same folder again, opens it again
  // and adds no entry; other spellings of a path find the same folder.
  void currentPathIsShownAgain_data() {
    QTest::addColumn<QString>("suffix");
    QTest::newRow("same text") << QString();
    QTest::newRow("trailing delimiter") << QStringLiteral("/");
    QTest::newRow("dot steps") << QStringLiteral("/../A/.");
  }
  void currentPathIsShownAgain() {
    QFETCH(QString, suffix);
    TFixture fx;
    auto h = shownHolder();
    int shown = 0;
    toolkit::TConnection told = h->OnFolderShown.Connect([&](TDataHolder*) { ++shown; });
    QVERIFY(h->Path_GoTo(fx.Dir(QStringLiteral("A")), false));
    TVirtualFolder* a = h->dhFolder;
    QVERIFY(h->Path_GoTo(fx.Dir(QStringLiteral("A")) + suffix, false));
    QCOMPARE(h->dhFolder, a);
    QCOMPARE(historyOf(*h), QStringList({fx.Dir(QStringLiteral("A"))}));
    QCOMPARE(int(h->dhFolderList.size()), 1);
    QCOMPARE(shown, 2);
    QVERIFY(a->Visible());
  }

  // The folder on view is renamed: the tab shows it under its new name in
  // the same place of its history, and entries below it follow; back and
  // forward still work.
  void renamedFolderIsFollowed() {
    TFixture fx;
    auto h = shownHolder();
    const QString A = fx.Dir(QStringLiteral("A")), B = fx.Dir(QStringLiteral("B"));
    const QString sub = fx.Dir(QStringLiteral("B/sub"));
    QVERIFY(h->Path_GoTo(A, false));
    QVERIFY(h->Path_GoTo(sub, false));
    QVERIFY(h->Path_GoTo(B, false));
    TControlRef<TVirtualFolder> old(h->dhFolder);
    QTRY_VERIFY(loaded(h->dhFolder));
    QStringList shown;
    toolkit::TConnection told =
        h->OnFolderShown.Connect([&](TDataHolder* Sender) { shown << Sender->CurrentPath(); });
    const QString renamed =
        fx.Dir(QStringLiteral("A")).replace(QStringLiteral("/A"), QStringLiteral("/B2"));
    QVERIFY(QDir().rename(B, renamed));
    QTRY_VERIFY(!shown.isEmpty());
    QCOMPARE(shown, QStringList({renamed}));
    QCOMPARE(h->dhFolder->vfPath, renamed);
    QCOMPARE(historyOf(*h), QStringList({A, renamed + QStringLiteral("/sub"), renamed}));
    QTRY_VERIFY(old.get() == nullptr);
    h->Path_GoBack();
    QCOMPARE(h->CurrentPath(), renamed + QStringLiteral("/sub"));
    QVERIFY(h->dhFolder && h->dhFolder->vfPath == renamed + QStringLiteral("/sub"));
  }

  // A cached folder that is not on view becomes a new entry that reuses it;
  // going back and into the same folder again shows it.
  void cachedFolderReachedAgainIsANewEntry() {
    TFixture fx;
    auto h = shownHolder();
    const QString A = fx.Dir(QStringLiteral("A")), B = fx.Dir(QStringLiteral("B"));
    h->Path_GoTo(A, false);
    TVirtualFolder* a = h->dhFolder;
    h->Path_GoTo(B, false);
    TVirtualFolder* b = h->dhFolder;
    QVERIFY(h->Path_GoTo(A, false));
    QCOMPARE(h->dhFolder, a);
    QCOMPARE(historyOf(*h), QStringList({A, B, A}));
    QCOMPARE(h->dhPathIdx, 2);
    QCOMPARE(int(h->dhFolderList.size()), 2);
    QCOMPARE(visibleFolders(*h), QStringList({A}));

    h->Path_GoBack();
    QCOMPARE(h->dhFolder, b);
    QVERIFY(h->Path_GoTo(A, false));  // into the same folder again
    QCOMPARE(h->dhFolder, a);
    QCOMPARE(historyOf(*h), QStringList({A, B, A}));
    QVERIFY(a->Visible() && !b->Visible());

    // The folder-taking form does the same for a folder of the holder and
    // refuses a foreign one.
    QVERIFY(h->Path_GoTo(b, false));
    QCOMPARE(historyOf(*h), QStringList({A, B, A, B}));
    TDataHolder other;
    QVERIFY(!other.Path_GoTo(b, false));
  }

  // Back at the first entry shows the current folder again; forward at the
  // last entry does nothing, even with more folders cached than entries
  // ahead (three folders, history [A, D] at D).
  void historyEnds() {
    TFixture fx;
    auto h = shownHolder();
    int shown = 0;
    toolkit::TConnection told = h->OnFolderShown.Connect([&](TDataHolder*) { ++shown; });
    const QString A = fx.Dir(QStringLiteral("A"));
    h->Path_GoTo(A, false);
    h->Path_GoBack();
    QCOMPARE(h->dhPathIdx, 0);
    QCOMPARE(h->dhFolder->vfPath, A);
    QCOMPARE(h->dhFolderFrom, h->dhFolder);  // a fade from the folder to itself
    for (int i = 0; i < 4; ++i) h->DoAnimate(h.get());
    QVERIFY(h->dhFolder->Visible());
    QCOMPARE(shown, 2);

    h->Path_GoTo(fx.Dir(QStringLiteral("B")), false);
    h->Path_GoTo(fx.Dir(QStringLiteral("C")), false);
    h->Path_GoBack();
    h->Path_GoBack();
    h->Path_GoTo(fx.Dir(QStringLiteral("D")), false);
    QCOMPARE(int(h->dhFolderList.size()), 4);
    QCOMPARE(historyOf(*h), QStringList({A, fx.Dir(QStringLiteral("D"))}));
    TVirtualFolder* d = h->dhFolder;
    shown = 0;
    h->Path_GoForward();
    h->Path_GoForward();
    QCOMPARE(shown, 0);
    QCOMPARE(h->dhPathIdx, 1);
    QCOMPARE(h->dhFolder, d);
    QCOMPARE(h->Folder_Next(), nullptr);
    QCOMPARE(h->dhPathIdx, 1);
    QCOMPARE(visibleFolders(*h), QStringList({d->vfPath}));

    h->Path_GoBack();
    h->Path_GoForward();
    QCOMPARE(h->dhFolder, d);
  }

  // A path that cannot be opened adds no entry and leaves the folder on
  // view; the reason goes to the log, once.
  void failingPathChangesNothing_data() {
    QTest::addColumn<QString>("what");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("file") << QStringLiteral("file");
    QTest::newRow("relative") << QStringLiteral("relative");
  }
  void failingPathChangesNothing() {
    QFETCH(QString, what);
    TFixture fx;
    QString bad = fx.Missing();
    if (what == QLatin1String("file")) {
      bad = fx.Dir(QStringLiteral("A")) + QStringLiteral("/f.txt");
      QFile f(bad);
      QVERIFY(f.open(QIODevice::WriteOnly));
    } else if (what == QLatin1String("relative")) {
      bad = QStringLiteral("some/where");
    }
    auto h = shownHolder();
    QVERIFY(!h->Path_GoTo(bad, true));  // a fresh tab: still nothing to show
    QVERIFY(h->fhOrderList.isEmpty() && h->dhFolder == nullptr);
    QVERIFY(!h->dhAnimating);

    const QString B = fx.Dir(QStringLiteral("B"));
    h->Path_GoTo(B, false);
    TVirtualFolder* b = h->dhFolder;
    toolkit::LogMemo().Clear();
    QVERIFY(!h->Path_GoTo(bad, true));
    QCOMPARE(historyOf(*h), QStringList({B}));
    QCOMPARE(h->dhFolder, b);
    QVERIFY(b->Visible());
    QVERIFY(!h->dhAnimating);
    QCOMPARE(int(h->dhFolderList.size()), 1);
    const QStringList log = toolkit::LogMemo().Lines();
    QCOMPARE(log.size(), 1);
    QVERIFY2(log.first().contains(QStringLiteral("Cannot open")), qPrintable(log.first()));
  }

  // The cache holds at most HolderFolderLimit folders: the one shown longest
  // ago goes (once no handler of it runs), the one on view never. Entries of
  // dropped folders stay and make their folder again when reached.
  void cacheLimitDropsTheFolderShownLongestAgo() {
    TFixture fx;
    auto h = shownHolder();
    std::vector<TControlRef<TVirtualFolder>> refs;
    for (int i = 0; i < HolderFolderLimit; ++i) {
      h->Path_GoTo(fx.Dir(i), false);
      refs.push_back(h->dhFolder);
    }
    h->Path_GoTo(fx.Dir(0), false);  // D0 shown again: D1 is now the oldest
    QCOMPARE(int(h->dhFolderList.size()), HolderFolderLimit);
    h->Path_GoTo(fx.Dir(HolderFolderLimit), false);
    QCOMPARE(int(h->dhFolderList.size()), HolderFolderLimit);
    QVERIFY(cached(*h, fx.Dir(1)) == nullptr);
    QVERIFY(cached(*h, fx.Dir(0)) == refs[0].get());
    QTRY_VERIFY(refs[1].get() == nullptr);
    QCOMPARE(h->fhOrderList.size(), HolderFolderLimit + 2);

    // Stepping back over D1's entry makes its folder again, still within the
    // limit, and never drops the folder on view.
    for (int i = 0; i < HolderFolderLimit; ++i) h->Path_GoBack();
    QCOMPARE(h->dhPathIdx, 1);
    QCOMPARE(h->dhFolder->vfPath, fx.Dir(1));
    for (int i = 0; i < 4; ++i) h->DoAnimate(h.get());
    QCOMPARE(visibleFolders(*h), QStringList({fx.Dir(1)}));
    QVERIFY(int(h->dhFolderList.size()) <= HolderFolderLimit);
    for (TVirtualFolder* f : h->dhFolderList) QVERIFY(!f->GoingAway());
  }

  // With the oldest folder on view (back to the first entry), making room
  // for a new one drops another folder and the one on view stays whole: it
  // is the source of the fade that follows.
  void cacheLimitNeverDropsTheFolderOnView() {
    TFixture fx;
    auto h = shownHolder();
    for (int i = 0; i < HolderFolderLimit; ++i) h->Path_GoTo(fx.Dir(i), false);
    for (int i = 0; i < HolderFolderLimit - 1; ++i) h->Path_GoBack();
    TControlRef<TVirtualFolder> first(h->dhFolder);
    QCOMPARE(first->vfPath, fx.Dir(0));
    QVERIFY(h->Path_GoTo(fx.Dir(HolderFolderLimit), true));
    QCOMPARE(h->dhFolderFrom, first.get());
    QCOMPARE(int(h->dhFolderList.size()), HolderFolderLimit);
    QCoreApplication::processEvents();
    QVERIFY(first.get() != nullptr);
    QCOMPARE(cached(*h, fx.Dir(0)), first.get());
  }

  // An entry whose folder was dropped and whose directory has gone since is
  // passed over (and forgotten) on the way back, with a line in the log.
  void vanishedEntryIsPassedOver() {
    TFixture fx;
    auto h = shownHolder();
    for (int i = 0; i <= HolderFolderLimit; ++i) h->Path_GoTo(fx.Dir(i), false);
    QVERIFY(cached(*h, fx.Dir(0)) == nullptr);
    QVERIFY(QDir(fx.Dir(0)).removeRecursively());
    toolkit::LogMemo().Clear();
    for (int i = 0; i < HolderFolderLimit + 2; ++i) h->Path_GoBack();
    QCOMPARE(h->dhFolder->vfPath, fx.Dir(1));
    QCOMPARE(h->dhPathIdx, 0);
    QCOMPARE(h->fhOrderList.first(), fx.Dir(1));
    QVERIFY(toolkit::LogMemo().Contains(QStringLiteral("Cannot open")));
  }

  // A folder that is left pauses its workers; shown again, they go on.
  void leftFolderSleepsAndWakes() {
    TFixture fx;
    const QString A = fx.Dir(QStringLiteral("A"));
    for (int i = 0; i < 5; ++i) {
      QFile f(A + QStringLiteral("/f%1.txt").arg(i));
      QVERIFY(f.open(QIODevice::WriteOnly));
    }
    auto h = shownHolder();
    h->Path_GoTo(A, false);
    TVirtualFolder* a = h->dhFolder;
    QTRY_VERIFY(loaded(a) && a->Icons_Active());
    QVERIFY(!a->vfIconThread->Paused());
    h->Path_GoTo(fx.Dir(QStringLiteral("B")), false);
    QVERIFY(a->vfIconThread->Paused());
    QVERIFY(a->vfFolderThread == nullptr || a->vfFolderThread->Paused());
    h->Path_GoBack();
    QCOMPARE(h->dhFolder, a);
    QVERIFY(!a->vfIconThread->Paused());
  }

  // A cross-fade between folders takes four frames of ~16 ms: both folders
  // are hidden and painted through their pictures, and the new one appears
  // when the fade ends.
  void folderFadeTakesFourFrames() {
    TFixture fx;
    auto h = shownHolder();
    h->Path_GoTo(fx.Dir(QStringLiteral("A")), false);
    TVirtualFolder* a = h->dhFolder;
    h->Path_GoTo(fx.Dir(QStringLiteral("B")), true);
    TVirtualFolder* b = h->dhFolder;
    QVERIFY(h->dhAnimating);
    QCOMPARE(h->dhAniTimer.Interval(), 16);
    QVERIFY(h->dhAniTimer.Enabled());
    QCOMPARE(h->dhFolderFrom, a);
    QCOMPARE(h->dhFolderTo, b);
    QVERIFY(!a->Visible() && !b->Visible());
    const float expected[] = {0.25f, 0.5f, 0.75f};
    for (float step : expected) {
      h->DoAnimate(h.get());
      QVERIFY(h->dhAnimating);
      QCOMPARE(h->dhAniStep, step);
    }
    h->DoAnimate(h.get());
    QVERIFY(!h->dhAnimating);
    QCOMPARE(h->dhAniStep, 1.0f);
    QVERIFY(!h->dhAniTimer.Enabled());
    QVERIFY(h->dhFolderFrom == nullptr && h->dhFolderTo == nullptr);
    QVERIFY(b->Visible() && !a->Visible());
  }

  // What a fade frame shows: the old folder, the new one over it at the
  // fade's opacity, then the new one alone. The new folder's wallpaper
  // makes it tell.
  void fadeFramesMixBothFolders() {
    test::TDefaultSkinScope skin;
    TFixture fx;
    toolkit::THostForm host;
    host.SetClientSize(400, 300);
    auto* h = new TDataHolder;
    h->dhActive = true;
    h->SetParent(host.Root());
    h->SetAlign(toolkit::TAlign::Client);
    h->Path_GoTo(fx.Dir(QStringLiteral("A")), false);
    h->Path_GoTo(fx.Dir(QStringLiteral("B")), true);
    h->dhFolder->vfWallpaper = solid(400, 300, Qt::red);
    const QColor back = QColor::fromRgba(TExplorer::Brush);
    for (int frame = 1; frame <= 4; ++frame) {
      h->DoAnimate(h);
      const QColor seen = host.RenderToImage(QRect(), 2.0).pixelColor(400, 300);
      const QColor want = over(back, Qt::red, frame / 4.0);
      QVERIFY2(
          near(seen, want),
          qPrintable(
              QStringLiteral("frame %1: %2, want %3").arg(frame).arg(seen.name(), want.name())));
    }
    QVERIFY(!h->dhAnimating);
  }

  // Navigating while a fade runs goes on from where it is; only the last
  // folder is visible when it ends. Clearing the cache mid-fade ends it.
  void navigationDuringAFade() {
    TFixture fx;
    auto h = shownHolder();
    h->Path_GoTo(fx.Dir(QStringLiteral("A")), false);
    TVirtualFolder* a = h->dhFolder;
    h->Path_GoTo(fx.Dir(QStringLiteral("B")), true);
    TVirtualFolder* b = h->dhFolder;
    h->DoAnimate(h.get());
    h->Path_GoTo(fx.Dir(QStringLiteral("C")), true);
    TVirtualFolder* c = h->dhFolder;
    QCOMPARE(h->dhFolderFrom, b);
    QCOMPARE(h->dhFolderTo, c);
    QCOMPARE(h->dhAniStep, 0.0f);
    QVERIFY(!a->Visible() && !b->Visible() && !c->Visible());
    for (int i = 0; i < 4; ++i) h->DoAnimate(h.get());
    QCOMPARE(visibleFolders(*h), QStringList({c->vfPath}));

    // Without animation, a running fade ends at once.
    h->Path_GoTo(fx.Dir(QStringLiteral("D")), true);
    h->Path_GoBack();  // animated back to C
    h->Path_GoTo(fx.Dir(QStringLiteral("E")), false);
    QVERIFY(!h->dhAnimating && h->dhFolderFrom == nullptr);
    QCOMPARE(visibleFolders(*h), QStringList({fx.Dir(QStringLiteral("E"))}));

    h->Path_GoBack();
    QVERIFY(h->dhAnimating);
    TControlRef<TVirtualFolder> from(h->dhFolderFrom);
    h->Folder_Clear();
    QVERIFY(!h->dhAnimating);
    QVERIFY(h->dhFolder == nullptr && h->dhFolderFrom == nullptr && h->dhFolderTo == nullptr &&
            h->dhFolderPrev == nullptr);
    QVERIFY(h->dhFolderList.empty());
    h->DoAnimate(h.get());  // a stray frame finds nothing to do
    QTRY_VERIFY(from.get() == nullptr);
    QCOMPARE(h->SelCount(), 0);
  }

  // A folder dropped while one of its own handlers runs is freed after that
  // handler has returned.
  void droppedFolderOutlivesItsHandler() {
    TFixture fx;
    auto h = shownHolder();
    for (int i = 0; i < HolderFolderLimit; ++i) h->Path_GoTo(fx.Dir(i), false);
    TControlRef<TVirtualFolder> oldest(cached(*h, fx.Dir(0)));
    {
      toolkit::THandlerScope handler;  // D0's handler, still on the stack
      h->Path_GoTo(fx.Dir(HolderFolderLimit), false);
      QVERIFY(cached(*h, fx.Dir(0)) == nullptr);
      QVERIFY(oldest.get() != nullptr);
      QVERIFY(oldest->GoingAway() && !oldest->Visible());
    }
    QVERIFY(oldest.get() == nullptr);
  }

  // Up goes to the parent folder; the root's parent is the drive overview,
  // which has none.
  void parentPaths_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("parent");
    QTest::newRow("folder") << QStringLiteral("/usr/share") << QStringLiteral("/usr");
    QTest::newRow("top folder") << QStringLiteral("/usr") << QStringLiteral("/");
    QTest::newRow("root") << QStringLiteral("/") << QStringLiteral("QDrive:\\");
    QTest::newRow("overview") << QStringLiteral("QDrive:\\") << QStringLiteral("");
    QTest::newRow("device folder")
        << QStringLiteral("mtp://phone/DCIM/Camera") << QStringLiteral("mtp://phone/DCIM");
    QTest::newRow("device top folder")
        << QStringLiteral("mtp://phone/DCIM") << QStringLiteral("mtp://phone/");
    QTest::newRow("device root") << QStringLiteral("mtp://phone/") << QStringLiteral("QDrive:\\");
    QTest::newRow("pseudo path") << QStringLiteral("MyDocuments:\\") << QStringLiteral("");
  }
  void parentPaths() {
    QFETCH(QString, path);
    QFETCH(QString, parent);
    QCOMPARE(TDataHolder::ParentPath(path), parent);
  }

  void goUpRecordsTheParent() {
    TFixture fx;
    auto h = shownHolder();
    const QString sub = fx.Dir(QStringLiteral("A/sub"));
    h->Path_GoTo(sub, false);
    TVirtualFolder* up = nullptr;
    QVERIFY(h->Folder_Up(up));
    QCOMPARE(up->vfPath, fx.Dir(QStringLiteral("A")));
    QCOMPARE(h->fhOrderList.size(), 1);  // only made, not yet shown
    h->Path_GoUp();
    QCOMPARE(h->dhFolder, up);
    QCOMPARE(historyOf(*h), QStringList({sub, fx.Dir(QStringLiteral("A"))}));
  }
};

DIZAD_TEST(TestDataHolder)
#include "tst_dataholder.moc"
