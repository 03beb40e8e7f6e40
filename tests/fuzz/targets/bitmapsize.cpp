// Picture headers and decoding: a picture file from anywhere is measured and
// decoded without reading outside it, and the answers agree.
//
// The input is the picture. It goes through ReadBitmapSize (the BMP header
// reader), TBitmap::LoadFromBytes (whatever Qt decodes), thumbnailImage (the
// size read and the scaled decode of a folder's thumbnails) and, saved as the
// shared thumbnail cache's entry of a file that is no picture, through the
// cache's reader with its PNG text chunks.

#include "fuzzsupport.h"

#include "core/virtualpath.h"
#include "shell/thumbnail.h"
#include "toolkit/bitmap.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QtEndian>

using namespace dizad;

namespace {

QString sizeText(int w, int h) {
  return QStringLiteral("%1 x %2").arg(w).arg(h);
}

QByteArray bigEndian(quint32 v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  return QByteArray(b, 4);
}

// A PNG tEXt chunk, with its CRC.
QByteArray textChunk(const QByteArray& key, const QByteArray& value) {
  const QByteArray body = QByteArrayLiteral("tEXt") + key + '\0' + value;
  quint32 crc = 0xFFFFFFFFu;
  for (char b : body) {
    crc ^= quint8(b);
    for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
  }
  return bigEndian(quint32(body.size() - 4)) + body + bigEndian(crc ^ 0xFFFFFFFFu);
}

// A thumbnail fits its box and is never larger than the picture.
void expectFits(const QImage& image, QSize box, QSize picture) {
  if (image.isNull()) return;
  FUZZ_EXPECT(image.width() >= 1 && image.height() >= 1 && image.width() <= box.width() &&
                  image.height() <= box.height(),
              sizeText(image.width(), image.height()));
  FUZZ_EXPECT(image.format() == QImage::Format_ARGB32, QString::number(image.format()));
  if (picture.isValid())
    FUZZ_EXPECT(image.width() <= picture.width() && image.height() <= picture.height(),
                sizeText(image.width(), image.height()) + QStringLiteral(" from ") +
                    sizeText(picture.width(), picture.height()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString picture = fuzz::writeScratchFile(QStringLiteral("picture"), bytes);
  // The shared thumbnail cache knows a file by its URI, size and time in
  // whole seconds, as its standard says: two inputs of one size written
  // within a second would be one file to it. Each input gets a time of its
  // own, so its thumbnail is its own.
  static qint64 stamp = 1000000000;
  const timespec times[2] = {{time_t(++stamp), 0}, {time_t(stamp), 0}};
  ::utimensat(AT_FDCWD, QFile::encodeName(picture).constData(), times, 0);

  quint16 width = 7, height = 9;
  const bool measured = core::ReadBitmapSize(picture, width, height);
  if (!measured) FUZZ_EXPECT(width == 7 && height == 9, sizeText(width, height));

  toolkit::TBitmap bitmap;
  QString error;
  const bool decoded = bitmap.LoadFromBytes(bytes, &error);
  if (decoded) {
    FUZZ_EXPECT(!bitmap.IsEmpty() && bitmap.Image().format() == QImage::Format_ARGB32,
                sizeText(bitmap.Width(), bitmap.Height()));
    // Qt's BMP decoder and the header reader read the same header, for the
    // header sizes both know (Qt reads any other as a core header, and takes
    // the core header's 16-bit sizes as signed: those agree below 32768).
    const quint32 headerSize = size >= 18 ? qFromLittleEndian<quint32>(data + 14) : 0;
    if (bytes.startsWith("BM") && QList<quint32>{12, 40, 64, 108, 124}.contains(headerSize)) {
      const QString both = sizeText(width, height) + QStringLiteral(" read, decoded ") +
                           sizeText(bitmap.Width(), bitmap.Height());
      FUZZ_EXPECT(measured, both);
      if (width < 0x8000 && height < 0x8000)
        FUZZ_EXPECT(width == quint16(bitmap.Width()) && height == quint16(bitmap.Height()), both);
    }
  } else {
    FUZZ_EXPECT(bitmap.IsEmpty(), sizeText(bitmap.Width(), bitmap.Height()));
  }

  const QSize pictureSize = decoded ? QSize(bitmap.Width(), bitmap.Height()) : QSize();
  const QSize box(24, 16);
  expectFits(shell::thumbnailImage(picture, box), box, pictureSize);

  // A file that is no picture gets the cache's thumbnail, named by its URI.
  const QString document = fuzz::writeScratchFile(QStringLiteral("document"), QByteArray());
  gchar* uriText = g_filename_to_uri(QFile::encodeName(document).constData(), nullptr, nullptr);
  const QByteArray uri(uriText);
  g_free(uriText);
  const QString entry =
      QStringLiteral("cache/thumbnails/normal/") +
      QString::fromLatin1(QCryptographicHash::hash(uri, QCryptographicHash::Md5).toHex()) +
      QStringLiteral(".png");
  // The cache's reader decodes only an entry labelled with the file's URI and
  // time: the labels go in after the input's first chunk, where a PNG's
  // header ends.
  const QByteArray mtime =
      QByteArray::number(QFileInfo(document).lastModified().toSecsSinceEpoch());
  QByteArray labelled = bytes;
  labelled.insert(qMin<qsizetype>(33, labelled.size()),
                  textChunk("Thumb::URI", uri) + textChunk("Thumb::MTime", mtime));
  fuzz::writeScratchFile(entry, labelled);
  const QSize small(8, 8);
  expectFits(shell::thumbnailImage(document, small), small, QSize());
  return 0;
}
