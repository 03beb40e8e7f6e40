// Looks at the X display for the end-to-end scenarios: screenshots, region
// comparisons, waits for the screen to change, single pixels. Runs on the
// display of $DISPLAY (platform xcb).
//
//   e2e_probe [--window WID] [--scale S] [--timeout SECONDS] [--tolerance T]
//             [--max-diff N] COMMAND ARGS...
//
// With --window, coordinates are relative to that X window's top left (else
// to the screen's); they are logical units, times --scale (default 1) in
// device pixels, as the program's QT_SCALE_FACTOR makes them. A rectangle is
// "X Y W H"; left out, it is the whole window (or screen). A PNG written by
// grab remembers where it was taken, so the rectangles of every command mean
// the same place in the live window and in any PNG taken of it.
//
// Two regions are the same when at most --max-diff pixels (default 0) differ
// by more than --tolerance (default 0) in some colour channel.
//
// Commands (exit 0 for yes, 1 for no, 2 for a usage or file error):
//   grab OUT.png [RECT]        saves the window (or the rectangle) as PNG
//   compare A.png B.png [RECT] 0 when the region is the same in both,
//                              1 when it differs; prints the count of
//                              differing pixels
//   differs A.png B.png [RECT] the opposite exit code of compare
//   wait-differ REF.png [RECT] polls the live window every 50 ms until the
//                              region differs from REF.png (0) or the
//                              deadline passes (1); --out NOW.png keeps the
//                              last grab
//   wait-same REF.png [RECT]   the same until the region equals REF.png
//   wait-painted [RECT]        until the region holds more than one colour
//                              (the window has drawn)
//   pixel [FILE.png] X Y       prints the colour at X Y as #rrggbb, of the
//                              live window or of the file
//   colours [FILE.png] [RECT]  prints the number of distinct colours
//
// --timeout (default $E2E_TIMEOUT or 20) is the deadline of the wait commands.

#include <QColor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QSet>
#include <QStringList>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <optional>

namespace {

constexpr int Usage = 2;

struct TOptions {
  WId Window = 0;
  double Scale = 1;
  double Timeout = 20;
  int Tolerance = 0;
  qint64 MaxDiff = 0;
  QString Out;
};

TOptions GOptions;

[[noreturn]] void fail(const QString& message, int code = Usage) {
  std::fprintf(stderr, "e2e_probe: %s\n", qPrintable(message));
  std::exit(code);
}

int toInt(const QString& text) {
  bool ok = false;
  const int v = text.toInt(&ok);
  if (!ok) fail(QStringLiteral("not a number: %1").arg(text));
  return v;
}

double toDouble(const QString& text) {
  bool ok = false;
  const double v = text.toDouble(&ok);
  if (!ok) fail(QStringLiteral("not a number: %1").arg(text));
  return v;
}

int device(double logical) {
  return int(std::lround(logical * GOptions.Scale));
}

// A rectangle in device pixels relative to the window, from 4 logical values
// (or none for the whole image).
std::optional<QRect> rectFrom(const QStringList& args, qsizetype at) {
  if (args.size() == at) return std::nullopt;
  if (args.size() != at + 4) fail(QStringLiteral("a rectangle is X Y W H"));
  const int x = device(toDouble(args.at(at))), y = device(toDouble(args.at(at + 1)));
  const int right = device(toDouble(args.at(at)) + toDouble(args.at(at + 2)));
  const int bottom = device(toDouble(args.at(at + 1)) + toDouble(args.at(at + 3)));
  return QRect(QPoint(x, y), QPoint(right - 1, bottom - 1));
}

// Where an image was taken, in device pixels relative to the window.
QPoint originOf(const QImage& image) {
  const QStringList parts = image.text(QStringLiteral("e2e-origin")).split(u',');
  if (parts.size() != 2) return {};
  return QPoint(parts.at(0).toInt(), parts.at(1).toInt());
}

QImage grab(const std::optional<QRect>& rect) {
  QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) fail(QStringLiteral("no screen"), 1);
  const QRect r = rect.value_or(QRect(0, 0, -1, -1));
  QImage image = screen->grabWindow(GOptions.Window, r.x(), r.y(), r.width(), r.height())
                     .toImage()
                     .convertToFormat(QImage::Format_RGB32);
  if (image.isNull()) fail(QStringLiteral("cannot grab the window"), 1);
  image.setDevicePixelRatio(1);
  image.setText(QStringLiteral("e2e-origin"), QStringLiteral("%1,%2").arg(r.x()).arg(r.y()));
  return image;
}

QImage load(const QString& file) {
  QImage image(file);
  if (image.isNull()) fail(QStringLiteral("cannot read %1").arg(file));
  const QString origin = image.text(QStringLiteral("e2e-origin"));
  image = image.convertToFormat(QImage::Format_RGB32);
  image.setText(QStringLiteral("e2e-origin"), origin);
  return image;
}

bool save(const QImage& image, const QString& file) {
  if (!image.save(file, "PNG")) {
    std::fprintf(stderr, "e2e_probe: cannot write %s\n", qPrintable(file));
    return false;
  }
  return true;
}

// The region of both images that the rectangle asks for and both cover.
QRect common(const QImage& a, const QImage& b, const std::optional<QRect>& rect) {
  QRect r = QRect(originOf(a), a.size()).intersected(QRect(originOf(b), b.size()));
  if (rect) r = r.intersected(*rect);
  return r;
}

