// A burst of removals on disk: 10,000 files of the 100,000-entry folder are
// deleted by another thread while the folder is shown. Reported: how long the
// deletion took, the time from its start until the view shows every removal
// (item count and group counts), and how many arranges the burst cost.
// Run it on a RAM file system (DIZAD_BENCH_DIR=/dev/shm/dizad-bench) to see
// a burst as fast as the kernel reports it; on a slow disk the deletion
// itself takes seconds. The deleted files are made again afterwards.
//
//   bench_folder_removals [COUNT] [REMOVE]   (run from the repository root;
//                                             default 100000 10000)

#include "folderbench.h"

#include <atomic>
#include <thread>

using namespace dizad;
using namespace dizad::bench;

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const int remove = start.Number(1, 10000);
  const QString path = ensureFixture(count);

  // Files spread over the whole folder, every group losing some.
  std::vector<QByteArray> victims;
  const int stride = std::max(1, count / std::max(1, remove));
  for (int i = 1; i < count && int(victims.size()) < remove; i += stride) {
    bool isFolder = false;
    QByteArray name = fixtureName(i, isFolder);
    if (isFolder) name = fixtureName(++i, isFolder);
    victims.push_back(QFile::encodeName(path) + '/' + name);
  }

  int gone = 0;
  {
    TBenchWindow window;
    TCountingFolder* folder = openSettled(window, path);
    if (!folder) return 1;
    const int items = folder->vfItems.Count();
    const int arrangesBefore = folder->Arranges;
    std::atomic<qint64> deleteNs{0};
    QElapsedTimer clock;
    clock.start();
    std::thread deleter([&] {
      for (const QByteArray& v : victims) gone += unlink(v.constData()) == 0;
      deleteNs = clock.nsecsElapsed();
    });
    const int expected = items - int(victims.size());
    const auto groupTotal = [folder] {
      int n = 0;
      for (int g = 0; g < folder->vfGroups.Count(); ++g)
        n += static_cast<view::TGroupData*>(folder->vfGroups.GetControl(g))->gdItemsCnt;
      return n;
    };
    const bool ok = runUntil(
        [&] { return folder->vfItems.Count() == expected && groupTotal() == expected; }, 60000);
    const double shown = msSince(clock);
    deleter.join();
    // Arranges still queued belong to the burst too.
    int arranges = folder->Arranges;
    for (;;) {
      runUntil([] { return false; }, 100);
      if (folder->Arranges == arranges) break;
      arranges = folder->Arranges;
    }
    if (!ok)
      std::fprintf(stderr, "the view shows %d items, %d expected\n", folder->vfItems.Count(),
                   expected);
    std::printf(
        "%d of %d entries removed on disk in %.1f ms; the view showed all removals "
        "%.1f ms after the first (%.1f ms after the last), %d arranges\n",
        gone, items, double(deleteNs) / 1e6, shown, shown - double(deleteNs) / 1e6,
        arranges - arrangesBefore);
  }
  ensureFixture(count);
  return 0;
}
