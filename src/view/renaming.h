#pragma once
// Renaming in place and new folders: the checks a typed name goes through,
// the file system calls (made off the GUI thread, since a share that stops
// answering must not hold the window), and TRenameEditor, the name editor
// shown over an item's caption while it is renamed.
//
// The editor's keys: Enter renames, Escape cancels. Leaving it otherwise (a
// click elsewhere, the focus going, the folder scrolled, another folder or
// tab shown) renames when the name was changed to a usable one; a changed
// name that cannot be used is dropped and a notice says why.
//
// Field prefix: re (rename editor), rn (rename note).

#include "controls/smartctrl.h"
#include "controls/smartedit.h"
#include "toolkit/signal.h"

#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

namespace dizad::view {

class TItemData;
class TVirtualFolder;
class TFileActions;

// Why Name cannot be a file's new name ("A name cannot contain “/”."); empty
// when it can. Whether the name is taken is not asked here.
QString checkNewName(const QString& Name);

// How much of Name the editor selects at first: the name without its
// extension ("notes" of "notes.txt", "backup" of "backup.tar.gz"); all of a
// folder's name and of a name whose one dot leads (".bashrc").
int baseNameLength(const QString& Name, bool IsFolder);

// "New Folder" for 1, "New Folder 2" for 2, …
QString newFolderName(int Number);

// How a file system call made for the user went.
struct TFsResult {
  bool Ok = false;
  bool Exists = false;    // the name is taken
  bool Missing = false;   // the entry is not there
  bool NotEmpty = false;  // a folder that was to be removed holds something
  QString Reason;         // one line a user understands, when not Ok
  QString Path;           // what the call made or renamed to (a path or URI)
};

// Blocking calls, never on the GUI thread. Paths are local paths or URIs of
// other GIO file systems.
// Renames the entry at Path to NewName in its folder; never replaces an
// entry that has that name (renameat2 with RENAME_NOREPLACE locally).
TFsResult renameEntry(const QString& Path, const QString& NewName);
// Makes the first free "New Folder", "New Folder 2", … in Directory.
TFsResult makeNewFolder(const QString& Directory);
// Makes the folder Path; fails when something has its name.
TFsResult makeFolder(const QString& Path);
// Removes the folder Path when it is empty; NotEmpty when it is not.
TFsResult removeEmptyFolder(const QString& Path);

// The message under the editor: why the typed name cannot be used. Clicks
// go through it to the item. GUI thread.
class TRenameNote : public controls::TSmartCtrl {
 public:
  TRenameNote();
  QString rnText;
  void Paint(controls::TCanvas& canvas) override;
};

// The name editor over an item's caption. Its field and note are children
// of the item, so they follow it through layouts and go with it; the editor
// hears when that happens and closes. What it does with a name is the file
// actions' (CommitRename). GUI thread only.
class TRenameEditor {
 public:
  TRenameEditor(TFileActions* Actions, TItemData* Item, quint64 Serial);
  ~TRenameEditor();
  TRenameEditor(const TRenameEditor&) = delete;
  TRenameEditor& operator=(const TRenameEditor&) = delete;

  // Null once the item went.
  TItemData* Item() const;
  TVirtualFolder* Folder() const;
  const QString& OldName() const { return reOldName; }
  const QString& OldPath() const { return reOldPath; }
  quint64 Serial() const { return reSerial; }
  QString Text() const;
  void SetText(const QString& Text);
  // The part of the text selected (start, length).
  std::pair<int, int> Selection() const;
  controls::TSmartEdit* Field() const;
  // The message under the field; empty while none shows.
  QString Note() const;
  void ShowNote(const QString& Text);

  // Enter: renames, or shows why not and stays.
  void Accept();
  // Escape: the name stays.
  void Cancel();
  // Left by a click elsewhere, the focus, a scroll or a navigation.
  void Leave();
  // A rename asked with Enter runs: the field takes no typing meanwhile.
  bool Busy() const { return reBusy; }
  void SetBusy(bool Value);
  // Takes the field and note out of the item (they are freed once no
  // handler runs); nothing the editor does after it reaches the actions.
  void Detach();

 private:
  // Watches the field's keys and focus, and presses in the window.
  class TWatch : public QObject {
   public:
    explicit TWatch(TRenameEditor* Owner) : FOwner(Owner) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override;

   private:
    TRenameEditor* FOwner;
  };
  void Place();

  TFileActions* reActions;  // not owned; owns this
  toolkit::TControlRef<TItemData> reItem;
  toolkit::TControlRef<TVirtualFolder> reFolder;
  toolkit::TControlRef<controls::TSmartEdit> reField;  // child of the item
  toolkit::TControlRef<TRenameNote> reNote;            // child of the item
  QString reOldName;
  QString reOldPath;
  const quint64 reSerial;
  bool reBusy = false;
  bool reDetached = false;
  int reScrollPos = 0;  // where the folder stood when the editor opened
  std::unique_ptr<TWatch> reWatch;
  QPointer<QLineEdit> reLine;       // the field's native entry
  QPointer<QWidget> reWatchedHost;  // the window whose presses end the edit
  toolkit::TConnections reLinks;
};

}  // namespace dizad::view
