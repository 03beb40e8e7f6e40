// Renaming in place and new folders.

#include "view/renaming.h"

#include "controls/skindraw.h"
#include "shell/gioutil.h"
#include "skin/smartskin.h"
#include "toolkit/filename.h"
#include "toolkit/host.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"
#include "view/explorer.h"
#include "view/fileactions.h"
#include "view/folderitem.h"
#include "view/itemdata.h"
#include "view/undo.h"
#include "view/virtualfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <cerrno>
#include <cstdio>

namespace dizad::view {

using toolkit::TGError;
using toolkit::TGObjectPtr;

namespace {

// Byte limit that checkNewName applies to the encoded name, not to its characters: a name of 100
// three-byte characters encodes to 300 bytes and is refused.
constexpr int NameMaxBytes = 255;

// Every reason and notice names a file this way: made printable by PrintableFileName, then wrapped
// in curly quotes.
QString quoted(const QString& Name) {
  return QStringLiteral("“%1”").arg(toolkit::PrintableFileName(Name));
}

// A path counts as local only when it starts with a slash; anything else is handed to GIO as a
// URI.
bool isLocal(const QString& Path) {
  return Path.startsWith(QLatin1Char('/'));
}

// Text after the last slash; a string with no slash comes back whole.
QString lastPart(const QString& Path) {
  return Path.section(QLatin1Char('/'), -1);
}

// Cuts at the last slash, so "/home/a/b" gives "/home/a"; "/a" (cut at 0) and a name with no slash
// (cut at -1) both give "/".
QString parentOf(const QString& Path) {
  const qsizetype cut = Path.lastIndexOf(QLatin1Char('/'));
  return cut <= 0 ? QStringLiteral("/") : Path.left(cut);
}

// Local paths are encoded to file-system bytes before GIO sees them, and URIs go as UTF-8; Adopt
// takes over the new reference, so it is not added to.
TGObjectPtr<GFile> fileOf(const QString& Path) {
  if (isLocal(Path))
    return TGObjectPtr<GFile>::Adopt(
        g_file_new_for_path(toolkit::EncodeFileName(Path).constData()));
  return TGObjectPtr<GFile>::Adopt(g_file_new_for_uri(Path.toUtf8().constData()));
}

QString errnoText(int Error) {
  return qt_error_string(Error);
}

// A GIO error as a result.
TFsResult fromGError(const TGError& Error, const QString& Name) {
  // Exists, Missing and NotEmpty let callers branch without reading text (makeNewFolder moves on
  // when Exists); only those first two get a sentence naming the file, and other errors keep GIO's
  // message.
  TFsResult r;
  r.Exists = Error.Matches(G_IO_ERROR, G_IO_ERROR_EXISTS);
  r.Missing = Error.Matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND);
  r.NotEmpty = Error.Matches(G_IO_ERROR, G_IO_ERROR_NOT_EMPTY);
  if (r.Exists)
    r.Reason = QStringLiteral("%1 already exists here.").arg(quoted(Name));
  else if (r.Missing)
    r.Reason = QStringLiteral("%1 is no longer there.").arg(quoted(Name));
  else
    r.Reason = Error.Message();
  return r;
}

TFsResult fromErrno(int Error, const QString& Name) {
  // Mirrors fromGError for errno values, so local and GIO operations give results of the same
  // shape.
  TFsResult r;
  r.Exists = Error == EEXIST;
  r.Missing = Error == ENOENT;
  r.NotEmpty = Error == ENOTEMPTY;
  if (r.Exists)
    r.Reason = QStringLiteral("%1 already exists here.").arg(quoted(Name));
  else if (r.Missing)
    r.Reason = QStringLiteral("%1 is no longer there.").arg(quoted(Name));
  else
    r.Reason = errnoText(Error);
  return r;
}

// The child Name of the folder Directory (a path or URI).
QString childOf(const QString& Directory, const QString& Name) {
  // A local child is joined with exactly one slash: "/" with "x" gives "/x", "/a" with "x" gives
  // "/a/x".
  if (isLocal(Directory))
    return Directory.endsWith(QLatin1Char('/')) ? QString(Directory + Name)
                                                : QString(Directory + QLatin1Char('/') + Name);
  // For a URI, GIO turns the display name into the child's name; when it cannot, the empty result
  // makes makeNewFolder stop trying.
  TGObjectPtr<GFile> dir = fileOf(Directory);
  TGError error;
  TGObjectPtr<GFile> child = TGObjectPtr<GFile>::Adopt(
      g_file_get_child_for_display_name(dir.get(), Name.toUtf8().constData(), error.out()));
  return child ? shell::uriOf(child.get()) : QString();
}

// Renames where the file system does not offer RENAME_NOREPLACE: a file by
// a hard link (which fails when the name is taken) and unlinking the old
// name; a folder after looking that the name is free.
int renameWithoutReplacing(const QByteArray& From, const QByteArray& To) {
  // lstat, so a symbolic link is judged and renamed as the link itself, not what it points to.
  struct stat st {};
  if (::lstat(From.constData(), &st) != 0) return errno;
  if (!S_ISDIR(st.st_mode)) {
    // link fails with EEXIST when the name is taken, which gives the no-replace check in one step;
    // only after the new name exists is the old one unlinked.
    if (::link(From.constData(), To.constData()) == 0)
      return ::unlink(From.constData()) == 0 ? 0 : errno;
    // Other link failures do not end the attempt: the file falls through to the check-then-rename
    // path below, as folders do.
    if (errno == EEXIST) return EEXIST;
  }
  struct stat there {};
  // Anything at the target, even a dangling link, counts as taken, since lstat does not follow it.
  if (::lstat(To.constData(), &there) == 0) return EEXIST;
  return ::rename(From.constData(), To.constData()) == 0 ? 0 : errno;
}

}  // namespace

