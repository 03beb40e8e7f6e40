// Files dragged onto a tab: they go into the tab's folder, and a drag that
// rests on the tab shows it, as browsers do, so the files can be dropped on
// a place inside.

#include "chrome/tabbar.h"
#include "skin/smartskin.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/virtualfolder.h"

namespace dizad::chrome {

QString TTabData::DropTarget(float X, float Y) {
  (void)X;
  (void)Y;
  if (tdType != ttNormal || !tdHolder || !tdHolder->dhFolder) return {};
  // The folder decides: not the drive overview, a search or a read-only place.
  return tdHolder->dhFolder->DropTarget(0, 0);
}

void TTabData::DropHover(bool Over) {
  if (tdDropHover == Over) return;
  tdDropHover = Over;
  if (Over) {
    tdDropTimer.SetInterval(DropActivateDelay);
    tdDropTimer.OnTimer = [this] {
      tdDropTimer.SetEnabled(false);
      if (GoingAway() || !tdDropHover || !tdHolder || !Explorer) return;
      if (Explorer->HolderManager && Explorer->HolderManager->hmActive != tdHolder)
        Explorer->TabActivate(tdHolder, true);
    };
  }
  tdDropTimer.SetEnabled(Over);
  Repaint();
}

void TTabData::AfterPaint(controls::TCanvas& canvas) {
  TSmartCtrl::AfterPaint(canvas);
  if (tdDropHover && SmartSkin)
    SmartSkin->Draw(QStringLiteral("Items"), QStringLiteral("Item.DropTarget"), canvas,
                    LocalRect());
}

}  // namespace dizad::chrome
