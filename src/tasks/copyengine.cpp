#include "tasks/copyengine.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

namespace dizad::tasks {

std::atomic<void (*)(int64_t)> ChunkHookForTests{nullptr};
std::atomic<int64_t> DefaultChunkBytes{64 << 20};
std::atomic<bool> NoUnnamedFilesForTests{false};

namespace {

constexpr const char* tempMark = ".dizad-";
constexpr const char* tempEnd = ".part";

// Errors that mean "this kernel or file system does not do that here", not
// that the file is bad: the next, plainer way is tried.
bool refused(int err) {
  return err == EXDEV || err == EINVAL || err == ENOSYS || err == EOPNOTSUPP || err == ENOTTY ||
         err == EBADF || err == ETXTBSY;
}

}  // namespace

std::string TemporaryName(const std::string& Name, uint64_t Random) {
  char tail[40];
  std::snprintf(tail, sizeof tail, "%s%08llx%s", tempMark,
                static_cast<unsigned long long>(Random & 0xffffffffULL), tempEnd);
  const size_t room = NAME_MAX - 1 - std::char_traits<char>::length(tail);
  std::string cut = Name.substr(0, room);
  // A cut must not split a UTF-8 sequence: drop continuation bytes at the end.
  if (cut.size() < Name.size())
    while (!cut.empty() && (static_cast<unsigned char>(cut.back()) & 0xc0) == 0x80) cut.pop_back();
  return "." + cut + tail;
}

bool IsTemporaryName(const std::string& Name) {
  const size_t end = std::char_traits<char>::length(tempEnd);
  if (Name.size() < 1 + end + 8 || Name[0] != '.') return false;
  if (Name.compare(Name.size() - end, end, tempEnd) != 0) return false;
  return Name.rfind(tempMark) != std::string::npos;
}

int TDataCopier::Copy(int In, int Out, int64_t Size, int64_t Blocks512, dev_t DevIn, dev_t DevOut,
                      const TChunkDone& Chunk) {
  if (Size <= 0) return 0;
  const dev_t din = DevIn, dout = DevOut;
  this->DevIn = DevIn;
  this->DevOut = DevOut;
  // A reflink shares the blocks: instant, and holes stay holes.
  if (!(NoCloneKnown && NoCloneIn == din && NoCloneOut == dout)) {
    if (ioctl(Out, FICLONE, In) == 0) return Chunk(Size) ? 0 : ECANCELED;
    // Whatever the reason a reflink is refused, a plain copy may still work.
    NoCloneKnown = true;
    NoCloneIn = din;
    NoCloneOut = dout;
  }
  // A large file is read once, front to back: a longer read-ahead (small
  // ones are not worth the call).
  if (Size >= (1 << 20)) posix_fadvise(In, 0, 0, POSIX_FADV_SEQUENTIAL);
  const bool sparse = Blocks512 * 512 < Size;
  if (!sparse) {
    const int err = CopyRange(In, Out, 0, Size, Chunk);
    if (err) return err;
    return 0;
  }
  int64_t at = 0;
  while (at < Size) {
    const off_t data = lseek(In, at, SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) break;  // only a hole is left
      // The file system cannot tell holes: copy the rest whole.
      return CopyRange(In, Out, at, Size, Chunk);
    }
    if (data >= Size) break;
    off_t hole = lseek(In, data, SEEK_HOLE);
    if (hole < 0 || hole > Size) hole = Size;
    if (const int err = CopyRange(In, Out, data, hole, Chunk)) return err;
    at = hole;
  }
  // The holes at the end: the size without writing.
  if (ftruncate(Out, Size) != 0) return errno;
  return 0;
}

int TDataCopier::CopyRange(int In, int Out, int64_t From, int64_t To, const TChunkDone& Chunk) {
  const dev_t din = DevIn, dout = DevOut;
  if (NoRangeKnown && NoRangeIn == din && NoRangeOut == dout)
    return ReadWrite(In, Out, From, To, Chunk);
  loff_t inAt = From, outAt = From;
  while (inAt < To) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(To - inAt, ChunkBytes));
    const ssize_t n = copy_file_range(In, &inAt, Out, &outAt, want, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (refused(errno) && inAt == From) {
        NoRangeKnown = true;
        NoRangeIn = din;
        NoRangeOut = dout;
        return ReadWrite(In, Out, From, To, Chunk);
      }
      return errno;
    }
    if (n == 0) break;  // the source shrank since it was looked at
    if (auto hook = ChunkHookForTests.load()) hook(n);
    if (!Chunk(n)) return ECANCELED;
  }
  return 0;
}

int TDataCopier::ReadWrite(int In, int Out, int64_t From, int64_t To, const TChunkDone& Chunk) {
  if (Buffer.empty()) Buffer.resize(1 << 20);
  int64_t at = From;
  while (at < To) {
    const size_t want = static_cast<size_t>(std::min<int64_t>(To - at, Buffer.size()));
    const ssize_t n = pread(In, Buffer.data(), want, at);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (n == 0) break;
    ssize_t written = 0;
    while (written < n) {
      const ssize_t w = pwrite(Out, Buffer.data() + written, n - written, at + written);
      if (w < 0) {
        if (errno == EINTR) continue;
        return errno;
      }
      written += w;
    }
    at += n;
    if (auto hook = ChunkHookForTests.load()) hook(n);
    if (!Chunk(n)) return ECANCELED;
  }
  return 0;
}

}  // namespace dizad::tasks
