#pragma once
// TUndoStack: what the user did to files, newest last, so Ctrl+Z can take
// it back and Ctrl+Shift+Z do it again: renames, new folders, copies, moves
// and trashing (deleting for good cannot be taken back and is not kept).
// Bounded: the oldest steps go beyond MaxEntries. Plain data; the file
// actions (undo.cpp) carry the steps out. GUI thread only.
//
// Field prefix: us.

#include "tasks/fileoperation.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

namespace dizad::view {

enum class TUndoKind { Rename, NewFolder, Copy, Move, Trash };

struct TUndoEntry {
  TUndoKind Kind = TUndoKind::Rename;
  // Copy and Move: the folder the items went into.
  QString TargetDir;
  // Rename: one item, Source the old path and Target the new one.
  // NewFolder: one item, Target the folder made.
  // Copy, Move: what the operation did (tasks::TOpDone).
  // Trash: Source the item's path before, Target its URI in the trash.
  std::vector<tasks::TOpDone> Items;

  // What a notice names: "rename of “a.txt”", "copy of 3 items",
  // "moving “a.txt” to the trash".
  QString Describe() const;
};

// The text of the question asked before deleting Paths for good.
QString deleteQuestion(const QStringList& Paths);

class TUndoStack {
 public:
  static constexpr size_t MaxEntries = 100;

  // A new action: kept for undo; what could be redone is forgotten.
  void Record(TUndoEntry Entry);
  bool CanUndo() const { return !usUndo.empty(); }
  bool CanRedo() const { return !usRedo.empty(); }
  // The newest step of each list, taken off it (call only when there is one).
  TUndoEntry TakeUndo();
  TUndoEntry TakeRedo();
  // A step undone goes to the redo list, a step redone back to the undo
  // list; neither forgets the other list.
  void PushUndo(TUndoEntry Entry);
  void PushRedo(TUndoEntry Entry);
  size_t UndoCount() const { return usUndo.size(); }
  size_t RedoCount() const { return usRedo.size(); }
  // The newest step (for tests and menus); null when none.
  const TUndoEntry* NextUndo() const { return usUndo.empty() ? nullptr : &usUndo.back(); }
  const TUndoEntry* NextRedo() const { return usRedo.empty() ? nullptr : &usRedo.back(); }

 private:
  std::deque<TUndoEntry> usUndo;
  std::deque<TUndoEntry> usRedo;
};

}  // namespace dizad::view
