/*
 * Checks TIconCache and TIconData: case-insensitive lookup that returns the earliest-added match,
 * entries that start unloaded, and drawing that picks the bitmap for the requested size. It also
 * checks that lookups and additions from several threads lose no entries. Each slot builds its own
 * cache, and the helpers in the anonymous namespace supply fresh or fully loaded entries.
 */
#include "testregistry.h"

#include "skin/iconcache.h"
#include "skinfixture.h"

#include <QTest>
#include <barrier>
#include <thread>

using namespace dizad;
using dizad::skin::TIconCache;
using dizad::skin::TIconData;
using dizad::test::pixelAt;
using dizad::test::renderInto;
using dizad::toolkit::TCanvas;

namespace {

std::unique_ptr<TIconData> entry(const QString& id) {
  return std::make_unique<TIconData>(id);
}

// A loaded entry whose bitmap for each size is a solid colour named by size.
std::unique_ptr<TIconData> loadedEntry(const QString& id) {
  auto data = entry(id);
  data->idIcon16 = toolkit::TBitmap(QImage(16, 16, QImage::Format_ARGB32));
  data->idIcon16.Clear(0xFF000016);
  data->idIcon24 = toolkit::TBitmap(24, 24);
  data->idIcon24.Clear(0xFF000024);
  data->idIcon32 = toolkit::TBitmap(32, 32);
  data->idIcon32.Clear(0xFF000032);
  data->idIconPNG = toolkit::TBitmap(256, 256);
  data->idIconPNG.Clear(0xFF000256);
  // Marking the entry loaded matters: the "not loaded" draw row sets another result and expects
  // nothing painted.
  data->idResult = skin::irLoaded;
  return data;
}

}  // namespace

// The shared icon cache: lookups, the first-entry rule and drawing by size.
class TestIconCache : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void findIgnoresLetterCaseAndReturnsTheFirstEntry() {
    TIconCache cache;
    // Seeded with a non-null value so the check below proves that a miss resets the out pointer.
    TIconData* found = reinterpret_cast<TIconData*>(1);
    QVERIFY(!cache.Find(QStringLiteral(".jpg"), found));
    QVERIFY(found == nullptr);

