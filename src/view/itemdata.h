#pragma once
// Items: the controls that stand for one entry (file, folder, drive, device)
// in a folder view. An item reads its data from its shell record, asks for
// its group, is sized and placed by that group, paints itself through the
// skin in the style its group chose, and completes itself in the background
// (icon, sub-items, thumbnail).
//
// An item's column texts (caption, type, size, date, tags) are not controls
// of their own: the item paints the columns of the style it was last sized
// for, so a folder of 100,000 entries carries no text objects at all.
//
// Threads: items are created, attached, painted and freed on the GUI thread.
// LoadIcon runs on the icon worker, LoadSubitems on the folder's sub-item
// task, both holding the item through the folder's worker handshake; what
// they write that painting reads is atomic or handed over to the GUI thread.
//
// Field prefix: id.

#include "controls/smartctrl.h"
#include "shell/audiotags.h"
#include "skin/iconcache.h"
#include "view/viewtypes.h"

#include <QDateTime>
#include <QRectF>
#include <QSet>
#include <QString>
#include <atomic>
#include <memory>

namespace dizad::tasks {
class TIconThread;
class TImageThread;
}  // namespace dizad::tasks

namespace dizad::view {

class TItemData : public controls::TSmartCtrl {
 public:
  TItemData();
  ~TItemData() override;

  // Fields are ordered by size, so a folder's 100,000 items waste no padding.
  TVirtualFolder* idVirtualFolder = nullptr;  // not owned; GUI thread
  TGroupData* idGroup = nullptr;              // not owned; set by the group's AddItem
  // A preview row or other sub-item of another item.
  TItemData* idParentItem = nullptr;
  TFileRec idFileData;  // GUI thread, and the holder of the item
  // Preview rows (folder and drive cards); made on first use. GUI thread.
  std::unique_ptr<controls::TControlList> idSubItems;
  // Shared from the icon cache, or embedded (owned by the item). Written by
  // the icon worker, read by painting.
  std::atomic<skin::TIconData*> idIconData{nullptr};
  std::unique_ptr<skin::TIconData> idEmbeddedIcon;  // the owned entry when embedded
  shell::TShellRec idShell;  // GUI thread; workers read it while holding the item
  // The GUI thread's own flags, together in one 4-byte word of their own:
  // the compiler may read neighbouring bytes in one load, and no worker
  // writes any byte of this word.
  TViewStyle idStyle = vsTile;
  TItemSate idState = isNormal;
  // The style whose column texts the item shows (the last of tile or list it
  // was sized for); vsIcon for none.
  TViewStyle idColumnStyle = vsIcon;
  // The target under a drag of files (clipboard piece, dragdrop.cpp).
  bool idDropHover = false;
  // Written by the workers, read by painting; starts a word of its own.
  alignas(4) std::atomic<TImageLoadResult> idImageLoaded{imNotLoaded};
  // The icon load was tried (whatever came of it): not tried again until
  // the entry changes.
  std::atomic<bool> idIconTried{false};
  // The folder worker and the sub-item task looked at the item.
  std::atomic<bool> idPreviewTried{false};
  std::atomic<bool> idSubitemsTried{false};
  // Being removed: out of the folder's indexes, waiting only for the
  // workers that hold it. Hand-overs and reports leave it alone. Set on the
  // GUI thread, read by any.
  std::atomic<bool> idDying{false};
  // Size and style for the workers; guarded by the folder's pointer lock.
  TItemShape idShape;

  TItemSate State() const { return idState; }
  virtual void SetState(TItemSate Value);

  // --- the cut look (clipboard) ------------------------------------------------
  // Files cut to the clipboard paint dimmed, in every folder that shows them,
  // also items listed after the cut. The set is the full paths on the
  // clipboard as cut, empty for none; whoever changes it repaints. The look
  // does not touch the selection state: a cut item stays selected. GUI thread.
  static void SetCutPaths(QSet<QString> Paths);
  static const QSet<QString>& CutPaths();
  bool IsCut() const;
  float PaintOpacity() const override;
  static constexpr float CutOpacity = 0.45f;
  // A folder item takes files dropped on it; a left press may start a drag
  // of the selection (dragdrop.cpp).
  QString DropTarget(float X, float Y) override;
  void DropHover(bool Over) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  TVirtualFolder* Folder() const { return idVirtualFolder; }
  virtual void SetFolder(TVirtualFolder* Value);
  // Asks, through the folder, to be opened (a folder or drive to go to) or
  // for the item's menu; the explorer answers. Nothing outside a folder.
  void Activate(TActivation How);
  void RequestContext();

