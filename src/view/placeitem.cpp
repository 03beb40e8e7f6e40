/*
 * Puts every place card in the "#Places" group when asked its group.
 */
#include "view/placeitem.h"

namespace dizad::view {

TPlaceItem::TPlaceItem() {}

void TPlaceItem::GetGroupID(QString& ID) const {
  ID = QStringLiteral("#Places");
}

}  // namespace dizad::view
