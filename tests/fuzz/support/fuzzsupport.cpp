/*
 * Starts one offscreen Qt application, keeps a scratch folder made on first use, and provides the
 * stable hash, the failure report and TInput's cursor reads. LLVMFuzzerInitialize calls scratchDir
 * before registering releaseProcess with atexit, so the folder exists before XDG_CACHE_HOME points
 * into it. At exit the folder is deleted before the application. Every TInput read advances the
 * one position FPos and never moves it past FSize.
 */
#include "fuzzsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

namespace dizad::fuzz {

namespace {

// Both made by LLVMFuzzerInitialize and released by releaseProcess at exit.
QGuiApplication* gApp = nullptr;
QTemporaryDir* gScratch = nullptr;

void silentMessages(QtMsgType, const QMessageLogContext&, const QString&) {}

void releaseProcess() {
  delete gScratch;
  gScratch = nullptr;
  delete gApp;
  gApp = nullptr;
}

}  // namespace

QString scratchDir() {
  if (!gScratch) {
    // QTemporaryDir replaces the XXXXXX with a unique suffix, so processes fuzzing side by side
    // get separate folders.
    gScratch = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/dizad-fuzz-XXXXXX"));
    if (!gScratch->isValid()) {
      std::fprintf(stderr, "fuzz: cannot make a scratch folder below %s\n",
                   qPrintable(QDir::tempPath()));
      std::abort();
    }
  }
  return gScratch->path();
}

QString writeScratchFile(const QString& relativePath, const QByteArray& bytes) {
  const QString path = scratchDir() + QLatin1Char('/') + relativePath;
  // Parent folders of a nested path such as cache/thumbnails/normal/name.png must exist before the
  // file can be opened.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  // A short write also counts as a failure, since a target would otherwise run on a cut-off input.
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    std::fprintf(stderr, "fuzz: cannot write %s\n", qPrintable(path));
    std::abort();
  }
  return path;
}

void removeScratchFile(const QString& relativePath) {
  QFile::remove(scratchDir() + QLatin1Char('/') + relativePath);
}

quint64 stableHash(QByteArrayView bytes) {
  // 64-bit FNV-1a.
  quint64 hash = 14695981039346656037ull;
  // Each byte is widened as unsigned, so a byte above 0x7F hashes the same whether char is signed
  // or not.
  for (char c : bytes) hash = (hash ^ quint8(c)) * 1099511628211ull;
  return hash;
}

void fail(const char* file, int line, const QString& what) {
  // Inputs are full of control characters and stray halves of pairs: those
  // are written as \uXXXX so that the report shows what the text held.
  QString shown;
  for (QChar c : what) {
    if (c == QLatin1Char('\n') || (c.isPrint() && !c.isSurrogate()))
      shown += c;
    else
      shown += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
  }
  std::fprintf(stderr, "\n%s:%d: fuzz check failed: %s\n", file, line, qPrintable(shown));
  std::fflush(stderr);
  std::abort();
}

quint8 TInput::TakeByte() {
  // Past the end this returns 0 without moving FPos, so AtEnd stays true.
  return FPos < FSize ? quint8(FData[FPos++]) : 0;
}

quint16 TInput::TakeU16() {
  const quint16 lo = TakeByte();
  // Low byte first: the bytes 0x34 0x12 give 0x1234. The separate statements fix the order of the
  // two reads.
  return quint16(lo | (TakeByte() << 8));
}

quint32 TInput::TakeU32() {
  const quint32 lo = TakeU16();
  return lo | (quint32(TakeU16()) << 16);
}

QByteArray TInput::Take(qsizetype length) {
  // Clamps to what is left and to zero: with 3 bytes left, Take(10) gives 3 bytes and Take(-1)
  // gives none.
  const qsizetype n = qBound(qsizetype(0), length, FSize - FPos);
  const QByteArray part(FData + FPos, n);
  FPos += n;
  return part;
}

QByteArray TInput::TakeLine() {
  qsizetype end = FPos;
  while (end < FSize && FData[end] != '\n') ++end;
  const QByteArray line(FData + FPos, end - FPos);
  // The '\n' is skipped only when one was found; without one, FPos stops at FSize.
  FPos = end < FSize ? end + 1 : end;
  return line;
}

QByteArray TInput::Rest() {
  return Take(FSize - FPos);
}

}  // namespace dizad::fuzz

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  using namespace dizad::fuzz;
  // A repeated call returns at once, so the application and the atexit handler are each set up
  // only once.
  if (gApp) return 0;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIntValue("DIZAD_FUZZ_VERBOSE") == 0)
    qInstallMessageHandler(silentMessages);
  // Qt keeps references to its arguments and may take some out: it gets its
  // own, so the fuzzer's options stay the fuzzer's.
  static int qtArgc = 1;
  static char qtName[] = "dizad-fuzz";
  static char* qtArgv[] = {qtName, nullptr};
  gApp = new QGuiApplication(qtArgc, qtArgv);
  qputenv("XDG_CACHE_HOME", QFile::encodeName(scratchDir() + QStringLiteral("/cache")));
  std::atexit(releaseProcess);
  return 0;
}
