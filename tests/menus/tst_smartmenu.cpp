/*
 * Tests the side panel's page stack using two small pages defined here: TTestPage fills one group
 * "G" with gEntries plain controls and records the scroll position at each arrangement, and
 * TBrokenPage throws while filling itself. Each test gets a fresh 900 by 600 parent holding one
 * TSmartMenu, and init resets gEntries to 3, so a test that needs another count must set it before
 * its PopUp. The expected rectangles follow from a panel 350 wide at the parent's right edge with
 * pages starting 53 below its top. Group layout has a 30 header offset, entries 70 high and 3
 * apart, and 5 below the last entry.
 */
#include "testregistry.h"

#include "menus/smartmenu.h"
#include "toolkit/errors.h"
#include "toolkit/notice.h"

#include <QTest>
#include <stdexcept>

using namespace dizad;
using namespace dizad::menus;

namespace {

// A page of one group "G" with Count entries.
int gEntries = 3;
class TTestPage : public TMenuHolder {
 public:
  TTestPage() { mhCaption = QStringLiteral("Page"); }
  // A non-empty request path becomes the header caption, which is how the tests tell pages apart.
  // The group is created on its first lookup (third argument true) and moved into the scroll area
  // so it scrolls with the content.
  void Execute(const TMenuRequest& Request) override {
    TMenuHolder::Execute(Request);
    if (!Request.Path.isEmpty()) mhCaption = Request.Path;
    TMenuGroup* group = nullptr;
    GroupFind(QStringLiteral("G"), group, true);
    group->SetParent(mhScrollArea);
    for (int i = 0; i < gEntries; ++i) group->AddEntry(new controls::TSmartCtrl);
  }
  // Every arrangement's scroll position: the glide arranges once a frame.
  void Arrange() override {
    TMenuHolder::Arrange();
    // The glide arranges once per frame, so this list becomes the sequence of positions that a
    // notch passes through; glideSteps clears it just before turning the wheel.
    tpPositions.append(mhScrollPos);
  }
  QList<int> tpPositions;
};

// A page that fails half-way through filling itself.
class TBrokenPage : public TMenuHolder {
 public:
  void Execute(const TMenuRequest& Request) override {
    TMenuHolder::Execute(Request);
    TMenuGroup* group = nullptr;
    GroupFind(QStringLiteral("G"), group, true);
    group->SetParent(mhScrollArea);
    // The group already sits in the scroll area when the exception leaves Execute. The menu must
    // then drop the half-built page, report the message as a notice and keep the page below.
    throw std::runtime_error("damaged entry");
  }
};

TMenuRequest request(const QString& path = QString()) {
  TMenuRequest r;
  r.Path = path;
  return r;
}

TMenuGroup* groupOf(TMenuHolder* page, int index = 0) {
  return static_cast<TMenuGroup*>(page->mhGroupsList.GetControl(index));
}

}  // namespace

