/*
 * Wraps a QPainter with drawing helpers that multiply the requested opacity into the painter's
 * current one and put it back afterwards, so fades set by an enclosing control combine. A canvas
 * either borrows a painter, usable at once, or paints on a QImage through a painter of its own,
 * which BeginScene creates and EndScene or the destructor ends. Text uses the public Font and
 * FillColor fields, and text alignment pairs become Qt flags through qtAlignment.
 */
#include "toolkit/canvas.h"

#include "toolkit/bitmap.h"
#include "toolkit/rounding.h"

#include <QFontMetricsF>
#include <QTextOption>

namespace dizad::toolkit {

// Each axis is mapped on its own and the flags are ORed: Leading horizontally with Center
// vertically, FillText's defaults, gives AlignLeft | AlignVCenter.
Qt::Alignment qtAlignment(TTextAlign h, TTextAlign v) {
  Qt::Alignment a;
  switch (h) {
    case TTextAlign::Center:
      a |= Qt::AlignHCenter;
      break;
    case TTextAlign::Leading:
      a |= Qt::AlignLeft;
      break;
    case TTextAlign::Trailing:
      a |= Qt::AlignRight;
      break;
  }
  switch (v) {
    case TTextAlign::Center:
      a |= Qt::AlignVCenter;
      break;
    case TTextAlign::Leading:
      a |= Qt::AlignTop;
      break;
    case TTextAlign::Trailing:
      a |= Qt::AlignBottom;
      break;
  }
  return a;
}

// Font starts as the borrowed painter's font, so text matches it until another font is assigned.
TCanvas::TCanvas(QPainter* painter) : FPainter(painter) {
  if (FPainter) Font = FPainter->font();
}

TCanvas::TCanvas(QImage* target) : FTarget(target) {}

// Only a painter this canvas made is ended here; a borrowed painter stays active for its owner.
TCanvas::~TCanvas() {
  EndScene();
}

// Reports whether drawing can happen. A painter canvas succeeds exactly when it has a painter. An
// image canvas makes its painter once, so a second call keeps the open one, and it fails on a null
// image.
bool TCanvas::BeginScene() {
  if (!FTarget) return FPainter != nullptr;
  if (FOwnPainter) return true;
  if (FTarget->isNull()) return false;
  FOwnPainter = std::make_unique<QPainter>(FTarget);
  FOwnPainter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                              QPainter::TextAntialiasing);
  FPainter = FOwnPainter.get();
  return true;
}

void TCanvas::EndScene() {
  if (!FOwnPainter) return;
  FOwnPainter->end();
  // FPainter is cleared with the owned painter, so later drawing calls do nothing until BeginScene
  // runs again.
  FOwnPainter.reset();
  FPainter = nullptr;
}

// The image's own ratio comes first, then the painter's device, and 1 when neither is known.
qreal TCanvas::DevicePixelRatio() const {
  if (FTarget && !FTarget->isNull()) return FTarget->devicePixelRatio();
  if (FPainter && FPainter->device()) return FPainter->device()->devicePixelRatioF();
  return 1;
}

QPointF TCanvas::SnapToDevicePixels(const QPointF& point) const {
  if (!FPainter) return point;
  const QTransform t = FPainter->deviceTransform();
  // Only translation and scaling keep the device grid aligned with the axes; rotation, shear,
  // projection or a singular transform return the point unchanged.
  if (t.type() > QTransform::TxScale || !t.isInvertible()) return point;
  // Example at ratio 1.5: logical x 5.2 maps to device 7.8, rounds to 8 and maps back to about
  // 5.333.
  const QPointF d = t.map(point);
  return t.inverted().map(QPointF(roundHalfEvenValue(d.x()), roundHalfEvenValue(d.y())));
}

void TCanvas::DrawBitmap(const TBitmap& bitmap, const QRectF& dst, float opacity, bool highSpeed) {
  // The source rectangle spans the bitmap's full Width() by Height() pixels.
  DrawBitmap(bitmap, QRectF(0, 0, bitmap.Width(), bitmap.Height()), dst, opacity, highSpeed);
}

