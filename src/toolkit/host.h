#pragma once
// THostForm: the one native window that hosts a control tree. It paints the
// tree with QPainter (only the invalidated region), turns Qt input into the
// tree's pointer events (topmost visible hit-testable control, enter/leave,
// capture while a button is held, wheel bubbling), and offers the window
// operations of a borderless main window (rounded region, maximise/normal,
// system move and resize). The window's back and forward input (the mouse's
// side buttons, Alt+Left/Right, the keyboard's Back and Forward keys) does not
// reach the tree: it raises OnNavigateBack / OnNavigateForward for the owner
// to step through whatever history it keeps. GUI thread only.
//
// Layout is in logical units throughout; the window paints into Qt's backing
// store at its screen's device pixel ratio (1, 1.25, 1.5, 2 ...), and every
// canvas it hands out reports that ratio so pictures are made to match.

#include "toolkit/control.h"

#include <QList>
#include <QString>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

namespace dizad::toolkit {

class TEditField;

// The root of a host's tree: it always covers the whole client area.
class TFormRoot : public TControl {};

// The highest device pixel ratio among the screens (1 without any). Pictures
// made once for the whole program, such as file icons, are made at it, so
// they stay sharp on whichever screen the window moves to.
qreal highestScreenRatio();

// A step through a history that the window's input asks for.
enum class TNavigation { None, Back, Forward };

// Which step a key with these modifiers asks for: Alt+Left and the Back key
// go back, Alt+Right and the Forward key forward (keypad arrows too).
TNavigation navigationOfKey(int key, Qt::KeyboardModifiers modifiers);
// Which step a mouse button asks for: the back and forward side buttons
// (X buttons 8 and 9).
TNavigation navigationOfButton(Qt::MouseButton button);

class THostForm : public QWidget {
 public:
  explicit THostForm(QWidget* parent = nullptr);
  ~THostForm() override;

  // The root control; parent the window's controls to it.
  TControl* Root() const { return FRoot.get(); }

  // Resizes the window and lays out the tree at once, also before the window
  // is shown (Qt delivers a hidden widget's resize event only at show time).
  void SetClientSize(int width, int height);

  // Frees the whole tree now (before a subclass's own members go away).
  void DestroyTree();

  // Window operations.
  void SetMaximized(bool maximized);
  bool IsMaximized() const;
  void StartSystemMove();
  void StartSystemResize(Qt::Edges edges);
  // A band this many units wide along the window's edges resizes the window:
  // over it the pointer shows the matching resize cursor, and a left press
  // on it starts a resize (the tree does not see that press). Near a corner
  // (three bands along either edge) the two edges resize together. Not
  // while the window is maximised or full screen. 0, the default, for none.
  void SetResizeBand(int units);
  int ResizeBand() const { return FResizeBand; }
  // The edges whose band holds pos (window coordinates); none without a band
  // or while the window is maximised or full screen.
  Qt::Edges EdgesAt(const QPointF& pos) const;
  // Gives the window a rounded-rectangle region from (0, 0) to (width,
  // height) whose corner ellipses are ellipseWidth x ellipseHeight.
  void ApplyRoundRegion(int ellipseWidth, int ellipseHeight);

  // The control the pointer is over (toolkit enter/leave), and the control
  // that holds the pointer capture.
  TControl* HoverControl() const { return FHover; }
  TControl* CaptureControl() const { return FCapture; }
  void ReleaseCapture();

  // Called by the tree.
  void InvalidateAbsolute(const QRectF& rect);
  void ControlGone(TControl* control);    // removed from the tree or freed
  void ControlHidden(TControl* control);  // made invisible
  void RegisterEdit(TEditField* edit);
  void UnregisterEdit(TEditField* edit);
  // Brings every edit field's native widget in step with its control.
  void SyncEdits();

  // Paints the tree into an image of the window's size (for snapshots); with
  // a dirty rectangle, only what a repaint of that rectangle would paint.
  // At a ratio other than 1 the image has the logical size x ratio in pixels
  // (rounded) and carries that ratio, as a screen of that ratio would show
  // it; the dirty rectangle stays logical.
  QImage RenderToImage(const QRect& dirty = QRect(), qreal ratio = 1.0);

  // Raised by the back and forward input (see navigationOfKey and
  // navigationOfButton); the tree sees none of these presses.
  std::function<void()> OnNavigateBack;
  std::function<void()> OnNavigateForward;
  // The window's keyboard target: every other key press that no text field
  // has (a key a field ignores, such as Up in a one-line entry, does not
  // come here either). Returns whether the key was used.
  std::function<bool(QKeyEvent* Event)> OnKeyPress;
  // Whether one of the window's text fields has the keyboard focus.
  bool EditFocused() const;

  // Files dragged over the window land where the control under the pointer
  // (or its nearest parent) names a folder (TControl::DropTarget), which
  // shows itself as the target meanwhile. Without a handler the window takes
  // no drops. The source program is always told the files were copied, so it
  // never deletes anything because of us; the handler decides and does.
  std::function<void(const QList<QUrl>& Urls, const QString& Target,
                     Qt::KeyboardModifiers Modifiers)>
      OnDropFiles;
  // The control shown as the drop target now, and its folder (for tests).
  TControl* DropControl() const { return FDropControl; }
  const QString& DropTargetPath() const { return FDropTarget; }

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dragLeaveEvent(QDragLeaveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void PaintTree(QPainter& painter, const QRectF& dirty);
  void Press(QMouseEvent* event, bool isDouble);
  void MouseMoveImpl(QMouseEvent* event);
  void MouseReleaseImpl(QMouseEvent* event);
  void WheelImpl(QWheelEvent* event);
  void UpdateHover(TControl* target);
  void Navigate(TNavigation step);
  // Finds the drop target under pos, shows it, and answers the drag.
  void DragOver(QDropEvent* event);
  void SetDropControl(TControl* control, const QString& target);
  void ScheduleEditSync();
  // Shows the resize cursor for edges (the normal one for none).
  void ShowEdgeCursor(Qt::Edges edges);
  // Moves or resizes the window by hand when the window manager refused a
  // system move or resize; true while such a drag is going on.
  bool FollowManualDrag(QMouseEvent* event);
  // Where a manual move or resize measures from: the left press that is
  // still held, else the pointer now.
  QPoint DragStartCursor() const;

  std::unique_ptr<TFormRoot> FRoot;
  TControl* FHover = nullptr;    // cleared before the control goes away
  TControl* FCapture = nullptr;  // cleared before the control goes away
  std::vector<TEditField*> FEdits;
  bool FEditSyncQueued = false;
  bool FManualMove = false;
  Qt::Edges FManualEdges;
  QPoint FManualStartCursor;
  QRect FManualStartGeometry;
  bool FLeftPressed = false;  // between a left press on the tree and its release
  QPoint FLeftPressCursor;    // global position of that press
  int FResizeBand = 0;
  Qt::Edges FCursorEdges;            // the edges whose resize cursor shows
  TControl* FDropControl = nullptr;  // cleared before the control goes away
  QString FDropTarget;
};

TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons);
TMouseButton mouseButtonOf(Qt::MouseButton button);

}  // namespace dizad::toolkit
