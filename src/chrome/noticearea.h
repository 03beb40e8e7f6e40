#pragma once
// TNoticeArea: the window's notice area, where what the user must know
// (toolkit::ShowNotice) shows as small cards stacked at the bottom right of
// the folder area, the newest at the bottom. A card has an accent stripe and
// an icon by kind, its text wrapped to three lines at most (elided beyond), a
// close mark and, when the same text came again while it showed, a count
// ("×2"). A card goes after a few seconds (six for information and warnings,
// ten for errors; the pointer resting on it keeps it) or when clicked; at most
// four show at once, the oldest going first. Cards fade in and out, driven by
// one timer that runs only while a card shows.
//
// The area covers the folder area but takes no pointer input itself: only its
// cards are hit, so clicks and the wheel around them reach the folder. It
// never takes the keyboard focus.
//
// Looks come from the skin's "Notices" group: images Notice.Back and
// Notice.Back.Hot (the card, nine-slice), Notice.Info, Notice.Warning and
// Notice.Error (the kind icons, 20 x 20), Notice.Info.Stripe,
// Notice.Warning.Stripe and Notice.Error.Stripe (the accent stripe),
// Notice.Close and Notice.Close.Hot (the close mark, 16 x 16); fonts
// Notice.Text and Notice.Count. Each element the skin lacks is drawn by a
// built-in look, so a skin made before the area still shows readable notices.
//
// Ownership: the area owns its cards (its children). GUI thread only.
//
// Field prefixes: na (area), nc (card).

#include "controls/smartctrl.h"
#include "toolkit/notice.h"
#include "toolkit/timer.h"

#include <QElapsedTimer>
#include <QFont>
#include <QStringList>
#include <functional>
#include <vector>

namespace dizad::chrome {

class TNoticeArea;

// One notice on show. Made and freed by its area only.
class TNoticeCard : public controls::TSmartCtrl {
 public:
  TNoticeCard(TNoticeArea* Area, const toolkit::TNotice& Notice);

  const QString& Text() const { return ncText; }
  toolkit::TNoticeKind Kind() const { return ncKind; }
  // How often the text was raised while the card showed (1 at first).
  int Repeats() const { return ncRepeats; }
  // The text as drawn: at most MaxLines lines, the last one elided in the
  // middle when the text goes on (so the end, which says why, shows). Laid out for the card's width
  // by the area.
  const QStringList& Lines() const { return ncLines; }
  // 0 (gone) .. 1 (fully shown).
  float Opacity() const { return ncOpacity; }
  // True once the card fades out; it no longer counts as shown.
  bool Going() const { return ncGoing; }

  static constexpr int MaxLines = 3;

  void Paint(controls::TCanvas& canvas) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  void MouseEnter(controls::TControl* Sender) override;
  void MouseLeave(controls::TControl* Sender) override;

 private:
  friend class TNoticeArea;
  // Lays the text out for Width; returns the card's height for it.
  float LayOut(float Width);
  QRectF CloseRect() const;
  QString CountText() const;

  TNoticeArea* ncArea;  // the owning area, which outlives its cards
  QString ncText;
  toolkit::TNoticeKind ncKind;
  int ncRepeats = 1;
  QStringList ncLines;
  float ncOpacity = 0;
  bool ncGoing = false;
  qint64 ncDeadline = 0;  // on the area's clock (ms); the card goes after it
};

class TNoticeArea : public controls::TSmartCtrl {
 public:
  TNoticeArea();
  ~TNoticeArea() override;

  // Shows the notice, or, when a card with the same text and kind shows (or
  // is fading out), counts it there and restarts its time.
  void Add(const toolkit::TNotice& Notice);
  // Starts the card's fade-out (a click on it does this).
  void Dismiss(TNoticeCard* Card);

  // The cards that show and are not going, oldest first.
  std::vector<TNoticeCard*> Shown() const;
  // Every card still drawn, going ones included, oldest first.
  const std::vector<TNoticeCard*>& Cards() const { return naCards; }

  static constexpr int MaxShown = 4;
  static constexpr float CardWidth = 380;
  static constexpr float Margin = 16;
  static constexpr float RightMargin = 30;  // clear of the folder's scroll bar
  static constexpr float Gap = 8;

  // How long a card of each kind shows, and how long a fade takes (ms); tests
  // shorten them. A fade of 0 shows and removes cards at once.
  void SetTimeouts(int InfoAndWarningMs, int ErrorMs);
  void SetFadeTime(int Ms) { naFadeMs = Ms; }
  // The clock deadlines and fades are measured on (ms); tests step a clock
  // of their own and call Tick. Empty: the area's own monotonic clock.
  void SetClock(std::function<qint64()> Now) { naNow = std::move(Now); }
  // Brings fades and deadlines up to the clock's now; the area's timer
  // calls it while a card shows.
  void Tick();

  // The fonts a card draws with (the skin's, or the built-in ones).
  QFont TextFont(quint32* Color = nullptr) const;
  QFont CountFont(quint32* Color = nullptr) const;

 protected:
  void Resize() override;

 private:
  friend class TNoticeCard;
  int TimeoutOf(toolkit::TNoticeKind Kind) const;
  qint64 Now() const { return naNow ? naNow() : naClock.elapsed(); }
  void Arrange();
  // Runs the timer as often as the cards need: a frame while one fades,
  // else at the next deadline; stops it when nothing is left to do.
  void Schedule();
  void Remove(TNoticeCard* Card);
  void HoverChanged(TNoticeCard* Card, bool Over);

  std::vector<TNoticeCard*> naCards;  // oldest first; children of the area
  toolkit::TTimer naTimer;
  QElapsedTimer naClock;
  std::function<qint64()> naNow;  // a test's clock, or empty
  qint64 naLastTick = 0;
  int naInfoMs = 6000;
  int naErrorMs = 10000;
  int naFadeMs = 180;
};

}  // namespace dizad::chrome
