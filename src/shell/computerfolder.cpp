/*
 * Builds the drive list of the computer folder from GIO's volume monitor and remembers each
 * drive's icon names for later lookups by root. listDrives runs the listing through
 * toolkit::Synchronize. The listing puts the root "/" first, then every mount that is not
 * shadowed, then any mtp, gphoto2 or afc volume not already listed through a mount. Each listing
 * replaces the whole icon table under iconLock, and driveIconNames reads that table, so icons are
 * known only for the roots of the latest listing.
 */
#include "shell/computerfolder.h"

#include "shell/gioutil.h"
#include "shell/volume.h"
#include "toolkit/sync.h"

#include <QHash>
#include <mutex>

namespace dizad::shell {

namespace {

using toolkit::TGObjectPtr;

std::mutex& iconLock() {
  static std::mutex m;
  return m;
}
// Keyed by each drive's FullPath. Every listing replaces it whole, so a drive that has gone loses
// its entry.
QHash<QString, QStringList>& iconsByRoot() {  // guarded by iconLock()
  static QHash<QString, QStringList> icons;
  return icons;
}

QStringList defaultIcons(TShellDriveKind kind) {
  switch (kind) {
    case TShellDriveKind::Removable:
      return {QStringLiteral("drive-removable-media"), QStringLiteral("drive-harddisk")};
    case TShellDriveKind::CDRom:
      return {QStringLiteral("media-optical"), QStringLiteral("drive-optical")};
    case TShellDriveKind::Remote:
      return {QStringLiteral("folder-remote"), QStringLiteral("network-server")};
    case TShellDriveKind::Mobile:
      return {QStringLiteral("phone"), QStringLiteral("multimedia-player")};
    case TShellDriveKind::Fixed:
    case TShellDriveKind::RamDisk:
      break;
  }
  // Fixed and RamDisk drives, and any kind without its own case, get the plain hard-disk icon.
  return {QStringLiteral("drive-harddisk")};
}

// The last mount table entry mounted exactly at root, or nullptr.
const TMountEntry* mountAt(const std::vector<TMountEntry>& table, const QString& root) {
  const TMountEntry* found = nullptr;
  // The loop scans to the end, so when one point appears twice the later entry wins.
  for (const TMountEntry& m : table)
    if (m.MountPoint == root) found = &m;
  return found;
}

// The drive kind of a local mount point; false when it has no root any more.
// A mount point in the mount table is classified by its entry alone: the
// listing runs on the GUI thread and must not touch a volume that may hang
// (a stat of a dead network share's root blocks).
bool localDriveKind(const QString& root, TShellDriveKind& kind) {
  const TMountTable table = readMountTable();
  const TMountEntry* entry = mountAt(*table, root);
  // Without a table entry, DriveType decides from the root itself. Unknown is counted as Fixed.
  switch (entry ? driveTypeOfMount(*entry) : DriveType(root)) {
    case TDriveType::NoRootDir:
      return false;
    case TDriveType::Removable:
      kind = TShellDriveKind::Removable;
      break;
    case TDriveType::Remote:
      kind = TShellDriveKind::Remote;
      break;
    case TDriveType::CDRom:
      kind = TShellDriveKind::CDRom;
      break;
    case TDriveType::RamDisk:
      kind = TShellDriveKind::RamDisk;
      break;
    case TDriveType::Unknown:
    case TDriveType::Fixed:
      kind = TShellDriveKind::Fixed;
      break;
  }
  return true;
}

bool onRemovableDrive(GMount* mount) {
  // An ejectable mount counts as removable whatever its drive says. A mount without a drive is
  // removable only if it is ejectable.
  if (g_mount_can_eject(mount)) return true;
  auto drive = TGObjectPtr<GDrive>::Adopt(g_mount_get_drive(mount));
  return drive && (g_drive_is_removable(drive) || g_drive_is_media_removable(drive));
}

std::shared_ptr<TItemIdData> driveRecord(const QString& name, const QString& path,
                                         TShellDriveKind kind, bool native, QStringList icons) {
  auto rec = std::make_shared<TItemIdData>();
  rec->Name = name;
  rec->SetFullPath(path);
  rec->Kind = TEntryKind::Drive;
  rec->DriveKind = kind;
  rec->Native = native;
  rec->HasFindData = true;
  // An empty icon list from GIO falls back to the defaults of the drive's kind.
  rec->SetIconNames(icons.isEmpty() ? defaultIcons(kind) : std::move(icons));
  return rec;
}

std::vector<TItemIdList> listOnGuiThread() {
  std::vector<TItemIdList> drives;
  QStringList seen;
  const QString root = QStringLiteral("/");
  // The root is always listed first, as a native fixed drive with the default icon, and it is
  // seen, so a mount at "/" is not listed twice.
  drives.push_back(driveRecord(root, root, TShellDriveKind::Fixed, true, {}));
  seen << root;

  auto monitor = TGObjectPtr<GVolumeMonitor>::Adopt(g_volume_monitor_get());
  GList* mounts = g_volume_monitor_get_mounts(monitor);
  for (GList* m = mounts; m; m = m->next) {
    GMount* mount = G_MOUNT(m->data);
    if (g_mount_is_shadowed(mount)) continue;
    auto rootFile = TGObjectPtr<GFile>::Adopt(g_mount_get_root(mount));
    const bool native = g_file_is_native(rootFile);
    // Native mounts are keyed by their local path, decoded as a file name, and the others by URI.
    // A mount whose key is empty or already listed is dropped.
    const QString path =
        native ? toolkit::TGString(g_file_get_path(rootFile)).FileName() : uriOf(rootFile);
    if (path.isEmpty() || seen.contains(path)) continue;
    TShellDriveKind kind = TShellDriveKind::Remote;
    if (!native) {
      if (isDeviceScheme(schemeOf(path))) kind = TShellDriveKind::Mobile;
    } else {
      // A native mount whose root has gone is left out. The mount table cannot tell a USB disk
      // from a fixed one, so GIO's removable flags turn Fixed into Removable.
      if (!localDriveKind(path, kind)) continue;
      if (kind == TShellDriveKind::Fixed && onRemovableDrive(mount))
        kind = TShellDriveKind::Removable;
    }
    auto icon = TGObjectPtr<GIcon>::Adopt(g_mount_get_icon(mount));
    drives.push_back(
        driveRecord(takeString(g_mount_get_name(mount)), path, kind, native, iconNames(icon)));
    seen << path;
  }
  g_list_free_full(mounts, g_object_unref);

  GList* volumes = g_volume_monitor_get_volumes(monitor);
  for (GList* v = volumes; v; v = v->next) {
    GVolume* volume = G_VOLUME(v->data);
    auto activation = TGObjectPtr<GFile>::Adopt(g_volume_get_activation_root(volume));
    if (!activation) continue;
    const QString uri = uriOf(activation);
    // Only device-scheme volumes are listed here, and only when neither their activation root nor
    // their mount's root was already listed.
    if (!isDeviceScheme(schemeOf(uri)) || seen.contains(uri)) continue;
    auto mount = TGObjectPtr<GMount>::Adopt(g_volume_get_mount(volume));
    if (mount) {
      auto mountRoot = TGObjectPtr<GFile>::Adopt(g_mount_get_root(mount));
      if (seen.contains(uriOf(mountRoot))) continue;
    }
    auto icon = TGObjectPtr<GIcon>::Adopt(g_volume_get_icon(volume));
    drives.push_back(driveRecord(takeString(g_volume_get_name(volume)), uri,
                                 TShellDriveKind::Mobile, false, iconNames(icon)));
    seen << uri;
  }
  g_list_free_full(volumes, g_object_unref);

  QHash<QString, QStringList> icons;
  // The new table is built before the lock is taken, so the lock is held only for the swap.
  for (const TItemIdList& d : drives) icons.insert(d->FullPath(), d->IconNames());
  std::lock_guard<std::mutex> lock(iconLock());
  iconsByRoot() = std::move(icons);
  return drives;
}

}  // namespace

std::vector<TItemIdList> listDrives() {
  std::vector<TItemIdList> drives;
  toolkit::Synchronize([&] { drives = listOnGuiThread(); });
  return drives;
}

QStringList driveIconNames(const QString& root) {
  {
    std::lock_guard<std::mutex> lock(iconLock());
    auto it = iconsByRoot().constFind(root);
    if (it != iconsByRoot().constEnd()) return *it;
  }
  // The root keeps its default icon even before any listing has run.
  if (root == QLatin1String("/")) return defaultIcons(TShellDriveKind::Fixed);
  return {};
}

bool isDeviceScheme(const QString& scheme) {
  return scheme == QLatin1String("mtp") || scheme == QLatin1String("gphoto2") ||
         scheme == QLatin1String("afc");
}

}  // namespace dizad::shell
