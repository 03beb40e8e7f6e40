#pragma once
// TDataHolder: one tab of the explorer. It keeps the tab's navigation history
// (fhOrderList, one path per navigation, dhPathIdx the current entry), caches
// the folder view made for each visited path (dhFolderList), shows one of
// them and cross-fades from the previous one when it navigates.
//
// THolderManager: the explorer's child that holds every tab's holder (hmList),
// shows the active one and cross-fades between holders when the active tab
// changes.
//
// History rules:
//  - Going to a path appends an entry after the current one (the forward
//    entries are dropped) unless the path is the current folder's, which is
//    shown again. A path whose folder is cached reuses that folder.
//  - A path for which no folder can be made adds no entry: the tab keeps
//    showing what it showed, and the reason goes to the log.
//  - The cache keeps at most HolderFolderLimit folders; the folder shown
//    longest ago goes first, the shown one never. Entries of a dropped folder
//    stay in the history and make their folder again when they are reached;
//    an entry whose folder can no longer be made is dropped then.
//  - A folder that is left sleeps (its workers pause) and wakes when it is
//    shown again; so does the shown folder of a tab that is switched away
//    from.
//
// Freeing: folders dropped from the cache and holders closed as tabs go
// through the toolkit's deferred freeing (Release), because the request may
// come from inside one of their own handlers (a click on a folder card that
// navigates). Every reference to them here is cleared at once.
//
// Ownership: a holder owns its folders (dhFolderList, and the released ones
// until they are freed); the manager owns its holders (hmList). Folders are
// children of their holder, holders of the manager, all aligned to fill.
//
// Field prefixes: dh / fh (data holder), hm (holder manager). GUI thread only;
// the two fade timers tick on the GUI thread.

#include "controls/smartctrl.h"
#include "toolkit/bitmap.h"
#include "toolkit/signal.h"
#include "toolkit/timer.h"
#include "view/viewtypes.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace dizad::view {

class TVirtualFolder;

// Entries kept in a tab's history; the oldest go first beyond it.
constexpr int HolderHistoryLimit = 500;
// One frame of the cross-fades, in milliseconds.
constexpr int HolderFadeInterval = 16;
// Progress per frame: four frames between folders, five between tabs.
constexpr float HolderFolderFadeStep = 0.25f;
constexpr float HolderTabFadeStep = 0.2f;

// A cross-fade between two panes: the folders of a holder, or the holders of
// the manager. The owner keeps the fade's fields under their own names; the
// fade runs on them: a frame every HolderFadeInterval, the step growing by
// StepSize a frame from 0 to 1, the incoming pane drawn over the outgoing one
// at the step's opacity. Forget drops a pane's picture. GUI thread.
template <typename TPane>
class TCrossFade {
 public:
  struct TFields {
    toolkit::TTimer& Timer;
    bool& Animating;
    float& Step;
    TPane*& From;
    TPane*& To;
  };
  enum TFrame { fmIdle, fmRunning, fmEnded };

  TCrossFade(TFields Fields, float StepSize, std::function<void(TPane*)> Forget)
      : cfFields(Fields), cfStepSize(StepSize), cfForget(std::move(Forget)) {}

  // Fades from From to To. A fade still running goes on from where it was
  // heading: only the picture of a pane it leaves behind is dropped.
  void Start(TPane* From, TPane* To) {
    cfFields.Step = 0;
    if (cfFields.From && cfFields.From != From && cfFields.From != To) cfForget(cfFields.From);
    cfFields.From = From;
    cfFields.To = To;
    cfFields.Animating = true;
    cfFields.Timer.SetEnabled(true);
  }
  // One frame: fmEnded when the step reached 1 (the owner then stops the
  // fade), fmIdle when no fade runs (the timer goes off).
  TFrame Advance() {
    if (!cfFields.Animating) {
      cfFields.Timer.SetEnabled(false);
      return fmIdle;
    }
    cfFields.Step += cfStepSize;
    // Float steps add up to a hair below or above 1.
    if (cfFields.Step >= 1.0f - 1e-4f) {
      cfFields.Step = 1;
      return fmEnded;
    }
    return fmRunning;
  }
  // Ends the fade; the pictures are made afresh for every fade, so none is
  // kept.
  void Stop() {
    cfFields.Timer.SetEnabled(false);
    cfFields.Animating = false;
    for (TPane* pane : {cfFields.From, cfFields.To})
      if (pane) cfForget(pane);
    cfFields.From = cfFields.To = nullptr;
  }
  bool Involves(const TPane* Pane) const {
    return Pane && (cfFields.From == Pane || cfFields.To == Pane);
  }
  // Paints a frame into Rect: the background, the outgoing pane, the
  // incoming one over it. Draw paints one pane's picture at an opacity.
  template <typename TDraw>
  void Paint(controls::TCanvas& Canvas, const QRectF& Rect, quint32 Background,
             TDraw&& Draw) const {
    Canvas.FillRect(Rect, Background);
    if (cfFields.From) Draw(cfFields.From, 1.0f);
    if (cfFields.To) Draw(cfFields.To, cfFields.Step);
  }
  // The panes of a fade are hidden, so alignment passes them by; their
  // pictures must still cover the owner.
  void Fit(float Width, float Height) const {
    for (TPane* pane : {cfFields.From, cfFields.To})
      if (pane && !pane->Visible()) pane->SetBounds(0, 0, Width, Height);
  }

