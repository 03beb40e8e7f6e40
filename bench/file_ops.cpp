// File operations next to GNU coreutils on the same source and target, in
// one run (alternating, medians of ROUNDS):
//  - one big file (FILE_MB) copied, against cp;
//  - a tree of SMALL small files (0.5 to 8 KB) copied, against cp -r;
//  - TINY files of 100 bytes on tmpfs (/dev/shm) copied, against cp -r,
//    with the time per file of the first and the last tenth of our copy;
//  - MOVES files moved within one file system, against mv.
// The trees are also copied by cp -a, which keeps modes and times as we do
// (cp -r does not), for a second ratio.
// Ours runs through an operation queue while a 1 ms timer on the GUI thread
// records the longest gap between its ticks; the peak resident memory is
// printed at the end.
//
// Fixtures live under /tmp/dizad-bench/fileops (DIZAD_BENCH_DIR moves it)
// and /dev/shm/dizad-bench-fileops, made once; targets are removed after
// each run. DIZAD_BENCH_NAMED=1 writes every file under a hidden name and
// renames it, as on file systems without unnamed files. A size of 0 skips
// its part:
//
//   bench_file_ops [FILE_MB=1024] [SMALL=10000] [TINY=250000] [MOVES=10000] [ROUNDS=3]

#include "folderbench.h"

#include "tasks/copyengine.h"
#include "tasks/fileoperation.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <vector>

using namespace dizad;
using namespace dizad::bench;

