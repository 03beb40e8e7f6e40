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
  TCountingFolder* folder = nullptr;
  TStallMeter meter([&folder] { return folder ? folder->vfItems.Count() : 0; });
  meter.Start();
  folder = window.Open(path);
  const bool ok = runUntil([folder] { return settled(folder); });
  meter.Stop();
  const double total = msSince(meter.Clock);
  if (!ok) {
    std::fprintf(stderr, "%s did not settle\n", qPrintable(path));
    return 1;
  }
  std::printf(
      "%d entries settled in %.1f ms: worst GUI stall %.1f ms (at %.0f ms, %d items made "
      "by then; the GUI thread ran %.1f ms of it), %d of %d ticks more than 50 ms late; "
      "longest GUI-thread run between two ticks %.1f ms\n",
      folder->vfItems.Count(), total, meter.Worst, meter.WorstAt, meter.ItemsAtWorst,
      meter.BusyAtWorst, meter.Late50, meter.Ticks, meter.WorstBusy);
  return 0;
}
