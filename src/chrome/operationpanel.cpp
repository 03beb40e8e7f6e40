/*
 * Shows the file operations of a queue as progress cards stacked at the bottom left of the panel,
 * and shows the questions workers ask as choice buttons on the asking operation's card or on a
 * centred card of the panel's own. The panel follows the queue's added and removed signals. Each
 * card follows its operation's progress, state and finish signals and keeps copies of the title,
 * state and progress, so it can still paint once the operation is gone. A card appears only after
 * opDelayMs from its adding, unless a question brings it up at once. Cards fade in and out on one
 * timer: Schedule sets it and Tick advances it, and a faded going card is released. Questions
 * queue per card, and Answer takes the front one, updates the layout and the asking signal, and
 * only then calls back.
 */
#include "chrome/operationpanel.h"

#include "controls/skindraw.h"
#include "skin/smartskin.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/textlayout.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <utility>

namespace dizad::chrome {

namespace {

// Every skin picture and font this panel uses is looked up in this group through the two helpers
// below.
const QString skinGroup = QStringLiteral("Operations");

// Card geometry (logical units).
constexpr float padding = 12;
constexpr float roundSize = 22;
constexpr float roundGap = 4;
constexpr float barHeight = 6;
constexpr float buttonHeight = 26;
constexpr float buttonPadding = 14;
constexpr float buttonMinWidth = 72;
constexpr float buttonGap = 6;
constexpr float checkSize = 14;
// Longest question text, in wrapped lines, that a card lays out; wrapText elides beyond it.
constexpr int maxQuestionLines = 6;

// The built-in look, for what the skin does not provide.
constexpr quint32 fallbackBack = 0xF22B3036;
constexpr quint32 fallbackTitle = 0xFFF1F1F1;
constexpr quint32 fallbackDetail = 0xFFB4BBC3;
constexpr quint32 fallbackTrack = 0xFF3E454D;
constexpr quint32 fallbackFill = 0xFF4DA3FF;
constexpr quint32 fallbackRoundHot = 0x33FFFFFF;
constexpr quint32 fallbackMark = 0xFFD0D5DA;
constexpr quint32 fallbackButton = 0xFF3A4048;
constexpr quint32 fallbackButtonHot = 0xFF4A525C;
constexpr quint32 fallbackDefault = 0xFF2F7FD8;

// A fixed English locale gives the same grouping whatever the system locale, e.g. 12345 becomes
// "12,345".
QString count(qint64 N) {
  return QLocale(QLocale::English).toString(N);
}

// False when the skin lacks the picture; every caller then draws its built-in look instead.
bool drawPicture(toolkit::TCanvas& Canvas, const QString& Id, const QRectF& Rect) {
  return controls::drawSkinPicture(Canvas, skinGroup, Id, Rect);
}

// The fallback size, weight and colour apply where the skin has no such font; Color, when given,
// receives the colour to draw with.
QFont skinFont(const QString& Id, int FallbackSize, bool FallbackBold, quint32 FallbackColor,
               quint32* Color) {
  return controls::skinFont(skinGroup, Id, FallbackSize, FallbackBold, FallbackColor, Color);
}

}  // namespace

// --- texts ------------------------------------------------------------------------------

QString FormatBytes(qint64 Bytes) {
  // Units are decimal (1000, not 1024); a negative count shows as "0 bytes", and exactly one byte
  // is singular.
  if (Bytes < 1000) {
    const qint64 n = std::max<qint64>(0, Bytes);
    return n == 1 ? QStringLiteral("1 byte") : QStringLiteral("%1 bytes").arg(n);
  }
  static const char* const units[] = {"kB", "MB", "GB", "TB", "PB", "EB"};
  constexpr int lastUnit = int(std::size(units)) - 1;
  // Divides down until the value is under 1000 or EB is reached, e.g. 1536 gives 1.536 in kB, and
  // round(15.36) is 15, under 100, so "1.5 kB".
  double value = double(Bytes) / 1000.0;
  int unit = 0;
  while (value >= 1000.0 && unit < lastUnit) {
    value /= 1000.0;
    ++unit;
  }
  // Three figures: one decimal below ten, none above; a value that rounds
  // up to 1000 is the next unit's 1.0.
  if (std::round(value * 10.0) < 100.0)
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
  // E.g. 123456 gives 123.456 kB and "123 kB"; 999999 gives 999.999 kB, which rounds to 1000, so
  // the next branch prints "1.0 MB"; 9960 rounds to 100 tenths and prints "10 kB".
  double whole = std::round(value);
  if (whole >= 1000.0 && unit < lastUnit)
    return QStringLiteral("%1 %2")
        .arg(whole / 1000.0, 0, 'f', 1)
        .arg(QLatin1String(units[unit + 1]));
  return QStringLiteral("%1 %2").arg(qint64(whole)).arg(QLatin1String(units[unit]));
}

QString FormatTimeLeft(qint64 Ms) {
  // Rounds up to whole seconds and never shows less than one: 0 ms and negative values give 1 s,
  // 1001 ms gives 2 s.
  const qint64 seconds = std::max<qint64>(1, (std::max<qint64>(0, Ms) + 999) / 1000);
  if (seconds < 60) return QStringLiteral("about %1 s left").arg(seconds);
  // Minutes round to the nearest: 89 s gives 1 min, 90 s gives 2 min, and 3570 s gives 60, which
  // the next lines print as "about 1 h left".
  const qint64 minutes = (seconds + 30) / 60;
  if (minutes < 60) return QStringLiteral("about %1 min left").arg(minutes);
  // E.g. 5400 s is 90 min, so hours 1 and rest 30: "about 1 h 30 min left".
  const qint64 hours = minutes / 60;
  const qint64 rest = minutes % 60;
  if (rest == 0) return QStringLiteral("about %1 h left").arg(hours);
  return QStringLiteral("about %1 h %2 min left").arg(hours).arg(rest);
}

// Builds the card's detail line from parts joined by a middle dot, e.g. 3 of 10 files with
// 1,500,000 of 20,000,000 bytes gives "3 of 10 files · 1.5 MB of 20 MB" followed by speed and time
// left when known.
QString OperationDetail(tasks::TOpState State, const tasks::TOpProgress& Progress) {
  if (State == tasks::TOpState::Waiting)
    return QStringLiteral("Waiting for another operation on this disk");
  if (State == tasks::TOpState::Finished) return QStringLiteral("Finished");
  QStringList parts;
  // A negative file total means the totals are still being counted; no counts, bytes, speed or
  // time left are shown then.
  const bool counting = Progress.FilesTotal < 0;
  if (counting) {
    parts << QStringLiteral("Counting\u2026");
  } else {
    parts << QStringLiteral("%1 of %2 %3")
                 .arg(count(Progress.FilesDone), count(Progress.FilesTotal),
                      Progress.FilesTotal == 1 ? QStringLiteral("file") : QStringLiteral("files"));
    if (Progress.BytesTotal > 0)
      parts << QStringLiteral("%1 of %2")
                   .arg(FormatBytes(Progress.BytesDone), FormatBytes(Progress.BytesTotal));
  }
  // Paused replaces speed and time left, which mean nothing while the operation stands still.
  if (State == tasks::TOpState::Paused) {
    parts << QStringLiteral("Paused");
  } else if (!counting) {
    if (Progress.BytesPerSecond > 0)
      parts << FormatBytes(qint64(Progress.BytesPerSecond)) + QStringLiteral("/s");
    if (Progress.MsLeft >= 0) parts << FormatTimeLeft(Progress.MsLeft);
  }
  return parts.join(QStringLiteral(" \u00B7 "));
}

// --- TOperationCard ---------------------------------------------------------------------

TOperationCard::TOperationCard(TOperationPanel* Panel, tasks::TFileOperation* Operation)
    : ocPanel(Panel), ocOperation(Operation), ocId(Operation ? Operation->Id() : 0) {
  // The id is kept apart from the pointer, so a card still finds its id and keeps its round
  // buttons after Removed clears the pointer; a null operation gives id 0, the panel's own
  // question card.
  Refresh();
}

void TOperationCard::Refresh() {
  if (!ocOperation) return;
  // Copies, not references: Paint and Detail read these after the operation is freed.
  ocTitle = ocOperation->Title();
  ocState = ocOperation->State();
  ocProgress = ocOperation->Progress();
}

QString TOperationCard::Detail() const {
  // "Cancelling…" stays until the operation reports Finished.
  if (ocCancelling && ocState != tasks::TOpState::Finished)
    return QStringLiteral("Cancelling\u2026");
  return OperationDetail(ocState, ocProgress);
}

const toolkit::TQuestion* TOperationCard::Question() const {
  // Questions are answered first in, first out; the front is the one on show.
  return ocQuestions.empty() ? nullptr : &ocQuestions.front().Question;
}

// Choice buttons are numbered from 0 by their index in Choices, and the other hits are below 0
// (Pressed treats any Hit at or above 0 as a choice); an unknown or out-of-range hit gives an
// empty rect.
QRectF TOperationCard::HitRect(int Hit) const {
  switch (Hit) {
    case hPause:
      return ocPauseRect;
    case hCancel:
      return ocCancelRect;
    case hForAll:
      return ocForAllRect;
    default:
      break;
  }
  if (Hit >= 0 && size_t(Hit) < ocChoiceRects.size()) return ocChoiceRects[size_t(Hit)];
  return {};
}

// Choices are tested first, then For all, pause and cancel; rects left empty by LayOut contain no
// point, so absent parts are never hit.
int TOperationCard::HitAt(float X, float Y) const {
  const QPointF point(X, Y);
  for (size_t i = 0; i < ocChoiceRects.size(); ++i)
    if (ocChoiceRects[i].contains(point)) return int(i);
  if (ocForAllRect.contains(point)) return hForAll;
  if (ocPauseRect.contains(point)) return hPause;
  if (ocCancelRect.contains(point)) return hCancel;
  return hNone;
}

// Sets every hit and text rect for the given width and returns the card's height rounded up; Paint
// and HitAt only read what this left.
float TOperationCard::LayOut(float Width) {
  const QFontMetricsF titleMetrics(ocPanel->TitleFont());
  const QFontMetricsF detailMetrics(ocPanel->DetailFont());
  const QFont textFont = ocPanel->TextFont();
  const QFontMetricsF textMetrics(textFont);
  const QFontMetricsF buttonMetrics(ocPanel->ButtonFont());

  float y = padding;
  ocPauseRect = ocCancelRect = ocTitleRect = QRectF();
  // Only an operation card has the title row with pause and cancel; the panel's own card (null
  // operation, id 0) starts straight with its question.
  if (ocOperation || ocId != 0) {
    const float row = std::max(roundSize, float(titleMetrics.height()));
    // Cancel sits at the right, 4 units into the padding, and is vertically centred in a row at
    // least as tall as the title font.
    ocCancelRect =
        QRectF(Width - padding - roundSize + 4, y + (row - roundSize) / 2, roundSize, roundSize);
    ocPauseRect = ocCancelRect.translated(-roundSize - roundGap, 0);
    // The title takes what is left between the padding and 8 units short of pause.
    ocTitleRect = QRectF(padding, y, ocPauseRect.left() - 8 - padding, row);
    y += row + 8;
  }

  ocBarRect = ocDetailRect = ocForAllRect = QRectF();
  ocTextLines.clear();
  ocChoiceRects.clear();
  const toolkit::TQuestion* question = Question();
  // Without a question the card shows the progress bar and detail line: 12 padding, the title row,
  // 8, the 6-high bar, 6, a detail line and 12 padding, rounded up.
  if (!question) {
    ocBarRect = QRectF(padding, y, Width - 2 * padding, barHeight);
    y += barHeight + 6;
    ocDetailRect = QRectF(padding, y, Width - 2 * padding, float(detailMetrics.height()));
    y = ocDetailRect.bottom();
    return std::ceil(y + padding);
  }

  ocTextTop = y;
  ocTextLines = toolkit::wrapText(question->Text, textFont, Width - 2 * padding, maxQuestionLines);
  // The text height follows the lines actually wrapped, at most 6, plus 10 before what comes next.
  y += float(textMetrics.lineSpacing()) * ocTextLines.size() + 10;
  if (question->OfferForAll) {
    const float label = float(textMetrics.horizontalAdvance(QStringLiteral("For all")));
    // Box, 6 gap and label width; the row is at least 18 high even when the box is 14.
    ocForAllRect = QRectF(padding, y, checkSize + 6 + label, std::max(checkSize, 18.0f));
    y += ocForAllRect.height() + 8;
  }
  // The choices right-aligned in rows, in their order, a new row when the
  // next one does not fit.
  std::vector<float> widths;
  // Each button is clamped between 72 and the room, so a row always holds at least one button and
  // the loop below always advances.
  for (const QString& choice : question->Choices)
    widths.push_back(std::clamp(float(buttonMetrics.horizontalAdvance(choice)) + 2 * buttonPadding,
                                buttonMinWidth, Width - 2 * padding));
  // Example with room 356 (width 380) and four buttons 100 wide: 100, +106 = 206, +106 = 312 fit,
  // one more makes 418, so three share the first row, starting at x = 380 - 12 - 312 = 56, and the
  // fourth gets its own row.
  size_t first = 0;
  ocChoiceRects.resize(widths.size());
  while (first < widths.size()) {
    size_t last = first;
    float used = widths[first];
    while (last + 1 < widths.size() && used + buttonGap + widths[last + 1] <= Width - 2 * padding)
      used += buttonGap + widths[++last];
    float x = Width - padding - used;
    for (size_t i = first; i <= last; ++i) {
      ocChoiceRects[i] = QRectF(x, y, widths[i], buttonHeight);
      x += widths[i] + buttonGap;
    }
    y += buttonHeight + buttonGap;
    first = last + 1;
  }
  // The last row added a gap below it that the card does not need.
  return std::ceil(y - buttonGap + padding);
}

void TOperationCard::Paint(controls::TCanvas& canvas) {
  QPainter* painter = canvas.Painter();
  // A card faded fully out draws nothing.
  if (!painter || ocOpacity <= 0) return;
  const qreal opacityBefore = painter->opacity();
  // The card's opacity multiplies onto the painter's, which is put back after restore at the end.
  painter->setOpacity(opacityBefore * ocOpacity);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  const QRectF card = LocalRect();
  // Without the skin picture the card is a rounded rectangle in the fallback back colour.
  if (!drawPicture(canvas, QStringLiteral("Operation.Back"), card))
    canvas.FillRect(card, fallbackBack, 1.0f, 6, 6);

  quint32 color = fallbackTitle;
  if (!ocTitleRect.isEmpty()) {
    canvas.Font = ocPanel->TitleFont(&color);
    canvas.FillColor = color;
    canvas.FillText(ocTitleRect, ocTitle);
    // The round buttons: pause or resume, and cancel.
    const bool paused = ocPauseAsked;
    // Pause is disabled without an operation, while cancelling or once finished; a disabled button
    // draws at 40% and never shows hot.
    const bool canPause = ocOperation && !ocCancelling && ocState != tasks::TOpState::Finished;
    struct TRound {
      QRectF Rect;
      int Hit;
      QString Id;
      bool Enabled;
    };
    const TRound rounds[] = {
        {ocPauseRect, hPause,
         paused ? QStringLiteral("Operation.Resume") : QStringLiteral("Operation.Pause"), canPause},
        {ocCancelRect, hCancel, QStringLiteral("Operation.Cancel"), ocOperation && !ocCancelling},
    };
    for (const TRound& round : rounds) {
      const qreal before = painter->opacity();
      if (!round.Enabled) painter->setOpacity(before * 0.4);
      if (round.Enabled && ocHot == round.Hit &&
          !drawPicture(canvas, QStringLiteral("Operation.Round.Hot"), round.Rect))
        canvas.FillRect(round.Rect, fallbackRoundHot, 1.0f, roundSize / 2, roundSize / 2);
      const QRectF mark = QRectF(0, 0, 16, 16).translated(round.Rect.center() - QPointF(8, 8));
      if (!drawPicture(canvas, round.Id, mark)) {
        // Built-in marks: a cross for cancel, a play triangle while paused (resume), two bars
        // otherwise.
        if (round.Hit == hCancel) {
          const QRectF cross = mark.adjusted(4, 4, -4, -4);
          canvas.DrawLine(cross.topLeft(), cross.bottomRight(), fallbackMark, 1.6f);
          canvas.DrawLine(cross.bottomLeft(), cross.topRight(), fallbackMark, 1.6f);
        } else if (paused) {
          QPainterPath triangle;
          triangle.moveTo(mark.left() + 5, mark.top() + 3.5);
          triangle.lineTo(mark.right() - 3.5, mark.center().y());
          triangle.lineTo(mark.left() + 5, mark.bottom() - 3.5);
          triangle.closeSubpath();
          painter->fillPath(triangle, QColor::fromRgba(fallbackMark));
        } else {
          canvas.FillRect(QRectF(mark.left() + 4.5, mark.top() + 4, 2.5, 8), fallbackMark);
          canvas.FillRect(QRectF(mark.right() - 7, mark.top() + 4, 2.5, 8), fallbackMark);
        }
      }
      painter->setOpacity(before);
    }
  }

  if (!ocBarRect.isEmpty()) {
    if (!drawPicture(canvas, QStringLiteral("Operation.Bar"), ocBarRect))
      canvas.FillRect(ocBarRect, fallbackTrack, 1.0f, barHeight / 2, barHeight / 2);
    // Bytes are preferred, then files; with neither total known the bar stays an empty track.
    double fraction = -1;
    if (ocProgress.BytesTotal > 0)
      fraction = double(ocProgress.BytesDone) / double(ocProgress.BytesTotal);
    else if (ocProgress.FilesTotal > 0)
      fraction = double(ocProgress.FilesDone) / double(ocProgress.FilesTotal);
    if (fraction > 0) {
      QRectF fill = ocBarRect;
      // The fill is at least barHeight wide so its rounded ends show, and never past the track.
      fill.setWidth(std::max<qreal>(barHeight, ocBarRect.width() * std::min(1.0, fraction)));
      const qreal before = painter->opacity();
      // A paused or waiting bar is dimmed: it does not move.
      if (ocState != tasks::TOpState::Running) painter->setOpacity(before * 0.45);
      if (!drawPicture(canvas, QStringLiteral("Operation.Bar.Fill"), fill))
        canvas.FillRect(fill, fallbackFill, 1.0f, barHeight / 2, barHeight / 2);
      painter->setOpacity(before);
    }
    canvas.Font = ocPanel->DetailFont(&color);
    canvas.FillColor = color;
    canvas.FillText(ocDetailRect, Detail());
  }

  if (const toolkit::TQuestion* question = Question()) {
    canvas.Font = ocPanel->TextFont(&color);
    canvas.FillColor = color;
    const float lineHeight = float(QFontMetricsF(canvas.Font).lineSpacing());
    float y = ocTextTop;
    for (const QString& line : ocTextLines) {
      canvas.FillText(QRectF(padding, y, Width() - 2 * padding, lineHeight), line);
      y += lineHeight;
    }
    if (!ocForAllRect.isEmpty()) {
      const QRectF box(ocForAllRect.left(), ocForAllRect.center().y() - checkSize / 2, checkSize,
                       checkSize);
      if (!drawPicture(
              canvas,
              ocForAll ? QStringLiteral("Operation.Check.On") : QStringLiteral("Operation.Check"),
              box)) {
        if (ocForAll) {
          canvas.FillRect(box, fallbackDefault, 1.0f, 3, 3);
          canvas.DrawLine(box.topLeft() + QPointF(3.5, 7.5), box.topLeft() + QPointF(6, 10),
                          0xFFFFFFFF, 1.6f);
          canvas.DrawLine(box.topLeft() + QPointF(6, 10), box.topLeft() + QPointF(10.5, 4),
                          0xFFFFFFFF, 1.6f);
        } else {
          painter->setPen(QPen(QColor::fromRgba(fallbackDetail), 1.2));
          painter->setBrush(Qt::NoBrush);
          painter->drawRoundedRect(box.adjusted(0.6, 0.6, -0.6, -0.6), 3, 3);
        }
      }
      canvas.FillText(QRectF(box.right() + 6, ocForAllRect.top(),
                             ocForAllRect.right() - box.right() - 6, ocForAllRect.height()),
                      QStringLiteral("For all"));
    }
    quint32 buttonColor = fallbackTitle;
    const QFont buttonFont = ocPanel->ButtonFont(&buttonColor);
    for (size_t i = 0; i < ocChoiceRects.size(); ++i) {
      const QRectF& rect = ocChoiceRects[i];
      // The default button keeps its own look when hot and only gets a light overlay.
      const bool isDefault = int(i) == question->DefaultChoice;
      const bool hot = ocHot == int(i);
      const QString id = isDefault ? QStringLiteral("Operation.Button.Default")
                                   : (hot ? QStringLiteral("Operation.Button.Hot")
                                          : QStringLiteral("Operation.Button"));
      if (!drawPicture(canvas, id, rect))
        canvas.FillRect(rect,
                        isDefault ? fallbackDefault : (hot ? fallbackButtonHot : fallbackButton),
                        1.0f, 4, 4);
      // The default button has no hot picture of its own: it lightens.
      if (isDefault && hot) canvas.FillRect(rect, 0x22FFFFFF, 1.0f, 4, 4);
      canvas.Font = buttonFont;
      canvas.FillColor = buttonColor;
      // The choice text is centred in its button.
      canvas.FillText(rect, question->Choices.at(qsizetype(i)), false, 1.0f,
                      toolkit::TTextAlign::Center);
    }
  }
  painter->restore();
  painter->setOpacity(opacityBefore);
}

void TOperationCard::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                               float Y) {
  controls::TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // Only a left press is remembered, as the part under it, for MouseUp to compare.
  ocPressed = Button == controls::TMouseButton::Left ? HitAt(X, Y) : hNone;
}

