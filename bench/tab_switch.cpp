// Switching tabs: how long the GUI thread is held when the active tab changes
// to a loaded folder of COUNT entries and back to a small one, through the
// explorer with the tab bar following it (the cross-fade a click on a tab
// starts). For each switch: the time of the switch call itself, and the
// longest stall of the GUI thread (a 10 ms timer's lateness) from the call
// until the fade has ended and the window has rested 200 ms more. The aim:
// no switch holds the GUI thread longer than one frame (16 ms) besides the
// fade's own ticks.
//
//   bench_tab_switch [COUNT] [ROUNDS]   (run from the repository root;
//                                        default 100000 entries, 10 rounds)

#include "folderbench.h"

#include "chrome/tabbar.h"
#include "view/dataholder.h"

using namespace dizad;
using namespace dizad::bench;

namespace {

struct TSwitch {
  double CallMs = 0;   // the switch call itself
  double StallMs = 0;  // the longest stall from the call until rest
  double BusyMs = 0;   // the GUI thread's longest run between two ticks
  double FadeMs = 0;   // until the cross-fade ended
};

TSwitch switchTo(view::TExplorer* explorer, view::TDataHolder* holder) {
  TStallMeter meter({});
  meter.Start();
  QElapsedTimer clock;
  clock.start();
  explorer->TabActivate(holder, true);
  TSwitch s;
  s.CallMs = msSince(clock);
  runUntil([explorer] { return !explorer->HolderManager->hmAnimating; }, 10000);
  s.FadeMs = msSince(clock);
  runUntil([] { return false; }, 200);
  meter.Stop();
  s.StallMs = meter.Worst;
  s.BusyMs = meter.WorstBusy;
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const int rounds = start.Number(1, 10);
  const QString big = ensureFixture(count);
  const QString small = ensureFixture(100);

  TBenchWindow window;
  MainReady = true;
  view::TExplorer* explorer = window.ExplorerControl();
  auto* bar = new chrome::TTabBar;
  bar->SetParent(window.Host().Root());
  bar->SetAlign(toolkit::TAlign::Top);
  bar->SetHeight(67);
  toolkit::TConnections links = chrome::connectTabBar(bar, explorer);

  view::TDataHolder* bigTab = explorer->TabAdd(big, true);
  view::TVirtualFolder* bigFolder = bigTab ? bigTab->dhFolder : nullptr;
  if (!bigFolder || !runUntil([bigFolder] { return bigFolder->Loaded() && settled(bigFolder); })) {
    std::fprintf(stderr, "%s did not load\n", qPrintable(big));
    return 1;
  }
  view::TDataHolder* smallTab = explorer->TabAdd(small, true);
  view::TVirtualFolder* smallFolder = smallTab ? smallTab->dhFolder : nullptr;
  if (!smallFolder || !runUntil([smallFolder] { return settled(smallFolder); })) {
    std::fprintf(stderr, "%s did not load\n", qPrintable(small));
    return 1;
  }
  runUntil([] { return false; }, 500);

  std::vector<double> calls, stalls;
  double worstCall = 0, worstStall = 0, worstBusy = 0, fade = 0;
  for (int i = 0; i < rounds; ++i) {
    for (view::TDataHolder* to : {bigTab, smallTab}) {
      const TSwitch s = switchTo(explorer, to);
      calls.push_back(s.CallMs);
      stalls.push_back(s.StallMs);
      worstCall = std::max(worstCall, s.CallMs);
      worstStall = std::max(worstStall, s.StallMs);
      worstBusy = std::max(worstBusy, s.BusyMs);
      fade = std::max(fade, s.FadeMs);
    }
  }
  std::printf(
      "%d switches between a loaded folder of %d entries and one of 100: switch call median "
      "%.2f ms, worst %.2f ms; GUI stall during a switch median %.1f ms, worst %.1f ms; "
      "longest GUI-thread run between two 10 ms ticks %.1f ms; longest fade %.0f ms\n",
      int(calls.size()), bigFolder->vfItems.Count(), median(calls), worstCall, median(stalls),
      worstStall, worstBusy, fade);
  links.clear();
  MainReady = false;
  return 0;
}
