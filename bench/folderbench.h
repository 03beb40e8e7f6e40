#pragma once
// Shared parts of the folder-view benchmarks: the fixture folders, a window
// with an explorer and the default skin (the set-up of the view tests), and
// the figures they all report (resident memory, medians).
//
// Fixture folders: FOLDER_ROOT/entries-N (default /tmp/dizad-bench, or the
// DIZAD_BENCH_DIR environment variable) holds N entries: one in 50 a
// sub-folder (empty), the rest files of mixed types (.txt .jpg .png .mp3
// .pdf .mkv .zip .c .md and none), 0 to 4 KB, one in 500 hidden. Pictures are
// real: every .png is the same tiny 16 x 12 PNG and every .jpg the same tiny
// JPEG, so the thumbnail worker decodes real pictures. A folder is made once
// and reused; a missing entry (a benchmark removed some) is made again.
//
// Run the benchmarks from the repository root (the skin is read from Data/).

#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/application.h"
#include "toolkit/host.h"
#include "view/explorer.h"
#include "view/folderkinds.h"
#include "view/groupdata.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <vector>

namespace dizad::bench {

// --- start ---------------------------------------------------------------------

// What every folder benchmark starts with: the application, offscreen unless
// QT_QPA_PLATFORM names a platform, and the benchmark's own arguments.
struct TOffscreenUnlessSet {
  TOffscreenUnlessSet() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  }
};
struct TBenchStart : TOffscreenUnlessSet {
  TBenchStart(int& argc, char** argv) : App(argc, argv), Args(App.arguments().mid(1)) {}
  // Argument Index as a number; Default when it is not given.
  int Number(int Index, int Default) const {
    return Args.size() > Index ? Args[Index].toInt() : Default;
  }
  toolkit::TApplication App;
  QStringList Args;
};

// --- fixture folders ---------------------------------------------------------

inline QString benchRoot() {
  const QByteArray env = qgetenv("DIZAD_BENCH_DIR");
  return env.isEmpty() ? QStringLiteral("/tmp/dizad-bench") : QString::fromLocal8Bit(env);
}

// The name of entry i of a fixture folder, and whether it is a sub-folder.
inline QByteArray fixtureName(int i, bool& folder) {
  static const char* const stems[] = {"report",  "Photo", "song",   "notes", "clip",
                                      "archive", "main",  "README", "draft", "Scan"};
  static const char* const exts[] = {".txt", ".jpg", ".png", ".mp3", ".pdf",
                                     ".mkv", ".zip", ".c",   ".md",  ""};
  folder = i % 50 == 0;
  QByteArray name = (i % 500 == 7) ? QByteArray(".") : QByteArray();
  name += stems[(i / 7) % 10];
  name += ' ';
  name += QByteArray::number(i);
  if (!folder) name += exts[i % 10];
  return name;
}

inline QByteArray tinyPicture(const char* format) {
  QImage image(16, 12, QImage::Format_RGB32);
  image.fill(QColor(70, 130, 180));
  for (int x = 0; x < 16; ++x) image.setPixel(x, x * 12 / 16, qRgb(250, 200, 40));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return bytes;
}

inline int countEntries(const QByteArray& dir) {
  DIR* d = opendir(dir.constData());
  if (!d) return -1;
  int n = 0;
  while (dirent* e = readdir(d))
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) ++n;
  closedir(d);
  return n;
}

// Makes (or completes) the fixture folder of count entries; returns its path.
inline QString ensureFixture(int count) {
  const QString path = benchRoot() + QStringLiteral("/entries-") + QString::number(count);
  const QByteArray dir = QFile::encodeName(path);
  QDir().mkpath(path);
  if (countEntries(dir) == count) return path;
  std::printf("making %d entries in %s ...\n", count, qPrintable(path));
  std::fflush(stdout);
  const QByteArray png = tinyPicture("PNG");
  const QByteArray jpg = tinyPicture("JPEG");
  const QByteArray text(4096, 'x');
  for (int i = 0; i < count; ++i) {
    bool folder = false;
    const QByteArray name = dir + '/' + fixtureName(i, folder);
    if (folder) {
      mkdir(name.constData(), 0755);
      continue;
    }
    const int fd = open(name.constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) continue;  // there already
    const QByteArray& bytes = name.endsWith(".png") ? png : name.endsWith(".jpg") ? jpg : text;
    const int size = &bytes == &text ? (i * 7919) % 4097 : int(bytes.size());
    if (size > 0 && write(fd, bytes.constData(), size_t(size)) < 0) std::perror("write");
    close(fd);
  }
  return path;
}

// --- figures -------------------------------------------------------------------

