#pragma once
// The side menu: the program's context menu is not a pop-up list but a
// skinned panel at the right edge of the folder area, full height, showing
// one page at a time.
//
// TSmartMenu holds a stack of pages (TMenuHolder and its kinds). PopUp opens
// a fresh page on top of the stack (or on an emptied stack), the back button
// in the header returns to the page below, Close hides the panel and keeps
// the pages. While the panel is open a press anywhere outside it closes it.
//
// TMenuHolder is one page: a caption for the header and titled groups
// (TMenuGroup) of entries stacked in a clipping scroll area that the wheel
// scrolls with a short decelerating glide run from a timer. A page kind
// fills itself in Execute from the request it was opened with; others add
// their own groups through GroupFind (OnPageOpened lets a higher layer add
// groups to every page as it opens).
//
// Ownership: the menu owns its pages through smHolderList and its back
// button as a child; a page owns its groups through mhGroupsList and its
// scroll area as a child; a group owns its entries through mgItemsList.
// GUI thread only.
//
// Field prefixes: sm (smart menu), mh (menu holder), mg (menu group),
// sa (scroll area).

#include "controls/buttonkinds.h"
#include "controls/smartctrl.h"
#include "core/paramstring.h"
#include "toolkit/signal.h"
#include "toolkit/textlayout.h"
#include "toolkit/timer.h"

#include <QObject>
#include <QRectF>
#include <QStringList>
#include <memory>

namespace dizad::menus {

// What a page is opened for: the file the user asked about and every file
// the action applies to (the selection it belongs to; Path first). Pages
// read the request, never parse file names out of parameter text, so any
// name (parentheses, quotes, spaces) arrives whole.
struct TMenuRequest {
  QString Path;
  QStringList Files;
  // A program a page is about (the command page), when it is not Path.
  QString Program;
  // The program's desktop application id, when known ("org.x.Viewer.desktop").
  QString AppID;
  // Path's content type when the caller knows it ("inode/directory" for a
  // folder); empty: guessed from the name, without touching the disk.
  QString ContentType;
  // The page is about the shown folder itself (a click on its background),
  // not about items in it.
  bool Background = false;
};

// The clipping area of a page that holds its groups.
class TScrollArea : public controls::TSmartCtrl {
 public:
  TScrollArea();
};

class TSmartMenu;

// A titled block of entries inside a page.
class TMenuGroup : public controls::TSmartCtrl {
 public:
  TMenuGroup();
  ~TMenuGroup() override;

  // Header band, then the visible entries one below the other.
  virtual void Arrange();
  void Paint(controls::TCanvas& canvas) override;

  // Appends Entry below the others; the group owns it from now on.
  void AddEntry(controls::TSmartCtrl* Entry);
  // Number of entries that show (visible ones).
  int VisibleCount() const;

  QString mgID;                    // compared with letter case
  toolkit::TTextLayout mgCaption;  // "Recent:" unless the page names the group
  controls::TControlList mgItemsList;
  QRectF mgHeaderRect = QRectF(0, 0, 10, 10);
  // Height each entry is given (the program entries' 70; option rows less).
  float mgEntryHeight = 70;

 protected:
  void Resize() override;
};

class TMenuHolder : public controls::TSmartCtrl {
 public:
  TMenuHolder();
  ~TMenuHolder() override;

  // Places the scroll area (below the kind's own controls).
  virtual void SetScrollArea();
  // Scroll area, then the groups stacked at the scroll position; recomputes
  // mhScrollMax.
  virtual void Arrange();
  // Fills the page for Request. Stores the request and its parameter text.
  virtual void Execute(const TMenuRequest& Request);
  // Called once the page shows on top: a kind focuses its field here.
  virtual void Activated() {}

  // The first group whose id is GroupID (letter case counting), made and
  // appended when DoCreate. The caller places the group (its parent).
  bool GroupFind(const QString& GroupID, TMenuGroup*& MenuGroup, bool DoCreate);
  // Moves a group to Index among the page's groups (clamped).
  void GroupMove(TMenuGroup* MenuGroup, int Index);

