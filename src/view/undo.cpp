// The trash, deleting for good, undo and redo.

#include "view/undo.h"

#include "shell/gioutil.h"
#include "toolkit/filename.h"
#include "toolkit/notice.h"
#include "toolkit/question.h"
#include "toolkit/sync.h"
#include "view/fileactions.h"
#include "view/renaming.h"
#include "view/virtualfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace dizad::view {

using tasks::TFileOperation;
using tasks::TOpDone;
using tasks::TOpKind;
using toolkit::TGError;
using toolkit::TGObjectPtr;

namespace {

// The last path segment. A path that ends in "/", such as "/", is returned whole.
QString nameOf(const QString& Path) {
  const QString name = Path.section(QLatin1Char('/'), -1);
  return name.isEmpty() ? Path : name;
}

QString quoted(const QString& Path) {
  return QStringLiteral("“%1”").arg(toolkit::PrintableFileName(nameOf(Path)));
}

// "/a/b" gives "/a". "/a" and a path without any slash both give "/".
QString parentOf(const QString& Path) {
  const qsizetype cut = Path.lastIndexOf(QLatin1Char('/'));
  return cut <= 0 ? QStringLiteral("/") : Path.left(cut);
}

// "“a.txt”" for one item, "3 items" for more.
QString itemsText(const std::vector<TOpDone>& Items, bool FromSource) {
  // FromSource picks Source or Target for a single item. An empty list reads "0 items".
  if (Items.size() == 1) return quoted(FromSource ? Items[0].Source : Items[0].Target);
  return QStringLiteral("%1 items").arg(Items.size());
}

// A leading "/" marks a local path, which is encoded as a file name. Anything else is taken as a
// URI.
TGObjectPtr<GFile> fileOf(const QString& Path) {
  if (Path.startsWith(QLatin1Char('/')))
    return TGObjectPtr<GFile>::Adopt(
        g_file_new_for_path(toolkit::EncodeFileName(Path).constData()));
  return TGObjectPtr<GFile>::Adopt(g_file_new_for_uri(Path.toUtf8().constData()));
}

// Whether the entry at Path is still the one an operation made: the same
// inode, size and modification time. A missing entry is told apart.
enum class TIdentity { Same, Changed, Missing };
TIdentity identityOf(const TOpDone& Item) {
  struct stat st {};
  // A URI target cannot be checked with lstat here. It reads as changed, so undoing a copy asks
  // before trashing it.
  if (!Item.Target.startsWith(QLatin1Char('/'))) return TIdentity::Changed;  // cannot tell
  if (::lstat(toolkit::EncodeFileName(Item.Target).constData(), &st) != 0)
    return errno == ENOENT ? TIdentity::Missing : TIdentity::Changed;
  // Seconds and nanoseconds are joined into one nanosecond count, to compare with MtimeNs.
  const qint64 mtime = qint64(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  // A folder's own size is the file system's business, not the user's.
  const bool sizeSame = S_ISDIR(st.st_mode) || qint64(st.st_size) == Item.Size;
  // Inode, time and size must all match. lstat compares a symlink itself, not what it points to.
  return sizeSame && mtime == Item.MtimeNs && quint64(st.st_ino) == Item.Inode ? TIdentity::Same
                                                                               : TIdentity::Changed;
}

// The URI in the trash of the newest item trashed from Path, or empty.
QString findInTrash(const QString& Path) {
  // A trash that cannot be enumerated gives an empty result, which the caller reports as no longer
  // in the trash.
  TGObjectPtr<GFile> trash = TGObjectPtr<GFile>::Adopt(g_file_new_for_uri("trash:///"));
  TGError error;
  TGObjectPtr<GFileEnumerator> list = TGObjectPtr<GFileEnumerator>::Adopt(
      g_file_enumerate_children(trash.get(), "standard::name,trash::orig-path,trash::deletion-date",
                                G_FILE_QUERY_INFO_NONE, nullptr, error.out()));
  if (!list) return {};
  QString found;
  QString newest;
  const QByteArray wanted = toolkit::EncodeFileName(Path);
  while (GFileInfo* raw = g_file_enumerator_next_file(list.get(), nullptr, nullptr)) {
    TGObjectPtr<GFileInfo> info = TGObjectPtr<GFileInfo>::Adopt(raw);
    const char* orig = g_file_info_get_attribute_byte_string(info.get(), "trash::orig-path");
    // The original path is compared byte for byte in its encoded form.
    if (!orig || wanted != orig) continue;
    const char* date = g_file_info_get_attribute_string(info.get(), "trash::deletion-date");
    const QString when = date ? QString::fromUtf8(date) : QString();
    // Deletion dates are compared as strings. An equal or later date replaces the item found so
    // far, and a missing date is the empty string, which sorts before any date.
    if (!found.isEmpty() && when < newest) continue;
    newest = when;
    TGObjectPtr<GFile> child =
        TGObjectPtr<GFile>::Adopt(g_file_enumerator_get_child(list.get(), info.get()));
    found = shell::uriOf(child.get());
  }
  return found;
}

// Path, or "name (2).ext", "name (3).ext", … : the first that is free.
QString freePath(const QString& Path, bool IsFolder) {
  const QString dir = parentOf(Path);
  const QString name = nameOf(Path);
  const int base = baseNameLength(name, IsFolder);
  // "/d/a.txt" is tried as "/d/a (2).txt", then "/d/a (3).txt", and so on up to 9999. A folder
  // "/d/x.y" becomes "/d/x.y (2)". When every candidate is taken the result is empty.
  for (int n = 2; n < 10000; ++n) {
    const QString candidate =
        QStringLiteral("%1/%2 (%3)%4").arg(dir, name.left(base)).arg(n).arg(name.mid(base));
    struct stat st {};
    // Only ENOENT counts as free. A candidate that fails for any other reason is skipped.
    if (::lstat(toolkit::EncodeFileName(candidate).constData(), &st) != 0 && errno == ENOENT)
      return candidate;
  }
  return {};
}

// The home trash (the freedesktop layout under the user's data folder):
// its items are restored by a rename and the removal of their info file,
// which needs no desktop service to answer.
QByteArray homeTrash() {
  return QByteArray(g_get_user_data_dir()) + "/Trash";
}

// The name in the home trash's "files" folder that Uri ("trash:///name")
// stands for, when it is there; empty otherwise.
QByteArray homeTrashName(const QString& Uri) {
  const QString prefix = QStringLiteral("trash:///");
  if (!Uri.startsWith(prefix)) return {};
  // The name is percent-decoded. An empty name, or one with a "/", is refused, so only a single
  // entry directly inside "files" is accepted.
  const QByteArray name = QByteArray::fromPercentEncoding(Uri.mid(prefix.size()).toUtf8());
  if (name.isEmpty() || name.contains('/')) return {};
  struct stat st {};
  // The entry must still be in the home trash's "files" folder. Otherwise the GIO path below
  // handles the item.
  if (::lstat(QByteArray(homeTrash() + "/files/" + name).constData(), &st) != 0) return {};
  return name;
}

// The home trash's name of the newest item trashed from Path; empty when
// none.
QByteArray findInHomeTrash(const QString& Path) {
  const QByteArray wanted = toolkit::EncodeFileName(Path);
  QByteArray found;
  QByteArray newest;
  QDir info(QString::fromLocal8Bit(homeTrash() + "/info"));
  // Each .trashinfo file gives its Path= line, percent-decoded, and its DeletionDate= line, as it
  // is. The name in "files" is the info file's name without ".trashinfo".
  for (const QString& entry : info.entryList({QStringLiteral("*.trashinfo")}, QDir::Files)) {
    QFile file(info.filePath(entry));
    if (!file.open(QIODevice::ReadOnly)) continue;
    QByteArray path, date;
    for (const QByteArray& line : file.readAll().split('\n')) {
      if (line.startsWith("Path=")) path = QByteArray::fromPercentEncoding(line.mid(5).trimmed());
      if (line.startsWith("DeletionDate=")) date = line.mid(13).trimmed();
    }
    // Same rule as in findInTrash: an equal or later date replaces the item found so far.
    if (path != wanted || (!found.isEmpty() && date < newest)) continue;
    newest = date;
    found = toolkit::EncodeFileName(entry.left(entry.size() - int(qstrlen(".trashinfo"))));
  }
  return found;
}

struct TRestored {
  std::vector<TOpDone> Back;  // Source: where the item is again
  QStringList Notes;          // restored under another name
  QStringList Problems;
};

// Moves the items of a trash step back where they were, never over an entry
// that took their place meanwhile (they come back beside it under a
// numbered name). Blocking.
TRestored restoreFromTrash(const std::vector<TOpDone>& Items) {
  TRestored out;
  for (const TOpDone& item : Items) {
    QByteArray home = homeTrashName(item.Target);
    if (home.isEmpty() && item.Target.isEmpty()) home = findInHomeTrash(item.Source);
    if (!home.isEmpty()) {
      const QByteArray from = QByteArray(homeTrash() + "/files/" + home);
      struct stat st {};
      ::lstat(from.constData(), &st);
      QString target = item.Source;
      const QByteArray parent = toolkit::EncodeFileName(parentOf(target));
      // The item's original folder is made again when it is gone.
      if (::access(parent.constData(), F_OK) != 0) QDir().mkpath(parentOf(target));
      int error = EEXIST;
      // RENAME_NOREPLACE fails with EEXIST instead of replacing. Each EEXIST moves on to the next
      // free numbered name, with at most three tries: "a.txt", then "a (2).txt", and so on.
      for (int attempt = 0; attempt < 3 && error == EEXIST; ++attempt) {
        error = ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD,
                            toolkit::EncodeFileName(target).constData(), RENAME_NOREPLACE) == 0
                    ? 0
                    : errno;
        if (error == EEXIST) target = freePath(item.Source, S_ISDIR(st.st_mode));
        // freePath found nothing. The error stays EEXIST and the item falls through to the GIO
        // path.
        if (target.isEmpty()) break;
      }
      if (error == 0) {
        ::unlink(QByteArray(homeTrash() + "/info/" + home + ".trashinfo").constData());
        if (target != item.Source)
          out.Notes << QStringLiteral("%1 came back as %2: its name was taken.")
                           .arg(quoted(item.Source), quoted(target));
        // Back records where the item is now. Its Target stays empty.
        out.Back.push_back(TOpDone{target, QString()});
        continue;
      }
      // Another file system (EXDEV) or a file system without the flag:
      // GIO moves it below.
    }
    // The GIO path covers items not found in the home trash and renames that failed. It uses the
    // recorded URI, or the newest trash item whose original path matches.
    const QString uri = item.Target.isEmpty() ? findInTrash(item.Source) : item.Target;
    if (uri.isEmpty()) {
      out.Problems << QStringLiteral("%1 is no longer in the trash.").arg(quoted(item.Source));
      continue;
    }
    TGObjectPtr<GFile> from = fileOf(uri);
    GFileType type =
        g_file_query_file_type(from.get(), G_FILE_QUERY_INFO_NOFOLLOW_SYMLINKS, nullptr);
    // An unknown type means the item is gone from the trash.
    if (type == G_FILE_TYPE_UNKNOWN) {
      out.Problems << QStringLiteral("%1 is no longer in the trash.").arg(quoted(item.Source));
      continue;
    }
    QString target = item.Source;
    TGObjectPtr<GFile> parent = fileOf(parentOf(target));
    // Its folder went meanwhile: made again, as the desktop's trash does.
    if (!g_file_query_exists(parent.get(), nullptr))
      g_file_make_directory_with_parents(parent.get(), nullptr, nullptr);
    TGError error;
    bool moved = false;
    // The same numbered retry as above, with at most three tries. Any error other than "exists"
    // ends the tries.
    for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
      TGObjectPtr<GFile> to = fileOf(target);
      moved = g_file_move(from.get(), to.get(), G_FILE_COPY_NOFOLLOW_SYMLINKS, nullptr, nullptr,
                          nullptr, error.out());
      if (moved || !error.Matches(G_IO_ERROR, G_IO_ERROR_EXISTS)) break;
      target = freePath(item.Source, type == G_FILE_TYPE_DIRECTORY);
      if (target.isEmpty()) break;
    }
    if (!moved) {
      // The message of the last failed try is reported.
      out.Problems << QStringLiteral("%1: %2").arg(quoted(item.Source), error.Message());
      continue;
    }
    if (target != item.Source)
      out.Notes << QStringLiteral("%1 came back as %2: its name was taken.")
                       .arg(quoted(item.Source), quoted(target));
    out.Back.push_back(TOpDone{target, QString()});
  }
  return out;
}

}  // namespace

