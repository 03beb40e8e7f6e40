#include "view/itemdata.h"

#include "shell/associations.h"
#include "shell/shellaccess.h"
#include "shell/thumbnail.h"
#include "shell/volume.h"
#include "skin/smartskin.h"
#include "toolkit/errors.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"
#include "view/groupdata.h"
#include "view/itemfactory.h"
#include "view/virtualfolder.h"

#include <QFileInfo>
#include <QFontMetricsF>
#include <QHash>
#include <iterator>
#include <span>

namespace dizad::view {

using controls::TCanvas;
using toolkit::TTextAlign;

namespace {

QFont columnFont(bool bold) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(13);
  font.setBold(bold);
  return font;
}

const QFont& regularFont() {
  static const QFont font = columnFont(false);
  return font;
}

const QFont& boldFont() {
  static const QFont font = columnFont(true);
  return font;
}

const QString kItems = QStringLiteral("Items");

// Tokens whose icon belongs to one item alone: programs and drives look
// different from each other.
bool embeddedToken(const QString& token) {
  static const QStringList tokens = {
      QStringLiteral(".exe"),           QStringLiteral(".msi"),
      QStringLiteral("*fixed_drive"),   QStringLiteral("*removable_drive"),
      QStringLiteral("*ram_drive"),     QStringLiteral("*cdrom_drive"),
      QStringLiteral("*network_drive"), QStringLiteral("*mobile_device")};
  return tokens.contains(token, Qt::CaseInsensitive);
}

void drawText(TCanvas& canvas, const QRectF& rect, const QString& text, const QFont& font,
              quint32 color, TTextAlign h, TTextAlign v, bool wrap = false) {
  if (text.isEmpty()) return;
  canvas.Font = font;
  canvas.FillColor = color;
  canvas.FillText(rect, text, wrap, 1.0f, h, v);
}

}  // namespace

// --- TItemData ------------------------------------------------------------

TItemData::TItemData() {
  SetSize(20, 20);
  // Shown by the group when the item lies in the visible band.
  TSmartCtrl::SetVisible(false);
}

TItemData::~TItemData() {
  RemovePointer();
  // The preview rows go first: they are children and hold pointers too.
  idSubItems.reset();
}

const QString& TItemData::SkinID(const QString& StateName) {
  static const QHash<QString, QString> ids = {
      {QStringLiteral("Back.Normal"), QStringLiteral("Items:Item.File.Back")},
      {QStringLiteral("Back.Hot"), QStringLiteral("Items:Item.File.Back.Hot")},
      {QStringLiteral("Back.Selected"), QStringLiteral("Items:Item.File.Back.Selected")},
      {QStringLiteral("Back.HotSelected"), QStringLiteral("Items:Item.File.Back.HotSelected")}};
  static const QString none;
  auto it = ids.constFind(StateName);
  return it == ids.constEnd() ? none : *it;
}

void TItemData::SetState(TItemSate Value) {
  const TItemSate old = idState;
  idState = Value;
  // Preview rows are not the folder's items.
  if (idVirtualFolder && !idParentItem) idVirtualFolder->ItemStateChanged(this, old);
  Repaint();
}

namespace {
QSet<QString>& cutPaths() {
  static QSet<QString> paths;
  return paths;
}
}  // namespace

void TItemData::SetCutPaths(QSet<QString> Paths) {
  cutPaths() = std::move(Paths);
}

const QSet<QString>& TItemData::CutPaths() {
  return cutPaths();
}

bool TItemData::IsCut() const {
  const QSet<QString>& cut = cutPaths();
  return !cut.isEmpty() && cut.contains(Path());
}

float TItemData::PaintOpacity() const {
  return IsCut() ? CutOpacity : 1.0f;
}

void TItemData::SetFolder(TVirtualFolder* Value) {
  idVirtualFolder = Value;
  if (Value) Value->Item_CreatePointer(this);
}

