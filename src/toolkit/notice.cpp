/*
 * Routes notices through one static state: ShowNotice logs the text, records it in a capped
 * history and gets it to the GUI thread. There, deliver hands it to the sink or parks it in
 * Waiting. SetNoticeSink later passes Waiting to a newly assigned sink.
 */
#include "toolkit/notice.h"

#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <QMutex>
#include <QMutexLocker>
#include <deque>

namespace dizad::toolkit {

namespace {

constexpr size_t keptNotices = 100;

struct TNoticeState {
  QMutex Lock;
  std::deque<TNotice> History;  // guarded by Lock
  // Notices raised while no sink was assigned; guarded by Lock.
  std::deque<TNotice> Waiting;
  std::function<void(const TNotice&)> Sink;  // GUI thread only
};

TNoticeState& state() {
  static TNoticeState s;
  return s;
}

// Runs only on the GUI thread, so Sink is read without the lock.
void deliver(const TNotice& Notice) {
  TNoticeState& s = state();
  if (s.Sink) {
    s.Sink(Notice);
    return;
  }
  QMutexLocker lock(&s.Lock);
  s.Waiting.push_back(Notice);
  // Only the 100 newest wait; the 101st pushes out the oldest.
  if (s.Waiting.size() > keptNotices) s.Waiting.pop_front();
}

}  // namespace

void ShowNotice(const QString& Text, TNoticeKind Kind) {
  logLine(Text);
  const TNotice notice{Text, Kind};
  {
    TNoticeState& s = state();
    QMutexLocker lock(&s.Lock);
    s.History.push_back(notice);
    if (s.History.size() > keptNotices) s.History.pop_front();
  }
  if (IsGuiThread())
    deliver(notice);
  else
    QueueFromDetached([notice] { deliver(notice); });
}

void SetNoticeSink(std::function<void(const TNotice&)> Sink) {
  TNoticeState& s = state();
  s.Sink = std::move(Sink);
  if (!s.Sink) return;
  std::deque<TNotice> waiting;
  {
    QMutexLocker lock(&s.Lock);
    // The lock is released before the sink runs, because a sink that raises a notice takes the
    // same non-recursive lock in ShowNotice.
    waiting.swap(s.Waiting);
  }
  for (const TNotice& n : waiting) s.Sink(n);
}

QStringList NoticeHistory() {
  TNoticeState& s = state();
  QMutexLocker lock(&s.Lock);
  QStringList texts;
  for (const TNotice& n : s.History) texts << n.Text;
  return texts;
}

}  // namespace dizad::toolkit