// --- TUndoEntry, TUndoStack ----------------------------------------------------------

QString TUndoEntry::Describe() const {
  // Used in the "Undone:" and "Redone:" notices and in the problem texts. A rename is named by its
  // old name, a new folder by its path.
  switch (Kind) {
    case TUndoKind::Rename:
      return QStringLiteral("rename of %1")
          .arg(Items.empty() ? QString() : quoted(Items[0].Source));
    case TUndoKind::NewFolder:
      return QStringLiteral("new folder %1")
          .arg(Items.empty() ? QString() : quoted(Items[0].Target));
    case TUndoKind::Copy:
      return QStringLiteral("copy of %1").arg(itemsText(Items, true));
    case TUndoKind::Move:
      return QStringLiteral("move of %1").arg(itemsText(Items, true));
    case TUndoKind::Trash:
      return QStringLiteral("moving %1 to the trash").arg(itemsText(Items, true));
  }
  return {};
}

// One path reads "Delete “a” for good?". Four paths are all named. Five name the first three and
// add " and 2 more".
QString deleteQuestion(const QStringList& Paths) {
  constexpr int Named = 3;
  QString what;
  if (Paths.size() == 1) {
    what = QStringLiteral("Delete %1 for good?").arg(quoted(Paths[0]));
  } else {
    QStringList names;
    // Four names read as well as "three and 1 more".
    const int shown = Paths.size() <= Named + 1 ? int(Paths.size()) : Named;
    for (int i = 0; i < shown; ++i) names << quoted(Paths[i]);
    what = QStringLiteral("Delete %1 items for good? %2")
               .arg(Paths.size())
               .arg(names.join(QStringLiteral(", ")));
    if (shown < Paths.size()) what += QStringLiteral(" and %1 more").arg(Paths.size() - shown);
  }
  return what + QStringLiteral("\nThis cannot be undone.");
}

