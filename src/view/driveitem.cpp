/*
 * Turns each drive item into either a card in the drive overview or a small button in the path
 * bar, and keeps the card's volume data and preview rows current. The first time a card is laid
 * out, it starts a TVolumeQuery. SetVolumeAnswer receives the answer, stores the sizes, refreshes
 * the texts and, when the volume has just become ready, asks the folder to list rows. LoadSubitems
 * reads the root's folders on the sub-item task and hands them to the GUI thread through
 * Synchronize. ArrangeSubitems then flows those rows into a grid to the right of the card's left
 * panel.
 */
#include "view/driveitem.h"

#include "shell/shellaccess.h"
#include "shell/volume.h"
#include "skin/smartskin.h"
#include "toolkit/rounding.h"
#include "toolkit/sync.h"
#include "view/folderkinds.h"
#include "view/groupdata.h"
#include "view/virtualfolder.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dizad::view {

using controls::TCanvas;
using toolkit::TTextAlign;

namespace {

const QString kQuickDrive = QStringLiteral("QuickDrive");

QFont driveFont(bool bold) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(13);
  font.setBold(bold);
  return font;
}

// Every text of the card is vertically centred in its box and starts at the leading edge, so only
// the position, box, weight and colour differ between the three layouts.
void setLayout(toolkit::TTextLayout& layout, QPointF topLeft, QSizeF maxSize, bool bold,
               quint32 color) {
  layout.Font = driveFont(bold);
  layout.VerticalAlign = TTextAlign::Center;
  layout.HorizontalAlign = TTextAlign::Leading;
  layout.TopLeft = topLeft;
  layout.MaxSize = maxSize;
  layout.Color = color;
}

}  // namespace

// --- TDriveItem ---------------------------------------------------------------

TDriveItem::TDriveItem() {
  idStyle = vsQDrive;
  setLayout(CaptionLayout, QPointF(110, 29), QSizeF(PanelTextWidth, 29), true, 0xFFFFFFFF);
  // The file system line starts right under the caption's text. ResizeToStyle places both again
  // once the caption is known.
  setLayout(FileSytemLayout, QPointF(110, CaptionLayout.TextRect().bottom()),
            QSizeF(PanelTextWidth, 29), true, 0xFFEBD800);
  setLayout(StorageFreeLayout, QPointF(115, 70), QSizeF(175, 15), false, 0xFF000000);
  // UpdateTexts replaces this text when the item is laid out as a card or the volume answers. With
  // no known sizes it becomes empty.
  StorageFreeLayout.Text = QStringLiteral("60 GB | 15 GB Free");
}

TDriveItem::~TDriveItem() {
  // An answer on its way finds no card.
  diQuery.reset();
}

qint32 TDriveItem::UsedPercent(qint64 DiskSize, qint64 FreeSpace) {
  // A volume that reports no size (an empty optical drive, a failed query)
  // is shown empty rather than divided by.
  if (DiskSize <= 0) return 0;
  // Worked example: size 200 and free 50 give 100/200 × 150 = 75. Size 8 and free 7 give 12.5,
  // which rounds to 12. If free is larger than size, the result is negative, so SizeBarElement
  // returns empty and SizeBarFill returns 0.
  return qint32(toolkit::roundHalfEven(100.0 / double(DiskSize) * double(DiskSize - FreeSpace)));
}

QString TDriveItem::SizeBarElement(qint32 Percent) {
  if (Percent < 0 || Percent > 100) return {};
  // Boundaries: 80 is still green, 81 is orange, 90 is orange and 91 is red.
  if (Percent <= 80) return QStringLiteral("Device.SizeBar.Green");
  if (Percent <= 90) return QStringLiteral("Device.SizeBar.Orange");
  return QStringLiteral("Device.SizeBar.Red");
}

int TDriveItem::SizeBarFill(qint32 Percent) {
  if (Percent < 0 || Percent > 100) return 0;
  // Worked example: 50 % gives 70 of the 140 pixels between x 110 and 250 that Paint gives the
  // bar.
  return toolkit::roundHalfEven(Percent * 1.4);
}

