/*
 * Relays the GIO volume monitor's mount, volume and drive signals to one folder as change
 * notifications. Start connects the handlers once and keeps their ids; Stop disconnects them and
 * releases the monitor, and the destructor calls Stop so no handler is left pointing at a freed
 * notifier. Added and removed mounts carry their root; every other change carries a fixed text.
 */
#include "tasks/medianotifier.h"

#include "toolkit/application.h"
#include "toolkit/glibholders.h"

namespace dizad::tasks {

using toolkit::TGString;

TMediaNotifier::TMediaNotifier(TMediaClient* VirtualFolder) : mnFolder(VirtualFolder) {}

TMediaNotifier::~TMediaNotifier() {
  Stop();
}

void TMediaNotifier::Start() {
  // Without this flag a second Start would connect every handler twice.
  if (mnActive) return;
  mnMessageHandle = toolkit::TGObjectPtr<GVolumeMonitor>::Adopt(g_volume_monitor_get());
  // The static callbacks cast this back, so the notifier must outlive its connections.
  gpointer self = this;
  mnHandlers.push_back(
      g_signal_connect(mnMessageHandle.get(), "mount-added", G_CALLBACK(OnMountAdded), self));
  mnHandlers.push_back(
      g_signal_connect(mnMessageHandle.get(), "mount-removed", G_CALLBACK(OnMountRemoved), self));
  for (const char* signal : {"mount-changed", "volume-added", "volume-removed", "volume-changed",
                             "drive-connected", "drive-disconnected", "drive-changed"})
    mnHandlers.push_back(
        g_signal_connect(mnMessageHandle.get(), signal, G_CALLBACK(OnOtherChange), self));
  mnActive = true;
}

void TMediaNotifier::Stop() {
  if (!mnActive) return;
  // Handler ids belong to this monitor instance, so they are disconnected before it is released.
  for (gulong handler : mnHandlers) g_signal_handler_disconnect(mnMessageHandle.get(), handler);
  mnHandlers.clear();
  mnMessageHandle.Reset();
  mnActive = false;
}

QString TMediaNotifier::MountRoot(GMount* Mount) {
  auto root = toolkit::TGObjectPtr<GFile>::Adopt(g_mount_get_root(Mount));
  if (!root) return QString();
  // A mount point is a file name: its bytes need not be UTF-8.
  const TGString path(g_file_get_path(root));
  if (path) return path.FileName();
  // A root without a local path is reported by its URI.
  return TGString(g_file_get_uri(root)).Text();
}

void TMediaNotifier::Notify(TEventType EventType, const QString& Pah) {
  if (!mnFolder) return;
  // We are inside a GLib signal emission: nothing may unwind through it.
  try {
    mnFolder->OnMonitorNotify(EventType, Pah);
  } catch (...) {
    toolkit::HandleException(std::current_exception());
  }
}

void TMediaNotifier::OnMountAdded(GVolumeMonitor*, GMount* Mount, gpointer Self) {
  static_cast<TMediaNotifier*>(Self)->Notify(etMediaInserted, MountRoot(Mount));
}

void TMediaNotifier::OnMountRemoved(GVolumeMonitor*, GMount* Mount, gpointer Self) {
  static_cast<TMediaNotifier*>(Self)->Notify(etMediaRemoved, MountRoot(Mount));
}

// The second argument is a mount, volume or drive depending on the signal, so it is taken untyped
// and ignored.
void TMediaNotifier::OnOtherChange(GVolumeMonitor*, gpointer, gpointer Self) {
  static_cast<TMediaNotifier*>(Self)->Notify(etChanged, QStringLiteral("unknown"));
}

}  // namespace dizad::tasks
