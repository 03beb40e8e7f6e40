// Takes a screenshot of the X display the main window runs on and checks the
// window's shape: its size, and that the corner pixels outside the rounding
// show what is behind the window. Used by the window test under Xvfb.
//
//   window_probe OUT.png X Y WIDTH HEIGHT [SCALE]
//
// SCALE is the program's scale factor: the window must be 1185 x 654 and its
// corner ellipses 6 x 6, each times SCALE, in device pixels.
//
// Exit code 0 when the window looks right, 1 otherwise (the reason on stderr).

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 6 && argc != 7) {
    std::fprintf(stderr, "usage: window_probe OUT.png X Y WIDTH HEIGHT [SCALE]\n");
    return 2;
  }
  const double scale = argc == 7 ? std::atof(argv[6]) : 1.0;
  if (!(scale > 0)) {
    std::fprintf(stderr, "bad scale %s\n", argv[6]);
    return 2;
  }
  const QSize expected(int(std::lround(1185 * scale)), int(std::lround(654 * scale)));
  // Corner radius in device pixels; a diagonal step from the corner that is
  // still outside the rounding (beyond r (1 - 1/sqrt 2) it turns inside).
  const double radius = 3 * scale;
  const int outside = std::max(0, int(radius * (1 - 1 / std::sqrt(2.0)) - 0.3));
  const QString out = QString::fromLocal8Bit(argv[1]);
  const QRect window(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) {
    std::fprintf(stderr, "no screen\n");
    return 1;
  }

  // The window may be mapped before its first paint: grab until its inside
  // differs from the desktop behind it, at most for ten seconds.
  int attempts = 0;
  QImage shot;
  QRgb background = 0;
  auto grab = [&]() -> bool {
    shot = screen->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    background = shot.pixel(0, 0);  // the window is centred, so this is the desktop
    const QPoint inside = window.topLeft() + QPoint(10, 10);
    return shot.rect().contains(inside) && shot.pixel(inside) != background;
  };
  int result = 1;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] {
    ++attempts;
    if (!grab() && attempts < 100) return;
    timer.stop();
    shot.save(out);
    QStringList problems;
    if (window.size() != expected)
      problems << QStringLiteral("window is %1 x %2, not %3 x %4")
                      .arg(window.width())
                      .arg(window.height())
                      .arg(expected.width())
                      .arg(expected.height());
    // Each corner with the direction towards the window's inside.
    const struct {
      QPoint at, in;
    } corners[] = {{window.topLeft(), {1, 1}},
                   {window.topRight(), {-1, 1}},
                   {window.bottomLeft(), {1, -1}},
                   {window.bottomRight(), {-1, -1}}};
    for (const auto& c : corners) {
      for (int k = 0; k <= outside; ++k) {
        const QPoint p = c.at + c.in * k;
        if (!shot.rect().contains(p) || shot.pixel(p) != background)
          problems << QStringLiteral(
                          "(%1, %2) by the corner belongs to the window: corners not %3 "
                          "x %3 device pixels")
                          .arg(p.x())
                          .arg(p.y())
                          .arg(2 * radius);
      }
    }
    const int in = int(std::ceil(radius * 0.3)) + 1;
    const QPoint insides[] = {window.topLeft() + QPoint(in, in), window.center(),
                              window.bottomRight() - QPoint(in, in)};
    for (const QPoint& p : insides) {
      if (shot.pixel(p) == background)
        problems
            << QStringLiteral("(%1, %2) inside the window shows the desktop").arg(p.x()).arg(p.y());
    }
    for (const QString& p : problems) std::fprintf(stderr, "%s\n", qPrintable(p));
    result = problems.isEmpty() ? 0 : 1;
    app.quit();
  });
  timer.start(100);
  app.exec();
  return result;
}