// Returns why the name cannot be used, or an empty string when it can. The blank check comes
// first, so "   " gets "A name is needed.".
QString checkNewName(const QString& Name) {
  if (Name.trimmed().isEmpty()) return QStringLiteral("A name is needed.");
  if (Name == QLatin1String(".") || Name == QLatin1String(".."))
    return QStringLiteral("“.” and “..” cannot be names.");
  if (Name.contains(QLatin1Char('/'))) return QStringLiteral("A name cannot contain “/”.");
  if (Name.contains(QChar(0))) return QStringLiteral("A name cannot contain a null character.");
  if (toolkit::EncodeFileName(Name).size() > NameMaxBytes)
    return QStringLiteral("The name is too long.");
  return {};
}

// How much of the name is selected when editing starts: all of a folder's name, or a file's name
// up to its extension. "notes.txt" gives 5, "backup.tar.gz" gives 6, ".bashrc" gives 7 (dot at 0)
// and "file." gives 5 (dot last).
int baseNameLength(const QString& Name, bool IsFolder) {
  const int all = int(Name.size());
  if (IsFolder) return all;
  // Two-part extensions people think of as one.
  static const char* const compound[] = {".tar.gz", ".tar.bz2",  ".tar.xz", ".tar.zst",
                                         ".tar.lz", ".tar.lzma", ".tar.Z"};
  for (const char* ext : compound) {
    const QString e = QLatin1String(ext);
    // The name must be longer than the extension, so a file named just ".tar.gz" keeps its whole
    // name selected.
    if (Name.size() > e.size() && Name.endsWith(e, Qt::CaseInsensitive)) return all - int(e.size());
  }
  const int dot = int(Name.lastIndexOf(QLatin1Char('.')));
  if (dot <= 0 || dot == all - 1) return all;
  return dot;
}

// 1 or less gives "New Folder" and 2 gives "New Folder 2", so the first try carries no number.
QString newFolderName(int Number) {
  return Number <= 1 ? QStringLiteral("New Folder") : QStringLiteral("New Folder %1").arg(Number);
}

