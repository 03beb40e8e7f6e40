// Dragging items out of a folder and dropping files on folders and items.

#include "skin/smartskin.h"
#include "toolkit/host.h"
#include "view/fileactions.h"
#include "view/folderitem.h"
#include "view/folderkinds.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QGuiApplication>
#include <QLineF>
#include <QStyleHints>

namespace dizad::view {

namespace {

const QString kItems = QStringLiteral("Items");

void drawDropRing(controls::TCanvas& canvas, const QRectF& Rect) {
  if (SmartSkin) SmartSkin->Draw(kItems, QStringLiteral("Item.DropTarget"), canvas, Rect);
}

}  // namespace

// --- the folder --------------------------------------------------------------------

QString TVirtualFolder::DropTarget(float X, float Y) {
  (void)X;
  (void)Y;
  // Only a folder of local files; not the drive overview, a search, a
  // disc, or a location of another GIO file system.
  if (!dynamic_cast<TLocalFolder*>(this) || dynamic_cast<TPortableFolder*>(this) ||
      vfPathType == ptCDRom)
    return {};
  return TFileActions::AcceptsFiles(vfPath);
}

void TVirtualFolder::DropHover(bool Over) {
  if (vfDropHover == Over) return;
  vfDropHover = Over;
  Repaint();
}

void TVirtualFolder::AfterPaint(controls::TCanvas& canvas) {
  TSmartCtrl::AfterPaint(canvas);
  if (vfDropHover)
    drawDropRing(canvas, LocalRect().intersected(canvas.VisibleRect).adjusted(3, 3, -3, -3));
}

void TVirtualFolder::DragArm(TItemData* Item, const QPointF& Absolute, bool Deferred) {
  vfDragItem = Item;
  vfDragFrom = Absolute;
  vfDragDeferred = Deferred;
}

bool TVirtualFolder::DragFollow(controls::TShiftState Shift, const QPointF& Absolute) {
  if (!vfDragItem) return false;
  if (!(Shift & toolkit::ssLeft)) {
    vfDragItem = nullptr;
    return false;
  }
  if (QLineF(vfDragFrom, Absolute).length() < QGuiApplication::styleHints()->startDragDistance())
    return true;
  vfDragItem = nullptr;
  // The drive overview's cards are whole drives, not files to hand over.
  if (vfPathType == ptQDrive) return true;
  QStringList paths;
  for (const QString& path : SelectedPaths())
    if (path.startsWith(QLatin1Char('/'))) paths.append(path);
  TFileActions::StartDrag(Host(), paths);
  return true;
}

void TVirtualFolder::DragDisarm() {
  TItemData* item = vfDragItem;
  const bool deferred = vfDragDeferred;
  vfDragItem = nullptr;
  vfDragDeferred = false;
  if (!item || !deferred) return;
  DeselectAll();
  item->SetState(item->IsMouseOver() ? isHotSel : isSel);
}

// --- items -----------------------------------------------------------------------------

QString TItemData::DropTarget(float X, float Y) {
  (void)X;
  (void)Y;
  // A folder item takes the files into itself; any other item leaves them
  // to its folder.
  if (!dynamic_cast<TFolderItem*>(this) || idParentItem || !idVirtualFolder) return {};
  if (idVirtualFolder->DropTarget(0, 0).isEmpty()) return {};
  return TFileActions::AcceptsFiles(Path());
}

void TItemData::DropHover(bool Over) {
  if (idDropHover == Over) return;
  idDropHover = Over;
  Repaint();
}

void TItemData::MouseMove(controls::TShiftState Shift, float X, float Y) {
  TSmartCtrl::MouseMove(Shift, X, Y);
  if (idVirtualFolder) idVirtualFolder->DragFollow(Shift, LocalToAbsolute(QPointF(X, Y)));
}

void TItemData::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                        float Y) {
  TSmartCtrl::MouseUp(Button, Shift, X, Y);
  if (idVirtualFolder && Button == controls::TMouseButton::Left) idVirtualFolder->DragDisarm();
}

}  // namespace dizad::view
