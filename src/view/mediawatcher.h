#pragma once
// TMediaWatcher: the one media notifier of the program. The explorer owns it
// for its whole life. It listens to GIO's volume monitor (TMediaNotifier)
// and
//  - opens a new, active tab on media the user inserted: a mount that GIO
//    shows and that is a volume of its own (a stick, a memory card, a disc,
//    a loop-mounted image under the home folder); not a second mount of a
//    volume that is mounted already (a bind mount), not a share, not a
//    location of another GIO file system;
//  - tells every loaded drive overview that the drives changed, so that
//    cards come and go with the mounts.
//
// One watcher for the program means one tab per inserted stick, however many
// drive overviews the tabs' histories keep. Drive overviews register while
// they are loaded (Register / Unregister); the registry is process-wide and
// does not depend on the watcher's life.
//
// Field prefix: mw. GUI thread only.

#include "shell/volume.h"
#include "tasks/medianotifier.h"

#include "toolkit/signal.h"

#include <functional>
#include <memory>
#include <vector>

namespace dizad::view {

class TQuickDriveFolder;

class TMediaWatcher : public tasks::TMediaClient {
 public:
  TMediaWatcher();
  ~TMediaWatcher() override;
  TMediaWatcher(const TMediaWatcher&) = delete;
  TMediaWatcher& operator=(const TMediaWatcher&) = delete;

  void Start();
  void Stop();
  bool Active() const { return mwNotifier->Active(); }

  // Reports of the volume monitor: inserted media open a tab (OnMediaInserted),
  // every report goes to the registered drive overviews.
  void OnMonitorNotify(tasks::TEventType EventType, const QString& Pah) override;

  // Called with the root of inserted media; the explorer opens an active
  // tab on it. Replaceable (tests).
  std::function<void(const QString& Root)> OnMediaInserted;
  // A volume or mount came, went or changed (drive lists look again).
  toolkit::TSignal<> OnDrivesChanged;

  // Whether the mount at Root is media the user inserted (see above), by the
  // mount table. Table entries are in mount order.
  static bool IsInsertedMedia(const QString& Root);
  static bool IsInsertedMedia(const shell::TMountEntry& Entry,
                              const std::vector<shell::TMountEntry>& Table);

  // The drive overviews that follow the drives.
  static void Register(TQuickDriveFolder* Folder);
  static void Unregister(TQuickDriveFolder* Folder);
  static bool Registered(const TQuickDriveFolder* Folder);

 private:
  std::unique_ptr<tasks::TMediaNotifier> mwNotifier;
  // Lives as long as the watcher; a tab opening posted by it checks it.
  std::shared_ptr<bool> mwAlive;
  bool mwDrivesPosted = false;  // GUI thread
};

}  // namespace dizad::view
