/*
 * Builds the main window's bottom bar and keeps its children placed. The constructor creates the
 * breadcrumb, the back, forward and cloud buttons and a Home drive button. ListDrives replaces
 * every drive button with a fresh set. Resize lays everything out from left to right: back,
 * forward, the drive band, the breadcrumb, and the cloud button pinned to the right edge. Presses
 * on drive buttons pass through DrivePressed, which checks that the drive is still there before
 * raising OnNavigate. A left press on the bar's own background hands the window to a system
 * resize.
 */
#include "chrome/pathbar.h"

#include "controls/skindraw.h"
#include "shell/computerfolder.h"
#include "skin/smartskin.h"
#include "toolkit/filename.h"
#include "toolkit/host.h"
#include "toolkit/notice.h"
#include "view/driveitem.h"

#include <QDir>
#include <QPainter>
#include <cmath>

namespace dizad {

// Starts as nullptr and stays so until something assigns it.
chrome::TPathBar* PathBar = nullptr;

}  // namespace dizad

namespace dizad::chrome {

namespace {

const QString kPathBar = QStringLiteral("PathBar");

// Color is written without a check, so callers must pass a valid pointer. Without a skin entry it
// falls back to 12 px bold Noto Sans in light grey.
QFont letterFont(quint32* Color) {
  if (SmartSkin) {
    if (const skin::TSkinData* data =
            SmartSkin->FindFont(kPathBar, QStringLiteral("PathBar.Drive.Letter"))) {
      *Color = data->sdFontColor;
      return data->sdFont;
    }
  }
  *Color = 0xFFB4BBC3;
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(12);
  font.setBold(true);
  return font;
}

}  // namespace

// --- TDriveButton -------------------------------------------------------------------

TDriveButton::TDriveButton(const QString& Path, const QString& Letter, const QString& IconId,
                           float LetterX)
    : dbPath(Path), dbLetter(Letter), dbIconId(IconId), dbLetterX(LetterX) {
  SetSize(WantedWidth, WantedHeight);
}

// Removable and Mobile drives share one icon, and a RAM disk takes the small hard-drive image of
// the "Items" group. Fixed, and any kind the switch does not name, fall through to the fixed-drive
// icon.
QString TDriveButton::IconIdOf(shell::TShellDriveKind Kind) {
  switch (Kind) {
    case shell::TShellDriveKind::Removable:
    case shell::TShellDriveKind::Mobile:
      return QStringLiteral("QuickDrive:Item.Drive.Icon.Removable.Small");
    case shell::TShellDriveKind::CDRom:
      return QStringLiteral("QuickDrive:Item.Drive.Icon.CD.Small");
    case shell::TShellDriveKind::Remote:
      return QStringLiteral("QuickDrive:Item.Drive.Icon.Remote.Small");
    case shell::TShellDriveKind::RamDisk:
      return QStringLiteral("Items:harddrivesmall");
    case shell::TShellDriveKind::Fixed:
      break;
  }
  return QStringLiteral("QuickDrive:Item.Drive.Icon.Fixed.Small");
}

// The face image is drawn only while the button is hot. The 24 x 24 icon is centred and floored:
// on the 32 x 28 face it lands at (4, 2). The letter is drawn from dbLetterX in a 100-wide box
// spanning the full height, so it can spill past the face.
void TDriveButton::Paint(controls::TCanvas& canvas) {
  if (scState == controls::scHot)
    controls::drawSkin(canvas, QStringLiteral("SmartButton"),
                       QStringLiteral("SmartButton.Back.Normal"), LocalRect());
  const float left = std::floor((Width() - 24) / 2), top = std::floor((Height() - 24) / 2);
  controls::drawSkin(canvas, dbIconId, QRectF(left, top, 24, 24));
  if (dbLetter.isEmpty()) return;
  quint32 color = 0;
  canvas.Font = letterFont(&color);
  canvas.FillColor = color;
  canvas.FillText(QRectF(dbLetterX, 0, 100, Height()), dbLetter);
}

void TDriveButton::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                             float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // The press may list the drives again and so release this button: it is
  // freed after the handler, and nothing of it is used after the call.
  if (Button == controls::TMouseButton::Left) OnAction.Emit(this);
}

