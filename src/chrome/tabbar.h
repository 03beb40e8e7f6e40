#pragma once
// TTabBar: the strip across the top of the main window. It also serves as the
// window's caption: a press and move on it drags the window, a double click
// toggles maximised and normal. Tabs and buttons move in with the tab bar's
// own work; for now it paints the bar's skin background and the word mark.
// GUI thread only.

#include "controls/smartctrl.h"

namespace dizad::chrome {

// What the tab bar needs of the window it serves as caption for. The main
// window implements it and hands itself to the bar that it builds.
class TCaptionWindow {
 public:
  // True while the user drags the window by the tab bar.
  virtual bool FormDragging() const = 0;
  virtual void SetFormDragging(bool Value) = 0;
  virtual bool IsMaximized() const = 0;
  virtual void SetMaximized(bool Value) = 0;
  // Hands the drag to the window manager (or moves by hand where it refuses).
  virtual void StartSystemMove() = 0;

 protected:
  ~TCaptionWindow() = default;
};

class TTabBar : public controls::TSmartCtrl {
 public:
  TTabBar();

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  void MouseLeave(controls::TControl* Sender) override;
  void MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                   float Y) override;

  // The window the bar drags and maximises; not owned, set by the window that
  // builds the bar and cleared before it goes. Null: the bar only paints.
  TCaptionWindow* tbWindow = nullptr;
};

}  // namespace dizad::chrome

namespace dizad {
// The main window's tab bar; set while the window exists. GUI thread only.
extern chrome::TTabBar* TabBar;
// False while the main window's creation runs; the tab bar ignores resize
// requests until it is true. GUI thread only.
extern bool MainReady;
}  // namespace dizad
