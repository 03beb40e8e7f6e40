#pragma once
// TTabBar: the strip across the top of the main window. It shows the
// new-tab button "+" first, then one tab per tab of the explorer (icon and
// caption of the folder it shows), the word mark, the search, menu and
// favourites buttons, and the window's own minimise, maximise/restore and
// close buttons at its right end. It also serves as the window's caption: a
// left press on its empty area and a move drag the window, a double click
// toggles maximised and normal.
//
// A tab becomes the active one on a left press or when the pointer rests on
// it for 150 ms (both cross-fade); a middle press closes it; a left drag of a
// few units moves it to another place in the tab order. The bar follows the
// explorer: the main window connects the explorer's tab events to TabAdd,
// TabRemove, TabActivate, TabMove and TabCaptionChanged; the tabs ask the
// explorer (Explorer) for what they want done.
//
// Ownership: tbTabList owns the tabs (children of the bar that the bar only
// detaches); the buttons are children owned by the bar. A tab whose holder
// goes is taken out of the list at once and freed once no handler runs
// (it may be the tab whose own press closed it). GUI thread only.
//
// Field prefixes: tb (tab bar), td (tab data), wb (window button).

#include "controls/buttonkinds.h"
#include "controls/smartctrl.h"
#include "toolkit/signal.h"
#include "toolkit/timer.h"

#include <QRectF>

namespace dizad::view {
class TDataHolder;
class TExplorer;
}  // namespace dizad::view

namespace dizad::chrome {

// What the tab bar needs of the window it serves as caption for. The main
// window implements it and hands itself to the bar that it builds.
class TCaptionWindow {
 public:
  // True while the user drags the window by the tab bar.
  virtual bool FormDragging() const = 0;
  virtual void SetFormDragging(bool Value) = 0;
  virtual bool IsMaximized() const = 0;
  virtual void SetMaximized(bool Value) = 0;
  // Hands the drag to the window manager (or moves by hand where it refuses).
  virtual void StartSystemMove() = 0;
  virtual void Minimize() = 0;
  // Closes the window, which ends the program.
  virtual void CloseWindow() = 0;

 protected:
  ~TCaptionWindow() = default;
};

enum TTabState : unsigned char { tsNormal = 0, tsActive = 1, tsHot = 2, tsHotActive = 3 };
enum TTabType : unsigned char { ttNormal = 0, ttNew = 1 };

class TTabBar;

// One tab of the bar, or the new-tab button (tdType ttNew, no holder).
class TTabData : public controls::TSmartCtrl {
 public:
  TTabData();
  ~TTabData() override;

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  void MouseEnter(controls::TControl* Sender) override;
  void MouseLeave(controls::TControl* Sender) override;
  // The hover timer's handler: activates the tab when the pointer is still
  // over it.
  void CheckActivate();
  void SetMyProp(int Value) { FMyProp = Value; }
  // The caption the tab shows: its holder's folder name, empty for none.
  QString Caption() const;
  // Stops everything that could still act on the holder: the tab's holder
  // is going.
  void Forget();

  // --- clipboard piece: files dropped on a tab go into its folder; resting
  // on it during a drag shows it after DropActivateDelay (tabdrop.cpp).
  QString DropTarget(float X, float Y) override;
  void DropHover(bool Over) override;
  void AfterPaint(controls::TCanvas& canvas) override;
  static constexpr int DropActivateDelay = 700;
  bool tdDropHover = false;
  toolkit::TTimer tdDropTimer;

  static constexpr int ActivateDelay = 150;  // ms the pointer rests before a tab activates
  // Units a left press must travel before it moves the tab instead of
  // only activating it.
  static constexpr float DragThreshold = 5;

  QString tdCaption;  // unused: the caption is read from the holder when painting
  // The holder this tab shows; not owned. Null for the new-tab button and
  // once the holder's tab was removed (Forget).
  view::TDataHolder* tdHolder = nullptr;
  TTabState tdState = tsNormal;
  TTabType tdType = ttNormal;
  int FMyProp = 0;
  // Hover activation: started when the pointer enters, stopped when it
  // leaves or the tab goes.
  toolkit::TTimer tdActivateTimer;

 private:
  TTabBar* Bar() const;

  bool tdPressed = false;   // a left press on the tab is held
  bool tdDragging = false;  // ... and has moved far enough to move the tab
  float tdPressX = 0;       // where it was pressed, in the bar's frame
  float tdGrabX = 0;        // the press's distance from the tab's left edge
};

// The minimise, maximise/restore and close buttons of the window. They act
// on a left release over the button (a press that slides off does nothing),
// raising OnAction like the other chrome buttons.
enum TWindowButtonKind : unsigned char { wbMinimize, wbMaximize, wbClose };

class TWindowButton : public controls::TSmartButton {
 public:
  explicit TWindowButton(TWindowButtonKind Kind);
  void Arrange() override;
  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;