void TItemData::ReadFileData() {
  const shell::TItemIdList& rec = idShell.srListR;
  if (!rec) return;
  idFileData.Extension = sharedToken(shell::ShellItemType(idShell.srFolder, rec));
}

const QString& TItemData::FileName() const {
  static const QString none;
  return idShell.srListR ? idShell.srListR->Name : none;
}

QDateTime TItemData::FileModified() const {
  const shell::TItemIdList& rec = idShell.srListR;
  if (!rec || !rec->HasFindData || rec->Modified <= 0) return {};
  return QDateTime::fromMSecsSinceEpoch(rec->Modified, Qt::UTC);
}

void TItemData::GetGroupID(QString& ID) const {
  const QString group = smartGroupOfToken(idFileData.Extension);
  ID = group.isEmpty() ? staticText(DefaultGroup()) : group;
  if (FileHidden()) ID = QStringLiteral("#Hidden");
}

void TItemData::ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) {
  (void)WantedWidth;
  (void)WantedHeight;
  switch (idStyle) {
    case vsIcon:
      // Room for the icon and two lines of its name below it.
      SetSize(IconCellWidth, IconCellHeight);
      Rect = LocalRect();
      idColumnStyle = vsIcon;
      break;
    case vsTile:
    case vsThumb:  // an entry without a picture of its own shows as a tile
      SetSize(270, 74);
      Rect = LocalRect();
      idColumnStyle = vsTile;
      break;
    case vsList:
      SetSize(idGroup ? idGroup->Width() : Width(), 45);
      idColumnStyle = vsList;
      break;
    default:
      break;
  }
}

void TItemData::LoadIcon(tasks::TIconThread* IconThread) {
  (void)IconThread;
  idIconTried = true;
  if (!TakeCachedIcon()) LoadIcons({this});
}

bool TItemData::TakeCachedIcon() {
  // The folder's copy of the explorer's cache: this runs on the icon worker,
  // and the global Explorer belongs to the GUI thread.
  skin::TIconCache* const cache = idVirtualFolder ? idVirtualFolder->vfIconCache : nullptr;
  if (!cache) return true;  // nowhere to keep an icon: nothing to load
  const QString& token = idFileData.Extension;
  skin::TIconData* found = nullptr;
  if (embeddedToken(token) || !cache->Find(token, found) || !found) return false;
  idIconData = found;
  return true;
}

