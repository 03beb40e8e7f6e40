// The longest stall of the GUI thread while another program creates many
// entries in the shown folder, more than the kernel's queue of changes holds
// (16,384 by default): a 10 ms timer records how late each tick came from
// the first creation until the view shows every entry, and the view's
// entries are then compared with the directory's.
//
//   bench_monitor_storm [COUNT] [overflow]   (run from the repository root;
//                                             default 20000)
//
// With "overflow" the monitor reads nothing while the entries are created
// (its test hook), so the kernel's queue surely overflows and the folder
// re-reads itself: the stall of re-listing and applying the difference.
//
// The folder is FOLDER_ROOT/storm (see folderbench.h), emptied first.

#include "folderbench.h"

#include "foldernames.h"
#include "tasks/monitorthread.h"
#include "toolkit/memo.h"

#include <atomic>
#include <thread>

using namespace dizad;
using namespace dizad::bench;

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 20000);
  const bool hold = start.Args.size() > 1 && start.Args[1] == QLatin1String("overflow");
  const QString path = benchRoot() + QStringLiteral("/storm");
  QDir(path).removeRecursively();
  QDir().mkpath(path);
  const QByteArray dir = QFile::encodeName(path) + '/';

  TBenchWindow window;
  TCountingFolder* folder = window.Open(path);
  if (!runUntil([folder] { return settled(folder); })) {
    std::fprintf(stderr, "%s did not open\n", qPrintable(path));
    return 1;
  }
  toolkit::LogMemo().Clear();
  const int arrangesBefore = folder->Arranges;

  TStallMeter meter([folder] { return folder->vfItems.Count(); });
  std::atomic<bool> made{false};
  std::atomic<int> failed{0};
  double madeAt = 0;
  meter.Start();
  // Another program: one create and one close-after-write record per entry.
  if (hold) tasks::TMonitorThread::HoldReading(true);
  std::thread storm([&] {
    for (int i = 0; i < count; ++i) {
      const QByteArray name = dir + "storm " + QByteArray::number(i) + ".txt";
      const int fd = open(name.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
      if (fd < 0) {
        ++failed;
        continue;
      }
      close(fd);
    }
    if (hold) tasks::TMonitorThread::HoldReading(false);
    made = true;
  });
  const bool ok = runUntil(
      [&] {
        if (!made) return false;
        if (madeAt == 0) madeAt = msSince(meter.Clock);
        return folder->vfItems.Count() == count && settled(folder);
      },
      300000);
  meter.Stop();
  storm.join();
  const double total = msSince(meter.Clock);
  const bool same = test::folderNames(folder) == test::diskNames(path);
  const int overflows = toolkit::LogMemo().Contains(QStringLiteral("event queue overflow")) ? 1 : 0;
  std::printf(
      "%d entries created in %.0f ms%s; the view showed them all %s after %.0f ms "
      "(queue overflow seen: %s)\n"
      "worst GUI stall %.1f ms (at %.0f ms, %d items by then; the GUI thread ran %.1f ms of it), "
      "%d of %d ticks more than 50 ms "
      "late; longest GUI-thread run between two ticks %.1f ms\n"
      "end state matches the disk: %s (%d items, %d entries)\n",
      count - failed.load(), madeAt, failed ? " (some failed)" : "", ok ? "" : "NOT (timed out)",
      total, overflows ? "yes" : "no", meter.Worst, meter.WorstAt, meter.ItemsAtWorst,
      meter.BusyAtWorst, meter.Late50, meter.Ticks, meter.WorstBusy, same ? "yes" : "NO",
      folder->vfItems.Count(), int(test::diskNames(path).size()));
  std::printf("arranges during the storm: %d\n", folder->Arranges - arrangesBefore);
  QDir(path).removeRecursively();
  return ok && same ? 0 : 1;
}
