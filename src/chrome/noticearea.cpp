/*
 * Shows short notices as a stack of cards in the corner of the area, newest at the bottom, each
 * with a kind stripe, an optional icon, wrapped text, a repeat count and a close cross. Add merges
 * a repeated text of the same kind into its card, caps how many cards show, and lays the stack out
 * again. One timer drives everything: Schedule sets it either to the earliest deadline or to 16 ms
 * while any card fades, and Tick moves opacities, marks cards whose time is up as going and
 * deletes fully faded ones. Cards draw skin pictures where the skin has them and built-in shapes
 * and colours where it does not.
 */
#include "chrome/noticearea.h"

#include "controls/skindraw.h"
#include "skin/smartskin.h"
#include "toolkit/textlayout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>
#include <limits>

namespace dizad::chrome {

namespace {

// Every picture and font id below is looked up in this skin group.
const QString skinGroup = QStringLiteral("Notices");

// Card geometry (logical units).
constexpr float padding = 10;
constexpr float iconSize = 20;
constexpr float closeSize = 16;
constexpr float stripeLeft = 8;
constexpr float stripeWidth = 3;

// The built-in look, for what the skin does not provide.
constexpr quint32 fallbackBack = 0xF22B3036;
constexpr quint32 fallbackBackHot = 0xF2363C43;
constexpr quint32 fallbackText = 0xFFF1F1F1;
constexpr quint32 fallbackCount = 0xFFB4BBC3;

// Error, and any value the switch does not name, falls through to the last return.
quint32 accentOf(toolkit::TNoticeKind Kind) {
  switch (Kind) {
    case toolkit::TNoticeKind::Info:
      return 0xFF4DA3FF;
    case toolkit::TNoticeKind::Warning:
      return 0xFFF0B429;
    case toolkit::TNoticeKind::Error:
      break;
  }
  return 0xFFE5484D;
}

// These names are also prefixes: Paint appends ".Stripe" for the stripe picture.
QString kindName(toolkit::TNoticeKind Kind) {
  switch (Kind) {
    case toolkit::TNoticeKind::Info:
      return QStringLiteral("Notice.Info");
    case toolkit::TNoticeKind::Warning:
      return QStringLiteral("Notice.Warning");
    case toolkit::TNoticeKind::Error:
      break;
  }
  return QStringLiteral("Notice.Error");
}

const skin::TSkinData* picture(const QString& Id) {
  return controls::skinPicture(skinGroup, Id);
}

// False when the skin has no such picture, which is what sends Paint to its fallbacks.
bool drawPicture(toolkit::TCanvas& Canvas, const QString& Id, const QRectF& Rect) {
  return controls::drawSkinPicture(Canvas, skinGroup, Id, Rect);
}

QFont skinFont(const QString& Id, int FallbackSize, bool FallbackBold, quint32 FallbackColor,
               quint32* Color) {
  return controls::skinFont(skinGroup, Id, FallbackSize, FallbackBold, FallbackColor, Color);
}

}  // namespace

// --- TNoticeCard ----------------------------------------------------------------------

TNoticeCard::TNoticeCard(TNoticeArea* Area, const toolkit::TNotice& Notice)
    : ncArea(Area), ncText(Notice.Text), ncKind(Notice.Kind) {}

// Top right of the card, below the padding: on a card 300 wide it is 16×16 at (274, 12).
QRectF TNoticeCard::CloseRect() const {
  return QRectF(Width() - padding - closeSize, padding + 2, closeSize, closeSize);
}

// Empty for a notice that arrived once, so no room is taken; three arrivals read "×3".
QString TNoticeCard::CountText() const {
  return ncRepeats > 1 ? QStringLiteral("\u00D7%1").arg(ncRepeats) : QString();
}

float TNoticeCard::LayOut(float CardWidth) {
  const QFont font = ncArea->TextFont();
  // Must match the textLeft that Paint works out, or the wrapped lines would not fit where they
  // are drawn: 42 with an icon, 21 without.
  const float textLeft = picture(kindName(ncKind)) ? 2 * padding + stripeLeft + iconSize - 6
                                                   : stripeLeft + stripeWidth + padding;
  float textRight = CardWidth - padding - closeSize - 8;
  const QString count = CountText();
  if (!count.isEmpty())
    textRight -= float(QFontMetricsF(ncArea->CountFont()).horizontalAdvance(count)) + 8;
  ncLines = toolkit::wrapText(ncText, font, textRight - textLeft, MaxLines);
  const float lineHeight = float(QFontMetricsF(font).lineSpacing());
  // At least as tall as the icon with padding (40), and rounded up: with 15-pixel lines and three
  // of them it is 20 + 45 = 65.
  return std::ceil(std::max(2 * padding + iconSize, 2 * padding + lineHeight * ncLines.size()));
}

void TNoticeCard::Paint(controls::TCanvas& canvas) {
  QPainter* painter = canvas.Painter();
  if (!painter || ncOpacity <= 0) return;
  const qreal opacityBefore = painter->opacity();
  // The card's fade multiplies whatever opacity the painter already had; the old value is put back
  // at the end.
  painter->setOpacity(opacityBefore * ncOpacity);
  const bool hot = scState == controls::scHot;
  const QRectF card = LocalRect();

  // Tries the hot picture, then the plain one, then a rounded fill in the built-in colour.
  if (!drawPicture(canvas, hot ? QStringLiteral("Notice.Back.Hot") : QStringLiteral("Notice.Back"),
                   card) &&
      !(hot && drawPicture(canvas, QStringLiteral("Notice.Back"), card)))
    canvas.FillRect(card, hot ? fallbackBackHot : fallbackBack, 1.0f, 6, 6);

  // Reaches 2 units past the padding at the top and at the bottom.
  const QRectF stripe(stripeLeft, padding - 2, stripeWidth, card.height() - 2 * padding + 4);
  if (!drawPicture(canvas, kindName(ncKind) + QStringLiteral(".Stripe"), stripe))
    canvas.FillRect(stripe, accentOf(ncKind), 1.0f, stripeWidth / 2, stripeWidth / 2);

  const bool icon = drawPicture(canvas, kindName(ncKind),
                                QRectF(stripeLeft + padding, padding, iconSize, iconSize));
  const float textLeft =
      icon ? 2 * padding + stripeLeft + iconSize - 6 : stripeLeft + stripeWidth + padding;

  const QRectF close = CloseRect();
  const QString count = CountText();
  float textRight = close.left() - 8;
  if (!count.isEmpty()) {
    quint32 color = fallbackCount;
    canvas.Font = ncArea->CountFont(&color);
    canvas.FillColor = color;
    const float width = canvas.TextWidth(count);
    // Right-aligned just left of the close cross, and the text area ends 8 units before it.
    canvas.FillText(QRectF(close.left() - 8 - width, close.top(), width, close.height()), count,
                    false, 1.0f, toolkit::TTextAlign::Trailing);
    textRight -= width + 8;
  }

  quint32 textColor = fallbackText;
  canvas.Font = ncArea->TextFont(&textColor);
  canvas.FillColor = textColor;
  const float lineHeight = float(QFontMetricsF(canvas.Font).lineSpacing());
  // The lines are centred vertically in the card, whatever its height.
  float y = (card.height() - lineHeight * ncLines.size()) / 2;
  for (const QString& line : ncLines) {
    canvas.FillText(QRectF(textLeft, y, textRight - textLeft, lineHeight), line);
    y += lineHeight;
  }

  if (!drawPicture(canvas,
                   hot ? QStringLiteral("Notice.Close.Hot") : QStringLiteral("Notice.Close"),
                   close) &&
      !(hot && drawPicture(canvas, QStringLiteral("Notice.Close"), close))) {
    const QRectF cross = close.adjusted(4, 4, -4, -4);
    // Keeps the colour's low three bytes and replaces its top byte when the card is not hot.
    const quint32 color = hot ? textColor : (textColor & 0x00FFFFFF) | 0xA0000000;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    canvas.DrawLine(cross.topLeft(), cross.bottomRight(), color, 1.5f);
    canvas.DrawLine(cross.bottomLeft(), cross.topRight(), color, 1.5f);
    painter->restore();
  }
  painter->setOpacity(opacityBefore);
}

void TNoticeCard::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                          float Y) {
  // Any left click on the card dismisses it, not only one on the cross.
  controls::TSmartCtrl::MouseUp(Button, Shift, X, Y);
  // A press that slid off the card before the release is no click.
  if (Button == controls::TMouseButton::Left && X >= 0 && Y >= 0 && X < Width() && Y < Height())
    ncArea->Dismiss(this);
}

