#include "testregistry.h"

#include "skinfixture.h"

#include "shell/resample.h"
#include "skin/smartskin.h"
#include "toolkit/memo.h"
#include "toolkit/rounding.h"

#include <QImageReader>
#include <QTest>
#include <algorithm>

using namespace dizad;
using dizad::test::pixelAt;
using dizad::test::TDefaultSkinScope;
using dizad::test::TSkinFixture;
using skin::TSkinData;
using skin::TSmartSkin;
using toolkit::TBitmap;
using toolkit::TCanvas;

namespace {

// Paints into a fresh transparent bitmap of logical size w x h made for a
// screen of the given ratio.
TBitmap renderAt(qreal ratio, int w, int h, const std::function<void(TCanvas&)>& paint) {
  TBitmap target(toolkit::roundHalfEven(w * ratio), toolkit::roundHalfEven(h * ratio));
  target.SetDevicePixelRatio(ratio);
  TCanvas& canvas = target.Canvas();
  canvas.BeginScene();
  paint(canvas);
  canvas.EndScene();
  return target;
}

// The largest difference of any premultiplied channel between the region of
// a at aTopLeft and the same-sized region of b at bTopLeft.
int maxDifference(const QImage& a, QPoint aTopLeft, const QImage& b, QPoint bTopLeft, QSize size) {
  const QImage pa = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage pb = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  int worst = 0;
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const QRgb p = pa.pixel(aTopLeft + QPoint(x, y)), q = pb.pixel(bTopLeft + QPoint(x, y));
      worst = std::max({worst, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  return worst;
}

// The default skin's drive card, a nine-piece element; null when missing.
const TSkinData* driveCard(TDefaultSkinScope& scope) {
  return scope.Skin().FindData(QStringLiteral("QuickDrive"), QStringLiteral("Item.Drive.Back"));
}

// A skin file's picture rasterised straight at the given pixel size.
QImage rasterised(const QString& file, QSize pixels) {
  QImageReader reader(file);
  reader.setScaledSize(pixels);
  return reader.read();
}

// The element as it drew before pictures followed the screen: its 1x picture,
// stretched to whatever the device needs.
TSkinData flattened(const TSkinData& data) {
  TSkinData flat = data;
  flat.sdVector.clear();
  flat.ClearScaled();
  return flat;
}

// Tolerance for "the same pixels": two rasterisations of one vector picture
// may differ by rounding in the last bit of antialiasing.
constexpr int kSame = 3;
// A difference that shows to the eye as a soft edge.
constexpr int kBlurred = 40;

}  // namespace

// Skin pictures on screens of ratio 1.25 ... 2: vector pictures rasterised at
// the screen's ratio, nine-slice corners at device resolution, margins and
// the cached form in step with the ratio.
class TestSkinScale : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void ratios_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1.5") << 1.5;
    QTest::newRow("2") << 2.0;
  }

  // The word mark drawn at its natural logical size shows the picture
  // rasterised directly at ratio; its 1x form stretched does not.
  void wordMarkIsSharpAtRatio_data() { ratios_data(); }
  void wordMarkIsSharpAtRatio() {
    QFETCH(qreal, ratio);
    TDefaultSkinScope scope;
    const TSkinData* logo =
        scope.Skin().FindData(QStringLiteral("TabBar"), QStringLiteral("Logo.Top"));
    QVERIFY(logo);
    const QSize device(toolkit::roundHalfEven(172 * ratio), toolkit::roundHalfEven(28 * ratio));
    const QImage direct =
        rasterised(test::sourceDir() + QStringLiteral("/Data/Theme/logo.svg"), device);
    QCOMPARE(direct.size(), device);

    // At logical (5, 5) as the tab bar draws it; at 1.5 that is device 7.5,
    // drawn from the nearest whole pixel.
    const QPoint at(toolkit::roundHalfEven(5 * ratio), toolkit::roundHalfEven(5 * ratio));
    const QRectF rect(5, 5, 172, 28);
    const TBitmap sharp = renderAt(ratio, 190, 40, [&](TCanvas& c) { logo->DrawTo(c, rect); });
    QVERIFY2(maxDifference(sharp.Image(), at, direct, {0, 0}, device) <= kSame,
             "the word mark differs from its direct rasterisation");

    const TSkinData flat = flattened(*logo);
    const TBitmap blurred = renderAt(ratio, 190, 40, [&](TCanvas& c) { flat.DrawTo(c, rect); });
    QVERIFY(maxDifference(blurred.Image(), at, direct, {0, 0}, device) > kBlurred);
  }

