// Folder themes: a "theme.zuvo" from anywhere (a folder copied from a stick, a
// download) is read without harm, reading never changes it, and writing to a
// copy either works as promised or fails with the copy untouched.
//
// The input is the archive. It is read as the folder view and the folder
// cards read it (parameters, wallpaper and cover decoded); then a copy gets a
// parameter and a picture of its own, and must still give back every other
// parameter it had.

#include "fuzzsupport.h"

#include "skin/foldertheme.h"
#include "toolkit/bitmap.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>

using namespace dizad;

namespace {

QByteArray readBack(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A small picture to add, made once.
const QString& pictureFile() {
  static const QString path = [] {
    QImage image(3, 2, QImage::Format_ARGB32);
    image.fill(0xFF336699);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return fuzz::writeScratchFile(QStringLiteral("picture.png"), bytes);
  }();
  return path;
}

// Each parameter name, with what GetParam gives for it.
QHash<QString, QString> paramValues(const skin::TFolderTheme& theme) {
  QHash<QString, QString> values;
  for (const QString& line : theme.Params()) {
    const qsizetype at = line.indexOf(QLatin1Char('='));
    if (at <= 0) continue;
    const QString name = line.left(at);
    values.insert(name, theme.GetParam(name, QStringLiteral("\x01missing")));
  }
  return values;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  const QString path = fuzz::writeScratchFile(QStringLiteral("folder/theme.zuvo"), bytes);

  const skin::TFolderThemeInfo info = skin::readFolderTheme(
      fuzz::scratchDir() + QStringLiteral("/folder"), skin::ftpWallpaper | skin::ftpCover);
  FUZZ_EXPECT(info.Found, info.Error);
  FUZZ_EXPECT(info.BackAlign >= 0 && info.BackAlign <= 3, QString::number(info.BackAlign));

  skin::TFolderTheme theme;
  const bool opened = theme.Open(path, false);
  FUZZ_EXPECT(opened || !theme.Error().isEmpty(), QStringLiteral("failed without a reason"));
  if (opened) {
    for (const QString& id : {skin::kThemeBackground, skin::kThemeCover}) {
      QByteArray entry;
      if (theme.GetImageBytes(id, entry)) {
        FUZZ_EXPECT(entry.size() <= skin::kMaxThemeEntrySize, QString::number(entry.size()));
        FUZZ_EXPECT(theme.ImageExists(id), id);
      } else {
        FUZZ_EXPECT(theme.ImageExists(id) != theme.Error().isEmpty(), id + theme.Error());
      }
    }
  }
  theme.Close();
  FUZZ_EXPECT(readBack(path) == bytes, QStringLiteral("reading changed the file"));
  if (!opened) return 0;

  // Writing, to a copy.
  const QString copy = fuzz::writeScratchFile(QStringLiteral("folder/copy.zuvo"), bytes);
  if (!theme.Open(copy, false)) return 0;
  const QHash<QString, QString> before = paramValues(theme);
  const QString value = QStringLiteral("v%1").arg(fuzz::stableHash(bytes) % 1000);
  if (theme.SetParam(QStringLiteral("Fuzz.Param"), value)) {
    FUZZ_EXPECT(theme.GetParam(QStringLiteral("Fuzz.Param"), QString()) == value, theme.Error());
    skin::TFolderTheme again;
    FUZZ_EXPECT(again.Open(copy, false), again.Error());
    FUZZ_EXPECT(again.GetParam(QStringLiteral("Fuzz.Param"), QString()) == value,
                again.GetParam(QStringLiteral("Fuzz.Param"), QString()));
    const QHash<QString, QString> after = paramValues(again);
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
      if (it.key() == QStringLiteral("Fuzz.Param")) continue;
      FUZZ_EXPECT(after.value(it.key()) == it.value(), it.key());
    }
  } else {
    FUZZ_EXPECT(!theme.Error().isEmpty(), QStringLiteral("SetParam failed without a reason"));
    FUZZ_EXPECT(theme.IsOpen() && readBack(copy) == bytes,
                QStringLiteral("a failed SetParam changed the file: ") + theme.Error());
  }
  if (!theme.IsOpen()) return 0;
  const QByteArray beforeAdd = readBack(copy);
  if (theme.AddImage(skin::kThemeCover, pictureFile(), true)) {
    toolkit::TBitmap cover;
    FUZZ_EXPECT(theme.GetImage(skin::kThemeCover, cover), theme.Error());
    FUZZ_EXPECT(cover.Width() == 3 && cover.Height() == 2, QString::number(cover.Width()));
  } else {
    FUZZ_EXPECT(!theme.Error().isEmpty(), QStringLiteral("AddImage failed without a reason"));
    FUZZ_EXPECT(readBack(copy) == beforeAdd, QStringLiteral("a failed AddImage changed the file"));
  }
  return 0;
}
