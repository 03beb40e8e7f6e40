/*
 * A breadcrumb with an in-place location entry. SetPath turns a path into a TCrumbTrail with a
 * cache of unmeasured widths. Arrange then replaces the TPathBlock children: the first crumb, an
 * optional ellipsis block, and a tail that fits, as fitBreadcrumb decides. A left press on the
 * background swaps the blocks for a text field, and TEntryWatch, filtering both the field's widget
 * and the host window, handles Tab, Escape, focus loss and presses outside. Return resolves the
 * text and raises OnNavigate, while Tab completes names on a detached thread whose result is
 * applied only if nothing changed meanwhile.
 */
#include "chrome/pathedit.h"

#include "controls/skindraw.h"
#include "skin/smartskin.h"
#include "toolkit/filename.h"
#include "toolkit/host.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"

#include <QDir>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <cmath>

namespace dizad::chrome {

namespace {

const QString kPathEdit = QStringLiteral("PathEdit");

}  // namespace

const QString TPathEdit::EllipsisCaption = QStringLiteral("\u2026");

// --- TPathBlock ---------------------------------------------------------------------

TPathBlock::TPathBlock(const QString& Path, const QString& Caption)
    : pbPath(Path), pbCaption(Caption) {
  SetHeight(BlockHeight);
  // The caption starts at CaptionLeft and is vertically centred. The 100-wide limit is provisional
  // until SetBlockWidth sets the real one.
  TextLayout.Font = TPathEdit::BlockFont(&TextLayout.Color);
  TextLayout.Text = Caption;
  TextLayout.TopLeft = QPointF(CaptionLeft, 0);
  TextLayout.MaxSize = QSizeF(100, BlockHeight);
  TextLayout.VerticalAlign = toolkit::TTextAlign::Center;
  TextLayout.HorizontalAlign = toolkit::TTextAlign::Leading;
}

float TPathBlock::WantedWidth() const {
  const float caption = float(QFontMetricsF(TextLayout.Font).horizontalAdvance(pbCaption));
  // Uses the same formula as TPathEdit::CrumbWidth, so a block placed at its crumb's width does
  // not elide. A caption 57.3 wide gives 58 plus ExtraWidth.
  return std::ceil(std::min(caption, MaxCaptionWidth)) + ExtraWidth;
}

void TPathBlock::SetBlockWidth(float Width) {
  SetWidth(Width);
  // A narrower block than its caption wants elides the caption.
  TextLayout.MaxSize = QSizeF(std::max(0.0f, Width - ExtraWidth), BlockHeight);
}

void TPathBlock::Paint(controls::TCanvas& canvas) {
  TSmartCtrl::Paint(canvas);
  // The hot face is inset 2 px at the top and bottom. The 16 x 16 arrow at (2, 6) uses a separate
  // image when pbHistory is set.
  if (scState == controls::scHot)
    controls::drawSkin(canvas, kPathEdit, QStringLiteral("PathEdit.Block.Hot"),
                       QRectF(0, 2, Width(), Height() - 4));
  const QRectF arrow(QPointF(2, 6), QPointF(18, 22));
  if (pbHistory)
    controls::drawSkin(canvas, kPathEdit, QStringLiteral("PathEdit.h"), arrow);
  else
    controls::drawSkin(canvas, QStringLiteral("Items"), QStringLiteral("next"), arrow);
  TextLayout.RenderLayout(canvas);
}

void TPathBlock::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                           float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // A block with no pbEdit ignores presses.
  if (Button != controls::TMouseButton::Left || !pbEdit) return;
  // Going there rebuilds the blocks; this one is then released, and freed
  // once this handler has returned. Nothing of it is used after the call.
  const QString path = pbPath;
  pbEdit->OnNavigate.Emit(path);
}

// --- TPathEdit ----------------------------------------------------------------------

TPathEdit::TPathEdit()
    : peHome(QDir::homePath()),
      peEntry(new toolkit::TEditField),
      peWatch(std::make_unique<TEntryWatch>(this)) {
  SetHeight(TPathBlock::BlockHeight);
  // Clipping keeps blocks and the entry from drawing past the edit's bounds.
  SetClipChildren(true);
  peEntry->SetParent(this);
  peEntry->SetVisible(false);
  // Black is only the start value; the skin's colour replaces it when one exists.
  quint32 color = 0xFF000000;
  peEntry->SetFont(BlockFont(&color));
  peEntry->SetTextColor(color);
  peEntry->OnReturn = [this](toolkit::TEditField*) { CommitEntry(); };
  // The filter is installed when the QLineEdit is created, because the field may not have its
  // widget yet.
  peEntry->OnWidgetMade = [this](QLineEdit* Line) { Line->installEventFilter(peWatch.get()); };
}

TPathEdit::~TPathEdit() {
  // Both filters are removed, so the watch, a unique_ptr member freed after this body, is not
  // called for a destroyed edit.
  if (peWatchedHost) peWatchedHost->removeEventFilter(peWatch.get());
  if (QLineEdit* line = peEntry->LineEdit()) line->removeEventFilter(peWatch.get());
  OnNavigate.DisconnectAll();
}

