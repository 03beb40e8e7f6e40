#pragma once
// TOperationPanel: the window's file operations and the questions they ask.
//
// Every operation of the queue (tasks/fileoperation.h) that still runs
// OperationShowDelayMs after it was added gets a card at the bottom left of
// the folder area (a quick rename-like move never flashes one): its title,
// a progress bar, a detail line (files and bytes done, speed, time left, or
// why it does not go on) and two round buttons, pause/resume and cancel. A
// finished operation's card fades out; a summary of what was not done goes
// to the notice area.
//
// The panel is the question sink (toolkit/question.h). A question of a
// shown operation shows inside that operation's card (shown at once if it
// was not yet); a question of its own shows in a card at the bottom centre.
// A card shows its questions one after another: the wrapped text, the
// "For all" check when offered and one button per choice. Enter picks the
// default choice and Escape the cancel choice of the question in front
// (AnswerDefault, AnswerCancel; the window binds the keys while
// QuestionShowing).
//
// Like the notice area, the panel covers the folder area but takes no
// pointer input itself: only its cards are hit.
//
// Looks come from the skin's "Operations" group: images Operation.Back (the
// card, nine-slice), Operation.Bar and Operation.Bar.Fill (the progress
// track and its fill, nine-slice), Operation.Pause, Operation.Resume and
// Operation.Cancel (the round buttons' marks, 16 x 16), Operation.Round.Hot
// (behind a hovered round button), Operation.Button, Operation.Button.Hot and
// Operation.Button.Default (the choices, nine-slice), Operation.Check and
// Operation.Check.On (14 x 14); fonts Operation.Title, Operation.Detail,
// Operation.Text and Operation.Button. Each element the skin lacks is drawn
// by a built-in look.
//
// Sizes are shown in decimal units (kB, MB, GB: 1 kB = 1000 bytes), as the
// desktop's own file manager shows them.
//
// Ownership: the panel owns its cards (its children). The operations belong
// to their queue; a card forgets its operation when the queue removes it.
// GUI thread only.
//
// Field prefixes: op (panel), oc (card).

#include "controls/smartctrl.h"
#include "tasks/fileoperation.h"
#include "toolkit/question.h"
#include "toolkit/signal.h"
#include "toolkit/timer.h"

#include <QElapsedTimer>
#include <QFont>
#include <QRectF>
#include <QStringList>
#include <deque>
#include <functional>
#include <vector>

namespace dizad::chrome {

// "0 bytes", "1 byte", "999 bytes", "1.2 kB", "85 MB", "3.0 GB": three
// figures at most, decimal units.
QString FormatBytes(qint64 Bytes);
// "about 20 s left", "about 3 min left", "about 1 h 5 min left".
QString FormatTimeLeft(qint64 Ms);
// The card's detail line for an operation in State with Progress.
QString OperationDetail(tasks::TOpState State, const tasks::TOpProgress& Progress);

class TOperationPanel;

// One operation on show, or the card of the questions of their own. Made
// and freed by its panel only.
class TOperationCard : public controls::TSmartCtrl {
 public:
  // What a pointer can press on a card.
  enum THit { hNone = -1, hPause = -2, hCancel = -3, hForAll = -4 };  // >= 0: a choice

  TOperationCard(TOperationPanel* Panel, tasks::TFileOperation* Operation);

  // The operation shown; nullptr for the card of questions of their own
  // and once the queue removed it.
  tasks::TFileOperation* Operation() const { return ocOperation; }
  quint64 OperationId() const { return ocId; }
  const QString& Title() const { return ocTitle; }
  // The detail line as drawn.
  QString Detail() const;
  // The question in front, or nullptr.
  const toolkit::TQuestion* Question() const;
  int QuestionsWaiting() const { return int(ocQuestions.size()); }
  // The pause button shows "resume": the user paused the operation.
  bool PauseAsked() const { return ocPauseAsked; }
  bool ForAll() const { return ocForAll; }
  // 0 (gone) .. 1 (fully shown).
  float Opacity() const { return ocOpacity; }
  bool Going() const { return ocGoing; }
  // Past its delay (or asked something) and not going.
  bool Showing() const { return ocShown && !ocGoing; }
  // Where each part lies, in the card's frame (an empty rect when absent).
  QRectF HitRect(int Hit) const;

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  void MouseLeave(controls::TControl* Sender) override;

 private:
  friend class TOperationPanel;
  struct TPending {
    toolkit::TQuestion Question;
    toolkit::TAnswerCall OnAnswer;
  };
  // Lays the card out for Width; returns its height.
  float LayOut(float Width);
  int HitAt(float X, float Y) const;
  void Refresh();