// A new action clears the redo stack, since the stack's steps no longer follow on from it.
void TUndoStack::Record(TUndoEntry Entry) {
  usRedo.clear();
  PushUndo(std::move(Entry));
}

// Expects a non-empty stack. Step checks CanUndo or CanRedo before taking.
TUndoEntry TUndoStack::TakeUndo() {
  TUndoEntry e = std::move(usUndo.back());
  usUndo.pop_back();
  return e;
}

TUndoEntry TUndoStack::TakeRedo() {
  TUndoEntry e = std::move(usRedo.back());
  usRedo.pop_back();
  return e;
}

void TUndoStack::PushUndo(TUndoEntry Entry) {
  usUndo.push_back(std::move(Entry));
  while (usUndo.size() > MaxEntries) usUndo.pop_front();
}

void TUndoStack::PushRedo(TUndoEntry Entry) {
  usRedo.push_back(std::move(Entry));
  while (usRedo.size() > MaxEntries) usRedo.pop_front();
}

// --- trash and delete ---------------------------------------------------------------

void TFileActions::Trash(const QStringList& Paths) {
  // An empty list starts no operation.
  if (!Paths.isEmpty()) Run(TOpKind::Trash, Paths);
}

void TFileActions::DeleteForGood(const QStringList& Paths) {
  if (Paths.isEmpty()) return;
  toolkit::TQuestion question;
  question.Text = deleteQuestion(Paths);
  question.Choices = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
  // Cancel is both the cancel and the default choice, so only choosing Delete runs the deletion.
  question.CancelChoice = 1;
  question.DefaultChoice = 1;
  toolkit::AskUser(
      question, [this, life = std::weak_ptr<int>(faLife), Paths](const toolkit::TAnswer& Answer) {
        if (life.expired() || Answer.Choice != 0) return;
        Run(TOpKind::Delete, Paths);
      });
}

