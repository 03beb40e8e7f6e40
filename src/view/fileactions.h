#pragma once
// TFileActions: what the user does to files from the folder view — the
// clipboard, dragging and dropping, renaming in place, new folders, the
// trash, deleting for good, undo and redo — and the side menu's file
// actions. The explorer owns it and hands it the keys it means (KeyDown).
//
// Copies, moves, trashing and deleting go through the program's one queue
// of operations (tasks/fileoperation.h) by Run, which also records each
// finished operation for undo. Renames and new folders are done off the GUI
// thread too (a share that stops answering must not hold the window).
//
// The pieces live in files of their own:
//  - fileactions.cpp: the keys, Run, the selection helpers;
//  - clipboard.cpp: Copy, Cut, Paste, the cut look, dropping;
//  - renaming.cpp: the editor in the item, Rename, NewFolder;
//  - undo.cpp: Trash, DeleteForGood, Undo, Redo and the undo record;
//  - filemenu.cpp: the side menu's file actions, Copy Path, the terminal.
//
// GUI thread only.

#include "tasks/fileoperation.h"
#include "toolkit/signal.h"
#include "view/renaming.h"
#include "view/undo.h"

#include <QList>
#include <QMimeData>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <memory>
#include <unordered_map>

namespace dizad::menus {
class TMenuHolder;
}

class QWidget;

namespace dizad::view {

class TExplorer;
class TItemData;
class TVirtualFolder;
class TUndoStack;
class TRenameEditor;

class TFileActions {
 public:
  explicit TFileActions(TExplorer* Explorer);
  ~TFileActions();
  TFileActions(const TFileActions&) = delete;
  TFileActions& operator=(const TFileActions&) = delete;

  // --- the keys (fileactions.cpp) ---------------------------------------------
  // Ctrl+C, Ctrl+X, Ctrl+V, F2, Delete, Shift+Delete, Ctrl+Shift+N, Ctrl+Z,
  // Ctrl+Shift+Z and Ctrl+Y on the active folder. True when the key meant
  // something here.
  bool KeyDown(int Key, Qt::KeyboardModifiers Modifiers);

  // --- helpers (fileactions.cpp) --------------------------------------------
  // The active tab's shown folder; null without one.
  TVirtualFolder* ActiveFolder() const;
  // The full paths of the active folder's selected items, in name order.
  QStringList SelectedPaths() const;
  // The local directory the active folder shows; empty for the drive
  // overview, a search, or a location of another GIO file system.
  QString ActiveDirectory() const;
  // Runs Kind on Sources through the program's queue and, when it finished,
  // records what it did for undo (unless it is an undo or redo itself).
  tasks::TFileOperation* Run(tasks::TOpKind Kind, const QStringList& Sources,
                             const QString& TargetDir = {});

  // --- the clipboard and dropping (clipboard.cpp) ------------------------------
  // Puts Paths on the desktop's clipboard for copying / moving.
  void Copy(const QStringList& Paths);
  void Cut(const QStringList& Paths);
  // Pastes what the clipboard holds (whoever put it there) into TargetDir,
  // copying or moving as it says.
  void Paste(const QString& TargetDir);
  bool CanPaste() const;
  // Files dropped on TargetDir: moved within one file system, copied across,
  // Ctrl forcing a copy and Shift a move.
  void Drop(const QList<QUrl>& Urls, const QString& TargetDir, Qt::KeyboardModifiers Modifiers);

  // --- clipboard piece: the choices behind Paste and Drop (clipboard.cpp) --------
  struct TDropPlan {
    QStringList Copy;  // copied into the target
    QStringList Move;  // moved into the target
    QStringList Into;  // folders the target lies in: neither (a folder cannot go into itself)
  };
  // What dropping Sources on TargetDir does. A source on the target's device
  // (DeviceOf, -1 when it cannot be told) moves, one on another device is
  // copied; Ctrl forces a copy, Shift a move (Ctrl wins: nothing is lost). A
  // source dropped on itself is left out, and so is one dropped into its own
  // folder unless Ctrl copies it.
  static TDropPlan PlanDrop(const QStringList& Sources, const QString& TargetDir,
                            Qt::KeyboardModifiers Modifiers,
                            const std::function<qint64(const QString&)>& DeviceOf);
  // The folder a paste of Paths goes to: SelectedFolder (the one folder item
  // selected, empty for none) unless it is itself among Paths, else Shown.
  static QString PasteTarget(const QString& Shown, const QString& SelectedFolder,
                             const QStringList& Paths);
  // The device of a local path (lstat: a link is moved as a link); -1 when
  // it cannot be read.
  static qint64 DeviceOf(const QString& Path);
  // The drops' URLs as local paths; URLs of other kinds are left out.
  static QStringList LocalPaths(const QList<QUrl>& Urls);
  // Starts a drag of Paths out of Host (to this window or another program)
  // from a posted call, so no handler runs inside the platform's drag loop.
  // GUI thread.
  static void StartDrag(QWidget* Host, const QStringList& Paths);
  // Directory when files may be dropped or pasted into it (a local folder
  // the user may write), else empty.
  static QString AcceptsFiles(const QString& Directory);

  // --- renaming and new folders (renaming.cpp) ---------------------------------
  // Opens the name editor in Item (the base name selected).
  void Rename(TItemData* Item);
  // Makes "New Folder" ("New Folder 2", …) in the active folder and opens
  // its name for editing once it shows.
  void NewFolder();
  bool Renaming() const;

  // --- trash, delete, undo (undo.cpp) ------------------------------------------
  void Trash(const QStringList& Paths);
  // Asks first, naming what goes.
  void DeleteForGood(const QStringList& Paths);
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;