QString TDriveItem::StorageText(qint64 DiskSize, qint64 FreeSpace) {
  return FormatFileSize(DiskSize) + QStringLiteral(" | ") + FormatFileSize(FreeSpace);
}

QString TDriveItem::LetterOf(const QString& path, const QString& Name) {
  // Both the root and an empty path show "/", so a button never ends up without a letter.
  if (path == QLatin1String("/") || path.isEmpty()) return QStringLiteral("/");
  QString name;
  if (shell::isUriLocation(path)) {
    name = Name;
  } else {
    QString trimmed = path;
    while (trimmed.size() > 1 && trimmed.endsWith(QLatin1Char('/'))) trimmed.chop(1);
    name = trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
  }
  // A path whose last part is empty falls back to the drive's name, and then to "/".
  if (name.isEmpty()) name = Name;
  if (name.isEmpty()) return QStringLiteral("/");
  // A letter outside the basic plane is two UTF-16 units.
  const int length = name.at(0).isHighSurrogate() && name.size() > 1 ? 2 : 1;
  return name.left(length).toUpper();
}

void TDriveItem::ReadFileData() {
  // Everything here comes from the listing's record; the volume itself is
  // asked on a thread of its own once the card is laid out (QueryVolume).
  TItemData::ReadFileData();
}

void TDriveItem::GetGroupID(QString& ID) const {
  ID = staticText(DefaultGroup());
}

void TDriveItem::QueryVolume() {
  if (Path().isEmpty()) return;
  // Only the first question moves the state to Asking. A later re-ask leaves Ready or NotReady in
  // place, so the card keeps its bar until the new answer comes.
  if (VolumeState() == TVolumeState::Unasked) diVolumeState = TVolumeState::Asking;
  // Assigning a new query destroys the previous one held in diQuery. The callback captures this,
  // which is why the destructor resets diQuery first.
  diQuery = shell::TVolumeQuery::Start(
      Path(), [this](const shell::TVolumeAnswer& answer) { SetVolumeAnswer(answer); },
      VolumeTimeoutMs());
}

int& TDriveItem::VolumeTimeoutMs() {
  // One function-local static shared by every card. Its value is read when a query starts, so
  // changing it affects only later queries.
  static int ms = shell::TVolumeQuery::DefaultTimeoutMs;
  return ms;
}

void TDriveItem::SetVolumeAnswer(const shell::TVolumeAnswer& Answer) {
  // The state from before this answer is kept so that rows are requested only on the change into
  // Ready, not on every repeated answer.
  const TVolumeState before = VolumeState();
  if (!Answer.Answered) {
    // Whatever an earlier answer said may no longer hold.
    diDriveData = TDriveRec();
    diVolumeState = TVolumeState::NoAnswer;
  } else {
    diDriveData.FileSystem = Answer.FileSystem;
    // The answer's sizes are unsigned 64-bit. They are clamped to the largest qint64 so the
    // conversion cannot turn a huge value negative.
    constexpr quint64 most = quint64(std::numeric_limits<qint64>::max());
    // An answer that is not ready stores size and free as 0, which UsedPercent turns into 0 %.
    diDriveData.DiskSize = Answer.Ready ? qint64(std::min(Answer.Total, most)) : 0;
    diDriveData.FreeSpace = Answer.Ready ? qint64(std::min(Answer.FreeToUser, most)) : 0;
    diDriveData.FreeSizePercent = UsedPercent(diDriveData.DiskSize, diDriveData.FreeSpace);
    diVolumeState = Answer.Ready ? TVolumeState::Ready : TVolumeState::NotReady;
  }
  UpdateTexts();
  Repaint();
  // Rows wait for the volume: list them now that it answers.
  if (VolumeState() == TVolumeState::Ready && before != TVolumeState::Ready && idVirtualFolder &&
      idParentItem == nullptr && DriveReady()) {
    // Clearing idSubitemsTried lets the root be listed again. The folder is asked only when its
    // vfWorking flag is false.
    idSubitemsTried = false;
    if (!idVirtualFolder->vfWorking) idVirtualFolder->LoadSubitems();
  }
}

