#include "app/arguments.h"
#include "app/desktopbus.h"
#include "app/desktoplink.h"
#include "app/mainwindow.h"
#include "app/session.h"
#include "app/starttrace.h"
#include "core/datadir.h"
#include "core/settings.h"
#include "core/virtualpath.h"
#include "shell/volumemonitor.h"
#include "toolkit/application.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"
#include "toolkit/startwarmup.h"
#include "view/listahead.h"

#include <QCoreApplication>
#include <cstdio>
#include <functional>
#include <future>
#include <memory>
#include <optional>

namespace {

using namespace dizad;

// Finds the program's data from where the executable lies and points
// "AppPath:\" there; without it the window still opens, drawn without its
// skin, and says why.
void locateData() {
  const core::TDataDir data = core::FindDataDir(QCoreApplication::applicationDirPath(),
                                                qEnvironmentVariable("DIZAD_DATA_DIR"));
  core::setAppDir(data.Dir);
  if (data.Found) return;
  const QString message = core::MissingDataMessage(data);
  std::fprintf(stderr, "dizad: %s\n", message.toUtf8().constData());
  toolkit::ShowNotice(message, toolkit::TNoticeKind::Error);
}

// The session bus and our place on it: the running window's locations are
// handed over from here, or the name is ours and the service answers.
struct TBusClaim {
  toolkit::TGObjectPtr<GDBusConnection> Bus;
  std::unique_ptr<app::TDesktopBus> Service;
  app::TStartRole Role = app::TStartRole::Alone;
  QString Why;  // why a window of its own opens although a bus is there
};

// Claims the bus; then, unless the locations were handed over, runs Then.
TBusClaim claimBus(const QStringList& Locations, const QString& StartupId, bool NewWindow,
                   const std::function<void()>& Then) {
  TBusClaim claim;
  claim.Bus = app::ConnectSessionBus();
  if (claim.Bus) {
    claim.Service = std::make_unique<app::TDesktopBus>(claim.Bus);
    if (!NewWindow) claim.Role = claim.Service->ClaimOrHandOver(Locations, StartupId, &claim.Why);
  }
  if (claim.Role != app::TStartRole::HandedOver) Then();
  return claim;
}

}  // namespace

int main(int argc, char** argv) {
  // The options first: --help and --version need no window, and a second
  // start hands its locations over before it connects to the display.
  const app::TCommandLine line = app::parseCommandLine(argc, argv);
  switch (line.Action) {
    case app::TCommandLine::TAction::Help:
      std::fputs(app::usageText().toUtf8().constData(), stdout);
      return 0;
    case app::TCommandLine::TAction::Version:
      std::printf("%s\n", app::versionText().toUtf8().constData());
      return 0;
    case app::TCommandLine::TAction::Error:
      std::fprintf(stderr, "%s\n", line.Error.toUtf8().constData());
      return 2;
    case app::TCommandLine::TAction::Run:
      break;
  }
  const app::TStartTabs start = app::startTabs(line.Operands, app::startDirectory());
  const bool nothingOpens = !line.Operands.isEmpty() && start.Paths.isEmpty();

  // One window per session: a running one takes the locations. Connecting
  // and claiming wait mostly for the bus daemon, so with a display to show
  // a window on they run on a thread of their own while the application
  // object is made; without one, a start that only hands its locations over
  // must not need a display, and the claim comes first.
  const QString startupId = app::startupId();
  QStringList locations;
  for (qsizetype i = 0; i < start.Paths.size(); ++i) locations.append(app::handOverUri(start, i));
  const bool display =
      !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
  // The folder to show is read while the application and the window are
  // made, once it is sure this process shows it (tabs are restored only
  // without locations).
  const auto readAhead = [&start] {
    if (!start.Paths.isEmpty()) view::ListAhead(start.Paths.first());
  };
  std::future<TBusClaim> claiming =
      std::async(display ? std::launch::async : std::launch::deferred, claimBus, locations,
                 startupId, line.NewWindow, readAhead);
  // Fonts and the picture reader are made on a thread while the window is
  // built; a start that hands over stops it before it touches Qt.
  std::optional<toolkit::TStartWarmUp> warmUp;
  if (display) warmUp.emplace();
  std::optional<TBusClaim> claim;
  const auto handedOver = [&] {
    claim = claiming.get();
    if (claim->Role == app::TStartRole::HandedOver) {
      for (const QString& error : start.Errors)
        std::fprintf(stderr, "%s\n", error.toUtf8().constData());
      return true;
    }
    if (claim->Role == app::TStartRole::Alone && !claim->Why.isEmpty())
      std::fprintf(stderr, "dizad: %s; opening a window of its own\n",
                   claim->Why.toUtf8().constData());
    return false;
  };
  if (!display && handedOver()) return nothingOpens ? 1 : 0;

  // Qt takes its own options (-platform, -style ...) out of argv here.
  toolkit::TApplication app(argc, argv);
  if (!claim && handedOver()) return nothingOpens ? 1 : 0;
  if (warmUp) warmUp->ApplicationMade();
  const std::unique_ptr<app::TDesktopBus> service = std::move(claim->Service);
  toolkit::quitOnTerminationSignals();
  shell::PrepareVolumeMonitor();
  locateData();
  app::reportStartErrors(start.Errors);

  // Without arguments the last window's tabs come back (when the settings
  // say so), but not in a window asked for beside a running one; the place
  // and size always do.
  app::TSession session;
  const bool haveSession = app::ReadSession(app::SessionFileName(), session);
  const bool restoreTabs = haveSession && line.Operands.isEmpty() && !line.NewWindow &&
                           core::AppSettings().RestoreTabs();
  if (restoreTabs) {
    session = app::LiveTabs(session);
    if (session.Active >= 0 && session.Active < session.Tabs.size())
      view::ListAhead(session.Tabs.at(session.Active));
  }
  int result = 0;
  {
    app::TZR_Main window(restoreTabs ? session.Tabs : start.Paths,
                         restoreTabs ? session.Active : 0);
    app::traceFirstPaint(&window);
    window.ConnectDesktop(service.get(), app::SessionFileName());
    if (haveSession) window.zrDesktop->RestoreWindow(session);
    if (!restoreTabs) window.zrDesktop->RevealAtStart(start.Paths, start.Reveal);
    window.show();
    if (service) {
      service->SetReady();
      service->ClaimFileManager();
    }
    result = app.exec();
  }
  warmUp.reset();  // before the application object goes
  return result;
}
