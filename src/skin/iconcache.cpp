/*
 * Picks an entry's bitmap by pixel size and draws it once the entry is loaded; the cache side
 * guards every walk, append and index read of the owned entry list with one mutex.
 */
#include "skin/iconcache.h"

#include "toolkit/canvas.h"

namespace dizad::skin {

const toolkit::TBitmap* TIconData::IconForSize(int DestSize) const {
  switch (DestSize) {
    case 16:
      return &idIcon16;
    case 24:
      return &idIcon24;
    case 32:
      return &idIcon32;
    case 48:
      return &idIcon48;
    case 64:
      return &idIcon64;
    case 256:
      // Entries made for small items only have no large rendering: the
      // largest small one stands in.
      return idIconPNG.IsEmpty() ? &idIcon32 : &idIconPNG;
    default:
      return nullptr;
  }
}

void TIconData::Draw(toolkit::TCanvas& DestCanvas, const QRectF& RestRect, int DestSize) const {
  // Acquire pairs with the filler's store to idResult after the bitmaps, so seeing irLoaded means
  // complete bitmaps; irUnableToLoad and irNotLoaded draw nothing.
  if (idResult.load(std::memory_order_acquire) != irLoaded) return;
  const toolkit::TBitmap* icon = IconForSize(DestSize);
  if (!icon) return;
  DestCanvas.DrawBitmap(*icon, QRectF(0, 0, icon->Width(), icon->Height()), RestRect, 1.0f, false);
}

bool TIconCache::Find(const QString& IconID, TIconData*& IconData) const {
  std::lock_guard lock(FLock);
  for (const auto& entry : FList) {
    // With duplicate ids, the earliest appended entry wins.
    if (entry->idID.compare(IconID, Qt::CaseInsensitive) == 0) {
      IconData = entry.get();
      return true;
    }
  }
  IconData = nullptr;
  return false;
}

TIconData* TIconCache::AddData(std::unique_ptr<TIconData> IconData) {
  if (!IconData) return nullptr;
  std::lock_guard lock(FLock);
  FList.push_back(std::move(IconData));
  return FList.back().get();
}

int TIconCache::Count() const {
  std::lock_guard lock(FLock);
  return int(FList.size());
}

TIconData* TIconCache::Items(int Index) const {
  std::lock_guard lock(FLock);
  // Returned pointers stay valid after later appends, since the vector moves only the unique_ptrs,
  // not the entries.
  return Index >= 0 && Index < int(FList.size()) ? FList[size_t(Index)].get() : nullptr;
}

}  // namespace dizad::skin
