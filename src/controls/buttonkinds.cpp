/*
 * Builds the chrome's fixed button kinds on top of TSmartButton. Each constructor sets the size.
 * Each Arrange runs the base arrangement (except the back button's) and then places the icon
 * rectangle. Each Paint runs the base painting (except menu-back's) before drawing its picture
 * from the skin group "Buttons". The presses replace the base MouseDown, so the state never
 * becomes pressed and sbOnButonClick is not called. Six kinds route a left press through act to
 * OnAction, while the collapse and menu-back buttons act directly on their group or menu.
 */
#include "controls/buttonkinds.h"

#include "controls/skindraw.h"
#include "toolkit/application.h"
#include "toolkit/rounding.h"

namespace dizad::controls {

namespace {

// The kinds act on the left button only; the press may free the button (a
// bar rebuilt by what the action did), so nothing of it is touched after.
void act(TSmartButton* Sender, TMouseButton Button) {
  // Right and middle presses do nothing at all, and no kind that uses this repaints or changes
  // sbState afterwards.
  if (Button == TMouseButton::Left) Sender->OnAction.Emit(Sender);
}

// With no skin loaded this draws nothing, because drawSkin checks SmartSkin first.
void drawButtonImage(TCanvas& canvas, const QString& element, const QRectF& rect) {
  drawSkin(canvas, QStringLiteral("Buttons"), element, rect);
}

}  // namespace

// --- TButtonBack --------------------------------------------------------------------

TButtonBack::TButtonBack() {
  // Stored as a "Group:Element" id under Icon, so the base Paint, which this kind does not
  // override, draws the back arrow into sbIconRect through the one-argument drawSkin.
  core::SetListValue(sbSkinID, QStringLiteral("Icon"),
                     QStringLiteral("Buttons:Button.Navigate.Back"));
  // The base constructor's sizing ran the base arrangement, which sized the
  // caption box for a 29-wide button (a negative width). This kind never runs
  // that arrangement, so the caption gets back its box from creation.
  Caption.MaxSize = QSizeF(100, 29);
  SetSize(28, 28);
}

// The base arrangement is never called here, so the style geometry and the base caption box (x 55,
// width w - 60) never apply; the caption keeps the MaxSize set in the constructor.
void TButtonBack::Arrange() {
  sbIconRect = rectLTRB(5, 5, 24, 24);
  Caption.TopLeft = QPointF(27, 0);
  Caption.Color = 0xFFFFFFFF;
  Caption.VerticalAlign = toolkit::TTextAlign::Center;
  // Changing the width arranges again; the second pass finds the same width.
  SetWidth(float(Caption.TextRect().right() + 2));
}

void TButtonBack::MouseDown(TMouseButton Button, TShiftState, float, float) {
  act(this, Button);
}

// DesWidth is ignored and the sum is rounded half to even: a caption 20.5 wide gives 64 (from
// 64.5) and one 21.5 wide gives 66 (from 65.5).
QPoint TButtonBack::MeasureControl(int, int DesHeight) {
  return QPoint(toolkit::roundHalfEven(Caption.TextRect().width() + 44), DesHeight);
}

// --- TButtonForward -----------------------------------------------------------------

TButtonForward::TButtonForward() {
  SetSize(28, 28);
}

void TButtonForward::Arrange() {
  // The base arrangement runs first for the text boxes; with the default bsIcon style it sets the
  // icon to the whole button inset by 2, which the next line narrows to a fixed 19 by 19 box.
  TSmartButton::Arrange();
  sbIconRect = rectLTRB(5, 5, 24, 24);
}

void TButtonForward::Paint(TCanvas& canvas) {
  // Base painting first (hot background, texts, any skin icon and loaded file icon), then the
  // arrow on top in the same sbIconRect.
  TSmartButton::Paint(canvas);
  drawButtonImage(canvas, QStringLiteral("Button.Navigate.Forward"), sbIconRect);
}

void TButtonForward::MouseDown(TMouseButton Button, TShiftState, float, float) {
  act(this, Button);
}

// --- TButtonGroupCollapse -----------------------------------------------------------

TButtonGroupCollapse::TButtonGroupCollapse() {
  SetSize(28, 28);
}

void TButtonGroupCollapse::Arrange() {
  TSmartButton::Arrange();
  sbIconRect = rectLTRB(0, 0, 24, 24);
}

void TButtonGroupCollapse::Paint(TCanvas& canvas) {
  TSmartButton::Paint(canvas);
  // Without a group there is no state to show, so only the base look is drawn.
  if (bGroupData == nullptr) return;
  QString element = bGroupData->Collapsed() ? QStringLiteral("Button.Group.Collapse")
                                            : QStringLiteral("Button.Group.Expand");
  // Only the hot state has a ".Hot" variant; this kind's MouseDown never sets bsPressed.
  if (sbState == bsHot) element += QStringLiteral(".Hot");
  drawButtonImage(canvas, element, sbIconRect);
}

// Toggles on any mouse button, unlike the kinds that use act; the repaint switches between the
// Collapse and Expand pictures.
void TButtonGroupCollapse::MouseDown(TMouseButton, TShiftState, float, float) {
  if (bGroupData == nullptr) return;
  bGroupData->SetCollapsed(!bGroupData->Collapsed());
  Repaint();
}

// --- TButtonGoogleDrive ---------------------------------------------------------------

TButtonGoogleDrive::TButtonGoogleDrive() {
  SetSize(28, 28);
}

void TButtonGoogleDrive::Arrange() {
  TSmartButton::Arrange();
  // A 24 by 24 icon inset by 2 in the 28 by 28 button; the favourites and menu kinds use the same
  // box.
  sbIconRect = rectLTRB(2, 2, 26, 26);
}

void TButtonGoogleDrive::Paint(TCanvas& canvas) {
  TSmartButton::Paint(canvas);
  drawButtonImage(canvas, QStringLiteral("Button.Services.GoogleDrive.Small"), sbIconRect);
}

void TButtonGoogleDrive::MouseDown(TMouseButton Button, TShiftState, float, float) {
  act(this, Button);
}

// --- TButtonFavorites -----------------------------------------------------------------

TButtonFavorites::TButtonFavorites() {
  SetSize(28, 28);
}

void TButtonFavorites::Arrange() {
  TSmartButton::Arrange();
  sbIconRect = rectLTRB(2, 2, 26, 26);
}

void TButtonFavorites::Paint(TCanvas& canvas) {
  TSmartButton::Paint(canvas);
  drawButtonImage(canvas, QStringLiteral("Button.Common.Favorites.Small"), sbIconRect);
}

void TButtonFavorites::MouseDown(TMouseButton Button, TShiftState, float, float) {
  act(this, Button);
}

// --- TButtonMenu ------------------------------------------------------------------------

TButtonMenu::TButtonMenu() {
  SetSize(28, 28);
}

void TButtonMenu::Arrange() {
  TSmartButton::Arrange();
  sbIconRect = rectLTRB(2, 2, 26, 26);
}

void TButtonMenu::Paint(TCanvas& canvas) {
  TSmartButton::Paint(canvas);
  drawButtonImage(canvas, QStringLiteral("Button.Common.Menu.Small"), sbIconRect);
}

void TButtonMenu::MouseDown(TMouseButton Button, TShiftState, float, float) {
  act(this, Button);
}

// --- TButtonSearch ----------------------------------------------------------------------

TButtonSearch::TButtonSearch() {
  SetSize(40, 28);
}

void TButtonSearch::Arrange() {
  TSmartButton::Arrange();
  // Centres a 24-wide icon as if the button were 4 narrower: at the default width 40 the left edge
  // is 6 and the icon spans 6..30, leaving 6 on the left and 10 on the right.
  const float left = (Width() - 28) / 2;
  sbIconRect = rectLTRB(left, 2, left + 24, 26);
}

void TButtonSearch::Paint(TCanvas& canvas) {
  TSmartButton::Paint(canvas);
  // The tab bar's hot tab is drawn behind the icon in every state, over whatever the base painting
  // put there.
  drawSkin(canvas, QStringLiteral("TabBar"), QStringLiteral("Tab.Hot"), LocalRect());
  drawButtonImage(canvas, QStringLiteral("Button.Common.Search.Small"), sbIconRect);
}

void TButtonSearch::MouseDown(TMouseButton Button, TShiftState, float, float) {
  act(this, Button);
}

// --- TButtonMenuBack --------------------------------------------------------------------

TButtonMenuBack::TButtonMenuBack() {
  sbStyle = bsIcon;
  SetSize(28, 28);
}

void TButtonMenuBack::Arrange() {
  TSmartButton::Arrange();
  // At width 28 the left edge is 2.5, so the 19 by 19 arrow spans x 2.5..21.5 and y 2..21.
  const float left = (Width() - 23) / 2;
  sbIconRect = rectLTRB(left, 2, left + 19, 21);
}

void TButtonMenuBack::Paint(TCanvas& canvas) {
  // Without TSmartButton::Paint there is no caption, description, skin icon or file icon; the hot
  // background is the SmartButton group's Back.Normal element.
  if (sbState == bsHot)
    drawSkin(canvas, QStringLiteral("SmartButton"), QStringLiteral("SmartButton.Back.Normal"),
             LocalRect());
  drawButtonImage(canvas, QStringLiteral("Button.Navigate.Back"), sbIconRect);
}

// Any mouse button goes back; with no menu set the press does nothing, and no repaint or state
// change follows.
void TButtonMenuBack::MouseDown(TMouseButton, TShiftState, float, float) {
  if (bmMenu) bmMenu->GoBack();
}

}  // namespace dizad::controls