void TOperationCard::MouseMove(controls::TShiftState Shift, float X, float Y) {
  controls::TSmartCtrl::MouseMove(Shift, X, Y);
  const int hot = HitAt(X, Y);
  if (hot != ocHot) {
    ocHot = hot;
    // Repaints only when the part under the pointer changes, not on every move.
    Repaint();
  }
}

void TOperationCard::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                             float Y) {
  controls::TSmartCtrl::MouseUp(Button, Shift, X, Y);
  // The press is forgotten whatever happens next, so a later release elsewhere cannot click it.
  const int pressed = std::exchange(ocPressed, hNone);
  // A press that slid off its button before the release is no click.
  if (Button == controls::TMouseButton::Left && pressed != hNone && HitAt(X, Y) == pressed)
    ocPanel->Pressed(this, pressed);
}

void TOperationCard::MouseLeave(controls::TControl* Sender) {
  controls::TSmartCtrl::MouseLeave(Sender);
  // Clears the hot look once the pointer leaves the card.
  if (ocHot != hNone) {
    ocHot = hNone;
    Repaint();
  }
}

// --- TOperationPanel --------------------------------------------------------------------

TOperationPanel::TOperationPanel(tasks::TOperationQueue& Queue) : opQueue(Queue) {
  // Only the cards are hit: the folder under the rest keeps its clicks and
  // wheel.
  SetHitTest(false);
  // Cards partly outside the panel are clipped to it.
  SetClipChildren(true);
  opClock.start();
  // The one timer drives every card's delay and fade through Tick.
  opTimer.OnTimer = [this] { Tick(); };
  opLinks.push_back(opQueue.OnAdded.Connect([this](tasks::TFileOperation* Op) { Added(Op); }));
  opLinks.push_back(opQueue.OnRemoved.Connect([this](tasks::TFileOperation* Op) { Removed(Op); }));
  // Operations queued before the panel existed get cards as if just added.
  for (tasks::TFileOperation* op : opQueue.Operations()) Added(op);
}

