#include "chrome/scrollstrip.h"

#include "controls/skindraw.h"
#include "controls/smartedit.h"
#include "toolkit/host.h"
#include "toolkit/rounding.h"
#include "view/explorer.h"
#include "view/groupdata.h"
#include "view/virtualfolder.h"

#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <algorithm>
#include <cmath>
#include <functional>

namespace dizad::chrome {

namespace {

const QString skinGroup = QStringLiteral("SmartScroll");

// The folder puts a group this far below its top when it brings the group to
// the top (its layout's top margin).
constexpr float folderTopMargin = view::TVirtualFolder::TopMargin;
// One wheel notch.
constexpr int notch = 120;
// Pointer moves lay the folder out at most this often (ms): one frame.
constexpr int frameMs = 16;

QFont captionFont() {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(16);  // 12 points
  font.setBold(true);
  return font;
}

// Tells its owner of a press in the window (in the window's logical
// coordinates) and of Escape; lets every event through.
class TOutsideWatch : public QObject {
 public:
  std::function<void(const QPointF&)> OnPress;
  std::function<void()> OnEscape;

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::MouseButtonPress && OnPress)
      OnPress(static_cast<QMouseEvent*>(Event)->position());
    else if (Event->type() == QEvent::KeyPress && OnEscape &&
             static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape)
      OnEscape();
    return false;
  }
};

}  // namespace

// --- TScrollGroup ---------------------------------------------------------------------

TScrollGroup::TScrollGroup() {
  sgCaption.TopLeft = QPointF(32, 0);
  sgCaption.Font = captionFont();
  sgCaption.Color = 0xFFFFFFFF;
  sgCaption.VerticalAlign = toolkit::TTextAlign::Center;
  sgCaption.Text = QStringLiteral("Files");
  sgCaption.MaxSize = QSizeF(200, 25);
  // Presses come through the strip, which knows which entry lies where.
  SetHitTest(false);
}

void TScrollGroup::SetCaption(const QString& Text) {
  sgFullCaption = Text;
  ElideCaption();
  Repaint();
}

void TScrollGroup::ElideCaption() {
  // A long caption ends in an ellipsis instead of running under the track.
  const QFontMetricsF metrics(sgCaption.Font);
  sgCaption.Text =
      metrics.elidedText(sgFullCaption, Qt::ElideRight, std::max(0.0, sgCaption.MaxSize.width()));
}

void TScrollGroup::Resize() {
  TSmartCtrl::Resize();
  sgCaption.MaxSize = QSizeF(std::max(0.0f, Width() - 32), Height());
  ElideCaption();
}

void TScrollGroup::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, skinGroup,
                     scState == controls::scHot ? QStringLiteral("SmartScroll.Group.Hot")
                                                : QStringLiteral("SmartScroll.Pan.Normal"),
                     LocalRect());
  // The group's own header icon tells the entries apart at a glance; the
  // skin's plain group glyph stands in for a group that went.
  const QRectF icon(5, 4, 16, 16);
  const view::TGroupData* group = sgGroup.get();
  if (group && !group->gdDriveIconID.isEmpty())
    controls::drawSkin(canvas, group->gdDriveIconGroup, group->gdDriveIconID, icon);
  else if (group && !group->gdIconID.isEmpty())
    controls::drawSkin(canvas, group->gdIconID, icon);
  else
    controls::drawSkin(canvas, QStringLiteral("Items"), QStringLiteral("smallgrpfiles"), icon);
  sgCaption.RenderLayout(canvas);
}

// --- TSmartScroll ---------------------------------------------------------------------

