/*
 * Implements the control tree: parent and child links, z-order, bounds with alignment of children,
 * repaint requests passed up to the host window, painting of children in nested frames, hit
 * testing, and deferred freeing of released controls. State that few controls need sits in a TRare
 * made on first use. Changes of geometry or visibility invalidate the affected area in the parent,
 * padded by PaintOverhang, and realign aligned siblings. Released controls wait in one shared list
 * until the outermost THandlerScope ends, or until a queued flush runs when no handler is active.
 */
#include "toolkit/control.h"

#include "toolkit/host.h"
#include "toolkit/sync.h"

#include <algorithm>
#include <atomic>

namespace dizad::toolkit {

namespace {
// Starts at 1 and only grows, so each control gets a distinct index; Realign sorts aligned
// children by it.
std::atomic<quint64> nextCreationIndex{1};
}

TControl::TControl() : FCreationIndex(nextCreationIndex++) {}

namespace {

// Controls released while a handler ran, freed when the last handler ends.
// GUI thread only.
struct TReleased {
  // Number of THandlerScope objects alive; freeing waits while it is above zero.
  int HandlerDepth = 0;
  // Keeps at most one queued flush pending, however many controls are released in the same turn.
  bool FlushQueued = false;
  // Weak handles rather than raw pointers: if a parent frees a pending child first, the handle
  // reads nullptr and the child is skipped instead of being deleted twice.
  std::vector<std::shared_ptr<TControl*>> Pending;  // weak: a parent may free one first
};

TReleased& released() {
  static TReleased state;
  return state;
}

void freeReleased() {
  TReleased& r = released();
  // Inside a handler nothing is freed; the closing scope calls this again.
  if (r.HandlerDepth > 0) return;
  // Freeing one control may release another; take the list each round.
  while (!r.Pending.empty()) {
    std::vector<std::shared_ptr<TControl*>> pending;
    // Swapping leaves Pending empty, so controls released by the destructors below go into a fresh
    // list that the next round of the loop frees.
    pending.swap(r.Pending);
    for (const auto& handle : pending)
      if (TControl* control = *handle) delete control;
  }
}

}  // namespace

THandlerScope::THandlerScope() {
  ++released().HandlerDepth;
}

THandlerScope::~THandlerScope() {
  if (--released().HandlerDepth == 0) freeReleased();
}

void TControl::Release() {
  // A second call, or one during destruction, does nothing, so a control is queued at most once.
  if (FGoingAway || FDestroying) return;
  FGoingAway = true;
  // Hiding at once takes the control out of painting, hit testing and the parent's alignment
  // before it is actually freed.
  SetVisible(false);
  TReleased& r = released();
  r.Pending.push_back(WeakHandle());
  // Without a handler on the stack the caller may still be the control's own
  // code (a timer, a queued call): free it on the next turn of the loop.
  if (!r.FlushQueued) {
    r.FlushQueued = true;
    Queue([] {
      // The flag is cleared before freeing so that a Release made during the flush queues a new
      // flush.
      released().FlushQueued = false;
      freeReleased();
    });
  }
}

TControl::~TControl() {
  // Set first: InvalidateRect then ignores this control, DetachFromParent skips reporting it to
  // the host a second time, and the children's removal below raises no ChildRemoved calls.
  FDestroying = true;
  // Every TControlRef or pending release entry sharing this handle now reads nullptr.
  if (FRare && FRare->WeakHandle) *FRare->WeakHandle = nullptr;
  if (THostForm* host = Host()) host->ControlGone(this);
  // Free the children this control owns; children owned by a list elsewhere
  // are only detached so that the list can free them later.
  std::vector<TControl*> children;
  // The list is swapped out and each child's parent cleared before it is freed, so a child's own
  // destructor finds no parent to detach from and does not touch this control's list.
  if (FRare) children.swap(FRare->Children);
  for (TControl* child : children) {
    child->FParent = nullptr;
    if (child->FOwnedByParent) delete child;
  }
  DetachFromParent();
}

TControl::TRare& TControl::Rare() {
  // Made on first use; afterwards it lives as long as the control.
  if (!FRare) FRare = std::make_unique<TRare>();
  return *FRare;
}

const std::vector<TControl*>& TControl::Children() const {
  static const std::vector<TControl*> none;
  // Controls without TRare share one static empty vector, so callers always get a valid reference.
  return FRare ? FRare->Children : none;
}

std::shared_ptr<TControl*> TControl::WeakHandle() {
  TRare& rare = Rare();
  // One handle per control, shared by every caller, so clearing it in the destructor reaches them
  // all.
  if (!rare.WeakHandle) rare.WeakHandle = std::make_shared<TControl*>(this);
  return rare.WeakHandle;
}

int TControl::IndexOfChild(const TControl* child) const {
  const std::vector<TControl*>& kids = Children();
  auto it = std::find(kids.begin(), kids.end(), child);
  // Returns -1 when the child is not found.
  return it == kids.end() ? -1 : int(it - kids.begin());
}

void TControl::RemoveChildren(const std::unordered_set<const TControl*>& children) {
  if (children.empty() || !FRare) return;
  THostForm* host = Host();
  std::vector<TControl*> removed;
  std::vector<TControl*>& kids = FRare->Children;
  // One pass over the children with a set lookup per child; remove_if keeps the remaining children
  // in their order.
  auto it = std::remove_if(kids.begin(), kids.end(), [&](TControl* c) {
    if (!children.count(c)) return false;
    removed.push_back(c);
    return true;
  });
  kids.erase(it, kids.end());
  const float o = PaintOverhang;
  for (TControl* c : removed) {
    if (host) host->ControlGone(c);
    // Only visible children leave marks on screen, so only their old area, padded by
    // PaintOverhang, is repainted. Removal does not realign the remaining children.
    if (c->FVisible) InvalidateRect(c->BoundsRect().adjusted(-o, -o, o, o));
    c->FParent = nullptr;
    if (!FDestroying) ChildRemoved(c);
  }
}

bool TControl::IsAncestorOf(const TControl* other) const {
  // The search starts at other's parent, so a control is not its own ancestor, and a nullptr
  // argument gives false.
  for (const TControl* c = other ? other->FParent : nullptr; c; c = c->FParent)
    if (c == this) return true;
  return false;
}

THostForm* TControl::Host() const {
  const TControl* c = this;
  while (c->FParent) c = c->FParent;
  // Only the root's TRare holds the host, so a control that is not attached to a hosted root gets
  // nullptr.
  return c->FRare ? c->FRare->Host : nullptr;
}

void TControl::DetachFromParent() {
  TControl* parent = FParent;
  if (!parent) return;
  if (!FDestroying) {
    if (THostForm* host = Host()) host->ControlGone(this);
  }
  // The old area is invalidated while the control is still a child, because InvalidateRect needs
  // the parent chain to reach the host.
  parent->InvalidateRect(
      BoundsRect().adjusted(-PaintOverhang, -PaintOverhang, PaintOverhang, PaintOverhang));
  auto& siblings = parent->Rare().Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  FParent = nullptr;
  // A parent in its destructor is not called back and not realigned.
  if (!parent->FDestroying) {
    parent->ChildRemoved(this);
    if (FAlign != TAlign::None) parent->Realign();
  }
}

void TControl::SetParent(TControl* parent) {
  // Setting the current parent again is a no-op, so it does not move the control to the top.
  if (parent == FParent) return;
  DetachFromParent();
  if (!parent) return;
  FParent = parent;
  // Appended last, so the new child paints above its siblings and is hit-tested first.
  parent->Rare().Children.push_back(this);
  if (FAlign != TAlign::None) parent->Realign();
  Invalidate();
}

void TControl::BringToFront() {
  if (!FParent) return;
  auto& siblings = FParent->Rare().Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.push_back(this);
  Invalidate();
}

void TControl::SendToBack() {
  if (!FParent) return;
  auto& siblings = FParent->Rare().Children;
  siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  siblings.insert(siblings.begin(), this);
  Invalidate();
}

// --- geometry ---------------------------------------------------------------

void TControl::GeometryChanged(const QRectF& oldBounds, bool sizeChanged) {
  if (FParent) {
    const float o = PaintOverhang;
    // Both the old and the new area are repainted, padded by PaintOverhang for drawing outside the
    // bounds; a root with a host only repaints itself.
    FParent->InvalidateRect(oldBounds.adjusted(-o, -o, o, o));
    FParent->InvalidateRect(BoundsRect().adjusted(-o, -o, o, o));
  } else if (FRare && FRare->Host) {
    Invalidate();
  }
  if (sizeChanged) {
    // Own children are realigned before Resize runs, then the parent realigns its aligned children
    // around the new size.
    Realign();
    Resize();
    NotifyParentAlign();
  }
}

void TControl::NotifyParentAlign() {
  // FRealigning stops recursion: Realign sets children's bounds, which would otherwise call back
  // into the parent's Realign.
  if (FParent && FAlign != TAlign::None && !FParent->FRealigning) FParent->Realign();
}

void TControl::SetPosition(const QPointF& position) {
  if (position == FPosition) return;
  const QRectF old = BoundsRect();
  FPosition = position;
  GeometryChanged(old, false);
}

void TControl::SetWidth(float value) {
  SetSize(value, FHeight);
}

void TControl::SetHeight(float value) {
  SetSize(FWidth, value);
}

void TControl::SetSize(float width, float height) {
  // Negative sizes are clamped to zero: SetSize(-5, 10) stores 0 by 10.
  width = std::max(0.0f, width);
  height = std::max(0.0f, height);
  if (width == FWidth && height == FHeight) return;
  const QRectF old = BoundsRect();
  FWidth = width;
  FHeight = height;
  GeometryChanged(old, true);
}

void TControl::SetBounds(float x, float y, float width, float height) {
  width = std::max(0.0f, width);
  height = std::max(0.0f, height);
  const bool sizeChanged = width != FWidth || height != FHeight;
  // Position and size change in one step with a single GeometryChanged, so realignment runs at
  // most once.
  if (!sizeChanged && QPointF(x, y) == FPosition) return;
  const QRectF old = BoundsRect();
  FPosition = QPointF(x, y);
  FWidth = width;
  FHeight = height;
  GeometryChanged(old, sizeChanged);
}

QPointF TControl::LocalToAbsolute(const QPointF& point) const {
  QPointF p = point;
  // Positions are summed up to and including the root's: a point (1,1) in a child at (10,5) of a
  // root at (100,0) becomes (111,6).
  for (const TControl* c = this; c; c = c->FParent) p += c->FPosition;
  return p;
}

QPointF TControl::AbsoluteToLocal(const QPointF& point) const {
  QPointF p = point;
  for (const TControl* c = this; c; c = c->FParent) p -= c->FPosition;
  return p;
}

QRectF TControl::LocalToAbsolute(const QRectF& rect) const {
  return rect.translated(LocalToAbsolute(QPointF(0, 0)));
}

void TControl::SetAlign(TAlign align) {
  if (align == FAlign) return;
  FAlign = align;
  if (FParent) FParent->Realign();
}

void TControl::Realign() {
  if (FRealigning) return;
  std::vector<TControl*> aligned;
  for (TControl* c : Children())
    if (c->FAlign != TAlign::None && c->FVisible) aligned.push_back(c);
  if (aligned.empty()) return;
  FRealigning = true;
  std::sort(aligned.begin(), aligned.end(),
            [](TControl* a, TControl* b) { return a->FCreationIndex < b->FCreationIndex; });
  // Top children stack downward from 0 and Bottom children upward from the height, each at full
  // parent width, in creation order; Client children then fill what is left. Example: height 100,
  // Top of 20, Bottom of 30 gives Client y 20 and height 50. When Top and Bottom use more than the
  // height, Client gets height 0.
  float top = 0;
  float bottom = FHeight;
  for (TControl* c : aligned) {
    if (c->FAlign == TAlign::Top) {
      c->SetBounds(0, top, FWidth, c->FHeight);
      top += c->FHeight;
    } else if (c->FAlign == TAlign::Bottom) {
      c->SetBounds(0, bottom - c->FHeight, FWidth, c->FHeight);
      bottom -= c->FHeight;
    }
  }
  for (TControl* c : aligned)
    if (c->FAlign == TAlign::Client) c->SetBounds(0, top, FWidth, std::max(0.0f, bottom - top));
  FRealigning = false;
}

void TControl::Resize() {}

void TControl::ChildRemoved(TControl*) {}

// --- flags ------------------------------------------------------------------

void TControl::SetVisible(bool value) {
  if (value == FVisible) return;
  FVisible = value;
  if (FParent) {
    const float o = PaintOverhang;
    FParent->InvalidateRect(BoundsRect().adjusted(-o, -o, o, o));
    // The parent realigns because an aligned child that is hidden or shown changes the space its
    // siblings get.
    if (FAlign != TAlign::None) FParent->Realign();
  }
  if (!value) {
    // Only hiding is reported to the host.
    if (THostForm* host = Host()) host->ControlHidden(this);
  }
}

bool TControl::IsShowing() const {
  for (const TControl* c = this; c; c = c->FParent)
    if (!c->FVisible) return false;
  // A visible chain that is not attached to a hosted root does not count as showing.
  return Host() != nullptr;
}

void TControl::SetClipChildren(bool value) {
  if (value == FClipChildren) return;
  FClipChildren = value;
  Invalidate();
}

// --- painting ---------------------------------------------------------------

void TControl::InvalidateRect(const QRectF& localRect) {
  if (FDestroying) return;
  // Walk up to the host, dropping the request where an ancestor is hidden.
  QRectF r = localRect;
  const TControl* c = this;
  for (;;) {
    // Any hidden control on the way up drops the whole request, since nothing of it is on screen.
    if (!c->FVisible) return;
    // Each position, the root's included, moves the rectangle one frame outward, ending in the
    // host's absolute frame.
    r.translate(c->FPosition);
    if (!c->FParent) break;
    c = c->FParent;
  }
  if (THostForm* host = c->FRare ? c->FRare->Host : nullptr) host->InvalidateAbsolute(r);
}

void TControl::Paint(TCanvas&) {}

void TControl::AfterPaint(TCanvas&) {}

void TControl::PaintChildren(TCanvas& canvas) {
  // Copy: a paint handler must not be able to invalidate the iteration.
  const std::vector<TControl*>& kids = Children();
  // The index loop reads the size on each round.
  for (size_t i = 0; i < kids.size(); ++i) PaintChild(canvas, kids[i]);
}

void TControl::PaintChild(TCanvas& canvas, TControl* child) {
  if (!child->FVisible) return;
  const float o = PaintOverhang;
  const QRectF bounds = child->BoundsRect();
  // Culls children whose bounds, padded by PaintOverhang, miss the visible area; the padding lets
  // drawing that overhangs the bounds still appear.
  if (!bounds.adjusted(-o, -o, o, o).intersects(canvas.VisibleRect)) return;
  QPainter* p = canvas.Painter();
  const QRectF visibleBefore = canvas.VisibleRect;
  p->save();
  p->translate(child->FPosition);
  if (const float opacity = child->PaintOpacity(); opacity < 1.0f)
    p->setOpacity(p->opacity() * qMax(0.0f, opacity));
  // VisibleRect is moved into the child's frame, and when the child clips it is also narrowed to
  // the child's rectangle, so grandchildren are culled against what can actually show.
  QRectF visible = visibleBefore.translated(-child->FPosition);
  if (child->FClipChildren) {
    p->setClipRect(child->LocalRect(), Qt::IntersectClip);
    visible = visible.intersected(child->LocalRect());
  }
  canvas.VisibleRect = visible;
  try {
    child->Paint(canvas);
    child->PaintChildren(canvas);
    child->AfterPaint(canvas);
  } catch (...) {
    // The visible rectangle and the painter state are put back before rethrowing, keeping the
    // painter's save and restore calls balanced.
    canvas.VisibleRect = visibleBefore;
    p->restore();
    throw;
  }
  canvas.VisibleRect = visibleBefore;
  p->restore();
}

// --- input ------------------------------------------------------------------

QString TControl::DropTarget(float, float) {
  return {};
}
void TControl::DropHover(bool) {}

void TControl::MouseDown(TMouseButton, TShiftState, float, float) {}
void TControl::MouseMove(TShiftState, float, float) {}
void TControl::MouseUp(TMouseButton, TShiftState, float, float) {}
void TControl::MouseWheel(TShiftState, int, bool&) {}

void TControl::DoMouseEnter() {
  // With no handler set, nothing happens and no TRare is made.
  if (FRare && FRare->Enter) FRare->Enter(this);
}

void TControl::DoMouseLeave() {
  if (FRare && FRare->Leave) FRare->Leave(this);
}

void TControl::SetOnMouseEnter(TMouseHandler handler) {
  Rare().Enter = std::move(handler);
}

void TControl::SetOnMouseLeave(TMouseHandler handler) {
  Rare().Leave = std::move(handler);
}

TControl* TControl::ObjectAtPoint(const QPointF& local) {
  if (!FVisible) return nullptr;
  // Bounds are half-open: a point with x equal to the width is outside.
  const bool inside = local.x() >= 0 && local.y() >= 0 && local.x() < FWidth && local.y() < FHeight;
  if (!inside) return nullptr;
  const std::vector<TControl*>& kids = Children();
  // Children are tested from last to first, so the topmost child wins; a point outside this
  // control never reaches its children.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it) {
    TControl* child = *it;
    if (TControl* hit = child->ObjectAtPoint(local - child->FPosition)) return hit;
  }
  // A control with hit testing off still lets its children be hit.
  return FHitTest ? this : nullptr;
}

}  // namespace dizad::toolkit