TOperationPanel::~TOperationPanel() {
  // The timer and queue links go first, and every pending question is moved out of its card before
  // any callback runs, so no card holds an answered question.
  opTimer.SetEnabled(false);
  opTimer.OnTimer = nullptr;
  opLinks.clear();
  // A worker may wait for an answer: the questions left get their cancel
  // choice, so no operation waits for a window that is gone.
  std::vector<TOperationCard::TPending> left;
  for (TOperationCard* card : opCards) {
    card->ocLinks.clear();
    for (auto& pending : card->ocQuestions) left.push_back(std::move(pending));
    card->ocQuestions.clear();
  }
  for (auto& pending : left)
    if (pending.OnAnswer) pending.OnAnswer(toolkit::TAnswer{pending.Question.CancelChoice, false});
}

QFont TOperationPanel::TitleFont(quint32* Color) const {
  // Built-in fonts: 12 bold titles, 11 detail, 12 text and buttons.
  return skinFont(QStringLiteral("Operation.Title"), 12, true, fallbackTitle, Color);
}
QFont TOperationPanel::DetailFont(quint32* Color) const {
  return skinFont(QStringLiteral("Operation.Detail"), 11, false, fallbackDetail, Color);
}
QFont TOperationPanel::TextFont(quint32* Color) const {
  return skinFont(QStringLiteral("Operation.Text"), 12, false, fallbackTitle, Color);
}
QFont TOperationPanel::ButtonFont(quint32* Color) const {
  return skinFont(QStringLiteral("Operation.Button"), 12, false, fallbackTitle, Color);
}

