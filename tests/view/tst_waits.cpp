#include "recorder.h"
#include "testregistry.h"
#include "viewfixture.h"

#include <QImage>
#include <QTemporaryDir>
#include <atomic>
#include <thread>
#include <unordered_set>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TGate;
using dizad::test::TViewFixture;

namespace {

// Every item the folder owns: its items and, depth first, their rows.
std::unordered_set<const TItemData*> ownedItems(TVirtualFolder* folder) {
  std::unordered_set<const TItemData*> out;
  std::vector<TItemData*> todo;
  for (int i = 0; i < folder->vfItems.Count(); ++i)
    todo.push_back(static_cast<TItemData*>(folder->vfItems.GetControl(i)));
  while (!todo.empty()) {
    TItemData* item = todo.back();
    todo.pop_back();
    out.insert(item);
    if (!item->idSubItems) continue;
    for (int i = 0; i < item->idSubItems->Count(); ++i)
      todo.push_back(static_cast<TItemData*>(item->idSubItems->GetControl(i)));
  }
  return out;
}

// The pointer list refers to exactly the items the folder owns (pointers
// are compared, never followed).
bool pointersMatchItems(TVirtualFolder* folder) {
  const std::unordered_set<const TItemData*> owned = ownedItems(folder);
  const int count = folder->PointerCount();
  for (int i = 0; i < count; ++i) {
    TItemData* item = folder->AcquirePointer(i);
    folder->ReleaseItem(item);
    if (!owned.count(item)) return false;
  }
  return size_t(count) == owned.size();
}

}  // namespace

// While the GUI thread waits for a folder's worker it serves the workers'
// hand-overs and the monitor's reports; none of them may change or free
// what is being waited for.
class TestWaits : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A card is removed while the sub-item pass, holding it, waits to hand
  // over its new rows: the rows are not attached to the card on its way
  // out, and the pointer list keeps no row that goes with it.
  void cardRemovedWhileItsRowsAreHandedOver() {
    QTemporaryDir dir;
    const QString card = dir.path() + QStringLiteral("/card");
    QVERIFY(QDir().mkdir(card));
    for (int i = 0; i < 3; ++i) test::writeFile(card + QStringLiteral("/f%1.txt").arg(i));
    test::writeFile(dir.path() + QStringLiteral("/other.txt"));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    folder->Monitor_Stop();
    auto* item = folder->Item_Find(QStringLiteral("card"));
    QVERIFY(item);
    QTRY_VERIFY(item->idSubItems && item->idSubItems->Count() == 3);
    QTRY_VERIFY(folder->Idle());
    // The card is listed again; its pass stops in the hand-over of the rows.
    test::writeFile(card + QStringLiteral("/f3.txt"));
    item->idSubitemsTried = false;
    folder->LoadSubitems();
    QVERIFY(toolkit::WaitForPendingHandOver(dizad::test::Wait));
    folder->Item_Remove(QStringLiteral("card"));
    QVERIFY(folder->Item_Find(QStringLiteral("card")) == nullptr);
    QVERIFY(pointersMatchItems(folder));
    QCOMPARE(folder->PointerCount(), 1);
    QTRY_VERIFY(folder->Idle());
    QVERIFY(pointersMatchItems(folder));
  }

  // A report that removes an item arrives while the GUI thread waits for
  // the worker holding that item, in a removal of a batch or in a refresh
  // of the item. Nothing of the folder changes inside the wait: the item
  // goes once, after it.
  void reportDuringWaitComesAfterIt_data() {
    QTest::addColumn<bool>("removing");
    QTest::addColumn<int>("left");
    QTest::newRow("removal of a batch") << true << 1;
    QTest::newRow("refresh of the item") << false << 2;
  }
  void reportDuringWaitComesAfterIt() {
    QFETCH(bool, removing);
    QFETCH(int, left);
    QTemporaryDir dir;
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      test::writeFile(dir.path() + QLatin1Char('/') + QLatin1String(name), 4);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    folder->Monitor_Stop();
    QTRY_VERIFY(folder->Idle());
    TItemData* a = folder->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = folder->Item_Find(QStringLiteral("b.txt"));
    QVERIFY(a && b);
    test::writeFile(dir.path() + QStringLiteral("/a.txt"), 40);  // for the refresh

    // A worker holds a until the report is being served.
    folder->AcquireItem(a);
    TGate reportRuns;
    std::atomic<bool> released{false};
    std::thread worker([&] {
      reportRuns.Wait();
      folder->ReleaseItem(a);
      released = true;
      toolkit::WakeWaiters();
    });
    int countInReport = -1;
    std::atomic<bool> reported{false};
    std::thread monitor([&] {
      toolkit::Synchronize([&] {
        reportRuns.Open();
        folder->Item_Remove(QStringLiteral("a.txt"));
        countInReport = folder->vfItems.Count();
      });
      reported = true;
      toolkit::WakeWaiters();
    });
    if (removing)
      folder->Items_Remove({a, b});
    else
      folder->Item_Refresh(QStringLiteral("a.txt"));
    toolkit::WaitFor([&] { return released.load() && reported.load(); });
    worker.join();
    monitor.join();
    QCOMPARE(countInReport, 3);
    QTRY_COMPARE(folder->vfItems.Count(), left);
    QVERIFY(folder->Item_Find(QStringLiteral("a.txt")) == nullptr);
    QVERIFY(pointersMatchItems(folder));
  }

  // The group's style buttons re-size its pictures while the thumbnail
  // worker makes their thumbnails from the size of the moment it took each
  // (meant for the thread sanitizer too: the worker reads no live size or
  // style). Every picture shown in the end has its thumbnail.
  void stylesChangeWhileThumbnailsLoad() {
    QTemporaryDir dir;
    QImage picture(96, 64, QImage::Format_RGB32);
    for (int i = 0; i < 60; ++i) {
      picture.fill(QColor::fromHsv(i * 6, 200, 200));
      QVERIFY(
          picture.save(dir.path() + QStringLiteral("/p%1.png").arg(i, 2, 10, QLatin1Char('0'))));
    }
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TGroupData* group = test::groupById(folder, QStringLiteral("#Graphics"));
    QVERIFY(group);
    for (int round = 0; round < 20; ++round) {
      group->SetTiles();
      QTest::qWait(3);
      group->SetList();
      QTest::qWait(3);
      group->SetIcons();
      QTest::qWait(3);
      group->SetThumbs();
      QTest::qWait(3);
    }
    QTRY_VERIFY(folder->Idle());
    int shown = 0;
    for (int i = 0; i < folder->vfItems.Count(); ++i) {
      auto* item = static_cast<TItemData*>(folder->vfItems.GetControl(i));
      if (!item->Visible()) continue;
      ++shown;
      QCOMPARE(item->idImageLoaded.load(), imLoaded);
    }
    QVERIFY(shown > 0);
  }
};

DIZAD_TEST(TestWaits)
#include "tst_waits.moc"