  const TWindowButtonKind wbKind;
  // The maximise button shows the restore picture while this is set.
  bool wbMaximized = false;

 private:
  bool wbPressed = false;
};

class TTabBar : public controls::TSmartCtrl {
 public:
  TTabBar();
  ~TTabBar() override;

  // --- layout constants --------------------------------------------------------
  static constexpr int TabGap = 5;
  static constexpr int NewTabWidth = 26;
  static constexpr int TabWidth = 150;
  static constexpr int TabBandHeight = 26;
  static constexpr int ButtonGap = 20;
  static constexpr int ButtonInset = 28;
  static constexpr int WindowButtonSize = 28;
  static constexpr int WindowButtonGap = 4;
  static constexpr int WindowButtonTop = 5;

  // --- tabs --------------------------------------------------------------------
  // Appends a tab for DataHolder (null: a new-tab button) and lays out.
  TTabData* TabAdd(view::TDataHolder* DataHolder);
  // Marks the tabs of DataHolder active and every other tab normal, and
  // repaints them.
  void TabActivate(view::TDataHolder* DataHolder);
  // Takes the tabs of DataHolder away (freed once no handler runs) and lays
  // out.
  void TabRemove(view::TDataHolder* DataHolder);
  // Moves the tab of DataHolder to Index among the folder tabs (the
  // explorer's tab order) and lays out.
  void TabMove(view::TDataHolder* DataHolder, int Index);
  // The folder shown by DataHolder changed: its tab shows the new caption.
  void TabCaptionChanged(view::TDataHolder* DataHolder);
  // The tab at IDX (0 is the new-tab button); null outside the list.
  TTabData* GetTabData(int IDX) const;
  int TabCount() const { return tbTabList.Count(); }
  // The tab of DataHolder; null for none.
  TTabData* TabOf(const view::TDataHolder* DataHolder) const;

  // Sets every tab's width and height for the band tbTabsRect.
  void CalculateTabs();
  // Lays out buttons and tabs now. Resize does it too, once MainReady is
  // set; the main window calls this when it has finished its creation.
  void Arrange();

  // Moving a tab with the pointer (called by the tab being dragged): the
  // tab follows X (in the bar's frame, the grab point subtracted) and takes
  // the place in the tab order its centre has reached.
  void TabDragBegin(TTabData* Tab);
  void TabDragTo(TTabData* Tab, float Left);
  void TabDragEnd(TTabData* Tab);
  TTabData* DraggedTab() const { return tbDragTab.get(); }

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  void MouseLeave(controls::TControl* Sender) override;
  void MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                   float Y) override;

  // The band the tabs are laid out in (the bottom 26 units, from the left
  // edge to a gap before the search button); set by Arrange.
  QRectF tbTabsRect;
  // All tabs in display order; position 0 is the new-tab button.
  controls::TControlList tbTabList;
  // Children of the bar. The search and favourites buttons are connected
  // by whoever places the scroll strip; the menu button by the side menu.
  controls::TButtonFavorites* ButtonFavorites = nullptr;
  controls::TButtonMenu* ButtonMenu = nullptr;
  controls::TButtonSearch* ButtonSearch = nullptr;
  TWindowButton* ButtonMinimize = nullptr;
  TWindowButton* ButtonMaximize = nullptr;
  TWindowButton* ButtonClose = nullptr;

  // The window the bar drags, maximises, minimises and closes; not owned,
  // set by the window that builds the bar and cleared before it goes. Null:
  // the bar only paints.
  TCaptionWindow* tbWindow = nullptr;

 protected:
  void Resize() override;

 private:
  void PlaceTabs();

  toolkit::TControlRef<TTabData> tbDragTab;  // the tab being moved by the pointer
  float tbDragLeft = 0;                      // where its left edge follows the pointer
  toolkit::TConnections tbLinks;             // the window buttons' actions
};

// Makes Bar follow the tabs of Source (added, removed, activated, moved,
// caption changed) for as long as the connections are kept. Bar gets the
// tabs Source already has.
toolkit::TConnections connectTabBar(TTabBar* Bar, view::TExplorer* Source);

}  // namespace dizad::chrome

namespace dizad {
// The main window's tab bar; set while the window exists. GUI thread only.
extern chrome::TTabBar* TabBar;
// False while the main window's creation runs; the tab bar lays nothing out
// on a resize until it is true. GUI thread only.
extern bool MainReady;
}  // namespace dizad
