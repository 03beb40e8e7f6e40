#pragma once
// What lies under an overlay of the folder area (the notice area, the
// operations panel) in a test window: it counts the clicks that reach it.

#include "controls/smartctrl.h"

namespace dizad::test {

class TFolderDouble : public controls::TSmartCtrl {
 public:
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override {
    controls::TSmartCtrl::MouseUp(Button, Shift, X, Y);
    ++Clicks;
  }
  void Paint(controls::TCanvas& canvas) override { canvas.FillRect(LocalRect(), 0xFFE7E8E5); }
  int Clicks = 0;
};

}  // namespace dizad::test
