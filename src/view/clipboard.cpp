// The clipboard and dropping: Copy, Cut, Paste, CanPaste, Drop.

#include "view/fileactions.h"

namespace dizad::view {

void TFileActions::Copy(const QStringList& Paths) {
  (void)Paths;
}
void TFileActions::Cut(const QStringList& Paths) {
  (void)Paths;
}
void TFileActions::Paste(const QString& TargetDir) {
  (void)TargetDir;
}
bool TFileActions::CanPaste() const {
  return false;
}
void TFileActions::Drop(const QList<QUrl>& Urls, const QString& TargetDir,
                        Qt::KeyboardModifiers Modifiers) {
  (void)Urls;
  (void)TargetDir;
  (void)Modifiers;
}

}  // namespace dizad::view
