#pragma once
// TEditField: a single-line text field in the control tree. The typing itself
// is done by a transparent QLineEdit, a child widget of the host window that
// is kept over the control's rectangle and shown only while the control is
// showing. The control draws nothing itself; owners paint the background.
// The QLineEdit (with its style sheet, a few hundred KiB and milliseconds)
// is made when the field first shows, or when Widget() asks for it; until
// then the field keeps its text, font and colour itself.
// GUI thread only.

#include "toolkit/control.h"

#include <QPointer>
#include <functional>
#include <optional>

#include <QLineEdit>

namespace dizad::toolkit {

class TEditField : public TControl {
 public:
  TEditField();
  ~TEditField() override;

  QString Text() const;
  void SetText(const QString& text);
  void SetFont(const QFont& font);
  void SetTextColor(quint32 argb);
  void SetFocus();
  bool IsFocused() const;
  void SelectAll();

  std::function<void(TEditField* sender)> OnChange;  // text edited by the user
  std::function<void(TEditField* sender)> OnReturn;  // Return pressed

  // Called once the QLineEdit is made, for settings of the widget itself
  // (margins, event filters).
  std::function<void(QLineEdit* line)> OnWidgetMade;

  // The QLineEdit if it was made yet, else nullptr.
  QLineEdit* LineEdit() const { return FLineEdit; }
  // The QLineEdit, made now if it was not yet.
  QLineEdit* Widget();

  // Moves and shows or hides the native field to match the control.
  void SyncWidget();

  void Paint(TCanvas& canvas) override;

 protected:
  // For subclasses: the QLineEdit was just made (before OnWidgetMade).
  virtual void WidgetMade(QLineEdit*) {}

 private:
  void Attach();
  static void ApplyTextColor(QLineEdit* Line, quint32 Argb);

  QPointer<QLineEdit> FLineEdit;  // owned; parented to the host once attached
  QPointer<THostForm> FHost;      // host the field is registered with
  // What the field holds until its QLineEdit is made.
  QString FText;
  std::optional<QFont> FFont;
  std::optional<quint32> FTextColor;
};

}  // namespace dizad::toolkit
