#include "skin/smartskin.h"

#include "core/inifile.h"
#include "core/virtualpath.h"
#include "shell/resample.h"
#include "toolkit/canvas.h"
#include "toolkit/errors.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/rounding.h"

#include <sys/stat.h>
#include <QFile>
#include <QImageReader>
#include <QPainter>
#include <QTransform>
#include <cmath>
#include <utility>

namespace dizad {

skin::TSmartSkin* SmartSkin = nullptr;

}  // namespace dizad

namespace dizad::skin {

using toolkit::TBitmap;
using toolkit::TCanvas;

namespace {

const QString kImageKey = QStringLiteral("Image(");
const QString kFontKey = QStringLiteral("Font(");

// A cache larger than this per side is refused rather than allocated: no
// control is that big, and a runaway rectangle must not exhaust memory.
constexpr int kMaxCacheSide = 16384;

// Pictures larger than these are refused like undecodable ones. No element
// is that big, and no skin holds that much: resampling a picture for a cached
// draw costs time in proportion to its pixels and filter tables in proportion
// to its width, and every element holds its own decoded copy, so a damaged or
// hostile skin would otherwise stall painting or exhaust memory.
constexpr int kMaxPictureSide = 16384;
constexpr qint64 kMaxPicturePixels = qint64(4096) * 4096;
constexpr qint64 kMaxSkinPixels = 2 * kMaxPicturePixels;

qint64 pixelsOf(QSize size) {
  return size.isValid() ? qint64(size.width()) * size.height() : 0;
}

// Refuses a picture of this size when the skin already holds heldPixels.
void refuseHugePicture(const QString& file, QSize size, qint64 heldPixels) {
  QString why;
  if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
      pixelsOf(size) > kMaxPicturePixels) {
    why = QStringLiteral("%1 x %2 pixels is more than a skin picture may have")
              .arg(size.width())
              .arg(size.height());
  } else if (heldPixels + pixelsOf(size) > kMaxSkinPixels) {
    why = QStringLiteral("the skin's pictures would hold more than %1 pixels").arg(kMaxSkinPixels);
  } else {
    return;
  }
  throw toolkit::EFileError(QStringLiteral("Cannot read image %1: %2").arg(file, why));
}

bool sameIdIgnoringCase(const QString& a, const QString& b) {
  return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The text between the "(" that ends Marker at Key's first exact-case
// occurrence of Marker and its matching ")"; nested parentheses stay part of
// the id. Without a closing one the id ends one character early, as every
// parameter read does.
QString elementId(const QString& Key, const QString& Marker) {
  const qsizetype start = Key.indexOf(Marker) + Marker.size();
  if (start >= Key.size()) return QString();
  const qsizetype end = core::FindMatchingClose(Key, start, core::pdRound);
  const QString id = Key.mid(start, end - start);
  return id.trimmed().isEmpty() ? QString() : id;
}

// The four square-bracketed integers inside Param's value, each 0 when missing.
TSkinBounds readBounds(const core::TParamString& Params, const QString& Param) {
  TSkinBounds b;
  b.Left = Params.GetSubParam(Param, QStringLiteral("Left"), qint32(0));
  b.Top = Params.GetSubParam(Param, QStringLiteral("Top"), qint32(0));
  b.Right = Params.GetSubParam(Param, QStringLiteral("Right"), qint32(0));
  b.Bottom = Params.GetSubParam(Param, QStringLiteral("Bottom"), qint32(0));
  return b;
}

// What PathExists(file, 2) answers for a picture, made stricter for local
// files: a file that stat() finds lies on a volume that answers, and only
// regular files count, since a FIFO or device named by a skin would block the
// start or never end the read.
bool isPictureFile(const QString& file) {
  if (file.contains(QLatin1String("://"))) return core::PathExists(file, 2);
  struct stat st;
  return ::stat(toolkit::EncodeFileName(file).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

// A skin picture decoded, with the bytes a vector picture is rasterised from
// again at other ratios.
struct TDecodedPicture {
  TBitmap Image;
  QByteArray Vector;
  QByteArray VectorFormat;
};

// Decodes a picture file for a skin whose other pictures hold heldPixels.
// Raises EFileError for a file that cannot be read, a damaged or undecodable
// picture, and one refused by refuseHugePicture.
TDecodedPicture decodePicture(const QString& file, qint64 heldPixels) {
  // The file is opened once: its header's size is checked before anything
  // is decoded, and a vector picture keeps its bytes to be rasterised again
  // at the ratio of the screen it is shown on.
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly))
    throw toolkit::EFileError(
        QStringLiteral("Cannot read image %1: %2").arg(file, f.errorString()));
  QString error;
  if (toolkit::damagedPng(f, &error))
    throw toolkit::EFileError(QStringLiteral("Cannot read image %1: %2").arg(file, error));
  // One reader for the header and the pixels: a vector picture is parsed
  // once.
  QImageReader reader(&f);
  const QByteArray format = reader.format();
  refuseHugePicture(file, reader.size(), heldPixels);
  TDecodedPicture picture;
  if (!picture.Image.LoadFromReader(reader, &error))
    throw toolkit::EFileError(QStringLiteral("Cannot read image %1: %2").arg(file, error));
  refuseHugePicture(file, QSize(picture.Image.Width(), picture.Image.Height()), heldPixels);
  if (TBitmap::IsScalableFormat(format) && f.seek(0)) picture.Vector = f.readAll();
  if (!picture.Vector.isEmpty()) picture.VectorFormat = format;
  return picture;
}

QString pictureFile(const QString& Path) {
  return core::ExpandVirtualPath(QStringLiteral("ThemeDir:\\") + Path);
}

}  // namespace

// --- TSkinData -------------------------------------------------------------

void TSkinData::resolve() const {
  if (sdPendingFile.isEmpty()) return;
  // Taken first: a picture that fails is tried once.
  const QString file = std::exchange(sdPendingFile, QString());
  if (sdSkin) sdSkin->decodeInto(*this, file);
}

const TBitmap& TSkinData::Picture() const {
  resolve();
  return sdImage;
}

void TSkinData::takePicture(TBitmap Image, QByteArray Vector, QByteArray VectorFormat) const {
  sdPendingFile.clear();
  sdImage = std::move(Image);
  sdVector = std::move(Vector);
  sdVectorFormat = std::move(VectorFormat);
  ClearScaled();
}

void TSkinData::SetPicture(const TBitmap& Picture) {
  takePicture(Picture, QByteArray(), QByteArray());
}

const TBitmap& TSkinData::PictureAt(qreal Ratio) const {
  resolve();
  if (sdVector.isEmpty() || sdImage.IsEmpty() || !(Ratio > 0) || Ratio == 1) return sdImage;
  for (const auto& [ratio, picture] : sdScaled)
    if (ratio == Ratio) return picture.IsEmpty() ? sdImage : picture;
  TBitmap picture;
  QString error;
  if (!picture.LoadFromBytes(sdVector, Ratio, &error, sdVectorFormat)) {
    toolkit::logLine(QStringLiteral("Skin picture %1 at ratio %2: %3 (drawn at 1x)")
                         .arg(sdID)
                         .arg(Ratio)
                         .arg(error));
    picture = TBitmap();
  }
  sdScaled.emplace_back(Ratio, picture);
  return sdScaled.back().second.IsEmpty() ? sdImage : sdScaled.back().second;
}

void TSkinData::DrawTo(TCanvas& Canvas, const QRectF& ARect, bool /*UpdateScene*/) const {
  const QRectF D(QPointF(ARect.left() - sdOffset.Left, ARect.top() - sdOffset.Top),
                 QPointF(ARect.right() + sdOffset.Right, ARect.bottom() + sdOffset.Bottom));
  const TBitmap& picture = PictureAt(Canvas.DevicePixelRatio());
  if (sdImage.Width() <= 0 || sdImage.Height() <= 0) return;
  if (sdMode == rmStretch) {
    drawPieces(Canvas, D, picture);
    return;
  }
  if (!drawComposed(Canvas, D, picture)) drawPieces(Canvas, D, picture);
}

void TSkinData::drawPieces(TCanvas& Canvas, const QRectF& D, const TBitmap& picture) const {
  const qreal ratio = Canvas.DevicePixelRatio();
  // Off 1x, piece edges go to whole device pixels, so a corner made at
  // device resolution lands one pixel to one pixel (at 1.5 a logical 5 would
  // otherwise fall on device 7.5 and be smeared over two pixels). At 1x the
  // rectangles are drawn exactly as given.
  const bool snap = ratio != 1;
  auto snapX = [&](qreal x) { return snap ? Canvas.SnapToDevicePixels(QPointF(x, 0)).x() : x; };
  auto snapY = [&](qreal y) { return snap ? Canvas.SnapToDevicePixels(QPointF(0, y)).y() : y; };
  // Margins count pixels of the natural-size picture; the picture drawn may
  // have more, so each axis scales by its own (rounded) pixel count.
  const float W = sdImage.Width();
  const float H = sdImage.Height();
  const qreal sx = picture.Width() / qreal(W), sy = picture.Height() / qreal(H);
  switch (sdMode) {
    case rmStretch:
      Canvas.DrawBitmap(picture,
                        QRectF(QPointF(snapX(D.left()), snapY(D.top())),
                               QPointF(snapX(D.right()), snapY(D.bottom()))),
                        1.0f, false);
      return;
    case rmFull: {
      const TSkinBounds& M = sdMargins;
      const qreal x[4] = {snapX(D.left()), snapX(D.left() + M.Left), snapX(D.right() - M.Right),
                          snapX(D.right())};
      const qreal y[4] = {snapY(D.top()), snapY(D.top() + M.Top), snapY(D.bottom() - M.Bottom),
                          snapY(D.bottom())};
      const qreal px[4] = {0, M.Left * sx, (W - M.Right) * sx, W * sx};
      const qreal py[4] = {0, M.Top * sy, (H - M.Bottom) * sy, H * sy};
      // Corners first, then edges, then the centre: where pieces overlap in a
      // rectangle smaller than the margins, this order decides what shows.
      static constexpr int kPieces[9][2] = {{2, 2}, {0, 0}, {2, 0}, {0, 2}, {1, 0},
                                            {0, 1}, {2, 1}, {1, 2}, {1, 1}};
      for (const auto& piece : kPieces) {
        const int i = piece[0], j = piece[1];
        const QRectF src(QPointF(px[i], py[j]), QPointF(px[i + 1], py[j + 1]));
        const QRectF dst(QPointF(x[i], y[j]), QPointF(x[i + 1], y[j + 1]));
        Canvas.DrawBitmap(picture, src, dst, 1.0f, false);
      }
      return;
    }
  }
}

namespace {
bool composedDrawing = true;
}  // namespace

void TSkinData::SetComposedDrawing(bool On) {
  composedDrawing = On;
}

bool TSkinData::drawComposed(TCanvas& Canvas, const QRectF& D, const TBitmap& picture) const {
  if (!composedDrawing) return false;
  // A composed drawing is the same as the pieces only when every piece edge
  // falls on a whole device pixel both ways (then snapping moves nothing),
  // every piece lies inside the rectangle, and drawing it over the canvas is
  // what drawing each piece was. (Stretched pieces may differ by a level or
  // two of 255 where the filter samples at another phase.)
  QPainter* painter = Canvas.Painter();
  if (!painter || !painter->isActive() ||
      painter->compositionMode() != QPainter::CompositionMode_SourceOver)
    return false;
  const qreal ratio = Canvas.DevicePixelRatio();
  const QTransform t = painter->deviceTransform();
  if (t.type() > QTransform::TxScale || t.m11() != ratio || t.m22() != ratio) return false;
  const auto whole = [](qreal v) { return std::abs(v - std::round(v)) < 1e-6; };
  const TSkinBounds& M = sdMargins;
  // In a rectangle smaller than the margins pieces reach outside it.
  if (D.width() < M.Left + M.Right || D.height() < M.Top + M.Bottom) return false;
  const QPointF topLeft = t.map(D.topLeft()), bottomRight = t.map(D.bottomRight());
  for (const qreal v :
       {topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y(), qreal(M.Left) * ratio,
        qreal(M.Top) * ratio, qreal(M.Right) * ratio, qreal(M.Bottom) * ratio})
    if (!whole(v)) return false;
  const QSize size(int(std::round(bottomRight.x() - topLeft.x())),
                   int(std::round(bottomRight.y() - topLeft.y())));
  // Things of an item's size only: a bar across the window is drawn once a
  // frame, and a copy of it would cost memory without saving a blit.
  constexpr qreal kMaxComposedSide = 400;  // logical pixels
  if (size.isEmpty() || D.width() > kMaxComposedSide || D.height() > kMaxComposedSide) return false;

  const QImage* composed = nullptr;
  for (const TComposed& entry : sdComposed)
    if (entry.Size == size && entry.Ratio == ratio && entry.Margins == M) composed = &entry.Image;
  if (!composed) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return false;
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    {
      TCanvas canvas(&image);
      if (!canvas.BeginScene()) return false;
      drawPieces(canvas, QRectF(QPointF(0, 0), QSizeF(size) / ratio), picture);
    }
    TComposed entry{size, ratio, M, std::move(image)};
    if (sdComposed.size() < kComposedSizes) {
      sdComposed.push_back(std::move(entry));
      composed = &sdComposed.back().Image;
    } else {
      sdComposedNext %= kComposedSizes;
      sdComposed[sdComposedNext] = std::move(entry);
      composed = &sdComposed[sdComposedNext++].Image;
    }
  }
  painter->drawImage(D.topLeft(), *composed);
  return true;
}