// A 4000 x 3000 picture a camera could have taken: a gradient of its own
// colours under Blobs random ellipses (so it compresses like a photo).
inline QImage paintPhoto(int I, QRandomGenerator& Random, int Blobs) {
  QImage image(4000, 3000, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient g(0, 0, 4000, 3000);
  g.setColorAt(0, QColor::fromHsv((I * 37) % 360, 200, 220));
  g.setColorAt(1, QColor::fromHsv((I * 91) % 360, 180, 90));
  p.fillRect(image.rect(), g);
  for (int k = 0; k < Blobs; ++k) {
    p.setBrush(QColor::fromRgb(Random.generate()));
    p.drawEllipse(QPointF(Random.bounded(4000), Random.bounded(3000)), Random.bounded(300),
                  Random.bounded(300));
  }
  p.end();
  return image;
}

// Resident memory of this process in KiB.
inline long residentKb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

// Memory the process's allocator has handed out and not got back (every
// arena, and blocks mapped on their own), in KiB: what the program's objects
// take, without the libraries' pages or the allocator's free space.
inline long heapInUseKb() {
  const struct mallinfo2 mi = mallinfo2();
  return long((mi.uordblks + mi.hblkhd) / 1024);
}

// Processor time of the calling thread, in ms.
inline double threadCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

inline double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

inline double msSince(const QElapsedTimer& t) {
  return double(t.nsecsElapsed()) / 1e6;
}

// --- the window ------------------------------------------------------------------

// A host window that reports each paint.
class TBenchHost : public toolkit::THostForm {
 public:
  std::function<void()> OnPainted;

 protected:
  void paintEvent(QPaintEvent* event) override {
    THostForm::paintEvent(event);
    if (OnPainted) OnPainted();
  }
};

// A local folder that counts its arranges.
class TCountingFolder : public view::TLocalFolder {
 public:
  using TLocalFolder::TLocalFolder;
  int Arranges = 0;
  void Arrange() override {
    ++Arranges;
    TLocalFolder::Arrange();
  }
};

// The application, the default skin and a shown window (offscreen unless a
// platform is set) with an explorer that fills it: what the view tests use.
class TBenchWindow {
 public:
  TBenchWindow(int width = 1200, int height = 800) {
    core::setAppDir(QDir::currentPath());
    if (!core::PathExists(QStringLiteral("ThemeData.dez:\\"), 2)) {
      std::fprintf(stderr, "no Data/Theme/ThemeData.dez under %s: run from the repository root\n",
                   qPrintable(QDir::currentPath()));
      std::exit(1);
    }
    FSkin = std::make_unique<skin::TSmartSkin>();
    SmartSkin = FSkin.get();
    FHost.SetClientSize(width, height);
    FExplorer = new view::TExplorer;
    FExplorer->SetParent(FHost.Root());
    FExplorer->SetAlign(toolkit::TAlign::Client);
    Explorer = FExplorer;
    FHost.show();
    QCoreApplication::processEvents();
  }
  ~TBenchWindow() {
    FHost.DestroyTree();
    Explorer = nullptr;
    SmartSkin = nullptr;
  }

  TBenchHost& Host() { return FHost; }
  view::TExplorer* ExplorerControl() { return FExplorer; }

  // A folder view of path filling the explorer, opened (entries arrive in
  // the background). The explorer's tree owns it.
  TCountingFolder* Open(const QString& path) {
    auto* folder = new TCountingFolder(nullptr, path);
    folder->SetParent(FExplorer);
    folder->Open();
    return folder;
  }

 private:
  std::unique_ptr<skin::TSmartSkin> FSkin;
  TBenchHost FHost;
  view::TExplorer* FExplorer = nullptr;
};

// Every entry is an item and every background pass is idle.
inline bool settled(view::TVirtualFolder* folder) {
  return folder->Idle();
}

// Runs the event loop until done() holds or ms have passed; false on timeout.
inline bool runUntil(const std::function<bool()>& done, int ms = 120000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QEventLoop loop;
    QTimer::singleShot(1, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return true;
}

// Opens path in window and waits until it settles; null, with a line on
// stderr, when it does not.
inline TCountingFolder* openSettled(TBenchWindow& window, const QString& path) {
  TCountingFolder* folder = window.Open(path);
  if (runUntil([folder] { return settled(folder); })) return folder;
  std::fprintf(stderr, "%s did not settle\n", qPrintable(path));
  return nullptr;
}

// Runs this program again with args and returns its standard output lines
// (each measurement in a fresh process, so memory figures start clean).
inline QStringList runChild(const QStringList& args) {
  QProcess child;
  child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  child.start(QCoreApplication::applicationFilePath(), args);
  if (!child.waitForFinished(600000) || child.exitCode() != 0) {
    std::fprintf(stderr, "child %s failed\n", qPrintable(args.join(QLatin1Char(' '))));
    return {};
  }
  return QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
}

// Watches the GUI thread with a timer that should fire every 10 ms: the
// longest stall (how late a tick came), when it came, how much of it the GUI
// thread itself ran (the rest it waited for a core) and how many items
// Items() counted then; the ticks more than 50 ms late; the GUI thread's
// longest run between two ticks.
class TStallMeter {
 public:
  explicit TStallMeter(std::function<int()> Items) : smItems(std::move(Items)) {
    smTicker.setTimerType(Qt::PreciseTimer);
    smTicker.setInterval(10);
    QObject::connect(&smTicker, &QTimer::timeout, [this] { Tick(); });
  }
  void Start() {
    smLastCpu = threadCpuMs();
    Clock.start();
    smTicker.start();
  }
  void Stop() { smTicker.stop(); }

  QElapsedTimer Clock;  // since Start
  double Worst = 0, WorstAt = 0, BusyAtWorst = 0, WorstBusy = 0;
  int Ticks = 0, Late50 = 0, ItemsAtWorst = 0;

 private:
  void Tick() {
    const double now = msSince(Clock);
    const double lateness = now - smLast - 10;
    const double cpu = threadCpuMs();
    const double busy = cpu - smLastCpu;
    smLastCpu = cpu;
    WorstBusy = std::max(WorstBusy, busy);
    if (lateness > Worst) {
      Worst = lateness;
      WorstAt = now;
      BusyAtWorst = busy;
      ItemsAtWorst = smItems ? smItems() : 0;
    }
    if (lateness > 50) ++Late50;
    ++Ticks;
    smLast = now;
  }

  std::function<int()> smItems;
  QTimer smTicker;
  double smLast = 0;
  double smLastCpu = 0;
};

}  // namespace dizad::bench