TSmartScroll::TSmartScroll(view::TExplorer* Explorer) : ssExplorer(Explorer) {
  SetWidth(CollapsedWidth);
  ssFrameTimer.SetInterval(frameMs);
  ssFrameTimer.OnTimer = [this] {
    if (ssPending)
      FlushScroll();
    else
      ssFrameTimer.SetEnabled(false);
  };
  ssSearch = new controls::TSmartEdit;
  ssSearch->SetParent(this);
  ssSearch->SetVisible(false);
  ssSearch->seInactiveText.Text = QStringLiteral("Filter, Enter searches below");
  // The typed text starts where the prompt does, clear of the field's edge.
  ssSearch->OnWidgetMade = [](QLineEdit* Line) { Line->setTextMargins(8, 0, 8, 0); };
  ssSearch->OnChange = [this](toolkit::TEditField* Field) {
    if (ssExplorer) ssExplorer->SetFilter(Field->Text());
  };
  ssSearch->OnReturn = [this](toolkit::TEditField* Field) {
    const QString text = Field->Text();
    if (text.trimmed().isEmpty() || !ssExplorer) return;
    // The new tab shows the results; the field has done its work.
    if (ssExplorer->SearchTab(text)) CancelSearch();
  };
  if (!ssExplorer) return;
  // A tab switch or a navigation clears the filter: the field follows.
  ssLinks.push_back(ssExplorer->OnFilterChanged.Connect([this](const QString& Text) {
    if (ssSearch->Text() != Text) ssSearch->SetText(Text);
    if (Text.isEmpty() && ssSearchShown && !SearchHolds() && !IsMouseOver()) Expanded(false);
  }));
  ssLinks.push_back(ssExplorer->OnScrollChanged.Connect([this] { UpdateScroll(); }));
  ssLinks.push_back(ssExplorer->OnGroupsChanged.Connect([this] { GroupsChanged(); }));
  // A tab switch or a navigation shows another folder: its thumb at once,
  // even before the folder has laid out anything.
  ssLinks.push_back(ssExplorer->OnPathShown.Connect([this](const QString&) { UpdateScroll(); }));
  ssLinks.push_back(
      ssExplorer->OnTabActivated.Connect([this](view::TDataHolder*) { UpdateScroll(); }));
}

TSmartScroll::~TSmartScroll() {
  WatchOutside(false);
  ssSearchKeys.reset();
  ssFrameTimer.SetEnabled(false);
  ssFrameTimer.OnTimer = nullptr;
  ssLinks.clear();
}

view::TVirtualFolder* TSmartScroll::ActiveFolder() const {
  return ssExplorer ? ssExplorer->ActiveFolder() : nullptr;
}

float TSmartScroll::PosToPixels(float CurrPos, float ValueMax, float HeightMax) {
  if (ValueMax <= 0) return CurrPos;
  return std::abs(CurrPos) * 100 / ValueMax * (HeightMax * 0.01f);
}

float TSmartScroll::PixelsToPos(float ScrollH, float CurrPos, float MaxValue) {
  // A window so low that the track has no length has no position to give.
  if (ScrollH <= 0) return 0;
  return CurrPos * 100 / ScrollH * (MaxValue / 100);
}

void TSmartScroll::UpdateScroll() {
  ssPanWidth = 27;
  ssPanHeight = 20;
  ssAreaOffset = 10;
  const float W = Width(), H = Height();
  const float inset = float(ssPanHeight) / 2 + float(ssAreaOffset);
  ssScrollArea = QRectF(QPointF(W - CollapsedWidth, inset), QPointF(W, H - inset));
  view::TVirtualFolder* folder = ActiveFolder();
  // Nothing to scroll: no thumb, rather than one left where another folder
  // had it.
  if (!folder || folder->vfScrollMax <= 0) {
    if (ssDrawButton) {
      ssDrawButton = false;
      Repaint();
    }
    return;
  }
  ssDrawButton = true;
  const float P = PosToPixels(float(folder->vfScrollPos), float(folder->vfScrollMax),
                              float(ssScrollArea.height()));
  ssPanRect = QRectF(ssScrollArea.left() + 2, P + ssScrollArea.top() - float(ssPanHeight) / 2,
                     ssPanWidth, ssPanHeight);
  Repaint();
}

void TSmartScroll::Expanded(bool Value) {
  const bool changed = Value != ssExpanded;
  ssExpanded = Value;
  const float width = Value ? ExpandedWidth : CollapsedWidth;
  // Widens to the left: the right edge, and with it the track under the
  // pointer, stays where it was.
  const float right = Parent() ? Parent()->Width() : float(Position().x()) + Width();
  SetBounds(right - width, float(Position().y()), width, Height());
  if (Value) {
    PopulateGroups();
    GroupsVisible(true);
  } else {
    WatchOutside(false);
    SetHotEntry(nullptr);
    GroupsVisible(false);
    ssSearchShown = false;
    ssSearch->SetVisible(false);
    if (ssExplorer) ssExplorer->PrepareFilter(false);
  }
  PlaceSearch();
  if (changed) Repaint();
}

