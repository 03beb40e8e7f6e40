#include "testregistry.h"
#include "viewfixture.h"

#include "toolkit/filename.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"

#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <numeric>
#include <thread>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

QString q(const char* text) {
  return QString::fromUtf8(text);
}
QStringList nameList(std::initializer_list<const char*> texts) {
  QStringList list;
  for (const char* t : texts) list << q(t);
  return list;
}

class TestFolder : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Folders come first, files follow in the order their groups were first
  // needed, hidden entries gather in "#Hidden" whatever their type.
  void groupsInFirstFiledOrder() {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    QDir().mkdir(d + QStringLiteral("beta"));
    QDir().mkdir(d + QStringLiteral("alpha"));
    QDir().mkdir(d + QStringLiteral(".cache"));
    test::writeFile(d + QStringLiteral("photo.jpg"), 2000);
    test::writeFile(d + QStringLiteral("song.mp3"), 3000);
    test::writeFile(d + QStringLiteral("notes.txt"), 10);
    test::writeFile(d + QStringLiteral(".secret.jpg"), 5);
    test::writeFile(d + QStringLiteral("README"), 1);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    const QStringList ids = test::groupIds(folder);
    QCOMPARE(ids.first(), QStringLiteral("#Folders"));
    QVERIFY(ids.contains(QStringLiteral("#Hidden")));
    QVERIFY(ids.contains(QStringLiteral("#Graphics")));
    QVERIFY(ids.contains(QStringLiteral("#Audio")));
    TGroupData* folders = test::groupById(folder, QStringLiteral("#Folders"));
    QCOMPARE(folders->ItemsCount(), 2);
    QVERIFY(dynamic_cast<TFolderGroup*>(folders));
    TGroupData* hidden = test::groupById(folder, QStringLiteral("#Hidden"));
    QCOMPARE(test::itemNames(hidden).size(), 2);  // .cache and .secret.jpg
    QVERIFY(test::itemNames(hidden).contains(QStringLiteral(".secret.jpg")));
    QCOMPARE(test::itemNames(test::groupById(folder, QStringLiteral("#Graphics"))),
             QStringList{QStringLiteral("photo.jpg")});
    TGroupData* graphics = test::groupById(folder, QStringLiteral("#Graphics"));
    QVERIFY(dynamic_cast<TGraphicsGroup*>(graphics));
    // Counts and sizes in the header.
    QCOMPARE(graphics->gdCountText.Text, QStringLiteral("1 Item  | 1.95 KB"));
    QCOMPARE(folders->gdCountText.Text, QStringLiteral("2 Items"));
    // Item kinds by type.
    TItemData* song = folder->Item_Find(QStringLiteral("song.mp3"));
    QVERIFY(dynamic_cast<TAudioItem*>(song));
    QVERIFY(dynamic_cast<TGraphicItem*>(folder->Item_Find(QStringLiteral("photo.jpg"))));
    QVERIFY(dynamic_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("alpha"))));
    // Every item has exactly one pointer.
    QCOMPARE(folder->PointerCount() >= folder->vfItems.Count(), true);
  }

  // The column layout: groups stacked with 20 between them, 15 from the top,
  // the scroll range what does not fit.
  void arrangeStacksGroupsAndClampsTheScroll() {
    QTemporaryDir dir;
    for (int i = 0; i < 40; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')), 100);
    for (int i = 0; i < 6; ++i) QDir(dir.path()).mkdir(QStringLiteral("d%1").arg(i));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QCOMPARE(folder->Width(), 1000.0f);
    auto* first = static_cast<TGroupData*>(folder->vfGroups.GetControl(0));
    auto* second = static_cast<TGroupData*>(folder->vfGroups.GetControl(1));
    QCOMPARE(first->Position().y(), 15.0f);
    QCOMPARE(first->Position().x(), 15.0f);
    QCOMPARE(first->Width(), 940.0f);
    QCOMPARE(second->Position().y(), 15.0f + float(first->gdGroupRectFull.height()) + 20.0f);
    const int expected = int(first->gdGroupRectFull.height()) + 20 +
                         int(second->gdGroupRectFull.height()) + 20 - 700;
    QCOMPARE(folder->vfScrollMax, expected);
    // Tiles of 270 in a group 940 wide: three per row at 0, 285, 570.
    TItemData* a = nullptr;
    TItemData* b = nullptr;
    TItemData* c = nullptr;
    TItemData* d = nullptr;
    second->GetItem(a, 0);
    second->GetItem(b, 1);
    second->GetItem(c, 2);
    second->GetItem(d, 3);
    QCOMPARE(a->Position().x(), 0.0f);
    QCOMPARE(b->Position().x(), 285.0f);
    QCOMPARE(c->Position().x(), 570.0f);
    QCOMPARE(d->Position().x(), 0.0f);
    QCOMPARE(d->Position().y(), a->Position().y() + 74 + 15);
    // Scrolled to the end, a resize that makes everything fit leaves no band.
    folder->SetScrollPos(100000);
    QCOMPARE(folder->vfScrollPos, folder->vfScrollMax);
    fx.Host().SetClientSize(1000, 5000);
    QCOMPARE(folder->vfScrollPos, 0);
    QCOMPARE(first->Position().y(), 15.0f);
  }

  // One notch glides 270 pixels in nine painted steps, or stops at the end.
  // The glide runs from a timer: the handler returns at once.
  void wheelGlides() {
    QTemporaryDir dir;
    for (int i = 0; i < 300; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i), 100);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QVERIFY(folder->vfScrollMax > 1000);
    bool handled = false;
    std::vector<int> positions;
    toolkit::TConnection moved = folder->OnScrollChanged.Connect(
        [&positions](TVirtualFolder* f) { positions.push_back(f->vfScrollPos); });
    folder->MouseWheel(0, -120, handled);
    QVERIFY(handled);
    QVERIFY(folder->vfScrolling);
    QCOMPARE(positions, std::vector<int>{50});  // the first step at once
    QTRY_VERIFY(!folder->vfScrolling);
    moved.Disconnect();
    QCOMPARE(positions, (std::vector<int>{50, 95, 135, 170, 200, 225, 245, 260, 270}));
    folder->MouseWheel(0, 120, handled);
    QTRY_VERIFY(!folder->vfScrolling);
    QCOMPARE(folder->vfScrollPos, 0);
    // Near the end the glide stops at the maximum.
    folder->SetScrollPos(folder->vfScrollMax - 100 + 15);
    folder->MouseWheel(0, -120, handled);
    QTRY_VERIFY(!folder->vfScrolling);
    QCOMPARE(folder->vfScrollPos, folder->vfScrollMax);
  }

  // Every notch counts: notches that arrive while a glide runs extend it, a
  // notch the other way turns it round.
  void quickNotchesAllCount() {
    QTemporaryDir dir;
    for (int i = 0; i < 3000; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i), 100);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QVERIFY(folder->vfScrollMax > 10 * 270);
    bool handled = false;
    // A quick turn: each notch arrives while the glide of the ones before
    // runs (here one per frame), and the folder goes ten glides' way.
    int notches = 1;
    toolkit::TConnection moved =
        folder->OnScrollChanged.Connect([&notches, &handled](TVirtualFolder* f) {
          if (notches < 10) {
            ++notches;
            f->MouseWheel(0, -120, handled);
          }
        });
    folder->MouseWheel(0, -120, handled);
    QTRY_VERIFY(!folder->vfScrolling);
    moved.Disconnect();
    QCOMPARE(notches, 10);
    QCOMPARE(folder->vfScrollPos, 10 * 270);
    // Ten in one go (a flick of the wheel), and one more while they glide.
    folder->SetScrollPos(15);
    for (int i = 0; i < 10; ++i) folder->MouseWheel(0, -120, handled);
    QTRY_VERIFY(folder->vfScrollPos > 270);
    folder->MouseWheel(0, -120, handled);
    QTRY_VERIFY(!folder->vfScrolling);
    QCOMPARE(folder->vfScrollPos, 11 * 270);
    // Turned round mid-glide: the rest of the glide is dropped, the new
    // notch goes its own distance back.
    folder->MouseWheel(0, -120, handled);
    folder->MouseWheel(0, -120, handled);
    const int turnedAt = folder->vfScrollPos;
    folder->MouseWheel(0, 120, handled);
    QTRY_VERIFY(!folder->vfScrolling);
    QCOMPARE(folder->vfScrollPos, turnedAt - 270);
    // A folder that is left stops gliding where it is.
    for (int i = 0; i < 5; ++i) folder->MouseWheel(0, -120, handled);
    folder->Sleep();
    QVERIFY(!folder->vfScrolling);
    const int restedAt = folder->vfScrollPos;
    folder->Wake();
    folder->MouseWheel(0, 120, handled);
    QTRY_VERIFY(!folder->vfScrolling);
    QCOMPARE(folder->vfScrollPos, restedAt - 270);
  }

  // A folder released or freed in the middle of its glide stops gliding;
  // nothing of it runs afterwards.
  void glideStopsWhenReleased_data() {
    QTest::addColumn<bool>("freeAtOnce");
    QTest::newRow("released") << false;
    QTest::newRow("freed") << true;
  }
  void glideStopsWhenReleased() {
    QFETCH(bool, freeAtOnce);
    QTemporaryDir dir;
    for (int i = 0; i < 300; ++i) test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    toolkit::TControlRef<TLocalFolder> ref(folder);
    int steps = 0;
    toolkit::TConnection moved =
        folder->OnScrollChanged.Connect([&steps, freeAtOnce](TVirtualFolder* f) {
          if (++steps != 3) return;
          if (freeAtOnce)
            toolkit::Queue([f] { delete f; });
          else
            f->Release();
        });
    bool handled = false;
    for (int i = 0; i < 3; ++i) folder->MouseWheel(0, -120, handled);
    QTRY_VERIFY(ref.get() == nullptr);
    // Another folder's glide runs to its end: the freed one took no step.
    TLocalFolder* other = fx.OpenFolder(dir.path());
    const int before = steps;
    toolkit::TConnection otherMoved =
        other->OnScrollChanged.Connect([&steps](TVirtualFolder*) { ++steps; });
    other->MouseWheel(0, -120, handled);
    QTRY_VERIFY(!other->vfScrolling);
    // Released, it stops at once; a deletion posted from a step may let one
    // more step in before it runs.
    QVERIFY(before == 3 || (freeAtOnce && before == 4));
    QCOMPARE(steps, before + 9);
  }

  // Names compare as people read them, whatever the locale (the tests run
  // in C.UTF-8): case and accents aside, numbers by value.
  void namesCompareAsPeopleReadThem_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("order");
    QTest::newRow("case aside") << q("notes.txt") << q("Thesis draft.odt") << -1;
    QTest::newRow("upper and lower") << q("apple") << q("Banana") << -1;
    QTest::newRow("numbers by value") << q("file2") << q("file10") << -1;
    QTest::newRow("numbers inside") << q("IMG_9 copy") << q("IMG_10 copy") << -1;
    QTest::newRow("accents aside") << q("Éclair") << q("eclipse") << -1;
    QTest::newRow("accent before") << q("README.md") << q("Résumé") << -1;
    QTest::newRow("same to a reader") << q("Résumé") << q("RESUME") << 0;
    QTest::newRow("same letters") << q("ÅNGSTRÖM") << q("angstrom") << 0;
  }
  void namesCompareAsPeopleReadThem() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, order);
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    QCOMPARE(sign(compareNames(a, b)), order);
    QCOMPARE(sign(compareNames(b, a)), -order);
    TNameSortKeys keys;
    keys.Add(a);
    keys.Add(b);
    QCOMPARE(keys.Less(0, 1), order < 0);
    QCOMPARE(keys.Less(1, 0), order > 0);
  }

  // Many keys in one buffer, long ones among them (made again at their
  // size), sort a folder's names as compareNames orders them.
  void nameKeysSortAFolder() {
    const QString longA = QString(600, QLatin1Char('x')) + q("a");
    const QString longB = QString(600, QLatin1Char('X')) + q("b 10");
    const QStringList expected = {q("_build"), q("2 notes"), q("10 notes"), q("apple"),
                                  q("Banana"), q("Éclair"),  q("eclipse"),  q("file2"),
                                  q("file10"), q("IMG_9"),   q("img_10"),   q("README.md"),
                                  q("Résumé"), longA,        longB,         q("zebra")};
    QStringList names = expected;
    std::reverse(names.begin(), names.end());
    std::rotate(names.begin(), names.begin() + 5, names.end());
    TNameSortKeys keys;
    for (int round = 0; round < 40; ++round)  // a buffer that grows many times
      for (const QString& name : names) keys.Add(name);
    std::vector<size_t> order(keys.Count());
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(),
                     [&keys](size_t A, size_t B) { return keys.Less(A, B); });
    QStringList sorted;
    for (size_t i = 0; i < order.size(); i += 40)
      sorted.append(names.at(qsizetype(order[i] % names.size())));
    QCOMPARE(sorted, expected);
    for (qsizetype i = 1; i < expected.size(); ++i)
      QVERIFY2(compareNames(expected.at(i - 1), expected.at(i)) < 0,
               qPrintable(expected.at(i - 1).left(20) + q(" < ") + expected.at(i).left(20)));
  }

  // Every group is in name order, and entries that arrive live (created,
  // renamed) take their places in it, not the end.
  void groupsKeepNameOrder() {
    QTemporaryDir dir;
    const QStringList names = {QStringLiteral("Zebra.txt"),        QStringLiteral("file10.txt"),
                               QStringLiteral("Thesis draft.txt"), QStringLiteral("notes.txt"),
                               QStringLiteral("README.txt"),       QStringLiteral("Résumé.txt"),
                               QStringLiteral("file2.txt"),        QStringLiteral("Éclair.txt"),
                               QStringLiteral("apple.txt")};
    for (const QString& n : names) test::writeFile(dir.path() + QLatin1Char('/') + n, 10);
    for (const QString& n :
         {QStringLiteral("Bravo"), QStringLiteral("alpha"), QStringLiteral("Ça")})
      QDir(dir.path()).mkdir(n);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TGroupData* files = folder->Item_Find(QStringLiteral("notes.txt"))->idGroup;
    QCOMPARE(test::itemNames(files),
             (nameList({"apple.txt", "Éclair.txt", "file2.txt", "file10.txt", "notes.txt",
                        "README.txt", "Résumé.txt", "Thesis draft.txt", "Zebra.txt"})));
    TGroupData* folders = test::groupById(folder, QStringLiteral("#Folders"));
    QCOMPARE(test::itemNames(folders), nameList({"alpha", "Bravo", "Ça"}));
    // Live: created and renamed entries go to their places.
    test::writeFile(dir.path() + QStringLiteral("/file3.txt"), 10);
    test::writeFile(dir.path() + QStringLiteral("/Delta.txt"), 10);
    QVERIFY(QFile::rename(dir.path() + QStringLiteral("/apple.txt"),
                          dir.path() + QStringLiteral("/yak.txt")));
    QDir(dir.path()).mkdir(QStringLiteral("beta"));
    const QStringList want =
        nameList({"Delta.txt", "Éclair.txt", "file2.txt", "file3.txt", "file10.txt", "notes.txt",
                  "README.txt", "Résumé.txt", "Thesis draft.txt", "yak.txt", "Zebra.txt"});
    QTRY_COMPARE(test::itemNames(files), want);
    QTRY_COMPARE(test::itemNames(folders), nameList({"alpha", "beta", "Bravo", "Ça"}));
    // Laid out in that order too.
    QTRY_VERIFY(!folder->vfGroups.Count() || [files] {
      TItemData* previous = nullptr;
      for (int i = 0; i < files->ItemsCount(); ++i) {
        TItemData* item = nullptr;
        files->GetItem(item, i);
        if (previous && item->Position().y() == previous->Position().y() &&
            item->Position().x() <= previous->Position().x())
          return false;
        if (previous && item->Position().y() < previous->Position().y()) return false;
        previous = item;
      }
      return true;
    }());
  }

  // Only items in the visible band are shown; scrolling swaps them.
  void onlyVisibleItemsAreShown() {
    QTemporaryDir dir;
    for (int i = 0; i < 600; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 3, 10, QLatin1Char('0')), 1);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    auto shown = [folder] {
      int n = 0;
      for (int i = 0; i < folder->vfItems.Count(); ++i)
        if (folder->vfItems.GetControl(i)->Visible()) ++n;
      return n;
    };
    const int before = shown();
    QVERIFY(before > 0);
    QVERIFY(before < 60);
    TItemData* firstItem = folder->Item_Find(QStringLiteral("f000.txt"));
    QVERIFY(firstItem->Visible());
    folder->SetScrollPos(3000);
    QVERIFY(!firstItem->Visible());
    QVERIFY(shown() > 0 && shown() < 60);
    for (int i = 0; i < folder->vfItems.Count(); ++i) {
      auto* item = static_cast<TItemData*>(folder->vfItems.GetControl(i));
      if (!item->Visible()) continue;
      const float top = item->idGroup->Position().y() + item->Position().y();
      QVERIFY(top <= 700 && top + item->Height() >= 0);
    }
  }

  // Items that arrive after the group was laid out (created on disk, or a
  // later slice of a big folder) take their places after the others.
  void appendedItemsAreLaidOut() {
    QTemporaryDir dir;
    for (int i = 0; i < 5; ++i) test::writeFile(dir.path() + QStringLiteral("/a%1.txt").arg(i), 10);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TGroupData* docs = folder->Item_Find(QStringLiteral("a0.txt"))->idGroup;
    const float heightBefore = float(docs->gdGroupRectFull.height());
    for (int i = 0; i < 7; ++i) test::writeFile(dir.path() + QStringLiteral("/b%1.txt").arg(i), 10);
    QTRY_COMPARE(docs->ItemsCount(), 12);
    // Tiles of 270 in a group 940 wide: three to a row, rows 74 + 15 apart
    // (the last items are placed by the arrange their arrival asked for).
    const auto onGrid = [docs] {
      TItemData* first = nullptr;
      docs->GetItem(first, 0);
      for (int i = 0; i < docs->ItemsCount(); ++i) {
        TItemData* item = nullptr;
        docs->GetItem(item, i);
        if (item->Position() != QPointF((i % 3) * 285, first->Position().y() + (i / 3) * 89))
          return false;
      }
      return true;
    };
    QTRY_VERIFY(onGrid());
    QVERIFY(docs->gdGroupRectFull.height() > heightBefore);
    TItemData* last = nullptr;
    QVERIFY(docs->GetItem(last, 11));
    QVERIFY(docs->gdGroupRectFull.bottom() >= last->Position().y() + last->Height());
  }

  // The workers learn every item's new size and style from the layout that
  // changed it: a style button, a new width, items appended later; not only
  // for the items on view.
  void workersSeeEveryItemsShape() {
    QTemporaryDir dir;
    for (int i = 0; i < 300; ++i)
      test::writeFile(dir.path() + QStringLiteral("/a%1.txt").arg(i, 3, 10, QLatin1Char('0')), 10);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TGroupData* docs = folder->Item_Find(QStringLiteral("a000.txt"))->idGroup;
    const auto shapesMatch = [folder] {
      for (int i = 0; i < folder->PointerCount(); ++i) {
        TItemSnapshot snapshot;
        TItemData* item = folder->AcquirePointer(i, &snapshot);
        const TItemShape now{item->Width(), item->Height(), item->idStyle};
        folder->ReleaseItem(item);
        if (snapshot.Shape != now) return false;
      }
      return true;
    };
    QVERIFY(shapesMatch());
    docs->SetList();
    QVERIFY(shapesMatch());
    docs->SetThumbs();
    QVERIFY(shapesMatch());
    folder->SetSize(700, 700);
    QVERIFY(shapesMatch());
    for (int i = 0; i < 5; ++i) test::writeFile(dir.path() + QStringLiteral("/b%1.txt").arg(i), 10);
    QTRY_COMPARE(docs->ItemsCount(), 305);
    QTRY_VERIFY(shapesMatch());
  }

  // A big folder arrives in slices; every item ends up laid out, and the
  // last one is reachable at the end of the scroll range.
  void bigFolderArrivesInSlices() {
    QTemporaryDir dir;
    const int count = 6000;
    for (int i = 0; i < count; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 5, 10, QLatin1Char('0')));
    TViewFixture fx(1000, 700);
    auto* folder = new TLocalFolder(nullptr, dir.path());
    folder->SetParent(fx.ExplorerControl());
    // The window is served between slices: a timer that fires on every turn
    // of the event loop sees the folder partly filled. A fast machine makes
    // thousands of items within the usual budget.
    const int budget = TVirtualFolder::SliceBudgetMs;
    TVirtualFolder::SliceBudgetMs = 0;
    const auto restore = qScopeGuard([budget] { TVirtualFolder::SliceBudgetMs = budget; });
    bool sawPartial = false;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      const int made = folder->vfItems.Count();
      if (made > 0 && made < count) sawPartial = true;
    });
    sampler.start(0);
    folder->Open();
    QTRY_VERIFY(folder->Loaded() && !folder->vfWorking);
    sampler.stop();
    QVERIFY(sawPartial);
    QCOMPARE(folder->vfItems.Count(), count);
    auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(0));
    TItemData* last = nullptr;
    group->GetItem(last, count - 1);
    TItemData* prev = nullptr;
    group->GetItem(prev, count - 4);
    QVERIFY(last->Position().y() > prev->Position().y());
    QCOMPARE(folder->vfScrollMax, int(group->gdGroupRectFull.height()) + 20 - 700);
    folder->SetScrollPos(folder->vfScrollMax + 15);
    QVERIFY(last->Visible());
  }

  // The first slice of a folder makes a screenful of items, however long a
  // slice may take, so that the first frame comes at once and shows them.
  void firstSliceIsAScreenful() {
    QTemporaryDir dir;
    const int count = 1000;
    for (int i = 0; i < count; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 4, 10, QLatin1Char('0')));
    TViewFixture fx(1000, 700);
    auto* folder = new TLocalFolder(nullptr, dir.path());
    folder->SetParent(fx.ExplorerControl());
    const int budget = TVirtualFolder::SliceBudgetMs;
    TVirtualFolder::SliceBudgetMs = 600000;
    const auto restore = qScopeGuard([budget] { TVirtualFolder::SliceBudgetMs = budget; });
    int firstSeen = 0;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] {
      if (firstSeen == 0) firstSeen = folder->vfItems.Count();
    });
    sampler.start(0);
    folder->Open();
    QTRY_VERIFY(folder->Loaded() && !folder->vfWorking);
    sampler.stop();
    QCOMPARE(firstSeen, int(TVirtualFolder::FirstSliceItems));
    QCOMPARE(folder->vfItems.Count(), count);
  }

  // Thumbnails are made for the pictures shown, not for every picture of
  // the folder; a picture scrolled into view gets its thumbnail then.
  void thumbnailsForShownPictures() {
    QTemporaryDir dir;
    QImage picture(16, 12, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    for (int i = 0; i < 120; ++i)
      QVERIFY(
          picture.save(dir.path() + QStringLiteral("/p%1.png").arg(i, 3, 10, QLatin1Char('0'))));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QTRY_VERIFY(folder->Idle());
    TItemData* first = folder->Item_Find(QStringLiteral("p000.png"));
    TItemData* last = folder->Item_Find(QStringLiteral("p119.png"));
    QVERIFY(first->Visible());
    QVERIFY(!last->Visible());
    QTRY_COMPARE(first->idImageLoaded.load(), imLoaded);
    QCOMPARE(last->idImageLoaded.load(), imNotLoaded);
    int loaded = 0;
    for (int i = 0; i < folder->vfItems.Count(); ++i)
      loaded += static_cast<TItemData*>(folder->vfItems.GetControl(i))->idImageLoaded == imLoaded;
    QVERIFY(loaded < 30);
    folder->SetScrollPos(folder->vfScrollMax + 15);
    QVERIFY(last->Visible());
    QTRY_COMPARE(last->idImageLoaded.load(), imLoaded);
  }

  // Cards list their rows when they are shown: a card scrolled into view
  // gets its rows then, and cards never shown cost no listing.
  void cardRowsForShownCards() {
    QTemporaryDir dir;
    for (int i = 0; i < 60; ++i) {
      const QString sub = dir.path() + QStringLiteral("/d%1").arg(i, 2, 10, QLatin1Char('0'));
      QVERIFY(QDir().mkdir(sub));
      test::writeFile(sub + QStringLiteral("/inside.txt"), 1);
    }
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QTRY_VERIFY(folder->Idle());
    auto* first = static_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("d00")));
    auto* last = static_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("d59")));
    QVERIFY(first->Visible());
    QVERIFY(!last->Visible());
    QTRY_VERIFY(first->idSubItems && first->idSubItems->Count() == 1);
    QVERIFY(!last->idSubItems);
    folder->SetScrollPos(folder->vfScrollMax + 15);
    QVERIFY(last->Visible());
    QTRY_VERIFY(last->idSubItems && last->idSubItems->Count() == 1);
    QTRY_VERIFY(folder->Idle());
  }

  // Changes on disk reach the view: created, modified, renamed (into
  // another group), deleted.
  void followsChangesOnDisk() {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    test::writeFile(d + QStringLiteral("a.txt"), 10);
    test::writeFile(d + QStringLiteral("b.txt"), 20);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QVERIFY(folder->Monitor_Active());
    TGroupData* docs = folder->Item_Find(QStringLiteral("a.txt"))->idGroup;
    QCOMPARE(docs->gdItemsCnt, 2);
    // created
    test::writeFile(d + QStringLiteral("c.txt"), 30);
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("c.txt")) != nullptr);
    QTRY_COMPARE(docs->gdItemsCnt, 3);
    // modified
    test::writeFile(d + QStringLiteral("a.txt"), 5000);
    QTRY_COMPARE(folder->Item_Find(QStringLiteral("a.txt"))->FileSize(), qint64(5000));
    QTRY_COMPARE(docs->gdSize, qint64(5000 + 20 + 30));
    // renamed into another group
    QVERIFY(QFile::rename(d + QStringLiteral("b.txt"), d + QStringLiteral("b.jpg")));
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("b.jpg")) != nullptr);
    TItemData* moved = folder->Item_Find(QStringLiteral("b.jpg"));
    QCOMPARE(moved->Path(), d + QStringLiteral("b.jpg"));
    QCOMPARE(moved->idGroup->gdID, QStringLiteral("#Graphics"));
    QVERIFY(folder->Item_Find(QStringLiteral("b.txt")) == nullptr);
    QTRY_COMPARE(docs->gdItemsCnt, 2);
    // deleted
    QVERIFY(QFile::remove(d + QStringLiteral("c.txt")));
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("c.txt")) == nullptr);
    QTRY_COMPARE(docs->gdItemsCnt, 1);
    // the last picture leaves: its group takes no space
    QVERIFY(QFile::remove(d + QStringLiteral("b.jpg")));
    QTRY_VERIFY(!moved || folder->Item_Find(QStringLiteral("b.jpg")) == nullptr);
    QTRY_VERIFY(!test::groupById(folder, QStringLiteral("#Graphics"))->Visible());
  }

  // A worker reads the record of the item it holds: a rename waits until
  // the worker gives the item back, and no worker takes it meanwhile.
  void renameWaitsForTheWorkerHoldingTheItem() {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    test::writeFile(d + QStringLiteral("a.txt"), 10);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    folder->Monitor_Stop();
    TItemData* item = folder->Item_Find(QStringLiteral("a.txt"));
    QVERIFY(item);
    folder->AcquireItem(item);
    QVERIFY(QFile::rename(d + QStringLiteral("a.txt"), d + QStringLiteral("b.txt")));
    QString seenWhileHeld;
    std::atomic<bool> released{false};
    std::thread worker([&] {
      // Served while the GUI thread waits in the rename, if it waits.
      toolkit::Synchronize([&] { seenWhileHeld = item->Path(); });
      folder->ReleaseItem(item);
      released = true;
      toolkit::WakeWaiters();
    });
    folder->Item_Rename(QStringLiteral("a.txt"), QStringLiteral("b.txt"));
    toolkit::WaitFor([&] { return released.load(); });
    worker.join();
    QCOMPARE(seenWhileHeld, d + QStringLiteral("a.txt"));
    QCOMPARE(item->Path(), d + QStringLiteral("b.txt"));
    QCOMPARE(folder->Item_Find(QStringLiteral("b.txt")), item);
  }

  // A burst of removals is applied in one go.
  void burstOfRemovals() {
    QTemporaryDir dir;
    for (int i = 0; i < 2000; ++i) test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i));
    test::writeFile(dir.path() + QStringLiteral("/keep.txt"));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QCOMPARE(folder->vfItems.Count(), 2001);
    for (int i = 0; i < 2000; ++i) QFile::remove(dir.path() + QStringLiteral("/f%1.txt").arg(i));
    QTRY_COMPARE(folder->vfItems.Count(), 1);
    QTRY_COMPARE(folder->PointerCount(), 1);
    QCOMPARE(folder->vfScrollPos, 0);
  }

  // A name with bytes that are not UTF-8 is shown, followed and removed.
  void oddNames() {
    QTemporaryDir dir;
    const QByteArray raw = toolkit::LocalPathBytes(dir.path()) + "/bad\xff\xfename.txt";
    FILE* f = fopen(raw.constData(), "w");
    QVERIFY(f);
    fclose(f);
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QCOMPARE(folder->vfItems.Count(), 1);
    auto* item = static_cast<TItemData*>(folder->vfItems.GetControl(0));
    QVERIFY(toolkit::LocalPathBytes(item->Path()) == raw);
    QVERIFY(::unlink(raw.constData()) == 0);
    QTRY_COMPARE(folder->vfItems.Count(), 0);
  }

  // An unreadable or vanished folder opens empty, says why, and nothing breaks.
  void missingFolder() {
    QString error;
    QVERIFY(CreateFolderForPath(nullptr, QStringLiteral("/no/such/folder"), &error) == nullptr);
    QCOMPARE(error, QStringLiteral("does not exist"));
    QVERIFY(CreateFolderForPath(nullptr, QStringLiteral("relative/path"), &error) == nullptr);
    std::unique_ptr<TVirtualFolder> drives(
        CreateFolderForPath(nullptr, QStringLiteral("qdrive:\\")));
    QVERIFY(dynamic_cast<TQuickDriveFolder*>(drives.get()));
    QTemporaryDir dir;
    TViewFixture fx;
    auto* folder = new TLocalFolder(nullptr, dir.path() + QStringLiteral("/gone"));
    folder->SetParent(fx.ExplorerControl());
    folder->Open();
    QVERIFY(TViewFixture::waitLoaded(folder));
    QCOMPARE(folder->vfItems.Count(), 0);
    QVERIFY(!folder->lfError.isEmpty());
    // The user is told, not only the log.
    QVERIFY(toolkit::NoticeHistory().contains(QStringLiteral("Cannot open \"") + dir.path() +
                                              QStringLiteral("/gone\"")));
  }

  // Rubber band: clamped to the folder, selects what it touches; with Ctrl
  // it adds; a plain click on the background clears.
  void rubberBand() {
    QTemporaryDir dir;
    for (int i = 0; i < 12; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    folder->vfSelStart = QPointF(200, 200);
    QVERIFY(folder->IsSelecting(toolkit::ssLeft, -50, 10));
    folder->SelRectangle(toolkit::ssLeft);
    const QRectF band = fx.ExplorerControl()->SelectRect->BoundsRect();
    QCOMPARE(band, QRectF(QPointF(1, 10), QPointF(200, 200)));
    const int selected = folder->SelCount();
    QVERIFY(selected >= 1);
    TItemData* far = folder->Item_Find(QStringLiteral("f11.txt"));
    QCOMPARE(far->idState, isNormal);
    far->SetState(isSel);
    folder->SelRectangle(toolkit::ssLeft | toolkit::ssCtrl);
    QCOMPARE(far->idState, isSel);
    folder->SelRectangle(toolkit::ssLeft);
    QCOMPARE(far->idState, isNormal);
    QCOMPARE(folder->SelCount(), selected);
    // A click on the background clears the selection.
    folder->MouseDown(controls::TMouseButton::Left, toolkit::ssLeft, 990, 690);
    folder->MouseUp(controls::TMouseButton::Left, 0, 990, 690);
    QCOMPARE(folder->SelCount(), 0);
    // A selected item deleted on disk leaves the selection with it.
    far->SetState(isSel);
    QCOMPARE(folder->SelCount(), 1);
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/f11.txt")));
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("f11.txt")) == nullptr);
    QCOMPARE(folder->SelCount(), 0);
    folder->DeselectAll();
  }
};

}  // namespace

DIZAD_TEST(TestFolder)
#include "tst_folder.moc"