void TItemData::LoadIcons(const std::vector<TItemData*>& Items) {
  // One entry per type (one per item for a program's or drive's own icon);
  // the first item of a type decides its sizes.
  struct TPending {
    std::unique_ptr<skin::TIconData> Owned;  // embedded: the item's own entry
    skin::TIconData* Target = nullptr;
    std::vector<TItemData*> Items;
    qreal Ratio = 1.0;
    bool Large = false;
  };
  std::vector<TPending> pending;
  QHash<QString, size_t> byToken;
  for (TItemData* item : Items) {
    skin::TIconCache* const cache =
        item->idVirtualFolder ? item->idVirtualFolder->vfIconCache : nullptr;
    if (!cache) continue;
    const QString& token = item->idFileData.Extension;
    const bool embedded = embeddedToken(token);
    if (!embedded) {
      if (auto it = byToken.constFind(token); it != byToken.constEnd()) {
        pending[*it].Items.push_back(item);
        continue;
      }
      // Another worker may have drawn it since this one looked.
      skin::TIconData* found = nullptr;
      if (cache->Find(token, found) && found) {
        item->idIconData = found;
        continue;
      }
    }
    TPending p;
    auto entry = std::make_unique<skin::TIconData>(token);
    if (embedded) {
      entry->idEmbedded = true;
      p.Target = entry.get();
      p.Owned = std::move(entry);
    } else {
      p.Target = cache->AddData(std::move(entry));
      byToken.insert(token, pending.size());
    }
    p.Items.push_back(item);
    p.Ratio = item->idVirtualFolder->vfRatio;
    p.Large = item->WantsLargeIcon();
    pending.push_back(std::move(p));
  }
  if (pending.empty()) return;

  struct TSize {
    toolkit::TBitmap skin::TIconData::*Bitmap;
    int Size;
  };
  static constexpr TSize sizes[] = {{&skin::TIconData::idIcon32, 32},
                                    {&skin::TIconData::idIcon24, 24},
                                    {&skin::TIconData::idIcon16, 16},
                                    {&skin::TIconData::idIconPNG, 256}};
  // Only what is painted large gets the 256-pixel rendering (and Qt's theme
  // loader keeps the 256-pixel file it read with it): a folder of files would
  // otherwise hold a quarter of a megabyte twice per type.
  const auto sizesOf = [](const TPending& p) {
    return std::span(sizes, p.Large ? std::size(sizes) : std::size(sizes) - 1);
  };
  // A file shows the themed icon of its type, a program its application's.
  std::vector<shell::TIconSet> sets(pending.size());
  for (size_t i = 0; i < pending.size(); ++i) {
    const TPending& p = pending[i];
    const bool named = toolkit::RunLogged(
        [&]() -> QString { return QStringLiteral("Icon of ") + p.Items.front()->Path(); },
        [&] { sets[i].Names = shell::iconNamesForPath(p.Items.front()->Path()); });
    if (!named) continue;
    for (const TSize& s : sizesOf(p)) {
      const int px = s.Size == 256 ? 256 : toolkit::roundHalfEven(s.Size * p.Ratio);
      sets[i].Requests.push_back({&(p.Target->*s.Bitmap), QSize(px, px)});
    }
  }
  // Every type of the batch in one visit to the GUI thread.
  if (!toolkit::RunLogged(QStringLiteral("Icons"), [&] { shell::ExtractIconSets(sets); }))
    for (shell::TIconSet& set : sets) set.Delivered = false;

  for (size_t i = 0; i < pending.size(); ++i) {
    TPending& p = pending[i];
    const bool ok = sets[i].Delivered;
    if (ok)
      for (const TSize& s : sizesOf(p))
        (p.Target->*s.Bitmap).SetDevicePixelRatio(s.Size == 256 ? 1.0 : p.Ratio);
    p.Target->idResult = ok ? skin::irLoaded : skin::irUnableToLoad;
    if (!p.Owned) {
      for (TItemData* item : p.Items) item->idIconData = p.Target;
      continue;
    }
    if (!ok) continue;  // keeps its previous icon; the failed entry goes
    // Painting reads idIconData on the GUI thread: the pointer and the entry
    // it points to change there together, so no paint sees a freed entry.
    TItemData* item = p.Items.front();
    toolkit::Synchronize([item, &p] {
      item->idIconData = p.Owned.get();
      item->idEmbeddedIcon = std::move(p.Owned);
    });
  }
}

void TItemData::RemovePointer() {
  if (idGroup) idGroup->RemovePointer(this);
  idGroup = nullptr;
}

void TItemData::Renamed(const shell::TItemIdList& NewRecord) {
  if (!NewRecord) return;
  const QString oldToken = idFileData.Extension;
  idShell.srListR = NewRecord;
  ReadFileData();
  if (idFileData.Extension != oldToken) {
    idIconData = nullptr;
    idIconTried = false;
    idImageLoaded = imNotLoaded;
  }
  Repaint();
}

void TItemData::Renamed(const QString& NewPath) {
  Renamed(shell::localEntry(NewPath));
}

