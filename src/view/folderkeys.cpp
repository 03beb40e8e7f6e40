// The keyboard in a folder: the cursor, its movement through the layout,
// selection from the keys, opening and type-ahead.
//
// Movement follows what the user sees: left and right step through the
// items in display order, up and down go to the item of the row above or
// below whose middle is nearest (so a shorter last row is reached from any
// column), and both cross into the neighbouring shown group, passing
// collapsed, empty and hidden ones and the items a filter leaves out.
// Positions are the groups' own layout, which every laid-out item has
// whether or not it is shown now.

#include "toolkit/sync.h"
#include "view/groupdata.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QKeyEvent>
#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace dizad::view {

namespace {

// Room kept between the cursor's item and the folder's bottom edge, so the
// type-ahead label does not cover it.
constexpr float kBottomRoom = 50;
// A glide longer than this many folder heights jumps most of the way first:
// gliding through 100,000 rows would take seconds.
constexpr int kGlideJumpScreens = 2;
constexpr int kMargin = TVirtualFolder::TopMargin;

float middleX(const TItemData* Item) {
  return float(Item->Position().x()) + Item->Width() / 2;
}

// The items of the row that holds Index in Group: [First, End).
void rowAround(const TGroupData* Group, int Index, int& First, int& End) {
  const auto rowOf = [Group](int I) { return float(Group->ViewItem(I)->Position().y()); };
  const float y = rowOf(Index);
  First = Index;
  while (First > 0 && rowOf(First - 1) == y) --First;
  End = Index + 1;
  while (End < Group->ViewCount() && rowOf(End) == y) ++End;
}

TItemData* nearestIn(const TGroupData* Group, int First, int End, float X) {
  TItemData* best = nullptr;
  float bestDistance = 0;
  for (int i = First; i < End; ++i) {
    TItemData* item = Group->ViewItem(i);
    const float d = std::abs(middleX(item) - X);
    if (!best || d < bestDistance) {
      best = item;
      bestDistance = d;
    }
  }
  return best;
}

bool isSelected(const TItemData* Item) {
  return Item->idState == isSel || Item->idState == isHotSel;
}

}  // namespace

std::vector<TGroupData*> TVirtualFolder::CursorGroups() const {
  std::vector<TGroupData*> groups;
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    if (group->ViewCount() > 0 && !group->gdCollapsed && GroupShown(group)) groups.push_back(group);
  }
  return groups;
}

QRectF TVirtualFolder::ContentRect(const TItemData* Item) const {
  if (!Item || !Item->idGroup) return QRectF();
  const QPointF group = Item->idGroup->Position();
  return Item->BoundsRect().translated(group.x(), group.y() + vfScrollPos);
}

TItemData* TVirtualFolder::RowNeighbour(TItemData* From, bool Down) const {
  const std::vector<TGroupData*> groups = CursorGroups();
  TGroupData* group = From->idGroup;
  const auto at = std::find(groups.begin(), groups.end(), group);
  if (at == groups.end()) return nullptr;
  const int index = group->ViewIndexOf(From);
  if (index < 0) return nullptr;
  const float x = middleX(From);
  int first = 0, end = 0;
  rowAround(group, index, first, end);
  if (Down && end < group->ViewCount()) {
    int nextFirst = 0, nextEnd = 0;
    rowAround(group, end, nextFirst, nextEnd);
    return nearestIn(group, nextFirst, nextEnd, x);
  }
  if (!Down && first > 0) {
    int prevFirst = 0, prevEnd = 0;
    rowAround(group, first - 1, prevFirst, prevEnd);
    return nearestIn(group, prevFirst, prevEnd, x);
  }
  // Into the neighbouring group: its first row going down, its last going up.
  if (Down && at + 1 != groups.end()) {
    TGroupData* next = *(at + 1);
    rowAround(next, 0, first, end);
    return nearestIn(next, first, end, x);
  }
  if (!Down && at != groups.begin()) {
    TGroupData* prev = *(at - 1);
    rowAround(prev, prev->ViewCount() - 1, first, end);
    return nearestIn(prev, first, end, x);
  }
  return nullptr;
}