// Renames within the same parent without replacing anything there; the result holds the new path
// on success, or the flags and reason. It blocks, which is why RenamePath runs it on a detached
// thread.
TFsResult renameEntry(const QString& Path, const QString& NewName) {
  const QString oldName = lastPart(Path);
  if (isLocal(Path)) {
    const QString target = parentOf(Path) + QLatin1Char('/') + NewName;
    const QByteArray from = toolkit::EncodeFileName(Path);
    const QByteArray to = toolkit::EncodeFileName(target);
    int error = 0;
    // RENAME_NOREPLACE lets the kernel refuse a taken name in the same call; EINVAL or ENOSYS mean
    // the file system or kernel lacks it, and the fallback does the same in steps.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) != 0) {
      error = errno;
      if (error == EINVAL || error == ENOSYS) error = renameWithoutReplacing(from, to);
    }
    // ENOENT means the old entry is gone, so that reason names the old name; every other error
    // names the new one, e.g. EEXIST gives "“b” already exists here.".
    TFsResult r = error == 0 ? TFsResult{} : fromErrno(error, error == ENOENT ? oldName : NewName);
    r.Ok = error == 0;
    if (r.Ok) r.Path = target;
    return r;
  }
  TGObjectPtr<GFile> file = fileOf(Path);
  TGObjectPtr<GFile> parent = TGObjectPtr<GFile>::Adopt(g_file_get_parent(file.get()));
  TGError error;
  // For a URI the taken name is looked for before the rename, so it is reported as Exists without
  // either file being touched.
  if (parent) {
    TGObjectPtr<GFile> there = TGObjectPtr<GFile>::Adopt(
        g_file_get_child_for_display_name(parent.get(), NewName.toUtf8().constData(), error.out()));
    if (there && g_file_query_exists(there.get(), nullptr)) {
      TFsResult r;
      r.Exists = true;
      r.Reason = QStringLiteral("%1 already exists here.").arg(quoted(NewName));
      return r;
    }
  }
  TGObjectPtr<GFile> renamed = TGObjectPtr<GFile>::Adopt(
      g_file_set_display_name(file.get(), NewName.toUtf8().constData(), nullptr, error.out()));
  if (!renamed) return fromGError(error, NewName);
  TFsResult r;
  r.Ok = true;
  // The new location is read back from GIO, as a URI.
  r.Path = shell::uriOf(renamed.get());
  return r;
}

// Makes one folder and no parents; the mode is reduced by the process umask as with any mkdir, and
// a taken name sets Exists.
TFsResult makeFolder(const QString& Path) {
  const QString name = lastPart(Path);
  if (isLocal(Path)) {
    if (::mkdir(toolkit::EncodeFileName(Path).constData(), 0777) != 0)
      return fromErrno(errno, name);
  } else {
    TGError error;
    if (!g_file_make_directory(fileOf(Path).get(), nullptr, error.out()))
      return fromGError(error, name);
  }
  TFsResult r;
  r.Ok = true;
  r.Path = Path;
  return r;
}

// Tries "New Folder", "New Folder 2", ... up to 10000; the first result that is not Exists,
// success or another error, is returned as it is.
TFsResult makeNewFolder(const QString& Directory) {
  // The first free number; a name taken meanwhile by someone else (EEXIST)
  // moves on to the next.
  constexpr int MaxTries = 10000;
  TFsResult r;
  for (int n = 1; n <= MaxTries; ++n) {
    const QString path = childOf(Directory, newFolderName(n));
    // The URI child name could not be made, so no later number could be either.
    if (path.isEmpty()) break;
    r = makeFolder(path);
    if (!r.Exists) return r;
  }
  r.Reason = QStringLiteral("No free name was found.");
  return r;
}

// Removes a folder only when it is empty; anything inside makes rmdir fail.
TFsResult removeEmptyFolder(const QString& Path) {
  const QString name = lastPart(Path);
  if (isLocal(Path)) {
    if (::rmdir(toolkit::EncodeFileName(Path).constData()) != 0) {
      const int error = errno;
      // rmdir may report a non-empty folder as EEXIST as well as ENOTEMPTY, so both end up as
      // NotEmpty.
      return fromErrno(error == EEXIST ? ENOTEMPTY : error, name);
    }
  } else {
    TGError error;
    if (!g_file_delete(fileOf(Path).get(), nullptr, error.out())) return fromGError(error, name);
  }
  TFsResult r;
  r.Ok = true;
  r.Path = Path;
  return r;
}

// --- TRenameNote -------------------------------------------------------------------

TRenameNote::TRenameNote() {
  SetHitTest(false);
}

