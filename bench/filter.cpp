// Filtering a big folder as the user types: each keystroke sets the filter
// (matching every item's caption, laying out the matches) and paints the
// window once, which is what the user waits for before the next frame.
// Prints the median and the worst keystroke, the first one apart.
//
// As in the window, the search field opens first: the folder folds its
// names in slices of idle time, and the benchmark prints how long that took
// and its longest slice (the GUI thread's longest stall before typing).
// With "cold", typing starts at once and the first keystroke folds them.
//
//   bench_filter [COUNT] [cold]   (run from the repository root; default 100000)

#include "folderbench.h"

using namespace dizad;
using namespace dizad::bench;

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const QString path = ensureFixture(count);

  TBenchWindow window;
  TCountingFolder* folder = openSettled(window, path);
  if (!folder) return 1;
  const bool cold = start.Args.contains(QStringLiteral("cold"));
  double prepared = 0, longestSlice = 0;
  if (!cold) {
    QElapsedTimer t;
    t.start();
    folder->PrepareFilter(true);
    while (!folder->FilterReady()) {
      QElapsedTimer slice;
      slice.start();
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      longestSlice = std::max(longestSlice, msSince(slice));
    }
    prepared = msSince(t);
  }
  // What a user types, letter by letter, with corrections: a name, then an
  // extension, each cleared again.
  QStringList keys;
  const QString typed[] = {QStringLiteral("photo 12"), QStringLiteral(".mp3"),
                           QStringLiteral("scän 9")};
  for (const QString& word : typed) {
    for (int n = 1; n <= word.size(); ++n) keys << word.left(n);
    for (int n = word.size() - 1; n >= 0; --n) keys << word.left(n);
  }
  std::vector<double> times, cpus;
  QString worstKey;
  double worstCpu = 0;
  double first = -1, firstCpu = -1;
  for (const QString& text : keys) {
    QElapsedTimer t;
    t.start();
    const double cpu0 = threadCpuMs();
    folder->SetFilter(text);
    window.Host().repaint();
    const double ms = msSince(t);
    const double cpu = threadCpuMs() - cpu0;
    if (first < 0) {
      first = ms;
      firstCpu = cpu;
    } else {
      times.push_back(ms);
      cpus.push_back(cpu);
      if (cpu > worstCpu) {
        worstCpu = cpu;
        worstKey = text;
      }
    }
  }
  int shown = 0;
  folder->SetFilter(QStringLiteral("photo 12"));
  for (int i = 0; i < folder->vfGroups.Count(); ++i)
    shown += static_cast<view::TGroupData*>(folder->vfGroups.GetControl(i))->ViewCount();
  if (cold)
    std::printf("cold (the first keystroke folds the names): ");
  else
    std::printf("names folded in %.1f ms after the field opened, longest slice %.2f ms; ", prepared,
                longestSlice);
  std::printf(
      "%d entries, %zu keystrokes: first %.2f ms (%.2f ms of the GUI thread's time); then "
      "median %.2f ms, worst %.2f ms per keystroke (GUI thread's time: median "
      "%.2f, worst %.2f at \"%s\") for filter, layout and one paint; \"photo 12\" shows %d\n",
      folder->vfItems.Count(), times.size() + 1, first, firstCpu, median(times),
      *std::max_element(times.begin(), times.end()), median(cpus),
      *std::max_element(cpus.begin(), cpus.end()), qPrintable(worstKey), shown);
  return 0;
}
