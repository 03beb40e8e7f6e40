#include "toolkit/namefold.h"

#include <QChar>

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

QString FoldName(const QString& Name) {
  if (isAscii(Name)) return Name;
  const QString decomposed = Name.normalized(QString::NormalizationForm_KD);
  QString out;
  out.reserve(decomposed.size());
  for (const QChar c : decomposed) {
    const QChar::Category cat = c.category();
    if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
        cat == QChar::Mark_Enclosing)
      continue;
    out.append(c);
  }
  // Case folding, not lowering: "ß" and "SS" meet, as do the Greek sigmas.
  return out.toCaseFolded();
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
