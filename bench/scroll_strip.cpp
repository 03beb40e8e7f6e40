// The scroll strip over a big folder: what a pointer move along the strip
// costs the GUI thread, and what the frame's layout of the folder that the
// moves share costs; then what rebuilding the strip's group entries costs on
// a small and on a big folder (it should follow the groups shown, not the
// entries).
//
// Moves come as a fast mouse sends them (one a millisecond, down the track
// and back), through the window as real pointer events. Each move is timed
// from its event to its return, and the GUI thread's processor time for the
// whole sweep (moves, the frames' layouts, paints) is summed. For comparison,
// the same sweep runs with one layout per move.
//
//   bench_scroll_strip [COUNT] [MOVES]   (run from the repository root;
//                                         default 100000 600)

#include "folderbench.h"

#include "chrome/scrollstrip.h"
#include "toolkit/rounding.h"

#include <QApplication>
#include <QMouseEvent>

using namespace dizad;
using namespace dizad::bench;

namespace {

// Opens Path as the active tab and waits for its folder to rest.
view::TVirtualFolder* openTab(view::TExplorer* Explorer, const QString& Path) {
  view::TDataHolder* holder = Explorer->TabAdd(Path, true);
  view::TVirtualFolder* folder = nullptr;
  if (!holder || !holder->Folder_Curr(folder) || !folder) return nullptr;
  if (!runUntil([folder] { return settled(folder); })) return nullptr;
  return folder;
}

void moveTo(QWidget* Window, const QPointF& At) {
  QMouseEvent e(QEvent::MouseMove, At, Window->mapToGlobal(At), Qt::NoButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(Window, &e);
}

double worst(const std::vector<double>& v) {
  return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

}  // namespace

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const int moves = std::max(20, start.Number(1, 600));
  const QString big = ensureFixture(count);
  const QString small = ensureFixture(1000);

  TBenchWindow window;
  view::TExplorer* explorer = window.ExplorerControl();
  auto* strip = new chrome::TSmartScroll(explorer);
  explorer->SetScrollBar(strip);
  view::TVirtualFolder* smallFolder = openTab(explorer, small);
  view::TVirtualFolder* folder = openTab(explorer, big);
  if (!folder || !smallFolder) {
    std::fprintf(stderr, "the fixture folders did not settle\n");
    return 1;
  }
  std::printf("%d items in %d groups, scroll range %d; strip %.0f x %.0f\n",
              folder->vfItems.Count(), folder->vfGroups.Count(), folder->vfScrollMax,
              strip->Width(), strip->Height());

  // --- pointer moves along the track ------------------------------------------------
  TBenchHost& host = window.Host();
  const float x = float(explorer->Width()) - 16;
  const float top = 20, bottom = float(strip->Height()) - 20;
  auto yOf = [&](int i) {
    // Down the track and back up, in steps of about 3 units.
    const int span = std::max(1, int((bottom - top) / 3));
    const int k = i % (2 * span);
    return top + 3.0f * float(k < span ? k : 2 * span - k);
  };
  int layouts = 0;
  toolkit::TConnection counted =
      folder->OnScrollChanged.Connect([&](view::TVirtualFolder*) { ++layouts; });
  moveTo(&host, QPointF(x, top));  // enters: widens and lists the groups
  QCoreApplication::processEvents();
  // One sweep: each move timed from its event to its return; between moves a
  // millisecond of the event loop, where the frame timer and the paints run
  // (their processor time is counted too). Eager: the folder is laid out on
  // every move, as a strip without a frame's coalescing would do.
  auto sweep = [&](bool Eager) {
    layouts = 0;
    std::vector<double> perMove;
    double cpuAll = 0;
    QElapsedTimer all;
    all.start();
    for (int i = 0; i < moves; ++i) {
      QElapsedTimer t;
      t.start();
      double cpu = threadCpuMs();
      moveTo(&host, QPointF(x, yOf(i)));
      if (Eager) {
        strip->FlushScroll();
        folder->Arrange();
        folder->Repaint();
      }
      perMove.push_back(msSince(t));
      cpuAll += threadCpuMs() - cpu;
      cpu = threadCpuMs();
      QEventLoop loop;
      QTimer::singleShot(1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
      loop.exec();
      cpuAll += threadCpuMs() - cpu;
    }
    std::printf(
        "%s: %d moves over %.0f ms at %d items: a move takes median %.3f ms, worst %.3f ms; "
        "%d folder layouts; processor time of the GUI thread for the sweep (moves, layouts, "
        "paints) %.0f ms\n",
        Eager ? "one layout per move (for comparison)" : "the strip", moves, msSince(all),
        folder->vfItems.Count(), median(perMove), worst(perMove), layouts, cpuAll);
  };
  sweep(false);
  sweep(true);
  counted.Disconnect();

  // --- rebuilding the entries -----------------------------------------------------------
  auto rebuild = [&](view::TVirtualFolder* Folder, int Holder) {
    explorer->TabActivate(explorer->HolderManager->HolderGet(Holder));
    QCoreApplication::processEvents();
    std::vector<double> times;
    for (int i = 0; i < 100; ++i) {
      QElapsedTimer t;
      t.start();
      strip->PopulateGroups();
      times.push_back(msSince(t));
      // The entries dropped go on the next turn of the loop.
      QCoreApplication::processEvents();
    }
    std::printf("rebuilding the entries at %d items, %d entries: median %.3f ms, worst %.3f ms\n",
                Folder->vfItems.Count(), int(strip->Entries().size()), median(times), worst(times));
  };
  rebuild(smallFolder, 0);
  rebuild(folder, 1);
  return 0;
}