void TNoticeCard::MouseEnter(controls::TControl* Sender) {
  controls::TSmartCtrl::MouseEnter(Sender);
  ncArea->HoverChanged(this, true);
}

void TNoticeCard::MouseLeave(controls::TControl* Sender) {
  controls::TSmartCtrl::MouseLeave(Sender);
  ncArea->HoverChanged(this, false);
}

// --- TNoticeArea ----------------------------------------------------------------------

TNoticeArea::TNoticeArea() {
  // Only the cards are hit: the folder under the rest of the area keeps
  // its clicks and wheel.
  SetHitTest(false);
  // Cards that do not fit a short window are cut at the area's top rather
  // than drawn over the tab bar.
  SetClipChildren(true);
  naClock.start();
  naTimer.OnTimer = [this] { Tick(); };
}

// Stops the timer and drops its callback so Tick cannot run on a half-destroyed area.
TNoticeArea::~TNoticeArea() {
  naTimer.SetEnabled(false);
  naTimer.OnTimer = nullptr;
}

// Negative values become 0: such a card's deadline is its arrival, so it starts to go on the next
// tick, at most 1 ms later.
void TNoticeArea::SetTimeouts(int InfoAndWarningMs, int ErrorMs) {
  naInfoMs = std::max(0, InfoAndWarningMs);
  naErrorMs = std::max(0, ErrorMs);
}