// --- recording ----------------------------------------------------------------------

TUndoStack& TFileActions::Undos() {
  // The stack is made on first use. CanUndo and CanRedo treat a missing stack as empty.
  if (!faUndo) faUndo = std::make_unique<TUndoStack>();
  return *faUndo;
}

bool TFileActions::CanUndo() const {
  return faUndo && faUndo->CanUndo();
}

bool TFileActions::CanRedo() const {
  return faUndo && faUndo->CanRedo();
}

void TFileActions::RecordUndo(TUndoEntry Entry) {
  // An entry without items is never recorded, so it cannot clear the redo stack.
  if (!Entry.Items.empty()) Undos().Record(std::move(Entry));
}

namespace {

TUndoEntry entryOf(TOpKind Kind, const QString& TargetDir, const std::vector<TOpDone>& Done) {
  TUndoEntry e;
  // Any kind other than Copy or Move is recorded as Trash.
  e.Kind = Kind == TOpKind::Copy   ? TUndoKind::Copy
           : Kind == TOpKind::Move ? TUndoKind::Move
                                   : TUndoKind::Trash;
  e.TargetDir = TargetDir;
  e.Items = Done;
  return e;
}

}  // namespace

tasks::TFileOperation* TFileActions::RunAs(TRunMode Mode, TOpKind Kind, const QStringList& Sources,
                                           const QString& TargetDir,
                                           std::function<void(TFileOperation*)> Finished) {
  TFileOperation* op =
      tasks::Operations().Add(std::make_unique<TFileOperation>(Kind, Sources, TargetDir));
  if (!op) return nullptr;
  const quint64 id = op->Id();
  // Deletions are never recorded, and Quiet runs (undo and redo steps themselves) are not either.
  const bool recorded = Mode == TRunMode::Record && Kind != TOpKind::Delete;
  // faRecording counts the recorded operations still running, so that Step can wait for them.
  if (recorded) ++faRecording;
  faOpLinks[id] = op->OnFinished.Connect(
      [this, id, recorded, Kind, TargetDir, Finished = std::move(Finished)](TFileOperation* Op) {
        // Held to the end of this call: dropping it disconnects this listener.
        toolkit::TConnection link = std::move(faOpLinks[id]);
        // The map entry goes now. The connection lives on in link until this call returns.
        faOpLinks.erase(id);
        if (recorded) {
          --faRecording;
          if (!Op->Done().empty()) {
            RecordUndo(entryOf(Kind, TargetDir, Op->Done()));
            // Notes that the waiting undo now has a step of its own to undo.
            faWaitRecorded = faUndoWaits;
          }
        }
        if (Finished) Finished(Op);
        // Undo waited for every recorded operation running: it undoes the
        // newest step any of them left, whichever ended last.
        if (recorded && faUndoWaits && faRecording == 0) {
          faUndoWaits = false;
          // None of the operations the undo waited for recorded anything. A notice replaces
          // undoing an older, unrelated step.
          if (!faWaitRecorded)
            toolkit::ShowNotice(QStringLiteral("Nothing to undo: the operation did nothing."),
                                toolkit::TNoticeKind::Info);
          else
            Step(true);
        }
      });
  return op;
}

