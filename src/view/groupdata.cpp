/*
 * Holds one group of a folder view: a header band (caption, item count and size, collapse button,
 * four style buttons) above its items, which are kept in filing order. Adding, refiling and
 * removing items change gdPointers and mark the folded names, the filter's matches and the layout
 * stale. ArrangeItems then lays the items out in rows, whole or only the appended ones, and
 * attaches as children just the items whose rows meet the folder's height. Any change that shifts
 * view indices first calls ShowRange(0, 0), because the shown range is kept as indices. The group
 * kinds set captions, ids and icons, and CreateGroupForID picks a kind by id.
 */
#include "view/groupdata.h"

#include "core/paramstring.h"
#include "skin/smartskin.h"
#include "toolkit/host.h"
#include "toolkit/namefold.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QCursor>
#include <algorithm>
#include <unordered_set>

namespace dizad::view {

namespace {

// The header band: every group is this high before its items.
constexpr float kHeaderHeight = 33;

// The caption and the count text share this font; ArrangeCaptions sets it on the count text again
// at each call.
QFont headerFont() {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(16);  // 12 points
  font.setBold(true);
  return font;
}

// Builds a hidden 28×28 button owned by the group, with its skin icon in the button's skin list. A
// click calls the given member on the group; a null action leaves the button without a click
// handler. MouseEnter shows the buttons only for styled groups.
controls::TSmartButton* styleButton(TGroupData* group, const QString& icon,
                                    void (TGroupData::*action)()) {
  auto* button = new controls::TSmartButton;
  button->SetParent(group);
  button->SetSize(28, 28);
  core::SetListValue(button->sbSkinID, QStringLiteral("Icon"), icon);
  if (action)
    button->sbOnButonClick = [group, action](controls::TSmartButton*, controls::TMouseButton,
                                             controls::TShiftState, float,
                                             float) { (group->*action)(); };
  button->SetVisible(false);
  return button;
}

}  // namespace

// Both texts start as white "Files"; the count text gets its real text from ArrangeCaptions. The
// group starts only as high as its header band.
TGroupData::TGroupData() {
  for (toolkit::TTextLayout* text : {&gdCaption, &gdCountText}) {
    text->Font = headerFont();
    text->Text = QStringLiteral("Files");
    text->VerticalAlign = toolkit::TTextAlign::Center;
    text->Color = 0xFFFFFFFF;
  }
  gdCollapsButton = new controls::TButtonGroupCollapse;
  gdCollapsButton->bGroupData = this;
  gdCollapsButton->SetParent(this);
  gdCollapsButton->SetSize(28, 28);
  gButtonThumb = styleButton(this, QStringLiteral("Icons:Thumb"), &TGroupData::SetThumbs);
  gButtonList = styleButton(this, QStringLiteral("Icons:list"), &TGroupData::SetList);
  gButtonIcons = styleButton(this, QStringLiteral("Icons:Icons"), &TGroupData::SetIcons);
  gButtonTiles = styleButton(this, QStringLiteral("Icons:Tiles"), &TGroupData::SetTiles);
  SetHeight(kHeaderHeight);
}

TGroupData::~TGroupData() {
  // Items belong to the folder's list, which frees them; they only leave.
  for (auto& p : gdPointers)
    if (p.ItemData) p.ItemData->idGroup = nullptr;
}

// Collapsing hides what is shown. In both directions the shown range is reset and the layout is
// marked dirty. The items rect and the folder's arrangement are redone even when Value equals the
// current state.
void TGroupData::SetCollapsed(bool Value) {
  if (Value != gdCollapsed) {
    gdCollapsed = Value;
    if (Value) ShowRange(0, 0);
    gdShownFirst = gdShownEnd = 0;
    gdLayoutDirty = true;
  }
  gdItemsRect = LocalRect();
  if (gdVirtualFolder) gdVirtualFolder->Arrange();
}

// A strict order: folder-like entries come first, and an item with no id list counts as a file.
// Then captions are compared with compareNames, and exact file names break ties. Example: folder
// "b" comes before file "a"; "a" and "A", equal as captions, are ordered by FileName.
bool TGroupData::FiledBefore(const TItemData* A, const TItemData* B) {
  const shell::TItemIdList& a = A->idShell.srListR;
  const shell::TItemIdList& b = B->idShell.srListR;
  const bool folderA = a && a->IsFolderLike();
  const bool folderB = b && b->IsFolderLike();
  if (folderA != folderB) return folderA;
  const int order = compareNames(A->Caption(), B->Caption());
  if (order != 0) return order < 0;
  // Names equal to a reader ("a" and "A") still keep one order.
  return A->FileName() < B->FileName();
}

// Batch lets a run of items skip the comparison. After one item of a nonzero batch was appended,
// later items of that batch are appended unchecked, so this relies on the batch arriving in filing
// order. Otherwise an item filed before the last one goes after any equals through upper_bound.
// Example: [a, c] plus b gives at = 1.
void TGroupData::AddItem(TItemData* ItemData, quint32 Batch) {
  size_t at = gdPointers.size();
  const bool follows = gdArrivalOrder || (Batch != 0 && Batch == gdTrustedBatch);
  if (!follows && !gdPointers.empty() && FiledBefore(ItemData, gdPointers.back().ItemData)) {
    at = size_t(std::upper_bound(gdPointers.begin(), gdPointers.end(), ItemData,
                                 [](const TItemData* item, const TItemPointer& p) {
                                   return FiledBefore(item, p.ItemData);
                                 }) -
                gdPointers.begin());
  }
  // Only an append keeps the batch trusted; an insertion sets it to 0, so the next item of that
  // batch is compared again.
  gdTrustedBatch = at == gdPointers.size() ? Batch : 0;
  if (at == gdPointers.size()) {
    gdPointers.push_back(TItemPointer{0, ItemData});
  } else {
    // What was shown is hidden first: the indices will mean other items.
    ShowRange(0, 0);
    gdShownFirst = gdShownEnd = 0;
    gdPointers.insert(gdPointers.begin() + std::ptrdiff_t(at), TItemPointer{0, ItemData});
    gdLayoutDirty = true;
  }
  // Only shown items are children (ShowRange attaches them), so painting
  // and pointer searches cost what is shown, not what the group holds.
  HideItem(ItemData);
  // Set before the counts so later calls such as RemovePointers can tell this group's items by
  // idGroup.
  ItemData->idGroup = this;
  // Not sized yet.
  gdAllSized = gdSizesKnown = false;
  // gdSize is the sum of FileSize over every item, filtered or not; SizeChanged and RemovePointers
  // keep it in step.
  gdSize += ItemData->FileSize();
  gdItemsCnt += 1;
  // Appended: it follows every name and match, so the laid-out ones stay.
  // Filed among the others: names and matches are made again.
  if (at + 1 != gdPointers.size()) {
    NamesChanged();
  } else {
    // When the folded names are complete, the new name is appended so they stay aligned with
    // gdPointers index for index.
    if (gdNamesValid)
      AppendName(ItemData);
    else if (gdVirtualFolder)
      gdVirtualFolder->FilterNamesChanged();  // a new group's first names, say
    // The match is added in place only while the matches are current and the item passes the
    // filter; dirty matches are rebuilt whole by UpdateMatches.
    if (gdMatcher && !gdMatchesDirty && InView(ItemData)) AddMatch(int(at), ItemData->FileSize());
  }
  // Appended items are laid out after the others without redoing them; one
  // filed among them lays the group out again.
}

// Re-sorts one item after its caption changed. The index is found by a linear search, and an item
// that is not in the group is ignored. An item still between its neighbours stays put. Example: in
// [a, b, d], b renamed e is no longer before d, so it is erased and reinserted at the end: [a, d,
// e].
void TGroupData::RefileItem(TItemData* ItemData) {
  const int i = GetItemIndex(ItemData);
  if (i < 0) return;
  // A new name may match the filter, or no longer match it.
  if (gdMatcher) {
    // NamesChanged below marks the matches dirty, so the shown indices would name other items.
    ShowRange(0, 0);
    gdShownFirst = gdShownEnd = 0;
  }
  NamesChanged();
  const size_t at = size_t(i);
  const bool afterPrevious = at == 0 || !FiledBefore(ItemData, gdPointers[at - 1].ItemData);
  const bool beforeNext =
      at + 1 == gdPointers.size() || !FiledBefore(gdPointers[at + 1].ItemData, ItemData);
  if (afterPrevious && beforeNext) return;
  ShowRange(0, 0);
  gdShownFirst = gdShownEnd = 0;
  gdPointers.erase(gdPointers.begin() + std::ptrdiff_t(at));
  const auto place = std::upper_bound(
      gdPointers.begin(), gdPointers.end(), ItemData,
      [](const TItemData* item, const TItemPointer& p) { return FiledBefore(item, p.ItemData); });
  gdPointers.insert(place, TItemPointer{0, ItemData});
  gdTrustedBatch = 0;
  gdLayoutDirty = true;
}

// The item is detached only when this group is its parent, so an item already moved under another
// control keeps that parent.
void TGroupData::HideItem(TItemData* ItemData) {
  ItemData->SetVisible(false);
  if (ItemData->Parent() == this) ItemData->SetParent(nullptr);
}

bool TGroupData::GetItem(TItemData*& ItemData, int I) const {
  if (I < 0 || I >= ItemsCount()) {
    ItemData = nullptr;
    return false;
  }
  ItemData = gdPointers[size_t(I)].ItemData;
  return true;
}

// A linear scan over gdPointers; returns -1 for null or for an item of another group.
int TGroupData::GetItemIndex(const TItemData* ItemData) const {
  if (!ItemData) return -1;
  for (size_t i = 0; i < gdPointers.size(); ++i)
    if (gdPointers[i].ItemData == ItemData) return int(i);
  return -1;
}

// With a filter the index is the item's place among the matches, so it agrees with ViewItem; an
// item filtered out gives -1.
int TGroupData::ViewIndexOf(const TItemData* Item) const {
  if (!gdMatcher) return GetItemIndex(Item);
  const auto at = std::find(gdMatches.begin(), gdMatches.end(), Item);
  return at == gdMatches.end() ? -1 : int(at - gdMatches.begin());
}

// The caption is folded before matching, as the names in gdNames are.
bool TGroupData::InView(TItemData* Item) const {
  return !gdMatcher || gdMatcher->Matches(toolkit::FoldName(Item->Caption()));
}

void TGroupData::RemovePointer(TItemData* ItemData) {
  RemovePointers({ItemData});
}

// Removes many items in one pass: each pointer is one set lookup, and each item that goes is taken
// out of the size and count and released from the group.
void TGroupData::RemovePointers(const std::vector<TItemData*>& Items) {
  // A group that loses none of them keeps what it shows.
  if (std::none_of(Items.begin(), Items.end(),
                   [this](const TItemData* i) { return i->idGroup == this; }))
    return;
  // What was shown is hidden first: the indices will mean other items.
  ShowRange(0, 0);
  const std::unordered_set<const TItemData*> gone(Items.begin(), Items.end());
  auto it = std::remove_if(gdPointers.begin(), gdPointers.end(), [&](const auto& p) {
    if (!gone.count(p.ItemData)) return false;
    gdSize -= p.ItemData->FileSize();
    gdItemsCnt -= 1;
    p.ItemData->idGroup = nullptr;
    return true;
  });
  // None of them was in gdPointers: nothing else changes.
  if (it == gdPointers.end()) return;
  gdPointers.erase(it, gdPointers.end());
  if (gdMatcher) {
    // The matches name no item that goes (they are freed soon after); the
    // indices are made again with the names.
    std::erase_if(gdMatches, [&](TItemData* item) {
      if (!gone.count(item)) return false;
      gdMatchCnt -= 1;
      gdMatchSize -= item->FileSize();
      return true;
    });
  }
  NamesChanged();
  gdShownFirst = gdShownEnd = 0;
  gdLayoutDirty = true;
  // The base SetVisible is called directly, since this class's override already refuses an empty
  // view.
  if (gdPointers.empty()) TSmartCtrl::SetVisible(false);
  // The count text shows the new count and size.
  ArrangeCaptions();
}

// Delta is the new size minus the old. Example: a file growing from 100 to 150 bytes passes 50,
// which is added to the total, to its entry in gdNameSize and, if it is a current match, to the
// matched size.
void TGroupData::SizeChanged(const TItemData* Item, qint64 Delta) {
  gdSize += Delta;
  // The names keep each item's size beside it.
  if (!gdNameSize.empty()) {
    const int i = GetItemIndex(Item);
    if (i >= 0 && size_t(i) < gdNameSize.size()) gdNameSize[size_t(i)] += Delta;
  }
  if (gdMatcher && !gdMatchesDirty &&
      std::find(gdMatches.begin(), gdMatches.end(), Item) != gdMatches.end())
    gdMatchSize += Delta;
  ArrangeCaptions();
}

// With a filter, the match indices are cleared and the matches marked dirty for the next
// UpdateMatches. The folder is told only when there were names, complete or partly built, so a
// group with none causes no notice.
void TGroupData::NamesChanged() {
  if (gdMatcher) {
    gdMatchIndex.clear();
    gdMatchesDirty = true;
  }
  const bool had = gdNamesValid || !gdNameEnd.empty();
  // Storage kept: they are made again soon.
  gdNames.clear();
  gdNameEnd.clear();
  gdNameSize.clear();
  gdNamesValid = false;
  if (had && gdVirtualFolder) gdVirtualFolder->FilterNamesChanged();
}

// Swapping with empty vectors frees their storage; NamesChanged only clears them.
void TGroupData::DropNames() {
  std::vector<char16_t>().swap(gdNames);
  std::vector<quint32>().swap(gdNameEnd);
  std::vector<qint64>().swap(gdNameSize);
  gdNamesValid = false;
}

// Groups with gdStyled false (places and drives) ignore it. Every item takes the style, sizes
// become unknown, and the folder arranges again.
void TGroupData::SetStyle(TViewStyle StyleName) {
  if (!gdStyled) return;
  for (auto& p : gdPointers) p.ItemData->idStyle = StyleName;
  gdLayoutDirty = true;
  gdAllSized = gdSizesKnown = false;
  if (gdVirtualFolder) gdVirtualFolder->Arrange();
}

void TGroupData::SetThumbs() {
  SetStyle(vsThumb);
}
void TGroupData::SetList() {
  SetStyle(vsList);
}
void TGroupData::SetTiles() {
  SetStyle(vsTile);
}
void TGroupData::SetIcons() {
  SetStyle(vsIcon);
}

void TGroupData::SetVisible(bool Value) {
  // An empty group never shows; nor does one with no match for the filter.
  TSmartCtrl::SetVisible(Value && ViewCount() > 0);
}

// Narrowing re-tests only the current matches. It is used only when the caller passes Narrower and
// the old matches and names are current; any other change of filter collects the matches from
// every name.
void TGroupData::SetFilter(const toolkit::TNameMatcher* Matcher, bool Narrower) {
  if (!Matcher && !gdMatcher) return;
  // What was shown is hidden first: the indices will mean other items.
  ShowRange(0, 0);
  gdShownFirst = gdShownEnd = 0;
  const bool narrow = Narrower && gdMatcher && !gdMatchesDirty && gdNamesValid;
  gdMatcher = Matcher;
  // Every item sized at this width since the last change: the filter's
  // layout only places them.
  gdSizesKnown = gdAllSized && gdLayoutWidth == Width();
  gdLayoutDirty = true;
  if (!Matcher) {
    // The matches keep their storage for the next filter (typing costs no
    // allocation); the names stay while the folder keeps them ready.
    gdMatches.clear();
    gdMatchIndex.clear();
    gdMatchesDirty = false;
    // The names are dropped unless the folder reports its filter as prepared.
    if (!gdVirtualFolder || !gdVirtualFolder->FilterPrepared()) DropNames();
  } else if (narrow) {
    NarrowMatches();
  } else {
    CollectMatches();
  }
  ArrangeCaptions();
}

// The matches are rebuilt whole only when a filter is set and they are stale.
void TGroupData::UpdateMatches() {
  if (gdMatcher && gdMatchesDirty) CollectMatches();
}

// gdNames is one buffer of every folded name end to end, and gdNameEnd[i] is where name i ends.
// Example: names of 2 and 3 units give ends 2 and 5. gdNameSize keeps each item's size at the same
// index.
void TGroupData::AppendName(TItemData* ItemData) {
  toolkit::AppendFolded(ItemData->Caption(), gdNames);
  gdNameEnd.push_back(quint32(gdNames.size()));
  gdNameSize.push_back(ItemData->FileSize());
}

// Builds names incrementally from where the last call stopped; a negative Limit builds the rest.
// Example: 10000 items with Limit 4000 take three calls, and only the third returns true. Each
// step prefetches the item 24 ahead, the id list 16 ahead and the caption data 8 ahead.
bool TGroupData::BuildNames(int Limit) {
  if (gdNamesValid) return true;
  gdNameEnd.reserve(gdPointers.size());
  gdNameSize.reserve(gdPointers.size());
  size_t i = gdNameEnd.size();
  const size_t end = Limit < 0 ? gdPointers.size() : std::min(gdPointers.size(), i + size_t(Limit));
  // As in the layout: the items, their records and captions are fetched ahead.
  constexpr size_t kAhead = 24;
  for (; i < end; ++i) {
    if (i + kAhead < end) __builtin_prefetch(gdPointers[i + kAhead].ItemData);
    if (i + kAhead * 2 / 3 < end)
      __builtin_prefetch(gdPointers[i + kAhead * 2 / 3].ItemData->idShell.srListR.get());
    if (i + kAhead / 3 < end)
      __builtin_prefetch(gdPointers[i + kAhead / 3].ItemData->Caption().constData());
    AppendName(gdPointers[i].ItemData);
  }
  gdNamesValid = gdNameEnd.size() == gdPointers.size();
  return gdNamesValid;
}

// Index is into gdPointers; gdMatches and gdMatchIndex grow together, so entry k of each names the
// same item.
void TGroupData::AddMatch(int Index, qint64 Size) {
  gdMatches.push_back(gdPointers[size_t(Index)].ItemData);
  gdMatchIndex.push_back(Index);
  gdMatchCnt += 1;
  gdMatchSize += Size;
}

// The names are built in full first, since every index is tested.
void TGroupData::CollectMatches() {
  ShowRange(0, 0);
  gdShownFirst = gdShownEnd = 0;
  if (!gdNamesValid) BuildNames();
  gdMatches.clear();
  gdMatchIndex.clear();
  gdMatchCnt = 0;
  gdMatchSize = 0;
  for (size_t i = 0; i < gdPointers.size(); ++i)
    if (gdMatcher->Matches(NameAt(i))) AddMatch(int(i), gdNameSize[i]);
  gdMatchesDirty = false;
  gdLayoutDirty = true;
}

// Compacts both match vectors in place, keeping their order, and recounts the matched count and
// size from the kept ones.
void TGroupData::NarrowMatches() {
  size_t kept = 0;
  gdMatchCnt = 0;
  gdMatchSize = 0;
  for (size_t k = 0; k < gdMatchIndex.size(); ++k) {
    const int index = gdMatchIndex[k];
    if (!gdMatcher->Matches(NameAt(size_t(index)))) continue;
    gdMatches[kept] = gdMatches[k];
    gdMatchIndex[kept] = index;
    ++kept;
    gdMatchCnt += 1;
    gdMatchSize += gdNameSize[size_t(index)];
  }
  gdMatches.resize(kept);
  gdMatchIndex.resize(kept);
  gdLayoutDirty = true;
}

// The count text starts 30 pixels right of the caption's text. Example: "1 Item", "0 Items";
// filtered, "3 of 120 Items  | " plus the matched size. A size of 0 is left out.
void TGroupData::ArrangeCaptions() {
  const float W = Width();
  gdCaption.TopLeft = QPointF(39, 0);
  gdCaption.MaxSize = QSizeF(std::max(0.0f, W), kHeaderHeight);
  gdCountText.TopLeft = QPointF(gdCaption.TextRect().right() + 30, 0);
  gdCountText.Font = headerFont();
  // "1 Item", "0 Items", "2 Items": one entry is not plural.
  const QString count = QString::number(gdItemsCnt) +
                        (gdItemsCnt == 1 ? QStringLiteral(" Item") : QStringLiteral(" Items"));
  if (gdMatcher) {
    // Filtered: what matches, of how many ("3 of 120 Items"), and the size
    // of what matches.
    const QString matching = QString::number(gdMatchCnt) + QStringLiteral(" of ") + count;
    gdCountText.Text = gdMatchSize > 0
                           ? matching + QStringLiteral("  | ") + FormatGroupSize(gdMatchSize)
                           : matching;
  } else {
    gdCountText.Text =
        gdSize > 0 ? count + QStringLiteral("  | ") + FormatGroupSize(gdSize) : count;
  }
  gdCountText.VerticalAlign = toolkit::TTextAlign::Center;
  gdCountText.Color = 0xFF9EDB01;
  gdCountText.MaxSize = QSizeF(std::max(0.0f, W), kHeaderHeight);
}

// A flow layout: items go left to right and wrap when the next would pass the width. Example:
// width 300, items 100 wide and ItemSpacing 10 give x 0 and 110; a third would end at 320, so it
// starts the next row. A positive From reopens the last row: its bottom is popped and rebuilt as
// items are added.
void TGroupData::LayoutItems(int From) {
  const float W = Width();
  const float H = kHeaderHeight;
  TItemData* prev = nullptr;
  float rowMaxBottom = 0;
  if (From <= 0 || gdRowFirst.empty()) {
    From = 0;
    gdItemsRect = QRectF(QPointF(0, H + 5), QPointF(W, H + 5));
    gdRowBottom.clear();
    gdRowFirst.clear();
  } else {
    // Appended items continue the last row.
    prev = ViewItem(From - 1);
    rowMaxBottom = gdRowBottom.back();
    gdRowBottom.pop_back();
  }
  const size_t firstNewRow = gdRowBottom.size();
  // A layout the filter asked for moves items whose sizes are known (every
  // item was sized for its style and width before): they are only placed,
  // and the workers' copies of their shapes stay right.
  const bool sized = gdSizesKnown;
  gdSizesKnown = false;
  // gdShapesFrom keeps the lowest index whose shapes were remade, whenever the sizes are not
  // known.
  if (!sized) gdShapesFrom = std::min(gdShapesFrom, From);
  QRectF dummy;
  const size_t count = size_t(ViewCount());
  // Items lie all over the heap: asking for one some way ahead lets the
  // memory fetch it while the ones before are placed.
  constexpr size_t kAhead = 16;
  for (size_t i = size_t(From); i < count; ++i) {
    if (i + kAhead < count) __builtin_prefetch(ViewItem(int(i + kAhead)));
    TItemData* item = ViewItem(int(i));
    if (!sized) item->ResizeToStyle(-1, -1, dummy);
    bool newRow = false;
    float x, y;
    if (!prev) {
      x = 0;
      y = gdOffsetY + gdItemsRect.top();
      newRow = true;
    } else {
      x = prev->Position().x() + prev->Width() + ItemSpacing;
      y = prev->Position().y();
      if (x + item->Width() > W) {
        x = 0;
        // A new row starts below the previous item plus gdOffsetY.
        y = prev->Position().y() + prev->Height() + gdOffsetY;
        newRow = true;
      }
    }
    item->SetPosition(x, y);
    if (newRow) {
      // The bottom of the row just ended is stored, unless it was stored already.
      if (!gdRowFirst.empty() && gdRowBottom.size() < gdRowFirst.size())
        gdRowBottom.push_back(rowMaxBottom);
      gdRowFirst.push_back(int(i));
      rowMaxBottom = std::max(rowMaxBottom, y + item->Height());
      gdItemsRect.setBottom(y + item->Height() + gdOffsetY);
    } else {
      rowMaxBottom = std::max(rowMaxBottom, y + item->Height());
    }
    prev = item;
  }
  // The last row's bottom is stored, so gdRowBottom and gdRowFirst have one entry per row.
  if (gdRowBottom.size() < gdRowFirst.size()) gdRowBottom.push_back(rowMaxBottom);
  // A running maximum, so the visible search can bisect it.
  for (size_t r = std::max<size_t>(1, firstNewRow); r < gdRowBottom.size(); ++r)
    gdRowBottom[r] = std::max(gdRowBottom[r], gdRowBottom[r - 1]);
  gdLayoutDirty = false;
  gdLayoutWidth = W;
  // ArrangeItems compares this with ViewCount to lay out only the items appended since.
  gdLaidOut = int(count);
  // Unfiltered, a whole layout sized every item.
  if (!gdMatcher && From == 0) gdAllSized = true;
}

// The collapse and style buttons are placed right-aligned from the width. A collapsed group still
// resizes its items to their style (while hidden) and sets the width to -1, so that expanding lays
// it out again. An empty view is only as high as its header.
void TGroupData::ArrangeItems() {
  const float W = Width();
  const float H = kHeaderHeight;
  ArrangeCaptions();
  gdCollapsButton->SetPosition(W - 34, 2);
  gButtonThumb->SetPosition(W - 80, 2);
  gButtonList->SetPosition(W - 115, 2);
  gButtonIcons->SetPosition(W - 150, 2);
  gButtonTiles->SetPosition(W - 185, 2);
  if (gdCollapsed) {
    if (gdLayoutDirty) {
      QRectF dummy;
      ShowRange(0, 0);
      for (auto& p : gdPointers) p.ItemData->ResizeToStyle(-1, -1, dummy);
      gdShapesFrom = 0;
      gdLayoutDirty = false;
      gdLayoutWidth = -1;  // lay out again when expanded
    }
    gdShownFirst = gdShownEnd = 0;
    gdItemsRect = QRectF(QPointF(0, H + 5), QPointF(W, H + 5));
    gdGroupRectFull = QRectF(QPointF(0, 0), QPointF(W, H + 5));
    SetHeight(H + 5);
    return;
  }
  UpdateMatches();
  if (ViewCount() == 0) {
    ShowRange(0, 0);
    gdItemsRect = QRectF(QPointF(0, H + 5), QPointF(W, H + 5));
    gdGroupRectFull = QRectF();
    SetHeight(H);
    return;
  }
  if (gdLayoutDirty || gdLayoutWidth != W) {
    // At a new width the sizes are unknown, so the layout resizes every item.
    if (gdLayoutWidth != W) gdAllSized = gdSizesKnown = false;
    // Hide what was shown: the indices may mean other items now.
    ShowRange(0, 0);
    LayoutItems(0);
  } else if (gdLaidOut < ViewCount()) {
    LayoutItems(gdLaidOut);
  }
  gdGroupRectFull = QRectF(QPointF(0, 0), QPointF(W, gdItemsRect.bottom()));
  // The control covers its items, so they receive the pointer.
  SetHeight(float(gdGroupRectFull.height()));
  UpdateVisibility();
}

// Indices are view indices. Shown items outside the new range are hidden, and the items of the
// range are attached and shown. ShowRange(0, 0) hides everything, which is why callers use it
// before the indices change.
void TGroupData::ShowRange(int First, int End) {
  const int count = ViewCount();
  for (int i = gdShownFirst; i < gdShownEnd && i < count; ++i)
    if (i < First || i >= End) HideItem(ViewItem(i));
  for (int i = First; i < End; ++i) {
    TItemData* item = ViewItem(i);
    if (item->Parent() != this) item->SetParent(this);
    if (!item->Visible()) item->SetVisible(true);
  }
  gdShownFirst = First;
  gdShownEnd = End;
}

// top is the group's offset inside the folder, negative when scrolled above it. Example: top -500
// with row bottoms 200, 400 and 600 makes row 2 the first shown. Rows are then taken while their
// top lies within the folder's height.
void TGroupData::UpdateVisibility() {
  if (gdCollapsed || ViewCount() == 0 || gdRowFirst.empty() || !Visible()) {
    ShowRange(0, 0);
    return;
  }
  const float top = Position().y();
  const float folderHeight = gdVirtualFolder ? gdVirtualFolder->Height() : 0;
  // First row whose bottom reaches the top edge of the folder.
  auto firstRow =
      std::lower_bound(gdRowBottom.begin(), gdRowBottom.end(), -top) - gdRowBottom.begin();
  // Rows begin at increasing tops: the first row that starts below the folder.
  size_t endRow = size_t(firstRow);
  while (endRow < gdRowFirst.size() &&
         top + ViewItem(gdRowFirst[endRow])->Position().y() <= folderHeight)
    ++endRow;
  const int first =
      firstRow < qsizetype(gdRowFirst.size()) ? gdRowFirst[size_t(firstRow)] : ViewCount();
  const int end = endRow < gdRowFirst.size() ? gdRowFirst[endRow] : ViewCount();
  ShowRange(first, std::max(first, end));
}

// Appends the shown items without clearing Out.
void TGroupData::VisibleItems(std::vector<TItemData*>& Out) const {
  for (int i = gdShownFirst; i < gdShownEnd && i < ViewCount(); ++i) Out.push_back(ViewItem(i));
}

// Drive groups draw their icon from the drive icon group and show the count only when gdDriveCount
// is set.
void TGroupData::Paint(controls::TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  if (!SmartSkin) return;
  const QRectF band(0, 0, Width(), kHeaderHeight);
  SmartSkin->Draw(QStringLiteral("Items:Item.Group.Back"), canvas, band);
  if (gdDriveIconID.isEmpty()) {
    SmartSkin->Draw(gdIconID, canvas, QRectF(QPointF(5, 4), QPointF(29, 28)));
    gdCaption.RenderLayout(canvas);
    gdCountText.RenderLayout(canvas);
  } else {
    SmartSkin->Draw(gdDriveIconGroup, gdDriveIconID, canvas,
                    QRectF(QPointF(5, 4), QPointF(29, 28)));
    gdCaption.RenderLayout(canvas);
    if (gdDriveCount) gdCountText.RenderLayout(canvas);
  }
}

// A right click on the group's band asks for a context menu with no item.
void TGroupData::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                           float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  if (Button == controls::TMouseButton::Right && gdVirtualFolder)
    gdVirtualFolder->OnContextRequested.Emit(nullptr);
}

