// Keys in a big folder: what a type-ahead key and a cursor key cost with
// every entry an item, from the key to the frame that shows the cursor where
// it went (the key's handling, then Arrange and a paint of the whole window
// into an image). Type-ahead is timed for new prefixes, longer prefixes,
// prefixes nothing matches (a pass over every name) and the same letter
// again (the step to the next name); the cursor keys for Down, Page Down and
// Home/End. Each kind reports its median and worst key.
//
//   bench_folder_typeahead [COUNT] [KEYS]   (run from the repository root;
//                                            default 100000 200)

#include "folderbench.h"

#include "view/typeahead.h"

using namespace dizad;
using namespace dizad::bench;

namespace {

struct TFigures {
  std::vector<double> Key, Frame, Cpu;
};

}  // namespace

int main(int argc, char** argv) {
  const TBenchStart start(argc, argv);
  const int count = start.Number(0, 100000);
  const int keys = std::max(4, start.Number(1, 200));
  const QString path = ensureFixture(count);

  TBenchWindow window;
  TCountingFolder* folder = openSettled(window, path);
  if (!folder) return 1;
  std::printf("%d items in %d groups\n", folder->vfItems.Count(), folder->vfGroups.Count());
  // The clock is ours: a pause is a step of it, not a wait.
  qint64 now = 1000;
  view::TTypeAhead::Clock() = [&now] { return now; };

  const auto timed = [&](TFigures& Into, const std::function<void()>& Key) {
    QElapsedTimer t;
    t.start();
    const double cpuStart = threadCpuMs();
    Key();
    Into.Key.push_back(msSince(t));
    folder->Arrange();
    const QImage frame = window.Host().RenderToImage();
    Into.Frame.push_back(msSince(t));
    Into.Cpu.push_back(threadCpuMs() - cpuStart);
    // The glide the key started is a later frame's work.
    folder->StopGlide();
  };
  const auto type = [&](const QString& Text) { folder->KeyDown(0, Qt::NoModifier, Text); };
  const auto pause = [&] { now += view::TTypeAhead::PauseMs + 1; };

  // Stems of the fixture's names ("report", "Photo", "song" ...), and the
  // numbers after them: "s" finds the first song, "song 9" one far down.
  static const char* const stems[] = {"report",  "photo", "song",   "notes", "clip",
                                      "archive", "main",  "readme", "draft", "scan"};
  // The first key reads the names themselves ("q" matches none: all of
  // them); the folder's name index is made after its frame, in a turn of
  // the event loop of its own.
  TFigures first;
  timed(first, [&] { type(QStringLiteral("q")); });
  QElapsedTimer indexTime;
  indexTime.start();
  QCoreApplication::processEvents();
  std::printf(
      "first key, no index yet, nothing matches: %.2f ms, to its frame %.2f ms; the index made "
      "after it: %.2f ms (%s)\n",
      first.Key[0], first.Frame[0], msSince(indexTime),
      folder->TypeAheadIndexed() ? "made" : "NOT made");
  TFigures fresh, longer, nomatch, cycle, down, page, ends;
  for (int i = 0; i < keys; ++i) {
    const QString stem = QString::fromLatin1(stems[i % 10]);
    // A new prefix: the first letter after a pause.
    pause();
    timed(fresh, [&] { type(stem.left(1)); });
    // Typing on: the rest of the stem, a space and digits, a key each.
    const QString rest = stem.mid(1) + QStringLiteral(" ") + QString::number((i * 7919) % count);
    for (const QChar c : rest) {
      now += 50;
      timed(longer, [&] { type(QString(c)); });
    }
    // Nothing starts with this: every name is looked at.
    pause();
    timed(nomatch, [&] { type(QStringLiteral("~")); });
    // The same letter again and again steps through the names.
    pause();
    type(stem.left(1));
    for (int k = 0; k < 3; ++k) {
      now += 50;
      timed(cycle, [&] { type(stem.left(1)); });
    }
    timed(down, [&] { folder->KeyDown(Qt::Key_Down, Qt::NoModifier, QString()); });
    timed(page, [&] { folder->KeyDown(Qt::Key_PageDown, Qt::NoModifier, QString()); });
    timed(ends,
          [&] { folder->KeyDown(i % 2 ? Qt::Key_Home : Qt::Key_End, Qt::NoModifier, QString()); });
    QCoreApplication::processEvents();
  }
  const auto report = [](const char* Name, const TFigures& F) {
    std::printf(
        "%-26s %4zu keys: key median %5.2f ms, worst %6.2f; key to frame median %5.2f ms, worst "
        "%6.2f; GUI thread time to frame median %5.2f ms, worst %6.2f\n",
        Name, F.Key.size(), median(F.Key), *std::max_element(F.Key.begin(), F.Key.end()),
        median(F.Frame), *std::max_element(F.Frame.begin(), F.Frame.end()), median(F.Cpu),
        *std::max_element(F.Cpu.begin(), F.Cpu.end()));
  };
  report("type-ahead, new prefix", fresh);
  report("type-ahead, longer prefix", longer);
  report("type-ahead, no match", nomatch);
  report("type-ahead, same letter", cycle);
  report("cursor Down", down);
  report("cursor Page Down", page);
  report("cursor Home / End", ends);
  return 0;
}
