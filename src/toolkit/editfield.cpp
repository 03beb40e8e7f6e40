/*
 * Keeps a single-line field's text, font and colour in members until its QLineEdit is made, then
 * hands them over and forwards every later change to the widget. Paint and SyncWidget register the
 * field with its host form. SyncWidget makes the widget on first show, parents it to the host and
 * lays it over the control's absolute rectangle. The widget's edit and Return signals reach
 * OnChange and OnReturn.
 */
#include "toolkit/editfield.h"

#include "toolkit/host.h"

#include <QLineEdit>

namespace dizad::toolkit {

TEditField::TEditField() = default;

// Unregistering first keeps the host's edit sync from reaching a freed field; disconnect stops the
// lambdas that capture this from running afterwards.
TEditField::~TEditField() {
  if (FHost) FHost->UnregisterEdit(this);
  if (FLineEdit) {
    FLineEdit->disconnect();
    FLineEdit->hide();
    // The field may be destroyed from inside one of its own signals.
    FLineEdit->deleteLater();
  }
}

QLineEdit* TEditField::Widget() {
  if (FLineEdit) return FLineEdit;
  // Without a host the widget starts parentless; SyncWidget parents it once a host exists.
  auto* line = new QLineEdit(FHost ? static_cast<QWidget*>(FHost.data()) : nullptr);
  FLineEdit = line;
  line->hide();
  line->setFrame(false);
  line->setAttribute(Qt::WA_TranslucentBackground);
  line->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  if (FFont) line->setFont(*FFont);
  if (FTextColor) ApplyTextColor(line, *FTextColor);
  // The held text moves into the widget and FText is cleared, since Text() and SetText use the
  // widget from now on.
  line->setText(FText);
  FText.clear();
  // textEdited fires for user edits only, so SetText never triggers OnChange.
  QObject::connect(line, &QLineEdit::textEdited, line, [this] {
    if (OnChange) OnChange(this);
  });
  QObject::connect(line, &QLineEdit::returnPressed, line, [this] {
    if (OnReturn) OnReturn(this);
  });
  WidgetMade(line);
  if (OnWidgetMade) OnWidgetMade(line);
  return line;
}

QString TEditField::Text() const {
  return FLineEdit ? FLineEdit->text() : FText;
}

void TEditField::SetText(const QString& text) {
  if (FLineEdit)
    FLineEdit->setText(text);
  else
    FText = text;
}

void TEditField::SetFont(const QFont& font) {
  FFont = font;
  if (FLineEdit) FLineEdit->setFont(font);
}

void TEditField::SetTextColor(quint32 argb) {
  FTextColor = argb;
  if (FLineEdit) ApplyTextColor(FLineEdit, argb);
}

void TEditField::ApplyTextColor(QLineEdit* Line, quint32 Argb) {
  QPalette palette = Line->palette();
  palette.setColor(QPalette::Text, QColor::fromRgba(Argb));
  Line->setPalette(palette);
}

void TEditField::SetFocus() {
  SyncWidget();
  if (FLineEdit) FLineEdit->setFocus();
}

bool TEditField::IsFocused() const {
  return FLineEdit && FLineEdit->hasFocus();
}

void TEditField::SelectAll() {
  if (FLineEdit) FLineEdit->selectAll();
}

void TEditField::Paint(TCanvas&) {
  // Being painted means the field is attached: make sure the host knows it.
  Attach();
}

// Only a change of host does work: the old host forgets the field before the new one registers it,
// so repeated paints cost one comparison.
void TEditField::Attach() {
  THostForm* host = Host();
  if (host && host != FHost) {
    if (FHost) FHost->UnregisterEdit(this);
    FHost = host;
    host->RegisterEdit(this);
  }
}

void TEditField::SyncWidget() {
  Attach();
  THostForm* host = Host();
  // With no host or while not showing, an existing widget is hidden and none is made.
  if (!host || !IsShowing()) {
    if (FLineEdit) FLineEdit->hide();
    return;
  }
  QLineEdit* line = Widget();
  if (line->parentWidget() != host) line->setParent(host);
  const QRect r = LocalToAbsolute(LocalRect()).toRect();
  // Geometry and visibility are set only when they differ.
  if (line->geometry() != r) line->setGeometry(r);
  if (!line->isVisible()) line->show();
}

}  // namespace dizad::toolkit
