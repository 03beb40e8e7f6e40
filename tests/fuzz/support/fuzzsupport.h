#pragma once
// Plumbing shared by the fuzz targets in tests/fuzz/targets/: the process
// set-up, a scratch folder for the readers that want files, and a reader that
// splits one fuzz input into the parts a target needs.
//
// Every target is one LLVMFuzzerTestOneInput. The same source runs under
// libFuzzer (the fuzz build) and under replay/replay.cpp (the ordinary
// builds), so everything here works without libFuzzer too.
//
// LLVMFuzzerInitialize, defined in fuzzsupport.cpp, runs once before the
// first input: it starts a QGuiApplication on the offscreen platform, silences
// Qt's warnings (a decoder warns for most inputs, which would drown the
// fuzzer's own output; DIZAD_FUZZ_VERBOSE=1 keeps them), and points
// XDG_CACHE_HOME into the scratch folder so that no target ever reads or
// writes the user's caches. One thread; nothing is locked.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <cstddef>
#include <cstdint>

namespace dizad::fuzz {

// This process's scratch folder (below TMPDIR), removed when the process ends.
QString scratchDir();
// Writes bytes to a file below the scratch folder (folders made as needed),
// replacing what was there, and returns its path. The harness cannot go on
// without it, so a failure ends the process.
QString writeScratchFile(const QString& relativePath, const QByteArray& bytes);
// Removes a file below the scratch folder when it is there.
void removeScratchFile(const QString& relativePath);

// A hash of bytes that is the same on every machine (Qt's own hashes use the
// processor's AES instructions where there are some), for targets that derive
// their choices from the input: a saved input then replays the same way.
quint64 stableHash(QByteArrayView bytes);

// Reports a broken promise of the code under test and ends the process with
// abort(), which the fuzzer records as a crash with this input.
[[noreturn]] void fail(const char* file, int line, const QString& what);

// Reads a fuzz input front to back. Reads past the end give zeros and empty
// parts, so a target never has to check the size first.
class TInput {
 public:
  TInput(const uint8_t* data, size_t size)
      : FData(reinterpret_cast<const char*>(data)), FSize(qsizetype(size)) {}

  bool AtEnd() const { return FPos >= FSize; }
  quint8 TakeByte();
  quint16 TakeU16();  // little-endian
  quint32 TakeU32();  // little-endian
  // Up to length bytes.
  QByteArray Take(qsizetype length);
  // The bytes up to the next '\n' (which is consumed, not returned).
  QByteArray TakeLine();
  // Everything not yet taken.
  QByteArray Rest();

 private:
  const char* FData;
  qsizetype FSize;
  qsizetype FPos = 0;
};

}  // namespace dizad::fuzz

// Ends the process through dizad::fuzz::fail unless cond holds; what is a
// QString expression, evaluated only on failure.
#define FUZZ_EXPECT(cond, what)                                                   \
  do {                                                                            \
    if (!(cond))                                                                  \
      ::dizad::fuzz::fail(__FILE__, __LINE__,                                     \
                          QStringLiteral(#cond) + QStringLiteral(": ") + (what)); \
  } while (0)

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
