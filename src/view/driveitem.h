#pragma once
// Drive items: the volumes and devices of the computer. In the drive
// overview each is a card 110 high and as wide as its group: the drive icon,
// the caption (kind and name), the file system, a bar that shows how full
// the volume is with its total and free size, and a grid of preview rows of
// the folders at the volume's root. In the path bar the same classes are
// small buttons (style vsButton) that show the drive letter and navigate on
// a press.
//
// Kinds: TLocalDrive (fixed and RAM drives), TRemovableDrive, TMTPDevice
// (phones and cameras reached through GIO), TCDROMDrive, TRemoteDrive. They
// differ in caption, group, readiness and the letter's place in a button.
//
// Volume data: a card shows its name at once. Its file system and sizes come
// from a TVolumeQuery (shell/volumequery.h) that asks the volume on a thread
// of its own when the card is first laid out; the answer is handed to the
// GUI thread. A volume that does not answer within a few seconds leaves the
// card without sizes (one line is logged); a volume of size 0 shows an empty
// bar and "0 bytes | 0 bytes".
//
// Preview rows: listed on the folder's sub-item task as records (never
// before the volume answered), then made, attached, replaced and freed on
// the GUI thread. Every folder at the root becomes a row, up to MaxRows; the
// grid hides the rows that do not fit on the card.
//
// Field prefix: di. GUI thread, except LoadSubitems (sub-item task, holding
// the item) and DriveReady (any thread).

#include "shell/volumequery.h"
#include "toolkit/textlayout.h"
#include "view/itemdata.h"

#include <atomic>
#include <memory>
#include <vector>

namespace dizad::view {

// What the card knows about its volume.
struct TDriveRec {
  qint64 FreeSpace = 0;        // bytes available to the user
  qint64 DiskSize = 0;         // bytes of the volume
  qint32 FreeSizePercent = 0;  // percentage in use (despite the name), 0 to 100
  qint64 FileSize = 0;         // not filled
  QString FileSystem;          // "ext4", "vfat" ...
};

// Where the volume's answer stands.
enum class TVolumeState : quint8 {
  Unasked,   // nothing asked yet (the card was not laid out as a card)
  Asking,    // the question is out
  Ready,     // the volume answered with its sizes
  NotReady,  // the volume answered that it cannot tell (sizes stay 0)
  NoAnswer,  // no answer within the time limit: no sizes are shown
};

class TDriveItem : public TItemData {
 public:
  TDriveItem();
  const char16_t* DefaultGroup() const override { return u"*Drives"; }
  ~TDriveItem() override;

  TDriveRec diDriveData;  // GUI thread
  toolkit::TTextLayout CaptionLayout;
  toolkit::TTextLayout FileSytemLayout;
  toolkit::TTextLayout StorageFreeLayout;

  // Places the preview rows on the grid of the card.
  void ArrangeSubitems() override;
  // Whether the root may be listed for preview rows. Any thread.
  virtual bool DriveReady() const { return false; }

  void ReadFileData() override;
  bool WantsLargeIcon() const override { return true; }
  void GetGroupID(QString& ID) const override;
  void ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect) override;
  void LoadSubitems() override;
  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                   float Y) override;

  // The text before the drive's name in the card's caption.
  virtual QString CaptionPrefix() const { return {}; }
  // Where the letter of a drive button starts.
  virtual float LetterX() const { return 32; }

  // "/" for the root; else the first character of the mount folder's name
  // (of the drive's name for a location without one), upper-cased.
  QString DriveLetter() const { return LetterOf(Path(), FileName()); }
  // The same for a drive whose root is Path and whose name is Name.
  static QString LetterOf(const QString& Path, const QString& Name);
  // The caption of the card: the prefix and the drive's display name.
  QString CardCaption() const { return CaptionPrefix() + Caption(); }

  // Asks the volume (again); the card keeps what it shows until the answer.
  void QueryVolume();
  // How long a card waits for its volume before it shows no sizes.
  static int& VolumeTimeoutMs();
  // Takes the volume's answer: fills diDriveData and the texts, repaints,
  // and asks for preview rows when the volume just became ready.
  void SetVolumeAnswer(const shell::TVolumeAnswer& Answer);
  TVolumeState VolumeState() const { return diVolumeState.load(); }
  // The volume answered (ready or not): the bar and the size text show.
  bool SizesKnown() const {
    const TVolumeState s = VolumeState();
    return s == TVolumeState::Ready || s == TVolumeState::NotReady;
  }

  // The percentage in use, rounded half to even; 0 for a volume of size 0.
  static qint32 UsedPercent(qint64 DiskSize, qint64 FreeSpace);
  // The bar's fill element for a percentage ("Device.SizeBar.Green" up to
  // 80, orange to 90, red to 100); empty outside 0 to 100.
  static QString SizeBarElement(qint32 Percent);
  // Width of the bar's fill: round(Percent x 1.4), so 100 fills all 140.
  static int SizeBarFill(qint32 Percent);
  // "465.66 GB | 93.13 GB": total and free.
  static QString StorageText(qint64 DiskSize, qint64 FreeSpace);

  static constexpr float CardHeight = 110;
  // The card's left panel is 260 wide; its name and file system start at 110
  // and end where the size bar ends, so a long name is elided inside the
  // panel instead of running over the rows.
  static constexpr float PanelTextWidth = 140;
  static constexpr float RowLeft = 278;
  static constexpr float RowWidth = 174;
  static constexpr float RowHeight = 18;
  // A root with thousands of folders makes this many rows at most: more
  // never fit on a card, however wide the window.
  static constexpr int MaxRows = 256;

 protected:
  void UpdateTexts();

 private:
  std::unique_ptr<shell::TVolumeQuery> diQuery;  // GUI thread
  // atomic: written on the GUI thread, read by the sub-item task.
  std::atomic<TVolumeState> diVolumeState{TVolumeState::Unasked};
};

// Fixed disks and RAM disks.
class TLocalDrive : public TDriveItem {
 public:
  TLocalDrive();
  const char16_t* DefaultGroup() const override { return u"#FixedDrives"; }
  bool DriveReady() const override { return VolumeState() == TVolumeState::Ready; }
  QString CaptionPrefix() const override { return QStringLiteral("Local Disk "); }
};

class TRemovableDrive : public TDriveItem {
 public:
  TRemovableDrive();
  const char16_t* DefaultGroup() const override { return u"#RemovableDrives"; }
  bool DriveReady() const override { return true; }
  QString CaptionPrefix() const override { return QStringLiteral("Removable Disk "); }
};

// A phone, camera or player reached through GIO.
class TMTPDevice : public TDriveItem {
 public:
  TMTPDevice();
  const char16_t* DefaultGroup() const override { return u"#PortableDevices"; }
  bool DriveReady() const override { return true; }
  QString CaptionPrefix() const override { return QStringLiteral("Portable Device "); }
};

class TCDROMDrive : public TDriveItem {
 public:
  TCDROMDrive();
  const char16_t* DefaultGroup() const override { return u"#CDROMDrives"; }
  QString CaptionPrefix() const override { return QStringLiteral("CD-ROM "); }
  float LetterX() const override { return 34; }
};

class TRemoteDrive : public TDriveItem {
 public:
  TRemoteDrive();
  const char16_t* DefaultGroup() const override { return u"#RemoteDrives"; }
  QString CaptionPrefix() const override { return QStringLiteral("Remote Drive "); }
  float LetterX() const override { return 34; }
};

}  // namespace dizad::view
