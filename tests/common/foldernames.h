#pragma once
// What a folder view shows and what the disk holds, as sorted name lists, so
// a test or a benchmark can say whether the view ended with exactly the
// entries on disk. GUI thread.

#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QStringList>

namespace dizad::test {

// The names of every item of the folder, sorted.
inline QStringList folderNames(const view::TVirtualFolder* folder) {
  QStringList names;
  for (int i = 0; i < folder->vfItems.Count(); ++i)
    names << static_cast<const view::TItemData*>(folder->vfItems.GetControl(i))->FileName();
  names.sort();
  return names;
}

// The names on disk, hidden ones included, sorted.
inline QStringList diskNames(const QString& dir) {
  QStringList names =
      QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  names.sort();
  return names;
}

}  // namespace dizad::test
