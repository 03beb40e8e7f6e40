#include "app/starttrace.h"

#include <time.h>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cstdio>

namespace dizad::app {

namespace {

class TFirstPaintWatch : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && !stDone) {
      stDone = true;
      // The paint is on screen once the event that carries it returned.
      QTimer::singleShot(0, this, [this] {
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(stderr, "dizad: first paint at %.6f\n", now.tv_sec + now.tv_nsec / 1e9);
        std::fflush(stderr);
        deleteLater();
      });
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  bool stDone = false;
};

}  // namespace

void traceFirstPaint(QWidget* window) {
  if (qEnvironmentVariableIntValue("DIZAD_TRACE_START") != 1 || !window) return;
  window->installEventFilter(new TFirstPaintWatch(window));
}

}  // namespace dizad::app