namespace {

// Escape in the search field.
class TEscapeWatch : public QObject {
 public:
  explicit TEscapeWatch(std::function<void()> OnEscape) : ewOnEscape(std::move(OnEscape)) {}

 protected:
  bool eventFilter(QObject*, QEvent* Event) override {
    if (Event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(Event)->key() == Qt::Key_Escape) {
      ewOnEscape();
      return true;
    }
    return false;
  }

 private:
  std::function<void()> ewOnEscape;
};

}  // namespace

void TSmartScroll::ShowSearch() {
  ssSearchShown = true;
  if (ssExplorer) ssExplorer->PrepareFilter(true);
  Expand(nullptr);
  PlaceSearch();
  ArrangeGroups();
  ssSearch->SetVisible(true);
  ssSearch->SyncWidget();
  if (!ssSearchKeys && ssSearch->LineEdit()) {
    ssSearchKeys = std::make_unique<TEscapeWatch>([this] { CancelSearch(); });
    ssSearch->LineEdit()->installEventFilter(ssSearchKeys.get());
  }
  ssSearch->SetFocus();
  ssSearch->SelectAll();
  Repaint();
}

void TSmartScroll::CancelSearch() {
  ssSearch->SetText(QString());
  if (ssExplorer) ssExplorer->SetFilter(QString());
  ssSearchShown = false;
  ssSearch->SetVisible(false);
  if (ssExplorer) ssExplorer->PrepareFilter(false);
  // The folder takes the keys again.
  if (QWidget* host = Host()) host->setFocus();
  Expanded(false);
}

bool TSmartScroll::SearchHolds() const {
  return ssSearchShown && (ssSearch->IsFocused() || !ssSearch->Text().isEmpty());
}

void TSmartScroll::PlaceSearch() {
  const float width = std::max(0.0f, Width() - CollapsedWidth - 20);
  ssSearch->SetBounds(10, SearchTop, width, SearchHeight);
  ssSearch->SetVisible(ssExpanded && ssSearchShown);
}

void TSmartScroll::Expand(controls::TControl*) {
  Expanded(true);
  // The pointer is not over the strip, so no leave will narrow it: a press
  // elsewhere or Escape does.
  if (!IsMouseOver()) WatchOutside(true);
}

void TSmartScroll::WatchOutside(bool Value) {
  if (ssWatchedWindow) ssWatchedWindow->removeEventFilter(ssOutsideWatch.get());
  ssWatchedWindow = nullptr;
  ssOutsideWatch.reset();
  QWidget* window = Value ? Host() : nullptr;
  if (!window) return;
  auto watch = std::make_unique<TOutsideWatch>();
  watch->OnPress = [this](const QPointF& At) {
    // A search typed in the field keeps the strip open.
    if (!LocalToAbsolute(LocalRect()).contains(At) &&
        !(ssSearchShown && !ssSearch->Text().isEmpty()))
      Expanded(false);
  };
  watch->OnEscape = [this] {
    if (ssSearchShown)
      CancelSearch();
    else
      Expanded(false);
  };
  window->installEventFilter(watch.get());
  ssWatchedWindow = window;
  ssOutsideWatch = std::move(watch);
}

void TSmartScroll::ClearEntries() {
  SetHotEntry(nullptr);
  for (TScrollGroup* entry : ssGroupList) entry->Release();
  ssGroupList.clear();
  ssCurrentGroup = -1;
}

void TSmartScroll::PopulateGroups() {
  ClearEntries();
  view::TVirtualFolder* folder = ActiveFolder();
  if (!folder) return;
  // Only the groups the folder shows: an emptied group takes no place in it.
  for (int i = 0; i < folder->vfGroups.Count(); ++i) {
    auto* group = static_cast<view::TGroupData*>(folder->vfGroups.GetControl(i));
    // Groups the filter emptied are not shown either.
    if (group->ViewCount() == 0) continue;
    auto* entry = new TScrollGroup;
    entry->SetParent(this);
    entry->SetCaption(group->gdCaption.Text);
    entry->sgGroup = group;
    entry->SetVisible(ssExpanded);
    ssGroupList.push_back(entry);
  }
  ArrangeGroups();
}