void TGroupData::MouseEnter(TControl* Sender) {
  TSmartCtrl::MouseEnter(Sender);
  if (!gdStyled) return;
  for (auto* b : {gButtonThumb, gButtonList, gButtonIcons, gButtonTiles}) b->SetVisible(true);
}

// Leaving for one of the group's own buttons or items keeps the pointer inside the rect, so the
// buttons stay; they hide only when the pointer is outside the group.
void TGroupData::MouseLeave(TControl* Sender) {
  TSmartCtrl::MouseLeave(Sender);
  if (toolkit::THostForm* host = Host()) {
    const QPointF local = AbsoluteToLocal(QPointF(host->mapFromGlobal(QCursor::pos())));
    if (LocalRect().contains(local)) return;
  }
  for (auto* b : {gButtonThumb, gButtonList, gButtonIcons, gButtonTiles}) b->SetVisible(false);
}

// --- kinds ------------------------------------------------------------------

namespace {
// An empty id or icon keeps the current one.
void setHeader(TGroupData* g, const QString& caption, const QString& id, const QString& icon) {
  g->gdCaption.Text = caption;
  if (!id.isEmpty()) g->gdID = id;
  if (!icon.isEmpty()) g->gdIconID = icon;
}
// Drive groups are unstyled: their style buttons never show and SetStyle ignores them.
void setDrive(TGroupData* g, const QString& group, const QString& icon, bool count) {
  g->gdDriveIconGroup = group;
  g->gdDriveIconID = icon;
  g->gdDriveCount = count;
  g->gdStyled = false;
}
const QString kQuickDrive = QStringLiteral("QuickDrive");
}  // namespace

