#include "view/placeitem.h"

namespace dizad::view {

TPlaceItem::TPlaceItem() {
  idDefaultGroup = u"#Places";
}

void TPlaceItem::GetGroupID(QString& ID) const {
  ID = QStringLiteral("#Places");
}

void TPlaceItem::CreateCaption() {
  const shell::TItemIdList& rec = idShell.srListR;
  idCaption = rec && !rec->DisplayName().isEmpty() ? rec->DisplayName() : FileName();
}

}  // namespace dizad::view
