/*
 * Tests how thumbnails and icons reach toolkit bitmaps through ExtractThumbnail, ExtractIconSets,
 * CopySystemBitmap, thumbnailImage and fitInside. Inputs go into one temporary folder owned by the
 * test object: two-colour pictures via writeJpeg and raw bytes via writeFile. The checks then look
 * at the bitmap's size, format and pixels. Expected icons are rendered from the current icon theme
 * with themeIcon, so the comparisons follow whatever theme the environment sets. Failure cases
 * also check that the target bitmap is left as it was, and two tests call extraction from a
 * TThread worker to cover delivery across threads.
 */
#include "testregistry.h"

#include "shell/computerfolder.h"
#include "shell/thumbnail.h"
#include "shellenv.h"
#include "toolkit/filename.h"
#include "toolkit/sync.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace dizad::shell;
using dizad::test::shellEnv;
using dizad::toolkit::TBitmap;
using dizad::toolkit::TThread;

namespace {

// A picture whose left half is red and right half blue, so orientation and
// colour survive scaling in a checkable way.
QImage twoColour(int w, int h) {
  // RGB32 is fully opaque, as a JPEG is; for w=4, columns 0 and 1 are red and columns 2 and 3 are
  // blue.
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
  return image;
}

// A device pixel ratio of 1.0 makes size a count of real pixels, and ARGB32 matches the format the
// extracted bitmaps are compared in.
QImage themeIcon(const QString& name, int size) {
  return QIcon::fromTheme(name)
      .pixmap(QSize(size, size), 1.0)
      .toImage()
      .convertToFormat(QImage::Format_ARGB32);
}

// Stops at the first pixel with any alpha; an empty image gives false.
bool hasVisiblePixels(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qAlpha(image.pixel(x, y)) > 0) return true;
  return false;
}

}  // namespace