void TSkinData::DrawTo(TCanvas& Canvas, const QRectF& ARect, TBitmap& CachedImage) const {
  if (Picture().IsEmpty()) return;
  const qreal ratio = Canvas.DevicePixelRatio();
  const double w = ARect.width() * ratio, h = ARect.height() * ratio;
  if (!(w > 0 && h > 0 && w <= kMaxCacheSide && h <= kMaxCacheSide)) return;
  const int cacheW = toolkit::roundHalfEven(w), cacheH = toolkit::roundHalfEven(h);
  if (cacheW <= 0 || cacheH <= 0) return;
  // Only the width and the ratio are compared: a cache is made for one
  // control whose width changes with the window; comparing the rounded width
  // keeps a fractional rectangle from resampling on every paint. A new ratio
  // (the window went to another screen) makes it anew at that resolution.
  if (CachedImage.Width() != cacheW || CachedImage.DevicePixelRatio() != ratio) {
    CachedImage.SetSize(cacheW, cacheH);
    CachedImage.SetDevicePixelRatio(ratio);
    if (CachedImage.IsEmpty()) return;
    shell::Stretch(PictureAt(ratio), CachedImage, shell::Lanczos3Filter, 3.0f);
  }
  // The cache is drawn on the call that filled it too: the control would
  // otherwise show nothing until its next paint.
  // Off 1x the cache lands on whole device pixels, one to one.
  const QRectF dst = ratio == 1 ? ARect
                                : QRectF(Canvas.SnapToDevicePixels(ARect.topLeft()),
                                         Canvas.SnapToDevicePixels(ARect.bottomRight()));
  Canvas.DrawBitmap(CachedImage, dst, 1.0f, true);
}

