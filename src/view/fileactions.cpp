/*
 * Turns file keys on the active folder into clipboard, rename, trash, delete, undo and new-folder
 * actions, and reads the active tab's folder and selection through the owning explorer. KeyDown
 * returns false when a key does nothing here, leaving it to the explorer.
 */
#include "view/fileactions.h"

#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/folderkinds.h"
#include "view/itemdata.h"
#include "view/renaming.h"
#include "view/undo.h"
#include "view/virtualfolder.h"

namespace dizad::view {

TFileActions::TFileActions(TExplorer* Explorer) : faExplorer(Explorer) {
  ListenToMenu();
}

TFileActions::~TFileActions() = default;

TVirtualFolder* TFileActions::ActiveFolder() const {
  return faExplorer->ActiveFolder();
}

QStringList TFileActions::SelectedPaths() const {
  TVirtualFolder* folder = ActiveFolder();
  return folder ? folder->SelectedPaths() : QStringList();
}

QString TFileActions::ActiveDirectory() const {
  auto* folder = dynamic_cast<TLocalFolder*>(ActiveFolder());
  return folder ? folder->vfPath : QString();
}

bool TFileActions::KeyDown(int Key, Qt::KeyboardModifiers Modifiers) {
  // The keypad flag is dropped so keypad keys count too; other modifiers must match exactly, so
  // Ctrl+Alt+C matches nothing.
  const Qt::KeyboardModifiers mods = Modifiers & ~Qt::KeypadModifier;
  const bool ctrl = mods == Qt::ControlModifier;
  const bool ctrlShift = mods == (Qt::ControlModifier | Qt::ShiftModifier);
  const QString here = ActiveDirectory();
  // Copy needs only a selection, so it also works in a search; cut, paste, rename, delete and new
  // folders need a local directory.
  if (ctrl && Key == Qt::Key_C) {
    if (SelectedPaths().isEmpty()) return false;
    Copy(SelectedPaths());
    return true;
  }
  if (ctrl && Key == Qt::Key_X) {
    if (here.isEmpty() || SelectedPaths().isEmpty()) return false;
    Cut(SelectedPaths());
    return true;
  }
  if (ctrl && Key == Qt::Key_V) {
    if (here.isEmpty()) return false;
    Paste(here);
    return true;
  }
  // Undo and redo come before the directory check, so they work in any folder.
  if (ctrl && Key == Qt::Key_Z) {
    Undo();
    return true;
  }
  if ((ctrlShift && Key == Qt::Key_Z) || (ctrl && Key == Qt::Key_Y)) {
    Redo();
    return true;
  }
  if (here.isEmpty()) return false;
  if (mods == Qt::NoModifier && Key == Qt::Key_F2) {
    TVirtualFolder* folder = ActiveFolder();
    TItemData* item = folder ? folder->vfFocused : nullptr;
    // A focused item whose state is normal or hot gives way to the first selected path, looked up
    // by its last segment ("/a/b.txt" gives "b.txt").
    if (!item || item->State() == isNormal || item->State() == isHot) {
      const QStringList sel = SelectedPaths();
      item = sel.isEmpty() ? nullptr : folder->Item_Find(sel.first().section(QLatin1Char('/'), -1));
    }
    if (!item) return false;
    Rename(item);
    return true;
  }
  if (Key == Qt::Key_Delete && (mods == Qt::NoModifier || mods == Qt::ShiftModifier)) {
    const QStringList sel = SelectedPaths();
    if (sel.isEmpty()) return false;
    if (mods == Qt::ShiftModifier)
      DeleteForGood(sel);
    else
      Trash(sel);
    return true;
  }
  if (ctrlShift && Key == Qt::Key_N) {
    NewFolder();
    return true;
  }
  return false;
}

tasks::TFileOperation* TFileActions::Run(tasks::TOpKind Kind, const QStringList& Sources,
                                         const QString& TargetDir) {
  // User operations are recorded for undo and need no finished callback.
  return RunAs(TRunMode::Record, Kind, Sources, TargetDir, {});
}

}  // namespace dizad::view
