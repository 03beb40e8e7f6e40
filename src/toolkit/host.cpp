#include "toolkit/host.h"

#include <QGuiApplication>

#include "toolkit/application.h"
#include "toolkit/editfield.h"
#include "toolkit/rounding.h"

#include <QCursor>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>

namespace dizad::toolkit {

qreal highestScreenRatio() {
  return qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
}

namespace {
// Errors from our handlers are reported here, before they could unwind
// through Qt's own event code (which is not written to be unwound).
template <typename F>
void guarded(F&& handler) {
  try {
    handler();
  } catch (...) {
    HandleException(std::current_exception());
  }
}
}  // namespace

TShiftState shiftStateOf(Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
  TShiftState s = 0;
  if (modifiers & Qt::ShiftModifier) s |= ssShift;
  if (modifiers & Qt::AltModifier) s |= ssAlt;
  if (modifiers & Qt::ControlModifier) s |= ssCtrl;
  if (buttons & Qt::LeftButton) s |= ssLeft;
  if (buttons & Qt::RightButton) s |= ssRight;
  if (buttons & Qt::MiddleButton) s |= ssMiddle;
  return s;
}

TMouseButton mouseButtonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::RightButton:
      return TMouseButton::Right;
    case Qt::MiddleButton:
      return TMouseButton::Middle;
    default:
      return TMouseButton::Left;
  }
}

TNavigation navigationOfKey(int key, Qt::KeyboardModifiers modifiers) {
  if (key == Qt::Key_Back) return TNavigation::Back;
  if (key == Qt::Key_Forward) return TNavigation::Forward;
  if ((modifiers & ~Qt::KeypadModifier) != Qt::AltModifier) return TNavigation::None;
  if (key == Qt::Key_Left) return TNavigation::Back;
  if (key == Qt::Key_Right) return TNavigation::Forward;
  return TNavigation::None;
}

TNavigation navigationOfButton(Qt::MouseButton button) {
  if (button == Qt::BackButton) return TNavigation::Back;
  if (button == Qt::ForwardButton) return TNavigation::Forward;
  return TNavigation::None;
}

namespace {
// The buttons the tree handles; others (side buttons, extra buttons) must
// not reach it as a left click.
bool isTreeButton(Qt::MouseButton button) {
  return button == Qt::LeftButton || button == Qt::RightButton || button == Qt::MiddleButton;
}
}  // namespace

THostForm::THostForm(QWidget* parent) : QWidget(parent), FRoot(std::make_unique<TFormRoot>()) {
  FRoot->Rare().Host = this;
  FRoot->SetHitTest(false);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAcceptDrops(true);
}

THostForm::~THostForm() {
  DestroyTree();
}

void THostForm::SetClientSize(int width, int height) {
  resize(width, height);
  if (FRoot) FRoot->SetSize(float(width), float(height));
}

void THostForm::DestroyTree() {
  FHover = nullptr;
  FCapture = nullptr;
  if (FRoot) {
    FRoot.reset();
  }
}

// --- window operations ---------------------------------------------------------

void THostForm::SetMaximized(bool maximized) {
  if (maximized)
    showMaximized();
  else
    showNormal();
}

bool THostForm::IsMaximized() const {
  return windowState() & Qt::WindowMaximized;
}

void THostForm::StartSystemMove() {
  QWindow* w = windowHandle();
  if (w && w->startSystemMove()) return;
  // The window manager refused: follow the pointer by hand until release.
  FManualEdges = {};
  FManualMove = true;
  FManualStartCursor = DragStartCursor();
  FManualStartGeometry = geometry();
}

void THostForm::StartSystemResize(Qt::Edges edges) {
  QWindow* w = windowHandle();
  if (w && w->startSystemResize(edges)) return;
  FManualMove = false;
  FManualEdges = edges;
  FManualStartCursor = DragStartCursor();
  FManualStartGeometry = geometry();
}

QPoint THostForm::DragStartCursor() const {
  // A busy program may see the first move of a drag late, or merged with
  // the ones after it: measured from the press, the window still travels
  // the whole way the pointer did.
  return FLeftPressed ? FLeftPressCursor : QCursor::pos();
}

bool THostForm::FollowManualDrag(QMouseEvent* event) {
  if (!FManualMove && !FManualEdges) return false;
  if (!(event->buttons() & Qt::LeftButton)) {
    FManualMove = false;
    FManualEdges = {};
    return false;
  }
  const QPoint delta = event->globalPosition().toPoint() - FManualStartCursor;
  QRect g = FManualStartGeometry;
  if (FManualMove) {
    g.translate(delta);
  } else {
    const QSize least = minimumSize().expandedTo(minimumSizeHint()).expandedTo(QSize(200, 120));
    // QRect's right and bottom are the last pixel inside: a width of
    // least spans left .. left + least - 1.
    if (FManualEdges & Qt::LeftEdge)
      g.setLeft(std::min(g.left() + delta.x(), g.right() - least.width() + 1));
    if (FManualEdges & Qt::RightEdge)
      g.setRight(std::max(g.right() + delta.x(), g.left() + least.width() - 1));
    if (FManualEdges & Qt::TopEdge)
      g.setTop(std::min(g.top() + delta.y(), g.bottom() - least.height() + 1));
    if (FManualEdges & Qt::BottomEdge)
      g.setBottom(std::max(g.bottom() + delta.y(), g.top() + least.height() - 1));
  }
  setGeometry(g);
  return true;
}

