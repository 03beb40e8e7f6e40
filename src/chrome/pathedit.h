#pragma once
// TPathEdit: the breadcrumb of the path bar, and the location entry it turns
// into. As a breadcrumb it shows the path of the folder on view as a row of
// blocks (TPathBlock), "Durov Udero" first; a left click on a block asks to
// go there. A deep path keeps its first block and the last blocks that fit;
// the ones between give way to one "…" block that steps to the nearest of
// them. Only the blocks that show exist as controls, so a rebuild costs what
// is shown.
//
// A left click on the breadcrumb's empty space (or BeginEdit, bound to
// Ctrl+L by the window) turns it into a text field holding the path, all of
// it selected. Return goes to what was typed (see breadcrumb.h for what is
// understood); a location that cannot be opened is reported as a notice and
// the field stays for a correction. Tab completes a folder name (listed on
// a thread of its own, so a share that does not answer holds nothing up;
// the answer is dropped when the text changed meanwhile).
// Escape, or a press anywhere else in the window, returns to the blocks.
//
// The edit asks for places through OnNavigate and does not go anywhere
// itself; the window connects it to the explorer. GUI thread only, except
// the completion listing.
//
// Field prefixes: pe (path edit), pb (path block).

#include "chrome/breadcrumb.h"
#include "controls/smartctrl.h"
#include "toolkit/editfield.h"
#include "toolkit/signal.h"
#include "toolkit/textlayout.h"

#include <QFont>
#include <QObject>
#include <QPointer>
#include <memory>
#include <vector>

namespace dizad::chrome {

class TPathEdit;

class TPathBlock : public controls::TSmartCtrl {
 public:
  TPathBlock(const QString& Path, const QString& Caption);

  static constexpr float BlockHeight = 29;
  // The caption starts after the arrow and ends CaptionRight before the
  // block's right edge, so all of it can be clicked: a block is its
  // caption's width + 28 wide. Very long names are elided past
  // MaxCaptionWidth.
  static constexpr float CaptionLeft = 23;
  static constexpr float CaptionRight = 5;
  static constexpr float ExtraWidth = CaptionLeft + CaptionRight;
  static constexpr float MaxCaptionWidth = 240;

  QString pbPath;     // where a click leads
  QString pbCaption;  // what it shows
  toolkit::TTextLayout TextLayout;
  // Selects the history arrow; nothing sets it.
  bool pbHistory = false;

  // The width the block wants for its caption.
  float WantedWidth() const;
  // Gives the block Width (its caption elided to fit).
  void SetBlockWidth(float Width);

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

  // The edit it belongs to (its parent); asked to navigate.
  TPathEdit* pbEdit = nullptr;

  // --- clipboard piece: files dropped on a block go to its folder when that
  // is a local folder the user may write (blockdrop.cpp).
  QString DropTarget(float X, float Y) override;
  void DropHover(bool Over) override;
  void AfterPaint(controls::TCanvas& canvas) override;
  bool pbDropHover = false;
};

class TPathEdit : public controls::TSmartCtrl {
 public:
  TPathEdit();
  ~TPathEdit() override;

  static constexpr float FirstLeft = 10;
  static constexpr float BlockGap = 10;
  static const QString EllipsisCaption;

  // Shows Path as blocks (and leaves the location entry).
  void SetPath(const QString& Path);
  QString Path() const { return pePath; }
  // Sizes, places and shows the blocks for the current width.
  void Arrange();
  // The blocks that show, in order (the "…" block among them).
  const std::vector<TPathBlock*>& Blocks() const { return peBlocks; }
  // Every block of the path, shown or not.
  const TCrumbTrail& Trail() const { return peTrail; }

  // The location entry.
  void BeginEdit();
  void EndEdit();
  bool Editing() const { return peEditing; }
  toolkit::TEditField* Entry() const { return peEntry; }
  // Goes to what the entry holds (Return).
  void CommitEntry();
  // Completes the folder name being typed (Tab).
  void CompleteEntry();
  // Where "~" leads; the user's home unless a test says otherwise.
  QString peHome;

  // A block or the entry asks to go to a place.
  toolkit::TSignal<const QString&> OnNavigate;

  void Paint(controls::TCanvas& canvas) override;
  void MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                 float Y) override;

  // The font of the blocks and the entry.
  static QFont BlockFont(quint32* Color = nullptr);

 protected:
  void Resize() override;

 private:
  // Watches the entry's keys (Tab, Escape) and focus, and presses on the
  // window outside it.
  class TEntryWatch : public QObject {
   public:
    explicit TEntryWatch(TPathEdit* Owner) : FOwner(Owner) {}
    bool eventFilter(QObject* Watched, QEvent* Event) override;

   private:
    TPathEdit* FOwner;
  };

  void ReleaseBlocks();
  float CrumbWidth(int Index);
  void ApplyCompletion(quint64 Serial, const QString& Typed, const QString& Folder,
                       const QString& Prefix, const QStringList& Names);

  QString pePath;
  TCrumbTrail peTrail;
  std::vector<float> peWidths;        // per crumb, measured when first needed (-1: not yet)
  std::vector<TPathBlock*> peBlocks;  // children, in order
  toolkit::TEditField* peEntry;       // child, shown while editing
  bool peEditing = false;
  std::unique_ptr<TEntryWatch> peWatch;
  QPointer<QWidget> peWatchedHost;  // the window whose presses end editing
  quint64 peCompletionSerial = 0;   // the newest completion asked for
};

}  // namespace dizad::chrome