void TItemData::SetRows(const std::vector<shell::TItemIdList>& Entries,
                        const shell::TShellFolderPtr& Folder, bool HitTest) {
  // A card being removed gets no rows: they would be registered with the
  // folder after the card left its lists, and freed with it.
  if (idDying) return;
  if (!idSubItems) idSubItems = std::make_unique<controls::TControlList>();
  if (idSubItems->Count() > 0) {
    std::vector<TItemData*> old;
    for (int i = 0; i < idSubItems->Count(); ++i)
      old.push_back(static_cast<TItemData*>(idSubItems->GetControl(i)));
    if (idVirtualFolder) idVirtualFolder->ForgetItems(old);
    idSubItems->Clear();
    // Removed by a report served while the old rows were waited for.
    if (idDying) return;
  }
  const shell::TItemIdList parent = idShell.srListR;
  for (const shell::TItemIdList& entry : Entries) {
    TItemData* row = CreateShellItem(Folder, parent, entry);
    if (!row) continue;
    row->idStyle = vsQDrive;
    row->idParentItem = this;
    row->SetParent(this);
    row->SetHitTest(HitTest);
    idSubItems->AddControl(row);
    if (idVirtualFolder) row->SetFolder(idVirtualFolder);
  }
  // The new rows need their icons.
  if (idVirtualFolder && idSubItems->Count() > 0) idVirtualFolder->Icons_Reset();
  ArrangeSubitems();
  Repaint();
}

void TItemData::DrawStateBack(TCanvas& canvas, const QString& Group, const QString& Normal,
                              const QString& Hot, const QString& Selected,
                              const QString& HotSelected, const QRectF& Rect) const {
  if (!SmartSkin) return;
  const QString* id = nullptr;
  switch (idState) {
    case isNormal:
      id = &Normal;
      break;
    case isHot:
      id = &Hot;
      break;
    case isSel:
      id = &Selected;
      break;
    case isHotSel:
      id = &HotSelected;
      break;
    default:
      return;
  }
  SmartSkin->Draw(Group, *id, canvas, Rect);
}

void TItemData::DrawIcon(TCanvas& canvas, const QRectF& Rect, int Size) const {
  const skin::TIconData* icon = idIconData.load();
  if (icon && icon->idResult == skin::irLoaded) icon->Draw(canvas, Rect, Size);
}

void TItemData::PaintColumns(TCanvas& canvas) {
  const float W = Width(), H = Height();
  // A type without an extension ("*Folder") reads as its name; a folder or
  // a drive has no size of its own to show.
  const QString& token = idFileData.Extension;
  const bool named = token.startsWith(QLatin1Char('*'));
  const QString label = named ? token.mid(1) : token;
  const bool sized = !named || token == QStringLiteral("*File");
  // A second line the folder may give (a search result's folder), grey,
  // elided at its start so the nearest folder stays readable.
  const QString subtitle = idVirtualFolder ? idVirtualFolder->ItemSubtitle(this) : QString();
  const auto drawSubtitle = [&](const QRectF& Rect) {
    if (subtitle.isEmpty()) return;
    const QFont font = regularFont();
    const QString shown =
        QFontMetricsF(font).elidedText(subtitle, Qt::ElideLeft, float(Rect.width()));
    drawText(canvas, Rect, shown, font, 0xFF5A5A5A, TTextAlign::Leading, TTextAlign::Center);
  };
  if (idColumnStyle == vsTile) {
    drawText(canvas, QRectF(5, 48, 54, 15), label, boldFont(), 0xFFFFFFFF, TTextAlign::Center,
             TTextAlign::Center);
    // With a second line the caption keeps to two lines above it.
    drawText(canvas, QRectF(70, 2, 190, subtitle.isEmpty() ? 54 : 36), Caption(), regularFont(),
             0xFF000000, TTextAlign::Leading, TTextAlign::Leading, true);
    drawSubtitle(QRectF(70, H - 20, std::max(0.0f, W - 70 - (sized ? 110 : 8)), 18));
    if (sized)
      drawText(canvas, QRectF(W - 105, H - 20, 100, 20), FormatFileSize(FileSize()), regularFont(),
               0xFFC50000, TTextAlign::Trailing, TTextAlign::Center);
  } else if (idColumnStyle == vsList) {
    drawText(canvas, QRectF(37, 14, 52, 16), label, boldFont(), 0xFFFFFFFF, TTextAlign::Center,
             TTextAlign::Center);
    drawText(canvas, QRectF(100, 2, 300, subtitle.isEmpty() ? 41 : 20), Caption(), regularFont(),
             0xFF000000, TTextAlign::Leading, TTextAlign::Leading, subtitle.isEmpty());
    drawSubtitle(QRectF(100, 23, 300, 18));
    static const quint32 colors[4] = {0xFF585858, 0xFF4E4E4E, 0xFF585858, 0xFF4E4E4E};
    static const QPointF places[4] = {{420, 4}, {420, 24}, {650, 4}, {650, 24}};
    for (int i = 0; i < 4; ++i) {
      if (places[i].x() + 220 > W - 100) break;  // would run into the date
      drawText(canvas, QRectF(places[i], QSizeF(220, 17)), PropertyText(i), regularFont(),
               colors[i], TTextAlign::Leading, TTextAlign::Leading);
    }
    if (const QDateTime modified = FileModified(); modified.isValid())
      drawText(canvas, QRectF(W - 92, 4, 85, 17),
               modified.toLocalTime().toString(QStringLiteral("dd.MM.yyyy")), regularFont(),
               0xFF585858, TTextAlign::Trailing, TTextAlign::Leading);
    if (sized)
      drawText(canvas, QRectF(W - 92, 24, 85, 17), FormatFileSize(FileSize()), regularFont(),
               0xFFC50000, TTextAlign::Trailing, TTextAlign::Leading);
  }
}

