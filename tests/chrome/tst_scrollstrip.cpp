#include "../view/viewfixture.h"
#include "pointer.h"
#include "testregistry.h"

#include "chrome/scrollstrip.h"
#include "toolkit/host.h"
#include "toolkit/rounding.h"
#include "view/explorer.h"
#include "view/groupdata.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace dizad;
using chrome::TScrollGroup;
using chrome::TSmartScroll;
using test::TViewFixture;
using view::TGroupData;
using view::TVirtualFolder;

namespace {

constexpr int HostWidth = 800;
constexpr int HostHeight = 600;

// A folder with four groups (folders, documents, pictures, audio) and enough
// entries that it scrolls well past one screen in a window 600 high.
QString makeGroupsFolder(const QString& Root) {
  const QString dir = Root + QStringLiteral("/mixed");
  for (int i = 0; i < 4; ++i) QDir().mkpath(dir + QStringLiteral("/sub %1").arg(i));
  for (int i = 0; i < 60; ++i) test::writeFile(dir + QStringLiteral("/doc %1.txt").arg(i), 100);
  for (int i = 0; i < 24; ++i) test::writeFile(dir + QStringLiteral("/pic %1.png").arg(i));
  for (int i = 0; i < 12; ++i) test::writeFile(dir + QStringLiteral("/song %1.mp3").arg(i));
  return dir;
}

}  // namespace

