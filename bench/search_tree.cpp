// The recursive search over a tree of about 1,000,000 entries, next to GNU
// find doing the same search (find DIR -iname '*TEXT*') in the same run:
//  - the walk alone (what the search tab's task runs): time to the first and
//    to the last result;
//  - find: time to its end;
//  - the search tab in a window: time until the first result is an item and
//    until the last is, and the GUI thread's longest stall meanwhile.
// Each is run ROUNDS times, alternating, after one warming find; medians
// are printed with the ratio ours / find.
//
// The tree is made once under /tmp/dizad-bench/tree-1000000 (DIZAD_BENCH_DIR
// moves it): 20 x 20 x 50 folders, 49 files in each of the 20,000 leaves
// (1,000,420 entries), names of mixed stems and types, one file in 997
// containing "zebra" (some accented: "Zébra"), and a few folders too.
//
//   bench_search_tree [ROUNDS] [TEXT]   (run from the repository root;
//                                        defaults 3 and "zebra")

#include "folderbench.h"

#include "shell/searchwalk.h"
#include "view/searchfolder.h"

#include <atomic>

using namespace dizad;
using namespace dizad::bench;

namespace {

constexpr int kTop = 20, kMiddle = 20, kLeaves = 50, kFiles = 49;

QByteArray fileName(int n) {
  static const char* const stems[] = {"report",  "Photo", "song",   "notes", "clip",
                                      "archive", "main",  "README", "draft", "Scan"};
  static const char* const exts[] = {".txt", ".jpg", ".png", ".mp3", ".pdf",
                                     ".mkv", ".zip", ".c",   ".md",  ""};
  QByteArray name;
  if (n % 997 == 0)
    name = (n / 997) % 5 == 0 ? QByteArray(
                                    "Z\xc3\xa9"
                                    "bra")
                              : QByteArray("zebra");
  else
    name = stems[(n / 7) % 10];
  name += ' ';
  name += QByteArray::number(n);
  name += exts[n % 10];
  return name;
}

// Makes the tree once; returns its path and its number of entries.
QString ensureTree(qint64& Entries) {
  const QString root = benchRoot() + QStringLiteral("/tree-1000000");
  const QByteArray base = QFile::encodeName(root);
  const QByteArray done = base + "/.complete";
  Entries = qint64(kTop) + kTop * kMiddle + qint64(kTop) * kMiddle * kLeaves * (1 + kFiles) + 1;
  if (access(done.constData(), F_OK) == 0) return root;
  std::printf("making the tree of %lld entries in %s (once) ...\n", Entries, base.constData());
  std::fflush(stdout);
  QDir().mkpath(root);
  int n = 0;
  for (int a = 0; a < kTop; ++a) {
    const QByteArray da = base + "/dir " + QByteArray::number(a);
    mkdir(da.constData(), 0755);
    for (int b = 0; b < kMiddle; ++b) {
      const QByteArray db = da + "/sub " + QByteArray::number(b);
      mkdir(db.constData(), 0755);
      for (int c = 0; c < kLeaves; ++c) {
        const QByteArray dc =
            db + ((c == 7 && b % 5 == 0) ? "/zebra leaf " : "/leaf ") + QByteArray::number(c);
        mkdir(dc.constData(), 0755);
        for (int f = 0; f < kFiles; ++f) {
          const QByteArray file = dc + '/' + fileName(n++);
          const int fd = open(file.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
          if (fd >= 0) close(fd);
        }
      }
    }
  }
  const int fd = open(done.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
  if (fd >= 0) close(fd);
  return root;
}

struct TRun {
  double First = 0, Last = 0;
  qint64 Found = 0;
  double Stall = 0;
};

TRun runFind(const QString& Root, const QString& Text) {
  QElapsedTimer t;
  t.start();
  QProcess find;
  find.start(QStringLiteral("find"),
             {Root, QStringLiteral("-iname"), QLatin1Char('*') + Text + QLatin1Char('*')});
  find.waitForFinished(600000);
  TRun run;
  run.Last = msSince(t);
  run.Found = find.readAllStandardOutput().count('\n');
  return run;
}

TRun runWalk(const QString& Root, const QString& Text) {
  std::atomic<bool> cancel{false};
  shell::TSearchOptions options;
  options.Root = Root;
  options.Text = Text;
  TRun run;
  QElapsedTimer t;
  t.start();
  const shell::TSearchOutcome out =
      shell::searchTree(options, cancel, [&](std::vector<shell::TItemIdList>&& Batch) {
        if (run.First == 0) run.First = msSince(t);
        // What the search tab's task does with each batch.
        view::sortRunsByName(Batch);
      });
  run.Last = msSince(t);
  run.Found = qint64(out.Matches);
  return run;
}

TRun runTab(TBenchWindow& Window, const QString& Text) {
  view::TExplorer* explorer = Window.ExplorerControl();
  view::TSearchFolder* search = nullptr;
  TStallMeter meter([&search] { return search ? search->vfItems.Count() : 0; });
  TRun run;
  meter.Start();
  QElapsedTimer t;
  t.start();
  view::TDataHolder* tab = explorer->SearchTab(Text);
  search = tab ? dynamic_cast<view::TSearchFolder*>(tab->dhFolder) : nullptr;
  if (!search) return run;
  runUntil([&] {
    if (run.First == 0 && search->vfItems.Count() > 0) run.First = msSince(t);
    return !search->Searching() && !search->EntriesPending();
  });
  run.Last = msSince(t);
  meter.Stop();
  run.Found = search->vfItems.Count();
  run.Stall = meter.Worst;
  explorer->TabRemove(tab);
  return run;
}

double medianOf(const std::vector<TRun>& Runs, double TRun::*Field) {
  std::vector<double> v;
  for (const TRun& r : Runs) v.push_back(r.*Field);
  return median(v);
}

}  // namespace

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int rounds = start.Number(0, 3);
  const QString text = start.Args.size() > 1 ? start.Args[1] : QStringLiteral("zebra");
  qint64 entries = 0;
  const QString root = ensureTree(entries);

  TBenchWindow window;
  if (!window.ExplorerControl()->TabAdd(root, true)) return 1;
  runUntil([&] { return settled(window.ExplorerControl()->ActiveFolder()); });

  runFind(root, text);  // brings the tree into the cache for both
  std::vector<TRun> finds, walks, tabs;
  for (int i = 0; i < rounds; ++i) {
    finds.push_back(runFind(root, text));
    walks.push_back(runWalk(root, text));
    tabs.push_back(runTab(window, text));
  }
  const double find = medianOf(finds, &TRun::Last);
  const double walk = medianOf(walks, &TRun::Last);
  double worstStall = 0;
  for (const TRun& r : tabs) worstStall = std::max(worstStall, r.Stall);
  std::printf("tree of %lld entries, \"%s\", median of %d rounds:\n", entries, qPrintable(text),
              rounds);
  std::printf("  find -iname:  %8.1f ms to the end (%lld found)\n", find, finds.back().Found);
  std::printf(
      "  our walk:     %8.1f ms to the last result, %.1f ms to the first (%lld found); "
      "ours / find = %.2f\n",
      walk, medianOf(walks, &TRun::First), walks.back().Found, walk / find);
  std::printf(
      "  search tab:   %8.1f ms until the last result is an item, %.1f ms until the "
      "first is (%lld items); worst GUI stall %.1f ms\n",
      medianOf(tabs, &TRun::Last), medianOf(tabs, &TRun::First), tabs.back().Found, worstStall);
  return 0;
}