QRectF TItemData::CaptionRect(bool* Centered) const {
  // The rectangles PaintColumns and Paint draw the caption into.
  if (Centered) *Centered = idStyle == vsIcon;
  if (idStyle == vsIcon) return QRectF(4, 44, Width() - 8, Height() - 48);
  if (idColumnStyle == vsList) return QRectF(100, 2, 300, 41);
  if (idColumnStyle == vsTile) return QRectF(70, 2, 190, 54);
  return LocalRect();
}

void TItemData::Paint(TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  const float H = Height();
  if (idStyle == vsTile || (idStyle == vsThumb && idColumnStyle == vsTile)) {
    DrawStateBack(canvas, kItems, QStringLiteral("Item.File.Back"),
                  QStringLiteral("Item.File.Back.Hot"), QStringLiteral("Item.File.Back.Selected"),
                  QStringLiteral("Item.File.Back.HotSelected"), LocalRect());
    if (SmartSkin)
      SmartSkin->Draw(kItems, QStringLiteral("Item.Tile.Left.Back"), canvas, QRectF(0, 0, 64, H));
    DrawIcon(canvas, QRectF(16, 8, 32, 32), 32);
  } else if (idStyle == vsList) {
    DrawStateBack(canvas, kItems, QStringLiteral("Item.File.List.Back"),
                  QStringLiteral("Item.File.Back.List.Hot"),
                  QStringLiteral("Item.File.Back.List.Selected"),
                  QStringLiteral("Item.File.Back.List.HotSelected"), LocalRect());
    if (SmartSkin)
      SmartSkin->Draw(kItems, QStringLiteral("Item.File.List.Left"), canvas, QRectF(0, 0, 90, H));
    DrawIcon(canvas, QRectF(10, 10, 24, 24), 24);
  } else if (idStyle == vsIcon) {
    DrawStateBack(canvas, kItems, QStringLiteral("Item.File.Back"),
                  QStringLiteral("Item.File.Back.Hot"), QStringLiteral("Item.File.Back.Selected"),
                  QStringLiteral("Item.File.Back.HotSelected"), LocalRect());
    DrawIcon(canvas, QRectF((IconCellWidth - 32) / 2.0f, 8, 32, 32), 32);
    drawText(canvas, QRectF(4, 44, Width() - 8, H - 48), Caption(), regularFont(), 0xFF000000,
             TTextAlign::Center, TTextAlign::Leading, true);
  }
  if (idStyle == vsTile || idStyle == vsList || (idStyle == vsThumb && idColumnStyle == vsTile))
    PaintColumns(canvas);
}

