#pragma once
// TFileHandle: owns one POSIX file descriptor and closes it when it goes.
//
// The one holder for descriptors the program opens itself (directories being
// listed, pictures being decoded, inotify and eventfd handles, the mount
// table). Move-only: exactly one holder closes a descriptor, exactly once.
// release() hands the descriptor to a new owner (a QFile that closes it
// itself, for instance). Not synchronised: a holder belongs to one thread at
// a time, like the descriptor's other uses.

#include <QByteArray>
#include <QString>
#include <utility>

namespace dizad::toolkit {

class TFileHandle {
 public:
  TFileHandle() noexcept = default;
  // Takes ownership of fd; a negative value gives an empty holder.
  explicit TFileHandle(int fd) noexcept : FFd(fd < 0 ? -1 : fd) {}
  TFileHandle(TFileHandle&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
  TFileHandle& operator=(TFileHandle&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  TFileHandle(const TFileHandle&) = delete;
  TFileHandle& operator=(const TFileHandle&) = delete;
  ~TFileHandle() { reset(); }

  int get() const noexcept { return FFd; }
  bool valid() const noexcept { return FFd >= 0; }
  explicit operator bool() const noexcept { return valid(); }

  // Gives the descriptor to the caller, who must close it; the holder is empty after.
  int release() noexcept { return std::exchange(FFd, -1); }
  // Closes the held descriptor (if any) and takes fd instead.
  void reset(int fd = -1) noexcept;

 private:
  int FFd = -1;
};

// Opens a regular file for reading. A FIFO or a device named like a picture,
// a song or an archive would block the open or the reads forever, so the
// descriptor is opened without waiting, checked, and only then made
// blocking. Empty when it fails, with the reason in Error ("not a regular
// file", or the system's text); Size, when given, gets the file's size.
TFileHandle OpenRegularFile(const QByteArray& Path, QString& Error, qint64* Size = nullptr);

}  // namespace dizad::toolkit
