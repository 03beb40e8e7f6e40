#include "tasks/monitorthread.h"

#include "shell/shellfolder.h"
#include "toolkit/errors.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QHash>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace dizad::tasks {

// What a registration and the monitor thread share: the thread routes a
// descriptor's records to its links, a posted hand-over reads the client.
struct TWatchLink {
  TMonitorClient* Client = nullptr;  // GUI thread only; cleared by Shutdown
  TMonitorThread* Handle = nullptr;  // GUI thread only
  QString Path;                      // set before the link is shared
  int Wd = -1;                       // set before the link is shared
  bool ReadRecords = true;           // set before the link is shared
  std::atomic<bool> Gone{false};     // written by the monitor thread
};

namespace {

constexpr uint32_t watchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY |
                               IN_ATTRIB | IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF |
                               IN_ONLYDIR | IN_EXCL_UNLINK;
constexpr uint32_t goneMask = IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT;

using TLinks = std::vector<std::shared_ptr<TWatchLink>>;
using TRecordReader = TMonitorThread::TRecordReader;

// The reports of one read for one watch descriptor (every link on it gets
// them), with the raw name of each report for reading its record.
struct TWatchBatch {
  int Wd = -1;
  TLinks Links;  // the records are read only when every link allows it
  // Links given by the record itself (the directory went, an overflow):
  // kept as they are, not looked up again after the read.
  bool FixedLinks = false;
  QString Path;
  std::vector<TFolderItemInfo> Reports;
  std::vector<QByteArray> RawNames;  // per report: the bytes of Name, empty if no record
};

// An entry that left under one name, waiting for the record of its new name.
struct TMovedFrom {
  int Wd;
  uint32_t Cookie;
  QString Name;
};

class TReadBatch;

class TMonitorHub {
 public:
  static TMonitorHub& Instance() {
    // Never freed: a thread held in reading a record may outlive everything
    // else, and it must still find the hub when it comes back.
    static TMonitorHub* hub = new TMonitorHub;
    return *hub;
  }

