/*
 * Implements an owning list of smart controls whose every operation is serialised by a recursive
 * mutex, and the base smart control's hover, repaint and named-list behaviour. TControlList keeps
 * raw pointers in a vector and copies its size into an atomic counter after each change. It
 * deletes the controls it holds when they are deleted, cleared or the list is destroyed, while
 * Extract hands one back alive. TSmartCtrl sends each pointer move through ControlNotify to find
 * the deepest smart child under the pointer. It compares that child with the remembered Active
 * child and calls Item_Leave and Item_Enter, which set the child's hover state and repaint it.
 */
#include "controls/smartctrl.h"

#include "toolkit/errors.h"
#include "toolkit/rounding.h"

#include <algorithm>
#include <cmath>

namespace dizad::controls {

// --- TControlList ---------------------------------------------------------------

TControlList::TControlList() = default;

// Destroying the list deletes every control it still holds, through Clear.
TControlList::~TControlList() {
  Clear();
}

// Marks the control as not owned by its parent before storing it, so the list frees it; Extract
// undoes this mark. The count is published after the push, still under the lock.
void TControlList::AddControl(TSmartCtrl* control) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  control->SetOwnedByParent(false);
  FItems.push_back(control);
  FCount.store(int(FItems.size()), std::memory_order_release);
}

// Bounds-checked read under the lock; the returned pointer stays owned by the list.
TSmartCtrl* TControlList::GetControl(int IDX) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (IDX < 0 || IDX >= int(FItems.size()))
    throw toolkit::EListError(QStringLiteral("List index out of bounds (%1)").arg(IDX));
  return FItems[size_t(IDX)];
}

void TControlList::ShrinkToFit() {
  std::lock_guard lock(FLock);
  FItems.shrink_to_fit();
}

// Swaps the vector out and zeroes the count before deleting, so the list is already empty while
// the destructors run. The mutex is recursive, so a destructor that calls into this list on the
// same thread does not deadlock.
void TControlList::Clear() {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  std::vector<TSmartCtrl*> items;
  items.swap(FItems);
  FCount.store(0, std::memory_order_release);
  for (TSmartCtrl* c : items) delete c;
}

// Erases the pointer before deleting the control, so the list never holds a freed pointer.
void TControlList::Delete(int Index) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (Index < 0 || Index >= int(FItems.size()))
    throw toolkit::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  TSmartCtrl* c = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  FCount.store(int(FItems.size()), std::memory_order_release);
  delete c;
}

// Unlike Delete, marks the control as owned by its parent again and returns it alive.
TSmartCtrl* TControlList::Extract(int Index) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  if (Index < 0 || Index >= int(FItems.size()))
    throw toolkit::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
  TSmartCtrl* c = FItems[size_t(Index)];
  FItems.erase(FItems.begin() + Index);
  FCount.store(int(FItems.size()), std::memory_order_release);
  c->SetOwnedByParent(true);
  return c;
}

// Both indices must be valid for the current size. Inserting at To after erasing at From leaves
// the control at index To of the final list. Example: A B C D with Move(0, 2) erases A, giving B C
// D, then inserts at 2, giving B C A D. The size does not change, so FCount is not written.
void TControlList::Move(int From, int To) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  const int n = int(FItems.size());
  for (int index : {From, To})
    if (index < 0 || index >= n)
      throw toolkit::EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
  TSmartCtrl* c = FItems[size_t(From)];
  FItems.erase(FItems.begin() + From);
  FItems.insert(FItems.begin() + To, c);
}

// The remove_if predicate collects each matching pointer as it removes it. Those controls are
// deleted only after the lock is released, so their destructors run outside the list's lock.
// Pointers in Controls that the list does not hold are ignored.
void TControlList::DeleteControls(const std::unordered_set<const TSmartCtrl*>& Controls) {
  std::vector<TSmartCtrl*> gone;
  {
    std::lock_guard<std::recursive_mutex> lock(FLock);
    auto it = std::remove_if(FItems.begin(), FItems.end(), [&](TSmartCtrl* c) {
      if (!Controls.count(c)) return false;
      gone.push_back(c);
      return true;
    });
    FItems.erase(it, FItems.end());
    FCount.store(int(FItems.size()), std::memory_order_release);
  }
  for (TSmartCtrl* c : gone) delete c;
}

// Linear scan in list order; Control is left untouched when nothing matches.
bool TControlList::FindControl(const QString& ControlID, TSmartCtrl*& Control) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  for (TSmartCtrl* c : FItems) {
    if (c->ControlID() == ControlID) {
      Control = c;
      return true;
    }
  }
  return false;
}