 private:
  TFields cfFields;
  float cfStepSize;
  std::function<void(TPane*)> cfForget;
};

class TDataHolder : public controls::TSmartCtrl {
 public:
  TDataHolder();
  ~TDataHolder() override;

  // --- the design's fields ------------------------------------------------
  QString dhID;  // never set; kept for lookups by id
  // The cached folders, the one shown longest ago first (showing a folder
  // moves it to the end). Owned: dropping an entry frees the folder.
  std::vector<TVirtualFolder*> dhFolderList;
  int dhPathIdx = 0;        // index of the current entry in fhOrderList
  QStringList fhOrderList;  // the history, oldest first
  // The folder shown before the latest navigation; cleared when it goes.
  TVirtualFolder* dhFolderPrev = nullptr;
  // The folder shown now (the current entry's folder); null before the first
  // navigation that worked.
  TVirtualFolder* dhFolder = nullptr;
  bool dhActive = false;  // set by the manager while this is the active tab
  bool dhAnimating = false;
  toolkit::TTimer dhAniTimer;  // the folder fade; HolderFadeInterval, off at rest
  float dhAniStep = 0;         // fade progress, 0 to 1
  // The two folders of a running fade (From may be null: fade from the
  // background); cleared when either goes.
  TVirtualFolder* dhFolderFrom = nullptr;
  TVirtualFolder* dhFolderTo = nullptr;
  // The holder's picture for the manager's fade, at the screen's ratio.
  toolkit::TBitmap dhAniBitmap;
  // Runs the folder fade on the fields above.
  TCrossFade<TVirtualFolder> dhFade;

  // --- events (GUI thread; the explorer connects) ----------------------------
  // Raised after the holder showed a folder as its current one (a
  // navigation, back, forward, re-showing).
  toolkit::TSignal<TDataHolder*> OnFolderShown;
  // An item of one of the holder's folders asked to be opened, or for its
  // menu (passed on from the folder).
  toolkit::TSignal<TItemData*, TActivation> OnItemActivated;
  toolkit::TSignal<TItemData*> OnContextRequested;

  // --- navigation --------------------------------------------------------------
  // Goes to Path; false (and nothing changed) when no folder can be made for it.
  bool Path_GoTo(const QString& Path, bool Animate);
  // Shows VirtualFolder, one of this holder's folders; a folder other than
  // the current one becomes a new history entry. False for a foreign folder.
  bool Path_GoTo(TVirtualFolder* VirtualFolder, bool Animate);
  // Shows the current folder again (and opens it again).
  void Path_GoTo(bool Animate);
  // One step back or forward. Back at the first entry shows the current
  // folder again; forward at the last entry does nothing.
  void Path_GoBack();
  void Path_GoForward();
  // Whether back / forward lead anywhere.
  bool CanGoBack() const;
  bool CanGoForward() const;
  // Goes to the parent of the current folder; the root's parent is the drive
  // overview, which has none.
  void Path_GoUp();

  // --- the folder cache ----------------------------------------------------------
  // The cached folder for Path, or a new one (trimming the cache first);
  // false when no folder kind fits Path (the reason is logged).
  bool Folder_Add(const QString& Path, TVirtualFolder*& VirtualFolder);
  // Takes a folder made by the caller (a search's, which no path names)
  // into the cache, hidden until it is shown (Path_GoTo).
  void Folder_Adopt(TVirtualFolder* VirtualFolder);
  bool Folder_Get(int IDX, TVirtualFolder*& VirtualFolder) const;
  bool Folder_Get(const QString& Path, TVirtualFolder*& VirtualFolder) const;
  // The cached folder of the current history entry.
  bool Folder_Curr(TVirtualFolder*& VirtualFolder) const;
  // Moves the history index one step and returns the folder of the entry
  // reached (made again when it was dropped from the cache); entries whose
  // folder cannot be made are dropped on the way. Null (index unchanged) at
  // the end of the history.
  TVirtualFolder* Folder_Prev();
  TVirtualFolder* Folder_Next();
  bool Folder_Up(TVirtualFolder*& VirtualFolder);
  // Trims the cache to make room for one more folder (never the shown one).
  void Folder_Limit();
  // Frees every cached folder; the tab then shows nothing. The history stays.
  void Folder_Clear();
  // The path of the current history entry (empty when there is none).
  QString CurrentPath() const;
  // The parent a "go up" from Path leads to; empty when there is none.
  static QString ParentPath(const QString& Path);
  // The form under which Path is looked up and recorded: local paths
  // without "." / ".." steps and without a trailing delimiter.
  static QString NormalPath(const QString& Path);

