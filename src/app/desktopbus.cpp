/*
 * Puts the application on the session bus in two roles: the single-window service, which a later
 * start calls to hand over its locations, and the desktop's FileManager1 service.
 * ConnectSessionBus makes the connection; TDesktopBus registers both objects on it at
 * construction, and the names are claimed afterwards, by ClaimOrHandOver at start and by
 * ClaimFileManager once the window exists. Each incoming call goes through methodCall to Dispatch,
 * which answers at once and queues Deliver. Deliver holds requests in FPending until SetReady,
 * then emits OnRequest in arrival order. FAlive is shared with every queued delivery, so one that
 * runs after destruction does nothing.
 */
#include "app/desktopbus.h"

#include "toolkit/glibholders.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <sys/stat.h>

namespace dizad::app {

namespace {

// Introspection data for the single-window service; registerObject serves only the first interface
// of a node, and this node has exactly one.
const char kOwnXml[] =
    "<node>"
    "  <interface name='org.dizad.Dizad'>"
    "    <method name='Open'>"
    "      <arg type='as' name='locations' direction='in'/>"
    "      <arg type='s' name='startup_id' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// The desktop's file-manager interface. All three methods share the (as, s) signature, which
// Dispatch relies on when it reads child 0 and child 1.
const char kFileManagerXml[] =
    "<node>"
    "  <interface name='org.freedesktop.FileManager1'>"
    "    <method name='ShowFolders'>"
    "      <arg type='as' name='URIs' direction='in'/>"
    "      <arg type='s' name='StartupId' direction='in'/>"
    "    </method>"
    "    <method name='ShowItems'>"
    "      <arg type='as' name='URIs' direction='in'/>"
    "      <arg type='s' name='StartupId' direction='in'/>"
    "    </method>"
    "    <method name='ShowItemProperties'>"
    "      <arg type='as' name='URIs' direction='in'/>"
    "      <arg type='s' name='StartupId' direction='in'/>"
    "    </method>"
    "  </interface>"
    "</node>";

// Replies of org.freedesktop.DBus.RequestName.
constexpr guint32 kPrimaryOwner = 1;
// Equal values with different meanings: 4 is the ALREADY_OWNER reply of RequestName, and also the
// DO_NOT_QUEUE request flag.
constexpr guint32 kAlreadyOwner = 4;
constexpr guint32 kDoNotQueue = 4;

void methodCall(GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar* Method,
                GVariant* Parameters, GDBusMethodInvocation* Invocation, gpointer Self) {
  // Self is the TDesktopBus given as user data in registerObject.
  static_cast<TDesktopBus*>(Self)->Dispatch(Method, Parameters, Invocation);
}

// Only method calls are handled; with no property getter or setter, property access to these
// objects is not served here.
const GDBusInterfaceVTable kVTable = {methodCall, nullptr, nullptr, {}};

// "&s" borrows each string from the variant without copying it; the UTF-8 text is converted before
// the next element is read.
QStringList strings(GVariant* Array) {
  QStringList out;
  GVariantIter iter;
  g_variant_iter_init(&iter, Array);
  const gchar* text = nullptr;
  while (g_variant_iter_next(&iter, "&s", &text)) out.append(QString::fromUtf8(text));
  return out;
}

// Returns 0 on failure after logging it; the destructor and ClaimFileManager treat 0 as no object.
guint registerObject(GDBusConnection* Bus, const char* Path, GDBusNodeInfo* Info, void* Self) {
  toolkit::TGError error;
  const guint id = g_dbus_connection_register_object(Bus, Path, Info->interfaces[0], &kVTable, Self,
                                                     nullptr, error.out());
  if (!id)
    toolkit::logLine(
        QStringLiteral("Bus: cannot serve %1: %2").arg(QString::fromUtf8(Path), error.Message()));
  return id;
}

}  // namespace

// With DBUS_SESSION_BUS_ADDRESS unset, only an existing socket at $XDG_RUNTIME_DIR/bus is used. A
// missing or non-socket path returns null before any connection is tried.
toolkit::TGObjectPtr<GDBusConnection> ConnectSessionBus() {
  QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  if (address.isEmpty()) {
    // The bus a systemd user session keeps at a fixed place.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    if (runtime.isEmpty()) return {};
    const QByteArray socket = runtime + "/bus";
    if (::stat(socket.constData(), &st) != 0 || !S_ISSOCK(st.st_mode)) return {};
    address = "unix:path=" + socket;
  }
  toolkit::TGError error;
  auto flags = GDBusConnectionFlags(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION);
  // MESSAGE_BUS_CONNECTION makes the call register with the bus daemon before it returns, so names
  // can be requested right away.
  GDBusConnection* bus = g_dbus_connection_new_for_address_sync(address.constData(), flags, nullptr,
                                                                nullptr, error.out());
  if (!bus) {
    toolkit::logLine(QStringLiteral("Bus: no session bus (%1)").arg(error.Message()));
    return {};
  }
  // The bus going away must not end the program (a window keeps working).
  g_dbus_connection_set_exit_on_close(bus, FALSE);
  return toolkit::TGObjectPtr<GDBusConnection>::Adopt(bus);
}

// The node infos must be parsed before registerObject, which reads their first interface.
TDesktopBus::TDesktopBus(GDBusConnection* Bus) : FBus(Bus) {
  FOwnInfo = g_dbus_node_info_new_for_xml(kOwnXml, nullptr);
  FFileManagerInfo = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
  // The objects are there before any name is: a call that arrives the
  // moment the name is ours finds them (it waits for the event loop).
  FOwnObject = registerObject(FBus, kObjectPath, FOwnInfo, this);
  FFileManagerObject = registerObject(FBus, kFileManagerPath, FFileManagerInfo, this);
}

// FAlive is cleared first, so deliveries already queued by Dispatch find it false and never reach
// this object.
TDesktopBus::~TDesktopBus() {
  *FAlive = false;
  if (FFileManagerName) g_bus_unown_name(FFileManagerName);
  if (FOwnObject) g_dbus_connection_unregister_object(FBus, FOwnObject);
  if (FFileManagerObject) g_dbus_connection_unregister_object(FBus, FFileManagerObject);
  g_dbus_node_info_unref(FOwnInfo);
  g_dbus_node_info_unref(FFileManagerInfo);
}

// Each attempt claims the name without queueing. If another process owns it, the locations go to
// that owner's Open instead. Example: RequestName answers 3 (exists) and Open then fails with
// NAME_HAS_NO_OWNER, so the loop claims again; after the third failed attempt the result is Alone.
TStartRole TDesktopBus::ClaimOrHandOver(const QStringList& Locations, const QString& StartupId,
                                        QString* Error, int TimeoutMs) {
  // The owner may end between our claim and our call: then the name is free
  // and the next claim takes it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    toolkit::TGError error;
    GVariant* reply = g_dbus_connection_call_sync(
        FBus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
        "RequestName", g_variant_new("(su)", kServiceName, kDoNotQueue), G_VARIANT_TYPE("(u)"),
        G_DBUS_CALL_FLAGS_NONE, TimeoutMs, nullptr, error.out());
    if (!reply) {
      if (Error)
        *Error =
            QStringLiteral("cannot claim %1: %2").arg(QLatin1String(kServiceName), error.Message());
      return TStartRole::Alone;
    }
    guint32 answer = 0;
    g_variant_get(reply, "(u)", &answer);
    g_variant_unref(reply);
    // A reply of 4 means this connection already holds the name, which counts as owning it too.
    if (answer == kPrimaryOwner || answer == kAlreadyOwner) return TStartRole::Primary;

    GVariantBuilder list;
    g_variant_builder_init(&list, G_VARIANT_TYPE("as"));
    for (const QString& location : Locations)
      g_variant_builder_add(&list, "s", location.toUtf8().constData());
    // NO_AUTO_START keeps the bus from launching a process for the name; the call goes only to a
    // running owner.
    reply = g_dbus_connection_call_sync(
        FBus, kServiceName, kObjectPath, kServiceName, "Open",
        g_variant_new("(ass)", &list, StartupId.toUtf8().constData()), nullptr,
        G_DBUS_CALL_FLAGS_NO_AUTO_START, TimeoutMs, nullptr, error.out());
    if (reply) {
      g_variant_unref(reply);
      return TStartRole::HandedOver;
    }
    // These errors mean the owner left between the claim and the call, so the name may be free for
    // the next attempt.
    const bool gone = error.Matches(G_DBUS_ERROR, G_DBUS_ERROR_SERVICE_UNKNOWN) ||
                      error.Matches(G_DBUS_ERROR, G_DBUS_ERROR_NAME_HAS_NO_OWNER) ||
                      error.Matches(G_DBUS_ERROR, G_DBUS_ERROR_NO_REPLY);
    if (!gone || attempt == 2) {
      if (Error)
        *Error = QStringLiteral("the running Dizad did not answer: %1").arg(error.Message());
      return TStartRole::Alone;
    }
  }
  return TStartRole::Alone;
}

