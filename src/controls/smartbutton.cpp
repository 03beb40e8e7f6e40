/*
 * Implements TSmartButton: style geometry in Arrange (run on every resize), skin and text painting
 * in Paint, hot and pressed states from the mouse handlers, and background icon loading. LoadIcon
 * gives the extraction to the thread pool together with a control reference, a shared alive flag
 * and a request serial. The result is queued back to the GUI thread and applied only if the button
 * still exists and no newer LoadIcon has started. The extractor comes from one process-wide slot
 * that defaults to ExtractFileIcon and can be replaced.
 */
#include "controls/smartbutton.h"

#include "controls/skindraw.h"
#include "shell/thumbnail.h"
#include "toolkit/errors.h"
#include "toolkit/host.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"

#include <QFileInfo>

namespace dizad::controls {

namespace {

bool fileExists(const QString& path) {
  // An empty path, a directory or a missing path fails, so such buttons get neither an icon load
  // nor default texts.
  return !path.isEmpty() && QFileInfo(path).isFile();
}

// Left and top edges inside, right and bottom edges outside.
bool pointInHalfOpen(const QRectF& r, float x, float y) {
  // Used for the sub-menu hit test: a point on the right or bottom edge misses, and the empty
  // default sbMenuRect (0, 10, 0, 10) contains no point, so a button keeping it never raises
  // OnCommandMenu.
  return x >= r.left() && x < r.right() && y >= r.top() && y < r.bottom();
}

TIconExtractor& iconExtractorSlot() {  // GUI thread only
  // A function-local static, created on first use and shared by every button; SetIconExtractor
  // writes it and each LoadIcon copies it into its task.
  static TIconExtractor extractor = &TSmartButton::ExtractFileIcon;
  return extractor;
}

}  // namespace

TSmartButton::TSmartButton() {
  Caption.Font = uiFont(13, true);
  Caption.Color = 0xFF000000;
  Caption.MaxSize = QSizeF(100, 29);
  Caption.VerticalAlign = toolkit::TTextAlign::Leading;
  Description.Font = uiFont(12, false);
  Description.Color = 0xFF000000;
  Description.MaxSize = QSizeF(100, 29);
  Description.VerticalAlign = toolkit::TTextAlign::Leading;
  SetSize(29, 29);
}

TSmartButton::~TSmartButton() {
  // Tasks hold their own share of the flag, so it outlives the button and a queued task reads
  // false and skips the extraction.
  sbAlive->store(false, std::memory_order_release);
}

void TSmartButton::Resize() {
  Arrange();
}

void TSmartButton::Arrange() {
  const float w = Width();
  const float h = Height();
  // bsTile sets no icon rectangle, so it keeps whatever it had, at first the empty 0, 10, 0, 10.
  if (sbStyle == bsIcon) {
    sbIconRect = rectLTRB(2, 2, w - 2, h - 2);
  } else if (sbStyle == bsMenu) {
    // The sub-menu area is the last 40 pixels: at width 300 it spans x 260..300, and the arrow
    // spans x 270..289 and y 25..44.
    sbMenuRect = rectLTRB(w - 40, 0, w, h);
    sbIconRect = rectLTRB(10, 10, 42, 42);
    sbArrowRect = rectLTRB(sbMenuRect.left() + 10, sbMenuRect.top() + 25, sbMenuRect.left() + 29,
                           sbMenuRect.top() + 44);
  }
  Caption.TopLeft = QPointF(55, 10);
  // Text boxes start at x 55 and stop 5 short of the right edge in every style; at the
  // constructor's width 29 this is -31 wide.
  Caption.MaxSize = QSizeF(w - 60, 20);
  Description.TopLeft = QPointF(55, 30);
  Description.MaxSize = QSizeF(w - 60, 32);
}

void TSmartButton::InitButton() {
  LoadIcon();
  LoadTheme();
}

void TSmartButton::LoadTheme() {
  const bool exists = fileExists(ebPath);
  // Only the family changes, so the pixel size and weight set in the constructor stay.
  Caption.Font.setFamily(QStringLiteral("Segoe UI"));
  Caption.Color = 0xFF383838;
  Caption.VerticalAlign = toolkit::TTextAlign::Leading;
  // Texts set before InitButton are kept; only empty ones take the file name and the full path.
  if (Caption.Text.isEmpty() && exists) Caption.Text = QFileInfo(ebPath).fileName();
  Description.Font.setFamily(QStringLiteral("Segoe UI"));
  Description.Color = 0xFF190086;
  if (Description.Text.isEmpty() && exists) Description.Text = ebPath;
  Description.WordWrap = true;
}

void TSmartButton::SetIconExtractor(TIconExtractor extractor) {
  // An empty function restores the default, so the slot never holds an empty extractor.
  iconExtractorSlot() = extractor ? std::move(extractor) : &TSmartButton::ExtractFileIcon;
}

TIconExtractor TSmartButton::IconExtractor() {
  return iconExtractorSlot();
}

bool TSmartButton::ExtractFileIcon(const QString& Path, toolkit::TBitmap& Dest) {
  // The shell's extraction "as icon", the one every file icon of the program
  // comes from: it works the names out on the calling worker and draws on the
  // GUI thread, where the icon theme may be used.
  const qreal ratio = Dest.DevicePixelRatio();
  // At ratio 1.5 this asks for 48 by 48 pixels, and the ratio is written back onto Dest afterwards
  // so the result is marked as 32 logical.
  const int size = toolkit::roundHalfEven(32 * ratio);
  if (!shell::ExtractThumbnail(Path, Dest, true, size, size)) return false;
  Dest.SetDevicePixelRatio(ratio);
  return true;
}

void TSmartButton::LoadIcon() {
  if (!fileExists(ebPath)) return;
  // Raised before the task starts; a later LoadIcon raises it again, so the older task's result
  // fails the check in the queued callback.
  const quint64 request = ++sbIconRequest;
  toolkit::TControlRef<TSmartButton> self(this);
  const qreal ratio = toolkit::highestScreenRatio();
  toolkit::PoolRun(
      [self, alive = sbAlive, extractor = IconExtractor(), path = ebPath, request, ratio]() {
        // A button freed before its turn came needs no icon at all.
        if (!alive->load(std::memory_order_acquire)) return;
        auto icon = std::make_shared<toolkit::TBitmap>();
        icon->SetDevicePixelRatio(ratio);
        // Starts false and is set only from the extractor's return value.
        bool ok = false;
        toolkit::RunLogged([&]() -> QString { return QStringLiteral("Icon of ") + path; },
                           [&] { ok = extractor(path, *icon); });
        toolkit::Queue([self, icon, ok, request] {
          TSmartButton* button = self.get();
          if (button == nullptr || button->sbIconRequest != request) return;
          // On failure sbIcon keeps its old picture, but sbIconLoaded turns false, so Paint stops
          // drawing it.
          if (ok) button->sbIcon = *icon;
          button->sbIconLoaded = ok;
          button->Repaint();
        });
      });
  // Repaints now with the old state; the new icon arrives later with its own Repaint.
  Invalidate();
}

void TSmartButton::MouseEnter(TControl*) {
  // A press still in progress keeps bsPressed when the pointer comes back.
  if (sbState == bsNormal) sbState = bsHot;
  Repaint();
}

void TSmartButton::MouseLeave(TControl*) {
  sbState = bsNormal;
  Repaint();
}

void TSmartButton::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TControl::MouseDown(Button, Shift, X, Y);
  sbState = bsPressed;
  if (sbOnButonClick) {
    // The handler may free the button (a menu dropping the page it is on).
    toolkit::TControlRef<TSmartButton> self(this);
    sbOnButonClick(this, Button, Shift, X, Y);
    if (!self) return;
  }
  Repaint();
}

