#include "view/viewtypes.h"

#include "view/explorer.h"

#include <QHash>
#include <QLocale>
#include <algorithm>
#include <atomic>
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
  if (Size > 1024000000LL)
    return formatDecimal(double(Size) / 1024000000.0) + QStringLiteral(" GB");
  if (Size > 1024000LL) return formatDecimal(double(Size) / 1024000.0) + QStringLiteral(" MB");
  if (Size <= 1024) return formatDecimal(double(Size)) + QStringLiteral(" bytes");
  return formatDecimal(double(Size) / 1024.0) + QStringLiteral(" KB");
}

namespace {

struct TTokenFacts {
  QString Token;  // the memo's own copy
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

// Bumped by every reset, so the threads' recent lists drop what they hold.
std::atomic<quint64> memoGeneration{0};

// The few tokens a thread asked for last. Items are made by the thousand
// and a folder holds a handful of types: a short list compared by content
// answers almost every question without the lock or a hash.
struct TRecentTokens {
  static constexpr size_t Size = 16;
  TTokenFacts Facts[Size];
  size_t Count = 0, Next = 0;
  quint64 Generation = 0;

  const TTokenFacts* Find(const QString& token) {
    if (Generation != memoGeneration.load(std::memory_order_acquire)) {
      Generation = memoGeneration.load(std::memory_order_acquire);
      Count = Next = 0;
      return nullptr;
    }
    for (size_t i = 0; i < Count; ++i)
      if (Facts[i].Token == token) return &Facts[i];
    return nullptr;
  }
  void Add(const TTokenFacts& facts) {
    Facts[Next] = facts;
    Next = (Next + 1) % Size;
    Count = std::max(Count, Next == 0 ? Size : Next);
  }
};

TTokenFacts factsOf(const QString& token) {
  thread_local TRecentTokens recent;
  if (const TTokenFacts* known = recent.Find(token)) return *known;
  {
    std::lock_guard lock(memoLock());
    auto it = memo().constFind(token);
    if (it != memo().constEnd()) {
      recent.Add(*it);
      return *it;
    }
  }
  // The registries are read-only once loaded; asking them needs no lock.
  TTokenFacts facts;
  facts.Token = token;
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
  // Another thread may have filed it meanwhile: keep the first copy.
  auto it = memo().find(token);
  if (it == memo().end()) it = memo().insert(token, facts);
  facts = *it;
  recent.Add(facts);
  return facts;
}

}  // namespace

QString sharedToken(const QString& Token) {
  return factsOf(Token).Token;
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
  ++memoGeneration;
}

namespace {

// One collator per thread (a collator is not to be shared between threads):
// the listing, the sub-item task and the GUI thread each sort names.
const QCollator& nameCollator() {
  thread_local const QCollator collator = [] {
    QLocale locale = QLocale::system();
    // The "C" locale compares code points: upper case before lower case and
    // numbers digit by digit. Nobody reads names that way.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator c(locale);
    c.setNumericMode(true);
    c.setCaseSensitivity(Qt::CaseInsensitive);
    c.setIgnorePunctuation(false);
    return c;
  }();
  return collator;
}

}  // namespace

QString withoutAccents(const QString& Name) {
  const bool ascii =
      std::all_of(Name.begin(), Name.end(), [](QChar c) { return c.unicode() < 0x80; });
  if (ascii) return Name;
  // Decomposed, an accented letter is its base letter followed by marks.
  QString decomposed = Name.normalized(QString::NormalizationForm_D);
  decomposed.removeIf([](QChar c) { return c.category() == QChar::Mark_NonSpacing; });
  return decomposed;
}

QCollatorSortKey nameSortKey(const QString& Name) {
  return nameCollator().sortKey(withoutAccents(Name));
}

int compareNames(const QString& A, const QString& B) {
  return nameCollator().compare(withoutAccents(A), withoutAccents(B));
}

}  // namespace dizad::view
