// What the one-window check costs a first start, before its window: connect
// to the session bus, register the objects and claim the program's name.
// Runs against a private dbus-daemon; each round is a fresh connection, as
// each start is.
//
//   build/bench/bench_bus_claim [ROUNDS]

#include "app/desktopbus.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <cstdio>
#include <vector>

using namespace dizad;

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 50;
  QProcess daemon;
  daemon.start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
  if (!daemon.waitForStarted() || !daemon.waitForReadyRead(10000)) {
    std::fprintf(stderr, "bench_bus_claim: no dbus-daemon\n");
    return 1;
  }
  qputenv("DBUS_SESSION_BUS_ADDRESS", daemon.readLine().trimmed());
  std::vector<double> connect, claim;
  for (int i = 0; i < rounds; ++i) {
    QElapsedTimer timer;
    timer.start();
    auto bus = app::ConnectSessionBus();
    const double connected = timer.nsecsElapsed() / 1e6;
    app::TDesktopBus service(bus);
    if (service.ClaimOrHandOver({}, QString()) != app::TStartRole::Primary) {
      std::fprintf(stderr, "bench_bus_claim: the name was not free\n");
      return 1;
    }
    claim.push_back(timer.nsecsElapsed() / 1e6 - connected);
    connect.push_back(connected);
    // Closing the connection frees the name for the next round.
    g_dbus_connection_close_sync(bus, nullptr, nullptr);
  }
  const auto median = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
  };
  std::printf("session bus connect: median %.2f ms, worst %.2f ms\n", median(connect),
              *std::max_element(connect.begin(), connect.end()));
  std::printf("objects + name claim: median %.2f ms, worst %.2f ms (%d rounds)\n", median(claim),
              *std::max_element(claim.begin(), claim.end()), rounds);
  daemon.terminate();
  daemon.waitForFinished();
  return 0;
}
