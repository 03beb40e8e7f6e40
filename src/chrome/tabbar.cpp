/*
 * Implements the tab bar: its tabs (TTabData), the window's own buttons, and the bar that lays
 * them out and doubles as the window's caption. The explorer's tab events come in through the
 * connections made by connectTabBar, which call TabAdd, TabRemove, TabActivate, TabMove and
 * TabCaptionChanged; presses and hovering on a tab ask Explorer to act, and the explorer's answer
 * returns through those same events. Layout always runs Arrange, then CalculateTabs for the
 * widths, then PlaceTabs for the positions, and waits until MainReady is set. A tab drag runs from
 * TTabData::MouseMove through TabDragBegin, TabDragTo and TabDragEnd, which share tbDragTab and
 * tbDragLeft with PlaceTabs; window actions go through tbWindow and do nothing while it is null.
 */
#include "chrome/tabbar.h"

#include "controls/skindraw.h"
#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/rounding.h"
#include "view/dataholder.h"
#include "view/explorer.h"

#include <algorithm>
#include <cmath>

namespace dizad {

chrome::TTabBar* TabBar = nullptr;
bool MainReady = false;

}  // namespace dizad

namespace dizad::chrome {

namespace {

// The skin group used for every tab-bar element drawn here except the folder icon and the window
// buttons' pictures.
const QString kTabBarGroup = QStringLiteral("TabBar");

// False for a null Holder (the new-tab button) and while Explorer or its HolderManager is missing,
// so callers need no checks of their own.
bool isActiveHolder(const view::TDataHolder* Holder) {
  return Holder && Explorer && Explorer->HolderManager &&
         Explorer->HolderManager->hmActive == Holder;
}

}  // namespace

// --- TTabData -------------------------------------------------------------------------

TTabData::TTabData() {
  tdActivateTimer.SetInterval(ActivateDelay);
  // The hover timer only arms CheckActivate; MouseEnter starts it and MouseLeave stops it.
  tdActivateTimer.OnTimer = [this] { CheckActivate(); };
}

TTabData::~TTabData() {
  // The handler is cleared before the timer is stopped, so a tick already queued cannot call into
  // a tab being destroyed.
  tdActivateTimer.OnTimer = nullptr;
  tdActivateTimer.SetEnabled(false);
  tdDropTimer.OnTimer = nullptr;
  tdDropTimer.SetEnabled(false);
}

TTabBar* TTabData::Bar() const {
  // Null while the tab has no TTabBar parent; each caller checks for it.
  return dynamic_cast<TTabBar*>(Parent());
}

void TTabData::Forget() {
  tdActivateTimer.SetEnabled(false);
  tdDropTimer.SetEnabled(false);
  // With tdHolder null and tdPressed false, MouseDown, MouseMove and CheckActivate all return
  // early, so a removed tab that is still waiting to be freed ignores input.
  tdHolder = nullptr;
  tdPressed = false;
  tdDragging = false;
}

QString TTabData::Caption() const {
  return view::TExplorer::TabCaption(tdHolder);
}

void TTabData::Paint(controls::TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  // The new-tab button draws only its "+" icon, inset 5 units on each side, with no background or
  // caption.
  if (tdType == ttNew) {
    controls::drawSkin(canvas, kTabBarGroup, QStringLiteral("Tab.Icon.New"),
                       QRectF(QPointF(5, 5), QPointF(Width() - 5, Height() - 5)));
    return;
  }
  switch (tdState) {
    case tsNormal:
      controls::drawSkin(canvas, kTabBarGroup, QStringLiteral("Tab.Normal"), LocalRect());
      break;
    case tsHot:
    case tsActive:
      controls::drawSkin(canvas, kTabBarGroup, QStringLiteral("Tab.Hot"), LocalRect());
      break;
    case tsHotActive:
      break;
  }
  controls::drawSkin(canvas, QStringLiteral("Icons:Icon.Folder.16"),
                     QRectF(QPointF(5, 5), QPointF(21, 21)));
  if (!SmartSkin) return;
  // The font follows tdState: tsHotActive, like tsNormal, gets the normal font.
  const QString font = tdState == tsActive ? QStringLiteral("Tab.Active")
                       : tdState == tsHot  ? QStringLiteral("Tab.Hot")
                                           : QStringLiteral("Tab.Normal");
  SmartSkin->AssignFont(kTabBarGroup, font, canvas);
  // Single line: a caption longer than the tab ends in "…".
  canvas.FillText(QRectF(QPointF(25, 4), QPointF(Width() - 30, 20)), Caption(), false, 1.0f,
                  toolkit::TTextAlign::Center, toolkit::TTextAlign::Leading);
}

void TTabData::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                         float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  if (!Explorer) return;
  if (tdType == ttNew) {
    if (Button == controls::TMouseButton::Left) Explorer->TabAdd(core::kQDrivePath, true);
    return;
  }
  if (!tdHolder) return;
  if (Button == controls::TMouseButton::Left) {
    tdPressed = true;
    tdDragging = false;
    // Stored in the bar's frame because the tab itself moves during the drag, so local X values
    // would drift; MouseMove measures against the same frame.
    tdPressX = float(Position().x()) + X;
    // TabDragTo receives barX minus this offset, so the tab's left edge keeps the same distance
    // from the pointer as at the press.
    tdGrabX = X;
    // A press cancels a pending hover activation, so the tab cannot be activated a second time
    // once the timer runs out.
    tdActivateTimer.SetEnabled(false);
    if (!isActiveHolder(tdHolder)) Explorer->TabActivate(tdHolder, true);
  } else if (Button == controls::TMouseButton::Middle) {
    // Frees this tab once the handler has returned: nothing of it is
    // touched after the call.
    Explorer->TabRemove(tdHolder);
  }
}