namespace {

// Peak resident memory of this process in KiB.
long peakKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

bool run(const QString& program, const QStringList& args) {
  QProcess p;
  p.setProcessChannelMode(QProcess::ForwardedChannels);
  p.start(program, args);
  if (!p.waitForFinished(-1) || p.exitCode() != 0) {
    std::fprintf(stderr, "%s failed\n", qPrintable(program));
    return false;
  }
  return true;
}

void removeTree(const QString& path) {
  run(QStringLiteral("rm"), {QStringLiteral("-rf"), path});
}

void writeBytes(const QByteArray& path, qint64 size, char fill) {
  const int fd = open(path.constData(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  std::vector<char> block(size_t(std::min<qint64>(size, 1 << 20)), fill);
  for (qint64 at = 0; at < size;) {
    const ssize_t n = write(fd, block.data(), size_t(std::min<qint64>(size - at, block.size())));
    if (n <= 0) break;
    at += n;
  }
  close(fd);
}

// A tree of count files of size bytes (or 512 to 8 KB when size is 0) in
// folders of 100; made once.
QString ensureTree(const QString& root, int count, int size) {
  const QString dir = root + QStringLiteral("/tree-%1-%2").arg(count).arg(size);
  const QByteArray done = QFile::encodeName(dir) + "/.complete";
  if (access(done.constData(), F_OK) == 0) return dir;
  std::printf("making %d files in %s (once) ...\n", count, qPrintable(dir));
  std::fflush(stdout);
  removeTree(dir);
  QDir().mkpath(dir);
  const QByteArray base = QFile::encodeName(dir);
  for (int i = 0; i < count; ++i) {
    const QByteArray sub = base + "/d" + QByteArray::number(i / 100);
    if (i % 100 == 0) mkdir(sub.constData(), 0755);
    writeBytes(sub + "/file " + QByteArray::number(i) + ".txt", size ? size : 512 + (i * 37) % 7680,
               char('a' + i % 26));
  }
  writeBytes(done, 0, 0);
  return dir;
}

struct TOurRun {
  double Ms = 0;
  double WorstGapMs = 0;
  double FirstTenthUsPerFile = 0, LastTenthUsPerFile = 0;
  QString Summary;
};

// Runs one operation through a queue, watching the GUI thread.
TOurRun runOurs(tasks::TOpKind kind, const QStringList& sources, const QString& target) {
  TOurRun out;
  tasks::TOperationQueue queue;
  bool removed = false;
  std::vector<std::pair<double, qint64>> samples;  // ms, files done
  qint64 filesTotal = -1;
  QElapsedTimer clock;
  clock.start();
  double last = 0;
  QTimer ticker;
  ticker.setTimerType(Qt::PreciseTimer);
  ticker.setInterval(1);
  QObject::connect(&ticker, &QTimer::timeout, [&] {
    const double now = msSince(clock);
    out.WorstGapMs = std::max(out.WorstGapMs, now - last);
    last = now;
  });
  ticker.start();
  toolkit::TConnections keep;
  keep.push_back(queue.OnRemoved.Connect([&](tasks::TFileOperation*) { removed = true; }));
  tasks::TFileOperation* op =
      queue.Add(std::make_unique<tasks::TFileOperation>(kind, sources, target));
  samples.emplace_back(0, 0);
  keep.push_back(op->OnProgress.Connect([&](tasks::TFileOperation* o) {
    samples.emplace_back(msSince(clock), o->Progress().FilesDone);
  }));
  keep.push_back(op->OnFinished.Connect([&](tasks::TFileOperation* o) {
    out.Ms = msSince(clock);
    out.Summary = o->Summary();
    filesTotal = o->Progress().FilesDone;
    samples.emplace_back(out.Ms, filesTotal);
  }));
  runUntil([&] { return removed; }, 3600000);
  ticker.stop();
  // When the first tenth was done and when the last began, from the progress.
  auto at = [&](double files) {
    for (size_t i = 1; i < samples.size(); ++i)
      if (samples[i].second >= files) {
        const auto& [t0, f0] = samples[i - 1];
        const auto& [t1, f1] = samples[i];
        return f1 == f0 ? t1 : t0 + (t1 - t0) * (files - double(f0)) / double(f1 - f0);
      }
    return samples.empty() ? 0.0 : samples.back().first;
  };
  if (filesTotal > 10) {
    const double tenth = double(filesTotal) / 10;
    out.FirstTenthUsPerFile = (at(tenth) - at(0)) * 1000 / tenth;
    out.LastTenthUsPerFile = (at(double(filesTotal)) - at(9 * tenth)) * 1000 / tenth;
  }
  return out;
}

double timeCommand(const QString& program, const QStringList& args) {
  QElapsedTimer t;
  t.start();
  run(program, args);
  return msSince(t);
}

struct TLine {
  const char* Name = "";
  std::vector<double> Ours, Theirs, Gaps;
  std::vector<double> First, Last;  // time per file of the first and last tenth, per round
  std::vector<double> Keeping;      // cp -a: what keeps modes and times as we do
};

// The median of the rounds' own ratios (theirs / ours): each round's runs
// follow one another closely, so the ratio holds while the machine's speed
// drifts from round to round.
double pairedRatio(const std::vector<double>& theirs, const std::vector<double>& ours) {
  std::vector<double> ratios;
  for (size_t i = 0; i < std::min(theirs.size(), ours.size()); ++i)
    if (ours[i] > 0) ratios.push_back(theirs[i] / ours[i]);
  return ratios.empty() ? 0 : median(ratios);
}

void printLine(const TLine& l, const char* them, double goal) {
  const double ours = median(l.Ours), theirs = median(l.Theirs);
  const double ratio = pairedRatio(l.Theirs, l.Ours);
  double gap = 0;
  for (double g : l.Gaps) gap = std::max(gap, g);
  std::printf(
      "%-20s ours %8.1f ms  %-6s %8.1f ms  ratio %.2f (goal >= %.2f) %-5s  GUI gap %.1f ms\n",
      l.Name, ours, them, theirs, ratio, goal, ratio >= goal ? "ok" : "BELOW", gap);
  if (!l.Keeping.empty()) {
    const double keeping = median(l.Keeping);
    std::printf("%-20s                    cp -a  %8.1f ms  ratio %.2f\n", "", keeping,
                pairedRatio(l.Keeping, l.Ours));
  }
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  TBenchStart start(argc, argv);
  const int fileMb = start.Number(0, 1024);
  const int small = start.Number(1, 10000);
  const int tiny = start.Number(2, 250000);
  const int moves = start.Number(3, 10000);
  const int rounds = std::max(1, start.Number(4, 3));
  tasks::NoUnnamedFilesForTests = qEnvironmentVariableIntValue("DIZAD_BENCH_NAMED") == 1;
  const QString root = benchRoot() + QStringLiteral("/fileops");
  const QString shm = QStringLiteral("/dev/shm/dizad-bench-fileops");
  QDir().mkpath(root);
  const QString target = root + QStringLiteral("/target");
  removeTree(target);
  QDir().mkpath(target);
  const QString cp = QStringLiteral("cp");
  std::printf(
      "rounds: %d (medians); ratio = their time / ours, the median of the rounds' "
      "(above 1: we are faster)\n",
      rounds);

  if (fileMb > 0) {
    const QString big = root + QStringLiteral("/big-%1.bin").arg(fileMb);
    if (QFileInfo(big).size() != qint64(fileMb) << 20) {
      std::printf("making a %d MiB file (once) ...\n", fileMb);
      writeBytes(QFile::encodeName(big), qint64(fileMb) << 20, 'z');
    }
    const QString copy = target + QStringLiteral("/") + QFileInfo(big).fileName();
    TLine l;
    l.Name = "one big file";
    timeCommand(cp, {big, target});  // warms the cache for both
    QFile::remove(copy);
    for (int r = 0; r < rounds; ++r) {
      const TOurRun o = runOurs(tasks::TOpKind::Copy, {big}, target);
      l.Ours.push_back(o.Ms);
      l.Gaps.push_back(o.WorstGapMs);
      QFile::remove(copy);
      l.Theirs.push_back(timeCommand(cp, {big, target}));
      QFile::remove(copy);
    }
    printLine(l, "cp", 0.95);
  }

  // A tree copied by us and by cp -r into the same place, in turn.
  auto treeCase = [&](const char* name, const QString& src, const QString& into, int count) {
    const QString copy = into + QStringLiteral("/") + QFileInfo(src).fileName();
    removeTree(copy);
    TLine l;
    l.Name = name;
    for (int r = 0; r < rounds; ++r) {
      const TOurRun o = runOurs(tasks::TOpKind::Copy, {src}, into);
      if (!o.Summary.isEmpty()) std::printf("  ours: %s\n", qPrintable(o.Summary));
      l.Ours.push_back(o.Ms);
      l.Gaps.push_back(o.WorstGapMs);
      l.First.push_back(o.FirstTenthUsPerFile);
      l.Last.push_back(o.LastTenthUsPerFile);
      removeTree(copy);
      l.Theirs.push_back(timeCommand(cp, {QStringLiteral("-r"), src, into}));
      removeTree(copy);
      l.Keeping.push_back(timeCommand(cp, {QStringLiteral("-a"), src, into}));
      removeTree(copy);
    }
    printLine(l, "cp -r", 0.9);
    std::printf("%-22s time per file: first tenth %.1f us, last tenth %.1f us (%d files)\n", "",
                median(l.First), median(l.Last), count);
  };

  if (small > 0) treeCase("small files", ensureTree(root, small, 0), target, small);

  if (tiny > 0) {
    QDir().mkpath(shm);
    const QString into = shm + QStringLiteral("/target");
    QDir().mkpath(into);
    treeCase("tiny files on tmpfs", ensureTree(shm, tiny, 100), into, tiny);
  }

  if (moves > 0) {
    // Moved from one folder to the other and back, by us and by mv in turn.
    const QString a = root + QStringLiteral("/moves-a"), b = root + QStringLiteral("/moves-b");
    removeTree(a);
    removeTree(b);
    QDir().mkpath(a);
    QDir().mkpath(b);
    QStringList namesA, namesB;
    for (int i = 0; i < moves; ++i) {
      const QString n = QStringLiteral("/moved file %1.txt").arg(i);
      writeBytes(QFile::encodeName(a + n), 100, 'm');
      namesA << a + n;
      namesB << b + n;
    }
    TLine l;
    l.Name = "moving files";
    for (int r = 0; r < rounds; ++r) {
      const TOurRun o = runOurs(tasks::TOpKind::Move, namesA, b);
      if (!o.Summary.isEmpty()) std::printf("  ours: %s\n", qPrintable(o.Summary));
      l.Ours.push_back(o.Ms);
      l.Gaps.push_back(o.WorstGapMs);
      QStringList args{QStringLiteral("-t"), a};
      args += namesB;
      l.Theirs.push_back(timeCommand(QStringLiteral("mv"), args));
    }
    printLine(l, "mv", 0.9);
    removeTree(a);
    removeTree(b);
  }
  removeTree(target);
  std::printf("peak resident memory: %ld MiB\n", peakKb() / 1024);
  return 0;
}