TItemData* TVirtualFolder::CursorTarget(TItemData* From, TCursorMove Move) const {
  const std::vector<TGroupData*> groups = CursorGroups();
  if (groups.empty()) return nullptr;
  TItemData* const first = groups.front()->ViewItem(0);
  TItemData* const last = groups.back()->ViewItem(groups.back()->ViewCount() - 1);
  if (Move == TCursorMove::Home) return first;
  if (Move == TCursorMove::End) return last;
  // A cursor in a group that was collapsed since, or on an item a filter
  // left out, counts as none.
  const auto at = From ? std::find(groups.begin(), groups.end(), From->idGroup) : groups.end();
  const int index = at == groups.end() ? -1 : (*at)->ViewIndexOf(From);
  if (index < 0) {
    for (TGroupData* group : groups)
      for (int i = 0; i < group->ViewCount(); ++i)
        if (isSelected(group->ViewItem(i))) return group->ViewItem(i);
    return first;
  }
  TGroupData* group = *at;
  switch (Move) {
    case TCursorMove::Left:
      if (index > 0) return group->ViewItem(index - 1);
      if (at == groups.begin()) return nullptr;
      return (*(at - 1))->ViewItem((*(at - 1))->ViewCount() - 1);
    case TCursorMove::Right:
      if (index + 1 < group->ViewCount()) return group->ViewItem(index + 1);
      return at + 1 == groups.end() ? nullptr : (*(at + 1))->ViewItem(0);
    case TCursorMove::Up:
      return RowNeighbour(From, false);
    case TCursorMove::Down:
      return RowNeighbour(From, true);
    case TCursorMove::PageUp:
    case TCursorMove::PageDown: {
      // Row by row, as far as a folder's height reaches (at least one row).
      const bool down = Move == TCursorMove::PageDown;
      const float page = std::max(1.0f, Height() - kBottomRoom);
      const float start = float(ContentRect(From).top());
      TItemData* reached = From;
      while (TItemData* next = RowNeighbour(reached, down)) {
        const float moved = std::abs(float(ContentRect(next).top()) - start);
        if (reached != From && moved > page) break;
        reached = next;
      }
      // At the folder's end a page goes to the very first or last item.
      if (reached == From) return down ? last : first;
      return reached;
    }
    default:
      return nullptr;
  }
}

void TVirtualFolder::SetSelected(TItemData* Item, bool Selected) {
  const bool hot = Item->idState == isHot || Item->idState == isHotSel;
  const TItemSate want = Selected ? (hot ? isHotSel : isSel) : (hot ? isHot : isNormal);
  if (Item->idState != want) Item->SetState(want);
}

void TVirtualFolder::SelectRange(TItemData* From, TItemData* To) {
  const std::vector<TGroupData*> groups = CursorGroups();
  // An anchor whose group was collapsed since marks no end: the range would
  // run from the cursor to the folder's end.
  if (std::find(groups.begin(), groups.end(), From->idGroup) == groups.end()) From = To;
  std::unordered_set<TItemData*> range;
  bool inside = false;
  for (TGroupData* group : groups) {
    for (int i = 0; i < group->ViewCount(); ++i) {
      TItemData* item = group->ViewItem(i);
      const bool edge = item == From || item == To;
      if (edge || inside) range.insert(item);
      if (edge && (From != To)) inside = !inside;
    }
  }
  const std::vector<TItemData*> marked(vfMarked.begin(), vfMarked.end());
  for (TItemData* item : marked)
    if (!range.count(item)) SetSelected(item, false);
  for (TItemData* item : range) SetSelected(item, true);
}

void TVirtualFolder::SelectAll() {
  // What the user sees: not the hidden files' group while it is not shown,
  // nor what a filter leaves out.
  for (int i = 0; i < vfGroups.Count(); ++i) {
    const auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    if (!GroupShown(group)) continue;
    for (int k = 0; k < group->ViewCount(); ++k) SetSelected(group->ViewItem(k), true);
  }
}

void TVirtualFolder::RepaintItem(TItemData* Item) {
  // The focus ring lies outside the item.
  if (Item && Item->IsShowing()) Item->InvalidateRect(Item->FocusRect());
}

void TVirtualFolder::MoveCursor(TCursorMove Move, Qt::KeyboardModifiers Modifiers) {
  // Positions must be those of what is about to be shown.
  if (vfArrangePosted) Arrange();
  TItemData* target = CursorTarget(vfFocused, Move);
  if (!target) return;
  if (Modifiers & Qt::ShiftModifier) {
    if (!vfAnchor) vfAnchor = vfFocused ? vfFocused : target;
    SelectRange(vfAnchor, target);
  } else if (Modifiers & Qt::ControlModifier) {
    vfAnchor = target;
  } else {
    const std::vector<TItemData*> marked(vfMarked.begin(), vfMarked.end());
    for (TItemData* item : marked)
      if (item != target) SetSelected(item, false);
    SetSelected(target, true);
    vfAnchor = target;
  }
  SetFocused(target);
}

