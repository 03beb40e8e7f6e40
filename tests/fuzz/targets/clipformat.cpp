// Files on the clipboard, as any program may have written them: every reader
// takes any bytes, reads only full paths, and what it read writes back and
// reads again to the same paths.
//
// Input: one byte choosing the format (0: the GNOME list, 1: the URI list,
// 2: plain text, 3: all three with the KDE cut marker), then the data.

#include "fuzzsupport.h"

#include "shell/clipformat.h"

#include <QMimeData>

using namespace dizad::shell;

namespace {

QString show(const QStringList& paths) {
  return QLatin1Char('[') + paths.join(QLatin1Char('|')) + QLatin1Char(']');
}

void expectRoundTrip(const TClipFiles& files) {
  for (const QString& path : files.Paths)
    FUZZ_EXPECT(path.startsWith(QLatin1Char('/')) && !path.contains(QChar(0)), show(files.Paths));
  QMimeData again;
  PutFiles(again, files.Paths, files.Cut);
  const TClipFiles back = ReadFiles(again);
  FUZZ_EXPECT(back.Paths == files.Paths, show(files.Paths) + show(back.Paths));
  FUZZ_EXPECT(files.Paths.isEmpty() || back.Cut == files.Cut, show(files.Paths));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dizad::fuzz::TInput input(data, size);
  const quint8 choice = input.TakeByte() % 4;
  const QByteArray bytes = input.Rest();

  bool ok = false;
  expectRoundTrip(DecodeGnomeFiles(bytes, &ok));
  expectRoundTrip({DecodeUriList(bytes), false});
  expectRoundTrip({DecodePlainPaths(bytes, &ok), false});

  QMimeData mime;
  if (choice == 0 || choice == 3) mime.setData(QString::fromLatin1(kGnomeCopiedFiles), bytes);
  if (choice == 1 || choice == 3) mime.setData(QString::fromLatin1(kUriList), bytes);
  if (choice == 2 || choice == 3) mime.setData(QString::fromLatin1(kPlainText), bytes);
  if (choice == 3) mime.setData(QString::fromLatin1(kKdeCutSelection), "1");
  expectRoundTrip(ReadFiles(mime));
  return 0;
}
