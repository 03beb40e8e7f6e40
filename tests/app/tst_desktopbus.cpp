#include "testregistry.h"

#include "app/desktopbus.h"
#include "toolkit/glibholders.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <future>

using namespace dizad;

// One window per session over a private session bus: the first start owns
// the name, a later one hands its locations over; "Show in folder" requests
// arrive as requests of the window; the file manager name is taken only
// when free.
class TestDesktopBus : public QObject {
  Q_OBJECT

  QProcess FDaemon;
  QByteArray FOldAddress;

  struct TRecorded {
    app::TShowKind Kind;
    QStringList Locations;
    QString StartupId;
  };

  static toolkit::TGObjectPtr<GDBusConnection> connect() { return app::ConnectSessionBus(); }

  // A name's owner (its unique connection name), or "" when it has none.
  static QString ownerOf(GDBusConnection* Bus, const char* Name) {
    toolkit::TGError error;
    GVariant* reply = g_dbus_connection_call_sync(
        Bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "GetNameOwner", g_variant_new("(s)", Name), G_VARIANT_TYPE("(s)"), G_DBUS_CALL_FLAGS_NONE,
        -1, nullptr, error.out());
    if (!reply) return QString();
    const gchar* owner = nullptr;
    g_variant_get(reply, "(&s)", &owner);
    const QString result = QString::fromUtf8(owner);
    g_variant_unref(reply);
    return result;
  }