  // Fills idFileData from idShell.
  virtual void ReadFileData();
  // What the entry's record says. Any thread that holds the item.
  // The file name (odd bytes escaped, as the monitor and the listing agree
  // on it); empty without a record.
  const QString& FileName() const;
  // Bytes; 0 when the entry's data could not be read.
  qint64 FileSize() const {
    return idShell.srListR && idShell.srListR->HasFindData ? idShell.srListR->Size : 0;
  }
  // The modification time, in UTC (shown in local time); invalid when unknown.
  QDateTime FileModified() const;
  bool FileHidden() const {
    return idShell.srListR && idShell.srListR->HasFindData && idShell.srListR->Hidden;
  }
  // The entry's full path, or its URI for a location of another GIO file
  // system; empty without a record. Any thread that holds the item.
  QString Path() const { return idShell.srListR ? idShell.srListR->Path() : QString(); }
  // The name as the user reads it (the record's display name). Any thread
  // that holds the item.
  const QString& Caption() const {
    static const QString none;
    return idShell.srListR ? idShell.srListR->DisplayName() : none;
  }
  virtual void GetGroupID(QString& ID) const;
  // The group of the item's kind when its type names none; static text.
  virtual const char16_t* DefaultGroup() const { return u"#Files"; }
  QString GroupID() const {
    QString id;
    GetGroupID(id);
    return id;
  }
  virtual void ResizeToStyle(float WantedWidth, float WantedHeight, QRectF& Rect);
  virtual void LoadIcon(tasks::TIconThread* IconThread);
  // Takes the icon of the item's type from the folder's icon cache; false
  // when it must be drawn (not cached yet, or the item's own icon). Icon
  // worker.
  bool TakeCachedIcon();
  // Draws the icons Items need (one per type, one per program or drive) in
  // one visit to the GUI thread. Icon worker; the caller holds the items.
  static void LoadIcons(const std::vector<TItemData*>& Items);
  // Thumbnail worker: makes the picture for the size and style of Snapshot,
  // never the item's live ones, which the GUI thread may be rewriting.
  virtual void LoadImage(tasks::TImageThread* ImageThread, const TItemSnapshot& Snapshot) {
    (void)ImageThread;
    (void)Snapshot;
  }
  virtual void LoadSubitems() {}
  // Folder worker, with the item's looks as of the moment it was taken.
  virtual void Init(const TItemSnapshot& Snapshot) { (void)Snapshot; }
  // Folder cards: shows the cover picture Init read. Folder worker.
  virtual void CreateBackground(const TItemSnapshot& Snapshot) { (void)Snapshot; }
  // Is painted with the 256-pixel icon of its type (drive cards); other
  // items get the small sizes only.
  virtual bool WantsLargeIcon() const { return false; }
  // Needs the thumbnail worker (pictures).
  virtual bool WantsImage() const { return false; }
  // Needs the folder worker (folder cards).
  virtual bool WantsPreview() const { return false; }
  // Has sub-items to load on the sub-item task (cards, tags); a plain file
  // has none, so the pass over a huge folder passes it by.
  virtual bool WantsSubitems() const { return true; }
  void RemovePointer();
  // The entry now has another record (renamed, modified): the item shows the
  // new name, path, size and date; the icon is looked up again when the type
  // changed.
  void Renamed(const shell::TItemIdList& NewRecord);
  void Renamed(const QString& NewPath);

  void Paint(controls::TCanvas& canvas) override;
  // The keyboard's cursor: a focus ring around the item and its rows.
  void AfterPaint(controls::TCanvas& canvas) override;
  // Where the ring is drawn (local); it reaches FocusRingOut units beyond
  // the item, which a repaint of the cursor's item must cover.
  QRectF FocusRect() const;
  static constexpr float FocusRingOut = 3;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseEnter(TControl* Sender) override;
  void MouseLeave(TControl* Sender) override;
  void SetVisible(bool Value) override;

  // The size of an item in the icon style.
  static constexpr float IconCellWidth = 96;
  static constexpr float IconCellHeight = 84;

  // The skin ids of the state backgrounds, by state name.
  static const QString& SkinID(const QString& StateName);

  // Where the item paints its caption (local), and whether it is centred
  // there: the name editor goes over it.
  virtual QRectF CaptionRect(bool* Centered = nullptr) const;

 protected:
  // Paints the item's background for its state from four skin element ids.
  void DrawStateBack(controls::TCanvas& canvas, const QString& Group, const QString& Normal,
                     const QString& Hot, const QString& Selected, const QString& HotSelected,
                     const QRectF& Rect) const;
  void DrawIcon(controls::TCanvas& canvas, const QRectF& Rect, int Size) const;
  // Paints the column texts of idColumnStyle.
  virtual void PaintColumns(controls::TCanvas& canvas);
  // The "Property1" .. "Property4" texts of the list style; empty by default.
  virtual QString PropertyText(int Index) const {
    (void)Index;
    return {};
  }
  // Replaces the preview rows (idSubItems) by items made from Entries of
  // Folder: the old rows leave the folder's workers and are freed, the new
  // ones are registered with the folder and their icons asked for, laid out
  // and painted. Rows that are not HitTest let clicks through to this item.
  // GUI thread.
  void SetRows(const std::vector<shell::TItemIdList>& Entries, const shell::TShellFolderPtr& Folder,
               bool HitTest);
  // Places the preview rows; items with rows override it.
  virtual void ArrangeSubitems() {}
  // The row style shared by files and folder cards.
  void PaintRow(controls::TCanvas& canvas, bool FolderIcon);
};

// Any file.
class TFileItem : public TItemData {
 public:
  TFileItem();
  bool WantsSubitems() const override { return false; }
  void Paint(controls::TCanvas& canvas) override;
  void MouseDouble(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                   float Y) override;
  // Hands the file to the desktop's default application; a program is
  // never run. Replaceable by tests. Returns whether something started.
  // A file of another GIO file system is handed over on the shared thread
  // pool (a copy of the opener taken at the click), a local file at once.
  static std::function<bool(const QString& Path)>& Opener();
};

// What the tags of an audio file say. Filled on the sub-item task.
using TAudioInfo = shell::TAudioTags;

class TAudioItem : public TFileItem {
 public:
  TAudioItem();
  const char16_t* DefaultGroup() const override { return u"#Audio"; }
  void Paint(controls::TCanvas& canvas) override;
  void LoadSubitems() override;
  bool WantsSubitems() const override { return true; }
  // Set on the GUI thread once the tags are read; null while unread or when
  // the file has none.
  std::shared_ptr<const TAudioInfo> aiInfo;

 protected:
  QString PropertyText(int Index) const override;
};

class TExecutableItem : public TFileItem {
 public:
  TExecutableItem();
  const char16_t* DefaultGroup() const override { return u"#Executable"; }
  void Paint(controls::TCanvas& canvas) override;
};

}  // namespace dizad::view
