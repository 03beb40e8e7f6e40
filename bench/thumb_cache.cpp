// The shared thumbnail cache: how fast the thumbnails of a folder of large
// pictures come on the first visit (decoded, then stored in the cache) and on
// the second (read from the cache), through the thumbnail pipeline the view's
// workers call, on as many threads as the worker pool starts with.
//
//   bench_thumb_cache [count] [box-width] [box-height]
//
// The folder: DIZAD_BENCH_DIR (default /tmp/dizad-bench)/pictures-COUNT, COUNT
// 4000 x 3000 JPEGs (20 distinct pictures, the rest hard links to them: each
// name is its own file to the cache), made once. The cache is a fresh
// XDG_CACHE_HOME for each run, so the first visit starts cold. The default box
// is a thumbnail item at scale 1 (270 x 201). DIZAD_BENCH_CACHE=DIR keeps the
// cache in DIR instead, so a second run profiles the second visit alone.

#include "folderbench.h"
#include "shell/thumbcache.h"
#include "shell/thumbnail.h"
#include "tasks/folderthread.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <QLinearGradient>
#include <QPainter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace dizad;

namespace {

QString ensurePictures(int count) {
  const QString dir = bench::benchRoot() + QStringLiteral("/pictures-") + QString::number(count);
  QDir().mkpath(dir);
  if (bench::countEntries(QFile::encodeName(dir)) == count) return dir;
  std::printf("making %d 4000 x 3000 JPEGs in %s ...\n", count, qPrintable(dir));
  std::fflush(stdout);
  constexpr int Distinct = 20;
  QRandomGenerator random(42);
  const auto nameOf = [&](int i) {
    return QStringLiteral("%1/photo%2.jpg").arg(dir).arg(i, 4, 10, QLatin1Char('0'));
  };
  for (int i = 0; i < count; ++i) {
    if (QFile::exists(nameOf(i))) continue;
    if (i >= Distinct) {
      if (::link(QFile::encodeName(nameOf(i % Distinct)).constData(),
                 QFile::encodeName(nameOf(i)).constData()) != 0)
        std::perror("link");
      continue;
    }
    const QImage image = bench::paintPhoto(i, random, 200);
    image.save(nameOf(i), "JPEG", 90);
    // Saved a minute ago, as a user's pictures are: the shared cache takes
    // only files that have rested (the copies are links, they follow).
    const timespec then[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(nameOf(i)).constData(), then, 0);
  }
  return dir;
}

double processCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// One visit: every picture's thumbnail on Threads threads; thumbnails per
// second, and the processor time each took (which a busy machine does not
// change much: on an idle one, cores / that time is the rate).
double visit(const QStringList& files, QSize box, int threads, int& delivered, double& cpuMs) {
  std::atomic<int> next{0}, made{0};
  const double cpuBefore = processCpuMs();
  QElapsedTimer clock;
  clock.start();
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (int i; (i = next++) < files.size();)
        if (!shell::thumbnailImage(files[i], box).isNull()) ++made;
    });
  for (std::thread& t : pool) t.join();
  const double seconds = clock.nsecsElapsed() / 1e9;
  delivered = made;
  cpuMs = (processCpuMs() - cpuBefore) / qMax(1, delivered);
  return made / seconds;
}

}  // namespace

int main(int argc, char** argv) {
  bench::TBenchStart start(argc, argv);
  const int count = start.Number(0, 1000);
  const QSize box(start.Number(1, 270), start.Number(2, 201));
  const QString dir = ensurePictures(count);
  QStringList files;
  for (const QString& name : QDir(dir).entryList({QStringLiteral("*.jpg")}, QDir::Files))
    files << dir + QLatin1Char('/') + name;
  // DIZAD_BENCH_CACHE keeps the cache between runs (to profile the second
  // visit alone); by default every run starts cold.
  QTemporaryDir fresh;
  const QByteArray kept = qgetenv("DIZAD_BENCH_CACHE");
  qputenv("XDG_CACHE_HOME", kept.isEmpty() ? QFile::encodeName(fresh.path()) : kept);
  const int threads = tasks::TWorkerPool::BaseThreads;
  std::printf("%d pictures of 4000 x 3000, box %d x %d, %d threads\n", int(files.size()),
              box.width(), box.height(), threads);
  int delivered = 0;
  double cpu = 0;
  const double first = visit(files, box, threads, delivered, cpu);
  std::printf(
      "  first visit (decode, store): %d thumbnails, %.0f per second, %.2f ms processor each\n",
      delivered, first, cpu);
  for (int run = 1; run <= 3; ++run) {
    const double second = visit(files, box, threads, delivered, cpu);
    std::printf(
        "  second visit (shared cache), run %d: %d thumbnails, %.0f per second, %.2f ms "
        "processor each\n",
        run, delivered, second, cpu);
  }
  return 0;
}
