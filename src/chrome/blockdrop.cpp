// Files dragged onto a block of the path bar go into that folder.

#include "chrome/pathedit.h"
#include "skin/smartskin.h"
#include "view/fileactions.h"

namespace dizad::chrome {

QString TPathBlock::DropTarget(float X, float Y) {
  (void)X;
  (void)Y;
  // Not the drive overview's block, nor a location of another GIO file system.
  return view::TFileActions::AcceptsFiles(pbPath);
}

void TPathBlock::DropHover(bool Over) {
  if (pbDropHover == Over) return;
  pbDropHover = Over;
  Repaint();
}

void TPathBlock::AfterPaint(controls::TCanvas& canvas) {
  TSmartCtrl::AfterPaint(canvas);
  if (pbDropHover && SmartSkin)
    SmartSkin->Draw(QStringLiteral("Items"), QStringLiteral("Item.DropTarget"), canvas,
                    LocalRect());
}

}  // namespace dizad::chrome
