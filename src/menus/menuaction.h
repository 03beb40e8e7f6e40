#pragma once
// TMenuAction: one action row of the side menu (Copy, Rename, Properties…):
// a small icon, the caption, and the key that does the same at the right
// ("Ctrl+C"), lit while the pointer is over it. A left press runs maOnClick.
//
// The icon is the skin's element "SmartMenu.Action.<maIcon>"; a skin without
// it gets a plain built-in mark, so an older skin still lines the captions up.
//
// GUI thread only. Field prefix: ma (menu action).

#include "controls/smartctrl.h"
#include "toolkit/textlayout.h"

#include <functional>

namespace dizad::menus {

class TMenuAction : public controls::TSmartCtrl {
 public:
  TMenuAction(const QString& Icon, const QString& Caption, const QString& Keys = {});

  const QString& CaptionText() const { return maCaption.Text; }
  const QString& KeysText() const { return maKeys.Text; }
  bool Hot() const { return maHot; }

  void Paint(controls::TCanvas& canvas) override;
  void MouseEnter(TControl* Sender) override;
  void MouseLeave(TControl* Sender) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

  QString maIcon;  // "Copy": the element SmartMenu.Action.Copy
  std::function<void()> maOnClick;

  static constexpr float RowHeight = 32;

 protected:
  void Resize() override;

 private:
  bool maHot = false;
  toolkit::TTextLayout maCaption;
  toolkit::TTextLayout maKeys;
};

}  // namespace dizad::menus