void TTabData::MouseMove(controls::TShiftState Shift, float X, float Y) {
  TSmartCtrl::MouseMove(Shift, X, Y);
  // Only a held left press on a folder tab can start a drag; the new-tab button never moves.
  if (!tdPressed || tdType != ttNormal) return;
  TTabBar* bar = Bar();
  if (!bar) return;
  if (!(Shift & toolkit::ssLeft)) {
    // The release went elsewhere: the drag is over.
    if (tdDragging) bar->TabDragEnd(this);
    tdPressed = tdDragging = false;
    return;
  }
  const float barX = float(Position().x()) + X;
  if (!tdDragging) {
    // Example: a press at bar x 100 and a move to 103 differ by 3, below the threshold of 5, so
    // the tab is not dragged; a move to 106 starts the drag.
    if (std::abs(barX - tdPressX) < DragThreshold) return;
    tdDragging = true;
    bar->TabDragBegin(this);
  }
  bar->TabDragTo(this, barX - tdGrabX);
}

void TTabData::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                       float Y) {
  TSmartCtrl::MouseUp(Button, Shift, X, Y);
  if (Button != controls::TMouseButton::Left) return;
  // The flags are cleared before TabDragEnd, so the tab is no longer marked as pressed or dragging
  // when the bar places it again.
  const bool dragged = tdDragging;
  tdPressed = tdDragging = false;
  if (dragged)
    if (TTabBar* bar = Bar()) bar->TabDragEnd(this);
}

void TTabData::MouseEnter(controls::TControl* Sender) {
  TSmartCtrl::MouseEnter(Sender);
  // Only a normal tab turns hot; an active tab keeps its active look.
  if (tdState == tsNormal) tdState = tsHot;
  Repaint();
  // Hover activation is skipped for the new-tab button, for a tab without a holder and for the tab
  // that is already active.
  if (tdType != ttNormal || !tdHolder || isActiveHolder(tdHolder)) return;
  // Counted from this entry: resting means 150 ms without leaving.
  tdActivateTimer.SetEnabled(false);
  tdActivateTimer.SetEnabled(true);
}

void TTabData::MouseLeave(controls::TControl* Sender) {
  TSmartCtrl::MouseLeave(Sender);
  if (tdState == tsHot) tdState = tsNormal;
  tdActivateTimer.SetEnabled(false);
  Repaint();
}

void TTabData::CheckActivate() {
  tdActivateTimer.SetEnabled(false);
  // IsMouseOver is checked again because the timer can fire after the pointer has left without a
  // MouseLeave having stopped it; GoingAway catches a tab already being released.
  if (GoingAway() || tdType != ttNormal || !tdHolder || !Explorer || !IsMouseOver()) return;
  // Not while a button is held: a press has its own meaning (a drag of this
  // or another tab, of the window).
  if (tdPressed || (Bar() && Bar()->DraggedTab())) return;
  if (!isActiveHolder(tdHolder)) Explorer->TabActivate(tdHolder, true);
}

// --- TWindowButton ----------------------------------------------------------------------