// --- TSkinGroup ------------------------------------------------------------

TSkinGroup::TSkinGroup(QString ID) : sgID(std::move(ID)) {}

bool TSkinGroup::DataFind(const QString& DataID, TSkinData*& SkinData) const {
  for (const auto& data : sgDataList) {
    if (data->sdID == DataID) {
      SkinData = data.get();
      return true;
    }
  }
  SkinData = nullptr;
  return false;
}

// --- TSmartSkin ------------------------------------------------------------

TSmartSkin::TSmartSkin(TSkinLoad When) : ssLoad(When) {
  Load(QStringLiteral("ThemeData.dez:\\"));
}

TSmartSkin::~TSmartSkin() = default;

void TSmartSkin::Load(const QString& Path) {
  const QString file = core::ExpandVirtualPath(Path);
  if (!core::PathExists(file, 2)) return;
  const core::TIniFile ini(file);
  for (const QString& section : ini.ReadSections()) {
    for (const QString& line : ini.ReadSectionValues(section)) {
      // Key names hold no "=": the reader split each line at its first one.
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      const QString key = line.left(eq);
      const core::TParamString value{line.mid(eq + 1)};
      try {
        if (key.contains(kImageKey)) {
          LoadImage(section, elementId(key, kImageKey), value);
        } else if (key.contains(kFontKey)) {
          LoadFont(section, elementId(key, kFontKey), value);
        }
      } catch (const toolkit::TError& e) {
        // One bad entry must not cost the rest of the skin: the program would
        // otherwise not start at all.
        toolkit::logLine(QStringLiteral("Skin %1 [%2] %3: %4 (entry skipped)")
                             .arg(file, section, key, e.Message()));
      }
    }
  }
}

