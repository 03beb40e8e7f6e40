/*
 * A menu row control that shows a skin icon, a bold caption and an optional shortcut text at the
 * right. The constructor styles both texts and sets the row height, Resize places them, and Paint
 * draws the hot background, the icon and the texts. MouseEnter and MouseLeave flip maHot and
 * repaint, and a left press runs maOnClick.
 */
#include "menus/menuaction.h"

#include "controls/skindraw.h"
#include "skin/smartskin.h"

namespace dizad::menus {

namespace {

constexpr float kIconSize = 18;
constexpr float kIconLeft = 10;
constexpr float kTextLeft = 40;
constexpr float kKeysWidth = 96;

}  // namespace

TMenuAction::TMenuAction(const QString& Icon, const QString& Caption, const QString& Keys)
    : maIcon(Icon) {
  maCaption.Text = Caption;
  maCaption.Font = controls::uiFont(13, true);
  maCaption.Color = 0xFF383838;
  maCaption.VerticalAlign = toolkit::TTextAlign::Center;
  maKeys.Text = Keys;
  maKeys.Font = controls::uiFont(12, false);
  maKeys.Color = 0xFF7A7A7A;
  maKeys.HorizontalAlign = toolkit::TTextAlign::Trailing;
  maKeys.VerticalAlign = toolkit::TTextAlign::Center;
  SetSize(100, RowHeight);
}

void TMenuAction::Resize() {
  TSmartCtrl::Resize();
  // With no keys text, the keys column takes no width and the caption gets it all. At Width 200
  // with keys, the caption gets 200-40-96-8=56 and the keys start at 94; without keys, the caption
  // gets 152.
  const float keys = maKeys.Text.isEmpty() ? 0 : kKeysWidth;
  maCaption.TopLeft = QPointF(kTextLeft, 0);
  maCaption.MaxSize = QSizeF(std::max(0.0f, Width() - kTextLeft - keys - 8), Height());
  maKeys.TopLeft = QPointF(std::max(0.0f, Width() - keys - 10), 0);
  maKeys.MaxSize = QSizeF(keys, Height());
}

void TMenuAction::Paint(controls::TCanvas& canvas) {
  if (maHot)
    controls::drawSkin(canvas, QStringLiteral("SmartButton"),
                       QStringLiteral("SmartButton.Back.Hot"), LocalRect());
  const QRectF icon(kIconLeft, (Height() - kIconSize) / 2, kIconSize, kIconSize);
  const QString element = QStringLiteral("SmartMenu.Action.") + maIcon;
  // When the skin lacks this icon element, a grey 8x8 square (18 inset 5 per side) marks its
  // place.
  if (SmartSkin && SmartSkin->FindData(QStringLiteral("SmartMenu"), element))
    controls::drawSkin(canvas, QStringLiteral("SmartMenu"), element, icon);
  else
    canvas.FillRect(icon.adjusted(5, 5, -5, -5), 0xFF8A8A8A, 1.0f, 2);
  maCaption.RenderLayout(canvas);
  if (!maKeys.Text.isEmpty()) maKeys.RenderLayout(canvas);
}

void TMenuAction::MouseEnter(TControl* Sender) {
  TSmartCtrl::MouseEnter(Sender);
  maHot = true;
  Repaint();
}

void TMenuAction::MouseLeave(TControl* Sender) {
  TSmartCtrl::MouseLeave(Sender);
  maHot = false;
  Repaint();
}

void TMenuAction::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                            float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // Only the left button runs maOnClick, and only when a handler is set.
  if (Button == controls::TMouseButton::Left && maOnClick) maOnClick();
}

}  // namespace dizad::menus