void TDriveItem::UpdateTexts() {
  FileSytemLayout.Text = diDriveData.FileSystem;
  StorageFreeLayout.Text =
      SizesKnown() ? StorageText(diDriveData.DiskSize, diDriveData.FreeSpace) : QString();
}

void TDriveItem::ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) {
  CaptionLayout.Text = CardCaption();
  if (idStyle == vsButton) {
    CaptionLayout.Text = DriveLetter();
    CaptionLayout.TopLeft = QPointF(LetterX(), 0);
    CaptionLayout.MaxSize = QSizeF(100, 24);
  }
  TItemData::ResizeToStyle(WantedWidth, WantedHeight, Rect);
  if (idStyle == vsQDrive) {
    // A card spans its group's width, or keeps its own width without a group, and is always
    // CardHeight (110) high.
    SetSize(idGroup ? idGroup->Width() : Width(), CardHeight);
    CaptionLayout.TopLeft = QPointF(110, 15);
    CaptionLayout.MaxSize = QSizeF(PanelTextWidth, 29);
    // The file system line sits below the caption's measured height, so a taller caption pushes it
    // down.
    FileSytemLayout.TopLeft = QPointF(110, 15 + CaptionLayout.TextRect().height());
    FileSytemLayout.MaxSize = QSizeF(PanelTextWidth, 28);
    UpdateTexts();
    // The first layout as a card starts the volume question. Button-styled items never ask.
    if (VolumeState() == TVolumeState::Unasked) QueryVolume();
  } else if (idStyle == vsButton) {
    // -1 for either wanted size means keep the current value.
    SetSize(WantedWidth != -1 ? WantedWidth : Width(),
            WantedHeight != -1 ? WantedHeight : Height());
  }
  Rect = LocalRect();
  // Rows are laid out again on every resize because their wrapping depends on the new width.
  ArrangeSubitems();
}

void TDriveItem::ArrangeSubitems() {
  if (!idSubItems) return;
  const float R = Width(), B = Height();
  toolkit::TControl* prev = nullptr;
  for (int i = 0; i < idSubItems->Count(); ++i) {
    toolkit::TControl* row = idSubItems->GetControl(i);
    float x = RowLeft, y = SubitemSpacing;
    if (prev) {
      x = prev->Position().x() + prev->Width() + SubitemColumnSpacing;
      y = prev->Position().y();
      // A row that would cross the right edge wraps to RowLeft on the next line, below the
      // previous row plus SubitemSpacing.
      if (x + RowWidth > R) {
        x = RowLeft;
        y = prev->Position().y() + prev->Height() + SubitemSpacing;
      }
    }
    row->SetBounds(x, y, RowWidth, RowHeight);
    // Only a card has room for the rows; in other styles they would lie
    // over the neighbouring items.
    row->SetVisible(idStyle == vsQDrive && (i == 0 || y + RowHeight <= B));
    prev = row;
  }
}

void TDriveItem::LoadSubitems() {
  // Runs on the sub-item task. The GUI-thread work, both here and at the end, goes through
  // Synchronize.
  if (!DriveReady() || VolumeState() != TVolumeState::Ready) {
    // Not ready (any more): no rows.
    toolkit::Synchronize([this] {
      if (idSubItems && idSubItems->Count() > 0) SetRows({}, nullptr, true);
    });
    return;
  }
  const QString path = Path();
  shell::TItemIdList pidl;
  shell::TShellFolderPtr folder;
  std::vector<shell::TItemIdList> rows;
  try {
    // Binding may mount a location: it stays on this thread.
    if (shell::ShellFolderFromPath(nullptr, path, pidl, folder) && folder) {
      rows = folder->EnumAll(shell::SHCONTF_FOLDERS | shell::SHCONTF_INCLUDEHIDDEN);
      // Sorting before the cut keeps the first MaxRows (256) names in order rather than whichever
      // the enumeration returned first.
      sortByName(rows);
      if (rows.size() > size_t(MaxRows)) rows.resize(size_t(MaxRows));
    }
  } catch (...) {
    // Rows read so far are shown.
  }
  toolkit::Synchronize([this, &rows, &folder] { SetRows(rows, folder, true); });
}