  // Adds a watch of the link's Path; returns 0 or the errno of the refusal.
  // GUI thread.
  int Add(const std::shared_ptr<TWatchLink>& Link) {
    if (hbFailWith != 0) return hbFailWith;
    bool start = false;
    {
      std::lock_guard lock(hbLock);
      if (!hbInotify) {
        hbInotify = toolkit::TFileHandle(inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
        if (!hbInotify) return errno;
      }
      if (!hbWake) {
        hbWake = toolkit::TFileHandle(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
        if (!hbWake) return errno;
      }
      const int wd = inotify_add_watch(hbInotify.get(),
                                       toolkit::EncodeFileName(Link->Path).constData(), watchMask);
      if (wd < 0) {
        const int error = errno;
        if (!hbRunning && hbWatches.empty()) hbInotify = toolkit::TFileHandle();
        return error;
      }
      Link->Wd = wd;
      hbWatches[wd].push_back(Link);
      // A thread winding down (the last watch went) sees this watch when it
      // looks again and goes on; only a thread that ended is replaced.
      start = !hbRunning;
      hbRunning = true;
    }
    if (start) toolkit::RunDetached([this] { Run(); }, "dizad-monitor");
    return 0;
  }

  // Takes the link off its descriptor; the watch goes with its last link,
  // and the thread, woken, ends by itself once no watch is left. Never waits
  // for the thread. GUI thread.
  void Remove(const std::shared_ptr<TWatchLink>& Link) {
    bool wake = false;
    {
      std::lock_guard lock(hbLock);
      auto it = hbWatches.find(Link->Wd);
      if (it != hbWatches.end() && std::erase(it->second, Link) > 0 && it->second.empty()) {
        inotify_rm_watch(hbInotify.get(), Link->Wd);
        hbWatches.erase(it);
      }
      if (!hbWatches.empty()) return;
      wake = hbRunning;
      // No thread to close the instance: a program watching nothing holds none.
      if (!hbRunning) hbInotify = toolkit::TFileHandle();
    }
    if (wake) Wake();
  }

  void Hold(bool On) {
    hbHold = On;
    Wake();
  }

  int Count() {
    std::lock_guard lock(hbLock);
    return int(hbWatches.size());
  }

  bool Running() {
    std::lock_guard lock(hbLock);
    return hbRunning;
  }

  int hbFailWith = 0;  // GUI thread only

 private:
  void Wake() {
    std::lock_guard lock(hbLock);
    if (!hbWake) return;
    const uint64_t one = 1;
    // A full counter still wakes the thread, so a failed write changes nothing.
    [[maybe_unused]] ssize_t written = write(hbWake.get(), &one, sizeof one);
  }

  TLinks LinksOf(int Wd) {
    std::lock_guard lock(hbLock);
    auto it = hbWatches.find(Wd);
    return it == hbWatches.end() ? TLinks() : it->second;
  }

  // The directory of Wd went away: its links hear it once and the watch ends.
  TLinks Drop(int Wd, bool RemoveWatch) {
    std::lock_guard lock(hbLock);
    auto it = hbWatches.find(Wd);
    if (it == hbWatches.end()) return {};
    TLinks links = std::move(it->second);
    hbWatches.erase(it);
    if (RemoveWatch) inotify_rm_watch(hbInotify.get(), Wd);
    for (auto& l : links) l->Gone = true;
    return links;
  }

  // The monitor thread's body: Execute, and after a failure the hub ready
  // for a new thread.
  void Run();
  // Reads until no watch is left (true) or reading failed (false).
  bool Execute();
  // Ends the thread when no watch is left: the instance goes with it. A
  // watch added after this starts a new thread. Monitor thread.
  bool EndIfIdle() {
    std::lock_guard lock(hbLock);
    if (!hbWatches.empty()) return false;
    hbRunning = false;
    hbInotify = toolkit::TFileHandle();
    return true;
  }
  TRecordReader Reader() {
    std::lock_guard lock(hbLock);
    return hbReader ? hbReader : TRecordReader(shell::localEntries);
  }

 public:
  void SetReader(TRecordReader Reader) {
    std::lock_guard lock(hbLock);
    hbReader = std::move(Reader);
  }

 private:
  // Turns the records in Buffer into reports; returns how many there were.
  size_t Parse(TReadBatch& Batch, const char* Buffer, ssize_t Length);

  static constexpr std::chrono::milliseconds GatherWindow{10};
  static constexpr std::chrono::milliseconds GatherGap{2};
  static constexpr size_t GatherLimit = 8192;
  static constexpr int MonitorNice = 5;

  std::mutex hbLock;
  // Guarded by hbLock; the thread reads it unlocked while it runs, and only
  // the thread closes it while it runs.
  toolkit::TFileHandle hbInotify;
  toolkit::TFileHandle hbWake;  // eventfd; guarded by hbLock, kept for the program's life
  std::unordered_map<int, TLinks> hbWatches;  // guarded by hbLock
  bool hbRunning = false;           // guarded by hbLock: a thread was started and has not ended
  std::atomic<bool> hbHold{false};  // tests: read nothing while set
  TRecordReader hbReader;           // guarded by hbLock; tests: none for the usual reader
};

// Turns the records of one read into reports per watch descriptor, pairing
// renames. Monitor thread only.
class TReadBatch {
 public:
  TReadBatch(std::function<TLinks(int)> LinksOf, TRecordReader Reader)
      : rbLinksOf(std::move(LinksOf)), rbReader(std::move(Reader)) {}

  std::vector<TWatchBatch> Batches;
  std::optional<TMovedFrom> Pending;

  void FlushPending() {
    if (!Pending) return;
    const TMovedFrom p = *std::move(Pending);
    Pending.reset();
    Add(p.Wd, {p.Name, QString(), faRemoved, nullptr}, QByteArray());
  }

  // Records were lost: the queue is shared, so every watched folder must
  // read everything again.
  void Overflowed(const std::vector<std::pair<int, TLinks>>& All) {
    FlushPending();
    for (const auto& [wd, links] : All) {
      TWatchBatch& b = BatchOf(wd, &links);
      b.FixedLinks = true;
      if (!b.Reports.empty() && b.Reports.back().Action == faReload) continue;
      b.Reports.push_back({QString(), QString(), faReload, nullptr});
      b.RawNames.emplace_back();
    }
  }

  void Gone(int Wd, const TLinks& Links) {
    if (Pending && Pending->Wd == Wd) FlushPending();
    TWatchBatch& b = BatchOf(Wd, &Links);
    b.Links = Links;
    b.FixedLinks = true;
    b.Reports.push_back({QString(), QString(), faGone, nullptr});
    b.RawNames.emplace_back();
  }

  void Record(int Wd, uint32_t Mask, uint32_t Cookie, const char* Raw, size_t Length) {
    const QString name = toolkit::DecodeFileName(Raw, qsizetype(Length));
    const QByteArray raw(Raw, qsizetype(Length));
    if (Mask & IN_MOVED_TO) {
      if (Pending && Pending->Cookie == Cookie) {
        const TMovedFrom p = *std::move(Pending);
        Pending.reset();
        if (p.Wd == Wd) {
          Add(Wd, {name, p.Name, faRenamed, nullptr}, raw);
        } else {
          // From one watched folder to another.
          Add(p.Wd, {p.Name, QString(), faRemoved, nullptr}, QByteArray());
          Add(Wd, {name, QString(), faNew, nullptr}, raw);
        }
      } else {
        FlushPending();
        Add(Wd, {name, QString(), faNew, nullptr}, raw);
      }
      return;
    }
    FlushPending();
    if (Mask & IN_MOVED_FROM)
      Pending = TMovedFrom{Wd, Cookie, name};
    else if (Mask & IN_CREATE)
      Add(Wd, {name, QString(), faNew, nullptr}, raw);
    else if (Mask & IN_DELETE)
      Add(Wd, {name, QString(), faRemoved, nullptr}, QByteArray());
    else if (Mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE))
      Add(Wd, {name, QString(), faModified, nullptr}, raw);
  }

  // A folder that started watching a directory while its records were
  // being read hears them too, and one that stopped does not: the links are
  // those of the end of the read.
  void RefreshLinks() {
    for (TWatchBatch& b : Batches)
      if (!b.FixedLinks) b.Links = rbLinksOf(b.Wd);
  }

  // Reads the record of every entry the reports name, once per name: each
  // report then carries the entry as it is after the whole read. Where a
  // folder forbids it the reports go Unread instead.
  void ReadRecords() {
    for (TWatchBatch& b : Batches) {
      if (!std::all_of(b.Links.begin(), b.Links.end(),
                       [](const auto& l) { return l->ReadRecords; })) {
        for (size_t i = 0; i < b.Reports.size(); ++i)
          if (!b.RawNames[i].isEmpty()) b.Reports[i].Unread = true;
        b.RawNames.clear();
        continue;
      }
      QHash<QByteArray, size_t> index;
      std::vector<QByteArray> names;
      for (const QByteArray& raw : b.RawNames)
        if (!raw.isEmpty() && !index.contains(raw)) {
          index.insert(raw, names.size());
          names.push_back(raw);
        }
      if (names.empty()) continue;
      const std::vector<shell::TItemIdList> records = rbReader(b.Path, names);
      for (size_t i = 0; i < b.Reports.size(); ++i)
        if (!b.RawNames[i].isEmpty()) b.Reports[i].Record = records[index.value(b.RawNames[i])];
      b.RawNames.clear();
    }
  }

 private:
  TWatchBatch& BatchOf(int Wd, const TLinks* Links) {
    auto it = rbIndex.find(Wd);
    if (it != rbIndex.end()) return Batches[it->second];
    rbIndex.emplace(Wd, Batches.size());
    TWatchBatch& b = Batches.emplace_back();
    b.Wd = Wd;
    b.Links = Links ? *Links : rbLinksOf(Wd);
    if (!b.Links.empty()) b.Path = b.Links.front()->Path;
    return b;
  }

  void Add(int Wd, TFolderItemInfo Info, QByteArray Raw) {
    TWatchBatch& b = BatchOf(Wd, nullptr);
    if (b.Links.empty()) return;  // a watch removed meanwhile
    // A file being written raises one record per write; after its creation
    // or a first modification one report is enough (the record is read once
    // the read is done anyway).
    if (Info.Action == faModified && !b.Reports.empty() &&
        (b.Reports.back().Action == faModified || b.Reports.back().Action == faNew) &&
        b.Reports.back().Name == Info.Name)
      return;
    b.Reports.push_back(std::move(Info));
    b.RawNames.push_back(std::move(Raw));
  }

  std::function<TLinks(int)> rbLinksOf;
  TRecordReader rbReader;
  std::unordered_map<int, size_t> rbIndex;
};

void deliver(std::vector<TWatchBatch>& Batches) {
  std::erase_if(Batches, [](const TWatchBatch& b) { return b.Reports.empty() || b.Links.empty(); });
  if (Batches.empty()) return;
  // One hand-over per read; the thread goes on reading meanwhile. The
  // application may be going (nothing waits for this thread): then the
  // hand-over is dropped.
  toolkit::QueueFromDetached([batches = std::move(Batches)] {
    for (const TWatchBatch& b : batches)
      for (const auto& link : b.Links)
        for (const TFolderItemInfo& info : b.Reports) {
          // A folder that stopped watching, even during this hand-over, hears nothing more.
          TMonitorClient* folder = link->Client;
          if (!folder) break;
          toolkit::RunLogged(QStringLiteral("Change report error"),
                             [&] { folder->OnMonitorNotify(link->Handle, info); });
        }
  });
  Batches.clear();
}

size_t TMonitorHub::Parse(TReadBatch& Batch, const char* Buffer, ssize_t Length) {
  size_t records = 0;
  for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= Length;) {
    const auto* event = reinterpret_cast<const inotify_event*>(Buffer + at);
    ++records;
    at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    if (event->mask & IN_Q_OVERFLOW) {
      std::vector<std::pair<int, TLinks>> all;
      {
        std::lock_guard lock(hbLock);
        for (const auto& [wd, links] : hbWatches) all.emplace_back(wd, links);
      }
      toolkit::logLine(QStringLiteral("Directory monitor lost changes (event queue overflow); "
                                      "%1 watched folders reload their entries:")
                           .arg(all.size()));
      for (const auto& w : all)
        if (!w.second.empty())
          toolkit::logLine(QStringLiteral("  \"") + w.second.front()->Path + QStringLiteral("\""));
      Batch.Overflowed(all);
      continue;
    }
    if (event->mask & goneMask) {
      // A directory moved away keeps its watch in the kernel: end it here.
      const TLinks links = Drop(event->wd, (event->mask & IN_MOVE_SELF) != 0);
      if (!links.empty()) Batch.Gone(event->wd, links);
      continue;
    }
    if (event->len == 0) continue;  // the directory itself, not an entry
    // The name is padded with NULs up to len.
    Batch.Record(event->wd, event->mask, event->cookie, event->name,
                 strnlen(event->name, event->len));
  }
  return records;
}

void TMonitorHub::Run() {
  bool ended = false;
  toolkit::RunLogged(QStringLiteral("Directory monitor stopped"), [&] { ended = Execute(); });
  if (ended) return;
  // Watches stay in place; the next one added starts a new thread.
  std::lock_guard lock(hbLock);
  hbRunning = false;
  if (hbWatches.empty()) hbInotify = toolkit::TFileHandle();
}

bool TMonitorHub::Execute() {
  // Reading records and their entries must not take a core from the GUI
  // thread that applies them: a storm then only fills the kernel's queue,
  // and an overflow costs one re-reading.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), MonitorNice);
  // The instance stays open while the thread runs: only EndIfIdle, on this
  // thread, closes it.
  const int fd = [this] {
    std::lock_guard lock(hbLock);
    return hbInotify.get();
  }();
  const int wake = [this] {
    std::lock_guard lock(hbLock);
    return hbWake.get();
  }();
  alignas(inotify_event) char buffer[65536];
  std::optional<TMovedFrom> pending;
  for (;;) {
    // Looked at after every wake-up and every hand-over: a watch added
    // meanwhile keeps the thread.
    if (EndIfIdle()) return true;
    pollfd fds[2] = {{wake, POLLIN, 0}, {hbHold ? -1 : fd, POLLIN, 0}};
    const int timeout = pending ? static_cast<int>(TMonitorThread::MoveGrace.count()) : -1;
    const int ready = poll(fds, 2, timeout);
    if (ready < 0) {
      if (errno == EINTR) continue;
      toolkit::logLine(QStringLiteral("Directory monitor stopped: ") +
                       toolkit::SystemErrorText(errno));
      return false;
    }
    if (fds[0].revents != 0) {
      uint64_t count = 0;
      [[maybe_unused]] ssize_t got = read(wake, &count, sizeof count);
      continue;  // a watch went or hold changed: look again
    }
    TReadBatch batch([this](int wd) { return LinksOf(wd); }, Reader());
    batch.Pending = std::move(pending);
    pending.reset();
    if (ready == 0) {
      // The partner of a moved-from never came: the entry left the directory.
      batch.FlushPending();
      batch.RefreshLinks();
      deliver(batch.Batches);
      continue;
    }
    // Records that keep coming (a program writing thousands of entries) are
    // gathered for up to GatherWindow into one hand-over; a lone change
    // waits at most GatherGap.
    const auto deadline = std::chrono::steady_clock::now() + GatherWindow;
    size_t records = 0;
    bool failed = false;
    for (;;) {
      const ssize_t length = read(fd, buffer, sizeof buffer);
      if (length < 0) {
        if (errno == EINTR) continue;
        if (errno != EAGAIN) {
          toolkit::logLine(QStringLiteral("Directory monitor stopped: ") +
                           toolkit::SystemErrorText(errno));
          failed = true;
        }
        break;
      }
      records += Parse(batch, buffer, length);
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (records >= GatherLimit || left.count() <= 0 || hbHold) break;
      pollfd more[2] = {{wake, POLLIN, 0}, {fd, POLLIN, 0}};
      const int gap = int(std::min<qint64>(left.count(), GatherGap.count()));
      if (poll(more, 2, gap) <= 0 || more[0].revents != 0 || more[1].revents == 0) break;
    }
    if (failed) {
      // What was read still goes to the folders.
      batch.FlushPending();
      batch.RefreshLinks();
      batch.ReadRecords();
      deliver(batch.Batches);
      return false;
    }
    // A moved-from at the end of the read waits for the next one.
    pending = std::move(batch.Pending);
    batch.Pending.reset();
    batch.RefreshLinks();
    batch.ReadRecords();
    deliver(batch.Batches);
  }
}

}  // namespace