// --- undo and redo --------------------------------------------------------------------

void TFileActions::Undo() {
  Step(true);
}

void TFileActions::Redo() {
  Step(false);
}

void TFileActions::Step(bool Back) {
  using toolkit::TNoticeKind;
  // One step at a time. FinishStep clears faStepping.
  if (faStepping) {
    toolkit::ShowNotice(Back ? QStringLiteral("The last undo is still running.")
                             : QStringLiteral("The last redo is still running."),
                        TNoticeKind::Info);
    return;
  }
  // The newest step is still being done: it is undone once it ends.
  if (Back && faRecording > 0) {
    // Only the first Undo that starts waiting resets faWaitRecorded. Further presses while waiting
    // fold into the same single undo.
    if (!faUndoWaits) faWaitRecorded = false;
    faUndoWaits = true;
    return;
  }
  TUndoStack& stack = Undos();
  if (Back ? !stack.CanUndo() : !stack.CanRedo()) {
    toolkit::ShowNotice(
        Back ? QStringLiteral("Nothing to undo.") : QStringLiteral("Nothing to redo."),
        TNoticeKind::Info);
    return;
  }
  // An open rename editor is left first. Per the editor's rules, a changed usable name may be
  // renamed then.
  if (faEditor) faEditor->Leave();
  faStepping = true;
  // The entry leaves its stack before the work runs. FinishStep puts the opposite entry on the
  // other stack only when something was done, so a step that did nothing is dropped.
  StepUndo(Back ? stack.TakeUndo() : stack.TakeRedo(), Back);
}

