#include "view/viewtypes.h"

#include "view/explorer.h"

#include <unicode/ucol.h>
#include <QHash>
#include <QLocale>
#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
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
// the listing, the sub-item task and the GUI thread each sort names. ICU
// directly, not through QCollator: with each key made once into a shared
// buffer, a folder of 100,000 names sorts in about 60 % of the time.
class TNameCollator {
 public:
  TNameCollator() {
    QLocale locale = QLocale::system();
    // The "C" locale compares code points: upper case before lower case and
    // numbers digit by digit. Nobody reads names that way.
    if (locale.language() == QLocale::C) locale = QLocale(QLocale::English, QLocale::UnitedStates);
    UErrorCode status = U_ZERO_ERROR;
    ncCollator = ucol_open(
        locale.bcp47Name().replace(QLatin1Char('-'), QLatin1Char('_')).toLatin1().constData(),
        &status);
    if (U_FAILURE(status) || !ncCollator) {
      status = U_ZERO_ERROR;
      ncCollator = ucol_open("", &status);  // the neutral rules
      if (U_FAILURE(status)) ncCollator = nullptr;
    }
    if (!ncCollator) return;
    // Letter case aside (accents are taken off before: withoutAccents),
    // numbers by value, punctuation counted.
    ucol_setAttribute(ncCollator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(ncCollator, UCOL_STRENGTH, UCOL_SECONDARY, &status);
    ucol_setAttribute(ncCollator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
    ucol_setAttribute(ncCollator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
  }
  ~TNameCollator() {
    if (ncCollator) ucol_close(ncCollator);
  }
  TNameCollator(const TNameCollator&) = delete;
  TNameCollator& operator=(const TNameCollator&) = delete;

  const UCollator* Get() const { return ncCollator; }

 private:
  UCollator* ncCollator = nullptr;
};

const UCollator* nameCollator() {
  thread_local const TNameCollator collator;
  return collator.Get();
}

const UChar* utf16(const QString& Text) {
  return reinterpret_cast<const UChar*>(Text.utf16());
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

void TNameSortKeys::Reserve(size_t Count) {
  nkEnds.reserve(Count);
  nkBytes.reserve(Count * 24);
}

void TNameSortKeys::Add(const QString& Name) {
  const QString text = withoutAccents(Name);
  const UCollator* collator = nameCollator();
  const size_t start = nkBytes.size();
  if (!collator) {
    // Without ICU's rules: case folded, code point order (big-endian units).
    for (QChar c : text.toCaseFolded()) {
      nkBytes.push_back(static_cast<unsigned char>(c.unicode() >> 8));
      nkBytes.push_back(static_cast<unsigned char>(c.unicode() & 0xFF));
    }
    nkEnds.push_back(nkBytes.size());
    return;
  }
  // Most keys fit a small buffer; a longer one is made again at its size.
  std::array<uint8_t, 512> buffer;
  const int32_t length = ucol_getSortKey(collator, utf16(text), int32_t(text.size()), buffer.data(),
                                         int32_t(buffer.size()));
  if (length > 0 && size_t(length) <= buffer.size()) {
    nkBytes.insert(nkBytes.end(), buffer.begin(), buffer.begin() + length);
  } else if (length > 0) {
    nkBytes.resize(start + size_t(length));
    ucol_getSortKey(collator, utf16(text), int32_t(text.size()), nkBytes.data() + start, length);
  }
  nkEnds.push_back(nkBytes.size());
}

bool TNameSortKeys::Less(size_t A, size_t B) const {
  const size_t aStart = A == 0 ? 0 : nkEnds[A - 1];
  const size_t bStart = B == 0 ? 0 : nkEnds[B - 1];
  const size_t aLength = nkEnds[A] - aStart;
  const size_t bLength = nkEnds[B] - bStart;
  const int order =
      std::memcmp(nkBytes.data() + aStart, nkBytes.data() + bStart, std::min(aLength, bLength));
  return order != 0 ? order < 0 : aLength < bLength;
}

int compareNames(const QString& A, const QString& B) {
  const QString a = withoutAccents(A);
  const QString b = withoutAccents(B);
  if (const UCollator* collator = nameCollator())
    return int(ucol_strcoll(collator, utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size())));
  return a.compare(b, Qt::CaseInsensitive);
}

}  // namespace dizad::view