TFolderGroup::TFolderGroup() {
  setHeader(this, QStringLiteral("Folders"), {}, QStringLiteral("Icons:Icon.Folder.24"));
}
TPlacesGroup::TPlacesGroup() {
  setHeader(this, QStringLiteral("Places"), QStringLiteral("#Places"),
            QStringLiteral("Icons:Icon.Folder.24"));
  // Places are always cards: no buttons to show them another way.
  gdStyled = false;
}
// Fixed and removable groups show their count; the RAM, CD, remote and portable groups do not.
TFixedGroup::TFixedGroup() {
  setHeader(this, QStringLiteral("Local Storage Devices"), QStringLiteral("#FixedDrives"), {});
  setDrive(this, kQuickDrive, QStringLiteral("Item.Drive.Icon.Fixed.Small"), true);
}
TRemovableGroup::TRemovableGroup() {
  setHeader(this, QStringLiteral("Removable Devices"), QStringLiteral("#RemovableDrives"), {});
  setDrive(this, kQuickDrive, QStringLiteral("Item.Drive.Icon.Removable.Small"), true);
}
TRAMGroup::TRAMGroup() {
  setHeader(this, QStringLiteral("RAM Devices"), QStringLiteral("#RAMDrives"), {});
  setDrive(this, QStringLiteral("Items"), QStringLiteral("harddrivesmall"), false);
}
TCDROMGroup::TCDROMGroup() {
  setHeader(this, QStringLiteral("CD-ROM Devices"), QStringLiteral("#CDROMDrives"), {});
  setDrive(this, kQuickDrive, QStringLiteral("Item.Drive.Icon.CD.Small"), false);
}
TREMOTEGroup::TREMOTEGroup() {
  setHeader(this, QStringLiteral("Remote Devices"), QStringLiteral("#RemoteDrives"), {});
  setDrive(this, kQuickDrive, QStringLiteral("Item.Drive.Icon.Remote.Small"), false);
}
TPortableGroup::TPortableGroup() {
  setHeader(this, QStringLiteral("Portable Devices"), QStringLiteral("#PortableDevices"), {});
  setDrive(this, kQuickDrive, QStringLiteral("Item.Drive.Icon.Remote.Small"), false);
}
TGraphicsGroup::TGraphicsGroup() {
  setHeader(this, QStringLiteral("Graphical Files"), QStringLiteral("#Graphics"),
            QStringLiteral("Icons:Icon.Graphical.24"));
}
TAudioGroup::TAudioGroup() {
  setHeader(this, QStringLiteral("Audio Files"), QStringLiteral("#Audio"),
            QStringLiteral("Icons:Icon.Audio.24"));
  // Audio rows lie 8 pixels further apart, and the first row sits 8 lower.
  gdOffsetY = 8;
}
TVideoGroup::TVideoGroup() {
  setHeader(this, QStringLiteral("Video Files"), QStringLiteral("#Video"),
            QStringLiteral("Icons:Icon.Video.24"));
}
TDocumentsGroup::TDocumentsGroup() {
  setHeader(this, QStringLiteral("Document Files"), QStringLiteral("#Documents"),
            QStringLiteral("Icons:Icon.Document.24"));
}
TExecutableGroup::TExecutableGroup() {
  setHeader(this, QStringLiteral("Executable Files"), QStringLiteral("#Executable"),
            QStringLiteral("Icons:Icon.Executable.24"));
}
THiddenGroup::THiddenGroup() {
  setHeader(this, QStringLiteral("Hidden Files"), QStringLiteral("#Hidden"),
            QStringLiteral("Icons:Icon.Hidden.24"));
}

