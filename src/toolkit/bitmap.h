#pragma once
// TBitmap: a 32-bit ARGB picture with decoders for PNG, JPEG, BMP and SVG,
// mapped pixel access and a canvas of its own. Plain value-like object; may be
// created and filled on any thread, drawn on the GUI thread.
//
// A bitmap carries a device pixel ratio: Width() and Height() count its
// pixels, LogicalWidth() and LogicalHeight() the logical units it covers
// (pixels / ratio). A bitmap made for a 2x screen has twice the pixels of its
// 1x form and fills the same logical rectangle at double detail. Layout never
// looks at pixels; only drawing and pixel access do.

#include <QImage>
#include <QString>
#include <memory>

class QIODevice;

class QImageReader;

namespace dizad::toolkit {

// False for a PNG whose chunks claim more bytes than the device holds. The
// PNG library allocates, and fills, a chunk of the length it claims before it
// finds the file too short, so a few hundred damaged bytes could cost
// gigabytes: every decoder of pictures from elsewhere asks this first. Other
// formats, and devices that cannot seek, pass. The device's position is kept.
bool pngChunksFit(QIODevice& device);
// !pngChunksFit, with the reason for the caller in errorText.
bool damagedPng(QIODevice& device, QString* errorText);

class TCanvas;

// Pixel access in the 32-bit colour form: 0xAARRGGBB, not premultiplied.
class TBitmapData {
 public:
  int Width() const { return FImage ? FImage->width() : 0; }
  int Height() const { return FImage ? FImage->height() : 0; }
  quint32 GetPixel(int x, int y) const {
    return reinterpret_cast<const quint32*>(FImage->constScanLine(y))[x];
  }
  void SetPixel(int x, int y, quint32 argb) {
    reinterpret_cast<quint32*>(FImage->scanLine(y))[x] = argb;
  }
  quint32* ScanLine(int y) { return reinterpret_cast<quint32*>(FImage->scanLine(y)); }
  const quint32* ScanLine(int y) const {
    return reinterpret_cast<const quint32*>(FImage->constScanLine(y));
  }

 private:
  friend class TBitmap;
  QImage* FImage = nullptr;
};

class TBitmap {
 public:
  TBitmap();
  TBitmap(int width, int height);  // transparent
  explicit TBitmap(QImage image);
  TBitmap(const TBitmap& other);
  TBitmap& operator=(const TBitmap& other);
  ~TBitmap();

  int Width() const { return FImage.width(); }
  int Height() const { return FImage.height(); }
  bool IsEmpty() const { return FImage.isNull() || FImage.width() == 0 || FImage.height() == 0; }

  // Device pixels per logical unit; 1 for a plain picture. Ratios at or
  // below zero, and non-finite ones, are refused (the ratio stays).
  qreal DevicePixelRatio() const { return FImage.isNull() ? FRatio : FImage.devicePixelRatio(); }
  void SetDevicePixelRatio(qreal ratio);
  float LogicalWidth() const { return float(Width() / DevicePixelRatio()); }
  float LogicalHeight() const { return float(Height() / DevicePixelRatio()); }

  // Resizes to width x height pixels, transparent, keeping the ratio;
  // 0 x 0 empties the bitmap.
  void SetSize(int width, int height);
  void Clear(quint32 argb = 0);

  // Decode a file or bytes (PNG, JPEG, BMP, SVG and whatever else Qt reads).
  // Returns false and leaves the bitmap unchanged when the decoder refuses
  // (or pngChunksFit does); errorText() then says why.
  bool LoadFromFile(const QString& fileName, QString* errorText = nullptr);
  // The same, for a screen of the given ratio: a scalable picture (SVG) is
  // rasterised at its natural size x ratio and gets that ratio; a raster
  // picture is taken as it is, at ratio 1, since resampling it here would
  // add no detail.
  bool LoadFromFile(const QString& fileName, qreal ratio, QString* errorText = nullptr);
  // True for a picture format drawn from vectors (rasterised at any size).
  static bool IsScalableFormat(const QByteArray& format);
  bool LoadFromBytes(const QByteArray& bytes, QString* errorText = nullptr);
  // Bytes for a screen of the given ratio, as LoadFromFile with a ratio;
  // format names the decoder ("svg") when the bytes alone may not tell.
  bool LoadFromBytes(const QByteArray& bytes, qreal ratio, QString* errorText,
                     const QByteArray& format = QByteArray());
  // The same from an open, seekable device (a file read once for several
  // uses, for instance); format may be empty to detect it from the content.
  bool LoadFromDevice(QIODevice& device, const QByteArray& format, qreal ratio, QString* errorText);
  // The same at ratio 1 through a reader that was already asked for the
  // picture's header (its size, to refuse a huge one): a vector picture is
  // parsed once for both. The caller checked a PNG with damagedPng before
  // the reader read anything.
  bool LoadFromReader(QImageReader& reader, QString* errorText);
  bool SaveToFile(const QString& fileName) const;

  // Mapped pixel access; writes through the returned object go straight into
  // the bitmap. Valid until the bitmap is resized or reassigned.
  TBitmapData Map();

  // The pixels as Qt sees them (for drawing).
  const QImage& Image() const { return FImage; }
  void Assign(QImage image);

  // A canvas drawing onto this bitmap between its BeginScene and EndScene.
  // Resizing or reassigning the bitmap ends an open scene first.
  TCanvas& Canvas();

 private:
  QImage FImage;     // always Format_ARGB32 (or null)
  qreal FRatio = 1;  // the ratio while FImage is null (a null QImage keeps none)
  std::unique_ptr<TCanvas> FCanvas;
};

}  // namespace dizad::toolkit
