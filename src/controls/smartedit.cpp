/*
 * Builds an edit field that shows a prompt. The constructor sets the field's height and font and
 * the prompt's text, colour and alignment. A watcher object asks for a repaint whenever the native
 * line edit gains or loses focus or its text changes. Paint draws the skin background, lets the
 * toolkit field paint, then overlays the prompt when PromptVisible allows. Resize keeps the prompt
 * box inset from the field's sides.
 */
#include "controls/smartedit.h"

#include "controls/skindraw.h"

#include <QEvent>
#include <QLineEdit>

namespace dizad::controls {

namespace {

QFont editFont() {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(14);
  return font;
}

}  // namespace

// The prompt position and size set here are replaced by the Resize call at the end, which places
// the prompt from the current size.
TSmartEdit::TSmartEdit() : seFocusWatch(std::make_unique<TFocusWatch>(this)) {
  SetHeight(30);
  SetFont(editFont());
  seInactiveText.Font = editFont();
  seInactiveText.Text = QStringLiteral("Type in an aplication name");
  seInactiveText.VerticalAlign = toolkit::TTextAlign::Center;
  seInactiveText.HorizontalAlign = toolkit::TTextAlign::Leading;
  seInactiveText.Color = 0xFF696969;
  seInactiveText.TopLeft = QPointF(110, 29);
  seInactiveText.MaxSize = QSizeF(54, 15);
  Resize();
}

// The connection's context is the watcher, so the connection goes away when the watcher is
// destroyed with this control.
void TSmartEdit::WidgetMade(QLineEdit* line) {
  line->installEventFilter(seFocusWatch.get());
  // Programmatic changes count as much as typing: the prompt follows the text.
  QObject::connect(line, &QLineEdit::textChanged, seFocusWatch.get(), [this] { Invalidate(); });
}

TSmartEdit::~TSmartEdit() {
  if (QLineEdit* edit = LineEdit()) edit->removeEventFilter(seFocusWatch.get());
}

// Never consumes the event; it is passed on after the repaint request.
bool TSmartEdit::TFocusWatch::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) FOwner->Invalidate();
  return QObject::eventFilter(watched, event);
}

bool TSmartEdit::PromptVisible() const {
  return Text().isEmpty() && (sePromptWhileFocused || !IsFocused());
}

void TSmartEdit::Paint(toolkit::TCanvas& canvas) {
  drawSkin(canvas, QStringLiteral("SmartEdit"), QStringLiteral("Edit.Back"), LocalRect());
  TEditField::Paint(canvas);
  if (PromptVisible()) seInactiveText.RenderLayout(canvas);
}

// Example: a 200 by 30 field gets a prompt box at (10, 0) sized 180 by 30.
void TSmartEdit::Resize() {
  TEditField::Resize();
  seInactiveText.TopLeft = QPointF(10, 0);
  seInactiveText.MaxSize = QSizeF(Width() - 20, Height());
}

}  // namespace dizad::controls
