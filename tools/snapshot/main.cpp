// Renders Dizad's main window offscreen into a PNG, rounded corners included.
//
//   snapshot [OUT.png] [SCALE]   (default docs/screenshot.png, scale 1)
//
// SCALE renders as a screen of that device pixel ratio shows the window
// (2 gives twice the pixels with the same layout).
//
// Run it from the repository root so that the program finds Data/.

#include "app/mainwindow.h"
#include "toolkit/application.h"
#include "view/explorer.h"
#include "view/virtualfolder.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QPainter>
#include <QTimer>
#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  dizad::toolkit::TApplication app(argc, argv);
  const QString out =
      argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/screenshot.png");

  const double scale = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
  if (!(scale > 0 && scale <= 8)) {
    std::fprintf(stderr, "scale must be a number above 0 and at most 8\n");
    return 2;
  }

  dizad::app::TZR_Main window;
  window.show();
  // Let the start-up work arrive before the picture: the first folder's
  // entries, its cards' previews and sizes, then a moment for the icons.
  QElapsedTimer clock;
  clock.start();
  const auto settled = [] {
    dizad::view::TDataHolder* holder = nullptr;
    if (!dizad::Explorer || !dizad::Explorer->ActiveHolder(holder) || !holder->dhFolder)
      return false;
    const dizad::view::TVirtualFolder* folder = holder->dhFolder;
    return folder->Loaded() && !folder->vfWorking && folder->vfTaskManager &&
           !folder->vfTaskManager->TaskActive(QStringLiteral("LoadSubitemsTask"));
  };
  const auto wait = [](int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
  };
  while (!settled() && clock.elapsed() < 10000) wait(20);
  wait(500);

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
