#include "shell/volumequery.h"

#include "shell/volume.h"
#include "toolkit/memo.h"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <algorithm>
#include <mutex>
#include <thread>

namespace dizad::shell {

struct TVolumeQuery::TState {
  QString Root;
  TAsker Ask;  // set before the thread starts, then read by it alone

  std::mutex Lock;
  bool Done = false;     // guarded by Lock: the asking thread has answered
  TVolumeAnswer Answer;  // guarded by Lock

  // GUI thread only.
  TDone Callback;
  bool Cancelled = false;
  bool Delivered = false;
};

namespace {

// Answers reach the GUI thread through this receiver. It lives as a child of
// the application object; the gate outlives everything (it is never freed),
// so an asking thread that comes back at any time, even while the program
// ends, finds either a live receiver or none.
struct TGate {
  std::mutex Lock;
  QObject* Receiver = nullptr;  // guarded by Lock
};

TGate& gate() {
  static TGate* const g = new TGate;
  return *g;
}

class TReceiver : public QObject {
 public:
  ~TReceiver() override {
    std::lock_guard lock(gate().Lock);
    if (gate().Receiver == this) gate().Receiver = nullptr;
  }
};

// The receiver, made on first use. GUI thread.
QObject* receiver() {
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) return nullptr;
  std::lock_guard lock(gate().Lock);
  if (!gate().Receiver) {
    auto* r = new TReceiver;
    r->setParent(app);
    gate().Receiver = r;
  }
  return gate().Receiver;
}

void deliver(const std::shared_ptr<TVolumeQuery::TState>& state) {
  if (state->Cancelled || !state->Callback) return;
  TVolumeAnswer answer;
  {
    std::lock_guard lock(state->Lock);
    if (!state->Done) return;
    answer = state->Answer;
  }
  state->Delivered = true;
  // The callback may cancel the query (and so free itself): keep it alive.
  const TVolumeQuery::TDone callback = state->Callback;
  callback(answer);
}

void timedOut(const std::shared_ptr<TVolumeQuery::TState>& state, int ms) {
  if (state->Cancelled || state->Delivered) return;
  {
    std::lock_guard lock(state->Lock);
    if (state->Done) return;  // the answer is on its way
  }
  toolkit::logLine(
      QStringLiteral("Volume \"") + state->Root +
      QStringLiteral("\" did not answer within %1 s; its sizes are left out").arg(ms / 1000.0));
  if (!state->Callback) return;
  const TVolumeQuery::TDone callback = state->Callback;
  callback(TVolumeAnswer());
}

}  // namespace

TVolumeQuery::TVolumeQuery(std::shared_ptr<TState> State) : vqState(std::move(State)) {}

TVolumeQuery::~TVolumeQuery() {
  Cancel();
}

void TVolumeQuery::Cancel() {
  vqState->Cancelled = true;
  vqState->Callback = nullptr;
}

const QString& TVolumeQuery::Root() const {
  return vqState->Root;
}

TVolumeQuery::TAsker& TVolumeQuery::Asker() {
  static TAsker asker = [](const QString& root) { return AskVolume(root); };
  return asker;
}

TVolumeAnswer TVolumeQuery::AskVolume(const QString& Root) {
  TVolumeAnswer answer;
  answer.Answered = true;
  answer.FileSystem = FileSystemName(Root);
  quint64 total = 0, free = 0;
  answer.Ready = VolumeSpace(Root, total, free);
  answer.Total = total;
  answer.FreeToUser = free;
  return answer;
}

std::unique_ptr<TVolumeQuery> TVolumeQuery::Start(const QString& Root, TDone Done, int TimeoutMs) {
  auto state = std::make_shared<TState>();
  state->Root = Root;
  state->Ask = Asker();
  state->Callback = std::move(Done);
  std::unique_ptr<TVolumeQuery> query(new TVolumeQuery(state));
  QObject* target = receiver();
  if (!target) {
    // No event loop to hand over to: ask here.
    {
      std::lock_guard lock(state->Lock);
      state->Answer = state->Ask ? state->Ask(Root) : TVolumeAnswer();
      state->Done = true;
    }
    deliver(state);
    return query;
  }
  QTimer::singleShot(std::max(0, TimeoutMs), target,
                     [weak = std::weak_ptr<TState>(state), TimeoutMs] {
                       if (auto s = weak.lock()) timedOut(s, TimeoutMs);
                     });
  std::thread([state] {
    TVolumeAnswer answer;
    try {
      if (state->Ask) answer = state->Ask(state->Root);
      answer.Answered = true;
    } catch (...) {
      answer = TVolumeAnswer();
      answer.Answered = true;  // a failed question is an answer: not ready
    }
    {
      std::lock_guard lock(state->Lock);
      state->Answer = answer;
      state->Done = true;
    }
    std::lock_guard lock(gate().Lock);
    if (gate().Receiver)
      QMetaObject::invokeMethod(
          gate().Receiver, [state] { deliver(state); }, Qt::QueuedConnection);
  }).detach();
  return query;
}

}  // namespace dizad::shell
