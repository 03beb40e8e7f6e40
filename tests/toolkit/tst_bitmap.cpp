/*
 * Checks TBitmap decoding from files and bytes, pixel access through Map, drawing through the
 * bitmap's own TCanvas, the platform's font and icon set-up, and TEditField's native line edit.
 * Decoding slots write their inputs into FDir, a temporary directory that lives as long as the
 * test object. The edit-field slots follow one order: set bounds, parent and properties, then call
 * SyncWidget, which makes or moves the QLineEdit.
 */
#include "testregistry.h"

#include "toolkit/bitmap.h"
#include "toolkit/canvas.h"
#include "toolkit/editfield.h"
#include "toolkit/host.h"

#include <QBuffer>
#include <QFontInfo>
#include <QIcon>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad::toolkit;

// Bitmaps, canvases and the platform set-up the rest of the program relies on.
class TestBitmapCanvas : public QObject {
  Q_OBJECT
  QTemporaryDir FDir;

 private Q_SLOTS:
  // Each row names a file extension, and QImage::save picks the encoder from it, so one body
  // covers three raster decoders.
  void decodesEveryFormat_data() {
    QTest::addColumn<QString>("format");
    QTest::newRow("png") << QStringLiteral("png");
    QTest::newRow("jpeg") << QStringLiteral("jpg");
    QTest::newRow("bmp") << QStringLiteral("bmp");
  }
  void decodesEveryFormat() {
    QFETCH(QString, format);
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(QColor(200, 40, 10));
    const QString file = FDir.filePath(QStringLiteral("pic.") + format);
    QVERIFY(image.save(file));
    TBitmap bitmap;
    QVERIFY(bitmap.LoadFromFile(file));
    QCOMPARE(bitmap.Width(), 7);
    QCOMPARE(bitmap.Height(), 5);
    const QColor c = QColor::fromRgba(bitmap.Map().GetPixel(3, 2));
    // JPEG is lossy, so red and green may differ by up to 7 from the filled 200 and 40; alpha must
    // stay 255 because the source format has no transparency.
    QVERIFY(qAbs(c.red() - 200) < 8 && qAbs(c.green() - 40) < 8 && c.alpha() == 255);
  }

  void decodesSvgAtItsNaturalSize() {
    const QString file = FDir.filePath(QStringLiteral("icon.svg"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='24' height='16'>"
        "<rect width='24' height='16' fill='#ff0000'/></svg>");
    f.close();
    TBitmap bitmap;
    QString error;
    QVERIFY2(bitmap.LoadFromFile(file, &error), qPrintable(error));
    // The width and height attributes alone give the size, so the rect fills all 24 by 16 pixels
    // and the centre pixel (12, 8) reads opaque red.
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(24, 16));
    QCOMPARE(bitmap.Map().GetPixel(12, 8), 0xFFFF0000u);
  }