TWindowButton::TWindowButton(TWindowButtonKind Kind) : wbKind(Kind) {
  // Only the close button swaps in its own hot background; the other two keep the default look.
  if (Kind == wbClose)
    core::SetListValue(sbSkinID, QStringLiteral("Back.Hot"),
                       QStringLiteral("Buttons:Button.Window.Close.Hot"));
  SetSize(TTabBar::WindowButtonSize, TTabBar::WindowButtonSize);
}

void TWindowButton::Arrange() {
  TSmartButton::Arrange();
  // The icon fills the button minus 2 units on each side: 24 by 24 for the 28-unit button.
  sbIconRect = controls::rectLTRB(2, 2, Width() - 2, Height() - 2);
}

void TWindowButton::Paint(controls::TCanvas& canvas) {
  TSmartButton::Paint(canvas);
  QString element;
  switch (wbKind) {
    case wbMinimize:
      element = QStringLiteral("Button.Window.Minimize");
      break;
    case wbMaximize:
      element = wbMaximized ? QStringLiteral("Button.Window.Restore")
                            : QStringLiteral("Button.Window.Maximize");
      break;
    case wbClose:
      element = QStringLiteral("Button.Window.Close");
      break;
  }
  controls::drawSkin(canvas, QStringLiteral("Buttons"), element, sbIconRect);
}

void TWindowButton::MouseDown(controls::TMouseButton Button, controls::TShiftState, float, float) {
  // Any button shows the pressed look, but only a left press arms the action.
  wbPressed = Button == controls::TMouseButton::Left;
  sbState = controls::bsPressed;
  Repaint();
}

void TWindowButton::MouseUp(controls::TMouseButton Button, controls::TShiftState, float X,
                            float Y) {
  // The action needs a left press followed by a left release inside the button; a press that
  // slides off only restores the look.
  const bool act =
      wbPressed && Button == controls::TMouseButton::Left && LocalRect().contains(QPointF(X, Y));
  wbPressed = false;
  sbState = IsMouseOver() ? controls::bsHot : controls::bsNormal;
  Repaint();
  // Last: closing the window may free the bar and this button.
  if (act) OnAction.Emit(this);
}

// --- TTabBar ----------------------------------------------------------------------------

TTabBar::TTabBar() {
  // Made first, so the new-tab button is always at list position 0 and folder tabs start at 1
  // (TabMove and TabDragTo depend on this). The Arrange inside TabAdd returns early because
  // ButtonClose is still null at this point.
  TTabData* newTab = TabAdd(nullptr);
  newTab->tdType = ttNew;
  ButtonFavorites = new controls::TButtonFavorites;
  ButtonFavorites->SetParent(this);
  ButtonMenu = new controls::TButtonMenu;
  ButtonMenu->SetParent(this);
  ButtonSearch = new controls::TButtonSearch;
  ButtonSearch->SetParent(this);
  ButtonMinimize = new TWindowButton(wbMinimize);
  ButtonMinimize->SetParent(this);
  ButtonMaximize = new TWindowButton(wbMaximize);
  ButtonMaximize->SetParent(this);
  ButtonClose = new TWindowButton(wbClose);
  ButtonClose->SetParent(this);
  tbLinks.push_back(ButtonMinimize->OnAction.Connect([this](controls::TSmartButton*) {
    if (tbWindow) tbWindow->Minimize();
  }));
  tbLinks.push_back(ButtonMaximize->OnAction.Connect([this](controls::TSmartButton*) {
    if (!tbWindow) return;
    tbWindow->SetMaximized(!tbWindow->IsMaximized());
    // The picture follows the window's state as read back, not the value that was requested.
    ButtonMaximize->wbMaximized = tbWindow->IsMaximized();
    ButtonMaximize->Repaint();
  }));
  tbLinks.push_back(ButtonClose->OnAction.Connect([this](controls::TSmartButton*) {
    if (tbWindow) tbWindow->CloseWindow();
  }));
}

TTabBar::~TTabBar() {
  // The window buttons are disconnected before the tabs are cleared, so no action lambda can run
  // against a bar that is half destroyed.
  tbLinks.clear();
  tbTabList.Clear();
}

TTabData* TTabBar::TabAdd(view::TDataHolder* DataHolder) {
  auto* tab = new TTabData;
  tab->SetParent(this);
  tab->tdHolder = DataHolder;
  tbTabList.AddControl(tab);
  // A tab added for the holder that is already active starts with the active look without waiting
  // for TabActivate.
  if (isActiveHolder(DataHolder)) tab->tdState = tsActive;
  if (MainReady) Arrange();
  return tab;
}