void TFileActions::FinishStep(bool Back, const TUndoEntry& Original, TUndoEntry Opposite,
                              const QString& Problem) {
  faStepping = false;
  // No items in Opposite means nothing changed: nothing is pushed and no success notice shows.
  if (!Opposite.Items.empty()) {
    if (Back)
      Undos().PushRedo(std::move(Opposite));
    else
      Undos().PushUndo(std::move(Opposite));
    toolkit::ShowNotice(
        (Back ? QStringLiteral("Undone: ") : QStringLiteral("Redone: ")) + Original.Describe(),
        toolkit::TNoticeKind::Info);
  }
  // A problem is reported even after a step that partly succeeded.
  if (!Problem.isEmpty())
    toolkit::ShowNotice((Back ? QStringLiteral("Could not undo the %1: %2")
                              : QStringLiteral("Could not redo the %1: %2"))
                            .arg(Original.Describe(), Problem));
}

void TFileActions::StepUndo(TUndoEntry Entry, bool Back) {
  std::weak_ptr<int> life = faLife;
  switch (Entry.Kind) {
    case TUndoKind::Rename: {
      // A rename entry holds one item. Undo renames Target back to Source's name, and redo does
      // the opposite.
      const TOpDone item = Entry.Items.front();
      const QString from = Back ? item.Target : item.Source;
      const QString to = Back ? item.Source : item.Target;
      RenamePath(
          from, nameOf(to),
          [this, Back, Entry](const TFsResult& Result) {
            // The same entry serves both ways, because Back chooses which side is old and which is
            // new.
            FinishStep(Back, Entry, Result.Ok ? Entry : TUndoEntry{}, Result.Reason);
            TVirtualFolder* folder = ActiveFolder();
            const QString shown = nameOf(Back ? Entry.Items[0].Source : Entry.Items[0].Target);
            // The renamed item is shown only when the active folder is the one it lives in.
            if (Result.Ok && folder && ActiveDirectory() == parentOf(Entry.Items[0].Source))
              ShowEntry(folder, shown, false);
          },
          false);
      return;
    }
    case TUndoKind::NewFolder: {
      const QString path = Entry.Items.front().Target;
      // The file system call runs on a detached thread. Its result is queued back, and life is
      // checked before any member is touched.
      toolkit::RunDetached(
          [this, life, Entry, Back, path] {
            // Undo removes the folder only when it is empty. Redo makes it again, failing when
            // something has its name.
            const TFsResult result = Back ? removeEmptyFolder(path) : makeFolder(path);
            toolkit::QueueFromDetached([this, life, Entry, Back, path, result] {
              if (life.expired()) return;
              // Success, or any failure other than NotEmpty, ends the step right away.
              if (result.Ok || !result.NotEmpty) {
                FinishStep(Back, Entry, result.Ok ? Entry : TUndoEntry{}, result.Reason);
                return;
              }
              // Things were put into it since: they are not ours to remove
              // unasked, and go to the trash at most.
              toolkit::TQuestion question;
              question.Text =
                  QStringLiteral(
                      "%1 is not empty any more. Move it to the trash with what it holds?")
                      .arg(quoted(path));
              question.Choices = {QStringLiteral("Move to Trash"), QStringLiteral("Keep")};
              question.CancelChoice = 1;
              question.DefaultChoice = 1;
              toolkit::AskUser(question, [this, life, Entry, path](const toolkit::TAnswer& Answer) {
                if (life.expired()) return;
                if (Answer.Choice != 0) {
                  // Keep ends the step with nothing done and no problem. Only undo can get here,
                  // since NotEmpty comes only from removing.
                  FinishStep(true, Entry, {}, {});
                  return;
                }
                // Trashed as a Quiet run, so nothing is recorded. When it works, the NewFolder
                // entry goes to redo, and redo makes the folder again, empty.
                RunAs(TRunMode::Quiet, TOpKind::Trash, {path}, {},
                      [this, Entry](TFileOperation* Op) {
                        FinishStep(true, Entry, Op->Done().empty() ? TUndoEntry{} : Entry,
                                   Op->Done().empty() ? Op->Summary() : QString());
                      });
              });
            });
          },
          "undo folder");
      return;
    }
    case TUndoKind::Copy:
      if (Back) {
        UndoCopy(std::move(Entry));
      } else {
        QStringList sources;
        for (const TOpDone& item : Entry.Items) sources << item.Source;
        // Redo copies again from the same sources into the same folder. The new Done list becomes
        // the undo entry, so the new copies' identities are what a later undo checks.
        RunAs(TRunMode::Quiet, TOpKind::Copy, sources, Entry.TargetDir,
              [this, Entry](TFileOperation* Op) {
                FinishStep(false, Entry, entryOf(TOpKind::Copy, Entry.TargetDir, Op->Done()),
                           Op->Summary());
              });
      }
      return;
    case TUndoKind::Move:
      if (Back) {
        UndoMove(std::move(Entry));
      } else {
        QStringList sources;
        for (const TOpDone& item : Entry.Items) sources << item.Source;
        RunAs(TRunMode::Quiet, TOpKind::Move, sources, Entry.TargetDir,
              [this, Entry](TFileOperation* Op) {
                FinishStep(false, Entry, entryOf(TOpKind::Move, Entry.TargetDir, Op->Done()),
                           Op->Summary());
              });
      }
      return;
    case TUndoKind::Trash:
      if (Back) {
        UndoTrash(std::move(Entry));
      } else {
        QStringList sources;
        for (const TOpDone& item : Entry.Items) sources << item.Source;
        RunAs(TRunMode::Quiet, TOpKind::Trash, sources, {}, [this, Entry](TFileOperation* Op) {
          FinishStep(false, Entry, entryOf(TOpKind::Trash, {}, Op->Done()), Op->Summary());
        });
      }
      return;
  }
  // Reached only for a kind that the switch does not handle. It clears faStepping so that later
  // steps are not blocked.
  faStepping = false;
}

