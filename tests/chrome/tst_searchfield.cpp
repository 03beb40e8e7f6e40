#include "../view/viewfixture.h"
#include "testregistry.h"

#include "chrome/scrollstrip.h"
#include "controls/smartedit.h"
#include "toolkit/host.h"
#include "view/explorer.h"
#include "view/groupdata.h"
#include "view/searchfolder.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace dizad;
using chrome::TSmartScroll;
using test::TViewFixture;

// The search field of the scroll strip: shown at the top of the widened
// strip, typing filters the active folder, Escape clears and narrows, Enter
// opens a search tab, a navigation clears it.
class TestSearchField : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  std::unique_ptr<TViewFixture> FView;
  TSmartScroll* FStrip = nullptr;  // owned by the explorer's tree

  view::TExplorer* explorer() { return FView->ExplorerControl(); }
  QLineEdit* line() { return FStrip->SearchField()->Widget(); }
  static int shown(view::TVirtualFolder* Folder) {
    int n = 0;
    for (int i = 0; i < Folder->vfGroups.Count(); ++i)
      n += static_cast<view::TGroupData*>(Folder->vfGroups.GetControl(i))->ViewCount();
    return n;
  }

 private Q_SLOTS:
  void init() {
    FDir = std::make_unique<QTemporaryDir>();
    const QString d = FDir->path();
    QDir().mkpath(d + QStringLiteral("/sub/zebra folder"));
    for (const char* f : {"zebra.txt", "apple.txt", "pear.txt", "sub/Zèbre.png"})
      test::writeFile(d + QLatin1Char('/') + QString::fromUtf8(f));
    FView = std::make_unique<TViewFixture>(800, 600);
    FView->Host().show();
    FStrip = new TSmartScroll(explorer());
    explorer()->SetScrollBar(FStrip);
    QVERIFY(FView->OpenTab(d));
  }
  void cleanup() {
    FView.reset();
    FStrip = nullptr;
    FDir.reset();
  }

  void typingFiltersAndEscapeRestores() {
    view::TVirtualFolder* folder = explorer()->ActiveFolder();
    QCOMPARE(shown(folder), 4);
    FStrip->ShowSearch();
    QVERIFY(FStrip->ssExpanded);
    QVERIFY(FStrip->SearchShown());
    QVERIFY(FStrip->SearchField()->Visible());
    QCOMPARE(FStrip->SearchField()->Position().y(), TSmartScroll::SearchTop);
    // The entries sit below the field.
    QVERIFY(!FStrip->Entries().empty());
    QVERIFY(FStrip->Entries().front()->Position().y() >=
            TSmartScroll::SearchTop + TSmartScroll::SearchHeight);
    QTest::keyClicks(line(), QStringLiteral("ZEB"));
    QCOMPARE(folder->Filter(), QStringLiteral("ZEB"));
    QCOMPARE(shown(folder), 1);
    // With text in the field the strip stays wide when the pointer leaves.
    FStrip->MouseLeave(nullptr);
    QVERIFY(FStrip->ssExpanded);
    QTest::keyClick(line(), Qt::Key_Escape);
    QCOMPARE(FStrip->SearchField()->Text(), QString());
    QCOMPARE(folder->Filter(), QString());
    QCOMPARE(shown(folder), 4);
    QVERIFY(!FStrip->ssExpanded);
    QVERIFY(!FStrip->SearchField()->Visible());
  }

  void enterOpensASearchTab() {
    FStrip->ShowSearch();
    QTest::keyClicks(line(), QStringLiteral("zeb"));
    QTest::keyClick(line(), Qt::Key_Return);
    auto* search = dynamic_cast<view::TSearchFolder*>(explorer()->ActiveFolder());
    QVERIFY(search);
    QCOMPARE(search->srText, QStringLiteral("zeb"));
    QCOMPARE(explorer()->TabPaths().size(), 2);
    // The field has done its work; the tab it left is not filtered.
    QCOMPARE(FStrip->SearchField()->Text(), QString());
    QVERIFY(!FStrip->ssExpanded);
    QTRY_VERIFY(!search->Searching() && test::loaded(search));
    QCOMPARE(shown(search), 3);
  }

  void navigationClearsTheField() {
    FStrip->ShowSearch();
    QTest::keyClicks(line(), QStringLiteral("zeb"));
    QVERIFY(explorer()->GotoPath(FDir->path() + QStringLiteral("/sub"), false));
    QCOMPARE(FStrip->SearchField()->Text(), QString());
    QCOMPARE(explorer()->Filter(), QString());
  }
};

DIZAD_TEST(TestSearchField)

#include "tst_searchfield.moc"
