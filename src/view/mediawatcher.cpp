#include "view/mediawatcher.h"

#include "toolkit/memo.h"
#include "toolkit/sync.h"
#include "view/folderkinds.h"

#include <algorithm>

namespace dizad::view {

namespace {

std::vector<TQuickDriveFolder*>& overviews() {  // GUI thread only
  static std::vector<TQuickDriveFolder*> list;
  return list;
}

}  // namespace

TMediaWatcher::TMediaWatcher()
    : mwNotifier(std::make_unique<tasks::TMediaNotifier>(this)),
      mwAlive(std::make_shared<bool>(true)) {}

TMediaWatcher::~TMediaWatcher() {
  Stop();
}

void TMediaWatcher::Start() {
  mwNotifier->Start();
}

void TMediaWatcher::Stop() {
  mwNotifier->Stop();
}

void TMediaWatcher::OnMonitorNotify(tasks::TEventType EventType, const QString& Pah) {
  // The overviews first: the tab that opens next finds them up to date.
  const std::vector<TQuickDriveFolder*> folders = overviews();
  for (TQuickDriveFolder* folder : folders)
    if (Registered(folder)) folder->OnMonitorNotify(EventType, Pah);
  if (EventType == tasks::etMediaInserted && IsInsertedMedia(Pah)) {
    toolkit::logLine(QStringLiteral("Media inserted at ") + Pah);
    // The tab opens after GIO's signal has been delivered, not inside it.
    toolkit::Queue([this, alive = std::weak_ptr<bool>(mwAlive), Pah] {
      if (alive.lock() && OnMediaInserted) OnMediaInserted(Pah);
    });
  }
  // Outside GIO's signal too; a burst of reports (a disc with many
  // partitions) is told once.
  if (mwDrivesPosted) return;
  mwDrivesPosted = true;
  toolkit::Queue([this, alive = std::weak_ptr<bool>(mwAlive)] {
    if (!alive.lock()) return;
    mwDrivesPosted = false;
    OnDrivesChanged.Emit();
  });
}

bool TMediaWatcher::IsInsertedMedia(const QString& Root) {
  if (!Root.startsWith(QLatin1Char('/')) || shell::isUriLocation(Root)) return false;
  const shell::TMountTable table = shell::readMountTable();
  const shell::TMountEntry* entry = nullptr;
  for (const shell::TMountEntry& m : *table)
    if (m.MountPoint == Root) entry = &m;
  return entry && IsInsertedMedia(*entry, *table);
}

bool TMediaWatcher::IsInsertedMedia(const shell::TMountEntry& Entry,
                                    const std::vector<shell::TMountEntry>& Table) {
  // A volume of its own sits on a block device (shares, RAM disks and FUSE
  // file systems have none) and is mounted whole.
  if (Entry.Major == 0 || Entry.Root != QLatin1String("/")) return false;
  // The same device mounted earlier: this is a bind mount of it.
  for (const shell::TMountEntry& m : Table) {
    if (&m == &Entry) break;
    if (m.Major == Entry.Major && m.Minor == Entry.Minor) return false;
  }
  return true;
}

void TMediaWatcher::Register(TQuickDriveFolder* Folder) {
  if (!Registered(Folder)) overviews().push_back(Folder);
}

void TMediaWatcher::Unregister(TQuickDriveFolder* Folder) {
  auto& list = overviews();
  list.erase(std::remove(list.begin(), list.end(), Folder), list.end());
}

bool TMediaWatcher::Registered(const TQuickDriveFolder* Folder) {
  const auto& list = overviews();
  return std::find(list.begin(), list.end(), Folder) != list.end();
}

}  // namespace dizad::view