void TSmartButton::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TControl::MouseUp(Button, Shift, X, Y);
  // A release always returns the state to hot, wherever the pointer is.
  sbState = bsHot;
  if (pointInHalfOpen(sbMenuRect, X, Y)) {
    toolkit::TControlRef<TSmartButton> self(this);
    // Opening the page may free the button, so the reference is checked before Repaint.
    OnCommandMenu.Emit(ebPath);
    if (!self) return;
  }
  Repaint();
}

QString TSmartButton::SkinID(const QString& Name, const QString& Default) const {
  return core::GetListValue(sbSkinID, Name, Default);
}

void TSmartButton::Paint(TCanvas& canvas) {
  if (sbState == bsHot)
    drawSkin(canvas,
             SkinID(QStringLiteral("Back.Hot"), QStringLiteral("SmartButton:SmartButton.Back.Hot")),
             LocalRect());
  Caption.RenderLayout(canvas);
  Description.RenderLayout(canvas);
  // sbMenu is non-empty by default, so menu-style buttons show the area while hot unless it is
  // cleared.
  if (sbStyle == bsMenu && sbState == bsHot && !sbMenu.isEmpty()) {
    drawSkin(canvas,
             SkinID(QStringLiteral("Back.Sub"), QStringLiteral("SmartButton:SmartButton.Back.Sub")),
             sbMenuRect);
    drawSkin(canvas,
             SkinID(QStringLiteral("Back.Sub.Arrow"),
                    QStringLiteral("SmartButton:SmartButton.Back.Sub.Arrow")),
             sbArrowRect);
  }
  // The default is empty, so a button with no Icon entry draws no skin icon.
  const QString icon = SkinID(QStringLiteral("Icon"), QString());
  if (!icon.isEmpty()) drawSkin(canvas, icon, sbIconRect);
  // The file icon is drawn over any skin icon, scaled from its whole pixel size into sbIconRect.
  if (sbIconLoaded)
    canvas.DrawBitmap(sbIcon, QRectF(0, 0, sbIcon.Width(), sbIcon.Height()), sbIconRect, 1.0f);
}

}  // namespace dizad::controls