  // A nine-slice frame larger than its picture: every corner equals the
  // corner of the picture rasterised directly at ratio.
  void frameCornersAreSharpAtRatio_data() { ratios_data(); }
  void frameCornersAreSharpAtRatio() {
    QFETCH(qreal, ratio);
    TDefaultSkinScope scope;
    const TSkinData* card = driveCard(scope);
    QVERIFY(card);
    QCOMPARE(card->sdMode, skin::rmFull);
    QCOMPARE(card->sdMargins, (skin::TSkinBounds{8, 8, 8, 8}));
    const int side = toolkit::roundHalfEven(24 * ratio), m = toolkit::roundHalfEven(8 * ratio);
    const QImage direct =
        rasterised(test::sourceDir() + QStringLiteral("/Data/Theme/card-normal.svg"), {side, side});

    const QRectF rect(3, 3, 60, 40);
    const int l = toolkit::roundHalfEven(3 * ratio), t = l;
    const int r = toolkit::roundHalfEven(63 * ratio), b = toolkit::roundHalfEven(43 * ratio);
    const struct {
      QPoint at, from;
    } corners[] = {{{l, t}, {0, 0}},
                   {{r - m, t}, {side - m, 0}},
                   {{l, b - m}, {0, side - m}},
                   {{r - m, b - m}, {side - m, side - m}}};

    const TBitmap sharp = renderAt(ratio, 70, 50, [&](TCanvas& c) { card->DrawTo(c, rect); });
    for (const auto& corner : corners)
      QVERIFY2(maxDifference(sharp.Image(), corner.at, direct, corner.from, {m, m}) <= kSame,
               qPrintable(QStringLiteral("corner at %1,%2").arg(corner.at.x()).arg(corner.at.y())));
    // The centre still fills the rest: no gap between the pieces.
    QCOMPARE(qAlpha(pixelAt(sharp, (l + r) / 2, (t + b) / 2)), 255);

    const TSkinData flat = flattened(*card);
    const TBitmap blurred = renderAt(ratio, 70, 50, [&](TCanvas& c) { flat.DrawTo(c, rect); });
    int worst = 0;
    for (const auto& corner : corners)
      worst =
          std::max(worst, maxDifference(blurred.Image(), corner.at, direct, corner.from, {m, m}));
    QVERIFY(worst > kBlurred);
  }