void TFileActions::UndoCopy(TUndoEntry Entry) {
  // The copies go to the trash, not away for good: the originals may have
  // gone since, and a copy may be all that is left.
  std::weak_ptr<int> life = faLife;
  toolkit::RunDetached(
      [this, life, Entry] {
        std::vector<TOpDone> same, changed;
        QStringList kept;
        for (const TOpDone& item : Entry.Items) {
          // Poured into a folder that was there before: the folder holds
          // more than the copy and is not taken away.
          if (item.Merged) {
            kept << quoted(item.Target);
            continue;
          }
          // Missing copies are dropped without a word. Unchanged ones go, and changed ones are
          // asked about.
          const TIdentity id = identityOf(item);
          if (id == TIdentity::Same) same.push_back(item);
          if (id == TIdentity::Changed) changed.push_back(item);
        }
        toolkit::QueueFromDetached([this, life, Entry, same, changed, kept] {
          if (life.expired()) return;
          // One state object is shared across the chain of question callbacks.
          auto state = std::make_shared<TCopyUndo>();
          if (!kept.isEmpty())
            state->Problems = QStringLiteral("%1 held things before the copy and stays.")
                                  .arg(kept.join(QStringLiteral(", ")));
          state->Entry = Entry;
          state->Going = same;
          state->Asked = changed;
          ContinueUndoCopy(state);
        });
      },
      "undo copy");
}

void TFileActions::ContinueUndoCopy(std::shared_ptr<TCopyUndo> State) {
  // Each changed copy is asked about in turn; then what may go goes.
  if (State->Next < State->Asked.size()) {
    const TOpDone item = State->Asked[State->Next++];
    toolkit::TQuestion question;
    question.Text =
        QStringLiteral("%1 was changed after it was copied. Move it to the trash anyway?")
            .arg(quoted(item.Target));
    question.Choices = {QStringLiteral("Move to Trash"), QStringLiteral("Keep")};
    question.CancelChoice = 1;
    question.DefaultChoice = 1;
    toolkit::AskUser(question, [this, life = std::weak_ptr<int>(faLife), State,
                                item](const toolkit::TAnswer& Answer) {
      if (life.expired()) return;
      if (Answer.Choice == 0) State->Going.push_back(item);
      ContinueUndoCopy(State);
    });
    return;
  }
  const TUndoEntry& entry = State->Entry;
  if (State->Going.empty()) {
    QString problem = State->Problems;
    // "No longer there" is reported only when nothing was kept and nothing was asked. If the user
    // kept every changed copy, no problem is reported.
    if (problem.isEmpty() && State->Asked.empty())
      problem = QStringLiteral("the copies are no longer there.");
    FinishStep(true, entry, {}, problem);
    return;
  }
  QStringList targets;
  // The trash operation's Done list names each copy by its path as Source. byTarget maps that path
  // back to the original item, so the redo entry keeps the first Source and Target.
  QHash<QString, TOpDone> byTarget;
  for (const TOpDone& item : State->Going) {
    targets << item.Target;
    byTarget.insert(item.Target, item);
  }
  RunAs(TRunMode::Quiet, TOpKind::Trash, targets, {},
        [this, entry, byTarget, State](TFileOperation* Op) {
          TUndoEntry redo = entry;
          redo.Items.clear();
          for (const TOpDone& gone : Op->Done())
            if (byTarget.contains(gone.Source)) redo.Items.push_back(byTarget.value(gone.Source));
          QStringList problems;
          if (!State->Problems.isEmpty()) problems << State->Problems;
          if (!Op->Summary().isEmpty()) problems << Op->Summary();
          FinishStep(true, entry, std::move(redo), problems.join(QLatin1Char(' ')));
        });
}