void TDriveItem::Paint(TCanvas& canvas) {
  TItemData::Paint(canvas);
  const float W = Width(), H = Height();
  if (idStyle == vsQDrive) {
    DrawStateBack(canvas, kQuickDrive, QStringLiteral("Item.Drive.Back"),
                  QStringLiteral("Item.Drive.Back.Hot"), QStringLiteral("Item.Drive.Back.Selected"),
                  QStringLiteral("Item.Drive.Back.HotSelected"), LocalRect());
    if (SmartSkin)
      SmartSkin->Draw(kQuickDrive, QStringLiteral("Item.Drive.Left"), canvas, QRectF(0, 0, 260, H));
    CaptionLayout.RenderLayout(canvas);
    FileSytemLayout.RenderLayout(canvas);
    if (SizesKnown() && SmartSkin) {
      SmartSkin->Draw(kQuickDrive, QStringLiteral("Device.SizeBar.Back"), canvas,
                      QRectF(QPointF(110, 70), QPointF(250, 86)));
      const QString fill = SizeBarElement(diDriveData.FreeSizePercent);
      const int width = SizeBarFill(diDriveData.FreeSizePercent);
      if (!fill.isEmpty() && width > 0)
        SmartSkin->Draw(kQuickDrive, fill, canvas,
                        QRectF(QPointF(110, 70), QPointF(110 + width, 86)));
    }
    // Worked example: the icon square is inset 14 on each side, so a card 110 high gets an 82 × 82
    // icon.
    DrawIcon(canvas, QRectF(QPointF(14, 14), QPointF(H - 14, H - 14)), 256);
    StorageFreeLayout.RenderLayout(canvas);
  } else if (idStyle == vsButton) {
    if (idState == isHot && SmartSkin)
      SmartSkin->Draw(QStringLiteral("SmartButton"), QStringLiteral("SmartButton.Back.Normal"),
                      canvas, LocalRect());
    // The 24-pixel icon is centred and floored to whole pixels. Worked example: a 40 × 30 button
    // puts it at 8, 3.
    const float left = std::floor((W - 24) / 2), top = std::floor((H - 24) / 2);
    CaptionLayout.RenderLayout(canvas);
    DrawIcon(canvas, QRectF(left, top, 24, 24), 24);
  }
}

void TDriveItem::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                           float Y) {
  TItemData::MouseDown(Button, Shift, X, Y);
  // A drive button goes to its drive on a left press (a bar that shows
  // drive buttons outside a folder handles the press itself).
  if (idStyle == vsButton && Button == controls::TMouseButton::Left) Activate(TActivation::Open);
}

void TDriveItem::MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                             float Y) {
  TItemData::MouseDouble(Button, Shift, X, Y);
  // On a card, a left double-click opens the drive. A button already opened on the press.
  if (Button == controls::TMouseButton::Left) Activate(TActivation::Open);
}

// --- kinds --------------------------------------------------------------------

TLocalDrive::TLocalDrive() {
  // The prefix is the only caption text until ResizeToStyle sets the full CardCaption. The virtual
  // call resolves to this class because this class is the one being constructed.
  CaptionLayout.Text = CaptionPrefix();
}

TRemovableDrive::TRemovableDrive() {
  CaptionLayout.Text = CaptionPrefix();
}

TMTPDevice::TMTPDevice() {
  CaptionLayout.Text = CaptionPrefix();
}

TCDROMDrive::TCDROMDrive() {
  CaptionLayout.Text = CaptionPrefix();
}

TRemoteDrive::TRemoteDrive() {
  CaptionLayout.Text = CaptionPrefix();
}

}  // namespace dizad::view
