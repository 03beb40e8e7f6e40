#include "testregistry.h"

#include "dizadversion.h"
#include "shell/thumbcache.h"
#include "shell/thumbnail.h"
#include "shellenv.h"
#include "toolkit/filename.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace dizad::shell;
using dizad::test::shellEnv;
using dizad::toolkit::EncodeFileName;

namespace {

QImage twoColour(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, x < w / 2 ? qRgb(220, 0, 0) : qRgb(0, 0, 220));
  return image;
}

struct stat statOf(const QString& path) {
  struct stat st {};
  ::stat(EncodeFileName(path).constData(), &st);
  return st;
}

void setMtime(const QString& path, qint64 seconds) {
  struct timeval times[2] = {{time_t(seconds), 0}, {time_t(seconds), 0}};
  QVERIFY(::utimes(EncodeFileName(path).constData(), times) == 0);
}

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Files in dir whose name does not end in ".png": leftovers of a write.
QStringList strayFiles(const QString& dir) {
  QStringList stray;
  for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden))
    if (!name.endsWith(QLatin1String(".png")) || name.startsWith(QLatin1Char('.'))) stray << name;
  return stray;
}

}  // namespace

// The desktop's shared thumbnail cache as other programs find it: names,
// keys, validity, failure records, permissions and atomic writes.
class TestThumbCache : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  QString path(const QString& name) const { return FDir.path() + QLatin1Char('/') + name; }
  QString cacheFile(const char* flavour, const QByteArray& uri) const {
    return thumbnailCacheDir() + QLatin1String(flavour) + QLatin1Char('/') + thumbnailFileName(uri);
  }
  QByteArray uriOf(const QString& file) const { return thumbnailUri(EncodeFileName(file)); }

 private Q_SLOTS:
  void init() {
    QDir(thumbnailCacheDir()).removeRecursively();
    // These pictures are made a moment before they are shown.
    ThumbnailRestSeconds = 0;
  }
  void cleanup() {
    QDir(thumbnailCacheDir()).removeRecursively();
    ThumbnailRestSeconds = 2;
  }

  // The cache is shared: the name must be exactly what every other program
  // computes for the same file.
  void namesFollowTheUri_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("uri");
    QTest::newRow("plain") << QByteArray("/home/me/a.jpg") << QByteArray("file:///home/me/a.jpg");
    QTest::newRow("space") << QByteArray("/home/me/my photo.jpg")
                           << QByteArray("file:///home/me/my%20photo.jpg");
    QTest::newRow("hash and percent")
        << QByteArray("/p/#1 100%.png") << QByteArray("file:///p/%231%20100%25.png");
    QTest::newRow("utf-8") << QByteArray("/p/F\xc3\xbc\xc3\x9f.jpg")
                           << QByteArray("file:///p/F%C3%BC%C3%9F.jpg");
    QTest::newRow("not utf-8") << QByteArray("/p/f\xf6to.jpg")
                               << QByteArray("file:///p/f%F6to.jpg");
  }
  void namesFollowTheUri() {
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, uri);
    QCOMPARE(thumbnailUri(path), uri);
    QCOMPARE(thumbnailFileName(uri),
             QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() +
                                 ".png"));
    // Qt's own encoding agrees wherever the name is text.
    const QString decoded = dizad::toolkit::DecodeFileName(path);
    if (QString::fromUtf8(path).toUtf8() == path)
      QCOMPARE(QUrl::fromLocalFile(decoded).toEncoded(), uri);
  }

  void flavourFitsTheBox_data() {
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QString>("flavour");
    QTest::newRow("list icon") << QSize(48, 48) << QStringLiteral("normal");
    QTest::newRow("exactly normal") << QSize(128, 96) << QStringLiteral("normal");
    QTest::newRow("thumb view") << QSize(270, 201) << QStringLiteral("x-large");
    QTest::newRow("thumb view at 2x") << QSize(540, 402) << QStringLiteral("xx-large");
    QTest::newRow("larger than any") << QSize(2000, 100) << QString();
  }
  void flavourFitsTheBox() {
    QFETCH(QSize, box);
    QFETCH(QString, flavour);
    const TThumbFlavour* f = thumbFlavourFor(box);
    QCOMPARE(f ? QString::fromLatin1(f->Dir) : QString(), flavour);
  }

  // A visit writes a thumbnail other programs can use: right size, keys,
  // permissions, no leftovers; the next visit reads it instead of the picture.
  void visitWritesAndNextVisitReads() {
    const QString picture = path(QStringLiteral("holiday #1.jpg"));
    QVERIFY(twoColour(4000, 3000).save(picture, "JPEG", 90));
    const mode_t oldMask = umask(0);
    const QImage first = thumbnailImage(picture, QSize(270, 201));
    umask(oldMask);
    QCOMPARE(first.size(), QSize(268, 201));

    const QByteArray uri = uriOf(picture);
    const QString stored = cacheFile("x-large", uri);
    const QByteArray png = readAll(stored);
    QVERIFY2(!png.isEmpty(), qPrintable(stored));
    QImage thumb;
    QVERIFY(thumb.loadFromData(png, "PNG"));
    // Stored at the JPEG's cheapest decode that covers the view (1/8 of
    // 4000x3000), within the x-large limit of 512.
    QCOMPARE(thumb.size(), QSize(500, 375));
    const auto text = pngTextChunks(png);
    QCOMPARE(text.value("Thumb::URI"), uri);
    QCOMPARE(text.value("Thumb::MTime").toLongLong(), qint64(statOf(picture).st_mtim.tv_sec));
    QCOMPARE(text.value("Thumb::Size").toLongLong(), qint64(statOf(picture).st_size));
    QCOMPARE(text.value("Software"), QByteArray("Dizad"));
    QCOMPARE(statOf(stored).st_mode & 0777, mode_t(0600));
    QCOMPARE(statOf(thumbnailCacheDir() + QStringLiteral("x-large")).st_mode & 0777, mode_t(0700));
    QCOMPARE(statOf(thumbnailCacheDir()).st_mode & 0777, mode_t(0700));
    QCOMPARE(strayFiles(thumbnailCacheDir() + QStringLiteral("x-large")), QStringList());

    // The next visit shows what the cache holds (here: painted green).
    QImage green(512, 384, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    QVERIFY(writeCachedThumbnail(uri, text.value("Thumb::MTime").toLongLong(),
                                 qint64(statOf(picture).st_size), green,
                                 *thumbFlavourFor({270, 201})));
    const QImage second = thumbnailImage(picture, QSize(270, 201));
    QCOMPARE(second.size(), QSize(268, 201));
    QCOMPARE(second.pixel(134, 100), qRgb(0, 200, 0));
  }

  // A file changed a moment ago may change again within the same second,
  // which the cache could not tell apart: it is shown from the picture
  // itself, a thumbnail of that second is not trusted, and nothing is
  // stored until the file has rested.
  void freshFilesStayOutOfTheCache() {
    ThumbnailRestSeconds = 2;
    const QString picture = path(QStringLiteral("just saved.jpg"));
    QVERIFY(twoColour(2000, 1500).save(picture, "JPEG", 90));
    const QByteArray uri = uriOf(picture);
    // Another program's thumbnail of this very second (painted green).
    QImage green(512, 384, QImage::Format_RGB32);
    green.fill(qRgb(0, 200, 0));
    QVERIFY(writeCachedThumbnail(uri, qint64(statOf(picture).st_mtim.tv_sec),
                                 qint64(statOf(picture).st_size), green,
                                 *thumbFlavourFor({270, 201})));
    const QString stored = cacheFile("x-large", uri);
    const QByteArray before = readAll(stored);
    const QImage fresh = thumbnailImage(picture, QSize(270, 201));
    QCOMPARE(fresh.size(), QSize(268, 201));
    QVERIFY(fresh.pixel(134, 100) != qRgb(0, 200, 0));
    QCOMPARE(readAll(stored), before);

    // A broken picture saved now leaves no failure record either.
    const QString broken = path(QStringLiteral("half saved.jpg"));
    {
      QFile f(broken);
      QVERIFY(f.open(QIODevice::WriteOnly));
      f.write(QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(64, '\0'));
    }
    QVERIFY(thumbnailImage(broken, QSize(270, 201)).isNull());
    QVERIFY(!QDir(thumbnailFailDir()).exists() || QDir(thumbnailFailDir()).isEmpty());

    // Rested: stored as usual.
    const qint64 rested = qint64(time(nullptr)) - 10;
    setMtime(picture, rested);
    QVERIFY(!thumbnailImage(picture, QSize(270, 201)).isNull());
    QCOMPARE(pngTextChunks(readAll(stored)).value("Thumb::MTime"), QByteArray::number(rested));
  }

  // Which cached thumbnails count as the file's current one.
  void validity_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("used");
    QTest::newRow("matching") << QString() << true;
    QTest::newRow("older mtime") << QStringLiteral("mtime-1") << false;
    QTest::newRow("newer mtime") << QStringLiteral("mtime+1") << false;
    QTest::newRow("other uri") << QStringLiteral("uri") << false;
    QTest::newRow("no mtime key") << QStringLiteral("no mtime") << false;
    QTest::newRow("no uri key") << QStringLiteral("no uri") << false;
    QTest::newRow("other size (saved twice in a second)") << QStringLiteral("size") << false;
    QTest::newRow("no size key") << QStringLiteral("no size") << true;
  }
  void validity() {
    QFETCH(QString, change);
    QFETCH(bool, used);
    const QByteArray uri = "file:///some/where.png";
    const qint64 mtime = 1700000000, size = 4321;
    QList<QPair<QByteArray, QByteArray>> keys;
    if (change != QLatin1String("no uri"))
      keys.append({"Thumb::URI", change == QLatin1String("uri") ? QByteArray("file:///x") : uri});
    if (change != QLatin1String("no mtime")) {
      const qint64 t = mtime + (change == QLatin1String("mtime-1")   ? -1
                                : change == QLatin1String("mtime+1") ? 1
                                                                     : 0);
      keys.append({"Thumb::MTime", QByteArray::number(t)});
    }
    if (change != QLatin1String("no size"))
      keys.append({"Thumb::Size", QByteArray::number(change == QLatin1String("size") ? 99 : size)});
    const QByteArray png = encodePngWithText(twoColour(128, 64), keys);
    QDir().mkpath(thumbnailCacheDir() + QStringLiteral("normal"));
    QFile f(cacheFile("normal", uri));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();
    QCOMPARE(!readCachedThumbnail(uri, mtime, size, QSize(64, 64), false).isNull(), used);
  }

  // A file that changed gets a new thumbnail; the stale one is replaced.
  void staleThumbnailIsRemade() {
    const QString picture = path(QStringLiteral("edited.jpg"));
    QVERIFY(twoColour(800, 600).save(picture, "JPEG", 90));
    setMtime(picture, 1600000000);
    QVERIFY(!thumbnailImage(picture, QSize(100, 100)).isNull());
    const QString stored = cacheFile("normal", uriOf(picture));
    QCOMPARE(pngTextChunks(readAll(stored)).value("Thumb::MTime"), QByteArray("1600000000"));

    // Edited: now all blue, an older time than the thumbnail's (a restore).
    QImage blue(800, 600, QImage::Format_RGB32);
    blue.fill(qRgb(0, 0, 220));
    QVERIFY(blue.save(picture, "JPEG", 90));
    setMtime(picture, 1500000000);
    const QImage remade = thumbnailImage(picture, QSize(100, 100));
    QCOMPARE(qBlue(remade.pixel(5, 37)), 220);
    QCOMPARE(qRed(remade.pixel(5, 37)) < 30, true);
    QCOMPARE(pngTextChunks(readAll(stored)).value("Thumb::MTime"), QByteArray("1500000000"));
  }

  // A picture that cannot be decoded is recorded once and not tried again
  // until it changes; a file that is no picture leaves no record.
  void failuresAreRecorded() {
    const QString broken = path(QStringLiteral("broken.jpg"));
    QByteArray jpeg;
    {
      QFile f(path(QStringLiteral("whole.jpg")));
      QVERIFY(twoColour(64, 64).save(f.fileName(), "JPEG"));
      f.open(QIODevice::ReadOnly);
      jpeg = f.read(20);  // the header only
    }
    QFile f(broken);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(jpeg);
    f.close();
    QVERIFY(thumbnailImage(broken, QSize(100, 100)).isNull());
    const QByteArray uri = uriOf(broken);
    const struct stat st = statOf(broken);
    const QString record = thumbnailFailDir() + thumbnailFileName(uri);
    QVERIFY2(QFile::exists(record), qPrintable(record));
    QVERIFY(
        thumbnailFailDir().endsWith(QLatin1String("/thumbnails/fail/dizad-" DIZAD_VERSION "/")));
    QCOMPARE(statOf(record).st_mode & 0777, mode_t(0600));
    QCOMPARE(pngTextChunks(readAll(record)).value("Thumb::URI"), uri);
    QVERIFY(thumbnailFailed(uri, qint64(st.st_mtim.tv_sec), qint64(st.st_size)));
    QVERIFY(!QFile::exists(cacheFile("normal", uri)));

    // Mended: a new time makes it worth another try.
    QVERIFY(twoColour(64, 64).save(broken, "JPEG"));
    setMtime(broken, st.st_mtim.tv_sec + 5);
    QVERIFY(!thumbnailImage(broken, QSize(100, 100)).isNull());

    const QString text = path(QStringLiteral("notes.txt"));
    QFile t(text);
    QVERIFY(t.open(QIODevice::WriteOnly));
    t.write("just words\n");
    t.close();
    QVERIFY(thumbnailImage(text, QSize(100, 100)).isNull());
    QVERIFY(!QFile::exists(thumbnailFailDir() + thumbnailFileName(uriOf(text))));
  }

  // Thumbnails of the cache's own files would feed on themselves.
  void nothingIsStoredForFilesInsideTheCache() {
    QDir().mkpath(thumbnailCacheDir() + QStringLiteral("large"));
    const QString inside = thumbnailCacheDir() + QStringLiteral("large/picture.png");
    QVERIFY(twoColour(300, 300).save(inside, "PNG"));
    const QString link = path(QStringLiteral("link-to-cache"));
    QVERIFY(QFile::link(thumbnailCacheDir() + QStringLiteral("large"), link));
    for (const QString& file : QStringList{inside, link + QStringLiteral("/picture.png")}) {
      QVERIFY(insideThumbnailCache(EncodeFileName(file)));
      QCOMPARE(thumbnailImage(file, QSize(100, 100)).size(), QSize(100, 100));
      QVERIFY(!QFile::exists(cacheFile("normal", uriOf(file))));
    }
    QVERIFY(!insideThumbnailCache(EncodeFileName(path(QStringLiteral("outside.png")))));
  }

  // A write cut short (a full disk, a file size limit) leaves nothing under
  // the thumbnail's name and no temporary file; the picture is shown anyway.
  void failedWriteLeavesNoPartialFile() {
    const QString picture = path(QStringLiteral("noisy.png"));
    QImage noise(600, 600, QImage::Format_RGB32);
    quint32 seed = 1;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 600; ++x)
        noise.setPixel(x, y, (seed = seed * 1664525u + 1013904223u) >> 8);
    QVERIFY(noise.save(picture, "PNG"));
    QDir().mkpath(thumbnailCacheDir() + QStringLiteral("large"));

    struct rlimit old;
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 4096;
    QVERIFY(setrlimit(RLIMIT_FSIZE, &small) == 0);
    QString error;
    const bool written = writeCachedThumbnail(uriOf(picture), 1, 1, noise.scaled(256, 256),
                                              *thumbFlavourFor({256, 256}), &error);
    const QImage shown = thumbnailImage(picture, QSize(200, 200));
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);

    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QCOMPARE(shown.size(), QSize(200, 200));
    QVERIFY(!QFile::exists(cacheFile("large", uriOf(picture))));
    QCOMPARE(strayFiles(thumbnailCacheDir() + QStringLiteral("large")), QStringList());
  }

  // A cache folder that cannot be made (a file in its place) is an error
  // for the cache only.
  void unusableCacheFolder() {
    QDir().mkpath(thumbnailCacheDir());
    QFile blocker(thumbnailCacheDir() + QStringLiteral("normal"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString picture = path(QStringLiteral("small.jpg"));
    QVERIFY(twoColour(200, 100).save(picture, "JPEG"));
    QString error;
    QVERIFY(!writeCachedThumbnail(uriOf(picture), 1, 1, twoColour(128, 64),
                                  *thumbFlavourFor({100, 100}), &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(thumbnailImage(picture, QSize(100, 100)).size(), QSize(100, 50));
  }
};

DIZAD_TEST(TestThumbCache)
#include "tst_thumbcache.moc"
