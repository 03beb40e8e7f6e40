// A glide step on a big folder: what one frame of a wheel glide or a
// scroll-bar move costs with every entry an item: Arrange at the new
// position plus a paint of the whole window into an image. Steps go down
// the folder as the wheel does (50 units), and jump as a scroll-bar drag
// does; the median and the worst step are reported.
//
//   bench_folder_glide [COUNT] [STEPS]   (run from the repository root;
//                                         default 100000 200)

#include "folderbench.h"

#include <QRandomGenerator>

using namespace dizad;
using namespace dizad::bench;

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const int steps = std::max(2, start.Number(1, 200));
  const QString path = ensureFixture(count);

  TBenchWindow window;
  TCountingFolder* folder = openSettled(window, path);
  if (!folder) return 1;
  const int maxPos = folder->vfScrollMax;
  std::printf("%d items in %d groups, scroll range %d\n", folder->vfItems.Count(),
              folder->vfGroups.Count(), maxPos);
  for (int g = 0; g < folder->vfGroups.Count(); ++g) {
    auto* group = static_cast<view::TGroupData*>(folder->vfGroups.GetControl(g));
    std::printf("  group %s: %d items, %.0f high%s\n", qPrintable(group->gdID), group->ItemsCount(),
                group->gdGroupRectFull.height(), group->gdCollapsed ? ", collapsed" : "");
  }
  QRandomGenerator random(7);
  std::vector<double> glide, jump, all, cpu;
  int pos = 0, worstStep = 0, worstPos = 0;
  for (int i = 0; i < steps; ++i) {
    const bool isJump = i % 20 == 0;
    pos = isJump ? int(random.bounded(std::max(1, maxPos))) : std::min(maxPos, pos + 50);
    if (!isJump && pos >= maxPos) pos = 0;
    QElapsedTimer t;
    t.start();
    const double cpuStart = threadCpuMs();
    folder->vfScrollPos = pos;
    folder->Arrange();
    const QImage frame = window.Host().RenderToImage();
    const double ms = msSince(t);
    cpu.push_back(threadCpuMs() - cpuStart);
    (isJump ? jump : glide).push_back(ms);
    if (all.empty() || ms > *std::max_element(all.begin(), all.end())) {
      worstStep = i;
      worstPos = pos;
    }
    all.push_back(ms);
    // Let the workers see what became visible, as between real frames.
    QCoreApplication::processEvents();
  }
  std::printf(
      "%d steps at %d items: median %.2f ms, worst %.2f ms (wheel steps: median %.2f, "
      "worst %.2f; jumps: median %.2f, worst %.2f)\n",
      steps, folder->vfItems.Count(), median(all), *std::max_element(all.begin(), all.end()),
      median(glide), *std::max_element(glide.begin(), glide.end()), median(jump),
      *std::max_element(jump.begin(), jump.end()));
  std::printf(
      "worst: step %d at position %d; processor time of the GUI thread per step: median "
      "%.2f ms, worst %.2f ms (the rest of a slow step is waiting for a core)\n",
      worstStep, worstPos, median(cpu), *std::max_element(cpu.begin(), cpu.end()));
  // The wheel glide as the user runs it: notches turned quickly, each step
  // run by the folder's glide timer. A step is timed from the timer event
  // that runs it to the end of the frame painted for it.
  {
    struct TTimerClock : QObject {
      QElapsedTimer Since;
      double CpuAt = 0;
      bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Timer) {
          Since.start();
          CpuAt = threadCpuMs();
        }
        return false;
      }
    } clock;
    QCoreApplication::instance()->installEventFilter(&clock);
    std::vector<double> timed, timedCpu;
    toolkit::TConnection moved = folder->OnScrollChanged.Connect([&](view::TVirtualFolder*) {
      if (!clock.Since.isValid()) return;  // the first step runs in the wheel handler
      (void)window.Host().RenderToImage();
      timed.push_back(msSince(clock.Since));
      timedCpu.push_back(threadCpuMs() - clock.CpuAt);
      clock.Since.invalidate();
    });
    folder->SetScrollPos(15);
    bool handled = false;
    for (int turn = 0; turn < 8 && folder->vfScrollPos < maxPos; ++turn) {
      for (int notch = 0; notch < 5; ++notch) folder->MouseWheel(0, -120, handled);
      runUntil([folder] { return !folder->vfScrolling; });
    }
    moved.Disconnect();
    QCoreApplication::instance()->removeEventFilter(&clock);
    if (!timed.empty())
      std::printf(
          "timer glide at %d items: %zu steps to position %d, a step with its frame takes median "
          "%.2f ms, worst %.2f ms (processor time of the GUI thread: median %.2f ms, worst "
          "%.2f ms)\n",
          folder->vfItems.Count(), timed.size(), folder->vfScrollPos, median(timed),
          *std::max_element(timed.begin(), timed.end()), median(timedCpu),
          *std::max_element(timedCpu.begin(), timedCpu.end()));
  }
  // A rubber band dragged over the folder: each pointer move selects what
  // lies under the band.
  std::vector<double> band;
  folder->MouseDown(toolkit::TMouseButton::Left, toolkit::ssLeft, 30, 30);
  for (int i = 0; i < 50; ++i) {
    QElapsedTimer t;
    t.start();
    folder->MouseMove(toolkit::ssLeft, 40 + i * 15, 40 + i * 12);
    band.push_back(msSince(t));
  }
  folder->MouseUp(toolkit::TMouseButton::Left, 0, 790, 640);
  std::printf(
      "rubber band at %d items: %d selected, a pointer move takes median %.2f ms, worst "
      "%.2f ms\n",
      folder->vfItems.Count(), folder->SelCount(), median(band),
      *std::max_element(band.begin(), band.end()));
  return 0;
}
