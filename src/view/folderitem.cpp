#include "view/folderitem.h"

#include "shell/shellaccess.h"
#include "shell/thumbnail.h"
#include "skin/foldertheme.h"
#include "skin/smartskin.h"
#include "toolkit/errors.h"
#include "toolkit/memo.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"
#include "view/folderkinds.h"
#include "view/virtualfolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace dizad::view {

using controls::TCanvas;
using toolkit::TTextAlign;

namespace {

const QString kItems = QStringLiteral("Items");

QString childPath(const QString& folder, const QString& name) {
  return folder.endsWith(QLatin1Char('/')) ? QString(folder + name)
                                           : QString(folder + QLatin1Char('/') + name);
}

}  // namespace

// --- TFolderNote --------------------------------------------------------------

TFolderNote::TFolderNote() = default;

std::function<void(const QString&)>& TFolderNote::MessageBox() {
  // A comment is read at leisure: it stays in a box of its own until the
  // user closes it, while the window goes on answering (the click that
  // opened it returns at once). One box at a time: a new note replaces it.
  static QPointer<QMessageBox> shown;
  static std::function<void(const QString&)> show = [](const QString& text) {
    if (shown) shown->close();
    // Over the window the click came from, and gone with it.
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("Dizad"), QString(),
                                QMessageBox::Ok, QApplication::activeWindow());
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    box->setModal(false);
    box->setTextFormat(Qt::PlainText);  // a comment is text, never markup
    box->setText(text);
    box->show();
    shown = box;
  };
  return show;
}

void TFolderNote::Paint(TCanvas& canvas) {
  if (!fnIcon.IsEmpty()) canvas.DrawBitmap(fnIcon, LocalRect(), 1.0f, true);
  if (SmartSkin) SmartSkin->Draw(kItems, QStringLiteral("Item.Folder.Note"), canvas, LocalRect());
}

void TFolderNote::MouseDown(controls::TMouseButton, controls::TShiftState, float, float) {
  if (MessageBox()) MessageBox()(fnNote);
}

// --- TFolderItem ----------------------------------------------------------

TFolderItem::TFolderItem() {
  idStyle = vsSmartFolder;
  scNotifyChildren = false;
  fiFolderNote = new TFolderNote;
  fiFolderNote->fnFolderItem = this;
  fiFolderNote->SetParent(this);
  fiFolderNote->SetVisible(false);
}

void TFolderItem::ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) {
  if (!IsCard()) {
    // Tiles, list, icons: the folder is one entry among the others.
    TItemData::ResizeToStyle(WantedWidth, WantedHeight, Rect);
    ArrangeSubitems();
    return;
  }
  SetSize(270, 143);
  Rect = LocalRect();
  ArrangeSubitems();
  // Shown as something else when the folder worker came by, the card has
  // not looked for its cover yet.
  if (idParentItem == nullptr && idPreviewTried && !fiCoverAsked.exchange(true) &&
      idVirtualFolder) {
    idPreviewTried = false;
    idVirtualFolder->RequeueItem(this);
  }
}

void TFolderItem::ArrangeSubitems() {
  const float W = Width();
  fiFolderNote->SetBounds(W - 20, -10, 24, 24);
  fiFolderNote->SetVisible(IsCard() && !fiFolderNote->fnNote.isEmpty());
  if (!idSubItems) return;
  float y = SubitemSpacing + 27;
  for (int i = 0; i < idSubItems->Count(); ++i) {
    TControl* row = idSubItems->GetControl(i);
    row->SetBounds(5, y, W - 10, 18);
    row->SetVisible(i < MaxRows && IsCard());
    y += 18 + SubitemSpacing;
  }
}

void TFolderItem::Paint(TCanvas& canvas) {
  const float W = Width();
  if (idStyle == vsQDrive) {
    TSmartCtrl::Paint(canvas);
    PaintRow(canvas, true);
    return;
  }
  if (!IsCard()) {
    TItemData::Paint(canvas);
    return;
  }
  TSmartCtrl::Paint(canvas);
  if (!SmartSkin) return;
  DrawStateBack(canvas, kItems, QStringLiteral("Item.Folder.Back"),
                QStringLiteral("Item.Folder.Back.Hot"), QStringLiteral("Item.Folder.Back.Selected"),
                QStringLiteral("Item.Folder.Back.HotSelected"), LocalRect());
  if (fiBackloaded) canvas.DrawBitmap(fiBackground, LocalRect(), 1.0f, false);
  SmartSkin->Draw(kItems, QStringLiteral("Item.Folder.Top"), canvas, QRectF(0, 0, W, 25));
  SmartSkin->Draw(QStringLiteral("Icons:Icon.Folder.16"), canvas, QRectF(4, 4, 16, 16));
  if (W > 25) {
    canvas.Font = QFont(QStringLiteral("Segoe UI"));
    canvas.FillColor = 0xFF000000;
    SmartSkin->AssignFont(kItems, QStringLiteral("Folder.Normal"), canvas);
    canvas.FillText(QRectF(QPointF(25, 4), QPointF(W - 30, 20)), Caption(), false, 1.0f,
                    TTextAlign::Center, TTextAlign::Center);
  }
}

