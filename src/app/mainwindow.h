#pragma once
// TZR_Main: Dizad's one top-level window. Borderless, 1185 x 654 (less on a
// screen that has not that much room), centred, with
// a rounded 6 x 6 window region rebuilt on every show and resize. Its creation
// builds the visible system in a fixed order (skin, explorer, notice area,
// tab bar, path bar, first tabs), publishes the process-wide references and
// hands every notice to the notice area; destroying it frees the controls
// first and the skin last. It also turns the window's
// back and forward input (mouse side buttons, Alt+Left/Right) into the
// explorer's history steps, and Ctrl+L into the path bar's location entry.
// GUI thread only.
//
// Test hook: with the environment variable DIZAD_TEST_HOOKS=1, Ctrl+F12 and
// Ctrl+Shift+F12 show the next and the previous tab (through the explorer's
// own TabActivate), so end-to-end scenarios can switch tabs by key; and
// DIZAD_TEST_COPY="SOURCE;SOURCE|FOLDER" copies the sources into the folder
// after the first paint, as a paste would (DIZAD_TEST_COPY_PACE=MS slows each
// chunk of its data by MS ms).
//
// Field prefix: zr.

#include "chrome/noticearea.h"
#include "chrome/operationpanel.h"
#include "chrome/scrollstrip.h"
#include "chrome/tabbar.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/signal.h"

#include <QRect>
#include <QRegion>
#include <QStringList>
#include <memory>

namespace dizad::app {

class TDesktopBus;
class TDesktopLink;

class TZR_Main : public toolkit::THostForm, public chrome::TCaptionWindow {
 public:
  // Opens one tab per entry of StartPaths (folder paths or URIs, see
  // app/arguments.h), the one at ActiveTab shown (the others are not read
  // until shown); without any, one tab on the drive overview.
  explicit TZR_Main(const QStringList& StartPaths = {}, int ActiveTab = 0);
  ~TZR_Main() override;

  static constexpr int ClientWidth = 1185;
  static constexpr int ClientHeight = 654;
  // The smallest the window gets: the tab bar's word mark, a few tabs, its
  // buttons and the path bar still fit side by side.
  static constexpr int MinWidth = 600;
  static constexpr int MinHeight = 360;
  // The band along the window's edges that resizes it.
  static constexpr int ResizeBandWidth = 4;
  // The window's title before a tab shows a folder.
  static QString Caption();
  // The title while the active tab shows FolderCaption (empty: Caption()).
  static QString TitleFor(const QString& FolderCaption);
  // Where the window opens on a screen whose free area is Available: its
  // own size, cut to what the area holds, centred in the area.
  static QRect FirstGeometry(const QRect& Available);
  // A saved place brought inside the free area Available: cut to the area's
  // size where it is larger, then moved the least that puts it inside.
  static QRect FitGeometry(const QRect& Saved, const QRect& Available);

  // True while the user drags the window by the tab bar.
  bool zrFormDragging = false;

  // The tab bar drags and maximises the window through these.
  bool FormDragging() const override { return zrFormDragging; }
  void SetFormDragging(bool Value) override { zrFormDragging = Value; }
  bool IsMaximized() const override { return THostForm::IsMaximized(); }
  void SetMaximized(bool Value) override { THostForm::SetMaximized(Value); }
  void StartSystemMove() override { THostForm::StartSystemMove(); }
  void Minimize() override { showMinimized(); }
  void CloseWindow() override { close(); }
  // The rounded region last given to the window.
  QRegion MyRgn;
  // The in-memory log other parts trace to.
  toolkit::TMemo* Memo1;
  // The notice area over the folder area; set while the window exists.
  chrome::TNoticeArea* zrNoticeArea = nullptr;
  // The scroll strip at the folder area's right edge (the explorer's tree
  // owns it); the tab bar's favourites and search buttons expand it.
  chrome::TSmartScroll* zrScrollStrip = nullptr;
  // The running operations and their questions, over the folder area.
  chrome::TOperationPanel* zrOperationPanel = nullptr;
  // Diagnostic panel: bottom-aligned, never shown.
  toolkit::TControl* Panel1 = nullptr;

  // The window among the desktop's programs: requests over the session bus
  // (Bus, may be null) open tabs here, and the window's place and tabs are
  // saved to SessionFile when it closes (empty: not saved). Called once,
  // after creation.
  void ConnectDesktop(TDesktopBus* Bus, const QString& SessionFile);
  // Set by ConnectDesktop; dropped first when the window goes (it saves the
  // session while the tabs are still there).
  std::unique_ptr<TDesktopLink> zrDesktop;

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void FormCreate(const QStringList& StartPaths, int ActiveTab);
  void FormDestroy();
  // Makes the scroll strip and hands it to the explorer.
  void ConnectScrollStrip();
  // What the window's first paint does not need, done right after it (the
  // path bar's drive buttons: the first look at the volume monitors).
  void ConnectStartup();
  // Ctrl+F and the search button: the strip's search field.
  void ConnectSearch();
  // Wires the path bar to the explorer (both made already).
  void ConnectPathBar();
  // The keyboard: the folder's keys through the explorer, the window's
  // shortcuts (tabs, reload, closing).
  void ConnectKeyboard();
  void ApplyShape();
  // The tab bar and the window's frame: the bar follows the explorer's
  // tabs, the title the active tab's folder; the edges resize the window.
  void ConnectTabBar();
  void UpdateTitle();
  // Shows the tab Step places after (before, when negative) the active one.
  void StepTab(int Step);
  // The side menu: the tab bar's menu button opens its settings page,
  // Escape closes it while it is open, Ctrl+H shows or hides hidden files.
  void ConnectSideMenu();
  // File operations: the panel of running operations and the questions
  // they ask (the question sink), Enter and Escape while a question shows.
  void ConnectOperations();
  // Dropped files: to the explorer's file actions.
  void ConnectClipboard();

  const bool zrTestHooks;                  // DIZAD_TEST_HOOKS=1 at start
  toolkit::TConnections zrTabBarLinks;     // dropped before the controls go
  toolkit::TConnections zrPathBarLinks;    // the path bar's links to the explorer
  toolkit::TConnections zrSideMenuLinks;   // the side menu's links, dropped with the controls
  toolkit::TConnections zrOperationLinks;  // the operation panel's links, dropped with the controls
};

}  // namespace dizad::app