void TTabBar::TabActivate(view::TDataHolder* DataHolder) {
  for (int i = 0; i < tbTabList.Count(); ++i) {
    TTabData* tab = GetTabData(i);
    // A null DataHolder sets every tab to normal. A hot tab that is not the active holder's tab
    // also drops to normal here.
    const TTabState state = DataHolder && tab->tdHolder == DataHolder ? tsActive : tsNormal;
    if (state == tab->tdState) continue;
    tab->tdState = state;
    // At once: the tab that was active loses its look with this call.
    tab->Repaint();
  }
}

void TTabBar::TabRemove(view::TDataHolder* DataHolder) {
  // Walks backwards so that Extract(i) does not shift tabs that are still to be visited. A null
  // DataHolder stops the loop at once, so the new-tab button is never removed.
  for (int i = tbTabList.Count() - 1; i >= 0 && DataHolder; --i) {
    TTabData* tab = GetTabData(i);
    if (tab->tdHolder != DataHolder) continue;
    // Dropping the drag reference first means a later TabDragTo or PlaceTabs cannot reach the
    // removed tab.
    if (tbDragTab.get() == tab) tbDragTab = nullptr;
    tbTabList.Extract(i);
    tab->Forget();
    // The tab's own press may be what closes it: it goes once that has
    // returned.
    tab->Release();
  }
  if (MainReady) Arrange();
}

void TTabBar::TabMove(view::TDataHolder* DataHolder, int Index) {
  TTabData* tab = TabOf(DataHolder);
  if (!tab) return;
  const int from = tbTabList.IndexOf(tab);
  // Folder tabs follow the new-tab button.
  const int to = std::clamp(Index + 1, 1, tbTabList.Count() - 1);
  if (from != to) tbTabList.Move(from, to);
  if (MainReady) Arrange();
}

void TTabBar::TabCaptionChanged(view::TDataHolder* DataHolder) {
  if (TTabData* tab = TabOf(DataHolder)) tab->Repaint();
}

TTabData* TTabBar::GetTabData(int IDX) const {
  if (IDX < 0 || IDX >= tbTabList.Count()) return nullptr;
  return static_cast<TTabData*>(tbTabList.GetControl(IDX));
}

TTabData* TTabBar::TabOf(const view::TDataHolder* DataHolder) const {
  // A null DataHolder returns null, so the holderless new-tab button is never matched.
  if (!DataHolder) return nullptr;
  for (int i = 0; i < tbTabList.Count(); ++i)
    if (TTabData* tab = GetTabData(i); tab->tdHolder == DataHolder) return tab;
  return nullptr;
}

void TTabBar::CalculateTabs() {
  int folderTabs = 0, newTabs = 0;
  for (int i = 0; i < tbTabList.Count(); ++i)
    (GetTabData(i)->tdType == ttNew ? newTabs : folderTabs)++;
  const int count = folderTabs + newTabs;
  // Example: a 700-unit band with 1 new tab and 4 folder tabs gives avail 700 - 25 = 675, at least
  // 4*150 + 26 = 626, so every tab gets its full width.
  const int avail = toolkit::roundHalfEven(tbTabsRect.width()) - count * TabGap;
  // A band narrower than the gaps alone leaves every tab at the size it already had.
  if (avail < 0) return;
  const float height = float(tbTabsRect.height());
  auto size = [height](TTabData* tab, int width) {
    if (tab->tdType == ttNew) width = NewTabWidth;
    // A band too narrow for the tabs gives them no width rather than a
    // negative one.
    tab->SetSize(float(std::max(0, width)), height);
  };
  if (avail >= folderTabs * TabWidth + newTabs * NewTabWidth) {
    for (int i = 0; i < tbTabList.Count(); ++i) size(GetTabData(i), TabWidth);
    return;
  }
  if (folderTabs == 0) {
    for (int i = 0; i < tbTabList.Count(); ++i) size(GetTabData(i), NewTabWidth);
    return;
  }
  // Shrinking: the units left over after an even share go one each to the
  // first folder tabs, so the widths add up to the band.
  const int rest = avail - newTabs * NewTabWidth;
  const int width = rest / folderTabs;
  const int extra = rest - folderTabs * width;
  // Example: avail 475 gives rest 449, width 112 and extra 1. Index 0 is the new tab and is forced
  // to 26, index 1 gets 113 and the rest get 112, which adds up to 449.
  for (int i = 0; i < tbTabList.Count(); ++i) size(GetTabData(i), i <= extra ? width + 1 : width);
}