void TOperationPanel::Added(tasks::TFileOperation* Operation) {
  // A null operation or one whose id already has a card is ignored.
  if (!Operation || CardOf(Operation->Id())) return;
  auto* card = new TOperationCard(this, Operation);
  card->ocAdded = Now();
  // Hidden until Tick sees opDelayMs pass since ocAdded.
  card->SetVisible(false);
  card->SetParent(this);
  opCards.push_back(card);
  // The card pointer captured here stays valid because Remove and Removed clear these links before
  // the card goes.
  const auto follow = [this, card](tasks::TFileOperation*) {
    card->Refresh();
    card->Repaint();
  };
  card->ocLinks.push_back(Operation->OnProgress.Connect(follow));
  card->ocLinks.push_back(Operation->OnStateChanged.Connect(follow));
  card->ocLinks.push_back(
      Operation->OnFinished.Connect([this, card](tasks::TFileOperation*) { Finished(card); }));
  Schedule();
}

void TOperationPanel::Finished(TOperationCard* Card) {
  Card->Refresh();
  tasks::TFileOperation* op = Card->ocOperation;
  const QString summary = op ? op->Summary() : QString();
  // An empty summary shows no notice; one with no failures shows as a warning, with failures as an
  // error.
  if (!summary.isEmpty())
    toolkit::ShowNotice(summary, op->Failures().empty() ? toolkit::TNoticeKind::Warning
                                                        : toolkit::TNoticeKind::Error);
  Hide(Card);
}

