#pragma once
// Dizad on the session bus: one window per session, and "Show in folder"
// for the desktop.
//
// - org.dizad.Dizad, object /org/dizad/Dizad, method Open(as locations,
//   s startup_id): the window opens a tab per location and comes to the
//   front. The first start owns the name; a later start hands its arguments
//   over and ends. The bus gives a name to one caller only, so two starts at
//   once end with one owner.
// - org.freedesktop.FileManager1, object /org/freedesktop/FileManager1:
//   ShowFolders, ShowItems, ShowItemProperties (as uris, s startup_id), the
//   interface browsers, mail and download programs use to show a file. The
//   name is taken only while no other program holds it, and given up when
//   another file manager asks for it: the desktop's own file manager keeps
//   its place.
//
// GDBus rather than Qt's bus module: GIO is there already, and the check
// runs before the toolkit starts (no window system connection), which is
// what lets a second start hand over in a few milliseconds.
//
// Threads: calls are answered on the GUI thread, from GLib's default main
// context, which the toolkit's event loop runs; the caller gets its answer
// before the window acts on the request.

#include "toolkit/gobjectptr.h"
#include "toolkit/signal.h"

#include <gio/gio.h>

#include <QString>
#include <QStringList>
#include <memory>

namespace dizad::app {

inline constexpr char kServiceName[] = "org.dizad.Dizad";
inline constexpr char kObjectPath[] = "/org/dizad/Dizad";
inline constexpr char kFileManagerName[] = "org.freedesktop.FileManager1";
inline constexpr char kFileManagerPath[] = "/org/freedesktop/FileManager1";

// The session bus, or null when there is none: the address in
// DBUS_SESSION_BUS_ADDRESS, else $XDG_RUNTIME_DIR/bus when that socket
// exists. Never starts a bus of its own (no autolaunch), so a start without
// a bus neither waits nor fails. Any thread.
toolkit::TGObjectPtr<GDBusConnection> ConnectSessionBus();

// What the running window is asked to do.
enum class TShowKind { Open, Folders, Items, Properties };

enum class TStartRole {
  Primary,     // this process owns org.dizad.Dizad and shows the window
  HandedOver,  // the running one took the locations; this process ends
  Alone,       // no answer from the running one: this process shows its own window
};

class TDesktopBus {
 public:
  // Registers the objects on Bus (their names are claimed later). Bus must
  // live as long as this.
  explicit TDesktopBus(GDBusConnection* Bus);
  ~TDesktopBus();
  TDesktopBus(const TDesktopBus&) = delete;
  TDesktopBus& operator=(const TDesktopBus&) = delete;

  // Claims org.dizad.Dizad; when another process holds it, calls its Open
  // with Locations and StartupId. Error, when given, says why the result is
  // Alone. Blocks on the bus (a few milliseconds; at most TimeoutMs for a
  // running window that does not answer).
  TStartRole ClaimOrHandOver(const QStringList& Locations, const QString& StartupId,
                             QString* Error = nullptr, int TimeoutMs = 10000);
  // Asks for org.freedesktop.FileManager1 (answered later, on the GUI
  // thread's loop).
  void ClaimFileManager();
  bool OwnsFileManager() const { return FOwnsFileManager; }

  // Requests are held until the window is ready for them, then raised in
  // order with every later one. GUI thread.
  void SetReady();

  // A request: what to do, the locations (URIs or absolute paths) and the
  // caller's startup id.
  toolkit::TSignal<TShowKind, const QStringList&, const QString&> OnRequest;

  // Used by the C callbacks.
  void Dispatch(const char* Method, GVariant* Parameters, GDBusMethodInvocation* Invocation);
  void SetOwnsFileManager(bool Value) { FOwnsFileManager = Value; }

 private:
  void Deliver(TShowKind Kind, const QStringList& Locations, const QString& StartupId);

  GDBusConnection* FBus;
  GDBusNodeInfo* FOwnInfo = nullptr;
  GDBusNodeInfo* FFileManagerInfo = nullptr;
  guint FOwnObject = 0;
  guint FFileManagerObject = 0;
  guint FFileManagerName = 0;
  bool FOwnsFileManager = false;
  bool FReady = false;
  struct TRequest {
    TShowKind Kind;
    QStringList Locations;
    QString StartupId;
  };
  std::vector<TRequest> FPending;
  std::shared_ptr<bool> FAlive = std::make_shared<bool>(true);
};

// The startup id a launcher gave this process (XDG_ACTIVATION_TOKEN or
// DESKTOP_STARTUP_ID). Left in the environment: a process that shows its
// own window hands it to the toolkit, which ends the launch feedback.
QString startupId();

}  // namespace dizad::app
