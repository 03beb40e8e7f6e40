#pragma once
// Root passes every permission check. While a TAsNobody lives, the calling
// thread's file-system identity is lowered to "nobody" (the kernel then also
// drops root's override capabilities for file access), so the permissions a
// user meets apply to the test. Nothing changes when the tests do not run as
// root. access() still answers for the real user: tests see what happens when
// the operation itself is refused.

#include "toolkit/filename.h"

#include <sys/fsuid.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QString>

namespace dizad::test {

class TAsNobody {
 public:
  TAsNobody() { Switch(); }
  // Hands File to nobody first and makes its folder searchable for others,
  // as a user's own file in someone else's read-only folder.
  explicit TAsNobody(const QString& File) {
    if (::geteuid() != 0) return;
    const QString folder = QFileInfo(File).absolutePath();
    if (!QFile::setPermissions(folder, QFile::permissions(folder) | QFile::ExeOther) ||
        ::chown(toolkit::EncodeFileName(File).constData(), kNobody, kNobody) != 0)
      return;
    Switch();
  }
  ~TAsNobody() {
    if (!FSwitched) return;
    ::setfsuid(0);
    ::setfsgid(0);
  }
  TAsNobody(const TAsNobody&) = delete;
  TAsNobody& operator=(const TAsNobody&) = delete;

  // Whether permission checks now apply to us.
  bool Effective() const {
    return ::geteuid() != 0 || (FSwitched && ::setfsuid(uid_t(-1)) == int(kNobody));
  }

 private:
  void Switch() {
    if (::geteuid() != 0) return;
    ::setfsgid(kNobody);
    ::setfsuid(kNobody);
    FSwitched = true;
  }

  static constexpr uid_t kNobody = 65534;
  bool FSwitched = false;
};

}  // namespace dizad::test
