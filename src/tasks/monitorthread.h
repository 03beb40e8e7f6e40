#pragma once
// Watches local directories and reports changes of their entries to the
// folders showing them.
//
// The whole program shares one inotify instance, read by one monitor thread
// that starts with the first watch. When the last watch goes the thread is
// woken and ends by itself, closing the instance; nothing ever waits for it,
// since it may be held in reading a record for as long as a disk does not
// answer. A watch added while it winds down keeps it running. Each watched
// folder holds a TMonitorThread: its registration, one watch descriptor on
// the shared instance, added when the folder starts watching and removed when
// it stops. Two folders on one directory (two tabs) get the same descriptor
// from the kernel; the descriptor is counted, both get every report, and the
// watch stays until the last of them stops.
//
// The thread waits on the inotify descriptor and on an eventfd that wakes it
// for its end; it never polls on a timer. Created or moved-in entries are
// reported as new, deleted or moved-out ones as removed, written,
// closed-after-writing or attribute changes as modified, and a rename inside
// a directory as one report carrying the old and the new name.
//
// A moved-from record is held until its moved-to partner arrives. The kernel
// queues the pair back to back, but a read can end between them, so an unpaired
// moved-from at the end of a read is kept for up to MoveGrace more: if the next
// record is its partner the pair becomes a rename (or, across two watched
// folders, a removal in one and a new entry in the other), otherwise (the
// entry left the directory) it is reported as removed, before anything that
// follows it. A modified record right after another report of the same name
// adds nothing and is dropped.
//
// The thread also reads each new, modified or renamed entry's record (one
// statx, the same record a listing gives), so the GUI thread only applies
// reports and never touches the disk for them; Record is none when the entry
// was gone again when read. A registration can forbid that (a network share:
// one share that stops answering would hold the thread, and with it the live
// updates of every folder): its reports come Unread, and the folder reads
// the records off the GUI thread itself. Every report of one read goes to the GUI thread
// in one posted hand-over, in order; the thread does not wait for it. Records
// that keep coming are read for a few milliseconds more into the same
// hand-over, so a storm costs the GUI thread few hand-overs. A folder that
// stops watching gets nothing more, even from a hand-over already posted.
// The thread hands over with toolkit::QueueFromDetached, so a hand-over
// made while the program ends is dropped, not delivered to a folder gone.
// The thread runs at a lower priority than the GUI thread: under load it
// falls behind (and at worst costs an overflow) rather than the window.
//
// Names are the entries' bytes decoded with toolkit::DecodeFileName, the same
// text the shell folder gives the entry when it lists the directory, so a
// report always names the item it concerns, UTF-8 or not.
//
// When changes come faster than the thread reads them the kernel's queue
// overflows and changes are lost. The queue is shared, so the thread writes a
// line to the log and sends a faReload report (no name) to every watched
// folder: each must read all its entries again. Watching goes on. When a
// watched directory itself is deleted, moved or unmounted, its folders get
// what came before and then a faGone report; its watch ends.
//
// When the kernel refuses a watch (ENOSPC: the per-user limit of watches;
// EMFILE: of instances; ENOMEM) the registration says so (WatchError) and
// nothing is reported for it: the folder must read itself again now and then.
//
// Field prefix: mt. Registrations are created, shut down and destroyed on
// the GUI thread; reports arrive on the GUI thread.

#include <QString>
#include <chrono>
#include <functional>
#include <memory>
#include <vector>

#include "shell/itemidlist.h"

namespace dizad::tasks {

class TMonitorThread;
struct TWatchLink;

enum TFolderAction { faNew, faRemoved, faModified, faRenamed, faReload, faGone };

// One change: the entry's name relative to the folder, the previous name for
// a rename; both empty for faReload and faGone, which concern the whole
// folder. Record is the entry's record under Name as the monitor read it
// (new, modified, renamed; none when it was gone by then). Unread: the
// monitor did not read it (the registration forbids it), so Record tells
// nothing and the folder must read it.
struct TFolderItemInfo {
  QString Name;
  QString OldName;
  TFolderAction Action = faNew;
  shell::TItemIdList Record;
  bool Unread = false;
};

// The folder side of a monitor. Called on the GUI thread.
class TMonitorClient {
 public:
  virtual ~TMonitorClient() = default;
  virtual void OnMonitorNotify(TMonitorThread* Sender, const TFolderItemInfo& AFolderItem) = 0;
};

// One folder's watch on the shared monitor.
class TMonitorThread {
 public:
  static constexpr std::chrono::milliseconds MoveGrace{100};

  // Starts watching Path at once. A directory that cannot be watched gives a
  // registration that is not Watching (WatchError says why). Without
  // ReadRecords the monitor thread never touches Path's entries: reports
  // come Unread.
  TMonitorThread(TMonitorClient* VirtualFolder, const QString& Path, bool ReadRecords = true);
  ~TMonitorThread();
  TMonitorThread(const TMonitorThread&) = delete;
  TMonitorThread& operator=(const TMonitorThread&) = delete;

  // Forgets the folder (a hand-over already posted then gives it nothing)
  // and removes the watch; the monitor thread ends by itself after the last
  // watch. Never waits for the thread. GUI thread.
  void Shutdown();

  // The watch is in place and its directory still there.
  bool Watching() const;
  // True when not watching: the watch was refused, shut down, or the
  // directory went away.
  bool Finished() const { return !Watching(); }
  // The errno of a refused watch; 0 when the kernel took it.
  int WatchError() const { return mtError; }
  const QString& Path() const { return mtPath; }

  // --- for tests ---------------------------------------------------------------
  // Makes every later watch fail with Errno as if the kernel refused it (0:
  // watches work again). GUI thread.
  static void FailWatchesWith(int Errno);
  // While held, the monitor thread reads nothing, so the kernel's queue fills
  // as it would behind a slow reader. Any thread.
  static void HoldReading(bool Hold);
  // Watch descriptors in place on the shared instance. Any thread.
  static int WatchCount();
  // The monitor thread runs, or winds down after the last watch went and
  // still holds the instance. Any thread.
  static bool ThreadRunning();
  // Reads the records of entries of a directory, by their names' bytes:
  // element i is entry i's record, none when it does not exist.
  using TRecordReader = std::function<std::vector<shell::TItemIdList>(
      const QString& Dir, const std::vector<QByteArray>& Names)>;
  // Makes the monitor thread read records with Reader (none: the usual
  // shell::localEntries), so a test can hold it there. Any thread.
  static void ReadRecordsWith(TRecordReader Reader);

 private:
  const QString mtPath;
  int mtError = 0;
  std::shared_ptr<TWatchLink> mtLink;  // none when refused or shut down; GUI thread
};

}  // namespace dizad::tasks
