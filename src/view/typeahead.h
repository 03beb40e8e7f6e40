#pragma once
// Type-ahead: what the user types into a folder, and how names are matched
// against it.
//
// Names are matched the way people read them: case and accents do not count
// ("Élan" starts with "ela"), and compatibility forms fold to their plain
// letters ("ﬁle" starts with "fi"). Matching walks the name only as far as
// the typed text reaches and allocates nothing for ASCII, so a pass over a
// folder of 100,000 names answers within a frame.
//
// TTypeAheadLabel shows what was typed, small, near the bottom of the folder
// area, and hides itself after the pause that ends a prefix.
//
// Field prefix: ta (buffer), tl (label). GUI thread only.

#include "controls/smartctrl.h"
#include "toolkit/timer.h"

#include <QString>
#include <functional>

namespace dizad::view {

// Text folded for matching: NFKD, combining marks dropped, case folded.
QString foldForMatch(const QString& Text);

// Whether Name, folded as foldForMatch does, starts with Prefix (which is
// folded already). Allocates only for characters outside ASCII, and only
// the first time a character is seen.
bool startsWithFolded(const QString& Name, const QString& Prefix);

// The first HeadUnits UTF-16 units of Text folded (as foldForMatch does),
// packed 16 bits each, the first in the lowest bits, zero past the end: two
// heads are compared in one step, and a name whose head does not match a
// prefix's cannot start with it.
constexpr int HeadUnits = 4;
quint64 foldedHead(const QString& Text);
// The bits of a head that a prefix of Units folded units fills.
constexpr quint64 headMask(int Units) {
  return Units >= HeadUnits ? ~quint64(0) : (quint64(1) << (16 * Units)) - 1;
}

// What was typed, and when a pause starts a new prefix.
class TTypeAhead {
 public:
  // A pause longer than this between two keys starts a new prefix.
  static constexpr qint64 PauseMs = 1000;
  // Milliseconds of a steady clock; tests replace it to step through time.
  static std::function<qint64()>& Clock();

  // Adds the typed Text (one key's text). Returns the folded prefix to look
  // for. Cycling is set when every key since the pause typed the same
  // character (and more than one was typed): the caller then steps to the
  // next name starting with that character instead of looking for the
  // repeated text.
  QString Feed(const QString& Text, bool& Cycling);
  // What was typed since the pause, as typed (for the label); empty after
  // the pause or Reset.
  QString Typed() const;
  bool Active() const { return !Typed().isEmpty(); }
  void Reset();

 private:
  QString taTyped;
  qint64 taLast = 0;
};

// The small label that shows what was typed.
class TTypeAheadLabel : public controls::TSmartCtrl {
 public:
  TTypeAheadLabel();
  // Shows Text for a while (a pause's length and a little more); empty
  // hides the label at once.
  void ShowText(const QString& Text);
  QString Text() const { return tlText; }
  // Where the label sits: its bottom-left corner inside its parent.
  void PlaceAt(float Left, float Bottom);
  void Paint(controls::TCanvas& canvas) override;

 private:
  void Fit();
  QString tlText;
  float tlLeft = 0, tlBottom = 0;
  toolkit::TTimer tlHideTimer;
};

}  // namespace dizad::view