QRectF TFolderItem::CaptionRect(bool* Centered) const {
  if (!IsCard()) return TItemData::CaptionRect(Centered);
  if (Centered) *Centered = true;
  return QRectF(QPointF(25, 4), QPointF(Width() - 30, 20));
}

void TFolderItem::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                            float Y) {
  if (Button == controls::TMouseButton::Middle && idVirtualFolder) {
    const int selected = idVirtualFolder->SelCount();
    if (selected == 0 || (selected == 1 && (idState == isSel || idState == isHotSel))) {
      Activate(TActivation::NewTab);
      return;
    }
  }
  TItemData::MouseDown(Button, Shift, X, Y);
}

void TFolderItem::MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                              float Y) {
  TItemData::MouseDouble(Button, Shift, X, Y);
  if (Button == controls::TMouseButton::Left) Activate(TActivation::Open);
}

void TFolderItem::LoadSubitems() {
  const QString path = Path();
  if (!Path().contains(QStringLiteral("://")) &&
      QFileInfo::exists(childPath(path, QStringLiteral("ruvi.jpg"))))
    return;
  shell::TItemIdList pidl;
  shell::TShellFolderPtr folder;
  std::vector<shell::TItemIdList> rows;
  try {
    if (!shell::ShellFolderFromPath(nullptr, path, pidl, folder) || !folder) return;
    for (quint32 flags : {shell::SHCONTF_FOLDERS, shell::SHCONTF_NONFOLDERS}) {
      if (int(rows.size()) >= MaxRows) break;
      std::vector<shell::TItemIdList> entries = folder->EnumAll(flags);
      sortByName(entries);
      for (shell::TItemIdList& entry : entries) {
        if (int(rows.size()) >= MaxRows) break;
        rows.push_back(std::move(entry));
      }
    }
  } catch (...) {
    // Rows made so far stay.
  }
  // An empty folder that never had rows changes nothing: no hand-over (a
  // folder of thousands of empty sub-folders would wait on the GUI thread
  // for each). Rows are only ever set from here, so reading idSubItems on
  // this thread races with nothing.
  if (rows.empty() && !idSubItems) return;
  // Controls are made on the GUI thread; the folder holds this card for us.
  // Clicks on a row go to the card.
  toolkit::Synchronize([this, &rows, &folder] { SetRows(rows, folder, false); });
}

void TFolderItem::Init(const TItemSnapshot& Snapshot) {
  const bool card = IsCardStyle(Snapshot.Shape.Style);
  if (card) fiCoverAsked = true;
  const skin::TFolderThemeInfo theme = skin::readFolderTheme(Path(), card ? skin::ftpCover : 0u);
  if (!theme.Found) return;
  if (!theme.Error.isEmpty()) toolkit::logLine(theme.Error);
  fiCover = theme.Cover;
  const QString comment = theme.Comment;
  toolkit::Synchronize([this, &comment] {
    // On the GUI thread: the live style decides what shows now.
    fiFolderNote->fnNote = comment;
    fiFolderNote->SetVisible(!comment.isEmpty() && IsCard());
  });
}

void TFolderItem::CreateBackground(const TItemSnapshot& Snapshot) {
  if (fiCover.IsEmpty() || !IsCardStyle(Snapshot.Shape.Style)) return;
  toolkit::Synchronize([this] {
    fiBackground = std::move(fiCover);
    fiCover = toolkit::TBitmap();
    fiBackloaded = !fiBackground.IsEmpty();
    Repaint();
  });
}

// --- TGraphicItem -----------------------------------------------------------

TGraphicItem::TGraphicItem() {
  idStyle = vsThumb;
}

void TGraphicItem::ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) {
  // Icons, tiles and list as every file; the thumbnail its own.
  TFileItem::ResizeToStyle(WantedWidth, WantedHeight, Rect);
  if (idStyle == vsThumb) {
    SetSize(270, 201);
    Rect = LocalRect();
    idColumnStyle = vsIcon;
  }
}

void TGraphicItem::ThumbnailPlacement(int ImageW, int ImageH, float W, float H, QRectF& Dest,
                                      QRectF& Source) {
  const int w = toolkit::roundHalfEven(W);
  const int h = toolkit::roundHalfEven(H);
  const int left = (w - ImageW) / 2;
  if (ImageH >= H) {
    Dest = QRectF(QPointF(left, 0), QPointF(left + ImageW, H));
    Source = QRectF(0, 0, ImageW, H);
  } else {
    const int top = (h - ImageH) / 2;
    Dest = QRectF(left, top, ImageW, ImageH);
    Source = QRectF(0, 0, ImageW, ImageH);
  }
}

