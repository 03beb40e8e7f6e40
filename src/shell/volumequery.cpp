#include "shell/volumequery.h"

#include "shell/volume.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <QCoreApplication>
#include <QHash>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace dizad::shell {

struct TVolumeQuery::TState {
  QString Root;
  TAsker Ask;  // set before the thread starts, then read by it alone

  std::mutex Lock;
  bool Done = false;     // guarded by Lock: the asking thread has answered
  TVolumeAnswer Answer;  // guarded by Lock
  // Later queries of the same root that wait for this one's answer instead
  // of asking again. Guarded by Lock; added to only while not Done.
  std::vector<std::weak_ptr<TState>> Followers;

  // GUI thread only.
  TDone Callback;
  bool Cancelled = false;
  bool Delivered = false;
};

namespace {

// The questions on their way, by root: a root that hangs keeps one thread,
// however often it is asked again (each time the overview is shown, each
// time a mount changes). Never freed, so a detached thread may use it at
// any time.
struct TFlights {
  std::mutex Lock;
  QHash<QString, std::weak_ptr<TVolumeQuery::TState>> ByRoot;  // guarded by Lock
};

TFlights& flights() {
  static TFlights* const f = new TFlights;
  return *f;
}

std::atomic<int> questionsAsked{0};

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

int TVolumeQuery::QuestionsAsked() {
  return questionsAsked.load();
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
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    // No event loop to hand over to: ask here.
    {
      std::lock_guard lock(state->Lock);
      state->Answer = state->Ask ? state->Ask(Root) : TVolumeAnswer();
      state->Done = true;
    }
    deliver(state);
    return query;
  }
  QTimer::singleShot(std::max(0, TimeoutMs), app, [weak = std::weak_ptr<TState>(state), TimeoutMs] {
    if (auto s = weak.lock()) timedOut(s, TimeoutMs);
  });
  {
    // A question about this root on its way: wait for its answer.
    std::lock_guard lock(flights().Lock);
    if (std::shared_ptr<TState> flight = flights().ByRoot.value(Root).lock()) {
      std::lock_guard flightLock(flight->Lock);
      if (!flight->Done) {
        flight->Followers.push_back(state);
        return query;
      }
    }
    flights().ByRoot.insert(Root, state);
  }
  ++questionsAsked;
  toolkit::RunDetached(
      [state] {
        TVolumeAnswer answer;
        try {
          if (state->Ask) answer = state->Ask(state->Root);
        } catch (...) {
          answer = TVolumeAnswer();  // a failed question is an answer: not ready
        }
        answer.Answered = true;
        {
          std::lock_guard lock(flights().Lock);
          auto it = flights().ByRoot.find(state->Root);
          if (it != flights().ByRoot.end() && it->lock() == state) flights().ByRoot.erase(it);
        }
        std::vector<std::shared_ptr<TState>> told{state};
        {
          std::lock_guard lock(state->Lock);
          state->Answer = answer;
          state->Done = true;
          for (const std::weak_ptr<TState>& f : state->Followers)
            if (std::shared_ptr<TState> follower = f.lock()) told.push_back(follower);
          state->Followers.clear();
        }
        for (size_t i = 1; i < told.size(); ++i) {
          std::lock_guard lock(told[i]->Lock);
          told[i]->Answer = answer;
          told[i]->Done = true;
        }
        for (const std::shared_ptr<TState>& s : told)
          toolkit::QueueFromDetached([s] { deliver(s); });
      },
      "dizad-volume");
  return query;
}

}  // namespace dizad::shell