// Skin background first, then the text in an 11-pixel font inset 6 pixels each side; white is used
// unless the skin assigns its own font for the note.
void TRenameNote::Paint(controls::TCanvas& canvas) {
  controls::drawSkin(canvas, QStringLiteral("Items"), QStringLiteral("Item.Rename.Note"),
                     LocalRect());
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(11);
  canvas.Font = font;
  canvas.FillColor = 0xFFFFFFFF;
  if (SmartSkin)
    SmartSkin->AssignFont(QStringLiteral("Items"), QStringLiteral("Item.Rename.Note"), canvas);
  canvas.FillText(LocalRect().adjusted(6, 1, -6, -1), rnText, true, 1.0f,
                  toolkit::TTextAlign::Leading, toolkit::TTextAlign::Center);
}

// --- TRenameEditor -----------------------------------------------------------------

namespace {

// The field is this tall wherever Place puts it; its top is clamped so it stays inside the item.
constexpr float FieldHeight = 24;
// A note is one or two of these lines plus 4 pixels: 19 or 34.
constexpr float NoteLine = 15;

QFont fieldFont() {
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(13);
  return font;
}

}  // namespace

// The old name and path are copied now, so a commit compares with the name editing began with even
// if the item changes. Field and note are children of the item and move with it. The line edit is
// watched for Escape and focus loss, the host form for clicks elsewhere, and a scroll, a shown
// path or another tab leaves the edit.
TRenameEditor::TRenameEditor(TFileActions* Actions, TItemData* Item, quint64 Serial)
    : reActions(Actions),
      reItem(Item),
      reFolder(Item->Folder()),
      reOldName(Item->FileName()),
      reOldPath(Item->Path()),
      reSerial(Serial),
      reWatch(std::make_unique<TWatch>(this)) {
  auto* field = new controls::TSmartEdit;
  field->seInactiveText.Text.clear();
  field->SetFont(fieldFont());
  field->SetParent(Item);
  reField = field;
  auto* note = new TRenameNote;
  note->SetParent(Item);
  note->SetVisible(false);
  reNote = note;
  Place();
  field->SetText(reOldName);
  field->OnReturn = [this](toolkit::TEditField*) { Accept(); };
  reLine = field->Widget();
  if (reLine) {
    bool centered = false;
    Item->CaptionRect(&centered);
    reLine->setTextMargins(4, 0, 4, 0);
    reLine->setAlignment(centered ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
    // Only the base name is selected, so typing replaces it and keeps the extension: "photo.jpg"
    // selects 0 to 5.
    reLine->setSelection(0, baseNameLength(reOldName, dynamic_cast<TFolderItem*>(Item) != nullptr));
    reLine->installEventFilter(reWatch.get());
  }
  if (toolkit::THostForm* host = Item->Host()) {
    reWatchedHost = host;
    host->installEventFilter(reWatch.get());
  }
  if (TVirtualFolder* folder = reFolder.get()) {
    // The position is kept so that only a real move of the view leaves the edit, not every
    // emission of the signal.
    reScrollPos = folder->vfScrollPos;
    reLinks.push_back(folder->OnScrollChanged.Connect([this](TVirtualFolder* Folder) {
      if (Folder->vfScrollPos != reScrollPos) Leave();
    }));
  }
  if (TExplorer* explorer = reActions->Owner()) {
    reLinks.push_back(explorer->OnPathShown.Connect([this](const QString&) { Leave(); }));
    reLinks.push_back(explorer->OnTabActivated.Connect([this](TDataHolder*) { Leave(); }));
  }
  field->SetFocus();
  Item->Repaint();
}

TRenameEditor::~TRenameEditor() {
  Detach();
}

// Runs once, from CloseEditor or the destructor. Signals are cut first so no Leave arrives while
// tearing down; field and note are released and the item repainted so its caption shows again.
void TRenameEditor::Detach() {
  if (reDetached) return;
  reDetached = true;
  reLinks.clear();
  if (reLine) reLine->removeEventFilter(reWatch.get());
  if (reWatchedHost) reWatchedHost->removeEventFilter(reWatch.get());
  if (controls::TSmartEdit* field = reField.get()) {
    field->OnReturn = nullptr;
    field->Release();
  }
  if (TRenameNote* note = reNote.get()) note->Release();
  if (TItemData* item = reItem.get()) item->Repaint();
}

TItemData* TRenameEditor::Item() const {
  return reItem.get();
}

TVirtualFolder* TRenameEditor::Folder() const {
  return reFolder.get();
}

QString TRenameEditor::Text() const {
  controls::TSmartEdit* field = reField.get();
  return field ? field->Text() : QString();
}

void TRenameEditor::SetText(const QString& Text) {
  if (controls::TSmartEdit* field = reField.get()) field->SetText(Text);
}

// Start and length of the selection; with none it is the cursor position and 0, and without a line
// edit {0, 0}.
std::pair<int, int> TRenameEditor::Selection() const {
  if (!reLine || !reLine->hasSelectedText()) return {reLine ? reLine->cursorPosition() : 0, 0};
  return {reLine->selectionStart(), int(reLine->selectedText().size())};
}

controls::TSmartEdit* TRenameEditor::Field() const {
  return reField.get();
}

// Empty while the note is hidden, even if it still holds an old text.
QString TRenameEditor::Note() const {
  TRenameNote* note = reNote.get();
  return note && note->Visible() ? note->rnText : QString();
}

// Empty text hides the note; Place then sizes it for the new text before it is raised above the
// item's other children.
void TRenameEditor::ShowNote(const QString& Text) {
  TRenameNote* note = reNote.get();
  if (!note) return;
  note->rnText = Text;
  note->SetVisible(!Text.isEmpty());
  Place();
  note->BringToFront();
  if (TItemData* item = reItem.get()) item->Repaint();
}

// Field over the caption's first line, widened 4 pixels each side within the item and at least 40
// wide. Note example, item height 100, field top 60, one line: below at y 86 it would end at 105,
// past 100, so it goes above at 60 - 19 - 2 = 39.
void TRenameEditor::Place() {
  TItemData* item = reItem.get();
  controls::TSmartEdit* field = reField.get();
  if (!item || !field) return;
  const float W = item->Width(), H = item->Height();
  const QRectF caption = item->CaptionRect();
  // Over the caption's first line, a little wider so the text starts where
  // the caption did, inside the item.
  const float left = std::max(0.0f, float(caption.left()) - 4);
  const float right = std::min(W, float(caption.right()) + 4);
  const float top = std::clamp(float(caption.top()) - 2, 0.0f, std::max(0.0f, H - FieldHeight));
  field->SetBounds(left, top, std::max(40.0f, right - left), FieldHeight);
  TRenameNote* note = reNote.get();
  if (!note || note->rnText.isEmpty()) return;
  // Under the field when it fits in the item, else above it: painted
  // outside its item the note would be cut off.
  QFont font(QStringLiteral("Noto Sans"));
  font.setPixelSize(11);
  const float width = std::max(field->Width(), std::min(W - left, 260.0f));
  const float textWidth = float(QFontMetricsF(font).horizontalAdvance(note->rnText)) + 12;
  // Two lines at most: a text longer than that is left to FillText to fit.
  const int lines = textWidth > width ? 2 : 1;
  const float height = lines * NoteLine + 4;
  float y = top + FieldHeight + 2;
  if (y + height > H) y = top - height - 2;
  // It fits neither below nor above: pinned to the item's bottom, or to its top when the item is
  // shorter than the note.
  if (y < 0) y = std::max(0.0f, H - height);
  note->SetBounds(left, y, std::min(width, W - left), height);
}

// Read-only while a rename asked with Enter runs, so the text cannot change under it; Accept and
// Leave do nothing meanwhile.
void TRenameEditor::SetBusy(bool Value) {
  reBusy = Value;
  if (reLine) reLine->setReadOnly(Value);
}

// Enter commits with FromEnter true: a bad name shows a note and the edit stays open.
void TRenameEditor::Accept() {
  if (reBusy || reDetached) return;
  reActions->CommitRename(this, Text(), true);
}

// Escape closes by serial without renaming anything.
void TRenameEditor::Cancel() {
  if (reDetached) return;
  reActions->CloseEditor(reSerial);
}

// Leaving commits with FromEnter false: a bad name gives a notice and the edit closes.
void TRenameEditor::Leave() {
  // A rename asked with Enter is under way: its answer closes the editor.
  if (reBusy || reDetached) return;
  reActions->CommitRename(this, Text(), false);
}

// Only Escape is swallowed; everything else still reaches its target. Focus loss and outside
// clicks act through the queue by serial, so an editor replaced or freed meanwhile is left alone.
bool TRenameEditor::TWatch::eventFilter(QObject* Watched, QEvent* Event) {
  TRenameEditor* owner = FOwner;
  if (Watched == owner->reLine) {
    if (Event->type() == QEvent::KeyPress) {
      const auto* key = static_cast<QKeyEvent*>(Event);
      if (key->key() == Qt::Key_Escape) {
        owner->Cancel();
        return true;
      }
    } else if (Event->type() == QEvent::FocusOut) {
      const auto reason = static_cast<QFocusEvent*>(Event)->reason();
      // The field's own menu and a trip to another window keep it. The field
      // also loses the focus while it is being freed (its item went):
      // acting later, when that is over, touches nothing half gone.
      if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        owner->reActions->LeaveEditorLater(owner->reSerial);
    }
  } else if (Watched == owner->reWatchedHost && Event->type() == QEvent::MouseButtonPress) {
    const QPointF at = static_cast<QMouseEvent*>(Event)->position();
    controls::TSmartEdit* field = owner->reField.get();
    // The field's rectangle is converted with LocalToAbsolute before comparing with the click; a
    // click with the field gone also leaves.
    if (!field || !field->LocalToAbsolute(field->LocalRect()).contains(at))
      owner->reActions->LeaveEditorLater(owner->reSerial);
  }
  return QObject::eventFilter(Watched, Event);
}

// --- the file actions' part ----------------------------------------------------------

bool TFileActions::Renaming() const {
  // True only while an editor exists and its item has not been freed.
  return faEditor && faEditor->Item();
}

// Child items, items outside a folder and items without a path are not renamed. A running edit is
// left first, which may commit or close it; if it still exists, as when busy, it is closed by
// serial. The serial goes up, so queued calls meant for the old editor find no match.
void TFileActions::Rename(TItemData* Item) {
  if (!Item || !Item->Folder() || Item->idParentItem || Item->Path().isEmpty()) return;
  // Another edit in progress ends as a click elsewhere would end it.
  if (faEditor) {
    faEditor->Leave();
    if (faEditor) CloseEditor(faEditor->Serial());
  }
  faEditor = std::make_unique<TRenameEditor>(this, Item, ++faRenameSerial);
}

TRenameEditor* TFileActions::RenameEditor() const {
  return faEditor.get();
}

// A serial of an older editor does nothing. It is detached at once but freed only when the queued
// no-op runs and drops the last shared_ptr, after the current handler returns.
void TFileActions::CloseEditor(quint64 Serial) {
  if (!faEditor || faEditor->Serial() != Serial) return;
  faEditor->Detach();
  // Freed after the handler that closes it (its own key, its own signal)
  // has returned.
  std::shared_ptr<TRenameEditor> dying(faEditor.release());
  toolkit::Queue([dying] {});
}

// faLife's weak pointer tells whether the actions object still lives when the queued call runs; an
// editor whose item went is closed, not committed.
void TFileActions::LeaveEditorLater(quint64 Serial) {
  toolkit::Queue([this, life = std::weak_ptr<int>(faLife), Serial] {
    if (life.expired() || !faEditor || faEditor->Serial() != Serial) return;
    if (!faEditor->Item())
      CloseEditor(Serial);
    else
      faEditor->Leave();
  });
}

// An unchanged name or a gone item just closes. A bad or taken name shows a note (Enter) or a
// notice and closes. Otherwise Enter marks the editor busy until the answer comes, while leaving
// closes at once; on success the entry is shown, on failure the reason goes to the editor if it is
// still open, else to a notice.
void TFileActions::CommitRename(TRenameEditor* Editor, const QString& NewName, bool FromEnter) {
  const quint64 serial = Editor->Serial();
  TItemData* item = Editor->Item();
  TVirtualFolder* folder = Editor->Folder();
  const QString oldName = Editor->OldName();
  const QString oldPath = Editor->OldPath();
  if (!item || !folder || NewName == oldName) {
    CloseEditor(serial);
    return;
  }
  QString problem = checkNewName(NewName);
  // Another item already known under the new name in this folder blocks it before the file system
  // is asked; the item itself does not count.
  if (problem.isEmpty())
    if (TItemData* other = folder->Item_Find(NewName); other && other != item)
      problem = QStringLiteral("%1 already exists here.").arg(quoted(NewName));
  if (!problem.isEmpty()) {
    if (FromEnter) {
      Editor->ShowNote(problem);
    } else {
      toolkit::ShowNotice(QStringLiteral("%1 keeps its name: %2").arg(quoted(oldName), problem));
      CloseEditor(serial);
    }
    return;
  }
  if (FromEnter)
    Editor->SetBusy(true);
  else
    CloseEditor(serial);
  // The answer comes later, so the folder is held by a reference that tells whether it was freed
  // meanwhile.
  toolkit::TControlRef<TVirtualFolder> folderRef(folder);
  RenamePath(
      oldPath, NewName, [this, serial, folderRef, oldName, NewName](const TFsResult& Result) {
        // The editor is found again by serial; one opened since then is not touched.
        TRenameEditor* editor = faEditor && faEditor->Serial() == serial ? faEditor.get() : nullptr;
        if (!Result.Ok) {
          if (editor && editor->Item()) {
            editor->SetBusy(false);
            editor->ShowNote(Result.Reason);
          } else {
            toolkit::ShowNotice(
                QStringLiteral("%1 could not be renamed: %2").arg(quoted(oldName), Result.Reason));
          }
          return;
        }
        if (editor) CloseEditor(serial);
        if (TVirtualFolder* f = folderRef.get()) ShowEntry(f, NewName, false);
      });
}

// renameEntry runs on a detached thread and the result comes back on the queue; undo is recorded
// only on success and when Record is set, and Done runs on failure too. Nothing is done if the
// actions object went meanwhile.
void TFileActions::RenamePath(const QString& Path, const QString& NewName,
                              std::function<void(const TFsResult&)> Done, bool Record) {
  toolkit::RunDetached(
      [this, life = std::weak_ptr<int>(faLife), Path, NewName, Done = std::move(Done), Record] {
        const TFsResult result = renameEntry(Path, NewName);
        toolkit::QueueFromDetached([this, life, Path, NewName, Done, Record, result] {
          if (life.expired()) return;
          if (result.Ok && Record) {
            TUndoEntry entry;
            entry.Kind = TUndoKind::Rename;
            entry.Items.push_back(tasks::TOpDone{Path, result.Path});
            RecordUndo(std::move(entry));
          }
          if (Done) Done(result);
        });
      },
      "rename");
}

// Waits for the item of that name to show in the folder, then reveals and focuses it; ThenRename
// opens the editor only if the folder is still the active one.
void TFileActions::ShowEntry(TVirtualFolder* Folder, const QString& Name, bool ThenRename) {
  Folder->WhenItemShows(Name, [this, Folder, Name, ThenRename](TItemData* Item) {
    Folder->Reveal({Name});
    Folder->SetFocused(Item, Folder->vfCursorShown);
    if (ThenRename && ActiveFolder() == Folder) Rename(Item);
  });
  // A location nothing watches shows the change once listed again.
  if (!Folder->Monitor_Active()) Folder->Reload();
}

// An open edit is left first so its name is committed. The folder is made in the background; on
// success an undo entry is recorded and the new folder is shown and opened for renaming.
void TFileActions::NewFolder() {
  TVirtualFolder* folder = ActiveFolder();
  const QString here = ActiveDirectory();
  if (!folder || here.isEmpty()) return;
  if (faEditor) faEditor->Leave();
  toolkit::TControlRef<TVirtualFolder> folderRef(folder);
  toolkit::RunDetached(
      [this, life = std::weak_ptr<int>(faLife), here, folderRef] {
        const TFsResult result = makeNewFolder(here);
        toolkit::QueueFromDetached([this, life, here, folderRef, result] {
          if (life.expired()) return;
          if (!result.Ok) {
            toolkit::ShowNotice(QStringLiteral("No folder was made in %1: %2")
                                    .arg(quoted(lastPart(here)), result.Reason));
            return;
          }
          TUndoEntry entry;
          entry.Kind = TUndoKind::NewFolder;
          // A made folder has no old path, so the first part of the pair is empty.
          entry.Items.push_back(tasks::TOpDone{QString(), result.Path});
          RecordUndo(std::move(entry));
          if (TVirtualFolder* f = folderRef.get()) ShowEntry(f, lastPart(result.Path), true);
        });
      },
      "new folder");
}

}  // namespace dizad::view