  void rejectedPictureLeavesBitmapUnchanged() {
    const QString file = FDir.filePath(QStringLiteral("broken.png"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("\x89PNG\r\n\x1a\n this is not a picture");
    f.close();
    // The bitmap is sized 3 by 3 beforehand so the test can see that a failed load keeps the old
    // size; the missing-file call shows the error pointer may be left out.
    TBitmap bitmap(3, 3);
    QString error;
    QVERIFY(!bitmap.LoadFromFile(file, &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(bitmap.Width(), 3);
    QVERIFY(!bitmap.LoadFromFile(FDir.filePath(QStringLiteral("missing.png"))));
  }

  // A PNG chunk that claims more bytes than the file holds would make the
  // PNG library allocate what it claims: such a file is refused before it is
  // decoded. Bytes after the end chunk do not matter.
  void damagedPngIsRefusedBeforeDecoding() {
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray png;
    QBuffer out(&png);
    QVERIFY(out.open(QIODevice::WriteOnly) && image.save(&out, "PNG"));
    // By the PNG layout the 25 bytes are IHDR's 4 length bytes, 4 type bytes, 13 data bytes and 4
    // CRC bytes, so the bad chunk sits right after the header.
    const qsizetype afterHeader = 8 + 25;  // signature and IHDR chunk
    QByteArray damaged = png;
    // A text chunk that claims 0x70000000 bytes and holds 9.
    static const char chunk[] = "\x70\x00\x00\x00tEXtKey\0value";
    damaged.insert(afterHeader, QByteArray(chunk, sizeof chunk - 1));

    TBitmap bitmap(2, 2);
    QString error;
    QVERIFY(!bitmap.LoadFromBytes(damaged, &error));
    QVERIFY2(error.contains(QStringLiteral("Damaged PNG")), qPrintable(error));
    const QString file = FDir.filePath(QStringLiteral("damaged.png"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(damaged) == damaged.size());
    f.close();
    error.clear();
    QVERIFY(!bitmap.LoadFromFile(file, &error));
    QVERIFY2(error.contains(QStringLiteral("Damaged PNG")), qPrintable(error));
    QCOMPARE(bitmap.Width(), 2);

    // Extra bytes after an intact PNG still decode, so the check looks only at what each chunk
    // claims, not at the file's total length.
    QVERIFY(bitmap.LoadFromBytes(png + QByteArray("trailing bytes")));
    QCOMPARE(bitmap.Width(), 4);
    QBuffer device(&damaged);
    // pngChunksFit must hand the device back at the position it found, here 0, so a decoder can
    // still read from the start.
    QVERIFY(device.open(QIODevice::ReadOnly) && device.seek(0));
    QVERIFY(!pngChunksFit(device));
    QCOMPARE(device.pos(), 0);
  }

  void mappedPixelsAreStraightArgb() {
    TBitmap bitmap(2, 1);
    // A value written through Map reads back unchanged from both Map and Image, so the 0x80 alpha
    // and full red survive without premultiplied rounding.
    TBitmapData data = bitmap.Map();
    data.SetPixel(0, 0, 0x80FF0000);  // half-transparent red, not premultiplied
    QCOMPARE(bitmap.Map().GetPixel(0, 0), 0x80FF0000u);
    QCOMPARE(bitmap.Image().pixel(0, 0), 0x80FF0000u);
  }

  void bitmapCanvasDrawsAndDropsDegenerateRects() {
    TBitmap source(4, 4);
    source.Clear(0xFF00FF00);
    TBitmap target(10, 10);
    TCanvas& canvas = target.Canvas();
    QVERIFY(canvas.BeginScene());
    canvas.DrawBitmap(source, QRectF(0, 0, 4, 4), QRectF(2, 2, 4, 4), 1.0f);
    canvas.DrawBitmap(source, QRectF(0, 0, 4, 4), QRectF(8, 8, -4, 2), 1.0f);  // negative: nothing
    canvas.FillRect(QRectF(0, 0, 1, 1), 0xFF0000FF);
    canvas.EndScene();
    QCOMPARE(target.Map().GetPixel(3, 3), 0xFF00FF00u);
    // The source landed on (2, 2) to (5, 5). Had the negative rect been turned around, it would
    // cover x 4 to 7 of rows 8 and 9, so (6, 8) staying 0 shows the rect was dropped.
    QCOMPARE(target.Map().GetPixel(6, 8), 0u);
    QCOMPARE(target.Map().GetPixel(0, 0), 0xFF0000FFu);
    // Resizing ends the scene and gives a clean bitmap.
    target.SetSize(5, 5);
    QCOMPARE(target.Map().GetPixel(3, 3), 0u);
  }

  // This passes only when the font system maps the requested family to Noto Sans or DejaVu Sans;
  // on failure the family found is printed.
  void segoeUiIsSubstituted() {
    const QFontInfo info(QFont(QStringLiteral("Segoe UI"), 12));
    QVERIFY2(info.family().startsWith(QStringLiteral("Noto Sans")) ||
                 info.family().startsWith(QStringLiteral("DejaVu Sans")),
             qPrintable(info.family()));
  }

  void iconThemeResolvesCommonNames() {
    QVERIFY(!QIcon::themeName().isEmpty());
    for (const char* name : {"folder", "text-x-generic", "drive-harddisk"})
      QVERIFY2(!QIcon::fromTheme(QString::fromLatin1(name)).isNull(), name);
  }

  void editFieldFollowsItsControl() {
    THostForm host;
    host.SetClientSize(300, 200);
    host.show();
    auto* panel = new TControl;
    panel->SetBounds(10, 20, 200, 100);
    panel->SetParent(host.Root());
    auto* edit = new TEditField;
    edit->SetBounds(5, 6, 100, 22);
    edit->SetParent(panel);
    edit->SetText(QStringLiteral("abc"));
    edit->SyncWidget();
    QLineEdit* line = edit->LineEdit();
    QVERIFY(line);
    // The line edit is a child of the host window itself, so its geometry is in window
    // coordinates: panel (10, 20) plus field (5, 6) gives (15, 26).
    QCOMPARE(line->parentWidget(), &host);
    QCOMPARE(line->geometry(), QRect(15, 26, 100, 22));
    QVERIFY(line->isVisible());
    panel->SetPosition(30, 40);
    edit->SyncWidget();
    QCOMPARE(line->geometry().topLeft(), QPoint(35, 46));
    panel->SetVisible(false);
    edit->SyncWidget();
    QVERIFY(!line->isVisible());
    QCOMPARE(edit->Text(), QStringLiteral("abc"));
  }

  // The widget is made when the field first shows, with what was set before.
  void editFieldMakesItsWidgetWhenFirstShown() {
    THostForm host;
    host.SetClientSize(300, 200);
    host.show();
    auto* panel = new TControl;
    panel->SetBounds(0, 0, 200, 100);
    panel->SetVisible(false);
    panel->SetParent(host.Root());
    auto* edit = new TEditField;
    edit->SetBounds(5, 6, 100, 22);
    edit->SetParent(panel);
    QFont font(QStringLiteral("Noto Sans"));
    font.setPixelSize(17);
    edit->SetFont(font);
    edit->SetTextColor(0xFF112233);
    edit->SetText(QStringLiteral("kept"));
    int made = 0;
    int changes = 0;
    // The hook's margin of 3 must still be in place after the field has applied its own font,
    // colour and text to the new widget.
    edit->OnWidgetMade = [&made](QLineEdit* Line) {
      ++made;
      Line->setTextMargins(3, 0, 3, 0);
    };
    edit->OnChange = [&changes](TEditField*) { ++changes; };

    edit->SyncWidget();  // hidden: nothing is made
    QCOMPARE(edit->LineEdit(), nullptr);
    QCOMPARE(edit->Text(), QStringLiteral("kept"));
    // The widget must take the text set last while it did not exist, not the first value.
    edit->SetText(QStringLiteral("kept twice"));

    panel->SetVisible(true);
    edit->SyncWidget();
    QLineEdit* line = edit->LineEdit();
    QVERIFY(line);
    QVERIFY(line->isVisible());
    QCOMPARE(made, 1);
    QCOMPARE(line->text(), QStringLiteral("kept twice"));
    QCOMPARE(line->font().pixelSize(), 17);
    QCOMPARE(line->palette().color(QPalette::Text), QColor::fromRgba(0xFF112233));
    QCOMPARE(line->textMargins().left(), 3);

    edit->SyncWidget();
    QCOMPARE(edit->Widget(), line);
    QCOMPARE(made, 1);
    // After one SetText and one typed key, OnChange has fired once in all.
    edit->SetText(QStringLiteral("now"));
    QCOMPARE(edit->Text(), QStringLiteral("now"));
    QTest::keyClicks(line, QStringLiteral("x"));
    QCOMPARE(changes, 1);
  }
};

DIZAD_TEST(TestBitmapCanvas)
#include "tst_bitmap.moc"