  TOperationPanel* ocPanel;            // the owning panel, which outlives its cards
  tasks::TFileOperation* ocOperation;  // cleared by the panel before the queue frees it
  quint64 ocId = 0;
  QString ocTitle;
  tasks::TOpState ocState = tasks::TOpState::Waiting;
  tasks::TOpProgress ocProgress;
  bool ocCancelling = false;
  // What the user last asked of the pause button: the operation reaches its
  // pause point a little later, and a second click must resume, not pause.
  bool ocPauseAsked = false;
  std::deque<TPending> ocQuestions;
  bool ocForAll = false;
  toolkit::TConnections ocLinks;  // to the operation's events
  qint64 ocAdded = 0;             // on the panel's clock (ms)
  bool ocShown = false;
  bool ocGoing = false;
  float ocOpacity = 0;
  int ocHot = hNone;
  int ocPressed = hNone;
  // The layout (card frame).
  QRectF ocTitleRect, ocBarRect, ocDetailRect, ocPauseRect, ocCancelRect, ocForAllRect;
  QStringList ocTextLines;
  float ocTextTop = 0;
  std::vector<QRectF> ocChoiceRects;
};

class TOperationPanel : public controls::TSmartCtrl {
 public:
  // Follows Queue's operations from now on (those already in it included).
  explicit TOperationPanel(tasks::TOperationQueue& Queue = tasks::Operations());
  ~TOperationPanel() override;

  // The question sink: shows Question in its operation's card, or in the
  // card of questions of their own.
  void Ask(const toolkit::TQuestion& Question, toolkit::TAnswerCall OnAnswer);
  // Answers the question in front of Card with Choice (and its "For all"
  // check); the card goes on with its next question or its progress.
  void Answer(TOperationCard* Card, int Choice);
  // Enter and Escape: the question in front (the own card's first, then the
  // operations' from the top) gets its default / cancel choice. False when
  // no question shows or it has no such choice.
  bool AnswerDefault();
  bool AnswerCancel();
  bool QuestionShowing() const;
  // Raised when QuestionShowing changes.
  toolkit::TSignal<bool> OnQuestionShowing;

  // The operations' cards that show, top to bottom.
  std::vector<TOperationCard*> Shown() const;
  // The card of the operation with that id (showing or not), or nullptr.
  TOperationCard* CardOf(quint64 OperationId) const;
  // The card of questions of their own, while it shows.
  TOperationCard* OwnQuestions() const;
  // Every card, going ones and those not yet shown included.
  const std::vector<TOperationCard*>& Cards() const { return opCards; }

  static constexpr int ShowDelayMs = 400;
  static constexpr float CardWidth = 380;
  static constexpr float QuestionWidth = 360;
  static constexpr float Margin = 16;
  static constexpr float Gap = 8;

  // Timing for tests: the fade (0: at once), the delay before a card shows,
  // a clock of the test's own (empty: the panel's monotonic clock); Tick
  // brings delays and fades up to the clock's now.
  void SetFadeTime(int Ms) { opFadeMs = Ms; }
  void SetShowDelay(int Ms) { opDelayMs = Ms; }
  void SetClock(std::function<qint64()> Now) { opNow = std::move(Now); }
  void Tick();

  QFont TitleFont(quint32* Color = nullptr) const;
  QFont DetailFont(quint32* Color = nullptr) const;
  QFont TextFont(quint32* Color = nullptr) const;
  QFont ButtonFont(quint32* Color = nullptr) const;

 protected:
  void Resize() override;

 private:
  friend class TOperationCard;
  qint64 Now() const { return opNow ? opNow() : opClock.elapsed(); }
  void Added(tasks::TFileOperation* Operation);
  void Finished(TOperationCard* Card);
  void Removed(tasks::TFileOperation* Operation);
  void Pressed(TOperationCard* Card, int Hit);
  void Show(TOperationCard* Card);
  void Hide(TOperationCard* Card);
  void Remove(TOperationCard* Card);
  void Arrange();
  void Schedule();
  void QuestionsChanged();
  TOperationCard* Front() const;

  tasks::TOperationQueue& opQueue;
  toolkit::TConnections opLinks;         // to the queue
  std::vector<TOperationCard*> opCards;  // in the order added; children of the panel
  TOperationCard* opOwn = nullptr;       // the card of questions of their own, or nullptr
  bool opAsking = false;                 // QuestionShowing as last raised
  toolkit::TTimer opTimer;
  QElapsedTimer opClock;
  std::function<qint64()> opNow;
  qint64 opLastTick = 0;
  int opFadeMs = 160;
  int opDelayMs = ShowDelayMs;
};

}  // namespace dizad::chrome
