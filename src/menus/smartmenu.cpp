/*
 * Drives the side menu: a panel on the right edge of its parent that holds a stack of pages, shows
 * only the top page, and has a header caption plus a back button once more than one page is
 * stacked. Each page keeps its groups in a clipped scroll area and stacks them from the scroll
 * offset downward; each group stacks its visible entries under a 25-pixel header. PopUp pushes a
 * page and runs its Execute, removing the page again if that throws or the page is destroyed, and
 * GoBack pops. The mouse wheel starts a timer-driven glide that slows each step. While open, an
 * application-wide event filter closes the menu on any press inside the host window but outside
 * the menu.
 */
#include "menus/smartmenu.h"

#include "controls/skindraw.h"
#include "toolkit/errors.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/rounding.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <algorithm>

namespace dizad::menus {

// --- TScrollArea -------------------------------------------------------------------

TScrollArea::TScrollArea() {
  // Groups scrolled above or below the visible band are cut at the scroll area's edges.
  SetClipChildren(true);
}

// --- TMenuGroup --------------------------------------------------------------------

TMenuGroup::TMenuGroup() {
  // A default caption; pages set their own through mgCaption.Text, as the settings page does.
  mgCaption.Text = QStringLiteral("Recent:");
  mgCaption.Font = controls::uiFont(14, true);
  mgCaption.Color = 0xFFFFFFFF;
  mgCaption.VerticalAlign = toolkit::TTextAlign::Center;
  mgCaption.HorizontalAlign = toolkit::TTextAlign::Leading;
  mgCaption.TopLeft = QPointF(5, 5);
  mgCaption.MaxSize = QSizeF(200, 25);
  SetSize(100, 30);
}

TMenuGroup::~TMenuGroup() = default;

void TMenuGroup::Resize() {
  // Arranging again on every resize keeps the entries as wide as the group.
  TSmartCtrl::Resize();
  Arrange();
}

void TMenuGroup::AddEntry(controls::TSmartCtrl* Entry) {
  // The order of mgItemsList is the order on screen.
  mgItemsList.AddControl(Entry);
  Entry->SetParent(this);
}

int TMenuGroup::VisibleCount() const {
  int count = 0;
  for (int i = 0; i < mgItemsList.Count(); ++i)
    if (mgItemsList.GetControl(i)->Visible()) ++count;
  return count;
}

void TMenuGroup::Arrange() {
  const float w = Width();
  mgHeaderRect = QRectF(0, 0, w, 25);
  mgCaption.TopLeft = QPointF(mgHeaderRect.left() + 8, mgHeaderRect.top());
  // The caption width is the group width less 16, capped at 200: a group 150 wide gives 134.
  mgCaption.MaxSize = QSizeF(std::min(200.0f, std::max(0.0f, w - 16)), 25);
  if (mgItemsList.Count() == 0) return;
  // Hidden entries (filtered out) take no space: the next one moves up.
  controls::TSmartCtrl* last = nullptr;
  for (int i = 0; i < mgItemsList.Count(); ++i) {
    controls::TSmartCtrl* entry = mgItemsList.GetControl(i);
    if (!entry->Visible()) continue;
    // With mgEntryHeight 34 the visible entries sit at y 30, 67 and 104. Every x comes out as 0,
    // because the first entry's x is 0 and each later entry copies it.
    const float y =
        last ? float(last->Position().y() + last->Height() + 3) : float(mgHeaderRect.bottom() + 5);
    const float x = last ? float(last->Position().x()) : 0.0f;
    entry->SetBounds(x, y, w, mgEntryHeight);
    last = entry;
  }
  // With nothing left to show the group keeps its height, so the page does
  // not jump while the user types a search that matches nothing.
  if (last) SetHeight(float(last->Position().y() + last->Height() + 5));
}

void TMenuGroup::Paint(controls::TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  controls::drawSkin(canvas, QStringLiteral("SmartMenu"), QStringLiteral("SmartMenu.group.header"),
                     mgHeaderRect);
  mgCaption.RenderLayout(canvas);
}

// --- TMenuHolder -------------------------------------------------------------------

TMenuHolder::TMenuHolder() {
  mhScrollArea = new TScrollArea;
  // Pages put their groups inside this area, never directly on the page.
  mhScrollArea->SetParent(this);
  mhGlideTimer.SetInterval(GlideInterval);
  // Each tick takes one step, and GlideStep switches the timer off when the glide ends.
  mhGlideTimer.OnTimer = [this] { GlideStep(); };
}

TMenuHolder::~TMenuHolder() {
  // Stopping the timer first means no glide step can run on a page that is being destroyed.
  mhGlideTimer.SetEnabled(false);
  // The groups go before the scroll area they lie in.
  mhGroupsList.Clear();
}

void TMenuHolder::Resize() {
  TSmartCtrl::Resize();
}

void TMenuHolder::SetScrollArea() {
  // Leaves 20 pixels on the left and 10 on the right: a page 300 wide gets an area 270 wide.
  mhScrollArea->SetBounds(20, 0, std::max(0.0f, Width() - 20 - 10), std::max(0.0f, Height()));
}

void TMenuHolder::Arrange() {
  SetScrollArea();
  TMenuGroup* previous = nullptr;
  for (int i = 0; i < mhGroupsList.Count(); ++i) {
    auto* group = static_cast<TMenuGroup*>(mhGroupsList.GetControl(i));
    // A hidden group takes no room.
    if (!group->Visible()) continue;
    const float y =
        previous ? float(previous->Position().y() + previous->Height()) : float(-mhScrollPos);
    group->SetPosition(0, y);
    group->SetWidth(mhScrollArea->Width());
    group->Arrange();
    previous = group;
  }
  // This is the content bottom without scrolling, less the visible height. For example, groups
  // ending at 400 with the offset at 0 and an area 300 high give 100. With no visible group the
  // old maximum stays.
  if (previous)
    mhScrollMax = toolkit::roundHalfEven(previous->Height() + previous->Position().y() +
                                         mhScrollPos - mhScrollArea->Height());
}

void TMenuHolder::Execute(const TMenuRequest& Request) {
  mhRequest = Request;
  // Subclasses call this first. It records the request and leaves CMD as the only parameter.
  mhParamString.Clear();
  mhParamString.SetParam(QStringLiteral("CMD"), Request.Path);
}

bool TMenuHolder::GroupFind(const QString& GroupID, TMenuGroup*& MenuGroup, bool DoCreate) {
  // The first group with a matching ID wins.
  for (int i = 0; i < mhGroupsList.Count(); ++i) {
    auto* group = static_cast<TMenuGroup*>(mhGroupsList.GetControl(i));
    if (group->mgID == GroupID) {
      MenuGroup = group;
      return true;
    }
  }
  if (!DoCreate) return false;
  // A new group is appended at the end but not parented; the caller must put it into the scroll
  // area.
  auto* group = new TMenuGroup;
  group->mgID = GroupID;
  mhGroupsList.AddControl(group);
  MenuGroup = group;
  return true;
}

void TMenuHolder::GroupMove(TMenuGroup* MenuGroup, int Index) {
  const int from = mhGroupsList.IndexOf(MenuGroup);
  if (from < 0) return;
  // The target index is clamped: index 10 with 3 groups moves the group to the end, at index 2. A
  // group not in the list is ignored.
  mhGroupsList.Move(from, std::clamp(Index, 0, mhGroupsList.Count() - 1));
}

void TMenuHolder::MouseDown(controls::TMouseButton, controls::TShiftState, float, float) {
  // A press on the page between entries does nothing.
}

void TMenuHolder::MouseWheel(controls::TShiftState Shift, int WheelDelta, bool& Handled) {
  TSmartCtrl::MouseWheel(Shift, WheelDelta, Handled);
  // The wheel is always swallowed, so it never reaches controls behind the page.
  Handled = true;
  if (WheelDelta == 0) return;
  // A negative delta scrolls the content up (the offset grows); a positive one scrolls back toward
  // the top.
  mhScrollDir = WheelDelta;
  // When everything fits, the page is pinned at the top and any glide is stopped.
  if (mhScrollMax <= 0) {
    mhGlideTimer.SetEnabled(false);
    mhScrollPos = 0;
    Arrange();
    Repaint();
    return;
  }
  // A notch during a glide starts it afresh in the new direction.
  mhScrollTemp = 10;
  GlideStep();
}

void TMenuHolder::GlideStep() {
  bool more;
  if (mhScrollDir < 0) {
    // From a fresh notch the steps are 20, 18, down to 4, so one notch moves 108 pixels unless a
    // bound is reached first.
    mhScrollPos += 2 * mhScrollTemp;
    mhScrollTemp = std::max(1, mhScrollTemp - 1);
    // Clamps the offset to the larger of the maximum and the minimum.
    mhScrollPos = std::min(mhScrollPos, std::max(mhScrollMax, mhScrollMin));
    more = mhScrollTemp > 1 && mhScrollPos < mhScrollMax;
  } else {
    mhScrollPos -= 2 * mhScrollTemp;
    // Same 108-pixel glide upward; mhScrollTemp is not floored here, but the glide ends once it
    // reaches 1.
    mhScrollTemp -= 1;
    if (mhScrollPos <= mhScrollMin) mhScrollPos = mhScrollMin;
    more = mhScrollTemp > 1 && mhScrollMin < mhScrollPos;
  }
  Arrange();
  Repaint();
  // The timer repeats at GlideInterval only while more is true.
  mhGlideTimer.SetEnabled(more);
}

// --- TSmartMenu --------------------------------------------------------------------

TSmartMenu::TSmartMenu() : smOutsideWatch(std::make_unique<TOutsideWatch>(this)) {
  smHeaderRect = LocalRect();
  smHeaderText.Text = QStringLiteral("Files");
  smHeaderText.Font = controls::uiFont(14, true);
  smHeaderText.Color = 0xFFFFFFFF;
  smHeaderText.HorizontalAlign = toolkit::TTextAlign::Center;
  smHeaderText.VerticalAlign = toolkit::TTextAlign::Center;
  smHeaderText.TopLeft = QPointF(32, 0);
  smHeaderText.MaxSize = QSizeF(200, 25);
  // The menu stays hidden until the first PopUp, and the back button until a second page is
  // stacked.
  SetVisible(false);
  smBackButton = new controls::TButtonMenuBack;
  smBackButton->bmMenu = this;
  smBackButton->SetParent(this);
  smBackButton->SetVisible(false);
}

TSmartMenu::~TSmartMenu() {
  // Removing the filter first means the application no longer calls into a watcher that is about
  // to be freed.
  if (qApp) qApp->removeEventFilter(smOutsideWatch.get());
  OnOpenChanged.DisconnectAll();
  OnPageOpened.DisconnectAll();
  // The active pointer is cleared before the pages go, so it never points at a freed page.
  smActiveHolder = nullptr;
  smHolderList.Clear();
}

void TSmartMenu::SetOpened(bool Value) {
  SetVisible(Value);
  // Visibility is applied every time, but the filter and OnOpenChanged react only to a real
  // change, so the filter is never installed twice.
  if (Value == smOpened) return;
  smOpened = Value;
  if (qApp) {
    if (Value)
      qApp->installEventFilter(smOutsideWatch.get());
    else
      qApp->removeEventFilter(smOutsideWatch.get());
  }
  OnOpenChanged.Emit(Value);
}

void TSmartMenu::DropAllPages() {
  smActiveHolder = nullptr;
  smActiveHolderIDX = 0;
  while (smHolderList.Count() > 0) smHolderList.Extract(smHolderList.Count() - 1)->Release();
}

TMenuHolder* TSmartMenu::PopUp(TMenuHolderClass HolderClass, const TMenuRequest& Request,
                               bool ClearMenus) {
  if (ClearMenus) DropAllPages();
  // The TControlRef tells whether the previous page still exists when Execute fails.
  toolkit::TControlRef<TMenuHolder> previous(smActiveHolder);
  if (smActiveHolder) smActiveHolder->SetVisible(false);
  TMenuHolder* page = HolderClass();
  page->mhMenu = this;
  page->SetParent(this);
  smHolderList.AddControl(page);
  smActiveHolder = page;
  smActiveHolderIDX = smHolderList.Count() - 1;
  // The menu is sized, opened and laid out before Execute, so the page has its bounds while it
  // fills itself.
  SetWidth(MenuWidth);
  SetOpened(true);
  FollowParent();
  BringToFront();
  Arrange();
  // Execute may close or drop the menu; self is empty if the page was destroyed meanwhile.
  toolkit::TControlRef<TMenuHolder> self(page);
  QString failure;
  try {
    page->Execute(Request);
    OnPageOpened.Emit(page);
  } catch (...) {
    failure = toolkit::exceptionMessage(std::current_exception());
  }
  if (!failure.isEmpty() || !self) {
    // Nothing half-filled stays behind: the stack is as it was before.
    if (self) {
      const int at = smHolderList.IndexOf(page);
      if (at >= 0) smHolderList.Extract(at)->Release();
    }
    smActiveHolder = nullptr;
    // The previous page comes back only if it is still in the stack; otherwise an empty stack
    // closes the menu.
    if (TMenuHolder* back = previous.get(); back && smHolderList.IndexOf(back) >= 0) {
      smActiveHolder = back;
      smActiveHolderIDX = smHolderList.IndexOf(back);
      ShowActive();
    } else if (smHolderList.Count() == 0) {
      Close();
    }
    Arrange();
    toolkit::ShowNotice(QStringLiteral("The menu could not be opened: ") + failure,
                        toolkit::TNoticeKind::Error);
    return nullptr;
  }
  toolkit::logLine(QStringLiteral("Side menu: ") + page->mhCaption);
  // The kind may have named itself while filling: the header follows.
  Arrange();
  page->Arrange();
  page->Activated();
  Repaint();
  return page;
}

void TSmartMenu::ShowActive() {
  if (!smActiveHolder) return;
  smActiveHolder->SetVisible(true);
  smActiveHolder->Arrange();
  smActiveHolder->Activated();
}

void TSmartMenu::GoBack() {
  // The bottom page can never be popped. With three pages at index 2, the top one goes and index 1
  // becomes active; std::min keeps the index inside the shortened list.
  if (smActiveHolderIDX > 0 && smActiveHolder) {
    const int at = smHolderList.IndexOf(smActiveHolder);
    if (at >= 0) smHolderList.Extract(at)->Release();
    smActiveHolderIDX = std::min(smActiveHolderIDX - 1, smHolderList.Count() - 1);
    smActiveHolder = static_cast<TMenuHolder*>(smHolderList.GetControl(smActiveHolderIDX));
    toolkit::logLine(QStringLiteral("Side menu: back to ") + smActiveHolder->mhCaption);
    Arrange();
    ShowActive();
  }
  Arrange();
  Repaint();
}

void TSmartMenu::Close() {
  if (smOpened) toolkit::logLine(QStringLiteral("Side menu closed"));
  // Closing only hides the menu; its pages stay stacked for the next opening.
  SetOpened(false);
  Repaint();
}

void TSmartMenu::FollowParent() {
  TControl* parent = Parent();
  if (!parent) return;
  // Fills the parent's height against its right edge: a parent 1000 wide puts the menu at x = 1000
  // - MenuWidth.
  SetBounds(parent->Width() - MenuWidth, 0, MenuWidth, parent->Height());
}

void TSmartMenu::Resize() {
  TSmartCtrl::Resize();
  Arrange();
}

void TSmartMenu::Arrange() {
  // The header is 38 high, and the active page starts 15 below it, at y 53, taking the rest of the
  // height (never negative).
  smHeaderRect = QRectF(0, 0, Width(), 38);
  smHeaderText.TopLeft = QPointF(smHeaderRect.left() + 50, smHeaderRect.top());
  smHeaderText.MaxSize = QSizeF(std::min(200.0f, std::max(0.0f, Width() - 100)), 38);
  if (smActiveHolder) {
    smHeaderText.Text = smActiveHolder->mhCaption;
    smActiveHolder->SetBounds(0, float(smHeaderRect.bottom() + 15), Width(),
                              std::max(0.0f, Height() - float(smHeaderRect.bottom() + 15)));
  }
  // Its arrow sits high in the button: lowered, it lines up with the caption.
  smBackButton->SetPosition(5, float(smHeaderRect.top() + (smHeaderRect.height() - 28) / 2 + 3));
  smBackButton->SetVisible(smHolderList.Count() > 1);
  smBackButton->BringToFront();
}

void TSmartMenu::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, QStringLiteral("SmartMenu"), QStringLiteral("SmartMenu.Back"),
                     LocalRect());
  controls::drawSkin(canvas, QStringLiteral("SmartMenu"), QStringLiteral("SmartMenu.Header"),
                     smHeaderRect);
  smHeaderText.RenderLayout(canvas);
}

