#pragma once
// The recursive search below a local folder: every entry whose name contains
// the searched text (letter case and accents aside, toolkit/namefold.h),
// found by walking the tree with the program's own POSIX enumeration
// (openat, fdopendir, readdir on the parent's descriptor).
//
// The walk
//  - never follows a symbolic link into a directory (links are matched as
//    entries, never entered), so a link loop cannot trap it;
//  - stays on the file system of its root unless asked (a mount point below
//    it is matched but not entered);
//  - skips what it cannot read and counts it;
//  - allocates nothing per entry for plain ASCII names: a name is decoded
//    and folded only when it has other bytes; only matches are read whole
//    (one statx each).
// Matches are handed over in batches: the first as soon as it is found, the
// rest every BatchMs, so the first results show at once and the receiver is
// not flooded.
//
// Runs on the calling thread (a task of the folder that shows the results);
// Cancel is polled between directories and every few hundred entries.
//
// Field prefix: sw.

#include "shell/itemidlist.h"

#include <QString>
#include <atomic>
#include <functional>
#include <vector>

namespace dizad::shell {

struct TSearchOptions {
  QString Root;  // a local directory
  QString Text;  // what names must contain; empty matches nothing
  // Enter file systems mounted below the root.
  bool CrossDevices = false;
  // Milliseconds between hand-overs after the first.
  int BatchMs = 30;
};

struct TSearchOutcome {
  quint64 Folders = 0;       // directories read
  quint64 Entries = 0;       // entries looked at
  quint64 Matches = 0;       // entries handed over
  quint64 Unreadable = 0;    // directories that could not be opened or read whole
  quint64 OtherDevices = 0;  // mount points not entered
  bool RootUnreadable = false;
  bool Cancelled = false;
};

// Walks Options.Root; Deliver receives each batch of matches (on this
// thread), in the order they were found, each directory's matches together.
TSearchOutcome searchTree(const TSearchOptions& Options, const std::atomic<bool>& Cancel,
                          const std::function<void(std::vector<TItemIdList>&&)>& Deliver);

}  // namespace dizad::shell
