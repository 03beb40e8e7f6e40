#pragma once
// An index of a folder's items by file name, for the monitor's reports and
// every lookup by name. The name is not copied into the index: it is read
// from the item (T::FileName()), so an entry costs a pointer and one byte,
// where a hash of names to items cost some 40 bytes per entry.
//
// Open addressing with linear probing over a power-of-two table. Beside each
// slot a tag byte holds seven bits of the name's hash, so a probe reads an
// item only when its tag matches. Removed entries leave a tombstone until
// the table is rebuilt.
//
// An item's name must not change while it is in the index: take it out
// under its old name first (Remove, RemoveItem), put it back after. Items
// with equal names replace each other, the last one put in staying.
//
// GUI thread only, as the items it points to.

#include <QHashFunctions>
#include <QString>
#include <cstdint>
#include <vector>

namespace dizad::view {

template <class T>
class TNameIndex {
 public:
  size_t Size() const { return niCount; }
  bool Empty() const { return niCount == 0; }

  // Makes room for Count entries in all without a rebuild on the way.
  void Reserve(size_t Count) {
    if (Count + niTombs > Limit(niSlots.size())) Rebuild(Count);
  }

  void Clear() {
    std::vector<T*>().swap(niSlots);
    std::vector<uint8_t>().swap(niTags);
    niCount = niTombs = 0;
  }

  T* Find(const QString& Name) const {
    if (niCount == 0) return nullptr;
    const size_t at = Locate(Name, HashOf(Name));
    return at == npos ? nullptr : niSlots[at];
  }

  // Puts Item in under its name; an item of the same name leaves.
  void Insert(T* Item) {
    const QString& name = Item->FileName();
    const size_t hash = HashOf(name);
    if (niCount > 0) {
      if (const size_t at = Locate(name, hash); at != npos) {
        niSlots[at] = Item;
        return;
      }
    }
    if (niCount + niTombs + 1 > Limit(niSlots.size())) Rebuild(niCount + 1);
    Place(Item, hash);
    ++niCount;
  }

  // Takes out the item of that name, if any.
  void Remove(const QString& Name) {
    if (niCount == 0) return;
    if (const size_t at = Locate(Name, HashOf(Name)); at != npos) Erase(at);
  }

  // Takes Item out, when it is the one its name leads to.
  void RemoveItem(const T* Item) {
    if (niCount == 0) return;
    const QString& name = Item->FileName();
    if (const size_t at = Locate(name, HashOf(name)); at != npos && niSlots[at] == Item) Erase(at);
  }

  // Bytes the table takes, for the benchmarks.
  size_t Bytes() const { return niSlots.capacity() * sizeof(T*) + niTags.capacity(); }

 private:
  static constexpr uint8_t kEmpty = 0;
  static constexpr uint8_t kTomb = 1;
  static constexpr size_t npos = size_t(-1);
  static constexpr size_t kMinSlots = 16;

  // Seeded per process: names made to collide cannot slow the folder down.
  static size_t HashOf(const QString& Name) { return qHash(Name, QHashSeed::globalSeed()); }
  static uint8_t TagOf(size_t Hash) { return uint8_t(0x80 | ((Hash >> 57) & 0x7f)); }
  // At most seven eighths of the slots are used or tombstones.
  static size_t Limit(size_t Slots) { return Slots - Slots / 8; }

  size_t Locate(const QString& Name, size_t Hash) const {
    const size_t mask = niSlots.size() - 1;
    const uint8_t tag = TagOf(Hash);
    for (size_t at = Hash & mask;; at = (at + 1) & mask) {
      const uint8_t t = niTags[at];
      if (t == kEmpty) return npos;
      if (t == tag && niSlots[at]->FileName() == Name) return at;
    }
  }

  // Into the first free slot on the name's path (the name is not there).
  void Place(T* Item, size_t Hash) {
    const size_t mask = niSlots.size() - 1;
    size_t at = Hash & mask;
    while (niTags[at] > kTomb) at = (at + 1) & mask;
    if (niTags[at] == kTomb) --niTombs;
    niTags[at] = TagOf(Hash);
    niSlots[at] = Item;
  }

  void Erase(size_t At) {
    niSlots[At] = nullptr;
    --niCount;
    // A tombstone keeps the paths through this slot open, unless nothing
    // follows it.
    if (niTags[(At + 1) & (niSlots.size() - 1)] == kEmpty) {
      niTags[At] = kEmpty;
    } else {
      niTags[At] = kTomb;
      ++niTombs;
    }
  }

  // A table for Count entries and an eighth more, so that changes after it
  // do not rebuild it again soon; the tombstones go.
  void Rebuild(size_t Count) {
    size_t slots = kMinSlots;
    while (Limit(slots) < Count + Count / 8) slots *= 2;
    std::vector<T*> oldSlots(slots, nullptr);
    std::vector<uint8_t> oldTags(slots, kEmpty);
    oldSlots.swap(niSlots);
    oldTags.swap(niTags);
    niTombs = 0;
    for (size_t i = 0; i < oldSlots.size(); ++i)
      if (oldTags[i] > kTomb) Place(oldSlots[i], HashOf(oldSlots[i]->FileName()));
  }

  std::vector<T*> niSlots;
  std::vector<uint8_t> niTags;
  size_t niCount = 0;
  size_t niTombs = 0;
};

}  // namespace dizad::view
