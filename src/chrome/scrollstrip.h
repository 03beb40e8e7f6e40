#pragma once
// TSmartScroll: the scroll strip at the right edge of the folder area. It has
// no position of its own: it shows and sets the active folder's scroll
// position. Collapsed it is a 32-wide strip with a thumb; when the pointer
// enters it, it widens to the left (its right edge, and so its track, stays
// where it was) and lists the active folder's shown groups as entries. Moving
// the pointer along the track sets the folder's position, the wheel steps from
// group to group, a click on an entry brings its group to the top.
//
// It follows the explorer's events: a scroll change moves the thumb, a change
// of the shown groups (or of the active folder) rebuilds or drops the entries,
// so an entry never names a group that went.
//
// Pointer moves set the folder's position at once but lay the folder out at
// most once per frame: a fast pointer over a folder of 100,000 entries costs
// one layout per frame, not one per move.
//
// TScrollGroup: one entry of the widened strip: its group's caption and an
// icon. It holds its group weakly. Presses reach it through the strip (its own
// hit test is off).
//
// Ownership: the strip owns its entries (its children); the explorer's tree
// owns the strip. GUI thread only.
//
// Field prefixes: ss (strip), sg (entry).

#include "controls/smartctrl.h"
#include "toolkit/signal.h"
#include "toolkit/textlayout.h"
#include "toolkit/timer.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <memory>
#include <vector>

namespace dizad::controls {
class TSmartEdit;
}  // namespace dizad::controls

namespace dizad::view {
class TExplorer;
class TGroupData;
class TVirtualFolder;
}  // namespace dizad::view

namespace dizad::chrome {

// The folder's position follows the pointer over the strip's track without a
// button held. Fixed for the run.
constexpr bool ScrollFollowsPointer = true;

class TScrollGroup : public controls::TSmartCtrl {
 public:
  TScrollGroup();

  // The folder's group this entry names; reads null once the group is gone.
  toolkit::TControlRef<view::TGroupData> sgGroup;
  // The caption as drawn: the group's caption, elided to the entry's width.
  toolkit::TTextLayout sgCaption;

  void SetCaption(const QString& Text);
  QString Caption() const { return sgFullCaption; }

  // Hot (the pointer over it, as the strip tells) draws the lighter look.
  void Paint(controls::TCanvas& canvas) override;

 protected:
  void Resize() override;

 private:
  void ElideCaption();
  QString sgFullCaption = QStringLiteral("Files");
};

class TSmartScroll : public controls::TSmartCtrl {
 public:
  // Follows Explorer's active folder; Explorer must outlive the strip (its
  // tree owns the strip once it is handed over with SetScrollBar).
  explicit TSmartScroll(view::TExplorer* Explorer);
  ~TSmartScroll() override;

  static constexpr float CollapsedWidth = 32;
  static constexpr float ExpandedWidth = 250;
  static constexpr float EntryPitch = 50;
  static constexpr float EntryTop = 20;
  static constexpr float EntryHeight = 25;

  bool ssExpanded = false;
  // True once a thumb position was computed for a folder that scrolls.
  bool ssDrawButton = false;
  QRectF ssPanRect;     // the thumb, local
  QRectF ssScrollArea;  // the track along which the thumb's centre moves, local
  int ssPanWidth = 0;
  int ssPanHeight = 0;
  int ssAreaOffset = 0;
  // Index of the entry the wheel or a click reached last (-1: none since the
  // entries were made). It counts only while the folder is still where that
  // left it; otherwise the wheel starts from the group at the top.
  int ssCurrentGroup = -1;

  // The entries in the folder's group order (children of the strip).
  const std::vector<TScrollGroup*>& Entries() const { return ssGroupList; }

  // Offset along a track of HeightMax for CurrPos of ValueMax (CurrPos when
  // ValueMax <= 0).
  static float PosToPixels(float CurrPos, float ValueMax, float HeightMax);
  // Position of ValueMax for an offset CurrPos along a track of ScrollH.
  static float PixelsToPos(float ScrollH, float CurrPos, float MaxValue);

