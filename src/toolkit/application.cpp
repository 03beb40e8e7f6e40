#include "toolkit/application.h"

#include "toolkit/errors.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/sync.h"

#include <sys/socket.h>
#include <unistd.h>
#include <QDir>
#include <QFont>
#include <QIcon>
#include <QPixmapCache>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <cerrno>
#include <csignal>
#include <cstdio>

namespace dizad::toolkit {

namespace {
TExceptionReporter& reporter() {  // GUI thread only
  static TExceptionReporter r;
  return r;
}
}  // namespace

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Dizad"));
  setupFonts();
  setupIconTheme();
  // Everything drawn keeps its own picture: skin bitmaps, and the icon
  // cache's one rendering per type. Qt's pixmap cache would keep a second
  // copy of every theme icon file it read, at the file's size (megabytes
  // for a few dozen types); a small cache serves what Qt draws itself.
  QPixmapCache::setCacheLimit(1024);
  // The hand-over from other threads (QueueFromDetached) needs its receiver
  // on this thread; made now, a worker's first hand-over (a notice raised
  // before anything on this thread posted one) is not dropped.
  QueueFromDetached([] {});
}

TApplication::~TApplication() {
  // A pool task may be blocked in a hand-over to us: serve it before the
  // pool is torn down with the application.
  WaitForPool();
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(std::current_exception());
    return false;
  }
}

void HandleException(std::exception_ptr error) {
  const QString message = exceptionMessage(error);
  if (reporter()) {
    logLine(QStringLiteral("Error: ") + message);
    reporter()(message);
    return;
  }
  // The window's notice area tells the user (and the log keeps it); the
  // handler has returned, nothing waits for the user to read it.
  ShowNotice(message, TNoticeKind::Error);
}

void setExceptionReporter(TExceptionReporter r) {
  reporter() = std::move(r);
}

void ShowMessage(const QString& text) {
  ShowNotice(text, TNoticeKind::Info);
}

void Beep() {
  QApplication::beep();
}

namespace {
int signalPipe[2] = {-1, -1};

void onTerminationSignal(int) {
  const char byte = 1;
  // Only async-signal-safe work here: wake the event loop.
  [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}
}  // namespace

void quitOnTerminationSignals() {
  if (signalPipe[0] >= 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
    // Without the pair a termination signal would kill the program without
    // closing its windows; say so where it can be seen, whether or not the log
    // is echoed.
    const QString line =
        QStringLiteral("Cannot watch for termination signals: ") + SystemErrorText(errno);
    LogMemo().Add(line);
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    return;
  }
  auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, qApp);
  QObject::connect(notifier, &QSocketNotifier::activated, qApp, [] {
    char byte;
    [[maybe_unused]] const ssize_t n = ::read(signalPipe[0], &byte, 1);
    QApplication::closeAllWindows();
    QApplication::quit();
  });
  struct sigaction sa = {};
  sa.sa_handler = onTerminationSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
}

void setupFonts() {
  QFont::insertSubstitutions(QStringLiteral("Segoe UI"),
                             {QStringLiteral("Noto Sans"), QStringLiteral("DejaVu Sans")});
}

void setupIconTheme() {
  QStringList paths = QIcon::themeSearchPaths();
  auto addPath = [&paths](const QString& p) {
    if (!paths.contains(p) && QDir(p).exists()) paths.append(p);
  };
  addPath(QDir::homePath() + QStringLiteral("/.local/share/icons"));
  for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation))
    addPath(dir + QStringLiteral("/icons"));
  addPath(QStringLiteral("/usr/share/icons"));
  QIcon::setThemeSearchPaths(paths);
  if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
    QIcon::setThemeName(QStringLiteral("Adwaita"));
  QIcon::setFallbackThemeName(QStringLiteral("hicolor"));
}

}  // namespace dizad::toolkit
