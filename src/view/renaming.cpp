// Renaming in place and new folders.

#include "view/renaming.h"

#include "view/fileactions.h"

namespace dizad::view {

void TFileActions::Rename(TItemData* Item) {
  (void)Item;
}
void TFileActions::NewFolder() {}
bool TFileActions::Renaming() const {
  return false;
}

}  // namespace dizad::view