void TItemData::PaintRow(TCanvas& canvas, bool FolderIcon) {
  const float W = Width(), H = Height();
  if (idState == isHot && SmartSkin)
    SmartSkin->Draw(QStringLiteral("QuickDrive"), QStringLiteral("Item.Drive.Subitem.Back"), canvas,
                    LocalRect());
  const QRectF icon(QPointF(1, 1), QPointF(H - 1, H - 1));
  if (FolderIcon && SmartSkin)
    SmartSkin->Draw(QStringLiteral("Icons:Icon.Folder.16"), canvas, icon);
  const QRectF captionRect(QPointF(icon.right() + 8, icon.top()), QPointF(W - 8, icon.bottom()));
  canvas.Font = regularFont();
  canvas.FillColor = 0xFF000000;
  if (SmartSkin)
    SmartSkin->AssignFont(QStringLiteral("QuickDrive"),
                          idState == isHot ? QStringLiteral("Item.Drive.Subitem.Hot")
                                           : QStringLiteral("Item.Drive.Subitem.Normal"),
                          canvas);
  canvas.FillText(captionRect, Caption(), false, 1.0f, TTextAlign::Leading, TTextAlign::Center);
  if (!FolderIcon) DrawIcon(canvas, QRectF(0, 0, 16, 16), 16);
}

void TItemData::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                          float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  if (Button == controls::TMouseButton::Middle) {
    if (idVirtualFolder && idVirtualFolder->SelCount() > 0)
      SetState(idState == isSel || idState == isHotSel ? isNormal : isSel);
  } else if (Button == controls::TMouseButton::Left) {
    // A press on one of several selected items may drag them all: it
    // selects the item alone only once released without a drag.
    const bool deferred = (idState == isSel || idState == isHotSel) && !(Shift & toolkit::ssCtrl) &&
                          idVirtualFolder && idVirtualFolder->SelCount() > 1;
    if (!(Shift & toolkit::ssCtrl) && idVirtualFolder && !deferred) idVirtualFolder->DeselectAll();
    SetState(isSel);
    // The keys go on from the item clicked (a preview row is no cursor's
    // place); it is in view already.
    if (idVirtualFolder && idGroup && !idParentItem) {
      idVirtualFolder->SetFocused(this, false);
      idVirtualFolder->vfAnchor = this;
      idVirtualFolder->DragArm(this, LocalToAbsolute(QPointF(X, Y)), deferred);
    }
  } else if (Button == controls::TMouseButton::Right) {
    RequestContext();
  }
}

void TItemData::AfterPaint(TCanvas& canvas) {
  TSmartCtrl::AfterPaint(canvas);
  // A ring just outside the item, so neither the item's own border nor
  // the selection's hides it.
  if (idVirtualFolder && idVirtualFolder->vfFocused == this && idVirtualFolder->vfCursorShown &&
      SmartSkin)
    SmartSkin->Draw(kItems, QStringLiteral("Item.Focus"), canvas, FocusRect());
  if (idDropHover && SmartSkin)
    SmartSkin->Draw(kItems, QStringLiteral("Item.DropTarget"), canvas, LocalRect());
}

QRectF TItemData::FocusRect() const {
  return LocalRect().adjusted(-FocusRingOut, -FocusRingOut, FocusRingOut, FocusRingOut);
}

void TItemData::Activate(TActivation How) {
  if (idVirtualFolder) idVirtualFolder->OnItemActivated.Emit(this, How);
}

void TItemData::RequestContext() {
  if (idVirtualFolder) idVirtualFolder->OnContextRequested.Emit(this);
}

void TItemData::MouseEnter(TControl* Sender) {
  TSmartCtrl::MouseEnter(Sender);
  if (idState == isNormal)
    SetState(isHot);
  else if (idState == isSel)
    SetState(isHotSel);
}