void TGraphicItem::Paint(TCanvas& canvas) {
  TFileItem::Paint(canvas);
  if (idStyle != vsThumb) return;
  const float W = Width(), H = Height();
  DrawStateBack(canvas, kItems, QStringLiteral("Item.Graphic.Back"),
                QStringLiteral("Item.Graphic.Back.Hot"),
                QStringLiteral("Item.Graphic.Back.Selected"),
                QStringLiteral("Item.Graphic.Back.HotSelected"), LocalRect());
  if (idImageLoaded == imLoaded && !giImage.IsEmpty()) {
    const qreal ratio = giImage.DevicePixelRatio();
    QRectF dest, source;
    // Placement in logical units; the source counts the picture's pixels.
    ThumbnailPlacement(toolkit::roundHalfEven(giImage.LogicalWidth()),
                       toolkit::roundHalfEven(giImage.LogicalHeight()), W, H, dest, source);
    const QRectF pixels(source.x() * ratio, source.y() * ratio, source.width() * ratio,
                        source.height() * ratio);
    canvas.DrawBitmap(giImage, pixels, dest, 1.0f, true);
  }
  if (!SmartSkin) return;
  // The card's own state lies under the photo: over it, a tint and a broad
  // frame show what is hot and selected, on a light photo as on a dark one.
  DrawStateBack(canvas, kItems, QString(), QStringLiteral("Item.Graphic.Tint.Hot"),
                QStringLiteral("Item.Graphic.Tint.Selected"),
                QStringLiteral("Item.Graphic.Tint.HotSelected"), LocalRect());
  SmartSkin->Draw(kItems, QStringLiteral("Item.Graphic.Bottom"), canvas,
                  QRectF(QPointF(0, H - 35), QPointF(W, H)));
  DrawIcon(canvas, BadgeRect(), 32);
  // The frame lies under the type badge, which overhangs the corner.
  DrawStateBack(canvas, kItems, QString(), QStringLiteral("Item.Graphic.Frame.Hot"),
                QStringLiteral("Item.Graphic.Frame.Selected"),
                QStringLiteral("Item.Graphic.Frame.HotSelected"), LocalRect());
  SmartSkin->Draw(kItems, QStringLiteral("Item.Graphic.Extension"), canvas,
                  QRectF(QPointF(-10, -5), QPointF(30, 15)));
  canvas.Font = QFont(QStringLiteral("Segoe UI"));
  canvas.FillColor = 0xFFFFFFFF;
  SmartSkin->AssignFont(kItems, QStringLiteral("Item.Graphic.Extension"), canvas);
  canvas.FillText(QRectF(QPointF(-10, -5), QPointF(30, 18)), idFileData.Extension, true, 1.0f,
                  TTextAlign::Center, TTextAlign::Leading);
  canvas.Font = QFont(QStringLiteral("Segoe UI"));
  canvas.FillColor = 0xFF000000;
  SmartSkin->AssignFont(kItems, QStringLiteral("Item.Normal"), canvas);
  canvas.FillText(QRectF(QPointF(30, H - 33), QPointF(W - 4, H - 2)), Caption(), true, 1.0f,
                  TTextAlign::Center, TTextAlign::Center);
}

QRectF TGraphicItem::BadgeRect() const {
  const float H = Height();
  return QRectF(QPointF(5, H - 29), QPointF(29, H - 5));
}

QRectF TGraphicItem::CaptionRect(bool* Centered) const {
  if (idStyle != vsThumb) return TItemData::CaptionRect(Centered);
  if (Centered) *Centered = true;
  return QRectF(QPointF(30, Height() - 33), QPointF(Width() - 4, Height() - 2));
}

void TGraphicItem::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                             float Y) {
  TFileItem::MouseDown(Button, Shift, X, Y);
  if (idStyle == vsThumb && BadgeRect().contains(X, Y)) RequestContext();
}

void TGraphicItem::LoadImage(tasks::TImageThread*, const TItemSnapshot& Snapshot) {
  if (idImageLoaded != imNotLoaded || Loading) return;
  Loading = true;
  const qreal ratio = Snapshot.Ratio;
  const int w = std::max(1, toolkit::roundHalfEven(Snapshot.Shape.Width * ratio));
  const int h = std::max(1, toolkit::roundHalfEven(Snapshot.Shape.Height * ratio));
  QImage image;
  toolkit::RunLogged([&]() -> QString { return QStringLiteral("Thumbnail of ") + Path(); },
                     [&] { image = shell::thumbnailImage(Path(), QSize(w, h)); });
  if (image.isNull()) {
    idImageLoaded = imError;
    Loading = false;
    return;
  }
  image.setDevicePixelRatio(ratio);
  toolkit::Synchronize([this, &image] {
    if (idDying) return;  // on its way out: nothing to show
    giImage.Assign(std::move(image));
    idImageLoaded = imLoaded;
    Loading = false;
    if (Visible() && idVirtualFolder) Repaint();
  });
}

}  // namespace dizad::view
