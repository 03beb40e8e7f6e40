// The trash, deleting for good, undo and redo.

#include "view/undo.h"

#include "view/fileactions.h"

namespace dizad::view {

void TFileActions::Trash(const QStringList& Paths) {
  (void)Paths;
}
void TFileActions::DeleteForGood(const QStringList& Paths) {
  (void)Paths;
}
void TFileActions::Undo() {}
void TFileActions::Redo() {}
bool TFileActions::CanUndo() const {
  return false;
}
bool TFileActions::CanRedo() const {
  return false;
}

}  // namespace dizad::view
