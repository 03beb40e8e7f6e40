#pragma once
// A place on the drive overview: one of the person's own folders (home,
// Desktop, Documents, ...; shell/places.h) shown as a folder card with its
// preview rows, in the "Places" group before the drives. GUI thread, like
// every card.

#include "view/folderitem.h"

namespace dizad::view {

class TPlaceItem : public TFolderItem {
 public:
  TPlaceItem();
  const char16_t* DefaultGroup() const override { return u"#Places"; }
  void GetGroupID(QString& ID) const override;
  // The folder's own name ("Home" for the home folder), dots and all.
};

}  // namespace dizad::view