// --- back and forward ---------------------------------------------------------------

void paintDimmed(controls::TCanvas& canvas, bool Dimmed, const std::function<void()>& Paint) {
  // With no painter there is nothing to dim, so it paints at full strength. Save and Restore keep
  // the lowered opacity from leaking into later painting. At opacity 1.0 the content is drawn at
  // 0.3.
  if (!Dimmed || !canvas.Painter()) {
    Paint();
    return;
  }
  canvas.Save();
  canvas.Painter()->setOpacity(canvas.Painter()->opacity() * TPathBar::DimmedOpacity);
  Paint();
  canvas.Restore();
}

// --- TPathBar -----------------------------------------------------------------------

TPathBar::TPathBar() : pbHome(QDir::homePath()) {
  // SetHeight runs before any child exists, which is why Resize returns early while ButtonBack is
  // still null.
  SetHeight(BarHeight);
  PathEdit = new TPathEdit;
  PathEdit->SetParent(this);
  ButtonBack = new TNavBackButton;
  ButtonBack->SetParent(this);
  ButtonForward = new TNavForwardButton;
  ButtonForward->SetParent(this);
  ButtonGoogleDrive = new controls::TButtonGoogleDrive;
  ButtonGoogleDrive->SetParent(this);
  pbLinks.push_back(
      PathEdit->OnNavigate.Connect([this](const QString& Path) { OnNavigate.Emit(Path); }));
  // The drives are listed by whoever places the bar (ListDrives): asking the
  // desktop's volume monitors the first time takes tens of milliseconds,
  // which the window's first paint need not wait for. Home is there at once.
  auto* home = new TDriveButton(pbHome, QString(), QStringLiteral("PathBar:PathBar.Home"));
  home->dbHome = true;
  home->SetParent(this);
  // Drive connections live in pbDriveLinks, apart from pbLinks, so ListDrives can drop them
  // without touching the breadcrumb's link.
  pbDriveLinks.push_back(
      home->OnAction.Connect([this](TDriveButton* Sender) { DrivePressed(Sender); }));
  pbDrivesList.push_back(home);
}

TPathBar::~TPathBar() {
  // Disconnects first, so no lambda capturing this can run while members and children are being
  // torn down.
  OnNavigate.DisconnectAll();
  pbDriveLinks.clear();
  pbLinks.clear();
}

void TPathBar::ListDrives() {
  // The links are cleared before the buttons are released, so a released button can no longer
  // reach DrivePressed.
  pbDriveLinks.clear();
  for (TDriveButton* button : pbDrivesList) button->Release();
  pbDrivesList.clear();
  const auto add = [this](TDriveButton* button) {
    button->SetParent(this);
    pbDriveLinks.push_back(
        button->OnAction.Connect([this](TDriveButton* Sender) { DrivePressed(Sender); }));
    pbDrivesList.push_back(button);
  };
  auto* home = new TDriveButton(pbHome, QString(), QStringLiteral("PathBar:PathBar.Home"));
  home->dbHome = true;
  add(home);
  // A test's pbListSource replaces the computer's real drive list.
  const std::vector<shell::TItemIdList> drives =
      pbListSource ? pbListSource() : shell::listDrives();
  for (const shell::TItemIdList& drive : drives) {
    // Null entries are skipped and get no button.
    if (!drive) continue;
    const QString path = drive->Path();
    // CD and remote drives place their letter at 34 instead of the default 32.
    const bool wide = drive->DriveKind == shell::TShellDriveKind::CDRom ||
                      drive->DriveKind == shell::TShellDriveKind::Remote;
    add(new TDriveButton(path, view::TDriveItem::LetterOf(path, drive->Name),
                         TDriveButton::IconIdOf(drive->DriveKind), wide ? 34 : 32));
  }
  // Resize places the new buttons and moves the breadcrumb to the band's new right end.
  Resize();
  Repaint();
}