  // Recomputes the track and the thumb from the active folder.
  void UpdateScroll();
  void Expanded(bool Value);
  // Widens the strip and lists the groups though the pointer is elsewhere (a
  // button of the tab bar asks). It narrows again once the pointer has been
  // over it and left, on a press anywhere else in the window, or on Escape.
  void Expand(controls::TControl* Sender);
  void PopulateGroups();
  void ArrangeGroups();
  void GroupsVisible(bool Value);
  // The search field at the top of the widened strip (Ctrl+F, the tab
  // bar's search button): widens the strip, shows the field and gives it
  // the focus. Typing filters the shown folder; Enter opens a search tab
  // on the text; Escape clears the field and narrows the strip. The strip
  // stays wide while the field has the focus or text.
  void ShowSearch();
  controls::TSmartEdit* SearchField() const { return ssSearch; }
  bool SearchShown() const { return ssSearchShown; }
  static constexpr float SearchTop = 12;
  static constexpr float SearchHeight = 30;

  // Brings the group of entry Index to the top of the folder.
  void ScrollToEntry(int Index);
  // Lays the folder out now if pointer moves changed its position since its
  // last layout (the frame timer does this on its own).
  void FlushScroll();

  void Paint(controls::TCanvas& canvas) override;
  void MouseEnter(controls::TControl* Sender) override;
  void MouseLeave(controls::TControl* Sender) override;
  void MouseMove(controls::TShiftState Shift, float X, float Y) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  void MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
               float Y) override;
  void MouseWheel(controls::TShiftState Shift, int WheelDelta, bool& Handled) override;

 protected:
  void Resize() override;

 private:
  view::TVirtualFolder* ActiveFolder() const;
  // Drops every entry (freed once no handler runs, so an entry may be dropped
  // from a handler it started).
  void ClearEntries();
  void GroupsChanged();
  void SetHotEntry(TScrollGroup* Entry);
  TScrollGroup* EntryAt(float X, float Y) const;
  bool OnTrack(float X) const;
  // The shown group at the top of the folder (-1 when none).
  int GroupAtTop(view::TVirtualFolder* Folder, bool& PartlyAbove) const;
  void WheelStep(int Direction);

  // Clears the field (and the filter) and narrows the strip.
  void CancelSearch();
  // Whether the field keeps the strip wide (focus or text).
  bool SearchHolds() const;
  void PlaceSearch();
  controls::TSmartEdit* ssSearch = nullptr;  // child, owned by the tree
  bool ssSearchShown = false;
  std::unique_ptr<QObject> ssSearchKeys;  // Escape in the field

  view::TExplorer* const ssExplorer;
  toolkit::TConnections ssLinks;
  std::vector<TScrollGroup*> ssGroupList;
  toolkit::TControlRef<TScrollGroup> ssHotEntry;
  // The folder whose position the pointer set and whose layout waits for the
  // next frame.
  toolkit::TControlRef<view::TVirtualFolder> ssPendingFolder;
  bool ssPending = false;
  toolkit::TTimer ssFrameTimer;
  // A press on the track drags the thumb even when the pointer strays off it.
  bool ssDragging = false;
  // Wheel deltas below a notch (touchpads) add up here.
  int ssWheelRest = 0;
  // While a button keeps the strip wide: watches the window for a press
  // elsewhere or Escape. Installed on the host window, removed on narrowing.
  std::unique_ptr<QObject> ssOutsideWatch;
  QPointer<QObject> ssWatchedWindow;
  void WatchOutside(bool Value);
  // The folder and position the wheel left (see ssCurrentGroup).
  toolkit::TControlRef<view::TVirtualFolder> ssWheelFolder;
  int ssWheelPos = 0;
};

}  // namespace dizad::chrome
