#pragma once
// The size of a tree: how many files and folders lie below a local folder and
// how many bytes they hold, for the properties of a folder.
//
// The walk uses the program's own POSIX enumeration (openat, fdopendir,
// fstatat on the parent's descriptor), like the recursive search
// (shell/searchwalk.h), and likewise
//  - never follows a symbolic link: a link counts as one file of its own
//    size, and a link to a folder is never entered, so a loop cannot trap it;
//  - stays on the file system of its root (a mount point below it counts as
//    a folder, but what is mounted there is not added);
//  - skips what it cannot read and counts it, so the caller can say the total
//    is short.
// Sizes are the files' lengths (what the user sees in the folder view), each
// entry counted once per name.
//
// Runs on the calling thread (a detached thread of the page that shows it).
// Cancel is polled between directories and every few hundred entries;
// Progress gets the running totals every ProgressMs and once at the end.
//
// Field prefix: ts.

#include <QString>
#include <atomic>
#include <functional>

namespace dizad::shell {

struct TTreeSize {
  quint64 Files = 0;    // everything that is not a directory, links included
  quint64 Folders = 0;  // directories below the root (the root not counted)
  quint64 Bytes = 0;
  quint64 Unreadable = 0;  // directories that could not be opened or read whole
  quint64 OtherDevices = 0;
  bool RootUnreadable = false;
  bool Cancelled = false;
  bool Finished = false;  // the walk ended (completely, or cancelled)
};

// Walks Root (a local directory). Progress, when given, receives the totals
// so far every ProgressMs while the walk runs and the final totals once.
TTreeSize measureTree(const QString& Root, const std::atomic<bool>& Cancel,
                      const std::function<void(const TTreeSize&)>& Progress = {},
                      int ProgressMs = 100);

}  // namespace dizad::shell
