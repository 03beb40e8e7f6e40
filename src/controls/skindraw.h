#pragma once
// Drawing through the process-wide skin from the controls of this folder.
// Every own control paints through these two calls, so a control painted
// while no skin exists (before the main window made it, after it freed it,
// or in a test without one) simply draws nothing. GUI thread only.

#include "toolkit/canvas.h"

#include <QFont>
#include <QRectF>
#include <QString>

namespace dizad::skin {
struct TSkinData;
}  // namespace dizad::skin

namespace dizad::controls {

// The face the program's own texts are drawn in, at PixelSize.
QFont uiFont(int PixelSize, bool Bold = false);

// Draws the element named "Group:Element" into rect.
void drawSkin(toolkit::TCanvas& canvas, const QString& skinId, const QRectF& rect);
// Draws element Element of group Group into rect.
void drawSkin(toolkit::TCanvas& canvas, const QString& group, const QString& element,
              const QRectF& rect);

// For controls with a built-in look beside the skin's: the element's
// picture (bitmap or vector), or nullptr when the skin has none (a
// font-only element has no picture either).
const skin::TSkinData* skinPicture(const QString& Group, const QString& Element);
// Draws the element's picture into Rect; false, drawing nothing, when the
// skin has none (the caller draws its built-in look).
bool drawSkinPicture(toolkit::TCanvas& Canvas, const QString& Group, const QString& Element,
                     const QRectF& Rect);
// The element's font and colour, or the built-in ones when the skin has none.
QFont skinFont(const QString& Group, const QString& Element, int FallbackSize, bool FallbackBold,
               quint32 FallbackColor, quint32* Color);

}  // namespace dizad::controls
