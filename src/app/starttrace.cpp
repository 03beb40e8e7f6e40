#include "app/starttrace.h"

#include <time.h>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace dizad::app {

namespace {

// Owned by the window (a child object), so it goes with it.
class TFirstPaintWatch : public QObject {
 public:
  TFirstPaintWatch(QWidget* window, std::function<void()> work)
      : QObject(window), stWork(std::move(work)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !stDone) {
      stDone = true;
      watched->removeEventFilter(this);
      // The paint is on screen once the event that carries it returned.
      QTimer::singleShot(0, this, [this] {
        const std::function<void()> work = std::move(stWork);
        deleteLater();
        work();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> stWork;
  bool stDone = false;
};

}  // namespace

void afterFirstPaint(QWidget* window, std::function<void()> Work) {
  if (!window || !Work) return;
  window->installEventFilter(new TFirstPaintWatch(window, std::move(Work)));
}

void traceFirstPaint(QWidget* window) {
  if (qEnvironmentVariableIntValue("DIZAD_TRACE_START") != 1) return;
  afterFirstPaint(window, [] {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::fprintf(stderr, "dizad: first paint at %.6f\n", double(now.tv_sec) + now.tv_nsec / 1e9);
    std::fflush(stderr);
  });
}

}  // namespace dizad::app
