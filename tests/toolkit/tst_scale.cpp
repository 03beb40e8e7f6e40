#include "testregistry.h"

#include "toolkit/bitmap.h"
#include "toolkit/canvas.h"
#include "toolkit/host.h"

#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad::toolkit;

namespace {

// 10 x 6 logical units: a white field with a 1-unit black frame, so every
// edge is a hard step whose sharpness survives only at device resolution.
const char kFrameSvg[] =
    "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='6' viewBox='0 0 10 6'>"
    "<rect x='0' y='0' width='10' height='6' fill='#000'/>"
    "<rect x='1' y='1' width='8' height='4' fill='#fff'/></svg>";

// Paints one opaque logical rectangle.
class TBlock : public TControl {
 public:
  void Paint(TCanvas& canvas) override {
    FRatioSeen = canvas.DevicePixelRatio();
    canvas.FillRect(LocalRect(), 0xFF112233);
  }
  qreal FRatioSeen = 0;
};

}  // namespace

// Display scale in the toolkit: bitmaps that carry a ratio, canvases that
// know theirs, and the host rendering at any ratio with logical layout.
class TestDisplayScale : public QObject {
  Q_OBJECT
  QTemporaryDir FDir;

  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = FDir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return QString();
    f.write(bytes);
    return path;
  }

 private Q_SLOTS:
  void vectorPictureIsRasterisedAtRatio_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("1") << 1.0 << QSize(10, 6);
    QTest::newRow("1.25") << 1.25 << QSize(12, 8);  // 12.5 and 7.5 round to even
    QTest::newRow("1.5") << 1.5 << QSize(15, 9);
    QTest::newRow("2") << 2.0 << QSize(20, 12);
  }
  void vectorPictureIsRasterisedAtRatio() {
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    const QString svg = writeFile(QStringLiteral("frame.svg"), kFrameSvg);
    TBitmap bitmap;
    QString error;
    QVERIFY2(bitmap.LoadFromFile(svg, ratio, &error), qPrintable(error));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), pixels);
    QCOMPARE(bitmap.DevicePixelRatio(), ratio);
    QCOMPARE(bitmap.Image().devicePixelRatio(), ratio);
    // The frame is one logical unit wide: ratio pixels of black, then white.
    const int inside = int(std::ceil(ratio)) + 1;
    QCOMPARE(bitmap.Map().GetPixel(0, pixels.height() / 2), 0xFF000000u);
    QCOMPARE(bitmap.Map().GetPixel(inside, pixels.height() / 2), 0xFFFFFFFFu);
    // From bytes, with the decoder named, the same.
    TBitmap fromBytes;
    QVERIFY(fromBytes.LoadFromBytes(QByteArray(kFrameSvg), ratio, nullptr, "svg"));
    QCOMPARE(fromBytes.Image(), bitmap.Image());
  }

  void rasterPictureKeepsItsPixels() {
    QImage image(7, 5, QImage::Format_ARGB32);
    image.fill(0xFF204060);
    const QString png = FDir.filePath(QStringLiteral("p.png"));
    QVERIFY(image.save(png));
    TBitmap bitmap;
    QVERIFY(bitmap.LoadFromFile(png, 2.0));
    QCOMPARE(bitmap.Width(), 7);
    QCOMPARE(bitmap.DevicePixelRatio(), 1.0);
    QCOMPARE(bitmap.LogicalWidth(), 7.0f);
  }

  void ratioSurvivesCopyResizeAndRefusesNonsense() {
    TBitmap bitmap(8, 4);
    bitmap.SetDevicePixelRatio(2);
    QCOMPARE(bitmap.LogicalWidth(), 4.0f);
    QCOMPARE(bitmap.LogicalHeight(), 2.0f);
    bitmap.SetDevicePixelRatio(0);
    bitmap.SetDevicePixelRatio(-1);
    bitmap.SetDevicePixelRatio(qQNaN());
    QCOMPARE(bitmap.DevicePixelRatio(), 2.0);
    const TBitmap copy = bitmap;
    QCOMPARE(copy.DevicePixelRatio(), 2.0);
    bitmap.SetSize(0, 0);  // empty, still made for a 2x screen
    bitmap.SetSize(6, 6);
    QCOMPARE(bitmap.DevicePixelRatio(), 2.0);
    QCOMPARE(bitmap.Canvas().DevicePixelRatio(), 2.0);
    TBitmap assigned;
    assigned = copy;
    QCOMPARE(assigned.DevicePixelRatio(), 2.0);
  }

  // A 2x bitmap fills a logical rectangle of a 2x surface one pixel to one
  // pixel: a one-pixel checkerboard comes through exactly, where a 1x
  // bitmap stretched to the same rectangle could not show it at all.
  void twoXBitmapFillsLogicalRectAtDeviceDetail() {
    TBitmap checker(8, 8);
    checker.SetDevicePixelRatio(2);
    TBitmapData px = checker.Map();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) px.SetPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);

    TBitmap target(20, 20);
    target.SetDevicePixelRatio(2);
    TCanvas& canvas = target.Canvas();
    QVERIFY(canvas.BeginScene());
    canvas.DrawBitmap(checker, QRectF(2, 2, 4, 4), 1.0f, true);
    canvas.EndScene();
    const TBitmapData out = target.Map();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 8; ++x) QCOMPARE(out.GetPixel(4 + x, 4 + y), px.GetPixel(x, y));
    QCOMPARE(out.GetPixel(12, 12), 0u);  // nothing past the logical rectangle

    // The src rectangle counts the bitmap's pixels: its right half only.
    TBitmap half(20, 20);
    half.SetDevicePixelRatio(2);
    QVERIFY(half.Canvas().BeginScene());
    half.Canvas().DrawBitmap(checker, QRectF(4, 0, 4, 8), QRectF(0, 0, 2, 4), 1.0f, true);
    half.Canvas().EndScene();
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 4; ++x) QCOMPARE(half.Map().GetPixel(x, y), px.GetPixel(4 + x, y));
  }

  void hostRendersAtRatioWithLogicalLayout_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::addColumn<QSize>("pixels");
    QTest::newRow("1") << 1.0 << QSize(200, 100);
    QTest::newRow("1.25") << 1.25 << QSize(250, 125);
    QTest::newRow("1.5") << 1.5 << QSize(300, 150);
    QTest::newRow("1.75") << 1.75 << QSize(350, 175);
    QTest::newRow("2") << 2.0 << QSize(400, 200);
  }
  void hostRendersAtRatioWithLogicalLayout() {
    QFETCH(qreal, ratio);
    QFETCH(QSize, pixels);
    THostForm host;
    host.SetClientSize(200, 100);
    auto* block = new TBlock;
    block->SetBounds(20, 40, 40, 20);
    block->SetParent(host.Root());
    const QImage image = host.RenderToImage(QRect(), ratio);
    QCOMPARE(image.size(), pixels);
    QCOMPARE(image.devicePixelRatio(), ratio);
    QCOMPARE(block->FRatioSeen, ratio);
    QCOMPARE(block->BoundsRect(), QRectF(20, 40, 40, 20));
    // The block covers exactly its logical rectangle x ratio.
    const QRect device(int(20 * ratio), int(40 * ratio), int(40 * ratio), int(20 * ratio));
    QCOMPARE(image.pixel(device.topLeft()), 0xFF112233u);
    QCOMPARE(image.pixel(device.bottomRight()), 0xFF112233u);
    QCOMPARE(image.pixel(device.topLeft() - QPoint(1, 1)), 0u);
    QCOMPARE(image.pixel(device.bottomRight() + QPoint(1, 1)), 0u);
    // A dirty rectangle stays logical: only its part is painted.
    const QImage part = host.RenderToImage(QRect(0, 0, 40, 100), ratio);
    QCOMPARE(part.pixel(device.topLeft()), 0xFF112233u);
    QCOMPARE(part.pixel(int(50 * ratio), int(50 * ratio)), 0u);
  }
};

DIZAD_TEST(TestDisplayScale)
#include "tst_scale.moc"