QFont TPathEdit::BlockFont(quint32* Color) {
  if (SmartSkin) {
    if (const skin::TSkinData* data =
            SmartSkin->FindFont(kPathEdit, QStringLiteral("PathEdit.Block"))) {
      if (Color) *Color = data->sdFontColor;
      return data->sdFont;
    }
  }
  if (Color) *Color = 0xFF000000;
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(12);
  return font;
}

void TPathEdit::SetPath(const QString& Path) {
  // An open entry is closed first, so the blocks built below come back visible.
  if (peEditing) EndEdit();
  pePath = Path;
  peTrail = TCrumbTrail(Path);
  // -1 marks a crumb whose width has not been measured yet.
  peWidths.assign(size_t(peTrail.Count()), -1.0f);
  toolkit::logLine(QStringLiteral("path bar: ") + toolkit::PrintableFileName(Path));
  Arrange();
}

float TPathEdit::CrumbWidth(int Index) {
  // at() throws on an index outside the trail. Each width is measured on first use and kept until
  // the next SetPath.
  float& width = peWidths.at(size_t(Index));
  if (width < 0) {
    const float caption =
        float(QFontMetricsF(BlockFont()).horizontalAdvance(peTrail.At(Index).Caption));
    width = std::ceil(std::min(caption, TPathBlock::MaxCaptionWidth)) + TPathBlock::ExtraWidth;
  }
  return width;
}

void TPathEdit::ReleaseBlocks() {
  for (TPathBlock* block : peBlocks) block->Release();
  peBlocks.clear();
}

void TPathEdit::Arrange() {
  ReleaseBlocks();
  const int count = peTrail.Count();
  // An empty trail leaves the edit with no blocks at all.
  if (count == 0) return;
  const float ellipsis =
      std::ceil(float(QFontMetricsF(BlockFont()).horizontalAdvance(EllipsisCaption))) +
      TPathBlock::ExtraWidth;
  const TCrumbFit fit = fitBreadcrumb(
      count, [this](int i) { return CrumbWidth(i); }, ellipsis, Width(), FirstLeft, BlockGap);
  float x = FirstLeft;
  const auto place = [&](const QString& Path, const QString& Caption, float BlockWidth) {
    auto* block = new TPathBlock(Path, Caption);
    block->pbEdit = this;
    block->SetParent(this);
    block->SetPosition(x, 0);
    block->SetBlockWidth(BlockWidth);
    // New blocks follow the entry's state, so an Arrange from Resize during editing keeps them
    // hidden.
    block->SetVisible(!peEditing);
    peBlocks.push_back(block);
    x += BlockWidth + BlockGap;
  };
  const TCrumb first = peTrail.At(0);
  place(first.Path, first.Caption, CrumbWidth(0));
  // The ellipsis leads to the deepest hidden crumb. With 6 crumbs and Tail 4, the blocks are 0,
  // the ellipsis (to 3), then 4 and 5.
  if (fit.Collapsed) place(peTrail.At(fit.Tail - 1).Path, EllipsisCaption, ellipsis);
  for (int i = fit.Tail; i < count; ++i) {
    const TCrumb crumb = peTrail.At(i);
    place(crumb.Path, crumb.Caption, i == count - 1 ? fit.LastWidth : CrumbWidth(i));
  }
  Repaint();
}

void TPathEdit::Resize() {
  TSmartCtrl::Resize();
  // The entry is inset 8 px on each side; BeginEdit uses the same bounds.
  if (peEditing) peEntry->SetBounds(8, 0, std::max(0.0f, Width() - 16), Height());
  Arrange();
}

void TPathEdit::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, kPathEdit, QStringLiteral("PathEdit.Back"), LocalRect());
}

void TPathEdit::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                          float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // Blocks take their own presses, so only the background opens the entry.
  if (Button == controls::TMouseButton::Left && !peEditing) BeginEdit();
}

// --- location entry -----------------------------------------------------------------

void TPathEdit::BeginEdit() {
  // A second call only selects the text again.
  if (peEditing) {
    peEntry->SelectAll();
    return;
  }
  peEditing = true;
  for (TPathBlock* block : peBlocks) block->SetVisible(false);
  peEntry->SetBounds(8, 0, std::max(0.0f, Width() - 16), Height());
  peEntry->SetVisible(true);
  peEntry->SetText(pePath);
  peEntry->SyncWidget();
  peEntry->SetFocus();
  peEntry->SelectAll();
  // A press anywhere else in the window ends the entry.
  if (toolkit::THostForm* host = Host()) {
    // The filter is moved only when the host changes, so it is never installed twice on one
    // window.
    if (peWatchedHost != host) {
      if (peWatchedHost) peWatchedHost->removeEventFilter(peWatch.get());
      peWatchedHost = host;
      host->installEventFilter(peWatch.get());
    }
  }
  Repaint();
}