// The scroll strip at the folder area's right edge: thumb, pointer following,
// widening into the group list, the wheel through the groups, entry clicks,
// on real folders in a real window.
class TestScrollStrip : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TViewFixture> FView;
  TSmartScroll* FStrip = nullptr;  // owned by the explorer's tree

  toolkit::THostForm& host() { return FView->Host(); }
  view::TExplorer* explorer() { return FView->ExplorerControl(); }
  // The strip's track edge as the window sees it.
  float trackRightInWindow() const {
    return float(FStrip->LocalToAbsolute(FStrip->ssScrollArea).right());
  }
  // Shown groups of the folder, top to bottom.
  static std::vector<TGroupData*> shownGroups(TVirtualFolder* folder) {
    std::vector<TGroupData*> groups;
    for (int i = 0; i < folder->vfGroups.Count(); ++i) {
      auto* g = static_cast<TGroupData*>(folder->vfGroups.GetControl(i));
      if (g->ItemsCount() > 0) groups.push_back(g);
    }
    return groups;
  }
  // The position that brings each shown group to the top (the folder's end
  // stops the last ones short).
  static std::vector<int> groupPositions(TVirtualFolder* folder) {
    std::vector<int> at;
    const int pos = folder->vfScrollPos;
    for (TGroupData* g : shownGroups(folder))
      at.push_back(std::min(folder->vfScrollMax, int(g->Position().y()) + pos - 15));
    return at;
  }
  void scrollFolder(TVirtualFolder* folder, int pos) {
    folder->vfScrollPos = pos;
    folder->Arrange();
  }
  // The folder laid out at its current position (the frame's layout done).
  static bool laidOutAt(TVirtualFolder* folder) {
    const auto groups = shownGroups(folder);
    return !groups.empty() && int(groups.front()->Position().y()) == 15 - folder->vfScrollPos;
  }
  TVirtualFolder* openMixed() {
    TVirtualFolder* folder = FView->OpenTab(makeGroupsFolder(FDir->path()));
    if (folder)
      (void)QTest::qWaitFor([folder] { return folder->vfScrollMax > 1000; }, test::WaitMs);
    return folder;
  }

 private Q_SLOTS:
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    FView = std::make_unique<TViewFixture>(HostWidth, HostHeight);
    FStrip = new TSmartScroll(explorer());
    explorer()->SetScrollBar(FStrip);
  }
  void cleanup() {
    FView.reset();
    FStrip = nullptr;
    FDir.reset();
  }

  void convertsBetweenPositionAndTrack_data() {
    QTest::addColumn<bool>("toPixels");
    QTest::addColumn<float>("a");
    QTest::addColumn<float>("b");
    QTest::addColumn<float>("c");
    QTest::addColumn<float>("expected");
    QTest::newRow("top") << true << 0.f << 1000.f << 560.f << 0.f;
    QTest::newRow("middle") << true << 500.f << 1000.f << 560.f << 280.f;
    QTest::newRow("end") << true << 1000.f << 1000.f << 560.f << 560.f;
    QTest::newRow("cannot scroll") << true << 300.f << 0.f << 560.f << 300.f;
    QTest::newRow("pointer middle") << false << 560.f << 280.f << 1000.f << 500.f;
    QTest::newRow("pointer top") << false << 560.f << 0.f << 1000.f << 0.f;
    QTest::newRow("pointer end") << false << 560.f << 560.f << 1000.f << 1000.f;
    // A window too low for a track gives no position, not a division by 0.
    QTest::newRow("no track") << false << 0.f << 10.f << 1000.f << 0.f;
  }
  void convertsBetweenPositionAndTrack() {
    QFETCH(bool, toPixels);
    QFETCH(float, a);
    QFETCH(float, b);
    QFETCH(float, c);
    QFETCH(float, expected);
    const float got =
        toPixels ? TSmartScroll::PosToPixels(a, b, c) : TSmartScroll::PixelsToPos(a, b, c);
    QCOMPARE(got, expected);
  }

  // Collapsed at the right edge, full height, above the folders; the thumb
  // shows where the folder is, at the top, the middle and the end.
  void thumbShowsThePosition_data() {
    QTest::addColumn<int>("part");  // of 2: 0 top, 1 middle, 2 end
    QTest::addColumn<QRectF>("thumb");
    QTest::newRow("top") << 0 << QRectF(2, 10, 27, 20);
    QTest::newRow("middle") << 1 << QRectF(2, 290, 27, 20);
    QTest::newRow("end") << 2 << QRectF(2, 570, 27, 20);
  }
  void thumbShowsThePosition() {
    QFETCH(int, part);
    QFETCH(QRectF, thumb);
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder && folder->vfScrollMax > 1000);
    QCOMPARE(FStrip->BoundsRect(), QRectF(HostWidth - 32, 0, 32, HostHeight));
    // Under the side menu and the rubber band.
    QCOMPARE(explorer()->IndexOfChild(FStrip), explorer()->ChildCount() - 3);
    QCOMPARE(explorer()->IndexOfChild(explorer()->SmartMenu), explorer()->ChildCount() - 2);
    const int max = folder->vfScrollMax & ~1;  // even, so that the middle is whole
    scrollFolder(folder, max * part / 2);
    folder->vfScrollMax = max;
    FStrip->UpdateScroll();
    QCOMPARE(FStrip->ssScrollArea, QRectF(0, 20, 32, 560));
    QVERIFY(FStrip->ssDrawButton);
    QCOMPARE(FStrip->ssPanRect, thumb);
  }

  // The thumb follows whatever moves the folder: a jump to a group, the
  // folder's own layout, a tab switch, a navigation to a folder that fits.
  void thumbFollowsTheActiveFolder() {
    TVirtualFolder* mixed = openMixed();
    QVERIFY(mixed);
    const float top = float(FStrip->ssPanRect.top());
    explorer()->ScrollTo(float(shownGroups(mixed).at(2)->Position().y()));
    QVERIFY(mixed->vfScrollPos > 0);
    const float atGroup = float(FStrip->ssPanRect.top());
    QVERIFY(atGroup > top);

    QDir().mkpath(FDir->path() + QStringLiteral("/small"));
    test::writeFile(FDir->path() + QStringLiteral("/small/one.txt"));
    TVirtualFolder* small = FView->OpenTab(FDir->path() + QStringLiteral("/small"));
    QVERIFY(small);
    QCOMPARE(explorer()->ActiveFolder(), small);
    QVERIFY(small->vfScrollMax <= 0);
    QVERIFY2(!FStrip->ssDrawButton, "a folder that fits shows no thumb");

    explorer()->TabActivate(explorer()->HolderManager->HolderGet(0));
    QCOMPARE(explorer()->ActiveFolder(), mixed);
    QVERIFY(FStrip->ssDrawButton);
    QCOMPARE(float(FStrip->ssPanRect.top()), atGroup);

    QVERIFY(explorer()->GotoPath(FDir->path() + QStringLiteral("/small"), false));
    QTRY_VERIFY(!FStrip->ssDrawButton);
    explorer()->GoBack();
    QTRY_COMPARE(float(FStrip->ssPanRect.top()), atGroup);
  }

  // Moving the pointer along the track sets the position: the middle of the
  // track is the middle of the folder, above and below it are its ends. The
  // strip widens when the pointer comes, leftwards, so the track stays under
  // the pointer and the folder does not jump.
  void pointerSetsThePosition_data() {
    QTest::addColumn<float>("y");
    QTest::addColumn<int>("part");  // of 2
    QTest::newRow("middle") << 300.f << 1;
    QTest::newRow("above the track") << 5.f << 0;
    QTest::newRow("below the track") << 595.f << 2;
  }
  void pointerSetsThePosition() {
    QFETCH(float, y);
    QFETCH(int, part);
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    scrollFolder(folder, 100);
    const float trackRight = trackRightInWindow();
    const int max = folder->vfScrollMax;

    test::moveTo(&host(), QPointF(HostWidth - 20, y));
    QVERIFY(FStrip->ssExpanded);
    QCOMPARE(FStrip->BoundsRect(), QRectF(HostWidth - 250, 0, 250, HostHeight));
    QCOMPARE(trackRightInWindow(), trackRight);
    const int expected = part == 1 ? toolkit::roundHalfEven(max / 2.0) : max * part / 2;
    QCOMPARE(folder->vfScrollPos, expected);
    QTRY_VERIFY(laidOutAt(folder));
    // The widening moved nothing under the pointer: the same point keeps the
    // same position.
    test::moveTo(&host(), QPointF(HostWidth - 20, y));
    QCOMPARE(folder->vfScrollPos, expected);

    test::moveTo(&host(), QPointF(100, 300));
    QVERIFY(!FStrip->ssExpanded);
    QCOMPARE(FStrip->BoundsRect(), QRectF(HostWidth - 32, 0, 32, HostHeight));
    QCOMPARE(folder->vfScrollPos, expected);
  }

  // A quick pointer sweep sets the position with every move but lays the
  // folder out once for the first move and once per frame after it.
  void pointerMovesShareOneLayoutPerFrame() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    int layouts = 0;
    toolkit::TConnection counted =
        folder->OnScrollChanged.Connect([&](TVirtualFolder*) { ++layouts; });
    for (int y = 30; y <= 570; y += 10) test::moveTo(&host(), QPointF(HostWidth - 16, y));
    QCOMPARE(folder->vfScrollPos,
             toolkit::roundHalfEven(TSmartScroll::PixelsToPos(560, 550, folder->vfScrollMax)));
    QVERIFY2(layouts <= 1, qPrintable(QStringLiteral("%1 layouts in one frame").arg(layouts)));
    QTRY_VERIFY(laidOutAt(folder));
    QVERIFY(layouts <= 2);
  }

  // Widened, the strip lists the shown groups 50 apart with their captions;
  // leaving hides them.
  void widensIntoTheGroupList() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    const auto groups = shownGroups(folder);
    QCOMPARE(int(groups.size()), 4);
    test::moveTo(&host(), QPointF(HostWidth - 16, 20));
    QCOMPARE(int(FStrip->Entries().size()), 4);
    for (size_t i = 0; i < groups.size(); ++i) {
      TScrollGroup* entry = FStrip->Entries()[i];
      QCOMPARE(entry->BoundsRect(), QRectF(10, 20 + 50 * int(i), 250 - 62, 25));
      QCOMPARE(entry->Caption(), groups[i]->gdCaption.Text);
      QCOMPARE(entry->sgGroup.get(), groups[i]);
      QVERIFY(entry->IsShowing());
    }
    test::moveTo(&host(), QPointF(100, 300));
    for (TScrollGroup* entry : FStrip->Entries()) QVERIFY(!entry->Visible());
  }

  // Pointing at an entry lights it and moves nothing; a click brings its
  // group to the top of the folder.
  void entryClickBringsItsGroupToTheTop() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    test::moveTo(&host(), QPointF(HostWidth - 16, 20));
    QCOMPARE(folder->vfScrollPos, 0);
    const std::vector<int> at = groupPositions(folder);
    TScrollGroup* entry = FStrip->Entries().at(2);
    const QPointF centre = entry->LocalToAbsolute(entry->LocalRect()).center();
    test::moveTo(&host(), centre);
    QCOMPARE(entry->scState, controls::scHot);
    QCOMPARE(folder->vfScrollPos, 0);
    test::pressAt(&host(), centre);
    test::releaseAt(&host(), centre);
    QCOMPARE(folder->vfScrollPos, at[2]);
    QCOMPARE(int(shownGroups(folder)[2]->Position().y()), 15);
    QCOMPARE(FStrip->ssPanRect.top(),
             TSmartScroll::PosToPixels(at[2], folder->vfScrollMax, 560) + 20 - 10);
  }

  // Each notch towards the user goes to the group after the one at the top,
  // each notch away goes back: to the start of the group at the top when it
  // is partly scrolled away, else to the one before. The ends hold.
  void wheelStepsThroughTheGroups() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    test::moveTo(&host(), QPointF(HostWidth - 16, 20));
    QCOMPARE(folder->vfScrollPos, 0);
    const std::vector<int> at = groupPositions(folder);
    QVERIFY2(at[1] > 0 && at[2] > at[1] && folder->vfScrollMax > at[2],
             "the fixture scrolls past its third group");
    const QPointF over(HostWidth - 16, 20);
    const struct {
      int Notches;
      int Expected;
    } steps[] = {{-120, at[1]}, {-120, at[2]}, {120, at[1]}, {120, 0}, {120, 0}};
    for (const auto& step : steps) {
      test::wheelAt(&host(), over, step.Notches);
      QCOMPARE(folder->vfScrollPos, step.Expected);
    }
    // Two half notches make one.
    test::wheelAt(&host(), over, -60);
    QCOMPARE(folder->vfScrollPos, 0);
    test::wheelAt(&host(), over, -60);
    QCOMPARE(folder->vfScrollPos, at[1]);

    scrollFolder(folder, at[1] + 30);
    test::wheelAt(&host(), over, 120);
    QCOMPARE(folder->vfScrollPos, at[1]);
    scrollFolder(folder, at[1] + 30);
    test::wheelAt(&host(), over, -120);
    QCOMPARE(folder->vfScrollPos, at[2]);

    for (int i = 0; i < 6; ++i) test::wheelAt(&host(), over, -120);
    QCOMPARE(folder->vfScrollPos, folder->vfScrollMax);
    test::wheelAt(&host(), over, 120);
    QVERIFY(folder->vfScrollPos < folder->vfScrollMax);
  }

  // Entries never outlive their groups: a group emptied on disk leaves the
  // list, a folder that drops every group leaves none, and what remains
  // (a press, the wheel) does nothing with a group that went.
  void entriesFollowTheGroups() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    test::moveTo(&host(), QPointF(HostWidth - 16, 20));
    QCOMPARE(int(FStrip->Entries().size()), 4);
    const QString audio = shownGroups(folder).back()->gdCaption.Text;
    for (int i = 0; i < 12; ++i)
      QVERIFY(QFile::remove(FDir->path() + QStringLiteral("/mixed/song %1.mp3").arg(i)));
    QTRY_COMPARE(int(FStrip->Entries().size()), 3);
    for (TScrollGroup* entry : FStrip->Entries()) {
      QVERIFY(entry->sgGroup.get() != nullptr);
      QVERIFY(entry->Caption() != audio);
    }

    toolkit::TControlRef<TScrollGroup> old = FStrip->Entries().front();
    folder->Folder_Clear();
    QVERIFY(FStrip->Entries().empty());
    QTRY_VERIFY(old.get() == nullptr);
    test::wheelAt(&host(), QPointF(HostWidth - 16, 20), -120);
    test::pressAt(&host(), QPointF(HostWidth - 200, 30));
    test::releaseAt(&host(), QPointF(HostWidth - 200, 30));
    QCOMPARE(folder->vfScrollPos, 0);

    // Collapsed, the entries go with the groups too; the next widening
    // lists what the folder shows then.
    test::moveTo(&host(), QPointF(100, 300));
    explorer()->TabAdd(FDir->path() + QStringLiteral("/mixed/sub 0"), true);
    QVERIFY(FStrip->Entries().empty());
  }

  // Without a folder, or with one that fits, the strip changes nothing.
  void harmlessWithoutSomethingToScroll() {
    test::moveTo(&host(), QPointF(HostWidth - 16, 300));
    QVERIFY(FStrip->ssExpanded);
    QVERIFY(FStrip->Entries().empty());
    test::wheelAt(&host(), QPointF(HostWidth - 16, 300), -120);
    test::pressAt(&host(), QPointF(HostWidth - 100, 30));
    test::releaseAt(&host(), QPointF(HostWidth - 100, 30));
    QVERIFY(!FStrip->ssDrawButton);
    test::moveTo(&host(), QPointF(100, 300));

    QDir().mkpath(FDir->path() + QStringLiteral("/small"));
    test::writeFile(FDir->path() + QStringLiteral("/small/one.txt"));
    TVirtualFolder* small = FView->OpenTab(FDir->path() + QStringLiteral("/small"));
    QVERIFY(small && small->vfScrollMax <= 0);
    for (float y : {5.f, 300.f, 595.f}) test::moveTo(&host(), QPointF(HostWidth - 16, y));
    QCOMPARE(small->vfScrollPos, 0);
    QCOMPARE(int(FStrip->Entries().size()), 1);
    test::wheelAt(&host(), QPointF(HostWidth - 16, 300), -120);
    QCOMPARE(small->vfScrollPos, 0);
    QVERIFY(!FStrip->ssDrawButton);
  }

  // A button elsewhere widens the strip with its list; it narrows again
  // once the pointer has been over it and left.
  void expandsForAButton() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    FStrip->Expand(nullptr);
    QVERIFY(FStrip->ssExpanded);
    QCOMPARE(FStrip->BoundsRect(), QRectF(HostWidth - 250, 0, 250, HostHeight));
    QCOMPARE(int(FStrip->Entries().size()), 4);
    QVERIFY(FStrip->Entries().front()->IsShowing());
    // The window resizing keeps it at the right edge, full height.
    host().SetClientSize(HostWidth + 100, HostHeight);
    QCOMPARE(FStrip->BoundsRect(), QRectF(HostWidth + 100 - 250, 0, 250, HostHeight));
    test::moveTo(&host(), QPointF(HostWidth + 100 - 100, 30));
    test::moveTo(&host(), QPointF(100, 300));
    QVERIFY(!FStrip->ssExpanded);
    QCOMPARE(FStrip->Width(), 32.f);
  }

  // Widened by a button, the strip stays until the user is done with it: a
  // press on an entry uses it, a press anywhere else or Escape narrows it.
  void aButtonsWideningEndsOnAPressElsewhere() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    const std::vector<int> at = groupPositions(folder);
    FStrip->Expand(nullptr);
    TScrollGroup* entry = FStrip->Entries().at(1);
    const QPointF centre = entry->LocalToAbsolute(entry->LocalRect()).center();
    test::pressAt(&host(), centre);
    test::releaseAt(&host(), centre);
    QCOMPARE(folder->vfScrollPos, at[1]);
    QVERIFY(FStrip->ssExpanded);
    test::moveTo(&host(), QPointF(100, 300));
    QVERIFY(!FStrip->ssExpanded);

    // The pointer rests on the folder while a button widens the strip.
    FStrip->Expand(nullptr);
    test::moveTo(&host(), QPointF(100, 310));
    QVERIFY(FStrip->ssExpanded);
    test::pressAt(&host(), QPointF(100, 310));
    test::releaseAt(&host(), QPointF(100, 310));
    QVERIFY(!FStrip->ssExpanded);
    QCOMPARE(folder->vfScrollPos, at[1]);

    FStrip->Expand(nullptr);
    QVERIFY(FStrip->ssExpanded);
    QTest::keyClick(&host(), Qt::Key_Escape);
    QVERIFY(!FStrip->ssExpanded);
    // Narrowed, it no longer watches: a later press changes nothing.
    test::pressAt(&host(), QPointF(100, 300));
    test::releaseAt(&host(), QPointF(100, 300));
    QVERIFY(!FStrip->ssExpanded);
  }

  // In a low window the entries close up, so each stays within reach.
  void entriesStayWithinALowStrip() {
    TVirtualFolder* folder = openMixed();
    QVERIFY(folder);
    host().SetClientSize(HostWidth, 200);
    FStrip->Expand(nullptr);
    QCOMPARE(int(FStrip->Entries().size()), 4);
    float previousBottom = 0;
    for (TScrollGroup* entry : FStrip->Entries()) {
      QVERIFY(entry->Position().y() > previousBottom);
      previousBottom = float(entry->BoundsRect().bottom());
    }
    QVERIFY(previousBottom <= 200 - 20);
  }
};

DIZAD_TEST(TestScrollStrip)
#include "tst_scrollstrip.moc"
