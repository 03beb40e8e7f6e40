#pragma once
// TCanvas: the drawing surface every control paints on. A thin wrapper over a
// QPainter that keeps the current text font and fill colour (the colour text
// and filled shapes use), as the skin assigns them. GUI thread, except a
// bitmap's own canvas which belongs to the thread that owns the bitmap.
//
// All coordinates are logical. The canvas knows the device pixel ratio of
// what it paints on (the window's screen, or the bitmap's own ratio), so that
// pictures can be made at device resolution before they are drawn.

#include <QFont>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <memory>

namespace dizad::toolkit {

class TBitmap;

enum class TTextAlign { Center, Leading, Trailing };

class TCanvas {
 public:
  // A canvas on a painter owned by someone else (the host window's paint pass).
  explicit TCanvas(QPainter* painter);
  // A canvas on an image; drawing needs BeginScene ... EndScene.
  explicit TCanvas(QImage* target);
  ~TCanvas();
  TCanvas(const TCanvas&) = delete;
  TCanvas& operator=(const TCanvas&) = delete;

  bool BeginScene();
  void EndScene();
  bool InScene() const { return FPainter != nullptr && FPainter->isActive(); }
  QPainter* Painter() const { return FPainter; }
  // Device pixels per logical unit of the surface: the screen's ratio for the
  // window (1.25, 1.5, 2 ...), the bitmap's ratio for a bitmap canvas.
  qreal DevicePixelRatio() const;
  // The point moved to the nearest device pixel corner (halves to even), in
  // logical units. At fractional ratios a logical 5 lies at device 7.5; a
  // picture made at device resolution keeps its detail only when drawn
  // between whole device pixels. Unchanged under rotation or shear.
  QPointF SnapToDevicePixels(const QPointF& point) const;

  QFont Font;
  quint32 FillColor = 0xFF000000;  // ARGB
  // The part of the current local frame that can show anything; controls
  // outside it are not painted. Kept by TControl::PaintChild.
  QRectF VisibleRect{-1e9, -1e9, 2e9, 2e9};

  // Draws the src part of the bitmap into dst. src counts the bitmap's
  // pixels, dst is logical: a 2x bitmap's whole pixel rectangle fills its
  // logical size at double detail. Degenerate rectangles (no width or
  // height, or negative extents) draw nothing.
  void DrawBitmap(const TBitmap& bitmap, const QRectF& src, const QRectF& dst, float opacity,
                  bool highSpeed = false);
  // The whole bitmap into the logical rectangle dst.
  void DrawBitmap(const TBitmap& bitmap, const QRectF& dst, float opacity, bool highSpeed = false);
  void FillRect(const QRectF& rect, quint32 argb, float opacity = 1.0f, float xRadius = 0,
                float yRadius = 0);
  void DrawRect(const QRectF& rect, quint32 argb, float thickness = 1.0f, float opacity = 1.0f);
  void DrawLine(const QPointF& a, const QPointF& b, quint32 argb, float thickness = 1.0f);
  // Text in Font and FillColor, aligned inside rect; elided with "…" when it
  // does not fit and wordWrap is off.
  void FillText(const QRectF& rect, const QString& text, bool wordWrap = false,
                float opacity = 1.0f, TTextAlign hAlign = TTextAlign::Leading,
                TTextAlign vAlign = TTextAlign::Center);
  float TextWidth(const QString& text) const;
  float TextHeight(const QString& text) const;

  void Save();
  void Restore();
  void IntersectClipRect(const QRectF& rect);

 private:
  QPainter* FPainter = nullptr;  // not owned for a painter canvas
  QImage* FTarget = nullptr;     // image of a bitmap canvas
  std::unique_ptr<QPainter> FOwnPainter;
};

// Qt alignment flags for a horizontal/vertical text alignment pair.
Qt::Alignment qtAlignment(TTextAlign h, TTextAlign v);

}  // namespace dizad::toolkit