// Ids are compared exactly. An id with no '#', or one that matches none of these, gets a plain
// group.
TGroupData* CreateGroupForID(const QString& ID) {
  if (ID.contains(QLatin1Char('#'))) {
    if (ID == QStringLiteral("#Folders")) return new TFolderGroup;
    if (ID == QStringLiteral("#Places")) return new TPlacesGroup;
    if (ID == QStringLiteral("#FixedDrives")) return new TFixedGroup;
    if (ID == QStringLiteral("#RemovableDrives")) return new TRemovableGroup;
    if (ID == QStringLiteral("#RAMDrives")) return new TRAMGroup;
    if (ID == QStringLiteral("#CDROMDrives")) return new TCDROMGroup;
    if (ID == QStringLiteral("#RemoteDrives")) return new TREMOTEGroup;
    if (ID == QStringLiteral("#PortableDevices")) return new TPortableGroup;
    if (ID == QStringLiteral("#Graphics")) return new TGraphicsGroup;
    if (ID == QStringLiteral("#Audio")) return new TAudioGroup;
    if (ID == QStringLiteral("#Video")) return new TVideoGroup;
    if (ID == QStringLiteral("#Documents")) return new TDocumentsGroup;
    if (ID == QStringLiteral("#Executable")) return new TExecutableGroup;
    if (ID == QStringLiteral("#Hidden")) return new THiddenGroup;
  }
  return new TGroupData;
}

}  // namespace dizad::view