  // A nine-piece element is composed once per device size and then blitted:
  // what lands on the screen is what drawing each piece gives, at every
  // ratio, at half opacity, a second time (from the composed copy) as well
  // as the first. Rectangles off whole device pixels, smaller than the
  // margins (whose pieces reach outside them) or larger than an item (a bar
  // across the window) are drawn piece by piece.
  void composedNinePiecesMatchThePieces_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QRectF>("rect");
    QTest::addColumn<qreal>("opacity");
    QTest::addColumn<bool>("composed");
    QTest::newRow("1x") << 1.0 << QRectF(3, 3, 60, 40) << 1.0 << true;
    QTest::newRow("1x, half opacity") << 1.0 << QRectF(3, 3, 60, 40) << 0.5 << true;
    QTest::newRow("1x, smaller than the margins") << 1.0 << QRectF(2, 2, 10, 6) << 1.0 << false;
    QTest::newRow("1x, off whole pixels") << 1.0 << QRectF(3.25, 3, 60, 40) << 1.0 << false;
    QTest::newRow("1x, a bar wider than items") << 1.0 << QRectF(3, 3, 500, 40) << 1.0 << false;
    QTest::newRow("1.5x") << 1.5 << QRectF(2, 2, 60, 40) << 1.0 << true;
    QTest::newRow("1.5x, off whole pixels") << 1.5 << QRectF(3, 3, 60, 40) << 1.0 << false;
    QTest::newRow("2x") << 2.0 << QRectF(3, 3, 60, 40) << 1.0 << true;
    QTest::newRow("2x, half pixels") << 2.0 << QRectF(3.5, 3, 60, 40.5) << 1.0 << true;
  }
  void composedNinePiecesMatchThePieces() {
    QFETCH(qreal, ratio);
    QFETCH(QRectF, rect);
    QFETCH(qreal, opacity);
    QFETCH(bool, composed);
    TDefaultSkinScope scope;
    const TSkinData* card = driveCard(scope);
    QVERIFY(card);
    QCOMPARE(card->sdMode, skin::rmFull);
    const auto draw = [&](TCanvas& c) {
      c.Painter()->setOpacity(opacity);
      card->DrawTo(c, rect);
    };
    TSkinData::SetComposedDrawing(false);
    const TBitmap pieces = renderAt(ratio, 70, 50, draw);
    TSkinData::SetComposedDrawing(true);
    const TBitmap first = renderAt(ratio, 70, 50, draw);
    const TBitmap second = renderAt(ratio, 70, 50, draw);
    QCOMPARE(card->ComposedCount(), size_t(composed ? 1 : 0));
    const QSize all = pieces.Image().size();
    QVERIFY(maxDifference(pieces.Image(), {}, first.Image(), {}, all) <= kSame);
    QVERIFY(maxDifference(pieces.Image(), {}, second.Image(), {}, all) <= kSame);
    // Something was drawn at all.
    const QPointF centre =
        QPointF(std::min(rect.center().x(), rect.left() + 10), rect.center().y()) * ratio;
    QVERIFY(qAlpha(pixelAt(first, int(centre.x()), int(centre.y()))) > 0);
  }

  // An element keeps the composed drawings of a few sizes, the oldest
  // making room for a new one; a new picture forgets them.
  void composedNinePiecesAreFewAndFollowThePicture() {
    TSkinFixture fx;
    TSkinData data;
    data.sdMode = skin::rmFull;
    data.sdMargins = {2, 2, 2, 2};
    TBitmap red(8, 8);
    red.Clear(0xFFFF0000);
    data.SetPicture(red);
    for (int w = 10; w < 10 + 2 * int(TSkinData::kComposedSizes); ++w)
      renderAt(1, 40, 20, [&](TCanvas& c) { data.DrawTo(c, QRectF(0, 0, w, 10)); });
    QCOMPARE(data.ComposedCount(), TSkinData::kComposedSizes);
    TBitmap blue(8, 8);
    blue.Clear(0xFF0000FF);
    data.SetPicture(blue);
    QCOMPARE(data.ComposedCount(), size_t(0));
    const TBitmap out =
        renderAt(1, 40, 20, [&](TCanvas& c) { data.DrawTo(c, QRectF(0, 0, 10, 10)); });
    QCOMPARE(pixelAt(out, 5, 5), qRgba(0, 0, 255, 255));
  }

  // Each ratio is rasterised once and kept; a window moving between screens
  // gets the picture of the screen it is on, and 1x stays the loaded one.
  void vectorPicturesAreKeptPerRatio() {
    TSkinFixture fx;
    QVERIFY(fx.writeFile(QStringLiteral("v.svg"),
                         "<svg xmlns='http://www.w3.org/2000/svg' width='6' height='4'>"
                         "<rect width='6' height='4' fill='#08f'/></svg>"));
    QVERIFY(fx.writeSkin("[G]\nImage(E)=Path(v.svg) Margins(Left[2] Top[1] Right[2] Bottom[1])\n"));
    TSmartSkin skin;
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));
    QVERIFY(e && !e->sdVector.isEmpty());
    QCOMPARE(&e->PictureAt(1), &e->Picture());
    const TBitmap* two = &e->PictureAt(2);
    QCOMPARE(two->Width(), 12);
    QCOMPARE(two->DevicePixelRatio(), 2.0);
    const TBitmap* oneHalf = &e->PictureAt(1.5);
    QCOMPARE(oneHalf->Width(), 9);
    QCOMPARE(&e->PictureAt(2), two);  // kept, and still where it was
    QCOMPARE(e->ScaledCount(), size_t(2));
    // Drawing on a 2x surface uses (and makes no more than) the 2x picture.
    renderAt(2, 10, 10,
             [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 10, 10)); });
    QCOMPARE(e->ScaledCount(), size_t(2));
    renderAt(1.25, 10, 10,
             [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 10, 10)); });
    QCOMPARE(e->ScaledCount(), size_t(3));
  }

  // Raster pictures are drawn as they are; their margins stay logical, so at
  // 2x a 2-unit corner covers 4 device pixels.
  void rasterPictureMarginsStayLogical() {
    TSkinFixture fx;
    QImage image(6, 6, QImage::Format_ARGB32);
    image.fill(0xFF0000FF);  // blue centre
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 6; ++j)
        if ((i < 2 || i >= 4) && (j < 2 || j >= 4))
          image.setPixel(i, j, 0xFFFF0000);  // red corners
    QVERIFY(fx.writeImage(QStringLiteral("r.png"), image));
    QVERIFY(fx.writeSkin("[G]\nImage(E)=Path(r.png) Margins(Left[2] Top[2] Right[2] Bottom[2])\n"));
    TSmartSkin skin;
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));
    QVERIFY(e && e->sdVector.isEmpty());
    QCOMPARE(&e->PictureAt(2), &e->Picture());
    const TBitmap out =
        renderAt(2, 10, 10, [&](TCanvas& c) { e->DrawTo(c, QRectF(0, 0, 10, 10)); });
    QCOMPARE(out.Width(), 20);
    QCOMPARE(pixelAt(out, 0, 0), QRgb(0xFFFF0000));
    QCOMPARE(pixelAt(out, 2, 2), QRgb(0xFFFF0000));
    QCOMPARE(pixelAt(out, 17, 17), QRgb(0xFFFF0000));
    QCOMPARE(pixelAt(out, 10, 10), QRgb(0xFF0000FF));
  }

  // The cached form holds device pixels: made at the canvas's ratio from the
  // picture for that ratio, and made again when only the ratio changes.
  void cachedFormIsKeyedBySizeAndRatio() {
    TSkinFixture fx;
    QVERIFY(fx.writeFile(QStringLiteral("g.svg"),
                         "<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                         "<rect width='10' height='10' fill='#f00'/>"
                         "<rect x='10' width='10' height='10' fill='#00f'/></svg>"));
    QVERIFY(fx.writeSkin("[G]\nImage(E)=Path(g.svg)\n"));
    TSmartSkin skin;
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));
    QVERIFY(e);
    TBitmap cache;
    renderAt(2, 40, 20, [&](TCanvas& c) {
      skin.Draw(QStringLiteral("G"), QStringLiteral("E"), c, QRectF(0, 0, 30, 15), cache);
    });
    QCOMPARE(cache.Width(), 60);
    QCOMPARE(cache.Height(), 30);
    QCOMPARE(cache.DevicePixelRatio(), 2.0);
    TBitmap expected(60, 30);
    expected.SetDevicePixelRatio(2);
    shell::Stretch(e->PictureAt(2), expected, shell::Lanczos3Filter, 3.0f);
    QCOMPARE(cache.Image(), expected.Image());

    // Same logical rectangle on a 1x screen: made again, at 1x.
    renderAt(1, 40, 20, [&](TCanvas& c) {
      skin.Draw(QStringLiteral("G"), QStringLiteral("E"), c, QRectF(0, 0, 30, 15), cache);
    });
    QCOMPARE(cache.Width(), 30);
    QCOMPARE(cache.DevicePixelRatio(), 1.0);
  }

  // A vector picture that cannot be rasterised at a ratio is drawn at 1x and
  // named in the log once, not on every paint.
  void brokenVectorFallsBackToOneX() {
    toolkit::LogMemo().Clear();
    TSkinData data;
    data.sdID = QStringLiteral("Broken");
    TBitmap green(4, 4);
    green.Clear(0xFF00FF00);
    data.SetPicture(green);
    data.sdVector = "<svg this is not";
    data.sdVectorFormat = "svg";
    QCOMPARE(&data.PictureAt(2), &data.Picture());
    QCOMPARE(&data.PictureAt(2), &data.Picture());
    QCOMPARE(toolkit::LogMemo().Lines().size(), 1);
    QVERIFY(toolkit::LogMemo().Lines().first().contains(QStringLiteral("Broken")));
    const TBitmap out = renderAt(2, 4, 4, [&](TCanvas& c) { data.DrawTo(c, QRectF(0, 0, 4, 4)); });
    QCOMPARE(pixelAt(out, 4, 4), QRgb(0xFF00FF00));
    toolkit::LogMemo().Clear();
  }
};

DIZAD_TEST(TestSkinScale)
#include "tst_skinscale.moc"