// Returns -1 when the control is not held.
int TControlList::IndexOf(const TSmartCtrl* control) const {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto it = std::find(FItems.begin(), FItems.end(), control);
  return it == FItems.end() ? -1 : int(it - FItems.begin());
}

// --- TSmartCtrl --------------------------------------------------------------------

TSmartCtrl::TSmartCtrl() = default;

// Clears the named lists in the destructor body, so the controls they own are deleted here, before
// the members and the base are destroyed.
TSmartCtrl::~TSmartCtrl() {
  if (scExtras) scExtras->Lists.clear();
}

// Creates the extras on first call. Read-only paths check scExtras instead, so reading never
// allocates.
TSmartCtrl::TSmartExtras& TSmartCtrl::Extras() {
  if (!scExtras) scExtras = std::make_unique<TSmartExtras>();
  return *scExtras;
}

// Passes the toolkit's enter notice on to the virtual MouseEnter with this as sender, so the hot
// state is set by the same path used for hovered children.
void TSmartCtrl::DoMouseEnter() {
  TControl::DoMouseEnter();
  MouseEnter(this);
}

void TSmartCtrl::DoMouseLeave() {
  TControl::DoMouseLeave();
  MouseLeave(this);
}

// Sets the hot state and repaints; an override replaces both steps unless it calls the base.
void TSmartCtrl::MouseEnter(TControl*) {
  scState = scHot;
  Repaint();
}

void TSmartCtrl::MouseLeave(TControl*) {
  scState = scNormal;
  Repaint();
}

void TSmartCtrl::MouseDouble(TMouseButton, TShiftState, float, float) {}

// Example: a 100.5 by 20.5 control measures 100 by 20, since halves round to even.
QPoint TSmartCtrl::MeasureControl(int, int) {
  return QPoint(toolkit::roundHalfEven(Width()), toolkit::roundHalfEven(Height()));
}

// Example: a measured size of (120, 40) with maxima (100, 50) gives (100, 40).
QPoint TSmartCtrl::MeasureControl(int DesWidth, int DesHeight, int MaxWidth, int MaxHeight) {
  const QPoint p = MeasureControl(DesWidth, DesHeight);
  return QPoint(std::min(p.x(), MaxWidth), std::min(p.y(), MaxHeight));
}

void TSmartCtrl::ThreadedProc() {}

// scRepainting stays true while InvalidateRect runs, so a Repaint reached from inside it returns
// at once. The catch resets the flag before rethrowing; otherwise one exception would block every
// later repaint.
void TSmartCtrl::Repaint() {
  if (scRepainting) return;
  scRepainting = true;
  try {
    InvalidateRect(QRectF(0, 0, Width(), Height()));
  } catch (...) {
    scRepainting = false;
    throw;
  }
  scRepainting = false;
}

// A double click arrives as a press with ssDouble set. MouseDouble runs after the base handler and
// before the repaint.
void TSmartCtrl::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TControl::MouseDown(Button, Shift, X, Y);
  if (Shift & toolkit::ssDouble) MouseDouble(Button, Shift, X, Y);
  Repaint();
}

// Extras are touched only when a child was found or extras already exist, so moves over controls
// that never had a hovered child allocate nothing. ActiveTry records the latest hit on every move.
// When the hit differs from Active, the old child gets a leave and the new one an enter, each only
// if its HitTest is true. Active is updated either way. Example: moving from child A to child B
// calls Item_Leave(A), then Item_Enter(B); moving from B to empty space calls Item_Leave(B) and
// sets Active to nullptr.
void TSmartCtrl::MouseMove(TShiftState Shift, float X, float Y) {
  TControl::MouseMove(Shift, X, Y);
  TSmartCtrl* found = nullptr;
  ControlNotify(found, X, Y);
  if (!found && !scExtras) return;
  TSmartExtras& extras = Extras();
  extras.ActiveTry = found;
  TSmartCtrl* active = extras.Active.get();
  if (found == active) return;
  if (active && active->HitTest()) Item_Leave(active, X, Y);
  if (found && found->HitTest()) Item_Enter(found, X, Y);
  extras.Active = found;
}

void TSmartCtrl::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TControl::MouseUp(Button, Shift, X, Y);
  Repaint();
}

void TSmartCtrl::SetVisible(bool Value) {
  TControl::SetVisible(Value);
}

// The comparison is exact, so a value that differs by any amount reaches the base setter.
void TSmartCtrl::SetWidth(float Value) {
  if (Value != Width()) TControl::SetWidth(Value);
}