TMonitorThread::TMonitorThread(TMonitorClient* VirtualFolder, const QString& Path, bool ReadRecords)
    : mtPath(Path) {
  auto link = std::make_shared<TWatchLink>();
  link->ReadRecords = ReadRecords;
  link->Client = VirtualFolder;
  link->Handle = this;
  link->Path = Path;
  mtError = TMonitorHub::Instance().Add(link);
  if (mtError != 0) {
    toolkit::logLine(QStringLiteral("Cannot watch \"") + Path + QStringLiteral("\": ") +
                     toolkit::SystemErrorText(mtError));
    return;
  }
  mtLink = std::move(link);
}

TMonitorThread::~TMonitorThread() {
  Shutdown();
}

void TMonitorThread::Shutdown() {
  if (!mtLink) return;
  std::shared_ptr<TWatchLink> link = std::move(mtLink);
  mtLink.reset();
  link->Client = nullptr;
  link->Handle = nullptr;
  TMonitorHub::Instance().Remove(link);
}

bool TMonitorThread::Watching() const {
  return mtLink && !mtLink->Gone;
}

void TMonitorThread::FailWatchesWith(int Errno) {
  TMonitorHub::Instance().hbFailWith = Errno;
}

void TMonitorThread::HoldReading(bool Hold) {
  TMonitorHub::Instance().Hold(Hold);
}

int TMonitorThread::WatchCount() {
  return TMonitorHub::Instance().Count();
}

bool TMonitorThread::ThreadRunning() {
  return TMonitorHub::Instance().Running();
}

void TMonitorThread::ReadRecordsWith(TRecordReader Reader) {
  TMonitorHub::Instance().SetReader(std::move(Reader));
}

}  // namespace dizad::tasks