void TFileActions::UndoMove(TUndoEntry Entry) {
  // One move back per folder the items came from.
  QHash<QString, QStringList> byFolder;
  QHash<QString, TOpDone> byTarget;
  QStringList folders;
  QStringList kept;
  for (const TOpDone& item : Entry.Items) {
    // Poured into a folder that was there before: moving that folder back
    // would take what it held before along.
    if (item.Merged) {
      kept << quoted(item.Target);
      continue;
    }
    const QString from = parentOf(item.Source);
    if (!byFolder.contains(from)) folders << from;
    byFolder[from] << item.Target;
    byTarget.insert(item.Target, item);
  }
  struct TState {
    int Pending = 0;
    TUndoEntry Redo;
    QStringList Problems;
  };
  auto state = std::make_shared<TState>();
  // Pending counts the move operations. FinishStep runs once, when the last one ends.
  state->Pending = int(folders.size());
  state->Redo = Entry;
  state->Redo.Items.clear();
  if (!kept.isEmpty())
    state->Problems << QStringLiteral("%1 held things before the move and stays.")
                           .arg(kept.join(QStringLiteral(", ")));
  // Every item had been merged into a folder that was there before, so nothing moves back.
  if (folders.isEmpty()) {
    FinishStep(true, Entry, {}, state->Problems.join(QLatin1Char(' ')));
    return;
  }
  for (const QString& folder : folders)
    RunAs(TRunMode::Quiet, TOpKind::Move, byFolder.value(folder), folder,
          [this, Entry, state, byTarget](TFileOperation* Op) {
            // Done's Source is each item's old Target, which is mapped back to the recorded item.
            for (const TOpDone& back : Op->Done())
              if (byTarget.contains(back.Source))
                state->Redo.Items.push_back(byTarget.value(back.Source));
            if (!Op->Summary().isEmpty()) state->Problems << Op->Summary();
            if (--state->Pending == 0)
              FinishStep(true, Entry, std::move(state->Redo),
                         state->Problems.join(QLatin1Char(' ')));
          });
}

void TFileActions::UndoTrash(TUndoEntry Entry) {
  std::weak_ptr<int> life = faLife;
  toolkit::RunDetached(
      [this, life, Entry] {
        // restoreFromTrash blocks, so it runs on a detached thread.
        const TRestored restored = restoreFromTrash(Entry.Items);
        toolkit::QueueFromDetached([this, life, Entry, restored] {
          if (life.expired()) return;
          TUndoEntry redo = Entry;
          // The redo entry lists the restored places as Source. Redo trashes those paths again,
          // which also covers items that came back under a numbered name.
          redo.Items = restored.Back;
          FinishStep(true, Entry, std::move(redo), restored.Problems.join(QLatin1Char(' ')));
          for (const QString& note : restored.Notes)
            toolkit::ShowNotice(note, toolkit::TNoticeKind::Info);
          TVirtualFolder* folder = ActiveFolder();
          // The first restored item is shown only when the active folder is the one it came back
          // into.
          if (folder && !restored.Back.empty() &&
              ActiveDirectory() == parentOf(restored.Back.front().Source)) {
            QStringList names;
            for (const TOpDone& item : restored.Back) names << nameOf(item.Source);
            ShowEntry(folder, names.front(), false);
          }
        });
      },
      "undo trash");
}

}  // namespace dizad::view