void TOperationPanel::Removed(tasks::TFileOperation* Operation) {
  TOperationCard* card = Operation ? CardOf(Operation->Id()) : nullptr;
  if (!card) return;
  // The queue frees the operation next: the card keeps only its last look.
  card->Refresh();
  card->ocLinks.clear();
  card->ocOperation = nullptr;
  // A card already going (Finished ran) is left to its fade.
  if (!card->ocGoing) Hide(card);
}

void TOperationPanel::Hide(TOperationCard* Card) {
  // A finished operation waits for nothing: what it asked goes with it.
  if (!Card->ocQuestions.empty()) {
    toolkit::logLine(QStringLiteral("Operation %1 ended with %2 question(s) unanswered")
                         .arg(Card->ocId)
                         .arg(Card->ocQuestions.size()));
    Card->ocQuestions.clear();
  }
  Card->ocGoing = true;
  // A card never shown, or any card when fades are off, goes at once; otherwise Tick fades it to 0
  // and removes it.
  if (!Card->ocShown || opFadeMs <= 0) Remove(Card);
  Arrange();
  QuestionsChanged();
  Schedule();
}

void TOperationPanel::Remove(TOperationCard* Card) {
  // Removes the card from the list; the panel's own card is forgotten so the next Ask makes a new
  // one.
  opCards.erase(std::remove(opCards.begin(), opCards.end(), Card), opCards.end());
  if (opOwn == Card) opOwn = nullptr;
  Card->ocLinks.clear();
  // The card may be in its own click handler (a cancel that ends the
  // operation at once): it is freed once that returned.
  Card->Release();
}

