/*
 * Thin helpers over the process-wide SmartSkin, each of which checks for a skin first. Without one
 * they draw nothing, return nullptr or false, or hand back the built-in font and colour.
 */
#include "controls/skindraw.h"

#include "skin/smartskin.h"

namespace dizad::controls {

void drawSkin(toolkit::TCanvas& canvas, const QString& skinId, const QRectF& rect) {
  if (SmartSkin) SmartSkin->Draw(skinId, canvas, rect);
}

void drawSkin(toolkit::TCanvas& canvas, const QString& group, const QString& element,
              const QRectF& rect) {
  if (SmartSkin) SmartSkin->Draw(group, element, canvas, rect);
}

QFont uiFont(int PixelSize, bool Bold) {
  // The program's own texts use Segoe UI, while the fallback in skinFont uses Noto Sans.
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(PixelSize);
  font.setBold(Bold);
  return font;
}

const skin::TSkinData* skinPicture(const QString& Group, const QString& Element) {
  if (!SmartSkin) return nullptr;
  const skin::TSkinData* data = SmartSkin->FindData(Group, Element);
  // An element that exists but has an empty picture counts as missing, so drawSkinPicture returns
  // false and the caller draws its own look.
  if (!data || data->Picture().IsEmpty()) return nullptr;
  return data;
}

bool drawSkinPicture(toolkit::TCanvas& Canvas, const QString& Group, const QString& Element,
                     const QRectF& Rect) {
  const skin::TSkinData* data = skinPicture(Group, Element);
  if (!data) return false;
  data->DrawTo(Canvas, Rect);
  return true;
}

QFont skinFont(const QString& Group, const QString& Element, int FallbackSize, bool FallbackBold,
               quint32 FallbackColor, quint32* Color) {
  if (SmartSkin) {
    if (const skin::TSkinData* data = SmartSkin->FindFont(Group, Element)) {
      // Color is optional: a null pointer skips the colour, but the font is still returned.
      if (Color) *Color = data->sdFontColor;
      return data->sdFont;
    }
  }
  if (Color) *Color = FallbackColor;
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(FallbackSize);
  font.setBold(FallbackBold);
  return font;
}

}  // namespace dizad::controls