int TNoticeArea::TimeoutOf(toolkit::TNoticeKind Kind) const {
  return Kind == toolkit::TNoticeKind::Error ? naErrorMs : naInfoMs;
}

QFont TNoticeArea::TextFont(quint32* Color) const {
  return skinFont(QStringLiteral("Notice.Text"), 12, false, fallbackText, Color);
}

QFont TNoticeArea::CountFont(quint32* Color) const {
  return skinFont(QStringLiteral("Notice.Count"), 11, true, fallbackCount, Color);
}

// Oldest first, as in naCards; cards already going are left out.
std::vector<TNoticeCard*> TNoticeArea::Shown() const {
  std::vector<TNoticeCard*> shown;
  for (TNoticeCard* card : naCards)
    if (!card->ncGoing) shown.push_back(card);
  return shown;
}

void TNoticeArea::Add(const toolkit::TNotice& Notice) {
  // One line of plain text: a line break in a message would only cost a
  // line of the three a card has.
  const QString text = Notice.Text.simplified();
  if (text.isEmpty()) return;
  const qint64 now = Now();
  // A match revives even a card that was fading out: its opacity climbs back and its deadline
  // starts over.
  for (TNoticeCard* card : naCards) {
    if (card->ncText != text || card->ncKind != Notice.Kind) continue;
    ++card->ncRepeats;
    card->ncGoing = false;
    card->ncDeadline = now + TimeoutOf(Notice.Kind);
    Arrange();
    card->Repaint();
    Schedule();
    return;
  }
  auto* card = new TNoticeCard(this, toolkit::TNotice{text, Notice.Kind});
  card->ncDeadline = now + TimeoutOf(Notice.Kind);
  // Fades in from nothing when fades are on; otherwise it is fully there at once.
  card->ncOpacity = naFadeMs > 0 ? 0.0f : 1.0f;
  card->SetParent(this);
  naCards.push_back(card);
  std::vector<TNoticeCard*> shown = Shown();
  // Hides the oldest cards above MaxShown: were MaxShown 3 with five shown, i takes 0 and 1.
  for (size_t i = 0; i + MaxShown < shown.size(); ++i) {
    shown[i]->ncGoing = true;
    // One that has not begun to show goes at once: a burst of notices (a
    // hundred folders that cannot be watched) leaves only the newest cards,
    // not a hundred fading ones to lay out on every arrival.
    if (shown[i]->ncOpacity <= 0) Remove(shown[i]);
  }
  Arrange();
  Schedule();
}

