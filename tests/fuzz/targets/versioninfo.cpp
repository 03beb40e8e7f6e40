// The version resource of Windows programs: a PE file from anywhere on disk
// (a download, a mounted Windows volume) is read without reading outside it.
//
// The input is used twice: as a file given to ReadVersionResource and
// TVersionInfo, and as a version resource buffer of its own given to
// QueryVersionValue, which every value the buffer answers must lie inside.
// Its first bytes are also read as a version number in text.

#include "fuzzsupport.h"

#include "core/versioninfo.h"
#include "toolkit/errors.h"

#include <QStringList>
#include <algorithm>

using namespace dizad::core;
using dizad::toolkit::EConvertError;
using dizad::toolkit::EListError;

namespace {

const QStringList kPaths = {
    QStringLiteral("\\"),
    QStringLiteral("\\VarFileInfo\\Translation"),
    QStringLiteral("\\StringFileInfo"),
    QStringLiteral("\\StringFileInfo\\040904B0\\ProductName"),
    QStringLiteral("\\StringFileInfo\\040904E4\\FileDescription"),
    QStringLiteral("\\StringFileInfo\\000004B0\\FileVersion"),
    QStringLiteral("StringFileInfo\\\\040904b0\\\\CompanyName\\"),
};

// Every lookup answers a place inside buffer.
void queryAll(const QByteArray& buffer) {
  for (const QString& path : kPaths) {
    const char* value = nullptr;
    int length = -1;
    bool isText = false;
    if (!QueryVersionValue(buffer, path, &value, &length, &isText)) continue;
    const qint64 bytes = isText ? qint64(length) * 2 : length;
    FUZZ_EXPECT(length >= 0 && value >= buffer.constData() &&
                    value + bytes <= buffer.constData() + buffer.size(),
                path + QStringLiteral(" length %1 at %2 of %3")
                           .arg(length)
                           .arg(value - buffer.constData())
                           .arg(buffer.size()));
  }
}

void readAll(const TVersionInfo& info) {
  (void)info.FileVersion();
  (void)info.ProductVersion();
  (void)info.FileFlags();
  (void)info.OS();
  (void)info.FileType();
  (void)info.FileSubType();
  (void)info.FileDate();
  (void)TVersionInfo::VersionToString(info.FileVersion());
  (void)info.GetString(QStringLiteral("ProductName"), 0x0409, 1200);
  (void)info.GetString(QStringLiteral("FileDescription"), QStringLiteral("040904E4"));
  const int count = info.TranslationCount();
  FUZZ_EXPECT(count >= 0 && (info.Valid() || count == 0), QString::number(count));
  for (int i = 0; i <= std::min(count, 16); ++i) {
    try {
      (void)info.LanguageID(i);
      (void)info.CharsetID(i);
      (void)info.LanguageNames(i);
      (void)info.GetString(QStringLiteral("ProductName"), i);
      (void)info.Strings(QStringLiteral("CompanyName"));
      FUZZ_EXPECT(i < count, QStringLiteral("translation %1 of %2").arg(i).arg(count));
    } catch (const EListError&) {
      FUZZ_EXPECT(i == count, QStringLiteral("translation %1 of %2").arg(i).arg(count));
    }
  }
}

// Version numbers as text: any text converts or raises a conversion error,
// and a number survives its way through text.
void convertVersions(const QByteArray& bytes) {
  try {
    (void)TVersionInfo::StringToVersion(QString::fromLatin1(bytes.left(64)));
  } catch (const EConvertError&) {
  }
  const quint64 version = dizad::fuzz::stableHash(bytes);
  const QString text = TVersionInfo::VersionToString(version);
  FUZZ_EXPECT(TVersionInfo::StringToVersion(text) == version, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  convertVersions(bytes);
  queryAll(bytes);

  const QString file = dizad::fuzz::writeScratchFile(QStringLiteral("fuzz.exe"), bytes);
  const QByteArray resource = ReadVersionResource(file);
  FUZZ_EXPECT(resource.size() <= 0xFFFF, QString::number(resource.size()));
  queryAll(resource);

  const TVersionInfo info(file);
  FUZZ_EXPECT(info.Valid() == !resource.isEmpty(), QString::number(resource.size()));
  readAll(info);
  return 0;
}