void TSmartMenu::MouseWheel(controls::TShiftState, int, bool& Handled) {
  // Wheel turns and presses on the menu itself are swallowed so they do not reach what lies behind
  // it.
  Handled = true;
}

void TSmartMenu::MouseDown(controls::TMouseButton, controls::TShiftState, float, float) {}

bool TSmartMenu::TOutsideWatch::eventFilter(QObject* Watched, QEvent* Event) {
  // Only presses while the menu is open count, and only on widgets.
  if (Event->type() != QEvent::MouseButtonPress || !FMenu->smOpened || !Watched->isWidgetType())
    return false;
  toolkit::THostForm* host = FMenu->Host();
  auto* widget = static_cast<QWidget*>(Watched);
  // Presses in other top-level windows are ignored, and so are presses on widgets not inside the
  // host form.
  if (!host || (widget != host && !host->isAncestorOf(widget))) return false;
  const QPointF at = host->mapFromGlobal(static_cast<QMouseEvent*>(Event)->globalPosition());
  // The press point is compared with the menu's rectangle in host coordinates. The filter returns
  // false, so the press that closes the menu still reaches the control it landed on.
  if (!FMenu->LocalToAbsolute(FMenu->LocalRect()).contains(at)) FMenu->Close();
  return false;
}

}  // namespace dizad::menus