// Pixels of the region that differ by more than the tolerance; -1 when the
// region is empty (nothing to compare: treated as a difference).
qint64 differing(const QImage& a, const QImage& b, const std::optional<QRect>& rect) {
  const QRect r = common(a, b, rect);
  if (r.isEmpty()) return -1;
  const QPoint oa = originOf(a), ob = originOf(b);
  qint64 count = 0;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    const QRgb* la = reinterpret_cast<const QRgb*>(a.constScanLine(y - oa.y()));
    const QRgb* lb = reinterpret_cast<const QRgb*>(b.constScanLine(y - ob.y()));
    for (int x = r.left(); x <= r.right(); ++x) {
      const QRgb p = la[x - oa.x()], q = lb[x - ob.x()];
      if (std::abs(qRed(p) - qRed(q)) > GOptions.Tolerance ||
          std::abs(qGreen(p) - qGreen(q)) > GOptions.Tolerance ||
          std::abs(qBlue(p) - qBlue(q)) > GOptions.Tolerance)
        ++count;
    }
  }
  return count;
}

bool same(qint64 differ) {
  return differ >= 0 && differ <= GOptions.MaxDiff;
}

qint64 colours(const QImage& image, const std::optional<QRect>& rect) {
  const QPoint o = originOf(image);
  QRect r = QRect(o, image.size());
  if (rect) r = r.intersected(*rect);
  QSet<QRgb> seen;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x) seen.insert(image.pixel(x - o.x(), y - o.y()));
  return seen.size();
}

// Grabs the live window every 50 ms until Done says yes or the deadline
// passes; exit code 0 or 1.
template <typename F>
int waitFor(const std::optional<QRect>& rect, F Done) {
  QElapsedTimer clock;
  clock.start();
  QImage now;
  bool ok = false;
  for (;;) {
    now = grab(rect);
    if (Done(now)) {
      ok = true;
      break;
    }
    if (clock.elapsed() > qint64(GOptions.Timeout * 1000)) break;
    QThread::msleep(50);
  }
  if (!GOptions.Out.isEmpty()) save(now, GOptions.Out);
  if (!ok) std::fprintf(stderr, "e2e_probe: no change within %g s\n", GOptions.Timeout);
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  if (const QByteArray t = qgetenv("E2E_TIMEOUT"); !t.isEmpty())
    GOptions.Timeout = toDouble(QString::fromLocal8Bit(t));
  // Options, anywhere before or after the command.
  QStringList rest;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QString& a = args.at(i);
    auto value = [&]() -> QString {
      if (i + 1 >= args.size()) fail(QStringLiteral("%1 needs a value").arg(a));
      return args.at(++i);
    };
    if (a == QLatin1String("--window"))
      GOptions.Window = WId(value().toULongLong(nullptr, 0));
    else if (a == QLatin1String("--scale"))
      GOptions.Scale = toDouble(value());
    else if (a == QLatin1String("--timeout"))
      GOptions.Timeout = toDouble(value());
    else if (a == QLatin1String("--tolerance"))
      GOptions.Tolerance = toInt(value());
    else if (a == QLatin1String("--max-diff"))
      GOptions.MaxDiff = toInt(value());
    else if (a == QLatin1String("--out"))
      GOptions.Out = value();
    else
      rest << a;
  }
  if (!(GOptions.Scale > 0)) fail(QStringLiteral("bad scale"));
  if (rest.isEmpty())
    fail(QStringLiteral("no command; see the comment at the top of e2e_probe.cpp"));
  const QString command = rest.takeFirst();

  if (command == QLatin1String("grab")) {
    if (rest.isEmpty()) fail(QStringLiteral("grab OUT.png [X Y W H]"));
    return save(grab(rectFrom(rest, 1)), rest.at(0)) ? 0 : Usage;
  }
  if (command == QLatin1String("compare") || command == QLatin1String("differs")) {
    if (rest.size() < 2) fail(QStringLiteral("%1 A.png B.png [X Y W H]").arg(command));
    const qint64 d = differing(load(rest.at(0)), load(rest.at(1)), rectFrom(rest, 2));
    std::printf("%lld pixels differ\n", static_cast<long long>(d));
    const bool equal = same(d);
    return (command == QLatin1String("compare")) == equal ? 0 : 1;
  }
  if (command == QLatin1String("wait-differ") || command == QLatin1String("wait-same")) {
    if (rest.isEmpty()) fail(QStringLiteral("%1 REF.png [X Y W H]").arg(command));
    const QImage ref = load(rest.at(0));
    const auto rect = rectFrom(rest, 1);
    const bool wantSame = command == QLatin1String("wait-same");
    return waitFor(rect,
                   [&](const QImage& now) { return same(differing(ref, now, rect)) == wantSame; });
  }
  if (command == QLatin1String("wait-painted")) {
    const auto rect = rectFrom(rest, 0);
    return waitFor(rect, [&](const QImage& now) { return colours(now, rect) > 1; });
  }
  if (command == QLatin1String("pixel")) {
    QImage image;
    if (rest.size() == 3)
      image = load(rest.takeFirst());
    else if (rest.size() != 2)
      fail(QStringLiteral("pixel [FILE.png] X Y"));
    const QPoint at(device(toDouble(rest.at(0))), device(toDouble(rest.at(1))));
    if (image.isNull()) image = grab(QRect(at, QSize(1, 1)));
    const QPoint p = at - originOf(image);
    if (!image.rect().contains(p)) fail(QStringLiteral("the point is outside the image"));
    std::printf("%s\n", qPrintable(QColor(image.pixel(p)).name()));
    return 0;
  }
  if (command == QLatin1String("colours")) {
    QImage image;
    if (!rest.isEmpty() && rest.size() != 4)
      image = load(rest.takeFirst());
    else
      image = grab(rectFrom(rest, 0));
    std::printf("%lld\n", static_cast<long long>(colours(image, rectFrom(rest, 0))));
    return 0;
  }
  fail(QStringLiteral("unknown command %1").arg(command));
}