void TSmartCtrl::SetHeight(float Value) {
  if (Value != Height()) TControl::SetHeight(Value);
}

// X and Y are in the frame of CTRL's parent, like Position. Both edges count as inside, so a point
// on the shared edge of two touching children goes to the one ControlNotify meets first.
bool TSmartCtrl::PointInControl(const TControl* CTRL, float X, float Y) {
  const QPointF p = CTRL->Position();
  return p.x() <= X && X <= p.x() + CTRL->Width() && p.y() <= Y && Y <= p.y() + CTRL->Height();
}

// Walks the children in Children() order and takes the first smart child that contains the point.
// It then recurses with the point moved into that child's frame. A deeper hit found by the
// recursion stands; otherwise the child itself is reported. Example: a child at (10, 20) and a
// point at (15, 25) recurse with (5, 5).
bool TSmartCtrl::ControlNotify(TSmartCtrl*& SmartCtrl, float X, float Y) {
  SmartCtrl = nullptr;
  // With scNotifyChildren false, nothing below this control is ever hovered through it.
  if (!scNotifyChildren) return false;
  for (TControl* child : Children()) {
    // Plain toolkit controls (column texts, edit fields) are never hovered.
    auto* smart = dynamic_cast<TSmartCtrl*>(child);
    if (!smart || !PointInControl(smart, X, Y)) continue;
    const QPointF pos = smart->Position();
    if (smart->ControlNotify(SmartCtrl, X - float(pos.x()), Y - float(pos.y()))) return true;
    SmartCtrl = smart;
    return true;
  }
  SmartCtrl = nullptr;
  return false;
}

// The hovering parent passes itself as Sender; X and Y are not used.
void TSmartCtrl::Item_Enter(TSmartCtrl* SmartCtrl, float, float) {
  if (SmartCtrl) SmartCtrl->MouseEnter(this);
}

void TSmartCtrl::Item_Leave(TSmartCtrl* SmartCtrl, float, float) {
  if (SmartCtrl) SmartCtrl->MouseLeave(this);
}

void TSmartCtrl::On_Enter(TSmartCtrl*, float, float) {
  Repaint();
}

void TSmartCtrl::On_Leave(TSmartCtrl*, float, float) {
  Repaint();
}

// The lambda also matches any descendant of the removed child, since a grandchild may be the one
// held. References are cleared without calling MouseLeave, so the departing child keeps whatever
// scState it had.
void TSmartCtrl::ChildRemoved(TControl* child) {
  TControl::ChildRemoved(child);
  // Forget a hovered child that leaves us, without telling it.
  auto forgets = [child](TSmartCtrl* held) {
    return held && (held == child || child->IsAncestorOf(held));
  };
  if (!scExtras) return;
  if (forgets(scExtras->Active.get())) scExtras->Active = nullptr;
  if (forgets(scExtras->ActiveTry.get())) scExtras->ActiveTry = nullptr;
}

// Returns an existing list whose ID matches exactly (case-sensitive) rather than making a second
// one. Otherwise it appends a new empty list owned by the extras.
TControlList* TSmartCtrl::ListAdd(const QString& ListID) {
  auto& lists = Extras().Lists;
  for (auto& l : lists)
    if (l->clID == ListID) return l.get();
  lists.push_back(std::make_unique<TControlList>());
  lists.back()->clID = ListID;
  return lists.back().get();
}

// Erasing the unique_ptr destroys the list, which deletes every control in it. Returns false when
// there are no extras or no list has the ID.
bool TSmartCtrl::ListRemove(const QString& ListID) {
  if (!scExtras) return false;
  auto& lists = scExtras->Lists;
  for (auto it = lists.begin(); it != lists.end(); ++it) {
    if ((*it)->clID == ListID) {
      lists.erase(it);
      return true;
    }
  }
  return false;
}

// Creates the named list if needed, then hands Control to it; the same pointer is returned.
TSmartCtrl* TSmartCtrl::ControlAdd(TSmartCtrl* Control, const QString& ListID) {
  ListAdd(ListID)->AddControl(Control);
  return Control;
}

// Searches the named lists in creation order and reports the first one that holds Control. List is
// left unchanged when none does.
bool TSmartCtrl::ControlFind(TSmartCtrl* Control, TControlList*& List) const {
  if (!scExtras) return false;
  for (const auto& l : scExtras->Lists) {
    if (l->IndexOf(Control) >= 0) {
      List = l.get();
      return true;
    }
  }
  return false;
}

}  // namespace dizad::controls