    TIconData* jpg = cache.AddData(entry(QStringLiteral(".jpg")));
    TIconData* folder = cache.AddData(entry(QStringLiteral("*Folder")));
    // AddData appends ".JPG" as a third entry although ".jpg" already matches it ignoring case.
    TIconData* again = cache.AddData(entry(QStringLiteral(".JPG")));
    QCOMPARE(cache.Count(), 3);
    QVERIFY(again != jpg);
    // The earlier ".jpg" entry is returned, not the later ".JPG".
    QVERIFY(cache.Find(QStringLiteral(".JPG"), found));
    QCOMPARE(found, jpg);
    QVERIFY(cache.Find(QStringLiteral("*folder"), found));
    QCOMPARE(found, folder);
    // Letter case is ignored, but "jpg" without the dot is still a different id.
    QVERIFY(!cache.Find(QStringLiteral("jpg"), found));
    QVERIFY(found == nullptr);
    // Items follows insertion order; index 3 equals Count and gives nullptr.
    QCOMPARE(cache.Items(2), again);
    QVERIFY(cache.Items(3) == nullptr);
  }

  void newEntryStartsUnloaded() {
    const TIconData data;
    QVERIFY(data.idID.isEmpty());
    QCOMPARE(data.idResult.load(), skin::irNotLoaded);
    QVERIFY(!data.idEmbedded);
    QVERIFY(data.idIcon16.IsEmpty() && data.idIconPNG.IsEmpty());
  }

  void drawPicksTheBitmapForTheSize_data() {
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<QRgb>("expected");
    QTest::newRow("16") << 16 << true << QRgb(0xFF000016);
    QTest::newRow("24") << 24 << true << QRgb(0xFF000024);
    QTest::newRow("32") << 32 << true << QRgb(0xFF000032);
    QTest::newRow("256 scaled down") << 256 << true << QRgb(0xFF000256);
    // The value -256 is a flag for the test body: it empties the PNG bitmap, draws at 256 and
    // expects the 32 colour.
    QTest::newRow("256 missing: 32 stands in") << -256 << true << QRgb(0xFF000032);
    QTest::newRow("48 never filled") << 48 << true << QRgb(0);
    QTest::newRow("unsupported 20") << 20 << true << QRgb(0);
    QTest::newRow("not loaded") << 16 << false << QRgb(0);
  }
  void drawPicksTheBitmapForTheSize() {
    QFETCH(int, size);
    QFETCH(bool, loaded);
    QFETCH(QRgb, expected);
    auto data = loadedEntry(QStringLiteral(".png"));
    if (!loaded) data->idResult = skin::irUnableToLoad;
    if (size == -256) {
      data->idIconPNG = toolkit::TBitmap();
      size = 256;
    }
    const toolkit::TBitmap out =
        renderInto(40, 40, [&](TCanvas& c) { data->Draw(c, QRectF(4, 4, 32, 32), size); });
    // The colours end in their size, so a pixel of 0xFF000024 at the centre proves the 24 bitmap
    // was drawn; (2, 2) lies outside the rectangle and must stay clear.
    QCOMPARE(pixelAt(out, 20, 20), expected);
    QCOMPARE(pixelAt(out, 2, 2), QRgb(0));
  }

  // Two workers miss the same id at the same moment and both add an entry:
  // the cache keeps both and every lookup returns the one appended first.
  void twoThreadsAddingTheSameIdBothAppendAndTheFirstWins() {
    // Repeated over 20 rounds so that different thread interleavings are tried.
    for (int round = 0; round < 20; ++round) {
      TIconCache cache;
      // Both workers must miss before either adds, which forces two entries for one id.
      std::barrier bothMissed(2);
      TIconData* added[2] = {nullptr, nullptr};
      TIconData* seen[2] = {nullptr, nullptr};
      auto worker = [&](int k) {
        TIconData* found = nullptr;
        if (!cache.Find(QStringLiteral(".txt"), found)) {
          bothMissed.arrive_and_wait();
          added[k] = cache.AddData(entry(k == 0 ? QStringLiteral(".txt") : QStringLiteral(".TXT")));
        }
        // Each worker adds before it looks up, so at least its own entry exists and the earliest
        // one is what Find returns.
        cache.Find(QStringLiteral(".Txt"), seen[k]);
      };
      std::thread a(worker, 0), b(worker, 1);
      a.join();
      b.join();
      QVERIFY(added[0] && added[1]);
      QCOMPARE(cache.Count(), 2);
      TIconData* first = cache.Items(0);
      QVERIFY(first == added[0] || first == added[1]);
      QCOMPARE(seen[0], first);
      QCOMPARE(seen[1], first);
    }
  }

  void concurrentAddsAndFindsLoseNothing() {
    TIconCache cache;
    constexpr int kThreads = 4, kPerThread = 200;
    std::vector<std::thread> threads;
    std::atomic<int> misses{0};
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&, t] {
        for (int i = 0; i < kPerThread; ++i) {
          // Ids are distinct per thread and step, e.g. ".t2x15".
          const QString id = QStringLiteral(".t%1x%2").arg(t).arg(i);
          cache.AddData(entry(id));
          TIconData* found = nullptr;
          // The uppercase lookup tests case folding, and comparing idID confirms that the exact
          // entry came back.
          if (!cache.Find(id.toUpper(), found) || found->idID != id) ++misses;
        }
      });
    }
    for (auto& t : threads) t.join();
    QCOMPARE(misses.load(), 0);
    // 4 threads times 200 additions gives 800 entries.
    QCOMPARE(cache.Count(), kThreads * kPerThread);
  }
};

DIZAD_TEST(TestIconCache)
#include "tst_iconcache.moc"
