#pragma once
// Questions: what the program must ask the user before it goes on (a name
// that exists in the target folder, a file that cannot be read, deleting for
// good). Like notices, any layer asks through AskUser and the layer that
// draws the window assigns the one sink (SetQuestionSink), which shows the
// question without blocking (no nested event loop) and calls the answer back
// once the user chose.
//
// Without a sink (tests of the lower layers, a window not made yet) the
// question is answered at once with its CancelChoice and a log line says so,
// so nothing is ever done that the user was not asked about.
//
// Threads: AskUser may be called from any thread; the sink and the answer
// always run on the GUI thread. A worker that must wait for the answer waits
// on its own condition, which the answer sets (see tasks/fileoperation.h).

#include <QString>
#include <QStringList>
#include <functional>

namespace dizad::toolkit {

struct TQuestion {
  // What is asked, in a sentence or two ("“a.txt” already exists in Docs.").
  QString Text;
  // The buttons, in order ("Replace", "Skip", "Keep Both", "Cancel").
  QStringList Choices;
  // The answer Escape, closing the question or a missing sink give.
  int CancelChoice = -1;
  // The answer Enter gives (-1: none).
  int DefaultChoice = -1;
  // Offers a "For all" check: the answer then holds for the questions of
  // the same kind that follow in the same operation.
  bool OfferForAll = false;
  // The operation the question belongs to (its card shows the question), or
  // 0 for a question of its own.
  quint64 Operation = 0;
};

struct TAnswer {
  int Choice = -1;
  bool ForAll = false;
};

using TAnswerCall = std::function<void(const TAnswer&)>;

// Asks Question; OnAnswer runs on the GUI thread once the user chose (or at
// once, with the cancel choice, when no sink is assigned). Any thread.
void AskUser(const TQuestion& Question, TAnswerCall OnAnswer);

// Assigns the sink (an empty function removes it). GUI thread.
void SetQuestionSink(std::function<void(const TQuestion&, TAnswerCall)> Sink);

// The texts of the questions asked so far, oldest first (the newest 100):
// for tests. Any thread.
QStringList QuestionHistory();

}  // namespace dizad::toolkit
