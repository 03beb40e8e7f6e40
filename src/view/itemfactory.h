#pragma once
// The item factory: makes the item control that stands for one entry, by
// its type token ("*Folder" a folder card, the drive tokens the drive kinds,
// ".exe" a program, audio and picture types by the file-type registry,
// anything else a file). GUI thread: items are controls.

#include "view/viewtypes.h"

namespace dizad::view {

// The item for Entry of Folder (whose own absolute record is ParentAbsolute),
// its shell identity set and its data read; nullptr for no entry.
TItemData* CreateShellItem(const shell::TShellFolderPtr& Folder,
                           const shell::TItemIdList& ParentAbsolute,
                           const shell::TItemIdList& Entry);

}  // namespace dizad::view
