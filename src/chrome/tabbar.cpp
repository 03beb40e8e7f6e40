#include "chrome/tabbar.h"

#include "controls/skindraw.h"

namespace dizad {

chrome::TTabBar* TabBar = nullptr;
bool MainReady = false;

}  // namespace dizad

namespace dizad::chrome {

TTabBar::TTabBar() = default;

void TTabBar::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, QStringLiteral("TabBar"), QStringLiteral("TabBar.Back"), LocalRect());
  controls::drawSkin(canvas, QStringLiteral("TabBar"), QStringLiteral("Logo.Top"),
                     QRectF(QPointF(5, 5), QPointF(177, 33)));
}

void TTabBar::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                        float Y) {
  controls::TSmartCtrl::MouseDown(Button, Shift, X, Y);
  if (tbWindow) tbWindow->SetFormDragging(true);
}

void TTabBar::MouseMove(controls::TShiftState Shift, float X, float Y) {
  controls::TSmartCtrl::MouseMove(Shift, X, Y);
  // Only while the button is still held: after a system drag the window
  // manager may swallow the release, and a plain move must not start
  // another drag.
  if (!tbWindow || !tbWindow->FormDragging()) return;
  if (!(Shift & toolkit::ssLeft)) {
    tbWindow->SetFormDragging(false);
    return;
  }
  if (tbWindow->IsMaximized()) tbWindow->SetMaximized(false);
  tbWindow->StartSystemMove();
}

void TTabBar::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                      float Y) {
  controls::TSmartCtrl::MouseUp(Button, Shift, X, Y);
  if (tbWindow) tbWindow->SetFormDragging(false);
}

void TTabBar::MouseLeave(controls::TControl* Sender) {
  controls::TSmartCtrl::MouseLeave(Sender);
  if (tbWindow) tbWindow->SetFormDragging(false);
}

void TTabBar::MouseDouble(controls::TMouseButton, controls::TShiftState, float, float) {
  if (!tbWindow) return;
  tbWindow->SetFormDragging(false);
  tbWindow->SetMaximized(!tbWindow->IsMaximized());
}

}  // namespace dizad::chrome