void THostForm::SetResizeBand(int units) {
  FResizeBand = std::max(0, units);
  if (FResizeBand == 0) ShowEdgeCursor({});
}

Qt::Edges THostForm::EdgesAt(const QPointF& pos) const {
  Qt::Edges edges;
  if (FResizeBand <= 0 || (windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
    return edges;
  const double band = FResizeBand, corner = 3.0 * FResizeBand;
  const double x = pos.x(), y = pos.y(), w = width(), h = height();
  if (x < 0 || y < 0 || x >= w || y >= h) return edges;
  const bool left = x < band, right = x >= w - band, top = y < band, bottom = y >= h - band;
  if (!(left || right || top || bottom)) return edges;
  // Near a corner either band takes both edges: a one-unit corner would be
  // hard to hit.
  if (left || ((top || bottom) && x < corner)) edges |= Qt::LeftEdge;
  if (right || ((top || bottom) && x >= w - corner)) edges |= Qt::RightEdge;
  if (top || ((left || right) && y < corner)) edges |= Qt::TopEdge;
  if (bottom || ((left || right) && y >= h - corner)) edges |= Qt::BottomEdge;
  return edges;
}

void THostForm::ShowEdgeCursor(Qt::Edges edges) {
  if (edges == FCursorEdges) return;
  FCursorEdges = edges;
  const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
  const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
  if (!horizontal && !vertical) {
    unsetCursor();
  } else if (horizontal && vertical) {
    const bool falling =
        (edges & Qt::LeftEdge) ? bool(edges & Qt::TopEdge) : bool(edges & Qt::BottomEdge);
    setCursor(falling ? Qt::SizeFDiagCursor : Qt::SizeBDiagCursor);
  } else {
    setCursor(horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor);
  }
}

void THostForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange) ShowEdgeCursor({});
}

void THostForm::ApplyRoundRegion(int ellipseWidth, int ellipseHeight) {
  QPainterPath path;
  path.addRoundedRect(QRectF(0, 0, width(), height()), ellipseWidth / 2.0, ellipseHeight / 2.0);
  setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// --- painting --------------------------------------------------------------------

void THostForm::InvalidateAbsolute(const QRectF& rect) {
  const QRect r = rect.toAlignedRect().adjusted(-1, -1, 1, 1);
  if (r.intersects(this->rect())) update(r);
}

void THostForm::PaintTree(QPainter& painter, const QRectF& dirty) {
  if (!FRoot) return;
  TCanvas canvas(&painter);
  canvas.VisibleRect = dirty;
  painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform |
                         QPainter::TextAntialiasing);
  FRoot->Paint(canvas);
  FRoot->PaintChildren(canvas);
  FRoot->AfterPaint(canvas);
}

void THostForm::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.setClipRegion(event->region());
  guarded([&] { PaintTree(painter, QRectF(event->rect())); });
  ScheduleEditSync();
}

bool THostForm::event(QEvent* event) {
  // Moving to a screen of another ratio: pictures are picked by the ratio
  // the canvas reports, so one full repaint brings every one to the new
  // resolution (Qt repaints too, but only where it thinks it must).
  if (event->type() == QEvent::ScreenChangeInternal) update();
  // Every handler of the tree runs inside this call; controls released
  // meanwhile are freed once the outermost one has returned.
  THandlerScope handler;
  return QWidget::event(event);
}

QImage THostForm::RenderToImage(const QRect& dirty, qreal ratio) {
  if (!(ratio > 0 && ratio <= 16)) ratio = 1;
  const QSize pixels(std::max(1, roundHalfEven(width() * ratio)),
                     std::max(1, roundHalfEven(height() * ratio)));
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const QRect r = dirty.isNull() ? rect() : dirty;
  painter.setClipRect(r);
  PaintTree(painter, QRectF(r));
  painter.end();
  return image;
}

void THostForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  guarded([&] {
    if (FRoot) FRoot->SetSize(float(width()), float(height()));
  });
  ScheduleEditSync();
}

// --- input ---------------------------------------------------------------------------

