#pragma once
// File operations: copying, moving, trashing and deleting the user's files
// off the GUI thread, through the program's one queue of operations.
//
// TFileOperation is one operation the user asked for (copy these items into
// that folder). It runs on a thread of its own that the queue starts; the
// GUI thread follows it through its events and its Progress, and may pause,
// resume or cancel it at any time. Questions (a name that exists, a file that
// cannot be read) are asked through toolkit::AskUser (toolkit/question.h)
// with the operation's Id, and the operation's thread waits for the answer
// (a cancel wakes it).
//
// What an operation promises about the user's files:
//  - a file is written unnamed in the target folder (O_TMPFILE) and linked
//    to its name only when complete, or where that cannot be done, under a
//    hidden temporary name renamed into place; so a cancelled or failed copy
//    leaves no partial file under a real name and never touches an existing
//    file it did not replace (and a killed one leaves nothing at all, or a
//    hidden temporary);
//  - a move within one file system is a rename; across file systems each
//    source is deleted only after its copy is complete and closed;
//  - copies keep permissions, modification times and symbolic links (as
//    links); sparse files stay sparse; data goes through copy_file_range
//    (reflinks where offered), never through the program;
//  - copying a folder into itself is refused.
//
// TOperationQueue starts operations: several may run at once, but two whose
// work lies on the same device run one after the other, in the order added.
//
// Threads: an operation is made and freed on the GUI thread; Run runs on
// the queue's thread for it. Progress, State, Pause, Resume and Cancel may
// be used from any thread. Events are raised on the GUI thread.

#include "toolkit/signal.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace dizad::tasks {

enum class TOpKind {
  Copy,    // Sources into TargetDir
  Move,    // Sources into TargetDir (a rename within one file system)
  Trash,   // Sources to the desktop's trash (GIO's trash)
  Delete,  // Sources deleted for good (the caller asked the user first)
};

enum class TOpState { Waiting, Running, Paused, Finished };

// What an operation has done so far, for the window's progress.
struct TOpProgress {
  qint64 FilesDone = 0;
  qint64 FilesTotal = -1;  // -1 while the sources are still being counted
  qint64 BytesDone = 0;
  qint64 BytesTotal = -1;  // -1 while counting
  double BytesPerSecond = 0;
  qint64 MsLeft = -1;  // -1 while unknown
  QString Current;     // the file worked on now (a full path)
};

// One top-level item the operation finished, in order: what undo needs.
struct TOpDone {
  QString Source;  // the item as it was (a full path)
  // Copy / Move: the item's full path in the target (its name may differ:
  // "Keep Both" appends a number). Trash: the item's URI in the trash
  // ("trash:///name"), empty when it could not be told. Delete: empty.
  QString Target;
  // Copy: the copy's identity right after it was made (a file: its size,
  // modification time in nanoseconds and inode; a folder: of the folder
  // itself), so undoing can tell whether the user changed it since.
  qint64 Size = -1;
  qint64 MtimeNs = 0;
  quint64 Inode = 0;
  // Copy / Move: the item was a folder poured into a folder of the same name
  // that was there before, so Target holds more than what was done (undoing
  // must not remove Target as a whole).
  bool Merged = false;
};

// Something the operation did not do, and why, for the summary.
struct TOpFailure {
  QString Path;
  QString Reason;  // one line a user understands ("No space left on device")
};

class TFileOperation {
 public:
  // Sources are full local paths (or URIs of other GIO file systems);
  // TargetDir is a full path (Copy and Move only).
  TFileOperation(TOpKind Kind, QStringList Sources, QString TargetDir = {});
  ~TFileOperation();
  TFileOperation(const TFileOperation&) = delete;
  TFileOperation& operator=(const TFileOperation&) = delete;

  quint64 Id() const { return foId; }
  TOpKind Kind() const { return foKind; }
  const QStringList& Sources() const { return foSources; }
  const QString& TargetDir() const { return foTargetDir; }
  // What the window shows for it: "Copying 3 items to Docs",
  // "Moving “a.txt” to Docs", "Moving 2 items to the trash",
  // "Deleting 5 items".
  QString Title() const;

  // Any thread.
  TOpProgress Progress() const;
  TOpState State() const;
  void Pause();
  void Resume();
  // Stops at the next safe point (a partial file is removed); a question
  // being asked is answered with its cancel choice.
  void Cancel();
  bool Cancelled() const;

  // Once finished (GUI thread, from OnFinished on).
  const std::vector<TOpDone>& Done() const;
  const std::vector<TOpFailure>& Failures() const;
  // One line for the notice area when something was not done or the
  // operation was cancelled ("2 of 40 items were not copied: …"); empty
  // when everything was done.
  QString Summary() const;

  // Events, GUI thread.
  toolkit::TSignal<TFileOperation*> OnProgress;  // a few times a second at most
  toolkit::TSignal<TFileOperation*> OnStateChanged;
  toolkit::TSignal<TFileOperation*> OnFinished;

  // Does the whole operation on the calling thread (the queue's thread for
  // it; tests call it directly). Never on the GUI thread.
  void Run();

 private:
  struct TImpl;
  const quint64 foId;
  const TOpKind foKind;
  const QStringList foSources;
  const QString foTargetDir;
  std::unique_ptr<TImpl> foImpl;
};

class TOperationQueue {
 public:
  TOperationQueue();
  ~TOperationQueue();  // cancels what runs and waits for it (serving hand-overs)

  // Takes Operation and starts it on a thread of its own, or, when an
  // operation on the same device runs or waits, after those. GUI thread.
  TFileOperation* Add(std::unique_ptr<TFileOperation> Operation);
  // The operations running or waiting, in the order added. GUI thread.
  std::vector<TFileOperation*> Operations() const;
  bool Busy() const;

  // GUI thread. OnAdded when an operation was added; OnRemoved after its
  // OnFinished, just before the queue frees it.
  toolkit::TSignal<TFileOperation*> OnAdded;
  toolkit::TSignal<TFileOperation*> OnRemoved;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> oqImpl;
};

// The program's one queue; made on first use, on the GUI thread.
TOperationQueue& Operations();

}  // namespace dizad::tasks
