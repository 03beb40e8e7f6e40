/*
 * Decodes files, bytes or devices into a picture that is always 32-bit ARGB, and records how many
 * device pixels it has per logical unit. Every load goes through LoadFromDevice or LoadFromReader,
 * then decode, then Assign. A PNG's chunk lengths are checked against the device size before any
 * decoder reads it. Resizing or reassigning ends an open canvas scene first, because the canvas
 * draws straight into the stored image.
 */
#include "toolkit/bitmap.h"

#include "toolkit/canvas.h"
#include "toolkit/rounding.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace dizad::toolkit {

namespace {
// Converts any other format, so Map's 32-bit word access is valid. A null image passes through
// unchanged.
QImage normalised(QImage image) {
  if (image.isNull()) return image;
  if (image.format() != QImage::Format_ARGB32) image.convertTo(QImage::Format_ARGB32);
  return image;
}

bool validRatio(qreal ratio) {
  return std::isfinite(ratio) && ratio > 0;
}

// Vector pictures are asked for their pixels at natural size x ratio; raster
// pictures decode as they are.
bool decode(QImageReader& reader, QImage& out, QString* errorText, qreal ratio = 1) {
  // Only vector formats take the ratio. A 16x16 SVG at ratio 1.5 is rasterised at 24x24 and marked
  // 1.5. Raster pictures, and vectors whose size is unknown, fall back to ratio 1, so each pixel
  // stays one logical unit.
  if (ratio != 1 && TBitmap::IsScalableFormat(reader.format())) {
    const QSize natural = reader.size();
    if (natural.isValid() && !natural.isEmpty()) {
      // The floor of 1 keeps a tiny picture at a small ratio from rounding to zero: 1x1 at 0.25
      // gives 0, which becomes 1.
      reader.setScaledSize(QSize(std::max(1, roundHalfEven(natural.width() * ratio)),
                                 std::max(1, roundHalfEven(natural.height() * ratio))));
    } else {
      ratio = 1;
    }
  } else {
    ratio = 1;
  }
  QImage image;
  if (!reader.read(&image) || image.isNull()) {
    if (errorText) *errorText = reader.errorString();
    return false;
  }
  image.setDevicePixelRatio(ratio);
  out = normalised(std::move(image));
  return true;
}
}  // namespace

bool TBitmap::IsScalableFormat(const QByteArray& format) {
  const QByteArray f = format.toLower();
  return f == "svg" || f == "svgz";
}

void TBitmap::SetDevicePixelRatio(qreal ratio) {
  if (!validRatio(ratio)) return;
  FRatio = ratio;
  if (!FImage.isNull()) FImage.setDevicePixelRatio(ratio);
}

bool damagedPng(QIODevice& device, QString* errorText) {
  if (pngChunksFit(device)) return false;
  if (errorText) *errorText = QStringLiteral("Damaged PNG: a chunk runs past the end of the file");
  return true;
}

bool pngChunksFit(QIODevice& device) {
  if (!device.isOpen() || device.isSequential()) return true;
  static const QByteArray signature("\x89PNG\r\n\x1a\n", 8);
  // peek leaves the position alone, so a non-PNG device passes untouched.
  if (device.peek(signature.size()) != signature) return true;
  const qint64 start = device.pos();
  const qint64 size = device.size() - start;
  bool fits = true;
  // Each step passes at least one chunk header, so the walk ends.
  for (qint64 at = signature.size(); at + 8 <= size;) {
    uchar head[8];
    if (!device.seek(start + at) || device.read(reinterpret_cast<char*>(head), 8) != 8) break;
    const qint64 length = qFromBigEndian<quint32>(head);
    // A chunk is its length, type, data and checksum.
    if (at + 12 + length > size) {
      fits = false;
      break;
    }
    if (std::memcmp(head + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  // Restores the caller's position so the decoder starts where it would have.
  device.seek(start);
  return fits;
}

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
  SetSize(width, height);
}

TBitmap::TBitmap(QImage image) : FImage(normalised(std::move(image))) {}

// FCanvas is not copied; the copy builds its own canvas on first use.
TBitmap::TBitmap(const TBitmap& other) : FImage(other.FImage), FRatio(other.FRatio) {}

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) {
    Assign(other.FImage);
    // The ratio is set after Assign, which takes a ratio only from a non-null image, so copying an
    // empty bitmap still carries its ratio.
    FRatio = other.FRatio;
  }
  return *this;
}

TBitmap::~TBitmap() = default;

void TBitmap::SetSize(int width, int height) {
  // The canvas paints into FImage, so its scene must end before FImage is replaced.
  if (FCanvas) FCanvas->EndScene();
  // The ratio is read before FImage changes. Keeping it in FRatio preserves it even when the
  // bitmap becomes empty.
  const qreal ratio = DevicePixelRatio();
  FRatio = ratio;
  if (width <= 0 || height <= 0) {
    FImage = QImage();
    return;
  }
  FImage = QImage(width, height, QImage::Format_ARGB32);
  FImage.setDevicePixelRatio(ratio);
  FImage.fill(Qt::transparent);
}

void TBitmap::Clear(quint32 argb) {
  if (!FImage.isNull()) FImage.fill(argb);
}

void TBitmap::Assign(QImage image) {
  if (FCanvas) FCanvas->EndScene();
  FImage = normalised(std::move(image));
  if (!FImage.isNull()) FRatio = FImage.devicePixelRatio();
}

bool TBitmap::LoadFromFile(const QString& fileName, QString* errorText) {
  return LoadFromFile(fileName, 1.0, errorText);
}

bool TBitmap::LoadFromFile(const QString& fileName, qreal ratio, QString* errorText) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    if (errorText) *errorText = file.errorString();
    return false;
  }
  return LoadFromDevice(file, QByteArray(), ratio, errorText);
}

bool TBitmap::LoadFromBytes(const QByteArray& bytes, QString* errorText) {
  return LoadFromBytes(bytes, 1.0, errorText);
}

bool TBitmap::LoadFromBytes(const QByteArray& bytes, qreal ratio, QString* errorText,
                            const QByteArray& format) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  return LoadFromDevice(buffer, format, ratio, errorText);
}

bool TBitmap::LoadFromDevice(QIODevice& device, const QByteArray& format, qreal ratio,
                             QString* errorText) {
  // A bad ratio falls back to 1 instead of failing the load.
  if (!validRatio(ratio)) ratio = 1;
  // This must run before the reader reads anything.
  if (damagedPng(device, errorText)) return false;
  QImageReader reader(&device, format);
  // The file's orientation metadata is applied while decoding.
  reader.setAutoTransform(true);
  QImage image;
  if (!decode(reader, image, errorText, ratio)) return false;
  Assign(std::move(image));
  return true;
}

bool TBitmap::LoadFromReader(QImageReader& reader, QString* errorText) {
  reader.setAutoTransform(true);
  QImage image;
  // There is no PNG check here; the caller has already run damagedPng.
  if (!decode(reader, image, errorText)) return false;
  Assign(std::move(image));
  return true;
}

bool TBitmap::SaveToFile(const QString& fileName) const {
  return FImage.save(fileName);
}

TBitmapData TBitmap::Map() {
  TBitmapData data;
  data.FImage = &FImage;
  return data;
}

TCanvas& TBitmap::Canvas() {
  // The canvas is created lazily. It holds the address of the FImage member, which stays the same
  // across reassignments.
  if (!FCanvas) FCanvas = std::make_unique<TCanvas>(&FImage);
  return *FCanvas;
}

}  // namespace dizad::toolkit