// Asks once only, and only if the object registered. The acquired and lost callbacks run from the
// main context and keep FOwnsFileManager current.
void TDesktopBus::ClaimFileManager() {
  if (FFileManagerName || !FFileManagerObject) return;
  // Not queued and given up on request: a file manager the desktop starts
  // later takes the name from us.
  const auto flags = GBusNameOwnerFlags(G_BUS_NAME_OWNER_FLAGS_ALLOW_REPLACEMENT |
                                        G_BUS_NAME_OWNER_FLAGS_DO_NOT_QUEUE);
  FFileManagerName = g_bus_own_name_on_connection(
      FBus, kFileManagerName, flags,
      [](GDBusConnection*, const gchar*, gpointer Self) {
        static_cast<TDesktopBus*>(Self)->SetOwnsFileManager(true);
      },
      [](GDBusConnection*, const gchar*, gpointer Self) {
        auto* self = static_cast<TDesktopBus*>(Self);
        // Logs only a name this object had held. A name already taken at claim time arrives here
        // silently.
        if (self->OwnsFileManager())
          toolkit::logLine(QStringLiteral("Bus: another file manager took %1")
                               .arg(QLatin1String(kFileManagerName)));
        self->SetOwnsFileManager(false);
      },
      this, nullptr);
}

// Unknown methods get UNKNOWN_METHOD; the four known ones map to a TShowKind.
void TDesktopBus::Dispatch(const char* Method, GVariant* Parameters,
                           GDBusMethodInvocation* Invocation) {
  const QByteArray method(Method);
  TShowKind kind;
  if (method == "Open")
    kind = TShowKind::Open;
  else if (method == "ShowFolders")
    kind = TShowKind::Folders;
  else if (method == "ShowItems")
    kind = TShowKind::Items;
  else if (method == "ShowItemProperties")
    kind = TShowKind::Properties;
  else {
    g_dbus_method_invocation_return_error(Invocation, G_DBUS_ERROR, G_DBUS_ERROR_UNKNOWN_METHOD,
                                          "No method %s", Method);
    return;
  }
  GVariant* list = g_variant_get_child_value(Parameters, 0);
  const QStringList locations = strings(list);
  g_variant_unref(list);
  const gchar* startup = nullptr;
  g_variant_get_child(Parameters, 1, "&s", &startup);
  const QString startupId = QString::fromUtf8(startup ? startup : "");
  // The caller is answered first: a second start ends at once, and a
  // browser does not wait for our folder to load.
  g_dbus_method_invocation_return_value(Invocation, nullptr);
  // The lambda holds its own share of FAlive, so it can tell whether this object still exists
  // before it calls Deliver.
  toolkit::Queue([this, alive = FAlive, kind, locations, startupId] {
    if (*alive) Deliver(kind, locations, startupId);
  });
}

void TDesktopBus::Deliver(TShowKind Kind, const QStringList& Locations, const QString& StartupId) {
  // Before SetReady, requests are kept in order rather than emitted to a window that cannot take
  // them yet.
  if (!FReady) {
    FPending.push_back({Kind, Locations, StartupId});
    return;
  }
  OnRequest.Emit(Kind, Locations, StartupId);
}

// Calling it again does nothing. FReady is set before the held requests are emitted, so a request
// arriving during emission goes straight to OnRequest.
void TDesktopBus::SetReady() {
  if (FReady) return;
  FReady = true;
  std::vector<TRequest> pending = std::move(FPending);
  // A moved-from vector has no guaranteed contents; clear makes it empty for certain.
  FPending.clear();
  for (const TRequest& request : pending)
    OnRequest.Emit(request.Kind, request.Locations, request.StartupId);
}

// XDG_ACTIVATION_TOKEN wins over DESKTOP_STARTUP_ID; when neither is set, the result is empty.
QString startupId() {
  QByteArray id = qgetenv("XDG_ACTIVATION_TOKEN");
  if (id.isEmpty()) id = qgetenv("DESKTOP_STARTUP_ID");
  return QString::fromUtf8(id);
}

}  // namespace dizad::app
