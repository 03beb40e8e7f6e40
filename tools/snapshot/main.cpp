// Renders Dizad's main window offscreen into a PNG, rounded corners included.
//
//   snapshot [OUT.png] [SCALE] [PATH...]   (default docs/screenshot.png, scale 1)
//
// SCALE renders as a screen of that device pixel ratio shows the window
// (2 gives twice the pixels with the same layout). PATHs open one tab each,
// as on Dizad's command line; the picture is taken once the active folder
// has loaded and its icons, thumbnails and previews have arrived.
//
// Run it from the repository root so that the program finds Data/.

#include "app/arguments.h"
#include "app/mainwindow.h"
#include "toolkit/application.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryFile>
#include <cstdio>

int main(int argc, char** argv) {
  // The window opens at most as large as its screen: the offscreen screen is
  // a desktop's (1600 x 1000), not the plugin's 800 x 600.
  QTemporaryFile screen(QDir::tempPath() + QStringLiteral("/dizad-snapshot-XXXXXX.json"));
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
    if (screen.open()) {
      screen.write(R"({"screens": [{"name": "Desktop", "x": 0, "y": 0, "width": 1600,
                   "height": 1000, "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
      screen.flush();
      qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screen.fileName()));
    } else {
      qputenv("QT_QPA_PLATFORM", "offscreen");
    }
  }
  dizad::toolkit::TApplication app(argc, argv);
  const QString out =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshot.png");

  const double scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
  if (!(scale > 0 && scale <= 8)) {
    std::fprintf(stderr, "scale must be a number above 0 and at most 8\n");
    return 2;
  }

  QList<QByteArray> paths;
  for (int i = 3; i < argc; ++i) paths << QByteArray(argv[i]);
  const dizad::app::TStartTabs start = dizad::app::startTabs(paths, dizad::app::startDirectory());
  dizad::app::reportStartErrors(start.Errors);
  dizad::app::TZR_Main window(start.Paths);
  window.show();
  // The folder loads and completes itself in the background: wait until its
  // entries are in and its workers rest (at most half a minute).
  QElapsedTimer clock;
  clock.start();
  auto settled = [] {
    dizad::view::TDataHolder* holder = nullptr;
    dizad::view::TVirtualFolder* folder = nullptr;
    if (!dizad::Explorer || !dizad::Explorer->ActiveHolder(holder) || !holder->Folder_Curr(folder))
      return true;
    return folder->Loaded() && !folder->vfWorking && folder->Idle();
  };
  int quiet = 0;
  while (clock.elapsed() < 30000 && quiet < 5) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    quiet = settled() ? quiet + 1 : 0;
  }
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);

  QImage image = window.RenderToImage(QRect(), scale);
  // Cut the window's region out, as the desktop shows it.
  QImage shaped(image.size(), QImage::Format_ARGB32_Premultiplied);
  shaped.setDevicePixelRatio(image.devicePixelRatio());
  shaped.fill(Qt::transparent);
  QPainter p(&shaped);
  p.setClipRegion(window.MyRgn);
  p.drawImage(0, 0, image);
  p.end();
  if (!shaped.save(out)) {
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
    return 1;
  }
  std::printf("%s\n", qPrintable(out));
  return 0;
}
