// The longest stall of the GUI thread while a big folder opens: a 10 ms timer
// runs from the moment the folder is opened until it has settled and
// records how late each tick came. A stall of the GUI thread is what a user
// feels as a window that does not answer.
//
//   bench_folder_stall [COUNT]   (run from the repository root; default 100000)

#include "folderbench.h"

using namespace dizad;
using namespace dizad::bench;

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const QString path = ensureFixture(count);

  TBenchWindow window;
  QElapsedTimer clock;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(10);
  double last = 0, worst = 0, worstAt = 0, lastCpu = threadCpuMs(), worstBusy = 0, busyAtWorst = 0;
  int ticks = 0, late50 = 0, itemsAtWorst = 0;
  TCountingFolder* folder = nullptr;
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = msSince(clock);
    const double lateness = now - last - 10;
    // How much of the gap the GUI thread itself ran (the rest it waited
    // for a core: other programs' load, not this program's work).
    const double cpu = threadCpuMs();
    const double busy = cpu - lastCpu;
    lastCpu = cpu;
    worstBusy = std::max(worstBusy, busy);
    if (lateness > worst) {
      worst = lateness;
      worstAt = now;
      itemsAtWorst = folder ? folder->vfItems.Count() : 0;
      busyAtWorst = busy;
    }
    if (lateness > 50) ++late50;
    ++ticks;
    last = now;
  });
  clock.start();
  ticker.start();
  folder = window.Open(path);
  const bool ok = runUntil([folder] { return settled(folder); });
  ticker.stop();
  const double total = msSince(clock);
  if (!ok) {
    std::fprintf(stderr, "%s did not settle\n", qPrintable(path));
    return 1;
  }
  std::printf(
      "%d entries settled in %.1f ms: worst GUI stall %.1f ms (at %.0f ms, %d items made "
      "by then; the GUI thread ran %.1f ms of it), %d of %d ticks more than 50 ms late; "
      "longest GUI-thread run between two ticks %.1f ms\n",
      folder->vfItems.Count(), total, worst, worstAt, itemsAtWorst, busyAtWorst, late50, ticks,
      worstBusy);
  return 0;
}