void TNoticeArea::Dismiss(TNoticeCard* Card) {
  // A card already going is left to finish; with no fade it is removed at once and the stack
  // closes up, otherwise Tick fades it.
  if (!Card || Card->ncGoing) return;
  Card->ncGoing = true;
  if (naFadeMs <= 0) {
    Remove(Card);
    Arrange();
  }
  Schedule();
}

void TNoticeArea::HoverChanged(TNoticeCard* Card, bool Over) {
  // Resting on a card keeps it; once the pointer leaves it gets a little
  // time again, so it does not vanish from under a reader's eyes.
  if (!Over) Card->ncDeadline = std::max(Card->ncDeadline, Now() + 2000);
  Schedule();
}

// Deletes the card; callers arrange the stack again themselves.
void TNoticeArea::Remove(TNoticeCard* Card) {
  naCards.erase(std::remove(naCards.begin(), naCards.end(), Card), naCards.end());
  delete Card;
}

void TNoticeArea::Resize() {
  controls::TSmartCtrl::Resize();
  Arrange();
}

void TNoticeArea::Arrange() {
  // With no width left the cards keep their old bounds.
  const float width = std::min(CardWidth, Width() - Margin - RightMargin);
  if (width <= 0) return;
  // Newest at the bottom, older ones above it; a going card keeps its place
  // until it is gone, so the stack does not jump under the pointer.
  float bottom = Height() - Margin;
  // From the newest backwards, each card placed above the last one, Gap apart.
  for (auto it = naCards.rbegin(); it != naCards.rend(); ++it) {
    TNoticeCard* card = *it;
    const float height = card->LayOut(width);
    card->SetBounds(Width() - RightMargin - width, bottom - height, width, height);
    card->Repaint();
    bottom -= height + Gap;
  }
}

void TNoticeArea::Tick() {
  const qint64 now = Now();
  // The part of a whole fade that the elapsed time covers: with a 200 ms fade and 16 ms since the
  // last tick, 0.08; with no fade, the whole way in one step.
  const float step = naFadeMs > 0 ? float(now - naLastTick) / float(naFadeMs) : 1.0f;
  naLastTick = now;
  std::vector<TNoticeCard*> gone;
  for (TNoticeCard* card : naCards) {
    // A hovered card never times out; HoverChanged gives it time when the pointer leaves.
    if (!card->ncGoing && !card->IsMouseOver() && now >= card->ncDeadline) card->ncGoing = true;
    const float target = card->ncGoing ? 0.0f : 1.0f;
    if (card->ncOpacity == target) continue;
    card->ncOpacity = card->ncOpacity < target ? std::min(target, card->ncOpacity + step)
                                               : std::max(target, card->ncOpacity - step);
    card->Repaint();
    if (card->ncGoing && card->ncOpacity <= 0) gone.push_back(card);
  }
  // Removed after the loop, so naCards is not changed while it is walked.
  for (TNoticeCard* card : gone) Remove(card);
  if (!gone.empty()) Arrange();
  Schedule();
}

void TNoticeArea::Schedule() {
  const qint64 now = Now();
  bool fading = false;
  qint64 next = -1;
  for (TNoticeCard* card : naCards) {
    const float target = card->ncGoing ? 0.0f : 1.0f;
    if (card->ncOpacity != target) fading = true;
    // A hovered card waits for the pointer to leave, which schedules again.
    if (!card->ncGoing && !card->IsMouseOver())
      next = next < 0 ? card->ncDeadline : std::min(next, card->ncDeadline);
  }
  // Nothing fading and no deadline waiting: the timer stops until Add, Dismiss or a hover change
  // schedules again.
  if (!fading && next < 0) {
    naTimer.SetEnabled(false);
    return;
  }
  // A fade measures its steps from now, not from a long wait before it.
  if (!naTimer.Enabled() || (fading && naTimer.Interval() != 16)) naLastTick = now;
  // 16 ms steps while fading; otherwise a wait until the earliest deadline, at least 1 ms and no
  // more than an int holds.
  const int interval =
      fading ? 16 : int(std::clamp<qint64>(next - now, 1, std::numeric_limits<int>::max()));
  // The timer is touched only when its interval changes or it is off.
  if (naTimer.Interval() != interval || !naTimer.Enabled()) {
    naTimer.SetInterval(interval);
    naTimer.SetEnabled(true);
  }
}

}  // namespace dizad::chrome