void TTabBar::Arrange() {
  if (!ButtonClose) return;  // still being made
  const float w = Width(), h = Height();
  // The three chrome buttons are placed right to left, each one a ButtonGap left of the one placed
  // before it, ButtonInset above the bottom edge.
  ButtonFavorites->SetPosition(w - ButtonFavorites->Width() - ButtonGap, h - ButtonInset);
  ButtonMenu->SetPosition(
      float(ButtonFavorites->Position().x()) - ButtonFavorites->Width() - ButtonGap,
      float(ButtonFavorites->Position().y()));
  ButtonSearch->SetPosition(float(ButtonMenu->Position().x()) - ButtonMenu->Width() - ButtonGap,
                            float(ButtonMenu->Position().y()));
  // The window's buttons on the word mark's row, their right edge in line
  // with the favourites button's.
  const float closeX = w - ButtonGap - WindowButtonSize;
  ButtonClose->SetPosition(closeX, WindowButtonTop);
  ButtonMaximize->SetPosition(closeX - WindowButtonSize - WindowButtonGap, WindowButtonTop);
  ButtonMinimize->SetPosition(closeX - 2 * (WindowButtonSize + WindowButtonGap), WindowButtonTop);
  // Picks up a maximise or restore made outside the bar, so the button's picture matches the
  // window.
  const bool maximized = tbWindow && tbWindow->IsMaximized();
  if (ButtonMaximize->wbMaximized != maximized) {
    ButtonMaximize->wbMaximized = maximized;
    ButtonMaximize->Repaint();
  }
  // The tabs end a gap before the search button, so however many there are
  // none lies under the buttons.
  const float tabsRight = std::max(0.0f, float(ButtonSearch->Position().x()) - 2 * TabGap);
  tbTabsRect = QRectF(QPointF(0, h - TabBandHeight), QPointF(tabsRight, h));
  CalculateTabs();
  PlaceTabs();
}

void TTabBar::PlaceTabs() {
  float x = float(tbTabsRect.left());
  const float y = float(tbTabsRect.top());
  for (int i = 0; i < tbTabList.Count(); ++i) {
    TTabData* tab = GetTabData(i);
    // The dragged tab sits at tbDragLeft, but x still advances by its width, so the other tabs
    // keep its slot open.
    tab->SetPosition(tab == tbDragTab.get() ? tbDragLeft : x, y);
    x += tab->Width() + TabGap;
  }
}

void TTabBar::TabDragBegin(TTabData* Tab) {
  tbDragTab = Tab;
  tbDragLeft = float(Tab->Position().x());
  // Drawn over its neighbours while it moves.
  Tab->BringToFront();
}

void TTabBar::TabDragTo(TTabData* Tab, float Left) {
  // Moves aimed at a tab other than the one being dragged, or at a tab whose holder was removed,
  // are ignored.
  if (Tab != tbDragTab.get() || !Tab->tdHolder) return;
  const TTabData* first = GetTabData(1);
  // The left limit is the first folder tab's current place, so a dragged tab never slides over the
  // new-tab button.
  const float lowest = first ? float(first->Position().x()) : 0;
  float highest = float(tbTabsRect.right()) - Tab->Width();
  // The last place a folder tab takes when the band has room to spare.
  if (TTabData* last = GetTabData(tbTabList.Count() - 1); last && last != Tab)
    highest = std::min(highest, float(last->Position().x()) + last->Width() - Tab->Width());
  // The inner max keeps the clamp range valid when the band is narrower than the tab (highest
  // below lowest).
  tbDragLeft = std::clamp(Left, lowest, std::max(lowest, highest));
  // The place among the folder tabs that its centre has reached.
  const float centre = tbDragLeft + Tab->Width() / 2;
  int place = 0;
  // Example: tabs at 31, 186 and 341, each 150 wide (centres 106, 261 and 416). Dragging the first
  // one until its centre is at 270 counts only 261, so place is 1 and now is 0, and the explorer
  // is asked to move it to 1.
  for (int i = 1; i < tbTabList.Count(); ++i) {
    const TTabData* other = GetTabData(i);
    if (other == Tab || other->tdType != ttNormal) continue;
    if (float(other->Position().x()) + other->Width() / 2 <= centre) ++place;
  }
  const int now = tbTabList.IndexOf(Tab) - 1;
  if (place != now && Explorer)
    Explorer->TabMove(Tab->tdHolder, place);  // comes back as TabMove, which lays out
  else
    PlaceTabs();
  Invalidate();
}