void TPathBar::DrivePressed(TDriveButton* Button) {
  // The path is copied first, because ListDrives below releases Button.
  const QString path = Button->dbPath;
  if (!Button->dbHome) {
    // The list may be behind a drive that went away a moment ago: look
    // again rather than open an empty folder where it was mounted.
    const std::vector<shell::TItemIdList> drives =
        pbListSource ? pbListSource() : shell::listDrives();
    // A drive counts as present only when its path string matches exactly.
    const bool present = std::any_of(drives.begin(), drives.end(), [&](const auto& drive) {
      return drive && drive->Path() == path;
    });
    if (!present) {
      toolkit::ShowNotice(
          QStringLiteral("\"%1\" is no longer connected").arg(toolkit::PrintableFileName(path)),
          toolkit::TNoticeKind::Warning);
      ListDrives();
      return;
    }
  }
  OnNavigate.Emit(path);
}

void TPathBar::SetHistory(bool CanBack, bool CanForward) {
  ButtonBack->SetNavEnabled(CanBack);
  ButtonForward->SetNavEnabled(CanForward);
}

// Buttons sit 10 px apart from the band's left edge, and the band's right edge grows to the last
// button's right. With left 60 and three buttons: 60, 102, 144, right 176. With no buttons the
// right edge keeps the value Resize gave it.
void TPathBar::ArrangeDrives() {
  float x = float(pbDriveRect.left());
  bool first = true;
  for (TDriveButton* button : pbDrivesList) {
    button->SetSize(TDriveButton::WantedWidth, TDriveButton::WantedHeight);
    if (!first) x += 10;
    button->SetPosition(x, float(pbDriveRect.top()));
    x += button->Width();
    pbDriveRect.setRight(x);
    first = false;
  }
}

void TPathBar::Resize() {
  TSmartCtrl::Resize();
  // Guards the call made by SetHeight during construction, before the children exist.
  if (!ButtonBack) return;
  ButtonBack->SetPosition(5, ButtonTop);
  ButtonBack->Arrange();
  ButtonForward->SetPosition(float(ButtonBack->Position().x()) + ButtonBack->Width() + 2,
                             ButtonTop);
  ButtonForward->Arrange();
  pbDriveRect = LocalRect();
  // The band starts 5 px right of the forward button and is inset 5 px from the top and bottom.
  pbDriveRect.setLeft(ButtonForward->Position().x() + ButtonForward->Width() + 5);
  pbDriveRect.setTop(5);
  pbDriveRect.setBottom(Height() - 5);
  // The 24-wide cloud button keeps a 15 px margin to the right edge: in an 800-wide bar it sits at
  // 761.
  const float cloudX = Width() - 24 - 15;
  ButtonGoogleDrive->SetPosition(cloudX, ButtonTop);
  ButtonGoogleDrive->Arrange();
  ArrangeDrives();
  // Without any drive button the band has no right end of its own: the
  // breadcrumb follows its left edge.
  const float editX = float(pbDrivesList.empty() ? pbDriveRect.left() : pbDriveRect.right()) + 20;
  // The breadcrumb ends 10 px before the cloud button, and its width is clamped at 0 on a very
  // narrow bar.
  PathEdit->SetBounds(editX, 5, std::max(0.0f, cloudX - editX - 10), Height() - 10);
}

void TPathBar::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, kPathBar, QStringLiteral("PathBar.Back"), LocalRect());
}

Qt::Edges TPathBar::ResizeEdges(float X) const {
  constexpr float Corner = 16;
  // The bottom edge is always included. With a width of 800, X = 5 adds the left edge, X = 790
  // adds the right edge, and anything between resizes the bottom only.
  Qt::Edges edges = Qt::BottomEdge;
  if (X < Corner) edges |= Qt::LeftEdge;
  if (X > Width() - Corner) edges |= Qt::RightEdge;
  return edges;
}

void TPathBar::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                         float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // Only a single left press starts a resize; double clicks and other buttons stop here.
  if (Button != controls::TMouseButton::Left || (Shift & toolkit::ssDouble)) return;
  toolkit::THostForm* host = Host();
  // A maximised window keeps its size until it is restored.
  if (host && !host->IsMaximized()) {
    host->StartSystemResize(ResizeEdges(X));
    // The window manager keeps the release: the bar holds the pointer no
    // longer, so hovering afterwards reaches the other controls.
    host->ReleaseCapture();
  }
}

}  // namespace dizad::chrome