 private Q_SLOTS:
  void initTestCase() {
    FDaemon.start(QStringLiteral("dbus-daemon"),
                  {QStringLiteral("--session"), QStringLiteral("--nofork"),
                   QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")});
    if (!FDaemon.waitForStarted()) QSKIP("no dbus-daemon on this machine: the bus is not tested");
    QTRY_VERIFY(FDaemon.canReadLine() || FDaemon.state() != QProcess::Running);
    const QByteArray address = FDaemon.readLine().trimmed();
    if (address.isEmpty()) QSKIP("dbus-daemon gave no address: the bus is not tested");
    FOldAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
  }

  void cleanupTestCase() {
    qputenv("DBUS_SESSION_BUS_ADDRESS", FOldAddress);
    FDaemon.terminate();
    FDaemon.waitForFinished();
  }

  // The first start owns the name; a second hands its locations and
  // startup id over and is done; the window hears them once it is ready.
  void secondStartHandsOver() {
    auto busA = connect();
    QVERIFY(busA);
    app::TDesktopBus first(busA);
    QCOMPARE(first.ClaimOrHandOver({}, QString()), app::TStartRole::Primary);
    std::vector<TRecorded> heard;
    toolkit::TConnection link = first.OnRequest.Connect(
        [&](app::TShowKind Kind, const QStringList& Locations, const QString& Id) {
          heard.push_back({Kind, Locations, Id});
        });
    // The second start blocks on the bus: it runs beside this thread, which
    // serves the first's answer.
    const QStringList locations = {QStringLiteral("file:///tmp/a%20b"),
                                   QStringLiteral("sftp://host/x")};
    auto second = std::async(std::launch::async, [&] {
      auto busB = connect();
      app::TDesktopBus other(busB);
      return other.ClaimOrHandOver(locations, QStringLiteral("id-42"));
    });
    QTRY_VERIFY(second.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    QCOMPARE(second.get(), app::TStartRole::HandedOver);
    // Held until the window is ready, then told in order.
    QTest::qWait(0);
    QVERIFY(heard.empty());
    first.SetReady();
    QCOMPARE(heard.size(), size_t(1));
    QCOMPARE(int(heard[0].Kind), int(app::TShowKind::Open));
    QCOMPARE(heard[0].Locations, locations);
    QCOMPARE(heard[0].StartupId, QStringLiteral("id-42"));
  }

  // Two starts at the same moment: one window.
  void twoStartsAtOnceMakeOnePrimary() {
    std::vector<std::future<app::TStartRole>> starts;
    std::promise<void> go;
    std::shared_future<void> ready = go.get_future().share();
    std::vector<std::unique_ptr<app::TDesktopBus>> services(2);
    std::vector<toolkit::TGObjectPtr<GDBusConnection>> buses;
    for (int i = 0; i < 2; ++i) {
      buses.push_back(connect());
      QVERIFY(buses.back());
      services[i] = std::make_unique<app::TDesktopBus>(buses.back());
    }
    for (int i = 0; i < 2; ++i)
      starts.push_back(std::async(std::launch::async, [&, i] {
        ready.wait();
        return services[i]->ClaimOrHandOver({QStringLiteral("/")}, QString());
      }));
    go.set_value();
    for (auto& start : starts)
      QTRY_VERIFY(start.wait_for(std::chrono::seconds(0)) == std::future_status::ready);
    const app::TStartRole a = starts[0].get(), b = starts[1].get();
    QVERIFY2((a == app::TStartRole::Primary) != (b == app::TStartRole::Primary),
             "exactly one start owns the window");
    QVERIFY(a == app::TStartRole::HandedOver || b == app::TStartRole::HandedOver);
  }

  // The window answers "Show in folder" under the desktop's own name.
  void showItemsArrivesAsARequest() {
    auto bus = connect();
    app::TDesktopBus service(bus);
    service.SetReady();
    std::vector<TRecorded> heard;
    toolkit::TConnection link = service.OnRequest.Connect(
        [&](app::TShowKind Kind, const QStringList& Locations, const QString& Id) {
          heard.push_back({Kind, Locations, Id});
        });
    service.ClaimFileManager();
    QTRY_VERIFY(service.OwnsFileManager());
    auto caller = connect();
    const struct {
      const char* Method;
      app::TShowKind Kind;
    } calls[] = {{"ShowItems", app::TShowKind::Items},
                 {"ShowFolders", app::TShowKind::Folders},
                 {"ShowItemProperties", app::TShowKind::Properties}};
    for (const auto& call : calls) {
      const char* uris[] = {"file:///tmp/x.txt", nullptr};
      g_dbus_connection_call(caller, app::kFileManagerName, app::kFileManagerPath,
                             app::kFileManagerName, call.Method,
                             g_variant_new("(^ass)", uris, "sid"), nullptr, G_DBUS_CALL_FLAGS_NONE,
                             -1, nullptr, nullptr, nullptr);
    }
    QTRY_COMPARE(heard.size(), size_t(3));
    for (size_t i = 0; i < 3; ++i) {
      QCOMPARE(int(heard[i].Kind), int(calls[i].Kind));
      QCOMPARE(heard[i].Locations, QStringList({QStringLiteral("file:///tmp/x.txt")}));
      QCOMPARE(heard[i].StartupId, QStringLiteral("sid"));
    }
  }

  // Another file manager that holds the name keeps it.
  void fileManagerNameIsNotTaken() {
    auto other = connect();
    toolkit::TGError error;
    GVariant* reply = g_dbus_connection_call_sync(
        other, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", app::kFileManagerName, 4u), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, -1, nullptr, error.out());
    QVERIFY2(reply, qPrintable(error.Message()));
    g_variant_unref(reply);
    const QString owner = QString::fromUtf8(g_dbus_connection_get_unique_name(other));
    auto bus = connect();
    app::TDesktopBus service(bus);
    service.ClaimFileManager();
    // The claim goes out before this question on the same connection, so
    // its answer is in when this one is.
    QCOMPARE(ownerOf(bus, app::kFileManagerName), owner);
    QTest::qWait(0);
    QVERIFY(!service.OwnsFileManager());
  }

  // Without a session bus a start is its own window, at once.
  void noBusNoWait() {
    QTemporaryDir runtime;
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    const bool none = !app::ConnectSessionBus();
    qputenv("DBUS_SESSION_BUS_ADDRESS", address);
    qputenv("XDG_RUNTIME_DIR", oldRuntime);
    QVERIFY(none);
  }
};

DIZAD_TEST(TestDesktopBus)
#include "tst_desktopbus.moc"
