#pragma once
// TRenameEditor: the name editor shown in an item while it is renamed.
// GUI thread only.

namespace dizad::view {

class TRenameEditor {
 public:
  TRenameEditor() = default;
};

}  // namespace dizad::view