  // --- selection -----------------------------------------------------------------
  void DeselectAll();
  int SelCount() const;

  // --- the fade ------------------------------------------------------------------
  void DoAnimate(TControl* Sender);
  // Renders the holder with its children into dhAniBitmap at Ratio device
  // pixels per unit (0: its window's ratio). The manager's fade passes the
  // ratio of the surface it paints on, so the picture is sharp on it.
  void DrawToAni(qreal Ratio = 0);
  void PaintChildren(controls::TCanvas& canvas) override;

  // --- tab switching (called by the manager) ---------------------------------
  // The tab was switched to / away from: the shown folder wakes or sleeps.
  void HolderShown();
  void HolderHidden();

 protected:
  void Resize() override;

 private:
  // Makes VirtualFolder the shown one: the previous one is left (sleeps), the
  // new one is shown, woken, opened, and faded in when Animate is set.
  void ShowFolder(TVirtualFolder* VirtualFolder, bool Animate);
  void StopFade();
  // The folder for history entry Index, made again when it is not cached.
  TVirtualFolder* EntryFolder(int Index);
  // Removes entry Index (never the current one) and joins neighbours that
  // became equal.
  void DropEntry(int Index);
  // Takes the folder out of the cache and every reference, and frees it once
  // no handler of it runs.
  void ReleaseFolder(TVirtualFolder* VirtualFolder);
  void SleepFolder(TVirtualFolder* VirtualFolder);
  void WakeFolder(TVirtualFolder* VirtualFolder);
  void TouchFolder(TVirtualFolder* VirtualFolder);
  void AppendEntry(const QString& Path);
  // One of the holder's folders was renamed to To: the history and, when it
  // is on view, the view follow.
  void FolderMoved(TVirtualFolder* VirtualFolder, const QString& To);

  // Folders that were put to sleep and not woken since. GUI thread only.
  std::vector<TVirtualFolder*> dhSleeping;
  // The folder shown while the tab was in the background and not opened
  // since: it is listed when the tab is shown. Cleared before the folder
  // goes. GUI thread only.
  TVirtualFolder* dhUnopened = nullptr;
  // The connections to the folders' events. GUI thread only.
  toolkit::TConnections dhFolderLinks;
};

class THolderManager : public controls::TSmartCtrl {
 public:
  THolderManager();
  ~THolderManager() override;

  // --- the design's fields ------------------------------------------------
  TDataHolder* hmActive = nullptr;  // not owned; cleared before it goes
  controls::TControlList hmList;    // owns the holders, in tab order
  bool hmAnimating = false;
  toolkit::TTimer hmAniTimer;  // the tab fade; HolderFadeInterval, off at rest
  float hmAniStep = 0;
  // The two holders of a running fade; cleared before either goes.
  TDataHolder* hmHolderFrom = nullptr;
  TDataHolder* hmHolderTo = nullptr;
  // Runs the tab fade on the fields above.
  TCrossFade<TDataHolder> hmFade;

  // Appends the holder (the manager owns it from now on) as a hidden child.
  void HolderAdd(TDataHolder* DataHolder);
  // The holder at IDX, null outside the list.
  TDataHolder* HolderGet(int IDX) const;
  int HolderCount() const { return hmList.Count(); }
  int HolderIndex(const TDataHolder* DataHolder) const { return hmList.IndexOf(DataHolder); }
  // Shows DataHolder as the active tab (cross-fading with Animate); the tab
  // left sleeps its folder, the tab shown wakes its own.
  void HolderActivate(TDataHolder* DataHolder, bool Animate);
  bool ActiveHolder(TDataHolder*& DataHolder) const;
  // Moves the holder to Index in the tab order.
  void HolderMove(TDataHolder* DataHolder, int Index);
  // Takes the holder out of the list and every reference (no tab is active
  // afterwards when it was the active one) and frees it once no handler of
  // it runs. False when it is not one of the manager's.
  bool HolderRemove(TDataHolder* DataHolder);

  void DoAnimate(TControl* Sender);
  void PaintChildren(controls::TCanvas& canvas) override;

 protected:
  void Resize() override;

 private:
  void StopFade();
};

}  // namespace dizad::view
