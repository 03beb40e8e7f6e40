#pragma once
// TMenuHolderSettings: the side menu's page of the program's own settings,
// opened by the tab bar's menu button. Each row changes its setting at once
// through core::AppSettings(), whose change event makes every tab follow;
// the page follows that event too, so a change made elsewhere (Ctrl+H)
// shows here as well. The last group tells the program's version.
//
// TMenuOption: one row of the page, a check box or a radio choice (or a
// plain line) with its caption. Rows raise sbOnClick on a left press.
//
// GUI thread only. Field prefixes: mo (menu option), mh (menu holder).

#include "menus/smartmenu.h"
#include "toolkit/signal.h"

#include <functional>

namespace dizad::menus {

enum class TOptionKind : unsigned char { Check, Radio, Text };

class TMenuOption : public controls::TSmartCtrl {
 public:
  TMenuOption(TOptionKind Kind, const QString& Caption);

  void SetChecked(bool Value);
  bool Checked() const { return moChecked; }
  const QString& CaptionText() const { return moCaption.Text; }

  void Paint(controls::TCanvas& canvas) override;
  void MouseEnter(TControl* Sender) override;
  void MouseLeave(TControl* Sender) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

  std::function<void()> moOnClick;

 protected:
  void Resize() override;

 private:
  TOptionKind moKind;
  bool moChecked = false;
  bool moHot = false;
  toolkit::TTextLayout moCaption;
};

class TMenuHolderSettings : public TMenuHolder {
 public:
  TMenuHolderSettings();

  void Execute(const TMenuRequest& Request) override;

  // The row whose caption is Caption; null when there is none.
  TMenuOption* Option(const QString& Caption) const;

 private:
  TMenuOption* AddOption(const QString& GroupID, const QString& GroupCaption, TOptionKind Kind,
                         const QString& Caption, std::function<void()> OnClick);
  // Shows the settings' values on the rows.
  void Refresh();

  toolkit::TConnection mhSettingsLink;
};

}  // namespace dizad::menus