void TPathEdit::EndEdit() {
  if (!peEditing) return;
  peEditing = false;
  // ApplyCompletion compares against this serial, so a result still on its way is dropped.
  ++peCompletionSerial;  // a completion still on its way is dropped
  const bool hadFocus = peEntry->IsFocused();
  peEntry->SetVisible(false);
  peEntry->SyncWidget();
  if (peWatchedHost) {
    peWatchedHost->removeEventFilter(peWatch.get());
    // The window's own keys (back, forward, the shortcuts) work again.
    if (hadFocus) peWatchedHost->setFocus();
    peWatchedHost = nullptr;
  }
  for (TPathBlock* block : peBlocks) block->SetVisible(true);
  Repaint();
}

void TPathEdit::CommitEntry() {
  if (!peEditing) return;
  // The text is resolved against the folder on view and the home folder.
  const TLocation location = resolveLocation(peEntry->Text(), pePath, peHome);
  if (!location.Valid()) {
    // The field stays, with what was typed, for a correction.
    toolkit::ShowNotice(location.Error, toolkit::TNoticeKind::Warning);
    return;
  }
  const QString target = location.Target;
  OnNavigate.Emit(target);
  // A place that opened was shown (and SetPath ended the entry); one that
  // did not was reported by the navigation, and the field stays. Going to
  // the folder already on view shows nothing new.
  if (peEditing && target == pePath) EndEdit();
}

void TPathEdit::CompleteEntry() {
  if (!peEditing) return;
  const QString typed = peEntry->Text();
  // A lone "~" becomes "~/", so the next Tab lists the home folder.
  if (typed == QLatin1String("~")) {
    peEntry->SetText(QStringLiteral("~/"));
    return;
  }
  const TCompletionSplit split = splitCompletion(typed);
  const TLocation folder =
      parseLocation(split.Folder.isEmpty() ? QStringLiteral(".") : split.Folder, pePath, peHome);
  if (!folder.Valid() || !folder.Target.startsWith(QLatin1Char('/'))) return;
  // Each request takes a new serial; only the latest one can apply.
  const quint64 serial = ++peCompletionSerial;
  const QByteArray bytes = toolkit::EncodeFileName(folder.Target);
  const QString prefix = split.Prefix;
  const QString folderText = split.Folder;
  // alive holds the control pointer; when it is null on return, the edit is gone and the result is
  // ignored.
  std::shared_ptr<toolkit::TControl*> alive = WeakHandle();
  // A folder on a share that does not answer must not hold the window, nor
  // the end of the program: the listing runs on a thread nothing waits for.
  toolkit::RunDetached(
      [=] {
        // Everything the thread uses was copied in beforehand, so it touches no member of the
        // edit.
        const QStringList names = listFolderNames(bytes, prefix);
        toolkit::QueueFromDetached([=] {
          if (auto* edit = static_cast<TPathEdit*>(alive ? *alive : nullptr))
            edit->ApplyCompletion(serial, typed, folderText, prefix, names);
        });
      },
      "completion");
}

void TPathEdit::ApplyCompletion(quint64 Serial, const QString& Typed, const QString& Folder,
                                const QString& Prefix, const QStringList& Names) {
  // The result is dropped if a newer request was made, the entry closed, or the text changed since
  // the request.
  if (Serial != peCompletionSerial || !peEditing || peEntry->Text() != Typed) return;
  const QString completed = Folder + completeName(Prefix, Names);
  // The text is replaced only when the completed form differs, so a result that adds nothing
  // leaves the cursor and selection as they are.
  if (completed != Typed) peEntry->SetText(completed);
}

bool TPathEdit::TEntryWatch::eventFilter(QObject* Watched, QEvent* Event) {
  QLineEdit* line = FOwner->peEntry->LineEdit();
  if (Watched == line) {
    if (Event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(Event);
      // Plain Tab (a keypad modifier is allowed) completes. Shift+Tab is swallowed so focus stays
      // in the field.
      if (key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::KeypadModifier)) {
        FOwner->CompleteEntry();
        return true;
      }
      if (key->key() == Qt::Key_Backtab) return true;
      // Escape closes the entry without navigating.
      if (key->key() == Qt::Key_Escape) {
        FOwner->EndEdit();
        return true;
      }
    } else if (Event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(Event)->reason();
      // The field's own context menu and a trip to another window keep it.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        FOwner->EndEdit();
    }
  } else if (Watched == FOwner->peWatchedHost && Event->type() == QEvent::MouseButtonPress) {
    const QPointF at = static_cast<QMouseEvent*>(Event)->position();
    // Only a press outside the edit's rectangle closes the entry. The press is not consumed and
    // still reaches its target.
    if (!FOwner->LocalToAbsolute(FOwner->LocalRect()).contains(at)) FOwner->EndEdit();
  }
  // Events not handled above go on as usual.
  return QObject::eventFilter(Watched, Event);
}

}  // namespace dizad::chrome