  // Starts (or redirects) the wheel glide.
  void MouseWheel(controls::TShiftState Shift, int WheelDelta, bool& Handled) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;
  // One frame of the glide: moves, arranges, repaints; stops the timer
  // after the last frame. Public for the tests, which step the timer.
  void GlideStep();
  bool Gliding() const { return mhGlideTimer.Enabled(); }

  controls::TControlList mhGroupsList;
  TSmartMenu* mhMenu = nullptr;  // not owned; set by the menu that shows the page
  QString mhCaption = QStringLiteral("Test");
  TScrollArea* mhScrollArea = nullptr;  // child, owned through the tree
  int mhScrollPos = 0;
  int mhScrollDir = 0;
  int mhScrollMax = 100;
  int mhScrollMin = 0;
  int mhScrollTemp = 0;
  core::TParamString mhParamString;  // "CMD(path)"
  TMenuRequest mhRequest;

  // Milliseconds between the glide's frames.
  static constexpr int GlideInterval = 16;

 protected:
  void Resize() override;

 private:
  // The glide runs from here; it goes with the page, so a page freed in
  // the middle of a glide simply stops gliding.
  toolkit::TTimer mhGlideTimer;
};

// Makes a page of one kind (the menu's PopUp takes one).
using TMenuHolderClass = TMenuHolder* (*)();
template <typename T>
TMenuHolder* makeHolder() {
  return new T;
}

class TSmartMenu : public controls::TSmartCtrl, public controls::TMenuNavigation {
 public:
  TSmartMenu();
  ~TSmartMenu() override;

  // Opens a new page of kind HolderClass for Request, on top of the stack or
  // (ClearMenus) on an emptied stack, and shows the panel at its parent's
  // right edge, full height. A page that fails to fill itself is dropped
  // again (the user is told) and the stack stays as it was; returns null then.
  TMenuHolder* PopUp(TMenuHolderClass HolderClass, const TMenuRequest& Request, bool ClearMenus);
  template <typename T>
  T* PopUp(const TMenuRequest& Request, bool ClearMenus) {
    return static_cast<T*>(PopUp(&makeHolder<T>, Request, ClearMenus));
  }
  // Drops the top page and shows the one below; with one page only
  // re-arranges.
  void GoBack() override;
  // Hides the panel; the pages stay.
  void Close();
  bool Opened() const { return smOpened; }
  int PageCount() const { return smHolderList.Count(); }
  TMenuHolder* ActivePage() const { return smActiveHolder; }
  // The panel's place in its parent while it is open: the right edge, full
  // height, Width wide (the parent calls it when it resizes).
  void FollowParent();

  void Arrange();
  void Paint(controls::TCanvas& canvas) override;
  // The panel takes the wheel: it never scrolls what lies below it.
  void MouseWheel(controls::TShiftState Shift, int WheelDelta, bool& Handled) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

  static constexpr float MenuWidth = 350;

  controls::TControlList smHolderList;
  TMenuHolder* smActiveHolder = nullptr;  // not owned; the top of smHolderList
  int smActiveHolderIDX = 0;
  bool smOpened = false;
  QRectF smHeaderRect;
  toolkit::TTextLayout smHeaderText;
  controls::TButtonMenuBack* smBackButton = nullptr;  // child, owned through the tree

  // The panel opened (true) or closed (false).
  toolkit::TSignal<bool> OnOpenChanged;
  // A page was filled and is about to show: a higher layer may add groups.
  toolkit::TSignal<TMenuHolder*> OnPageOpened;

 protected:
  void Resize() override;

 private:
  void SetOpened(bool Value);
  // Drops every page; pages go through deferred freeing, so a handler of
  // one of them that cleared the stack returns into a live object.
  void DropAllPages();
  void ShowActive();

  // Closes the panel on a press outside it while it is open.
  class TOutsideWatch : public QObject {
   public:
    explicit TOutsideWatch(TSmartMenu* Menu) : FMenu(Menu) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override;

   private:
    TSmartMenu* FMenu;
  };
  std::unique_ptr<TOutsideWatch> smOutsideWatch;
};

}  // namespace dizad::menus