// Shows a card at once, skipping the delay; Ask uses it so a question is never held back.
void TOperationPanel::Show(TOperationCard* Card) {
  if (Card->ocShown) return;
  Card->ocShown = true;
  Card->ocOpacity = opFadeMs > 0 ? 0.0f : 1.0f;
  Card->SetVisible(true);
  Arrange();
  Schedule();
}

TOperationCard* TOperationPanel::CardOf(quint64 OperationId) const {
  // Id 0 never matches, so the panel's own card is never found as an operation's.
  if (OperationId == 0) return nullptr;
  for (TOperationCard* card : opCards)
    if (card->ocId == OperationId) return card;
  return nullptr;
}

TOperationCard* TOperationPanel::OwnQuestions() const {
  // The own card counts only while Showing() is true for it.
  return opOwn && opOwn->Showing() ? opOwn : nullptr;
}

std::vector<TOperationCard*> TOperationPanel::Shown() const {
  std::vector<TOperationCard*> shown;
  for (TOperationCard* card : opCards)
    if (card != opOwn && card->Showing()) shown.push_back(card);
  return shown;
}

void TOperationPanel::Ask(const toolkit::TQuestion& Question, toolkit::TAnswerCall OnAnswer) {
  // Looks up the card of the operation that asks.
  TOperationCard* card = CardOf(Question.Operation);
  // An operation that ended (or was never shown here) cannot hold the
  // question: it shows on its own, so it is still answered.
  if (!card || card->ocGoing) {
    if (!opOwn) {
      opOwn = new TOperationCard(this, nullptr);
      opOwn->SetParent(this);
      opCards.push_back(opOwn);
    }
    card = opOwn;
    // A going own card is revived instead of making a second one.
    card->ocGoing = false;
  }
  const bool first = card->ocQuestions.empty();
  card->ocQuestions.push_back(TOperationCard::TPending{Question, std::move(OnAnswer)});
  // The For all box starts unchecked for a card's first waiting question.
  if (first) card->ocForAll = false;
  // A card still in its delay is shown now, because a question must not wait.
  if (!card->ocShown)
    Show(card);
  else
    Arrange();
  QuestionsChanged();
  Schedule();
}