// Thumbnails and icons delivered into toolkit bitmaps.
class TestThumbnail : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  QString path(const QString& name) const { return FDir.path() + QLatin1Char('/') + name; }
  QString writeJpeg(const QString& name, int w, int h) {
    const QString p = path(name);
    // Quality 95 keeps the two colours close to pure, so the red and blue thresholds in the checks
    // still hold after compression.
    twoColour(w, h).save(p, "JPEG", 95);
    return p;
  }
  QString writeFile(const QString& name, const QByteArray& bytes) {
    QFile f(path(name));
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return f.fileName();
  }

 private Q_SLOTS:
  void thumbnailFitsTheBox_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    // The picture is scaled by the smaller of the two ratios: min(270/4000, 201/3000) = 0.067
    // gives 268x201; the portrait row gives 201/3600 → 67x201, and the wide row gives 270/3000 →
    // 270x27.
    QTest::newRow("landscape") << QSize(4000, 3000) << QSize(270, 201) << QSize(268, 201);
    QTest::newRow("portrait") << QSize(1200, 3600) << QSize(270, 201) << QSize(67, 201);
    QTest::newRow("wide") << QSize(3000, 300) << QSize(270, 201) << QSize(270, 27);
    QTest::newRow("small, never enlarged") << QSize(100, 50) << QSize(270, 201) << QSize(100, 50);
    QTest::newRow("exact") << QSize(270, 201) << QSize(270, 201) << QSize(270, 201);
  }
  void thumbnailFitsTheBox() {
    QFETCH(QSize, picture);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    const QString file = writeJpeg(QStringLiteral("pic.jpg"), picture.width(), picture.height());
    TBitmap bitmap;
    QVERIFY(ExtractThumbnail(file, bitmap, false, box.width(), box.height()));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), expected);
    QCOMPARE(bitmap.Image().format(), QImage::Format_ARGB32);
    // Upright and in colour: red on the left, blue on the right, no reversed rows.
    const QRgb left = bitmap.Image().pixel(expected.width() / 8, expected.height() / 2);
    const QRgb right = bitmap.Image().pixel(expected.width() * 7 / 8, expected.height() / 2);
    QVERIFY(qRed(left) > 150 && qBlue(left) < 80);
    QVERIFY(qBlue(right) > 150 && qRed(right) < 80);
  }

  // A text file has no thumbnail; the target keeps what it had.
  void noThumbnailLeavesTargetUntouched_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("text") << "notes.txt" << QByteArray("just some words\n");
    QTest::newRow("corrupt jpeg") << "broken.jpg" << QByteArray("\xff\xd8\xff\xe0 not a jpeg");
    QTest::newRow("empty") << "empty.png" << QByteArray();
  }
  void noThumbnailLeavesTargetUntouched() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString file = writeFile(name, bytes);
    // A 7x5 bitmap filled with a marker colour shows whether a failed extraction wrote anything
    // into the target.
    TBitmap bitmap(7, 5);
    bitmap.Clear(0xFF123456);
    QVERIFY(!ExtractThumbnail(file, bitmap, false, 270, 201));
    QCOMPARE(bitmap.Width(), 7);
    QCOMPARE(bitmap.Height(), 5);
    QCOMPARE(bitmap.Image().pixel(3, 2), 0xFF123456u);
    // A missing file and a zero-width box must fail as well, and the marker pixel must still be
    // there afterwards.
    QVERIFY(!ExtractThumbnail(path(QStringLiteral("missing.jpg")), bitmap, false, 270, 201));
    QVERIFY(!ExtractThumbnail(file, bitmap, false, 0, 201));
    QCOMPARE(bitmap.Image().pixel(3, 2), 0xFF123456u);
  }

  // A FIFO named like a picture has no thumbnail, and asking does not wait
  // for a writer that never comes.
  void fifoNamedLikeAPictureDoesNotBlock() {
    const QString fifo = path(QStringLiteral("pipe.jpg"));
    // The name is created from its encoded bytes; if opening it waited for a writer, the call on
    // the next lines would never return.
    QVERIFY(::mkfifo(dizad::toolkit::EncodeFileName(fifo).constData(), 0644) == 0);
    TBitmap bitmap(7, 5);
    QVERIFY(!ExtractThumbnail(fifo, bitmap, false, 270, 201));
    QCOMPARE(bitmap.Width(), 7);
  }

  // A few bytes of PNG that claim a chunk of nearly 2 GB cost none of it:
  // the file is refused before the PNG library allocates what it claims.
  void damagedPngCostsNoMemory() {
    QByteArray png;
    QBuffer out(&png);
    QVERIFY(out.open(QIODevice::WriteOnly) && twoColour(4, 4).save(&out, "PNG"));
    static const char chunk[] = "\x70\x00\x00\x00tEXtKey\0value";
    // The offset is the 8-byte PNG signature plus the 25-byte IHDR chunk (length, type, 13 data
    // bytes, CRC), so the forged chunk sits right after the header.
    png.insert(8 + 25, QByteArray(chunk, sizeof chunk - 1));
    const QString file = writeFile(QStringLiteral("damaged.png"), png);
    rusage before{}, after{};
    // ru_maxrss is a peak in kilobytes on Linux, so the difference shows new peak use; the limit
    // of 256*1024 kB allows 256 MB.
    QCOMPARE(getrusage(RUSAGE_SELF, &before), 0);
    QVERIFY(thumbnailImage(file, QSize(64, 64)).isNull());
    QCOMPARE(getrusage(RUSAGE_SELF, &after), 0);
    QVERIFY2(
        after.ru_maxrss - before.ru_maxrss < 256 * 1024,
        qPrintable(
            QStringLiteral("peak memory grew by %1 kB").arg(after.ru_maxrss - before.ru_maxrss)));
  }

  // "As icon", a file gives its type's themed icon at exactly the size asked.
  void textFileAsIconGivesTypeIcon_data() {
    QTest::addColumn<int>("size");
    // Each row is named after its size, e.g. "32".
    for (int size : {16, 24, 32, 256}) QTest::addRow("%d", size) << size;
  }
  void textFileAsIconGivesTypeIcon() {
    QFETCH(int, size);
    const QString file = writeFile(QStringLiteral("notes.txt"), "words");
    TBitmap bitmap;
    QVERIFY(ExtractThumbnail(file, bitmap, true, size, size));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(size, size));
    QVERIFY(hasVisiblePixels(bitmap.Image()));
    // text/plain names "text-plain" first, which the theme lacks; "text-x-generic" resolves.
    QVERIFY(!QIcon::hasThemeIcon(QStringLiteral("text-plain")));
    const QImage expected = themeIcon(QStringLiteral("text-x-generic"), size);
    // The theme may hand back a smaller pixmap than asked for, so the exact comparison runs only
    // when it renders at the full size.
    if (expected.size() == QSize(size, size)) QCOMPARE(bitmap.Image(), expected);
  }

  void iconsOfKinds_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<QString>("themeName");
    QTest::newRow("folder") << QStringLiteral("<dir>") << QStringLiteral("folder");
    QTest::newRow("root drive") << QStringLiteral("/") << QStringLiteral("drive-harddisk");
    QTest::newRow("picture") << QStringLiteral("<jpg>") << QStringLiteral("image-x-generic");
  }
  void iconsOfKinds() {
    QFETCH(QString, target);
    QFETCH(QString, themeName);
    // The "<dir>" and "<jpg>" rows are resolved here to the test folder and to a freshly written
    // 40x30 JPEG.
    if (target == QLatin1String("<dir>")) target = FDir.path();
    if (target == QLatin1String("<jpg>")) target = writeJpeg(QStringLiteral("icon.jpg"), 40, 30);
    listDrives();  // the drives' own icons come from the listing
    TBitmap bitmap;
    QVERIFY(ExtractThumbnail(target, bitmap, true, 32, 32));
    QCOMPARE(bitmap.Image(), themeIcon(themeName, 32));
  }

  // A program's icon is the icon of the desktop application that runs it.
  void programIconIsItsApplicationIcon() {
    const QString viewer = shellEnv().BinDir + QStringLiteral("/dizad-viewer");
    TBitmap bitmap;
    QVERIFY(ExtractThumbnail(viewer, bitmap, true, 48, 48));
    // Icon mode at 48 must reproduce the environment's viewer icon image pixel for pixel.
    QCOMPARE(bitmap.Image(), QImage(shellEnv().ViewerIcon).convertToFormat(QImage::Format_ARGB32));
    QVERIFY(ExtractThumbnail(viewer, bitmap, true, 24, 24));
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(24, 24));
    // The same bitmap is reused, so this also checks that the 24-pixel request replaced the
    // 48-pixel image.
    QCOMPARE(QColor(bitmap.Image().pixel(12, 12)), QColor(10, 200, 30));
  }

  void missingFileHasNoIcon() {
    TBitmap bitmap;
    QVERIFY(!ExtractThumbnail(path(QStringLiteral("gone.txt")), bitmap, true, 32, 32));
    // On failure with an empty target, the target stays empty.
    QVERIFY(bitmap.IsEmpty());
  }

  // Decoding runs on the worker; the bitmap is filled on the GUI thread while the worker waits.
  void deliveredFromWorkerThread() {
    const QString file = writeJpeg(QStringLiteral("worker.jpg"), 800, 600);
    const QString text = writeFile(QStringLiteral("worker.txt"), "words");
    TBitmap thumb, icon;
    bool thumbOk = false, iconOk = false;
    TThread worker;
    worker.Start([&] {
      // The lambda captures by reference; the results are read only after WaitFor has returned.
      thumbOk = ExtractThumbnail(file, thumb, false, 80, 80);
      iconOk = ExtractThumbnail(text, icon, true, 32, 32);
    });
    worker.WaitFor();
    QVERIFY(thumbOk);
    QVERIFY(iconOk);
    // 800x600 into an 80x80 box scales by 0.1, giving 80x60.
    QCOMPARE(QSize(thumb.Width(), thumb.Height()), QSize(80, 60));
    QCOMPARE(QSize(icon.Width(), icon.Height()), QSize(32, 32));
  }

  // Several entries' icons are drawn together from a worker: each set gets
  // its own icon at each size, and a set that cannot be drawn (a vanished
  // file has no names) leaves the others alone.
  void iconSetsFromWorkerThread() {
    const QString text = writeFile(QStringLiteral("set.txt"), "words");
    const QString picture = writeJpeg(QStringLiteral("set.jpg"), 40, 30);
    TBitmap text32, text16, picture24, gone32;
    std::vector<TIconSet> sets(3);
    sets[0].Names = iconNamesForPath(text);
    sets[0].Requests = {{&text32, QSize(32, 32)}, {&text16, QSize(16, 16)}};
    // This set stands for a file that does not exist, so its names cannot be drawn and its bitmap
    // must stay untouched.
    sets[1].Names = iconNamesForPath(path(QStringLiteral("gone.txt")));
    sets[1].Requests = {{&gone32, QSize(32, 32)}};
    sets[2].Names = iconNamesForPath(picture);
    sets[2].Requests = {{&picture24, QSize(24, 24)}};
    TThread worker;
    worker.Start([&] { ExtractIconSets(sets); });
    worker.WaitFor();
    QVERIFY(sets[0].Delivered);
    QVERIFY(!sets[1].Delivered);
    QVERIFY(sets[2].Delivered);
    QCOMPARE(text32.Image(), themeIcon(QStringLiteral("text-x-generic"), 32));
    QCOMPARE(text16.Image(), themeIcon(QStringLiteral("text-x-generic"), 16));
    QCOMPARE(picture24.Image(), themeIcon(QStringLiteral("image-x-generic"), 24));
    QVERIFY(gone32.IsEmpty());
  }

  // Types that cannot be decoded use a thumbnail another program left in the shared cache.
  void sharedThumbnailCache() {
    const QString movie = writeFile(QStringLiteral("movie.mkv"), QByteArray(64, '\x1a'));
    const QString uri = QUrl::fromLocalFile(movie).toString(QUrl::FullyEncoded);
    // The cache file is named by the MD5 hex of the fully encoded file URI under
    // thumbnails/normal; its Thumb::URI and Thumb::MTime texts tie it to that file.
    const QString cached =
        shellEnv().CacheDir + QStringLiteral("/thumbnails/normal/") +
        QString::fromLatin1(
            QCryptographicHash::hash(uri.toUtf8(), QCryptographicHash::Md5).toHex()) +
        QStringLiteral(".png");
    QDir().mkpath(QFileInfo(cached).absolutePath());
    auto writeThumb = [&](qint64 mtime) {
      QImage thumb = twoColour(128, 72);
      thumb.setText(QStringLiteral("Thumb::URI"), uri);
      thumb.setText(QStringLiteral("Thumb::MTime"), QString::number(mtime));
      QVERIFY(thumb.save(cached, "PNG"));
    };
    // MTime is whole seconds since the epoch, the same unit written into the thumbnail.
    const qint64 mtime = QFileInfo(movie).lastModified().toSecsSinceEpoch();
    writeThumb(mtime);
    TBitmap bitmap;
    QVERIFY(ExtractThumbnail(movie, bitmap, false, 64, 64));
    // The 128x72 cached picture fitted into 64x64 scales by 0.5, giving 64x36.
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(64, 36));
    // A thumbnail of an older version of the file is not used.
    writeThumb(mtime - 100);
    TBitmap stale;
    QVERIFY(!ExtractThumbnail(movie, stale, false, 64, 64));
    QVERIFY(stale.IsEmpty());
  }

  void pictureWithNameThatIsNotUtf8() {
    // The byte 0xF6 on its own is not valid UTF-8, so the name exists only as raw bytes on disk.
    const QByteArray bytes = dizad::toolkit::EncodeFileName(FDir.path()) + "/f\xf6to.jpg";
    QVERIFY(twoColour(300, 200).save(path(QStringLiteral("plain.jpg")), "JPEG"));
    QVERIFY(::rename(dizad::toolkit::EncodeFileName(path(QStringLiteral("plain.jpg"))).constData(),
                     bytes.constData()) == 0);
    TBitmap bitmap;
    const bool ok =
        ExtractThumbnail(dizad::toolkit::DecodeFileName(bytes), bitmap, false, 150, 150);
    ::unlink(bytes.constData());
    QVERIFY(ok);
    // 300x200 into 150x150 scales by 0.5, giving 150x100.
    QCOMPARE(QSize(bitmap.Width(), bitmap.Height()), QSize(150, 100));
  }

  void copySystemBitmap() {
    QImage source(2, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 2; ++x) source.setPixel(x, y, qRgba(x * 100, y * 100, 7, 200));
    TBitmap target;
    CopySystemBitmap(source, target, false);
    QCOMPARE(target.Image(), source);
    CopySystemBitmap(source, target, true);
    // With the flip flag set, rows are reversed: in a 3-row image, row 0 trades places with row 2.
    QCOMPARE(target.Image().pixel(1, 0), source.pixel(1, 2));
    QCOMPARE(target.Image().pixel(0, 2), source.pixel(0, 0));
  }

  void fitInside_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("expected");
    // 10000x1 into 100x100 scales by 0.01, which would make the height 0.01; the result keeps one
    // pixel.
    QTest::newRow("thin line keeps a pixel") << QSize(10000, 1) << QSize(100, 100) << QSize(100, 1);
    // Empty input, or a box with a zero side, gives an invalid QSize rather than a zero size.
    QTest::newRow("empty image") << QSize(0, 0) << QSize(100, 100) << QSize();
    QTest::newRow("empty box") << QSize(10, 10) << QSize(0, 5) << QSize();
  }
  void fitInside() {
    QFETCH(QSize, image);
    QFETCH(QSize, box);
    QFETCH(QSize, expected);
    QCOMPARE(dizad::shell::fitInside(image, box), expected);
  }
};

DIZAD_TEST(TestThumbnail)
#include "tst_thumbnail.moc"
