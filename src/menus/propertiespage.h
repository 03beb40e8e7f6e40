#pragma once
// TMenuHolderProperties ("Properties"): the side menu's read-only page about
// one file or folder, or about several.
//
// For one item it shows its icon and name, type (the content type's
// description), location, size, the dates (modified, accessed, created where
// the file system keeps it), the owner, group and what each class may do in
// words ("Read and write"), and for a link its target. For several items: how
// many, the folder they are in, and their total size.
//
// A folder's size and the count of what it holds are walked on a thread of
// their own (shell/treesize.h: links never followed, unreadable folders
// skipped and said so), the page updating as the walk goes; closing the page
// stops the walk. Only the item itself is looked at on the GUI thread (one
// stat, its content type).
//
// GUI thread only, apart from the walk, which hands its totals over with
// QueueFromDetached to a page that may be gone by then (checked by handle).
//
// Field prefixes: mh (menu holder), pr (property row).

#include "menus/smartmenu.h"
#include "shell/treesize.h"
#include "toolkit/bitmap.h"
#include "toolkit/textlayout.h"

#include <QList>
#include <atomic>
#include <memory>

namespace dizad::menus {

struct TPropertyLine {
  QString Label;  // "Size"
  QString Value;  // "12 files, 3 folders (4.5 KB)"
  bool operator==(const TPropertyLine&) const = default;
};

// "12.5 KB (12,800 bytes)"; steps of 1024 like the folder view's items.
QString sizeText(quint64 Bytes);
// "3 files, 1 folder, 12.5 KB (12,800 bytes)" with "…" while counting, and
// what could not be read.
QString treeSizeText(const shell::TTreeSize& Size);
// What a class (owner, group, others) may do with the three bits r, w, x:
// "Read and write", "Read only", "None"… For a folder in the words of
// folders: "Create and delete files", "Access files", "List files only".
QString permissionWords(bool Read, bool Write, bool Run, bool Folder);
// The lines that need no walk for Path (a single item): Name, Type,
// Location, Size (for a file), Link target, the dates and the permissions.
// A path that cannot be looked at gives a Name line and an "Error" line.
QList<TPropertyLine> itemProperties(const QString& Path);

// One label and its value, the value wrapped over as many lines as it needs.
class TPropertyRow : public controls::TSmartCtrl {
 public:
  TPropertyRow(const TPropertyLine& Line);
  void SetValue(const QString& Value);
  const TPropertyLine& Line() const { return prLine; }
  // The height the row needs at its width.
  float NeededHeight() const;
  void Paint(controls::TCanvas& canvas) override;

 protected:
  void Resize() override;

 private:
  TPropertyLine prLine;
  toolkit::TTextLayout prLabel;
  toolkit::TTextLayout prValue;
};

// A group whose rows keep their own heights; its band shows the item's icon
// before its name once the icon has loaded.
class TPropertyGroup : public TMenuGroup {
 public:
  void Arrange() override;
  void Paint(controls::TCanvas& canvas) override;
  void SetIcon(const toolkit::TBitmap& Icon);

 private:
  toolkit::TBitmap pgIcon;
  bool pgHasIcon = false;
};

class TMenuHolderProperties : public TMenuHolder {
 public:
  TMenuHolderProperties();
  ~TMenuHolderProperties() override;

  void Execute(const TMenuRequest& Request) override;

  // The lines as they show now (for the tests and the log).
  QList<TPropertyLine> Lines() const;
  // The value shown for Label; empty when there is no such line.
  QString Value(const QString& Label) const;
  // True once the background count (if any) has ended.
  bool Counted() const { return !mhCounting; }
  // The flag that stops the count (raised when the page goes); null when
  // nothing is counted.
  std::shared_ptr<const std::atomic<bool>> CountCancel() const { return mhCancel; }

 private:
  void AddLine(const TPropertyLine& Line);
  // Starts the walk of the folders among Paths; files are added at once.
  void StartCount(const QStringList& Paths, const QString& Label);
  void CountArrived(const shell::TTreeSize& Size);

  TPropertyGroup* mhGroup = nullptr;  // owned by mhGroupsList
  QString mhCountLabel;               // the line the walk updates
  shell::TTreeSize mhBase;            // what the files picked directly add
  bool mhCounting = false;
  // Raised to stop the walk; shared with it, which may outlive the page.
  std::shared_ptr<std::atomic<bool>> mhCancel;
};

}  // namespace dizad::menus
