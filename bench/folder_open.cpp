// Opening a big folder in the window: time to the first painted groups (the
// first paint after the first slice of items), time until every entry is an
// item, time until settled (every entry an item and every background pass
// idle: icon, thumbnail and folder workers, the sub-item task), and resident
// memory before and after. Each figure is the median of RUNS runs, each run
// in a fresh process. The heap in use (what the allocator handed out and
// did not get back) shows what the folder's objects take, apart from the
// libraries' pages and the allocator's free space.
//
//   bench_folder_open [COUNT ...]   (run from the repository root;
//                                    default 10000 100000; RUNS=3)

#include "folderbench.h"

#include <sys/resource.h>

using namespace dizad;
using namespace dizad::bench;

namespace {

// Processor time of the whole process (every thread), in ms.
double cpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

int measureOne(const QString& path) {
  TBenchWindow window;
  const long before = residentKb();
  const long heapBefore = heapInUseKb();
  const double cpuBefore = cpuMs();
  QElapsedTimer clock;
  clock.start();
  double firstPaint = -1, loaded = -1;
  view::TVirtualFolder* folder = nullptr;
  window.Host().OnPainted = [&] {
    if (firstPaint < 0 && folder && folder->vfItems.Count() > 0 && folder->GroupsCount(true) > 0)
      firstPaint = msSince(clock);
  };
  folder = window.Open(path);
  // When each background pass was last seen busy (DETAIL=1 prints them).
  double iconsBusy = 0, thumbsBusy = 0, cardsBusy = 0;
  const auto busy = [](const auto& worker) { return worker && !worker->Idle(); };
  const bool ok = runUntil([&] {
    const double now = msSince(clock);
    if (loaded < 0 && folder->Loaded() && !folder->vfWorking) loaded = now;
    if (busy(folder->vfIconThread)) iconsBusy = now;
    if (busy(folder->vfImageThread)) thumbsBusy = now;
    if (busy(folder->vfFolderThread)) cardsBusy = now;
    return settled(folder);
  });
  if (qEnvironmentVariableIsSet("DETAIL"))
    std::fprintf(stderr,
                 "all items %.1f ms; last seen busy: icons %.1f, thumbnails %.1f, cards %.1f ms\n",
                 loaded, iconsBusy, thumbsBusy, cardsBusy);
  const double settledMs = msSince(clock);
  const double cpu = cpuMs() - cpuBefore;
  const long after = residentKb();
  const long heapAfter = heapInUseKb();
  if (!ok) {
    std::fprintf(stderr, "%s did not settle\n", qPrintable(path));
    return 1;
  }
  std::printf("RESULT %d %.2f %.2f %.2f %ld %ld %.2f %ld\n", folder->vfItems.Count(), firstPaint,
              loaded, settledMs, before, after, cpu, heapAfter - heapBefore);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  if (start.Args.size() == 2 && start.Args[0] == QStringLiteral("--one"))
    return measureOne(start.Args[1]);

  QList<int> counts;
  for (const QString& a : start.Args) counts << a.toInt();
  if (counts.isEmpty()) counts = {10000, 100000};
  const int runs =
      qEnvironmentVariableIsSet("RUNS") ? std::max(1, qEnvironmentVariableIntValue("RUNS")) : 3;
  for (int count : counts) {
    const QString path = ensureFixture(count);
    std::vector<double> first, loaded, settle, before, after, cpu, heap;
    int items = 0;
    for (int r = 0; r < runs; ++r) {
      for (const QString& line : runChild({QStringLiteral("--one"), path})) {
        if (!line.startsWith(QStringLiteral("RESULT "))) continue;
        const QStringList f = line.split(QLatin1Char(' '));
        items = f[1].toInt();
        first.push_back(f[2].toDouble());
        loaded.push_back(f[3].toDouble());
        settle.push_back(f[4].toDouble());
        before.push_back(f[5].toDouble() / 1024);
        after.push_back(f[6].toDouble() / 1024);
        cpu.push_back(f[7].toDouble());
        heap.push_back(f[8].toDouble() / 1024);
        std::printf(
            "  run %d: first paint %.1f ms, all items %.1f ms, settled %.1f ms (processor "
            "%.1f ms), resident %.1f -> %.1f MiB, heap in use grew %.1f MiB\n",
            r + 1, first.back(), loaded.back(), settle.back(), cpu.back(), before.back(),
            after.back(), heap.back());
        std::fflush(stdout);
      }
    }
    if (settle.empty()) return 1;
    const double grown = median(after) - median(before);
    std::printf(
        "%d entries (%d items), median of %zu: first painted groups %.1f ms, all items "
        "%.1f ms, settled %.1f ms (processor time %.1f ms, all threads); resident %.1f "
        "MiB before, %.1f MiB after (%.0f bytes per entry; the heap in use grew %.0f bytes per "
        "entry)\n",
        count, items, settle.size(), median(first), median(loaded), median(settle), median(cpu),
        median(before), median(after), grown * 1024 * 1024 / count,
        median(heap) * 1024 * 1024 / count);
    std::fflush(stdout);
  }
  return 0;
}
