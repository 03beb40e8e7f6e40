// Start-up cost of the skin: loading the repository's default skin with every
// picture decoded, and as the main window does on creation (each picture
// decoded when first drawn), then a paint on a screen of the given ratio
// (every picture drawn once at natural size, which rasterises each vector
// picture at that ratio), and the memory its pictures then hold.
//
//   bench_skin_load [ROUNDS] [RATIO]   (run from the repository root; 20, 1)

#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/application.h"
#include "toolkit/canvas.h"
#include "toolkit/memo.h"

#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  dizad::toolkit::TApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 20;
  const double ratio = argc > 2 ? QString::fromLocal8Bit(argv[2]).toDouble() : 1.0;
  if (!(ratio > 0 && ratio <= 8)) {
    std::fprintf(stderr, "ratio must be above 0 and at most 8\n");
    return 2;
  }
  dizad::core::setAppDir(QDir::currentPath());
  if (!dizad::core::PathExists(QStringLiteral("ThemeData.dez:\\"), 2)) {
    std::fprintf(stderr, "no Data/Theme/ThemeData.dez under %s\n", qPrintable(QDir::currentPath()));
    return 1;
  }

  // One surface for the first paint, big enough for the largest picture.
  dizad::toolkit::TBitmap surface(int(400 * ratio), int(120 * ratio));
  surface.SetDevicePixelRatio(ratio);
  std::vector<double> ms, lazyMs, paintMs;
  size_t elements = 0, pictures = 0;
  qint64 bytes1x = 0, bytesAtRatio = 0;
  for (int i = 0; i < rounds + 1; ++i) {
    QElapsedTimer timer;
    timer.start();
    const dizad::skin::TSmartSkin skin;
    const double took = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    { const dizad::skin::TSmartSkin lazy(dizad::skin::TSkinLoad::OnFirstUse); }
    const double lazyTook = double(timer.nsecsElapsed()) / 1e6;
    timer.restart();
    dizad::toolkit::TCanvas& canvas = surface.Canvas();
    canvas.BeginScene();
    for (const auto& g : skin.ssDataList)
      for (const auto& d : g->sgDataList)
        if (!d->Picture().IsEmpty())
          d->DrawTo(canvas, QRectF(0, 0, d->Picture().Width(), d->Picture().Height()));
    canvas.EndScene();
    const double paint = double(timer.nsecsElapsed()) / 1e6;
    if (i == 0) {
      for (const auto& g : skin.ssDataList)
        for (const auto& d : g->sgDataList) {
          bytes1x += d->Picture().Image().sizeInBytes();
          const auto& p = d->PictureAt(ratio);
          if (&p != &d->Picture()) bytesAtRatio += p.Image().sizeInBytes();
        }
    }
    if (i == 0) {
      // The first round pays for loading the image plugins; report it apart.
      std::printf("first load (cold plugins): %.2f ms\n", took);
      for (const auto& g : skin.ssDataList)
        for (const auto& d : g->sgDataList) {
          ++elements;
          if (!d->Picture().IsEmpty()) ++pictures;
        }
      continue;
    }
    ms.push_back(took);
    lazyMs.push_back(lazyTook);
    paintMs.push_back(paint);
  }
  std::sort(ms.begin(), ms.end());
  std::sort(lazyMs.begin(), lazyMs.end());
  std::sort(paintMs.begin(), paintMs.end());
  std::printf(
      "skin load: %zu elements, %zu pictures; %d rounds: min %.2f ms, median %.2f ms, max %.2f "
      "ms\n",
      elements, pictures, rounds, ms.front(), ms[ms.size() / 2], ms.back());
  std::printf("skin load, pictures decoded on first use: min %.2f ms, median %.2f ms\n",
              lazyMs.front(), lazyMs[lazyMs.size() / 2]);
  std::printf("first paint at ratio %.2f: min %.2f ms, median %.2f ms, max %.2f ms\n", ratio,
              paintMs.front(), paintMs[paintMs.size() / 2], paintMs.back());
  std::printf("picture memory: %.1f KiB at 1x, %.1f KiB more for ratio %.2f\n", bytes1x / 1024.0,
              bytesAtRatio / 1024.0, ratio);
  const QStringList broken = dizad::toolkit::LogMemo().Lines();
  if (!broken.isEmpty()) std::printf("broken entries logged: %lld\n", qlonglong(broken.size()));
  return 0;
}