void TTabBar::TabDragEnd(TTabData* Tab) {
  // A drag end from any tab other than the one being dragged is ignored.
  if (Tab != tbDragTab.get()) return;
  tbDragTab = nullptr;
  // Without a drag tab, PlaceTabs snaps the released tab into its slot in the order.
  PlaceTabs();
  Invalidate();
}

void TTabBar::Resize() {
  TSmartCtrl::Resize();
  // While the window is being made its size is not final; the window lays
  // out once when it is ready.
  if (!MainReady) return;
  Arrange();
}

void TTabBar::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, kTabBarGroup, QStringLiteral("TabBar.Back"), LocalRect());
  controls::drawSkin(canvas, kTabBarGroup, QStringLiteral("Logo.Top"),
                     QRectF(QPointF(5, 5), QPointF(177, 33)));
}

void TTabBar::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                        float Y) {
  controls::TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // Only a left press drags the window; the second press of a double click
  // toggles maximised instead (MouseDouble, above).
  if (tbWindow && Button == controls::TMouseButton::Left && !(Shift & toolkit::ssDouble))
    tbWindow->SetFormDragging(true);
}

void TTabBar::MouseMove(controls::TShiftState Shift, float X, float Y) {
  controls::TSmartCtrl::MouseMove(Shift, X, Y);
  if (!tbWindow || !tbWindow->FormDragging()) return;
  // Ends here either way: the window manager takes the drag from now on and
  // may swallow the release, and a plain move afterwards must not start
  // another drag.
  tbWindow->SetFormDragging(false);
  if (!(Shift & toolkit::ssLeft)) return;
  // A maximised window is restored before it is handed to the window manager, so the user drags a
  // normal-sized window.
  if (tbWindow->IsMaximized()) tbWindow->SetMaximized(false);
  tbWindow->StartSystemMove();
}

void TTabBar::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                      float Y) {
  controls::TSmartCtrl::MouseUp(Button, Shift, X, Y);
  // Cleared on every release, so a later plain move cannot begin a window drag.
  if (tbWindow) tbWindow->SetFormDragging(false);
}

void TTabBar::MouseLeave(controls::TControl* Sender) {
  controls::TSmartCtrl::MouseLeave(Sender);
  // Leaving the bar also ends a drag that was only armed.
  if (tbWindow) tbWindow->SetFormDragging(false);
}

void TTabBar::MouseDouble(controls::TMouseButton Button, controls::TShiftState, float, float) {
  if (!tbWindow || Button != controls::TMouseButton::Left) return;
  // Clears the drag armed by the first press of the double click before it toggles maximised.
  tbWindow->SetFormDragging(false);
  tbWindow->SetMaximized(!tbWindow->IsMaximized());
  ButtonMaximize->wbMaximized = tbWindow->IsMaximized();
  ButtonMaximize->Repaint();
}

toolkit::TConnections connectTabBar(TTabBar* Bar, view::TExplorer* Source) {
  toolkit::TConnections links;
  // Null input gives an empty set of connections and leaves Bar unchanged.
  if (!Bar || !Source) return links;
  // Adds only the tabs Bar does not show yet, so a second call does not duplicate tabs.
  for (int i = 0; i < Source->HolderManager->HolderCount(); ++i)
    if (!Bar->TabOf(Source->HolderManager->HolderGet(i)))
      Bar->TabAdd(Source->HolderManager->HolderGet(i));
  Bar->TabActivate(Source->HolderManager->hmActive);
  // The lambdas hold Bar as a raw pointer, so the returned connections must be dropped before Bar
  // is destroyed.
  links.push_back(Source->OnTabAdded.Connect([Bar](view::TDataHolder* H) { Bar->TabAdd(H); }));
  links.push_back(Source->OnTabRemoved.Connect([Bar](view::TDataHolder* H) { Bar->TabRemove(H); }));
  links.push_back(
      Source->OnTabActivated.Connect([Bar](view::TDataHolder* H) { Bar->TabActivate(H); }));
  links.push_back(Source->OnTabMoved.Connect(
      [Bar](view::TDataHolder* H, int Index) { Bar->TabMove(H, Index); }));
  links.push_back(Source->OnTabCaptionChanged.Connect(
      [Bar](view::TDataHolder* H) { Bar->TabCaptionChanged(H); }));
  return links;
}

}  // namespace dizad::chrome
