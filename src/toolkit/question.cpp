/*
 * Routes questions as notices are routed. AskUser logs the question, records its text in a capped
 * history and delivers on the GUI thread. deliver passes the question and its answer callback to
 * the sink. Without one, it logs and answers at once, and nothing waits for a sink assigned later.
 */
#include "toolkit/question.h"

#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <QMutex>
#include <QMutexLocker>
#include <deque>

namespace dizad::toolkit {

namespace {

constexpr size_t keptQuestions = 100;

struct TQuestionState {
  QMutex Lock;
  std::deque<QString> History;                              // guarded by Lock
  std::function<void(const TQuestion&, TAnswerCall)> Sink;  // GUI thread only
};

TQuestionState& state() {
  static TQuestionState s;
  return s;
}

void deliver(const TQuestion& Question, const TAnswerCall& OnAnswer) {
  TQuestionState& s = state();
  if (s.Sink) {
    s.Sink(Question, OnAnswer);
    return;
  }
  // value gives an empty string when CancelChoice is -1 or outside Choices.
  logLine(QStringLiteral("Nobody to ask, answered \"%1\": %2")
              .arg(Question.Choices.value(Question.CancelChoice), Question.Text));
  // The answer never has ForAll set and carries CancelChoice even when that is -1.
  if (OnAnswer) OnAnswer(TAnswer{Question.CancelChoice, false});
}

}  // namespace

void AskUser(const TQuestion& Question, TAnswerCall OnAnswer) {
  logLine(QStringLiteral("Asking: ") + Question.Text);
  {
    TQuestionState& s = state();
    QMutexLocker lock(&s.Lock);
    s.History.push_back(Question.Text);
    if (s.History.size() > keptQuestions) s.History.pop_front();
  }
  if (IsGuiThread())
    deliver(Question, OnAnswer);
  else
    QueueFromDetached([Question, OnAnswer = std::move(OnAnswer)] { deliver(Question, OnAnswer); });
}

void SetQuestionSink(std::function<void(const TQuestion&, TAnswerCall)> Sink) {
  state().Sink = std::move(Sink);
}

QStringList QuestionHistory() {
  TQuestionState& s = state();
  QMutexLocker lock(&s.Lock);
  return QStringList(s.History.begin(), s.History.end());
}

}  // namespace dizad::toolkit
