#pragma once
// Pointer input sent to a host window the way Qt delivers it, for the tests
// that drive the control tree through the real host (no window manager
// needed: the events go straight to the widget).

#include <QApplication>
#include <QMouseEvent>
#include <QPointF>
#include <QWheelEvent>
#include <QWidget>

namespace dizad::test {

inline void sendMouse(QWidget* w, QEvent::Type type, QPointF pos,
                      Qt::MouseButton button = Qt::NoButton,
                      Qt::MouseButtons buttons = Qt::NoButton) {
  QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
inline void pressAt(QWidget* w, QPointF pos) {
  sendMouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton);
}
inline void releaseAt(QWidget* w, QPointF pos) {
  sendMouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton);
}
inline void moveTo(QWidget* w, QPointF pos, Qt::MouseButtons buttons = Qt::NoButton) {
  sendMouse(w, QEvent::MouseMove, pos, Qt::NoButton, buttons);
}
// One wheel notch is 120; negative turns towards the user.
inline void wheelAt(QWidget* w, QPointF pos, int deltaY) {
  QWheelEvent e(pos, w->mapToGlobal(pos), {}, {0, deltaY}, Qt::NoButton, Qt::NoModifier,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

}  // namespace dizad::test