  // --- the side menu (filemenu.cpp) --------------------------------------------
  // The full paths, one per line, as text on the desktop's clipboard.
  void CopyPath(const QStringList& Paths);
  // The desktop's terminal, in Directory (menus/terminal.h says which).
  void OpenTerminal(const QString& Directory);

  // The actions the side menu may offer, in the order it shows them.
  enum class TMenuCommand : quint8 {
    Open,
    Cut,
    Copy,
    Paste,
    Rename,
    Trash,
    Delete,
    NewFolder,
    CopyPath,
    Terminal,
    Properties
  };
  // What decides which actions a page offers.
  struct TMenuPlace {
    bool Background = false;  // the page is about the shown folder itself
    int Count = 1;            // items the page is about
    bool Changeable = false;  // a local folder the user may change
    bool CanPaste = false;    // the clipboard holds files
  };
  static QList<TMenuCommand> MenuCommands(const TMenuPlace& Place);
  static QString MenuCaption(TMenuCommand Command);
  // Adds the group of file actions at the top of a page opened for items
  // or for the folder's background (the side menu's OnPageOpened).
  void AddMenuActions(menus::TMenuHolder* Page);
  // Runs Command for the page's request; the menu closes after it, unless
  // it opened a page of its own (Properties).
  void RunMenuCommand(menus::TMenuHolder* Page, TMenuCommand Command);
  // A file action of the side menu ran, on these paths: for the log and tests.
  toolkit::TSignal<TMenuCommand, const QStringList&> OnMenuCommand;

  // --- edit: renaming, new folders, undo (renaming.cpp, undo.cpp) --------------
  TExplorer* Owner() const { return faExplorer; }
  // The open name editor, null when none.
  TRenameEditor* RenameEditor() const;
  // What can be undone and redone.
  TUndoStack& Undos();
  // Renames Path (a path or URI) to NewName off the GUI thread, never over
  // an existing entry; Done hears how it went (GUI thread). Record keeps
  // the rename for undo.
  void RenamePath(const QString& Path, const QString& NewName,
                  std::function<void(const TFsResult&)> Done, bool Record = true);
  // The editor's: renames to NewName (Enter: a problem keeps the editor
  // open with a note), or closes it.
  void CommitRename(TRenameEditor* Editor, const QString& NewName, bool FromEnter);
  void CloseEditor(quint64 Serial);
  // The editor was left (focus, a press elsewhere): acted on once the
  // handler that tells it has returned.
  void LeaveEditorLater(quint64 Serial);

 private:
  TExplorer* faExplorer;  // not owned; owns this
  // --- the side menu (filemenu.cpp) ---
  // Made by the constructor: the side menu's pages as they open.
  void ListenToMenu();
  toolkit::TConnection faMenuLink;
  std::unique_ptr<TUndoStack> faUndo;
  std::unique_ptr<TRenameEditor> faEditor;

  // --- edit ---------------------------------------------------------------------
  enum class TRunMode { Record, Quiet };
  // Run, recording the finished operation for undo (Record) or not (Quiet:
  // an undo or redo step); Finished hears the operation when it ended.
  tasks::TFileOperation* RunAs(TRunMode Mode, tasks::TOpKind Kind, const QStringList& Sources,
                               const QString& TargetDir,
                               std::function<void(tasks::TFileOperation*)> Finished);
  void RecordUndo(TUndoEntry Entry);
  // Selects Name in Folder once it shows (and opens its editor).
  void ShowEntry(TVirtualFolder* Folder, const QString& Name, bool ThenRename);
  // Carries out the newest undo (Back) or redo step.
  void Step(bool Back);
  void StepUndo(TUndoEntry Entry, bool Back);
  // A step ended: Opposite (when it holds items) goes onto the other list;
  // Problem, when given, tells the user what was not done.
  void FinishStep(bool Back, const TUndoEntry& Original, TUndoEntry Opposite,
                  const QString& Problem);
  void UndoCopy(TUndoEntry Entry);
  struct TCopyUndo {
    TUndoEntry Entry;
    std::vector<tasks::TOpDone> Going;  // unchanged, or the user said they may go
    std::vector<tasks::TOpDone> Asked;  // changed since they were made
    size_t Next = 0;                    // the next of Asked to ask about
    QString Problems;                   // what stays whatever the answers
  };
  void ContinueUndoCopy(std::shared_ptr<TCopyUndo> State);
  void UndoMove(TUndoEntry Entry);
  void UndoTrash(TUndoEntry Entry);
  // Gone with this object: posted calls and detached threads check it.
  std::shared_ptr<int> faLife = std::make_shared<int>(0);
  quint64 faRenameSerial = 0;
  bool faStepping = false;  // an undo or redo step runs
  // Operations that will be recorded for undo and have not ended yet, and
  // whether an undo waits for them (Ctrl+Z right after Delete undoes that
  // trash once it is done, not the step before it).
  int faRecording = 0;
  bool faUndoWaits = false;
  // Whether a recorded operation that ended while undo waited left a step.
  bool faWaitRecorded = false;
  std::unordered_map<quint64, toolkit::TConnection> faOpLinks;  // by operation id
  // --- clipboard piece ----------------------------------------------------------
  void PutOnClipboard(const QStringList& Paths, bool Cut);
  // The clipboard changed (also when another program took it): the cut look
  // follows what we put there, and goes when anything else is there.
  void ClipboardChanged();
  std::unique_ptr<QObject> faClipWatch;   // keeps the clipboard's dataChanged connected
  const QMimeData* faClipData = nullptr;  // ours on the clipboard (owned by it); only compared
  QSet<QString> faClipCut;                // its paths when they were cut
};

}  // namespace dizad::view
