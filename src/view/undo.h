#pragma once
// TUndoStack: what the user did to files, newest last, so Ctrl+Z can take
// it back and Ctrl+Shift+Z do it again. GUI thread only.

namespace dizad::view {

class TUndoStack {
 public:
  TUndoStack() = default;
};

}  // namespace dizad::view
