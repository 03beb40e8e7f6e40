/*
 * Folds names so that case and accents do not count in prefix matching, and keeps the typed prefix
 * together with its pause timing. foldForMatch folds a whole string. foldedHead and
 * startsWithFolded fold a name character by character as they go: ASCII is lowered inline, and
 * other characters, with surrogate pairs joined first, are folded through toolkit::FoldChar.
 * TTypeAhead joins keys typed within PauseMs of each other, timed by the replaceable Clock.
 * TTypeAheadLabel shows the text, sized to the skin's font, and a timer hides it.
 */
#include "view/typeahead.h"

#include "skin/smartskin.h"
#include "toolkit/namefold.h"

#include <QChar>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHash>

namespace dizad::view {

namespace {

QString typeAheadGroup() {
  return QStringLiteral("Holder");
}

}  // namespace

QString foldForMatch(const QString& Text) {
  // An ASCII name comes back from FoldName as it was: lowered here.
  QString out = toolkit::FoldName(Text);
  for (QChar& c : out)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  return out;
}

// "Ab" packs 'a' (0x61) into bits 0–15 and 'b' (0x62) into bits 16–31, which gives 0x00620061. The
// bits for the third and fourth units stay zero.
quint64 foldedHead(const QString& Text) {
  quint64 head = 0;
  int units = 0;
  const auto put = [&head, &units](char16_t U) {
    head |= quint64(U) << (16 * units);
    // Returns true when the fourth unit has been placed, so the callers stop early.
    return ++units == HeadUnits;
  };
  const QChar* n = Text.constData();
  const QChar* const nEnd = n + Text.size();
  for (; n != nEnd; ++n) {
    char32_t c = n->unicode();
    if (c < 0x80) {
      if (put(char16_t(c >= 'A' && c <= 'Z' ? c + 32 : c))) return head;
      continue;
    }
    // The pair is joined so that FoldChar sees the whole code point. A lone surrogate is folded as
    // itself.
    if (n->isHighSurrogate() && n + 1 != nEnd && (n + 1)->isLowSurrogate()) {
      c = QChar::surrogateToUcs4(*n, *(n + 1));
      ++n;
    }
    // FoldChar may give several units or none. Each unit counts toward HeadUnits.
    for (const QChar f : toolkit::FoldChar(c))
      if (put(f.unicode())) return head;
  }
  return head;
}

// The name is never folded into a new string. Each name character is folded only when the prefix
// still needs it.
bool startsWithFolded(const QString& Name, const QString& Prefix) {
  const QChar* p = Prefix.constData();
  const QChar* const pEnd = p + Prefix.size();
  const QChar* n = Name.constData();
  const QChar* const nEnd = n + Name.size();
  while (p != pEnd) {
    if (n == nEnd) return false;
    char32_t c = n->unicode();
    if (c < 0x80) {
      if (c >= 'A' && c <= 'Z') c += 32;
      // The prefix is folded already, so the lowered ASCII character is compared to it directly.
      if (p->unicode() != c) return false;
      ++p;
      ++n;
      continue;
    }
    if (n->isHighSurrogate() && n + 1 != nEnd && (n + 1)->isLowSurrogate()) {
      c = QChar::surrogateToUcs4(*n, *(n + 1));
      ++n;
    }
    // Steps past the character. Together with the step above, a surrogate pair moves n by two.
    ++n;
    // A folded character may be several (a ligature) or none (a mark); the
    // typed text may end inside it.
    for (const QChar f : toolkit::FoldChar(c)) {
      // The prefix ended inside a fold of several units and still counts as a match: "ﬁ" folds to
      // "fi", so the prefix "f" matches.
      if (p == pEnd) return true;
      if (*p != f) return false;
      ++p;
    }
  }
  // Every prefix unit was matched. An empty prefix matches any name.
  return true;
}

// --- TTypeAhead ------------------------------------------------------------------

std::function<qint64()>& TTypeAhead::Clock() {
  // A static function object, handed out by reference so that tests can assign their own clock.
  static std::function<qint64()> clock = [] {
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    // Never 0, which would read as "nothing typed yet".
    return since.elapsed() + 1;
  };
  return clock;
}

QString TTypeAhead::Typed() const {
  // After the pause Typed reads empty, but the buffer is not cleared until the next Feed.
  if (taTyped.isEmpty() || Clock()() - taLast > PauseMs) return QString();
  return taTyped;
}

void TTypeAhead::Reset() {
  taTyped.clear();
  taLast = 0;
}

QString TTypeAhead::Feed(const QString& Text, bool& Cycling) {
  const qint64 now = Clock()();
  // A key after the pause starts a new prefix instead of extending the old one.
  if (taTyped.isEmpty() || now - taLast > PauseMs) taTyped.clear();
  taTyped += Text;
  taLast = now;
  const QString folded = foldForMatch(taTyped);
  Cycling = false;
  // Keys "a" then "a" fold to "aa", all one character, so Feed returns "a" with Cycling set. "a"
  // then "b" returns "ab". Folded units are compared, so "A" followed by "a" also cycles. A single
  // key never cycles.
  if (taTyped.size() > 1) {
    Cycling = std::all_of(folded.cbegin(), folded.cend(),
                          [first = folded.front()](QChar c) { return c == first; });
  }
  return Cycling ? folded.left(1) : folded;
}

// --- TTypeAheadLabel ---------------------------------------------------------------

namespace {
constexpr float kLabelPadX = 10;
constexpr float kLabelHeight = 28;
constexpr float kLabelMaxWidth = 400;
// How long the label stays after the last key: the pause, and a little more
// so the user sees the last letter land.
constexpr int kLabelShowMs = int(TTypeAhead::PauseMs) + 500;
}  // namespace

TTypeAheadLabel::TTypeAheadLabel() {
  // The label takes no clicks and starts hidden.
  SetHitTest(false);
  SetVisible(false);
  tlHideTimer.SetInterval(kLabelShowMs);
  // The timer hides the label through ShowText with an empty text.
  tlHideTimer.OnTimer = [this] { ShowText(QString()); };
}

void TTypeAheadLabel::ShowText(const QString& Text) {
  tlText = Text;
  // Each call restarts the timer, so the label stays for kLabelShowMs (1,500 ms) after the last
  // text shown.
  tlHideTimer.SetEnabled(false);
  if (Text.isEmpty()) {
    SetVisible(false);
    return;
  }
  Fit();
  SetVisible(true);
  BringToFront();
  Repaint();
  tlHideTimer.SetEnabled(true);
}

void TTypeAheadLabel::PlaceAt(float Left, float Bottom) {
  tlLeft = Left;
  tlBottom = Bottom;
  Fit();
}

void TTypeAheadLabel::Fit() {
  // A 1×1 image gives a canvas that the skin's font can be assigned to, so the text can be
  // measured outside of painting.
  QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
  controls::TCanvas measure(&scratch);
  if (SmartSkin) SmartSkin->AssignFont(typeAheadGroup(), QStringLiteral("TypeAhead.Text"), measure);
  const float text = float(QFontMetricsF(measure.Font).horizontalAdvance(tlText));
  // A text 15.3 wide gives ceil 16 plus 20 of padding, which is 36. The width is capped at 400 and
  // is never below the 28 height, so a short text sits in a square.
  const float width = std::min(kLabelMaxWidth, std::ceil(text) + 2 * kLabelPadX);
  // The bottom is anchored: the top is Bottom minus 28.
  SetBounds(tlLeft, tlBottom - kLabelHeight, std::max(width, kLabelHeight), kLabelHeight);
}

void TTypeAheadLabel::Paint(controls::TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  // Without text only the base control is painted.
  if (tlText.isEmpty()) return;
  if (SmartSkin) {
    SmartSkin->Draw(typeAheadGroup(), QStringLiteral("TypeAhead.Back"), canvas, LocalRect());
    SmartSkin->AssignFont(typeAheadGroup(), QStringLiteral("TypeAhead.Text"), canvas);
  }
  // The text is inset by the padding on both sides and centred vertically.
  canvas.FillText(QRectF(kLabelPadX, 0, Width() - 2 * kLabelPadX, Height()), tlText, false, 1.0f,
                  toolkit::TTextAlign::Leading, toolkit::TTextAlign::Center);
}

}  // namespace dizad::view
