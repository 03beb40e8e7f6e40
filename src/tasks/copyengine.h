#pragma once
// The low-level pieces of copying one file: the data (a reflink where the
// file system offers one, else copy_file_range in large chunks, else
// read/write), sparse files kept sparse, and the hidden temporary name a
// file is written under before it is renamed into place where it cannot be
// written unnamed and linked.
//
// Plain POSIX on descriptors; no Qt events. Any thread; a TDataCopier
// belongs to one thread at a time.

#include <sys/types.h>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dizad::tasks {

// Hidden temporary name in the target folder for a file to be called Name:
// ".Name.dizad-<random>.part", the name cut so the whole fits NAME_MAX.
std::string TemporaryName(const std::string& Name, uint64_t Random);

// Whether a name is one of our temporaries (a kill may leave one behind).
bool IsTemporaryName(const std::string& Name);

// For tests: when set, called on the copying thread after each chunk of
// file data with the bytes of that chunk. Set it before the copy starts and
// clear it after.
extern std::atomic<void (*)(int64_t)> ChunkHookForTests;
// For tests: operations started from now on write every file under a hidden
// name and rename it, as on file systems without unnamed files.
extern std::atomic<bool> NoUnnamedFilesForTests;
// For tests: the bytes per chunk of the copiers made from now on.
extern std::atomic<int64_t> DefaultChunkBytes;

class TDataCopier {
 public:
  // Called between chunks with the bytes written since the last call;
  // returns false to stop (a cancel).
  using TChunkDone = std::function<bool(int64_t Bytes)>;

  // Copies Size bytes of In to Out (both at offset 0, Out empty). A source
  // whose blocks do not cover its size is copied by its data ranges and Out
  // gets the same holes. Returns 0, ECANCELED when Chunk said stop, or the
  // errno of the failed call.
  int Copy(int In, int Out, int64_t Size, int64_t Blocks512, dev_t DevIn, dev_t DevOut,
           const TChunkDone& Chunk);

  // Bytes per copy_file_range call: a pause or cancel waits for one at most
  // (smaller in tests).
  int64_t ChunkBytes = DefaultChunkBytes.load();

 private:
  int CopyRange(int In, int Out, int64_t From, int64_t To, const TChunkDone& Chunk);
  dev_t DevIn = 0, DevOut = 0;  // of the file being copied
  int ReadWrite(int In, int Out, int64_t From, int64_t To, const TChunkDone& Chunk);

  // The pair of devices a reflink or copy_file_range was refused between,
  // so later files between them go straight to the fallback.
  dev_t NoCloneIn = 0, NoCloneOut = 0;
  bool NoCloneKnown = false;
  dev_t NoRangeIn = 0, NoRangeOut = 0;
  bool NoRangeKnown = false;
  std::vector<char> Buffer;  // for read/write, made on first need
};

}  // namespace dizad::tasks
