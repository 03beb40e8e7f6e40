#include "toolkit/filehandle.h"

#include "toolkit/errors.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace dizad::toolkit {

void TFileHandle::reset(int fd) noexcept {
  const int old = std::exchange(FFd, fd < 0 ? -1 : fd);
  // Linux frees the descriptor even when close reports EINTR, so it is never
  // retried: a retry could close a descriptor another thread just opened.
  if (old >= 0 && old != FFd) ::close(old);
}

TFileHandle OpenRegularFile(const QByteArray& Path, QString& Error, qint64* Size) {
  const auto systemError = [&Error] {
    Error = SystemErrorText(errno);
    return TFileHandle();
  };
  TFileHandle fd(::open(Path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) return systemError();
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return systemError();
  if (!S_ISREG(st.st_mode)) {
    Error = QStringLiteral("not a regular file");
    return {};
  }
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return systemError();
  if (Size) *Size = st.st_size;
  return fd;
}

}  // namespace dizad::toolkit