bool TSmartSkin::GroupFind(const QString& GroupID, TSkinGroup*& SkinGroup) const {
  for (const auto& group : ssDataList) {
    if (group->sgID == GroupID) {
      SkinGroup = group.get();
      return true;
    }
  }
  SkinGroup = nullptr;
  return false;
}

TSkinData* TSmartSkin::findOrAdd(const QString& GroupID, const QString& DataID) {
  TSkinGroup* group = nullptr;
  if (!GroupFind(GroupID, group)) {
    ssDataList.push_back(std::make_unique<TSkinGroup>(GroupID));
    group = ssDataList.back().get();
  }
  TSkinData* data = nullptr;
  if (!group->DataFind(DataID, data)) {
    group->sgDataList.push_back(std::make_unique<TSkinData>());
    data = group->sgDataList.back().get();
    data->sdID = DataID;
  }
  return data;
}

qint64 TSmartSkin::heldPixels(const TSkinData* Except) const {
  qint64 held = 0;
  for (const auto& group : ssDataList)
    for (const auto& data : group->sgDataList)
      if (data.get() != Except)
        held += pixelsOf(QSize(data->sdImage.Width(), data->sdImage.Height()));
  return held;
}

void TSmartSkin::decodeInto(const TSkinData& Data, const QString& File) const {
  try {
    TDecodedPicture picture = decodePicture(File, heldPixels(&Data));
    Data.takePicture(std::move(picture.Image), std::move(picture.Vector),
                     std::move(picture.VectorFormat));
  } catch (const toolkit::TError& e) {
    toolkit::logLine(QStringLiteral("Skin picture %1: %2 (not drawn)").arg(Data.sdID, e.Message()));
  }
}

