#pragma once
// Groups: the controls that gather the items of one kind in a folder view.
// A group paints a header band (icon, caption, count and size, collapse and
// style buttons) and lays its items out in rows below it, wrapping at its
// width. It is the parent of the items it shows but owns none of them (the
// folder does).
//
// The layout of the items is kept: it is redone only when the items, their
// style or the group's width changed (gdLayoutDirty), appended items are
// placed after the others, and the rows are searched by position, so a glide
// step shows and hides only the items that enter or leave the visible band.
// Only the shown items are the group's children: painting and pointer
// searches go through what is shown, not through every item.
//
// Field prefix: gd. GUI thread only.

#include "controls/buttonkinds.h"
#include "controls/smartbutton.h"
#include "toolkit/textlayout.h"
#include "view/viewtypes.h"

#include <QRectF>
#include <limits>
#include <memory>
#include <vector>

namespace dizad::toolkit {
class TNameMatcher;
}  // namespace dizad::toolkit

namespace dizad::view {

class TGroupData : public controls::TSmartCtrl, public controls::TCollapsibleGroup {
 public:
  TGroupData();
  ~TGroupData() override;

  QString gdID = QStringLiteral("#Files");
  QString gdIconID = QStringLiteral("Icons:Icon.Files.24");
  QRectF gdItemsRect;
  QRectF gdGroupRectFull;
  std::vector<TItemPointer> gdPointers;
  // The first item whose size or style may have changed since the folder
  // last gave the workers its items' shapes (INT_MAX: none). GUI thread.
  int gdShapesFrom = std::numeric_limits<int>::max();
  TVirtualFolder* gdVirtualFolder = nullptr;  // not owned
  toolkit::TTextLayout gdCaption;
  toolkit::TTextLayout gdCountText;
  bool gdCollapsed = false;
  controls::TButtonGroupCollapse* gdCollapsButton = nullptr;  // child, owned by the tree
  // The sizes and number of the items the group holds now.
  qint64 gdSize = 0;
  qint32 gdItemsCnt = 0;
  int gdOffsetY = GroupItemOffset;
  controls::TSmartButton* gButtonThumb = nullptr;
  controls::TSmartButton* gButtonList = nullptr;
  controls::TSmartButton* gButtonIcons = nullptr;
  controls::TSmartButton* gButtonTiles = nullptr;
  // Drive kinds: the header icon element ("Group", "Element"); empty for the
  // standard header. Drive headers show the count only when gdDriveCount.
  QString gdDriveIconGroup, gdDriveIconID;
  bool gdDriveCount = true;
  // The items can be shown in other styles (the style buttons show on
  // hover). Drive cards have one look: their groups offer none.
  bool gdStyled = true;
  // Items keep the order they came in (search results, folder by folder)
  // instead of name order.
  bool gdArrivalOrder = false;

  bool Collapsed() const override { return gdCollapsed; }
  void SetCollapsed(bool Value) override;

  // Files the item at its place in name order (folders first). Batch names
  // a list handed over in that order already (0: none): its items follow
  // each other without comparisons, so a folder of 100,000 entries files
  // them at the cost of appending.
  virtual void AddItem(TItemData* ItemData, quint32 Batch = 0);
  // The item was renamed: it moves to its place in name order.
  void RefileItem(TItemData* ItemData);
  // Whether A goes before B in a group: folders first, then names as people
  // read them (compareNames).
  static bool FiledBefore(const TItemData* A, const TItemData* B);
  int ItemsCount() const { return int(gdPointers.size()); }
  bool GetItem(TItemData*& ItemData, int I) const;
  int GetItemIndex(const TItemData* ItemData) const;
  // Forgets the item (its count and size leave the header).
  void RemovePointer(TItemData* ItemData);
  // Forgets many items in one pass.
  void RemovePointers(const std::vector<TItemData*>& Items);
  // An item's size changed by Delta bytes.
  void SizeChanged(const TItemData* Item, qint64 Delta);
  void SetStyle(TViewStyle StyleName);
  void SetThumbs();
  void SetList();
  void SetTiles();
  void SetIcons();
  void SetVisible(bool Value) override;
  // Lays out header and items (when they changed) and shows the items in
  // the visible band. FolderHeight is the folder's height.
  void ArrangeItems();
  void ArrangeCaptions();
  // Shows the items that lie in the folder's visible band and hides the
  // others that were shown; cost in proportion to what is shown.
  void UpdateVisibility();
  // The items shown now, in order.
  void VisibleItems(std::vector<TItemData*>& Out) const;
  // The layout must be redone at the next arrange.
  void Invalidate() { gdLayoutDirty = true; }