void TVirtualFolder::SetFocused(TItemData* Item, bool FromKeys) {
  if (Item != vfFocused || FromKeys != vfCursorShown) {
    TItemData* old = vfFocused;
    vfFocused = Item;
    vfCursorShown = FromKeys;
    RepaintItem(old);
    RepaintItem(Item);
  }
  if (!FromKeys || !Item || !Item->idGroup) return;
  // Into view: a group's first row brings its header along.
  const QRectF rect = ContentRect(Item);
  const int at = GlideTarget();
  const float height = Height();
  float top = float(rect.top());
  if (Item->idGroup->ViewCount() > 0 &&
      Item->Position().y() == Item->idGroup->ViewItem(0)->Position().y())
    top = float(Item->idGroup->Position().y()) + float(vfScrollPos);
  if (top - kMargin < at)
    GlideTo(int(std::floor(top)) - kMargin);
  else if (rect.bottom() + kBottomRoom > at + height)
    GlideTo(int(std::ceil(rect.bottom() + kBottomRoom - height)));
}

int TVirtualFolder::GlideTarget() const {
  if (!vfScrolling) return vfScrollPos;
  return vfScrollPos + (vfScrollDir < 0 ? vfGlideLeft : -vfGlideLeft);
}

void TVirtualFolder::GlideTo(int ScrollPos) {
  if (vfScrollMax <= 0) return;
  const int target = std::clamp(ScrollPos, vfScrollMin, std::max(vfScrollMin, vfScrollMax));
  const int height = std::max(1, int(Height()));
  if (std::abs(target - vfScrollPos) > kGlideJumpScreens * height) {
    // Far away: jump to a screen before the target, glide the rest.
    vfScrollPos = target > vfScrollPos ? target - height : target + height;
    Arrange();
    Repaint();
  }
  const int delta = target - vfScrollPos;
  if (delta == 0) {
    StopGlide();
    return;
  }
  vfScrollDir = delta > 0 ? -1 : 1;
  vfGlideLeft = std::abs(delta);
  if (vfScrolling) return;  // the running glide takes the new way on its next frame
  StartGlide();
}

bool TVirtualFolder::OpenFocused() {
  if (!vfFocused) return false;
  // What a double click does: a folder or drive is gone to, a file handed
  // to its application (never run).
  vfFocused->MouseDouble(controls::TMouseButton::Left, toolkit::ssDouble, 0, 0);
  return true;
}

void TVirtualFolder::MakeNameKeys() {
  vfNameKeys.clear();
  for (int i = 0; i < vfGroups.Count(); ++i) {
    auto* group = static_cast<TGroupData*>(vfGroups.GetControl(i));
    for (const TItemPointer& p : group->gdPointers)
      vfNameKeys.push_back({p.ItemData, group, foldedHead(p.ItemData->Caption())});
  }
}

TItemData* TVirtualFolder::TypeAheadTarget(const QString& Prefix, bool Cycling) const {
  // Cycling starts after the cursor and wraps; a new prefix from the top.
  const TItemData* after = Cycling ? vfFocused : nullptr;
  TItemData* firstMatch = nullptr;
  bool passed = after == nullptr;
  // Looks at one item; true when it is the answer.
  const auto visit = [&](TItemData* Item, const auto& Matches) {
    if (Item == after) {
      passed = true;
      return false;
    }
    if (!Matches(Item)) return false;
    if (passed) return true;
    if (!firstMatch) firstMatch = Item;
    return false;
  };
  if (vfNameKeys.empty()) {
    // No index yet: the names themselves (a first key usually stops early).
    const auto matches = [&Prefix](const TItemData* Item) {
      return startsWithFolded(Item->Caption(), Prefix);
    };
    for (TGroupData* group : CursorGroups())
      for (int i = 0; i < group->ViewCount(); ++i)
        if (visit(group->ViewItem(i), matches)) return group->ViewItem(i);
  } else {
    const quint64 head = foldedHead(Prefix);
    const quint64 mask = headMask(int(Prefix.size()));
    const bool longer = Prefix.size() > HeadUnits;
    const TGroupData* group = nullptr;
    bool shown = false;
    const TNameKey* key = nullptr;
    const auto matches = [&](const TItemData* Item) {
      return (key->Head & mask) == head && (!longer || startsWithFolded(Item->Caption(), Prefix));
    };
    for (const TNameKey& k : vfNameKeys) {
      if (k.Group != group) {
        group = k.Group;
        shown = !group->gdCollapsed && GroupShown(group);
      }
      if (!shown || !group->InView(k.Item)) continue;
      key = &k;
      if (visit(k.Item, matches)) return k.Item;
    }
  }
  if (firstMatch) return firstMatch;
  return after && startsWithFolded(after->Caption(), Prefix) ? const_cast<TItemData*>(after)
                                                             : nullptr;
}

