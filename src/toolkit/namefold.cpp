#include "toolkit/namefold.h"

#include <QChar>
#include <QHash>

namespace dizad::toolkit {

namespace {

inline char16_t lowerAscii(char16_t c) {
  return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c;
}

bool isAscii(QStringView Text) {
  for (const QChar c : Text)
    if (c.unicode() >= 0x80) return false;
  return true;
}

}  // namespace

const QString& FoldChar(char32_t C) {
  thread_local QHash<char32_t, QString> cache;
  auto it = cache.constFind(C);
  if (it != cache.constEnd()) return *it;
  const QString decomposed = QString::fromUcs4(&C, 1).normalized(QString::NormalizationForm_KD);
  QString out;
  for (const QChar ch : decomposed) {
    const QChar::Category cat = ch.category();
    if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
        cat == QChar::Mark_Enclosing)
      continue;
    out.append(ch);
  }
  // Through the capitals: Qt folds one letter to one, but "ß" is "SS" in
  // capitals and so "ss"; final and medial sigma meet the same way.
  return *cache.insert(C, out.toUpper().toCaseFolded());
}

QString FoldName(const QString& Name) {
  if (isAscii(Name)) return Name;
  thread_local std::vector<char16_t> folded;
  folded.clear();
  AppendFolded(Name, folded);
  return QString(reinterpret_cast<const QChar*>(folded.data()), qsizetype(folded.size()));
}

void AppendFolded(QStringView Name, std::vector<char16_t>& Out) {
  const auto* data = reinterpret_cast<const char16_t*>(Name.data());
  const qsizetype n = Name.size();
  if (isAscii(Name)) {
    Out.insert(Out.end(), data, data + n);
    return;
  }
  for (qsizetype i = 0; i < n; ++i) {
    char32_t c = data[i];
    if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(data[i + 1])) {
      c = QChar::surrogateToUcs4(char16_t(c), data[i + 1]);
      ++i;
    }
    if (c < 0x80) {
      Out.push_back(lowerAscii(char16_t(c)));
    } else {
      const QString& folded = FoldChar(c);
      const auto* f = reinterpret_cast<const char16_t*>(folded.constData());
      Out.insert(Out.end(), f, f + folded.size());
    }
  }
}

TNameMatcher::TNameMatcher(const QString& Text) {
  nmNeedle = FoldName(Text);
  nmAscii = isAscii(nmNeedle);
  if (nmAscii) {
    for (QChar& c : nmNeedle) c = QChar(lowerAscii(c.unicode()));
  }
}

bool TNameMatcher::Matches(QStringView Folded) const {
  const qsizetype n = nmNeedle.size();
  if (n == 0) return true;
  const qsizetype m = Folded.size();
  if (n > m) return false;
  const char16_t* hay = reinterpret_cast<const char16_t*>(Folded.data());
  const char16_t* needle = reinterpret_cast<const char16_t*>(nmNeedle.constData());
  const char16_t first = needle[0];
  // Folded names are lower case except plain ASCII ones, which come as they
  // are: ASCII letters are lowered on the fly, everything else compares as is.
  for (qsizetype i = 0; i + n <= m; ++i) {
    if (lowerAscii(hay[i]) != first) continue;
    qsizetype k = 1;
    while (k < n && lowerAscii(hay[i + k]) == needle[k]) ++k;
    if (k == n) return true;
  }
  return false;
}

}  // namespace dizad::toolkit
