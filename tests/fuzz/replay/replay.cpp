// Feeds saved inputs through a fuzz target without libFuzzer, so the seed
// corpus and every input that once broke a reader run as ordinary tests.
//
//   fuzz_replay_<target> PATH...
//
// Each PATH is a file or a folder (read recursively, in name order); a folder
// that does not exist is skipped, since a target may have no regressions yet.
// A broken check or a sanitizer report ends the process, after the name of
// the input has been printed. Running no input at all is an error.

#include "fuzzsupport.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {

QStringList inputsBelow(const QString& path) {
  const QFileInfo info(path);
  if (info.isFile()) return {path};
  QStringList files;
  QDirIterator it(path, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files.append(it.next());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  LLVMFuzzerInitialize(&argc, &argv);
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    for (const QString& name : inputsBelow(QFile::decodeName(argv[i]))) {
      QFile file(name);
      if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "replay: cannot read %s\n", qPrintable(name));
        return 1;
      }
      const QByteArray bytes = file.readAll();
      std::printf("replay: %s (%lld bytes)\n", qPrintable(name),
                  static_cast<long long>(bytes.size()));
      std::fflush(stdout);
      LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()),
                             size_t(bytes.size()));
      ++replayed;
    }
  }
  std::printf("replay: %d inputs\n", replayed);
  if (replayed == 0) {
    std::fprintf(stderr, "replay: no input found\n");
    return 1;
  }
  return 0;
}