bool TVirtualFolder::KeyDown(int Key, Qt::KeyboardModifiers Modifiers, const QString& Text) {
  const Qt::KeyboardModifiers mods = Modifiers & ~Qt::KeypadModifier;
  const bool plainOrSelecting = !(mods & ~(Qt::ShiftModifier | Qt::ControlModifier));
  TCursorMove move{};
  bool moves = true;
  switch (Key) {
    case Qt::Key_Left:
      move = TCursorMove::Left;
      break;
    case Qt::Key_Right:
      move = TCursorMove::Right;
      break;
    case Qt::Key_Up:
      move = TCursorMove::Up;
      break;
    case Qt::Key_Down:
      move = TCursorMove::Down;
      break;
    case Qt::Key_Home:
      move = TCursorMove::Home;
      break;
    case Qt::Key_End:
      move = TCursorMove::End;
      break;
    case Qt::Key_PageUp:
      move = TCursorMove::PageUp;
      break;
    case Qt::Key_PageDown:
      move = TCursorMove::PageDown;
      break;
    default:
      moves = false;
  }
  if (moves) {
    if (!plainOrSelecting) return false;
    vfTypeAhead.Reset();
    MoveCursor(move, mods);
    return true;
  }
  if ((Key == Qt::Key_Return || Key == Qt::Key_Enter) && mods == Qt::NoModifier) {
    vfTypeAhead.Reset();
    return OpenFocused();
  }
  if (Key == Qt::Key_Space && mods == Qt::ControlModifier) {
    if (!vfFocused) {
      MoveCursor(TCursorMove::Home, Qt::ControlModifier);
      if (!vfFocused) return false;
    }
    SetSelected(vfFocused, !isSelected(vfFocused));
    vfAnchor = vfFocused;
    return true;
  }
  if (Key == Qt::Key_A && mods == Qt::ControlModifier) {
    SelectAll();
    return true;
  }
  if (Key == Qt::Key_Escape && mods == Qt::NoModifier) {
    const bool had = SelCount() > 0 || vfTypeAhead.Active();
    vfTypeAhead.Reset();
    DeselectAll();
    return had;
  }
  // Type-ahead: printable text without Ctrl, Alt or Meta; a space only
  // inside a prefix (a name with a space in it).
  if (Text.isEmpty() || (mods & ~Qt::ShiftModifier)) return false;
  if (!std::all_of(Text.cbegin(), Text.cend(), [](QChar c) { return c.isPrint(); })) return false;
  if (Text == QStringLiteral(" ") && !vfTypeAhead.Active()) return false;
  if (vfArrangePosted) Arrange();
  bool cycling = false;
  const QString prefix = vfTypeAhead.Feed(Text, cycling);
  TItemData* target = TypeAheadTarget(prefix, cycling);
  // The index for the keys that follow is made after this key's frame.
  if (vfNameKeys.empty() && !vfNameKeysPosted) {
    vfNameKeysPosted = true;
    toolkit::Queue([this, alive = AliveToken()] {
      if (!*alive) return;
      vfNameKeysPosted = false;
      if (vfNameKeys.empty()) MakeNameKeys();
    });
  }
  if (target) {
    const std::vector<TItemData*> marked(vfMarked.begin(), vfMarked.end());
    for (TItemData* item : marked)
      if (item != target) SetSelected(item, false);
    SetSelected(target, true);
    vfAnchor = target;
    SetFocused(target);
  }
  return true;
}

void TVirtualFolder::CursorLeaving(const std::vector<TItemData*>& Items, TGroupData* Group,
                                   int Index) {
  const std::unordered_set<const TItemData*> gone(Items.begin(), Items.end());
  if (vfFocused && gone.count(vfFocused)) {
    // The item that takes its place in the group; none when the group
    // emptied (the next move starts over).
    TItemData* next = nullptr;
    if (Group && Index >= 0 && !Group->gdPointers.empty())
      next = Group->gdPointers[size_t(std::min(Index, Group->ItemsCount() - 1))].ItemData;
    vfFocused = next;
    RepaintItem(next);
  }
  if (vfAnchor && gone.count(vfAnchor)) vfAnchor = vfFocused;
}

}  // namespace dizad::view