void TItemData::MouseLeave(TControl* Sender) {
  TSmartCtrl::MouseLeave(Sender);
  if (idState == isHot)
    SetState(isNormal);
  else if (idState == isHotSel)
    SetState(isSel);
}

void TItemData::SetVisible(bool Value) {
  TSmartCtrl::SetVisible(Value);
}

// --- TFileItem ----------------------------------------------------------------

TFileItem::TFileItem() = default;

std::function<bool(const QString&)>& TFileItem::Opener() {
  static std::function<bool(const QString&)> opener = [](const QString& path) {
    return shell::ShellOpenFile(path);
  };
  return opener;
}

void TFileItem::Paint(TCanvas& canvas) {
  TItemData::Paint(canvas);
  if (idStyle == vsQDrive) PaintRow(canvas, false);
}

void TFileItem::MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                            float Y) {
  TItemData::MouseDouble(Button, Shift, X, Y);
  if (Button != controls::TMouseButton::Left) return;
  const QString path = Path();
  if (shell::isUriLocation(path)) {
    // GIO asks the location's backend about the file before it starts a
    // program: a slow phone or share must not hold the window meanwhile.
    toolkit::PoolRun([open = Opener(), path] {
      open(path);  // tells the user itself when nothing opens the file
    });
    return;
  }
  Opener()(path);
}

// --- TAudioItem -----------------------------------------------------------

TAudioItem::TAudioItem() {
  idStyle = vsList;
}

void TAudioItem::LoadSubitems() {
  if (aiInfo) return;
  auto info = std::make_shared<TAudioInfo>();
  if (!shell::readAudioTags(Path(), *info)) return;
  toolkit::Synchronize([this, info] {
    aiInfo = info;
    if (IsShowing()) Repaint();
  });
}

QString TAudioItem::PropertyText(int Index) const {
  const TAudioInfo* info = aiInfo.get();
  if (!info) return {};
  switch (Index) {
    case 0:
      return info->Artist;
    case 1:
      if (info->Album.isEmpty()) return info->Year > 0 ? QString::number(info->Year) : QString();
      return info->Year > 0 ? info->Album + QStringLiteral(" (") + QString::number(info->Year) +
                                  QStringLiteral(")")
                            : info->Album;
    case 2: {
      QString text = info->Genre;
      if (info->DurationSec > 0) {
        if (!text.isEmpty()) text += QStringLiteral(" | ");
        text += QString::number(info->DurationSec / 60) + QStringLiteral(" min ") +
                QString::number(info->DurationSec % 60) + QStringLiteral(" sec");
      }
      return text;
    }
    case 3: {
      QStringList parts;
      if (info->Channels == 1)
        parts << QStringLiteral("Mono");
      else if (info->Channels == 2)
        parts << QStringLiteral("Stereo");
      else if (info->Channels > 2)
        parts << QString::number(info->Channels) + QStringLiteral(" channels");
      QStringList rate;
      if (info->SampleRate > 0)
        rate << formatDecimal(info->SampleRate / 1000.0) + QStringLiteral(" kHz");
      if (info->Bitrate > 0) rate << QString::number(info->Bitrate) + QStringLiteral(" kbps");
      if (!rate.isEmpty()) parts << rate.join(QStringLiteral(", "));
      return parts.join(QStringLiteral(" | "));
    }
    default:
      return {};
  }
}

void TAudioItem::Paint(TCanvas& canvas) {
  TFileItem::Paint(canvas);
}

// --- TExecutableItem --------------------------------------------------------

TExecutableItem::TExecutableItem() {}

void TExecutableItem::Paint(TCanvas& canvas) {
  TFileItem::Paint(canvas);
  if ((idState == isSel || idState == isHotSel) && SmartSkin) {
    const float W = Width();
    SmartSkin->Draw(kItems, QStringLiteral("Item.Run"), canvas,
                    QRectF(QPointF(W - 20, -10), QPointF(W + 4, 14)));
  }
}

}  // namespace dizad::view
