#pragma once
// What this process holds open, read from /proc: for tests that count the
// inotify instances the program keeps.

#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>

namespace dizad::test {

// The inotify instances this process has open.
inline int inotifyInstances() {
  DIR* dir = opendir("/proc/self/fd");
  if (!dir) return -1;
  int n = 0;
  while (const dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    char target[PATH_MAX];
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0) continue;
    target[length] = 0;
    if (std::strcmp(target, "anon_inode:inotify") == 0) ++n;
  }
  closedir(dir);
  return n;
}

}  // namespace dizad::test