void TSmartScroll::ArrangeGroups() {
  UpdateScroll();
  const float width = std::max(0.0f, Width() - float(ssScrollArea.width()) - 20 - 10);
  // Entries 50 apart while they fit; in a low window closer together, so
  // that none lies out of reach below the strip's end.
  float pitch = EntryPitch;
  const int n = int(ssGroupList.size());
  if (n > 1) {
    const float room = Height() - 2 * EntryTop - EntryHeight;
    if (room < pitch * float(n - 1)) pitch = std::max(EntryHeight + 2, room / float(n - 1));
  }
  // Below the search field while it shows.
  const float top = ssSearchShown ? SearchTop + SearchHeight + 14 : EntryTop;
  if (n > 1 && ssSearchShown) {
    const float room = Height() - top - EntryTop - EntryHeight;
    if (room < pitch * float(n - 1)) pitch = std::max(EntryHeight + 2, room / float(n - 1));
  }
  float y = top;
  for (TScrollGroup* entry : ssGroupList) {
    entry->SetBounds(10, y, width, EntryHeight);
    y += pitch;
  }
}

void TSmartScroll::GroupsVisible(bool Value) {
  for (TScrollGroup* entry : ssGroupList) entry->SetVisible(Value);
}

void TSmartScroll::GroupsChanged() {
  // Entries name groups: whatever the folder did with its groups, the
  // entries are made again from what it shows now (or dropped while
  // collapsed; the next widening makes them).
  if (ssExpanded)
    PopulateGroups();
  else
    ClearEntries();
  UpdateScroll();
}

void TSmartScroll::SetHotEntry(TScrollGroup* Entry) {
  TScrollGroup* old = ssHotEntry.get();
  if (old == Entry) return;
  ssHotEntry = Entry;
  if (old) old->MouseLeave(this);
  if (Entry) Entry->MouseEnter(this);
}

TScrollGroup* TSmartScroll::EntryAt(float X, float Y) const {
  for (TScrollGroup* entry : ssGroupList)
    if (entry->Visible() && PointInControl(entry, X, Y)) return entry;
  return nullptr;
}

bool TSmartScroll::OnTrack(float X) const {
  return X >= ssScrollArea.left() && X <= ssScrollArea.right();
}

void TSmartScroll::ScrollToEntry(int Index) {
  if (Index < 0 || Index >= int(ssGroupList.size()) || !ssExplorer) return;
  view::TVirtualFolder* folder = ActiveFolder();
  view::TGroupData* group = ssGroupList[size_t(Index)]->sgGroup.get();
  if (!folder || !group || group->Parent() != folder) return;
  // The group's place must be the one the folder shows now.
  FlushScroll();
  folder->StopGlide();
  ssExplorer->ScrollTo(float(group->Position().y()));
  ssCurrentGroup = Index;
  ssWheelFolder = folder;
  ssWheelPos = folder->vfScrollPos;
}

void TSmartScroll::FlushScroll() {
  if (!ssPending) return;
  ssPending = false;
  if (view::TVirtualFolder* folder = ssPendingFolder.get()) {
    folder->Arrange();
    folder->Repaint();
  }
  ssPendingFolder = nullptr;
}

int TSmartScroll::GroupAtTop(view::TVirtualFolder* Folder, bool& PartlyAbove) const {
  int current = -1;
  PartlyAbove = false;
  for (size_t i = 0; i < ssGroupList.size(); ++i) {
    view::TGroupData* group = ssGroupList[i]->sgGroup.get();
    if (!group || group->Parent() != Folder) continue;
    const float y = float(group->Position().y());
    if (y > folderTopMargin + 0.5f) break;
    current = int(i);
    PartlyAbove = y < folderTopMargin - 0.5f;
  }
  return current;
}

void TSmartScroll::WheelStep(int Direction) {
  view::TVirtualFolder* folder = ActiveFolder();
  if (!folder || ssGroupList.empty()) return;
  FlushScroll();
  bool partly = false;
  const int atTop = GroupAtTop(folder, partly);
  int target;
  if (Direction > 0) {
    // A group the wheel reached but that could not come to the top (the
    // folder's end) counts as reached, so the next notch goes past it.
    int current = atTop;
    if (ssWheelFolder.get() == folder && folder->vfScrollPos == ssWheelPos)
      current = std::max(current, ssCurrentGroup);
    target = current + 1;
    if (target >= int(ssGroupList.size())) {
      // Past the last group: the end of the folder.
      folder->StopGlide();
      folder->SetScrollPos(folder->vfScrollMax + int(folderTopMargin));
      ssCurrentGroup = int(ssGroupList.size()) - 1;
      ssWheelFolder = folder;
      ssWheelPos = folder->vfScrollPos;
      return;
    }
  } else {
    // Back: to the start of the group at the top when its start has scrolled
    // away, else to the group before it.
    target = partly ? atTop : atTop - 1;
  }
  target = std::clamp(target, 0, int(ssGroupList.size()) - 1);
  ScrollToEntry(target);
}