TSkinData* TSmartSkin::AddImage(const QString& GroupID, const QString& DataID,
                                const QString& Path) {
  const QString file = pictureFile(Path);
  if (!isPictureFile(file)) return nullptr;
  // What the skin holds besides the picture this one would replace.
  TSkinGroup* group = nullptr;
  TSkinData* replaced = nullptr;
  if (GroupFind(GroupID, group)) group->DataFind(DataID, replaced);
  TDecodedPicture picture = decodePicture(file, heldPixels(replaced));
  TSkinData* data = findOrAdd(GroupID, DataID);
  data->takePicture(std::move(picture.Image), std::move(picture.Vector),
                    std::move(picture.VectorFormat));
  return data;
}

TSkinData* TSmartSkin::AddFont(const QString& GroupID, const QString& DataID) {
  return findOrAdd(GroupID, DataID);
}

void TSmartSkin::LoadImage(const QString& GroupID, const QString& SkinID,
                           const core::TParamString& Params) {
  // Everything is read before anything changes, so a bad entry leaves no
  // half-made element behind.
  const bool hasMargins = Params.PS_STRING.contains(QStringLiteral("Margins("));
  const bool hasOffset = Params.PS_STRING.contains(QStringLiteral("Offset("));
  TSkinBounds margins, offset;
  if (hasMargins) margins = readBounds(Params, QStringLiteral("Margins"));
  if (hasOffset) offset = readBounds(Params, QStringLiteral("Offset"));
  const QString path = Params.GetParam(QStringLiteral("Path"), QString());

  TSkinData* data = nullptr;
  if (ssLoad == TSkinLoad::OnFirstUse) {
    const QString file = pictureFile(path);
    if (!isPictureFile(file)) return;
    data = findOrAdd(GroupID, SkinID);
    data->SetPicture(TBitmap());
    data->sdPendingFile = file;
    data->sdSkin = this;
  } else {
    data = AddImage(GroupID, SkinID, path);
  }
  if (!data) return;
  if (hasMargins) {
    data->sdMode = rmFull;
    data->sdMargins = margins;
  }
  if (hasOffset) data->sdOffset = offset;
}