void TOperationPanel::Answer(TOperationCard* Card, int Choice) {
  if (!Card || Card->ocQuestions.empty()) return;
  TOperationCard::TPending pending = std::move(Card->ocQuestions.front());
  Card->ocQuestions.pop_front();
  // For all counts only when the question offered it.
  const toolkit::TAnswer answer{Choice, Card->ocForAll && pending.Question.OfferForAll};
  Card->ocForAll = false;
  Card->ocHot = Card->ocPressed = TOperationCard::hNone;
  // The own card goes once it has nothing left to ask; an operation card stays for its progress.
  if (Card == opOwn && Card->ocQuestions.empty()) {
    Card->ocGoing = true;
    if (opFadeMs <= 0) Remove(Card);
  }
  Arrange();
  QuestionsChanged();
  Schedule();
  // Last: the answer may ask the next question at once.
  if (pending.OnAnswer) pending.OnAnswer(answer);
}

TOperationCard* TOperationPanel::Front() const {
  // The own card's question comes before any operation's.
  if (opOwn && opOwn->Showing() && opOwn->Question()) return opOwn;
  for (TOperationCard* card : opCards)
    if (card->Showing() && card->Question()) return card;
  return nullptr;
}

bool TOperationPanel::QuestionShowing() const {
  return Front() != nullptr;
}

bool TOperationPanel::AnswerDefault() {
  TOperationCard* card = Front();
  if (!card) return false;
  const toolkit::TQuestion* question = card->Question();
  // A default choice out of range answers nothing and returns false.
  if (question->DefaultChoice < 0 || question->DefaultChoice >= question->Choices.size())
    return false;
  Answer(card, question->DefaultChoice);
  return true;
}

bool TOperationPanel::AnswerCancel() {
  TOperationCard* card = Front();
  if (!card) return false;
  const int choice = card->Question()->CancelChoice;
  // A negative cancel choice means the question has none; nothing is answered.
  if (choice < 0) return false;
  Answer(card, choice);
  return true;
}

void TOperationPanel::QuestionsChanged() {
  const bool asking = QuestionShowing();
  // OnQuestionShowing is emitted only when the answer changes.
  if (asking == opAsking) return;
  opAsking = asking;
  OnQuestionShowing.Emit(asking);
}

void TOperationPanel::Pressed(TOperationCard* Card, int Hit) {
  tasks::TFileOperation* op = Card->ocOperation;
  if (Hit >= 0) {
    // A choice answers the card's front question.
    Answer(Card, Hit);
    return;
  }
  switch (Hit) {
    case TOperationCard::hForAll:
      Card->ocForAll = !Card->ocForAll;
      Card->Repaint();
      return;
    case TOperationCard::hPause:
      if (!op || Card->ocCancelling) return;
      // The pause button toggles between asking pause and resume.
      Card->ocPauseAsked = !Card->ocPauseAsked;
      if (Card->ocPauseAsked)
        op->Pause();
      else
        op->Resume();
      break;
    case TOperationCard::hCancel: {
      if (!op || Card->ocCancelling) return;
      // Set before answering so the answer cannot trigger a second cancel and the card shows
      // "Cancelling…" with its buttons disabled.
      Card->ocCancelling = true;
      // The question in front is answered as Escape would: the operation
      // is waiting on it.
      if (const toolkit::TQuestion* question = Card->Question())
        Answer(Card, question->CancelChoice);
      // The answer may have ended the operation already.
      if (Card->ocOperation) Card->ocOperation->Cancel();
      break;
    }
    default:
      return;
  }
  // The answer or cancel may have taken the card out of the list already (Remove defers freeing
  // through Release); only a listed card is refreshed.
  if (std::find(opCards.begin(), opCards.end(), Card) != opCards.end()) {
    Card->Refresh();
    Card->Repaint();
  }
}