class TestSmartMenu : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<controls::TSmartCtrl> fParent;
  TSmartMenu* fMenu = nullptr;

 private Q_SLOTS:
  void init() {
    // gEntries is shared by every TTestPage, so it is reset before each test.
    gEntries = 3;
    fParent = std::make_unique<controls::TSmartCtrl>();
    fParent->SetSize(900, 600);
    fMenu = new TSmartMenu;
    fMenu->SetParent(fParent.get());
  }
  void cleanup() { fParent.reset(); }

  void popUpStacksOrClears_data() {
    QTest::addColumn<bool>("clear");
    QTest::addColumn<int>("pages");
    QTest::addColumn<bool>("backShown");
    QTest::newRow("stacked") << false << 4 << true;
    QTest::newRow("cleared") << true << 1 << false;
  }
  void popUpStacksOrClears() {
    QFETCH(bool, clear);
    QFETCH(int, pages);
    QFETCH(bool, backShown);
    // Three pages are stacked first. With clear false, the fourth makes 4 and the back button
    // shows; with clear true, the stack is emptied and only the new page remains.
    for (int i = 0; i < 3; ++i) fMenu->PopUp<TTestPage>(request(), false);
    // The reference lets the test see the page freed: get() turns null once the page is gone, and
    // QTRY_VERIFY gives the freeing time to happen later in the event loop.
    toolkit::TControlRef<TMenuHolder> below(fMenu->ActivePage());
    TMenuHolder* page = fMenu->PopUp<TTestPage>(request(QStringLiteral("Top")), clear);
    QVERIFY(page);
    QCOMPARE(fMenu->PageCount(), pages);
    QCOMPARE(fMenu->ActivePage(), page);
    QCOMPARE(fMenu->smActiveHolderIDX, pages - 1);
    QCOMPARE(fMenu->smBackButton->Visible(), backShown);
    QCOMPARE(fMenu->smHeaderText.Text, QStringLiteral("Top"));
    QVERIFY(page->Visible());
    // The page below is kept hidden, or freed with the stack.
    if (clear)
      QTRY_VERIFY(below.get() == nullptr);
    else
      QVERIFY(below && !below->Visible());
    // The panel: the parent's right edge, full height, 350 wide, the page
    // below the header.
    QVERIFY(fMenu->Opened() && fMenu->Visible());
    // 900 minus the 350 panel width gives x 550; the page starts under the 53-high header, leaving
    // 600 − 53 = 547.
    QCOMPARE(fMenu->BoundsRect(), QRectF(550, 0, 350, 600));
    QCOMPARE(page->BoundsRect(), QRectF(0, 53, 350, 547));
  }

  void goBackShowsThePageBelow() {
    fMenu->PopUp<TTestPage>(request(QStringLiteral("First")), false);
    TMenuHolder* second = fMenu->PopUp<TTestPage>(request(QStringLiteral("Second")), false);
    toolkit::TControlRef<TMenuHolder> gone(second);
    fMenu->GoBack();
    QCOMPARE(fMenu->PageCount(), 1);
    QCOMPARE(fMenu->smHeaderText.Text, QStringLiteral("First"));
    QVERIFY(fMenu->ActivePage()->Visible());
    QVERIFY(!fMenu->smBackButton->Visible());
    QTRY_VERIFY(gone.get() == nullptr);
    // With one page left it stays.
    TMenuHolder* last = fMenu->ActivePage();
    // With a single page left, GoBack changes nothing: the last page is neither removed nor
    // hidden.
    fMenu->GoBack();
    QCOMPARE(fMenu->PageCount(), 1);
    QCOMPARE(fMenu->ActivePage(), last);
    QVERIFY(last->Visible());
  }

  void closeHidesAndKeepsPages() {
    QList<bool> told;
    auto link = fMenu->OnOpenChanged.Connect([&](bool Open) { told.append(Open); });
    fMenu->PopUp<TTestPage>(request(), false);
    fMenu->Close();
    QVERIFY(!fMenu->Visible());
    QVERIFY(!fMenu->Opened());
    QCOMPARE(fMenu->PageCount(), 1);
    // Opening and closing each report once, in that order.
    QCOMPARE(told, (QList<bool>{true, false}));
  }

  void followsItsParent() {
    fMenu->PopUp<TTestPage>(request(), false);
    fParent->SetSize(1200, 700);
    fMenu->FollowParent();
    // 1200 − 350 = 850, and the page height is 700 − 53 = 647.
    QCOMPARE(fMenu->BoundsRect(), QRectF(850, 0, 350, 700));
    QCOMPARE(fMenu->ActivePage()->Height(), 700.0f - 53);
  }

  void failedPageLeavesNothingBehind() {
    TMenuHolder* first = fMenu->PopUp<TTestPage>(request(QStringLiteral("First")), false);
    const int notices = toolkit::NoticeHistory().size();
    // PopUp returns null when the page throws, and the stack, header and back button stay as they
    // were before the call.
    QVERIFY(fMenu->PopUp<TBrokenPage>(request(), false) == nullptr);
    QCOMPARE(fMenu->PageCount(), 1);
    QCOMPARE(fMenu->ActivePage(), first);
    QVERIFY(first->Visible());
    QCOMPARE(fMenu->smHeaderText.Text, QStringLiteral("First"));
    QVERIFY(!fMenu->smBackButton->Visible());
    QVERIFY(toolkit::NoticeHistory().size() > notices);
    QVERIFY(toolkit::NoticeHistory().last().contains(QStringLiteral("damaged entry")));
    // On an empty menu the panel does not stay open on nothing.
    fMenu->PopUp<TBrokenPage>(request(), true);
    QCOMPARE(fMenu->PageCount(), 0);
    QVERIFY(!fMenu->Opened());
  }

  void groupLayoutSkipsHiddenEntries() {
    TMenuHolder* page = fMenu->PopUp<TTestPage>(request(), false);
    TMenuGroup* group = groupOf(page);
    auto* second = group->mgItemsList.GetControl(1);
    auto* third = group->mgItemsList.GetControl(2);
    // The third entry sits at the 30 header offset plus two steps of 70 + 3 = 176, and the group
    // is 30 + 210 + 6 + 5 = 251 high.
    QCOMPARE(third->Position().y(), 30.0 + 2 * 73);
    QCOMPARE(group->Height(), 30.0f + 3 * 70 + 2 * 3 + 5);
    second->SetVisible(false);
    group->Arrange();
    // A hidden entry takes no slot: the third entry moves up to 30 + 73 = 103, and the height
    // drops to 30 + 140 + 3 + 5 = 178.
    QCOMPARE(third->Position().y(), 103.0);
    QCOMPARE(group->Height(), 178.0f);
    QCOMPARE(group->mgHeaderRect, QRectF(0, 0, group->Width(), 25));
    // Nothing left to show: the group keeps its height.
    for (int i = 0; i < 3; ++i) group->mgItemsList.GetControl(i)->SetVisible(false);
    group->Arrange();
    QCOMPARE(group->Height(), 178.0f);
  }

  void groupFindIsCaseSensitive() {
    TMenuHolder* page = fMenu->PopUp<TTestPage>(request(), false);
    TMenuGroup* upper = nullptr;
    TMenuGroup* lower = nullptr;
    QVERIFY(page->GroupFind(QStringLiteral("Recent"), upper, true));
    QVERIFY(page->GroupFind(QStringLiteral("recent"), lower, true));
    QVERIFY(upper != lower);
    TMenuGroup* again = nullptr;
    QVERIFY(page->GroupFind(QStringLiteral("Recent"), again, false));
    QCOMPARE(again, upper);
    QVERIFY(!page->GroupFind(QStringLiteral("RECENT"), again, false));
    // There are three groups: "G" from Execute and the two differently cased "Recent" groups. The
    // failed lookup with create false added none.
    QCOMPARE(page->mhGroupsList.Count(), 3);
  }

  void wheelWithContentThatFits() {
    gEntries = 1;
    TMenuHolder* page = fMenu->PopUp<TTestPage>(request(), false);
    // One entry is shorter than the area, so there is nothing to scroll.
    QVERIFY(page->mhScrollMax <= 0);
    page->mhScrollPos = 7;
    bool handled = false;
    page->MouseWheel(0, -120, handled);
    QVERIFY(handled);
    // The wheel is still consumed, and the stray position is clamped back to 0 without starting a
    // glide.
    QCOMPARE(page->mhScrollPos, 0);
    QVERIFY(!page->Gliding());
  }

  // One notch moves 20, 18, ..., 4 in nine frames unless a bound stops it.
  void glideSteps_data() {
    QTest::addColumn<int>("overflow");  // content taller than the area by
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("start");
    QTest::addColumn<QList<int>>("positions");
    // The steps shrink by 2 from 20, so the running sums are 20, 38, …, 108 over nine frames.
    QTest::newRow("down, free") << 500 << -120 << 0
                                << QList<int>{20, 38, 54, 68, 80, 90, 98, 104, 108};
    // With a maximum of 50, the third step would reach 54; it is clamped to 50 and the glide ends.
    QTest::newRow("down, stops at the end") << 50 << -120 << 0 << QList<int>{20, 38, 50};
    // Going up from 30: 30 − 20 = 10, then 10 − 18 is clamped to 0.
    QTest::newRow("up, stops at the top") << 500 << 120 << 30 << QList<int>{10, 0};
  }
  void glideSteps() {
    QFETCH(int, overflow);
    QFETCH(int, delta);
    QFETCH(int, start);
    QFETCH(QList<int>, positions);
    TMenuHolder* page = fMenu->PopUp<TTestPage>(request(), false);
    // Entries sized so that the content overflows the area by the amount.
    TMenuGroup* group = groupOf(page);
    group->mgEntryHeight = 0;
    const float area = page->mhScrollArea->Height();
    // Three entries plus the 30 header offset, two 3 gaps and 5 below make the group exactly area
    // + overflow high, so mhScrollMax equals overflow.
    group->mgEntryHeight = (area + overflow - 30 - 2 * 3 - 5) / 3;
    page->Arrange();
    QCOMPARE(page->mhScrollMax, overflow);
    page->mhScrollPos = start;
    auto* test = static_cast<TTestPage*>(page);
    test->tpPositions.clear();
    bool handled = false;
    page->MouseWheel(0, delta, handled);
    QTRY_VERIFY(!page->Gliding());
    QCOMPARE(test->tpPositions, positions);
    // The group is shifted up by the final scroll position.
    QCOMPARE(groupOf(page)->Position().y(), double(-positions.last()));
  }

  void pageFreedWhileGliding() {
    gEntries = 20;
    TMenuHolder* page = fMenu->PopUp<TTestPage>(request(), false);
    bool handled = false;
    // Twenty entries overflow the area, so one notch starts a glide.
    page->MouseWheel(0, -120, handled);
    QVERIFY(page->Gliding());
    toolkit::TControlRef<TMenuHolder> old(page);
    // Clearing frees the page while its glide is still running; the test checks that the page is
    // gone and that the fresh page starts unscrolled.
    TMenuHolder* fresh = fMenu->PopUp<TTestPage>(request(QStringLiteral("New")), true);
    QTRY_VERIFY(old.get() == nullptr);
    QCOMPARE(fMenu->ActivePage(), fresh);
    QCOMPARE(fresh->mhScrollPos, 0);
  }
};

DIZAD_TEST(TestSmartMenu)
#include "tst_smartmenu.moc"