void TCanvas::DrawBitmap(const TBitmap& bitmap, const QRectF& src, const QRectF& dst, float opacity,
                         bool highSpeed) {
  if (!FPainter || bitmap.IsEmpty()) return;
  if (!(dst.width() > 0 && dst.height() > 0 && src.width() > 0 && src.height() > 0)) return;
  if (opacity <= 0) return;
  // The smoothing hint and opacity are captured first so that this call leaves the painter as it
  // found it.
  const bool smoothBefore = FPainter->testRenderHint(QPainter::SmoothPixmapTransform);
  const qreal opacityBefore = FPainter->opacity();
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, !highSpeed);
  FPainter->setOpacity(opacityBefore * opacity);
  FPainter->drawImage(dst, bitmap.Image(), src);
  FPainter->setOpacity(opacityBefore);
  FPainter->setRenderHint(QPainter::SmoothPixmapTransform, smoothBefore);
}

void TCanvas::FillRect(const QRectF& rect, quint32 argb, float opacity, float xRadius,
                       float yRadius) {
  if (!FPainter || rect.isEmpty()) return;
  const qreal opacityBefore = FPainter->opacity();
  FPainter->setOpacity(opacityBefore * opacity);
  const QColor color = QColor::fromRgba(argb);
  // A positive radius on either axis draws a rounded shape with the brush and no outline; square
  // corners go through fillRect.
  if (xRadius > 0 || yRadius > 0) {
    FPainter->setPen(Qt::NoPen);
    FPainter->setBrush(color);
    FPainter->drawRoundedRect(rect, xRadius, yRadius);
  } else {
    FPainter->fillRect(rect, color);
  }
  FPainter->setOpacity(opacityBefore);
}

void TCanvas::DrawRect(const QRectF& rect, quint32 argb, float thickness, float opacity) {
  if (!FPainter) return;
  const qreal opacityBefore = FPainter->opacity();
  FPainter->setOpacity(opacityBefore * opacity);
  FPainter->setPen(QPen(QColor::fromRgba(argb), thickness));
  FPainter->setBrush(Qt::NoBrush);
  // The outline is inset by half the pen width so the stroke stays inside rect: a 0,0,10,10
  // rectangle with thickness 2 is stroked along 1,1 to 9,9 and covers 0 to 10.
  const qreal h = thickness / 2;
  FPainter->drawRect(rect.adjusted(h, h, -h, -h));
  FPainter->setOpacity(opacityBefore);
}

void TCanvas::DrawLine(const QPointF& a, const QPointF& b, quint32 argb, float thickness) {
  if (!FPainter) return;
  FPainter->setPen(QPen(QColor::fromRgba(argb), thickness));
  FPainter->drawLine(a, b);
}

void TCanvas::FillText(const QRectF& rect, const QString& text, bool wordWrap, float opacity,
                       TTextAlign hAlign, TTextAlign vAlign) {
  if (!FPainter || text.isEmpty() || rect.width() <= 0 || rect.height() <= 0) return;
  const qreal opacityBefore = FPainter->opacity();
  FPainter->setOpacity(opacityBefore * opacity);
  FPainter->setFont(Font);
  FPainter->setPen(QColor::fromRgba(FillColor));
  const Qt::Alignment align = qtAlignment(hAlign, vAlign);
  if (wordWrap) {
    FPainter->drawText(rect, int(align) | Qt::TextWordWrap, text);
  } else {
    // Single-line text is elided at the right only when its advance exceeds the rectangle's width;
    // text that fits is drawn as given.
    const QFontMetricsF fm(Font);
    const QString shown = fm.horizontalAdvance(text) > rect.width()
                              ? fm.elidedText(text, Qt::ElideRight, rect.width())
                              : text;
    FPainter->drawText(rect, int(align) | Qt::TextSingleLine, shown);
  }
  FPainter->setOpacity(opacityBefore);
}

float TCanvas::TextWidth(const QString& text) const {
  return float(QFontMetricsF(Font).horizontalAdvance(text));
}

float TCanvas::TextHeight(const QString& text) const {
  // This is the height of the text's bounding rectangle in Font, not the font's line spacing.
  return float(QFontMetricsF(Font).boundingRect(text).height());
}

void TCanvas::Save() {
  if (FPainter) FPainter->save();
}

void TCanvas::Restore() {
  if (FPainter) FPainter->restore();
}

void TCanvas::IntersectClipRect(const QRectF& rect) {
  if (FPainter) FPainter->setClipRect(rect, Qt::IntersectClip);
}

}  // namespace dizad::toolkit