void THostForm::UpdateHover(TControl* target) {
  if (target == FHover) return;
  TControl* old = FHover;
  FHover = target;
  if (old) {
    old->FIsMouseOver = false;
    old->DoMouseLeave();
  }
  // The leave handler may have freed or hidden the new target.
  if (target && FHover == target) {
    target->FIsMouseOver = true;
    target->DoMouseEnter();
  }
}

void THostForm::Navigate(TNavigation step) {
  // Copied: the handler may replace or clear the event it runs from.
  const std::function<void()> handler =
      step == TNavigation::Back ? OnNavigateBack
                                : (step == TNavigation::Forward ? OnNavigateForward : nullptr);
  if (handler) handler();
}

bool THostForm::EditFocused() const {
  return std::any_of(FEdits.begin(), FEdits.end(),
                     [](const TEditField* edit) { return edit->IsFocused(); });
}

void THostForm::keyPressEvent(QKeyEvent* event) {
  const TNavigation step = navigationOfKey(event->key(), event->modifiers());
  if (step != TNavigation::None) {
    event->accept();
    guarded([&] { Navigate(step); });
    return;
  }
  // A key an entry passed on (Up, Down, Escape in a one-line field) is
  // still the entry's: it must not move the folder behind it.
  bool used = false;
  if (OnKeyPress && !EditFocused()) {
    // Copied: the handler may replace or clear the event it runs from.
    const std::function<bool(QKeyEvent*)> handler = OnKeyPress;
    guarded([&] { used = handler(event); });
  }
  if (used)
    event->accept();
  else
    QWidget::keyPressEvent(event);
}

void THostForm::Press(QMouseEvent* event, bool isDouble) {
  if (!FRoot) return;
  // A quick second press of a side button arrives as a double click: it is
  // one more step.
  if (const TNavigation step = navigationOfButton(event->button()); step != TNavigation::None) {
    Navigate(step);
    return;
  }
  if (!isTreeButton(event->button())) return;
  if (event->button() == Qt::LeftButton) {
    FLeftPressed = true;
    FLeftPressCursor = event->globalPosition().toPoint();
  }
  const QPointF pos = event->position();
  // The window's edges belong to the window: a left press there resizes it
  // (the second press of a double click does nothing).
  if (const Qt::Edges edges = EdgesAt(pos); edges && !FCapture) {
    if (event->button() == Qt::LeftButton && !isDouble) StartSystemResize(edges);
    if (event->button() == Qt::LeftButton) return;
  }
  TControl* target = FRoot->ObjectAtPoint(pos);
  UpdateHover(target);
  if (!target || FHover != target) return;
  TShiftState shift = shiftStateOf(event->modifiers(), event->buttons());
  if (isDouble) shift |= ssDouble;
  if (target->AutoCapture()) FCapture = target;
  const QPointF local = target->AbsoluteToLocal(pos);
  target->MouseDown(mouseButtonOf(event->button()), shift, float(local.x()), float(local.y()));
}

void THostForm::mousePressEvent(QMouseEvent* event) {
  guarded([&] { Press(event, false); });
}

void THostForm::mouseDoubleClickEvent(QMouseEvent* event) {
  guarded([&] { Press(event, true); });
}

void THostForm::mouseMoveEvent(QMouseEvent* event) {
  guarded([&] { MouseMoveImpl(event); });
}

void THostForm::MouseMoveImpl(QMouseEvent* event) {
  if (!FRoot || FollowManualDrag(event)) return;
  const QPointF pos = event->position();
  if (event->buttons() == Qt::NoButton) ShowEdgeCursor(EdgesAt(pos));
  const TShiftState shift = shiftStateOf(event->modifiers(), event->buttons());
  if (FCapture) {
    const QPointF local = FCapture->AbsoluteToLocal(pos);
    FCapture->MouseMove(shift, float(local.x()), float(local.y()));
  } else {
    TControl* target = FRoot->ObjectAtPoint(pos);
    UpdateHover(target);
    if (target && FHover == target) {
      const QPointF local = target->AbsoluteToLocal(pos);
      target->MouseMove(shift, float(local.x()), float(local.y()));
    }
  }
  // A handler that started a manual move or resize: the window takes this
  // move already, which may be the only one of a quick drag.
  if (FRoot) FollowManualDrag(event);
}

void THostForm::mouseReleaseEvent(QMouseEvent* event) {
  guarded([&] { MouseReleaseImpl(event); });
}

void THostForm::MouseReleaseImpl(QMouseEvent* event) {
  if (!isTreeButton(event->button())) return;
  if (event->button() == Qt::LeftButton) FLeftPressed = false;
  FManualMove = false;
  FManualEdges = {};
  if (!FRoot) return;
  const QPointF pos = event->position();
  TControl* target = FCapture ? FCapture : FRoot->ObjectAtPoint(pos);
  if (event->buttons() == Qt::NoButton) FCapture = nullptr;
  const TShiftState shift = shiftStateOf(event->modifiers(), event->buttons());
  if (target) {
    const QPointF local = target->AbsoluteToLocal(pos);
    target->MouseUp(mouseButtonOf(event->button()), shift, float(local.x()), float(local.y()));
  }
  if (!FCapture && FRoot) UpdateHover(FRoot->ObjectAtPoint(pos));
}