  // --- the folder's filter -------------------------------------------------
  // Lays out and shows only the items whose caption Matcher accepts (null:
  // every item); the header counts the matching items. Matcher belongs to
  // the folder and outlives its use here.
  // Narrower says every item Matcher accepts was accepted by the previous
  // one (the text grew): only the matches are looked at again.
  void SetFilter(const toolkit::TNameMatcher* Matcher, bool Narrower = false);
  bool Filtering() const { return gdMatcher != nullptr; }
  // Brings the matching items in line with items that came, went or moved
  // while filtering (done by the next arrange; cheap when nothing changed).
  void UpdateMatches();
  // The folded names for the filter (below): made on from where they
  // stand, at most Limit of them (-1: all), telling whether they are
  // complete; or let go when not needed.
  bool BuildNames(int Limit = -1);
  void DropNames();
  bool NamesReady() const { return gdNamesValid; }
  // The items laid out, in order: every item, or the matching ones while
  // filtering. What the cursor, the layout and the visible band go through.
  int ViewCount() const { return gdMatcher ? int(gdMatches.size()) : int(gdPointers.size()); }
  TItemData* ViewItem(int I) const {
    return gdMatcher ? gdMatches[size_t(I)] : gdPointers[size_t(I)].ItemData;
  }
  // Where Item stands among the items laid out; -1 when it is not one of
  // them (filtered out, or not in the group).
  int ViewIndexOf(const TItemData* Item) const;
  // Whether Item is laid out: always, unless a filter leaves it out.
  bool InView(TItemData* Item) const;
  // Matching items and their sizes while filtering.
  qint32 gdMatchCnt = 0;
  qint64 gdMatchSize = 0;

  void Paint(controls::TCanvas& canvas) override;
  void MouseEnter(TControl* Sender) override;
  void MouseLeave(TControl* Sender) override;
  void MouseDouble(controls::TMouseButton, controls::TShiftState, float, float) override {}
  // A right click between the items opens the folder's own menu.
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

 protected:
  bool gdLayoutDirty = true;
  float gdLayoutWidth = -1;
  int gdLaidOut = 0;  // items laid out so far
  // The items shown now: an index range of gdPointers.
  int gdShownFirst = 0, gdShownEnd = 0;
  // Bottom of each row's items (group coordinates), for the visible search;
  // the first item index of each row.
  std::vector<float> gdRowBottom;
  std::vector<int> gdRowFirst;
  // The batch whose last item was appended at the end; the next item of
  // that batch follows it.
  quint32 gdTrustedBatch = 0;
  // The folder's matcher while a filter is set (not owned), the matching
  // items in filing order, and whether they must be collected again (an
  // item was filed among the others).
  const toolkit::TNameMatcher* gdMatcher = nullptr;
  std::vector<TItemData*> gdMatches;
  std::vector<int> gdMatchIndex;  // beside gdMatches: each one's index in gdPointers
  bool gdMatchesDirty = false;
  // While filtering, or about to (the folder makes them in slices when the
  // search field opens): the folded captions of the items in filing order,
  // one after the other (item i's ends at gdNameEnd[i]), so a keystroke
  // reads one block of memory instead of visiting 100,000 items. Made from
  // the first item on, gdNameEnd.size() of them so far; complete when
  // gdNamesValid. Kept in step with appended items and changed sizes; any
  // other change makes them again.
  std::vector<char16_t> gdNames;
  std::vector<quint32> gdNameEnd;
  std::vector<qint64> gdNameSize;  // each item's size, for the matches' total
  bool gdNamesValid = false;
  // Every item is sized for its style and the group's width (an unfiltered
  // layout did it, nothing came or changed style since); and so the next
  // layout, asked for by the filter, only places them.
  bool gdAllSized = false;
  bool gdSizesKnown = false;
  void AppendName(TItemData* ItemData);
  QStringView NameAt(size_t I) const {
    const quint32 begin = I == 0 ? 0 : gdNameEnd[I - 1];
    return QStringView(gdNames.data() + begin, qsizetype(gdNameEnd[I] - begin));
  }
  void AddMatch(int Index, qint64 Size);

 private:
  // Lays out the items from index From on (0: all of them).
  void LayoutItems(int From);
  // Shows the items First..End-1 as children and hides the others shown.
  void ShowRange(int First, int End);
  void HideItem(TItemData* ItemData);
  // Items came among the others, went or were renamed: the names are made
  // again (the matches too, while filtering).
  void NamesChanged();
  // Collects the matching items anew (what was shown is hidden first).
  void CollectMatches();
  // Keeps those of the matches that still match.
  void NarrowMatches();
};

class TFolderGroup : public TGroupData {
 public:
  TFolderGroup();
};
// The person's own folders on the drive overview.
class TPlacesGroup : public TGroupData {
 public:
  TPlacesGroup();
};
class TFixedGroup : public TGroupData {
 public:
  TFixedGroup();
};
class TRemovableGroup : public TGroupData {
 public:
  TRemovableGroup();
};
class TRAMGroup : public TGroupData {
 public:
  TRAMGroup();
};
class TCDROMGroup : public TGroupData {
 public:
  TCDROMGroup();
};
class TREMOTEGroup : public TGroupData {
 public:
  TREMOTEGroup();
};
class TPortableGroup : public TGroupData {
 public:
  TPortableGroup();
};
class TGraphicsGroup : public TGroupData {
 public:
  TGraphicsGroup();
};
class TAudioGroup : public TGroupData {
 public:
  TAudioGroup();
};
class TVideoGroup : public TGroupData {
 public:
  TVideoGroup();
};
class TDocumentsGroup : public TGroupData {
 public:
  TDocumentsGroup();
};
class TExecutableGroup : public TGroupData {
 public:
  TExecutableGroup();
};
class THiddenGroup : public TGroupData {
 public:
  THiddenGroup();
};

// The group class for an id ("#Graphics" gives a TGraphicsGroup); a plain
// TGroupData for any other id.
TGroupData* CreateGroupForID(const QString& ID);

}  // namespace dizad::view
