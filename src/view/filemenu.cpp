// The side menu's file actions, Copy Path and the terminal.

#include "view/fileactions.h"

namespace dizad::view {

void TFileActions::CopyPath(const QStringList& Paths) {
  (void)Paths;
}
void TFileActions::OpenTerminal(const QString& Directory) {
  (void)Directory;
}

}  // namespace dizad::view
