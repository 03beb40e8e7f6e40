// Many tabs: threads and resident memory of the process after opening 1, 50
// and 150 folder tabs through the explorer (the first one shown, the others
// in the background, as the command line opens them; those are not read
// until shown) once the shown tab has loaded and rested, each count in a
// fresh process. Every folder is small (a dozen entries: files
// of several types, pictures, sub-folders with an entry), so the figures show what a tab costs, not
// what its entries cost. DETAIL=1 prints the threads by name.
//
//   bench_tabs [COUNT ...]   (run from the repository root; default 1 50 150)

#include "folderbench.h"

#include "tasks/smarttask.h"
#include "view/dataholder.h"

#include <QMap>

using namespace dizad;
using namespace dizad::bench;

namespace {

// The folder of tab i: a dozen entries.
QString tabFolder(int i) {
  const QString path = benchRoot() + QStringLiteral("/tabs/t%1").arg(i, 3, 10, QLatin1Char('0'));
  if (QDir(path).exists()) return path;
  QDir().mkpath(path);
  const QByteArray png = tinyPicture("PNG");
  const QByteArray jpg = tinyPicture("JPEG");
  const auto write = [&](const QString& name, const QByteArray& bytes) {
    QFile f(path + QLatin1Char('/') + name);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  };
  for (const char* name : {"notes.txt", "report.pdf", "song.mp3", "main.c", "README.md"})
    write(QLatin1String(name), QByteArray(512, 'x'));
  write(QStringLiteral("photo.png"), png);
  write(QStringLiteral("scan.jpg"), jpg);
  write(QStringLiteral(".hidden"), QByteArray(16, 'x'));
  for (const char* sub : {"docs", "music", "pictures"}) {
    QDir().mkpath(path + QLatin1Char('/') + QLatin1String(sub));
    write(QLatin1String(sub) + QStringLiteral("/inside.txt"), QByteArray(64, 'x'));
  }
  return path;
}

// The threads of this process by name.
QMap<QString, int> threadsByName() {
  QMap<QString, int> out;
  const QStringList tasks =
      QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& tid : tasks) {
    QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
    if (comm.open(QIODevice::ReadOnly)) ++out[QString::fromLocal8Bit(comm.readAll().trimmed())];
  }
  return out;
}

int measureOne(int count) {
  std::vector<QString> paths;
  for (int i = 0; i < count; ++i) paths.push_back(tabFolder(i));
  TBenchWindow window;
  const long before = residentKb();
  QElapsedTimer clock;
  clock.start();
  view::TExplorer* explorer = window.ExplorerControl();
  std::vector<view::TVirtualFolder*> folders;
  for (int i = 0; i < count; ++i) {
    view::TDataHolder* holder = explorer->TabAdd(paths[size_t(i)], i == 0);
    view::TVirtualFolder* folder = nullptr;
    if (holder && holder->Folder_Curr(folder) && folder) folders.push_back(folder);
  }
  const bool ok = runUntil([&] {
    // A tab in the background is not read until it is shown (vfChanged
    // stays set): only the shown one has something to load.
    for (view::TVirtualFolder* f : folders)
      if (!f->vfChanged && (!f->Loaded() || f->vfWorking)) return false;
    return !folders.empty() && settled(folders.front());
  });
  const double ms = msSince(clock);
  // Counted once the tabs rest: a listing's thread ends a while after its
  // listing (it is kept that long for a listing that follows at once).
  runUntil([] { return false; },
           int(std::chrono::milliseconds(tasks::TTaskThread::RestAfter).count()) + 1000);
  const QMap<QString, int> threads = threadsByName();
  int total = 0;
  for (int n : threads) total += n;
  if (!ok) {
    std::fprintf(stderr, "%d tabs did not load\n", count);
    return 1;
  }
  if (qEnvironmentVariableIsSet("DETAIL"))
    for (auto it = threads.begin(); it != threads.end(); ++it)
      std::fprintf(stderr, "  %-18s %d\n", qPrintable(it.key()), it.value());
  std::printf("RESULT %d %d %ld %ld %.1f\n", count, total, before, residentKb(), ms);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  if (start.Args.size() == 2 && start.Args[0] == QStringLiteral("--one"))
    return measureOne(start.Args[1].toInt());
  QList<int> counts;
  for (const QString& a : start.Args) counts << a.toInt();
  if (counts.isEmpty()) counts = {1, 50, 150};
  std::printf("%6s %8s %12s %12s %10s\n", "tabs", "threads", "rss0 MB", "rss MB", "loaded ms");
  for (int count : counts) {
    const QStringList lines = runChild({QStringLiteral("--one"), QString::number(count)});
    for (const QString& line : lines) {
      if (!line.startsWith(QStringLiteral("RESULT "))) continue;
      const QStringList f = line.split(QLatin1Char(' '));
      std::printf("%6s %8s %12.1f %12.1f %10s\n", qPrintable(f[1]), qPrintable(f[2]),
                  f[3].toDouble() / 1024, f[4].toDouble() / 1024, qPrintable(f[5]));
    }
    std::fflush(stdout);
  }
  return 0;
}
