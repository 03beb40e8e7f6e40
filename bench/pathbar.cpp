// Benchmark of the path bar's breadcrumb: showing a path and re-laying it
// for a new width, for paths from 4 to 2,000 folders deep (a path of
// PATH_MAX bytes holds about 2,000). The breadcrumb is as wide as in the
// main window. A rebuild should cost what is shown, not the depth: prints
// the median time of one SetPath and one re-layout per depth, and how many
// blocks show. Then the time of listing the drives again.

#include "folderbench.h"

#include "chrome/pathbar.h"
#include "chrome/pathedit.h"
#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/application.h"
#include "toolkit/host.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dizad;
using dizad::bench::median;

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  toolkit::TApplication app(argc, argv);
  core::setAppDir(QDir::currentPath());
  SmartSkin = new skin::TSmartSkin;
  toolkit::THostForm host;
  host.SetClientSize(1185, 60);
  auto* edit = new chrome::TPathEdit;
  edit->SetParent(host.Root());
  // The breadcrumb of a 1185-wide window with two drives.
  edit->SetBounds(163, 5, 973, 29);

  std::printf("%8s %14s %16s %8s\n", "depth", "SetPath (us)", "re-layout (us)", "blocks");
  for (const int depth : {4, 20, 100, 500, 2000}) {
    QString path;
    for (int i = 0; i < depth; ++i) path += QStringLiteral("/folder%1").arg(i);
    std::vector<double> set, layout;
    for (int round = 0; round < 50; ++round) {
      QElapsedTimer timer;
      timer.start();
      edit->SetPath(path);
      set.push_back(double(timer.nsecsElapsed()) / 1000.0);
      timer.restart();
      edit->SetWidth(round % 2 ? 973 : 700);
      layout.push_back(double(timer.nsecsElapsed()) / 1000.0);
      // Released blocks are freed on the next turn of the event loop.
      QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
      QCoreApplication::processEvents();
    }
    std::printf("%8d %14.1f %16.1f %8zu\n", depth, median(set), median(layout),
                edit->Blocks().size());
  }
  delete edit;

  // Listing the drives again: on every mount or unmount, and on a press of
  // a drive button (which checks that its drive is still there).
  auto* bar = new chrome::TPathBar;
  bar->SetParent(host.Root());
  std::vector<double> listing;
  for (int round = 0; round < 20; ++round) {
    QElapsedTimer timer;
    timer.start();
    bar->ListDrives();
    listing.push_back(double(timer.nsecsElapsed()) / 1000.0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  std::printf("ListDrives: %.1f us for %zu buttons\n", median(listing), bar->pbDrivesList.size());
  delete bar;
  delete SmartSkin;
  SmartSkin = nullptr;
  return 0;
}