void TOperationPanel::Resize() {
  controls::TSmartCtrl::Resize();
  Arrange();
}

void TOperationPanel::Arrange() {
  const float room = Width() - 2 * Margin;
  // With width at or under 2 * Margin nothing is laid out, and cards keep their last bounds.
  if (room <= 0) return;
  // Operations at the bottom left, the newest lowest; a going card keeps
  // its place until it is gone, so the stack does not jump under the pointer.
  const float width = std::min(CardWidth, room);
  float bottom = Height() - Margin;
  // Walks newest first from the bottom up; e.g. in a panel 600 high a card 80 high gets top 504,
  // and the next card's bottom is 496.
  for (auto it = opCards.rbegin(); it != opCards.rend(); ++it) {
    TOperationCard* card = *it;
    if (card == opOwn || !card->ocShown) continue;
    const float height = card->LayOut(width);
    card->SetBounds(Margin, bottom - height, width, height);
    card->Repaint();
    bottom -= height + Gap;
  }
  if (opOwn && opOwn->ocShown) {
    const float own = std::min(QuestionWidth, room);
    const float height = opOwn->LayOut(own);
    // The own card is centred horizontally on whole units and sits at the bottom, wider up to
    // QuestionWidth.
    opOwn->SetBounds(std::round((Width() - own) / 2), Height() - Margin - height, own, height);
    // Over the operations' cards when the window is narrow.
    opOwn->BringToFront();
    opOwn->Repaint();
  }
}

void TOperationPanel::Tick() {
  const qint64 now = Now();
  // The opacity step is the share of a fade the elapsed time covers, e.g. 16 ms of a 180 ms fade
  // moves about 0.09; with no fade it jumps straight to the target.
  const float step = opFadeMs > 0 ? float(now - opLastTick) / float(opFadeMs) : 1.0f;
  opLastTick = now;
  bool arrange = false;
  // Iterates a copy because Remove erases from opCards.
  for (TOperationCard* card : std::vector<TOperationCard*>(opCards)) {
    // A card whose delay has passed appears at opacity 0 and starts its fade on the next tick.
    if (!card->ocShown && !card->ocGoing && now >= card->ocAdded + opDelayMs) {
      card->ocShown = true;
      card->ocOpacity = opFadeMs > 0 ? 0.0f : 1.0f;
      card->SetVisible(true);
      arrange = true;
      continue;  // its fade starts now
    }
    if (!card->ocShown) continue;
    const float target = card->ocGoing ? 0.0f : 1.0f;
    // A going card that reached 0 is removed here; Schedule keeps the timer running for it.
    if (card->ocOpacity == target) {
      if (card->ocGoing) {
        Remove(card);
        arrange = true;
      }
      continue;
    }
    card->ocOpacity = card->ocOpacity < target ? std::min(target, card->ocOpacity + step)
                                               : std::max(target, card->ocOpacity - step);
    card->Repaint();
    if (card->ocGoing && card->ocOpacity <= 0) {
      Remove(card);
      arrange = true;
    }
  }
  if (arrange) {
    Arrange();
    QuestionsChanged();
  }
  Schedule();
}

// The earliest delay still pending among hidden cards that are not going sets the next wake-up.
void TOperationPanel::Schedule() {
  const qint64 now = Now();
  bool fading = false;
  qint64 next = -1;
  for (TOperationCard* card : opCards) {
    if (!card->ocShown) {
      if (!card->ocGoing) {
        const qint64 due = card->ocAdded + opDelayMs;
        next = next < 0 ? due : std::min(next, due);
      }
      continue;
    }
    // A shown going card counts as fading even at 0, so a Tick still comes to remove it.
    if (card->ocOpacity != (card->ocGoing ? 0.0f : 1.0f) || card->ocGoing) fading = true;
  }
  if (!fading && next < 0) {
    opTimer.SetEnabled(false);
    return;
  }
  // Resets the fade's start when the timer starts or switches to frame rate, so the first step
  // does not count idle time.
  if (!opTimer.Enabled() || (fading && opTimer.Interval() != 16)) opLastTick = now;
  const int interval =
      fading ? 16 : int(std::clamp<qint64>(next - now, 1, std::numeric_limits<int>::max()));
  // The timer is reset only when its interval or state changes, so an unchanged frame rate keeps
  // its rhythm.
  if (opTimer.Interval() != interval || !opTimer.Enabled()) {
    opTimer.SetInterval(interval);
    opTimer.SetEnabled(true);
  }
}

}  // namespace dizad::chrome
