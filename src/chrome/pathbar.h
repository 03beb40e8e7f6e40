#pragma once
// TPathBar: the bar along the bottom of the main window. From left to right:
// the back and forward buttons (dimmed while there is nowhere to go), the
// Home button and one small button per drive of the computer, the
// breadcrumb with its location entry (TPathEdit, pathedit.h), and the cloud
// button at the right end. Pressing the bar's own background with the left
// button starts a system resize of the window: the bar is its sizing grip.
//
// The bar asks for places through OnNavigate (blocks, drive buttons, the
// entry); its buttons raise OnAction. The window connects both, and tells
// the bar what to show (SetPath, SetHistory, ListDrives). A drive list that
// changed is listed again; a button whose drive went away is removed, and a
// press on one that went away just before is refused with a notice.
//
// Owns its children through the tree; drive buttons are released (freed
// after the running handler) when the drives are listed again. GUI thread
// only.
//
// Field prefixes: pb (path bar), db (drive button), nb (navigation button).

#include "chrome/pathedit.h"
#include "controls/buttonkinds.h"
#include "controls/smartctrl.h"
#include "shell/itemidlist.h"
#include "toolkit/signal.h"

#include <QRectF>
#include <functional>
#include <vector>

namespace dizad::chrome {

// A small button that leads to a drive (or the home folder): its icon on a
// 32 x 28 face that lightens under the pointer, the drive's letter just
// right of it. Left button only.
class TDriveButton : public controls::TSmartCtrl {
 public:
  TDriveButton(const QString& Path, const QString& Letter, const QString& IconId,
               float LetterX = 32);

  static constexpr float WantedWidth = 32;
  static constexpr float WantedHeight = 28;

  QString dbPath;    // where it leads
  QString dbLetter;  // shown right of the icon; empty for none
  QString dbIconId;  // skin id ("Group:Element") of the icon
  float dbLetterX;
  bool dbHome = false;

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

  // Raised on a left press.
  toolkit::TSignal<TDriveButton*> OnAction;

  // The skin id of a drive kind's small icon.
  static QString IconIdOf(shell::TShellDriveKind Kind);
};

// Paints through Paint at the bar's dimmed opacity when Dimmed is set.
void paintDimmed(controls::TCanvas& canvas, bool Dimmed, const std::function<void()>& Paint);

// The back and forward buttons of the bar: as the chrome's kinds, but shown
// dimmed, without a hover look and without acting while there is nowhere
// to go.
template <typename TKind>
class TNavButton : public TKind {
 public:
  bool NavEnabled() const { return nbEnabled; }
  void SetNavEnabled(bool Value) {
    if (Value == nbEnabled) return;
    nbEnabled = Value;
    if (!Value) this->sbState = controls::bsNormal;
    this->Repaint();
  }
  void Paint(controls::TCanvas& canvas) override {
    paintDimmed(canvas, !nbEnabled, [&] { TKind::Paint(canvas); });
  }
  void MouseEnter(controls::TControl* Sender) override {
    if (nbEnabled) TKind::MouseEnter(Sender);
  }
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override {
    if (nbEnabled) TKind::MouseDown(Button, Shift, X, Y);
  }

 private:
  bool nbEnabled = false;
};
using TNavBackButton = TNavButton<controls::TButtonBack>;
using TNavForwardButton = TNavButton<controls::TButtonForward>;

class TPathBar : public controls::TSmartCtrl {
 public:
  TPathBar();
  ~TPathBar() override;

  static constexpr float BarHeight = 39;
  static constexpr float ButtonTop = 5;
  // How much of a dimmed button shows.
  static constexpr float DimmedOpacity = 0.3f;

  TPathEdit* PathEdit = nullptr;                              // child
  TNavBackButton* ButtonBack = nullptr;                       // child
  TNavForwardButton* ButtonForward = nullptr;                 // child
  controls::TButtonGoogleDrive* ButtonGoogleDrive = nullptr;  // child
  // Home first, then one per drive of the computer, in listing order
  // (children).
  std::vector<TDriveButton*> pbDrivesList;
  // The band that holds the drive buttons.
  QRectF pbDriveRect;

  // Lists the drives again and makes their buttons anew, the Home button
  // first; the old buttons are released (a press on one may be running).
  void ListDrives();
  // Sizes and places the drive buttons.
  void ArrangeDrives();
  // Shows Path in the breadcrumb.
  void SetPath(const QString& Path) { PathEdit->SetPath(Path); }
  // Whether back and forward lead anywhere.
  void SetHistory(bool CanBack, bool CanForward);

  // Where the drives come from: the computer folder, unless a test says
  // otherwise. Each entry is a drive record (Path, Name, DriveKind).
  std::function<std::vector<shell::TItemIdList>()> pbListSource;
  // Where Home leads.
  QString pbHome;

  // A block, a drive button or the entry asks to go to a place.
  toolkit::TSignal<const QString&> OnNavigate;

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  // Which window edges a press at X on the background resizes: the bottom,
  // with the left or right one near the ends.
  Qt::Edges ResizeEdges(float X) const;

 protected:
  void Resize() override;

 private:
  void DrivePressed(TDriveButton* Button);

  toolkit::TConnections pbLinks;
  toolkit::TConnections pbDriveLinks;  // to the drive buttons now listed
};

}  // namespace dizad::chrome

namespace dizad {
// The main window's path bar; set while the window exists. GUI thread only.
extern chrome::TPathBar* PathBar;
}  // namespace dizad