void TSmartSkin::LoadFont(const QString& GroupID, const QString& FontID,
                          const core::TParamString& Params) {
  const qint32 size = Params.GetParam(QStringLiteral("Size"), qint32(12));
  const QString family = Params.GetParam(QStringLiteral("Name"), QStringLiteral("Segoe UI"));
  const qint32 color = Params.GetParam(QStringLiteral("Color"), qint32(-921103));
  const bool bold =
      Params.GetParam(QStringLiteral("Bold"), QStringLiteral("0")) == QLatin1String("1");
  const bool italic =
      Params.GetParam(QStringLiteral("Italic"), QStringLiteral("0")) == QLatin1String("1");

  // "Segoe UI" resolves through the substitutions the application installs.
  QFont font(family);
  // Sizes are logical pixels like all geometry; Qt rejects sizes below 1.
  font.setPixelSize(size > 0 ? size : 12);
  font.setBold(bold);
  font.setItalic(italic);

  TSkinData* data = AddFont(GroupID, FontID);
  data->sdFont = font;
  data->sdFontColor = quint32(color);
}

const TSkinData* TSmartSkin::FindData(const QString& GroupID, const QString& SkinID) const {
  for (const auto& group : ssDataList) {
    if (!sameIdIgnoringCase(group->sgID, GroupID)) continue;
    for (const auto& data : group->sgDataList)
      if (sameIdIgnoringCase(data->sdID, SkinID)) return data.get();
  }
  return nullptr;
}

const TSkinData* TSmartSkin::FindFont(const QString& GroupID, const QString& FontID) const {
  for (const auto& group : ssDataList) {
    if (group->sgID != GroupID) continue;
    for (const auto& data : group->sgDataList)
      if (data->sdID == FontID) return data.get();
  }
  return nullptr;
}

void TSmartSkin::Draw(const QString& SkinID, TCanvas& Canvas, const QRectF& ARect,
                      bool UpdateScene) const {
  const qsizetype colon = SkinID.indexOf(QLatin1Char(':'));
  if (colon < 0) {
    Draw(QString(), SkinID, Canvas, ARect, UpdateScene);
  } else {
    Draw(SkinID.left(colon), SkinID.mid(colon + 1), Canvas, ARect, UpdateScene);
  }
}

void TSmartSkin::Draw(const QString& GroupID, const QString& SkinID, TCanvas& Canvas,
                      const QRectF& ARect, bool UpdateScene) const {
  if (const TSkinData* data = FindData(GroupID, SkinID)) data->DrawTo(Canvas, ARect, UpdateScene);
}

void TSmartSkin::Draw(const QString& GroupID, const QString& SkinID, TCanvas& Canvas,
                      const QRectF& ARect, TBitmap& CachedImage) const {
  if (const TSkinData* data = FindData(GroupID, SkinID)) data->DrawTo(Canvas, ARect, CachedImage);
}

void TSmartSkin::AssignFont(const QString& GroupID, const QString& FontID, TCanvas& Dest) const {
  if (const TSkinData* data = FindFont(GroupID, FontID)) {
    Dest.Font = data->sdFont;
    Dest.FillColor = data->sdFontColor;
  }
}

}  // namespace dizad::skin
