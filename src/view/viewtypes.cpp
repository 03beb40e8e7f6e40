#include "view/viewtypes.h"

#include "view/explorer.h"

#include <QHash>
#include <cmath>
#include <mutex>

namespace dizad::view {

QString formatDecimal(double value) {
  const double rounded = std::round(value * 100.0) / 100.0;
  QString text = QString::number(rounded, 'f', 2);
  while (text.endsWith(QLatin1Char('0'))) text.chop(1);
  if (text.endsWith(QLatin1Char('.'))) text.chop(1);
  return text;
}

QString FormatFileSize(qint64 Size) {
  if (Size <= 0) return QStringLiteral("0 bytes");
  if (Size > 1073741824) return formatDecimal(double(Size) / 1073741824.0) + QStringLiteral(" GB");
  if (Size > 1048576) return formatDecimal(double(Size) / 1048576.0) + QStringLiteral(" MB");
  if (Size > 1024) return formatDecimal(double(Size) / 1024.0) + QStringLiteral(" KB");
  return formatDecimal(double(Size)) + QStringLiteral(" bytes");
}

QString FormatGroupSize(qint64 Size) {
  if (Size > 1024000000000LL)
    return formatDecimal(double(Size) / 1024000000000.0) + QStringLiteral(" TB");
  if (Size > 1024000000LL) return formatDecimal(double(Size) / 1024000000.0) + QStringLiteral(" GB");
  if (Size > 1024000LL) return formatDecimal(double(Size) / 1024000.0) + QStringLiteral(" MB");
  if (Size <= 1024) return formatDecimal(double(Size)) + QStringLiteral(" bytes");
  return formatDecimal(double(Size) / 1024.0) + QStringLiteral(" KB");
}

namespace {

struct TTokenFacts {
  QString FileType;
  QString Group;
};

std::mutex& memoLock() {
  static std::mutex lock;
  return lock;
}

QHash<QString, TTokenFacts>& memo() {
  static QHash<QString, TTokenFacts> table;  // guarded by memoLock()
  return table;
}

TTokenFacts factsOf(const QString& token) {
  {
    std::lock_guard lock(memoLock());
    auto it = memo().constFind(token);
    if (it != memo().constEnd()) return *it;
  }
  // The registries are read-only once loaded; asking them needs no lock.
  TTokenFacts facts;
  facts.FileType = classify::kPlainFileType;
  if (Explorer && Explorer->Extensions) {
    const classify::TExtensionData* data = nullptr;
    if (Explorer->Extensions->GetExtantionData(token, data) && data)
      facts.FileType = data->FileType();
  }
  if (Explorer && Explorer->GroupManager) {
    const classify::TGroupItem* group = nullptr;
    if (Explorer->GroupManager->GetGroupData(classify::kSmartGrouping, token, group) && group)
      facts.Group = group->giID;
  }
  std::lock_guard lock(memoLock());
  memo().insert(token, facts);
  return facts;
}

}  // namespace

QString sharedToken(const QString& Token) {
  for (int round = 0; round < 2; ++round) {
    {
      std::lock_guard lock(memoLock());
      auto it = memo().constFind(Token);
      if (it != memo().constEnd()) return it.key();
    }
    factsOf(Token);
  }
  return Token;  // the memo was reset meanwhile
}

QString fileTypeOfToken(const QString& Token) {
  return factsOf(Token).FileType;
}

QString smartGroupOfToken(const QString& Token) {
  return factsOf(Token).Group;
}

void resetTokenMemo() {
  std::lock_guard lock(memoLock());
  memo().clear();
}

}  // namespace dizad::view