void THostForm::wheelEvent(QWheelEvent* event) {
  event->accept();
  guarded([&] { WheelImpl(event); });
}

void THostForm::WheelImpl(QWheelEvent* event) {
  if (!FRoot) return;
  const TShiftState shift = shiftStateOf(event->modifiers(), event->buttons());
  const int delta =
      event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  bool handled = false;
  for (TControl* c = FRoot->ObjectAtPoint(event->position()); c && !handled; c = c->Parent())
    c->MouseWheel(shift, delta, handled);
}

void THostForm::leaveEvent(QEvent* event) {
  QWidget::leaveEvent(event);
  guarded([&] {
    if (!FCapture) UpdateHover(nullptr);
    ShowEdgeCursor({});
  });
}

void THostForm::dragEnterEvent(QDragEnterEvent* event) {
  guarded([&] { DragOver(event); });
}

void THostForm::dragMoveEvent(QDragMoveEvent* event) {
  guarded([&] { DragOver(event); });
}

void THostForm::dragLeaveEvent(QDragLeaveEvent* event) {
  event->accept();
  guarded([&] { SetDropControl(nullptr, {}); });
}

void THostForm::dropEvent(QDropEvent* event) {
  guarded([&] {
    DragOver(event);
    const QString target = FDropTarget;
    SetDropControl(nullptr, {});
    if (target.isEmpty() || !event->isAccepted() || !OnDropFiles) return;
    const QList<QUrl> urls = event->mimeData()->urls();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    OnDropFiles(urls, target, modifiers);
  });
}

void THostForm::DragOver(QDropEvent* event) {
  event->ignore();
  TControl* control = nullptr;
  QString target;
  if (FRoot && OnDropFiles && event->mimeData() && event->mimeData()->hasUrls()) {
    const QPointF pos = event->position();
    for (TControl* c = FRoot->ObjectAtPoint(pos); c; c = c->Parent()) {
      const QPointF local = c->AbsoluteToLocal(pos);
      target = c->DropTarget(float(local.x()), float(local.y()));
      if (!target.isEmpty()) {
        control = c;
        break;
      }
    }
  }
  SetDropControl(control, target);
  if (!control) return;
  // Copy as far as the source knows, so it deletes nothing; moving is ours.
  if (event->possibleActions() & Qt::CopyAction)
    event->setDropAction(Qt::CopyAction);
  else
    event->setDropAction(event->proposedAction());
  event->accept();
}

void THostForm::SetDropControl(TControl* control, const QString& target) {
  FDropTarget = control ? target : QString();
  if (control == FDropControl) return;
  TControl* old = FDropControl;
  FDropControl = control;
  if (old) old->DropHover(false);
  if (FDropControl) FDropControl->DropHover(true);
}

void THostForm::ReleaseCapture() {
  FCapture = nullptr;
}

void THostForm::ControlGone(TControl* control) {
  auto within = [control](TControl* c) { return c == control || control->IsAncestorOf(c); };
  if (FHover && within(FHover)) {
    FHover->FIsMouseOver = false;
    FHover = nullptr;
  }
  if (FCapture && within(FCapture)) FCapture = nullptr;
  if (FDropControl && within(FDropControl)) FDropControl = nullptr;
}

void THostForm::ControlHidden(TControl* control) {
  auto within = [control](TControl* c) { return c == control || control->IsAncestorOf(c); };
  if (FCapture && within(FCapture)) FCapture = nullptr;
  if (FHover && within(FHover)) UpdateHover(nullptr);
  if (FDropControl && within(FDropControl)) SetDropControl(nullptr, {});
  ScheduleEditSync();
}

// --- edit fields -------------------------------------------------------------------------

void THostForm::RegisterEdit(TEditField* edit) {
  if (std::find(FEdits.begin(), FEdits.end(), edit) == FEdits.end()) FEdits.push_back(edit);
  ScheduleEditSync();
}

void THostForm::UnregisterEdit(TEditField* edit) {
  FEdits.erase(std::remove(FEdits.begin(), FEdits.end(), edit), FEdits.end());
}

void THostForm::ScheduleEditSync() {
  if (FEdits.empty() || FEditSyncQueued) return;
  FEditSyncQueued = true;
  QTimer::singleShot(0, this, [this] {
    FEditSyncQueued = false;
    SyncEdits();
  });
}

void THostForm::SyncEdits() {
  const std::vector<TEditField*> edits = FEdits;
  for (TEditField* e : edits) e->SyncWidget();
}

}  // namespace dizad::toolkit
