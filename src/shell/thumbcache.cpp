/*
 * Reads and writes a per-user thumbnail cache: one folder per size flavour under the cache base,
 * each thumbnail a PNG named by the MD5 hex of its file's URI. A stored thumbnail counts only when
 * its text keys carry the same URI and modification time as the file, and the same size when both
 * sides have one. readCachedThumbnail tries the flavours from the smallest that is large enough,
 * and then smaller ones if asked. Writes go through encodePngWithText, which puts the keys before
 * the image data, and writeAtomically, which renames a finished temporary file into place. A
 * failure to make a thumbnail is recorded as a 1×1 PNG with the same keys in a version-specific
 * fail folder, which thumbnailFailed consults.
 */
#include "shell/thumbcache.h"

#include "dizadversion.h"
#include "shell/thumbnail.h"
#include "toolkit/bitmap.h"
#include "toolkit/errors.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"

#include <errno.h>
#include <fcntl.h>
#include <glib.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QImageReader>
#include <array>

namespace dizad::shell {

namespace {

// Names our failure records: a newer version may decode what this one cannot.
constexpr char kFailFolder[] = "fail/dizad-" DIZAD_VERSION "/";
// A cache file larger than this is no thumbnail: it is not read.
constexpr qint64 ThumbnailFileLimit = 16 << 20;

// Ordered from smallest to largest; thumbFlavourFor and readCachedThumbnail rely on that order.
const TThumbFlavour kFlavours[ThumbFlavourCount] = {
    {"normal", 128}, {"large", 256}, {"x-large", 512}, {"xx-large", 1024}};

// Table-driven CRC-32, as PNG chunk trailers need it. The table is built once, on the first call,
// as a function-local static; after that each input byte costs one lookup.
quint32 crc32(const QByteArray& bytes) {
  static const std::array<quint32, 256> table = [] {
    std::array<quint32, 256> t{};
    for (quint32 n = 0; n < 256; ++n) {
      quint32 c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  quint32 c = 0xFFFFFFFFu;
  for (char b : bytes) c = table[(c ^ quint8(b)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Writes the most significant byte first, the byte order of PNG lengths, sizes and CRCs; for
// example, 256 becomes 00 00 01 00.
void appendBigEndian(QByteArray& out, quint32 value) {
  out.append(char(value >> 24))
      .append(char(value >> 16))
      .append(char(value >> 8))
      .append(char(value));
}

// Creates dir and any missing parents with owner-only access, and a folder that already exists
// counts as success. On failure, error (when given) receives the folder and the system's reason.
bool makeFolder(const QString& dir, QString* error) {
  if (g_mkdir_with_parents(toolkit::EncodeFileName(dir).constData(), 0700) == 0) return true;
  if (error) *error = dir + QStringLiteral(": ") + toolkit::SystemErrorText(errno);
  return false;
}

// Writes bytes to dir/name through a temporary file in dir, renamed into place.
bool writeAtomically(const QString& dir, const QString& name, const QByteArray& bytes,
                     QString* error) {
  const auto fail = [&](const QString& what, int code) {
    if (error) *error = what + QStringLiteral(": ") + toolkit::SystemErrorText(code);
    return false;
  };
  if (!makeFolder(dir, error)) return false;
  // mkostemp replaces the six X's in place, so temp must be a writable buffer, and afterwards it
  // holds the real name. The temporary file sits in dir itself, so the rename below stays within
  // one file system.
  QByteArray temp = toolkit::EncodeFileName(dir) + "/.dizad-thumb-XXXXXX";
  const int fd = mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(dir, errno);
  // handle owns fd from here and closes it on every return path.
  toolkit::TFileHandle handle(fd);
  // mkostemp makes it 0600 already; a umask cannot widen it, but say so.
  if (fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    const int code = errno;
    unlink(temp.constData());
    return fail(dir, code);
  }
  qsizetype done = 0;
  // write may take only part of the buffer, so the loop resumes from done until every byte is
  // written. EINTR retries; a zero-byte write is reported as ENOSPC, since errno says nothing in
  // that case.
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      const int code = n < 0 ? errno : ENOSPC;
      unlink(temp.constData());
      return fail(dir, code);
    }
    done += n;
  }
  // The file is closed before the rename, so the final name only ever appears for a complete file.
  // A failed rename removes the temporary file.
  handle.reset();
  const QByteArray target = toolkit::EncodeFileName(dir + QLatin1Char('/') + name);
  if (::rename(temp.constData(), target.constData()) != 0) {
    const int code = errno;
    unlink(temp.constData());
    return fail(dir + QLatin1Char('/') + name, code);
  }
  return true;
}

// True only when the stored URI equals uri byte for byte and the stored MTime parses to mtime.
// Size is compared only when the caller knows it (size >= 0) and the file holds a parsable
// Thumb::Size. For example, a stored 1200 against 1300 rejects, but a missing key passes.
bool keysMatch(const QHash<QByteArray, QByteArray>& text, const QByteArray& uri, qint64 mtime,
               qint64 size) {
  // Both keys are required: a thumbnail without them cannot be checked.
  const auto u = text.constFind("Thumb::URI");
  const auto m = text.constFind("Thumb::MTime");
  if (u == text.constEnd() || m == text.constEnd() || *u != uri) return false;
  bool ok = false;
  if (m->trimmed().toLongLong(&ok) != mtime || !ok) return false;
  // The time counts whole seconds: a file saved twice within one second
  // keeps its time, but mostly not its size.
  const auto s = text.constFind("Thumb::Size");
  if (size >= 0 && s != text.constEnd()) {
    const qint64 stored = s->trimmed().toLongLong(&ok);
    if (ok && stored != size) return false;
  }
  return true;
}

// An unopenable, unstattable or oversized file yields an empty array, which callers treat as no
// thumbnail. A read that ends early keeps what it got, truncated to its real length.
QByteArray readSmallFile(const QString& path) {
  QString error;
  toolkit::TFileHandle fd = toolkit::OpenRegularFile(toolkit::EncodeFileName(path), error);
  if (!fd) return {};
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || st.st_size > ThumbnailFileLimit) return {};
  QByteArray bytes(qsizetype(st.st_size), Qt::Uninitialized);
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd.get(), bytes.data() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  bytes.truncate(done);
  return bytes;
}

}  // namespace

const TThumbFlavour* thumbFlavours() {
  return kFlavours;
}

// kFlavours is sorted, so the first flavour covering the box's longer side is the smallest that
// fits. A 300×200 box gives x-large (512); a side above 1024 gives none.
const TThumbFlavour* thumbFlavourFor(QSize box) {
  const int wanted = qMax(box.width(), box.height());
  for (const TThumbFlavour& f : kFlavours)
    if (f.Pixels >= wanted) return &f;
  return nullptr;
}

// XDG_CACHE_HOME is used only when it is an absolute path; otherwise the base is ~/.cache. The
// result ends with "/", which callers rely on when they append folder names.
QString thumbnailCacheDir() {
  const QByteArray cache = qgetenv("XDG_CACHE_HOME");
  const QString base = cache.startsWith('/') ? toolkit::DecodeFileName(cache)
                                             : QDir::homePath() + QStringLiteral("/.cache");
  return base + QStringLiteral("/thumbnails/");
}

QString thumbnailFailDir() {
  return thumbnailCacheDir() + QLatin1String(kFailFolder);
}

QByteArray thumbnailUri(const QByteArray& path) {
  if (!path.startsWith('/')) return {};
  gchar* uri = g_filename_to_uri(path.constData(), nullptr, nullptr);
  if (!uri) return {};
  QByteArray out(uri);
  g_free(uri);
  return out;
}

QString thumbnailFileName(const QByteArray& uri) {
  return QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex() +
                             ".png");
}

// First a plain prefix test against the cache folder with its trailing "/", then a second test
// with both paths resolved by realpath. The cache path loses its "/" before realpath and gets it
// back afterwards, so "/x/thumbnails-old" does not pass as inside "/x/thumbnails".
bool insideThumbnailCache(const QByteArray& path) {
  QByteArray cache = toolkit::EncodeFileName(thumbnailCacheDir());
  if (path.startsWith(cache)) return true;
  // Either side may be reached through a symbolic link.
  char* real = realpath(path.constData(), nullptr);
  if (!real) return false;
  const QByteArray realPath(real);
  free(real);
  cache.chop(1);
  char* realCache = realpath(cache.constData(), nullptr);
  if (!realCache) return false;
  const QByteArray cacheRoot = QByteArray(realCache) + '/';
  free(realCache);
  return realPath.startsWith(cacheRoot);
}

// Each chunk is a four-byte big-endian length, a four-byte type, the body and a four-byte CRC,
// hence the 12 added to the length. The walk stops at IDAT, at IEND, or at a length that runs past
// the end. A tEXt chunk is split at its first zero byte; an empty keyword is skipped, and a
// repeated keyword keeps the last value.
QHash<QByteArray, QByteArray> pngTextChunks(const QByteArray& png) {
  // QImageReader::text cannot be used: it splits keys at the first colon,
  // and the cache's keys are "Thumb::URI" and "Thumb::MTime".
  QHash<QByteArray, QByteArray> text;
  if (!png.startsWith("\x89PNG\r\n\x1a\n")) return text;
  qsizetype at = 8;
  while (at + 12 <= png.size()) {
    const auto* p = reinterpret_cast<const uchar*>(png.constData() + at);
    const quint32 length = (quint32(p[0]) << 24) | (p[1] << 16) | (p[2] << 8) | p[3];
    const QByteArray type = png.mid(at + 4, 4);
    if (type == "IDAT" || type == "IEND" || length > quint32(png.size() - at - 12)) break;
    if (type == "tEXt") {
      const QByteArray data = png.mid(at + 8, length);
      const qsizetype zero = data.indexOf('\0');
      if (zero > 0) text.insert(data.left(zero), data.mid(zero + 1));
    }
    at += 12 + qsizetype(length);
  }
  return text;
}

QByteArray encodePngWithText(const QImage& image,
                             const QList<QPair<QByteArray, QByteArray>>& keys) {
  if (image.isNull()) return {};
  // Written here rather than by Qt's writer: every row with the "sub"
  // filter, which photographs compress well with and which decodes several
  // times faster than the filters a general writer picks; the text keys
  // uncompressed (tEXt) before the image data, where every reader of the
  // cache looks for them.
  const bool alpha = image.hasAlphaChannel();
  // Converting to byte-ordered RGBA8888 or RGB888 makes each scan line match the PNG sample order
  // at 8 bits per sample, so rows can be filtered directly.
  const QImage pixels =
      image.convertToFormat(alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888);
  const int bpp = alpha ? 4 : 3;
  const qsizetype rowBytes = qsizetype(pixels.width()) * bpp;
  // Each row gets one filter-type byte ahead of its samples. A 128×96 RGB image, for example,
  // needs 96 × (384 + 1) = 36,960 bytes.
  QByteArray raw(qsizetype(pixels.height()) * (rowBytes + 1), Qt::Uninitialized);
  char* out = raw.data();
  for (int y = 0; y < pixels.height(); ++y) {
    const uchar* line = pixels.constScanLine(y);
    *out++ = 1;  // sub: each byte less the one a pixel to its left
    for (qsizetype i = 0; i < rowBytes; ++i)
      *out++ = char(line[i] - (i >= bpp ? line[i - bpp] : 0));
  }
  // Light compression: a thumbnail is written once per picture on its way
  // to the screen, and read many times.
  const QByteArray zlib = qCompress(raw, 1).mid(4);  // without Qt's length prefix
  if (zlib.isEmpty()) return {};

  const auto chunk = [](const QByteArray& type, const QByteArray& body) {
    QByteArray c;
    appendBigEndian(c, quint32(body.size()));
    const QByteArray typed = type + body;
    c += typed;
    appendBigEndian(c, crc32(typed));
    return c;
  };
  QByteArray header;
  appendBigEndian(header, quint32(pixels.width()));
  appendBigEndian(header, quint32(pixels.height()));
  // Bit depth 8, colour type 6 (RGBA) or 2 (RGB), then compression method, filter method and
  // interlace all zero.
  header.append(char(8)).append(char(alpha ? 6 : 2)).append(3, '\0');
  QByteArray png("\x89PNG\r\n\x1a\n", 8);
  png += chunk("IHDR", header);
  // The keys must come before IDAT because pngTextChunks stops reading at the first IDAT.
  for (const auto& [key, value] : keys) png += chunk("tEXt", key + '\0' + value);
  png += chunk("IDAT", zlib);
  png += chunk("IEND", {});
  return png;
}

QImage readCachedThumbnail(const QByteArray& uri, qint64 mtime, qint64 size, QSize box,
                           bool allowSmaller) {
  // order lists the flavours at least as large as the box, smallest first, then, with
  // allowSmaller, the smaller ones, largest first. A 300-pixel box tries x-large, then xx-large,
  // then large, then normal.
  if (uri.isEmpty() || box.isEmpty()) return {};
  const int wanted = qMax(box.width(), box.height());
  const TThumbFlavour* order[ThumbFlavourCount];
  int count = 0;
  for (const TThumbFlavour& f : kFlavours)
    if (f.Pixels >= wanted) order[count++] = &f;
  if (allowSmaller)
    for (int i = ThumbFlavourCount - 1; i >= 0; --i)
      if (kFlavours[i].Pixels < wanted) order[count++] = &kFlavours[i];
  const QString dir = thumbnailCacheDir();
  const QString name = thumbnailFileName(uri);
  for (int i = 0; i < count; ++i) {
    QByteArray bytes = readSmallFile(dir + QLatin1String(order[i]->Dir) + QLatin1Char('/') + name);
    // A file that is missing, empty, or whose keys do not match the file's current URI, time and
    // size is skipped in favour of the next flavour.
    if (bytes.isEmpty() || !keysMatch(pngTextChunks(bytes), uri, mtime, size)) continue;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The bytes must pass toolkit::pngChunksFit before they are decoded, and seek(0) rewinds the
    // buffer after that check.
    if (!toolkit::pngChunksFit(buffer)) continue;
    buffer.seek(0);
    QImageReader reader(&buffer, "png");
    QImage image = reader.read();
    if (image.isNull()) continue;
    // A larger flavour is scaled down with smooth scaling to fit the box, and every image returned
    // is ARGB32.
    const QSize fit = fitInside(image.size(), box);
    if (fit != image.size())
      image = image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image.convertToFormat(QImage::Format_ARGB32);
  }
  return {};
}

bool writeCachedThumbnail(const QByteArray& uri, qint64 mtime, qint64 size, const QImage& image,
                          const TThumbFlavour& flavour, QString* error) {
  if (uri.isEmpty() || image.isNull()) {
    if (error) *error = QStringLiteral("nothing to store");
    return false;
  }
  // MTime and Size are stored as decimal text so that keysMatch can parse them back.
  const QByteArray png = encodePngWithText(image, {{"Thumb::URI", uri},
                                                   {"Thumb::MTime", QByteArray::number(mtime)},
                                                   {"Thumb::Size", QByteArray::number(size)},
                                                   {"Software", "Dizad"}});
  if (png.isEmpty()) {
    if (error) *error = QStringLiteral("the thumbnail could not be encoded");
    return false;
  }
  return writeAtomically(thumbnailCacheDir() + QLatin1String(flavour.Dir), thumbnailFileName(uri),
                         png, error);
}

// The record is a 1×1 transparent image that only carries the keys. The fail folder loses its
// trailing "/" because writeAtomically adds one itself.
bool writeThumbnailFailure(const QByteArray& uri, qint64 mtime, qint64 size, QString* error) {
  QImage empty(1, 1, QImage::Format_ARGB32);
  empty.fill(Qt::transparent);
  const QByteArray png = encodePngWithText(empty, {{"Thumb::URI", uri},
                                                   {"Thumb::MTime", QByteArray::number(mtime)},
                                                   {"Thumb::Size", QByteArray::number(size)},
                                                   {"Software", "Dizad"}});
  if (png.isEmpty()) return false;
  QString dir = thumbnailFailDir();
  dir.chop(1);
  return writeAtomically(dir, thumbnailFileName(uri), png, error);
}

// A recently modified file may change again within the same second without getting a new time, so
// it is cached only after ThumbnailRestSeconds whole seconds have passed. A setting of zero or
// less allows caching at once. With 2, a file modified at second 100 qualifies from second 102.
bool restedForCache(const timespec& Modified) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const qint64 rest = ThumbnailRestSeconds.load(std::memory_order_relaxed);
  if (rest <= 0) return true;
  // Whole seconds past the file's second, as the cache counts them.
  return qint64(now.tv_sec) - qint64(Modified.tv_sec) >= rest;
}

// A matching record means an earlier attempt on this same time and size failed. If the file's time
// or size has changed, the record no longer matches and the file is tried again.
bool thumbnailFailed(const QByteArray& uri, qint64 mtime, qint64 size) {
  const QByteArray bytes = readSmallFile(thumbnailFailDir() + thumbnailFileName(uri));
  return !bytes.isEmpty() && keysMatch(pngTextChunks(bytes), uri, mtime, size);
}

}  // namespace dizad::shell