// --- input ---------------------------------------------------------------------------

void TSmartScroll::MouseEnter(controls::TControl*) {
  Expanded(true);
}

void TSmartScroll::MouseLeave(controls::TControl*) {
  ssDragging = false;
  ssWheelRest = 0;
  if (SearchHolds()) return;
  Expanded(false);
}

void TSmartScroll::MouseMove(controls::TShiftState Shift, float X, float Y) {
  TSmartCtrl::MouseMove(Shift, X, Y);
  SetHotEntry(ssExpanded && !ssDragging ? EntryAt(X, Y) : nullptr);
  view::TVirtualFolder* folder = ActiveFolder();
  if (!folder || folder->vfScrollMax <= 0) return;
  if (ssScrollArea.isEmpty()) UpdateScroll();
  const bool follow =
      ssDragging || ((ScrollFollowsPointer || (Shift & toolkit::ssLeft)) && OnTrack(X));
  if (!follow || ssScrollArea.height() <= 0) return;
  const float y = std::clamp(Y, float(ssScrollArea.top()), float(ssScrollArea.bottom()));
  const int pos = toolkit::roundHalfEven(PixelsToPos(
      float(ssScrollArea.height()), y - float(ssScrollArea.top()), float(folder->vfScrollMax)));
  if (pos == folder->vfScrollPos) return;
  folder->StopGlide();
  // The position is the folder's at once (what it reports, where the thumb
  // goes); its layout follows once per frame.
  folder->vfScrollPos = pos;
  if (ssPendingFolder.get() != folder) FlushScroll();
  ssPendingFolder = folder;
  ssPending = true;
  UpdateScroll();
  if (!ssFrameTimer.Enabled()) {
    FlushScroll();
    ssFrameTimer.SetEnabled(true);
  }
}

void TSmartScroll::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                             float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  if (Button != controls::TMouseButton::Left) return;
  if (OnTrack(X)) ssDragging = true;
  MouseMove(Shift, X, Y);
  if (TScrollGroup* entry = EntryAt(X, Y)) {
    const auto at = std::find(ssGroupList.begin(), ssGroupList.end(), entry);
    ScrollToEntry(int(at - ssGroupList.begin()));
  }
}

void TSmartScroll::MouseUp(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                           float Y) {
  TSmartCtrl::MouseUp(Button, Shift, X, Y);
  if (Button == controls::TMouseButton::Left) ssDragging = false;
  FlushScroll();
}

void TSmartScroll::MouseWheel(controls::TShiftState, int WheelDelta, bool& Handled) {
  Handled = true;
  // A turn the other way starts afresh; fine-grained wheels add up to notches.
  if ((ssWheelRest < 0) != (WheelDelta < 0)) ssWheelRest = 0;
  ssWheelRest += WheelDelta;
  while (std::abs(ssWheelRest) >= notch) {
    // Towards the user (negative) goes down the folder, to the next group.
    const int direction = ssWheelRest < 0 ? 1 : -1;
    ssWheelRest += direction * notch;
    WheelStep(direction);
  }
}

// --- painting and layout ---------------------------------------------------------------

void TSmartScroll::Resize() {
  TSmartCtrl::Resize();
  if (ssSearch) PlaceSearch();
  ArrangeGroups();
}

void TSmartScroll::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, skinGroup,
                     ssExpanded ? QStringLiteral("SmartScroll.Back.Expanded")
                                : QStringLiteral("SmartScroll.Back.Collapsed"),
                     LocalRect());
  if (ssDrawButton)
    controls::drawSkin(canvas, skinGroup, QStringLiteral("SmartScroll.Pan.Normal"), ssPanRect);
}

}  // namespace dizad::chrome
