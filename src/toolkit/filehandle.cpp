#include "toolkit/filehandle.h"

#include <unistd.h>

namespace dizad::toolkit {

void TFileHandle::reset(int fd) noexcept {
  const int old = std::exchange(FFd, fd < 0 ? -1 : fd);
  // Linux frees the descriptor even when close reports EINTR, so it is never
  // retried: a retry could close a descriptor another thread just opened.
  if (old >= 0 && old != FFd) ::close(old);
}

}  // namespace dizad::toolkit
