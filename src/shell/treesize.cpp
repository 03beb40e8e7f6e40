/*
 * Counts the files, folders and bytes below a local folder. measureTree opens the root, records
 * its device and hands the descriptor to TWalk::Run, which lists directories depth first through a
 * stack of open DIR handles, adding each entry to one shared TTreeSize. measureTree then marks the
 * totals finished and sends them to Progress a last time.
 */
#include "shell/treesize.h"

#include "toolkit/filename.h"

#include <QElapsedTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace dizad::shell {

namespace {

// Cancel and Progress are held by reference, so a walk must not outlive measureTree's arguments.
struct TWalk {
  TWalk(const std::atomic<bool>& ACancel, const std::function<void(const TTreeSize&)>& AProgress,
        int AProgressMs)
      : Cancel(ACancel), Progress(AProgress), ProgressMs(AProgressMs) {}
  const std::atomic<bool>& Cancel;
  const std::function<void(const TTreeSize&)>& Progress;
  int ProgressMs;
  dev_t Device = 0;
  TTreeSize Size;
  QElapsedTimer Clock;
  quint64 SinceCheck = 0;

  // Marks the totals as cancelled, so the caller can tell why they stopped short.
  bool Stop() {
    if (Cancel.load(std::memory_order_relaxed)) {
      Size.Cancelled = true;
      return true;
    }
    return false;
  }
  void Report() {
    // The clock restarts only after a call, so Progress gets at most one call per ProgressMs; with
    // 0 it gets one at every chance.
    if (Progress && Clock.elapsed() >= ProgressMs) {
      Progress(Size);
      Clock.restart();
    }
  }

  // Reads the directory open on Fd (taken over) and everything below it.
  // Depth first with an explicit stack: a very deep tree cannot overflow the
  // thread's stack, and only one descriptor per level stays open.
  void Run(int RootFd) {
    struct TLevel {
      DIR* Dir;
    };
    std::vector<TLevel> stack;
    DIR* root = fdopendir(RootFd);
    if (!root) {
      close(RootFd);
      Size.RootUnreadable = true;
      return;
    }
    stack.push_back({root});
    while (!stack.empty()) {
      if (Stop()) break;
      DIR* dir = stack.back().Dir;
      // readdir returns null both at the end and on error; errno, cleared first, tells them apart.
      errno = 0;
      dirent* entry = readdir(dir);
      if (!entry) {
        if (errno != 0) ++Size.Unreadable;
        closedir(dir);
        stack.pop_back();
        continue;
      }
      const char* name = entry->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))) continue;
      // Every 256th entry (256, 512, ...) gives progress a chance even in one folder of many
      // files.
      if (++SinceCheck % 256 == 0) {
        if (Stop()) break;
        Report();
      }
      struct stat st;
      if (fstatat(dirfd(dir), name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // Gone since it was listed, or not to be looked at: not counted.
        continue;
      }
      if (!S_ISDIR(st.st_mode)) {
        ++Size.Files;
        // Links are not followed, so a link adds its own length, not its target's.
        Size.Bytes += quint64(st.st_size);
        continue;
      }
      ++Size.Folders;
      // A mount point counts as a folder, but nothing below it is walked.
      if (st.st_dev != Device) {
        ++Size.OtherDevices;
        continue;
      }
      const int fd =
          openat(dirfd(dir), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
      if (fd < 0) {
        ++Size.Unreadable;
        continue;
      }
      // On success the DIR owns fd; only on failure is it closed here.
      DIR* sub = fdopendir(fd);
      if (!sub) {
        close(fd);
        ++Size.Unreadable;
        continue;
      }
      stack.push_back({sub});
      Report();
    }
    // A cancelled walk leaves directories open on the stack; they are closed here.
    for (TLevel& level : stack) closedir(level.Dir);
  }
};

}  // namespace

TTreeSize measureTree(const QString& Root, const std::atomic<bool>& Cancel,
                      const std::function<void(const TTreeSize&)>& Progress, int ProgressMs) {
  TWalk walk(Cancel, Progress, ProgressMs);
  walk.Clock.start();
  const QByteArray path = toolkit::EncodeFileName(Root);
  const int fd = open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0) {
    if (fd >= 0) close(fd);
    walk.Size.RootUnreadable = true;
  } else {
    walk.Device = st.st_dev;
    walk.Run(fd);
  }
  walk.Size.Finished = true;
  if (Progress) Progress(walk.Size);
  return walk.Size;
}

}  // namespace dizad::shell
