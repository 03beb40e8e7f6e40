/*
 * Wraps a text into a capped number of lines, measures and draws one text in a box, and backs a
 * control that paints one text. wrapText lays the text out line by line with QTextLayout and
 * squeezes whatever is left into the last allowed line. TTextLayout and TTextControl both put
 * their font and colour on the canvas for one FillText call and restore the canvas's own
 * afterwards.
 */
#include "toolkit/textlayout.h"

#include <QFontMetricsF>
#include <QStringList>
#include <QTextLayout>

namespace dizad::toolkit {

QStringList wrapText(const QString& Text, const QFont& Font, qreal Width, int MaxLines) {
  QStringList lines;
  // Empty text or no width gives no lines, before any layout is made.
  if (Text.isEmpty() || Width <= 0) return lines;
  QTextLayout layout(Text, Font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (;;) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(Width);
    // With MaxLines 3, lines one and two are kept as laid out and the third holds everything from
    // its start on, elided to Width; a MaxLines of 0 or less never matches, so every line is kept.
    if (lines.size() == MaxLines - 1) {
      const QString rest = Text.mid(line.textStart()).trimmed();
      lines << QFontMetricsF(Font).elidedText(rest, Qt::ElideMiddle, Width);
      break;
    }
    lines << Text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

QRectF TTextLayout::TextRect() const {
  const QFontMetricsF fm(Font);
  int flags = int(qtAlignment(HorizontalAlign, VerticalAlign));
  flags |= WordWrap ? Qt::TextWordWrap : Qt::TextSingleLine;
  return fm.boundingRect(QRectF(TopLeft, MaxSize), flags, Text);
}

void TTextLayout::RenderLayout(TCanvas& canvas, float opacity) const {
  const QFont fontBefore = canvas.Font;
  const quint32 colorBefore = canvas.FillColor;
  canvas.Font = Font;
  canvas.FillColor = Color;
  canvas.FillText(QRectF(TopLeft, MaxSize), Text, WordWrap, opacity, HorizontalAlign,
                  VerticalAlign);
  canvas.Font = fontBefore;
  canvas.FillColor = colorBefore;
}

TTextControl::TTextControl() {
  SetHitTest(false);
}

void TTextControl::SetText(const QString& text) {
  // The same text returns early, so nothing is invalidated.
  if (text == FText) return;
  FText = text;
  Invalidate();
}

void TTextControl::SetFont(const QFont& font) {
  FFont = font;
  Invalidate();
}

void TTextControl::SetColor(quint32 argb) {
  FColor = argb;
  Invalidate();
}

void TTextControl::SetAlignment(TTextAlign horizontal, TTextAlign vertical) {
  FHAlign = horizontal;
  FVAlign = vertical;
  Invalidate();
}

void TTextControl::SetWordWrap(bool value) {
  FWordWrap = value;
  Invalidate();
}

void TTextControl::Paint(TCanvas& canvas) {
  if (FText.isEmpty()) return;
  const QFont fontBefore = canvas.Font;
  const quint32 colorBefore = canvas.FillColor;
  canvas.Font = FFont;
  canvas.FillColor = FColor;
  canvas.FillText(LocalRect(), FText, FWordWrap, Opacity, FHAlign, FVAlign);
  canvas.Font = fontBefore;
  canvas.FillColor = colorBefore;
}

}  // namespace dizad::toolkit
