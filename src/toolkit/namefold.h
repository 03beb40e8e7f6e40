#pragma once
// Matching names as people type them: letter case and accents aside ("Zébra"
// is found by "zeb", "ZEB" and "zéb").
//
// A name is folded once (FoldName) and kept; a pure ASCII name folds to
// itself without a copy, so folding a folder of 100,000 plain names costs no
// allocation. TNameMatcher folds the typed text once and then tests folded
// names without allocating.
//
// Any thread; a matcher is immutable once made.

#include <QString>
#include <QStringView>

#include <vector>

namespace dizad::toolkit {

// The name without accents (compatibility decomposition, marks dropped) and
// in lower case. An ASCII name comes back shared, as it was (the matcher
// compares ASCII without regard to case).
QString FoldName(const QString& Name);
// The name folded onto the end of Out, as FoldName folds it (a pure ASCII
// name as it is). Allocates nothing but Out's growth once each character
// was seen.
void AppendFolded(QStringView Name, std::vector<char16_t>& Out);
// One character outside ASCII folded as FoldName folds it, kept per thread
// once made: names use few distinct characters, so matching letter by
// letter allocates nothing after the first sight of each.
const QString& FoldChar(char32_t C);

class TNameMatcher {
 public:
  explicit TNameMatcher(const QString& Text);
  // The typed text folded; empty text matches everything.
  const QString& Needle() const { return nmNeedle; }
  bool Empty() const { return nmNeedle.isEmpty(); }
  // Whether a name folded with FoldName contains the text.
  bool Matches(QStringView Folded) const;

 private:
  QString nmNeedle;
  // The needle is plain ASCII: names are compared byte-wise, folding ASCII
  // letters on the fly.
  bool nmAscii = true;
};

}  // namespace dizad::toolkit
