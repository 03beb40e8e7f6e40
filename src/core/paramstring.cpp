/*
 * Reads and writes named values inside one line of settings text, plus name=value list lines.
 * ExtractParamValue and FindMatchingClose scan for a name followed by its opening delimiter,
 * counting nesting of that same pair only; StoreParamValue uses them to replace, append or delete
 * a value. TParamString's typed getters and setters turn integers and booleans into text and pass
 * everything through these two functions, with GetSubParam and SetSubParam applying them twice,
 * outer value first, then inner. The INI operations open a fresh TIniFile on each call, and only
 * when the file already exists.
 */
#include "core/paramstring.h"

#include "core/convert.h"
#include "core/inifile.h"
#include "core/virtualpath.h"
#include "toolkit/errors.h"

namespace dizad::core {

namespace {

QChar openOf(TParamDelimiter pair) {
  return pair == pdSquare ? QLatin1Char('[') : QLatin1Char('(');
}
QChar closeOf(TParamDelimiter pair) {
  return pair == pdSquare ? QLatin1Char(']') : QLatin1Char(')');
}

// The text handed to the scanner as Default for a missing boolean: true becomes "-1" here, while
// boolValueText writes a stored true as "1".
QString boolDefaultText(bool value) {
  return value ? QStringLiteral("-1") : QStringLiteral("0");
}
QString boolValueText(bool value) {
  return value ? QStringLiteral("1") : QStringLiteral("0");
}

// The file behind an INI operation's path, or empty when there is none.
QString existingIniFile(const QString& Path) {
  // An empty result is what each INI operation below tests in order to return false without
  // touching the record.
  return PathExists(Path, 2) ? ExpandVirtualPath(Path) : QString();
}

}  // namespace

QString ExtractParamValue(const QString& Source, const QString& Name, const QString& Default,
                          TParamDelimiter Pair) {
  const QChar open = openOf(Pair), close = closeOf(Pair);
  // The name and its opening delimiter are searched as one text, so "Top" also matches inside
  // "LeftTop(", and the first match anywhere wins.
  const qsizetype at = lowerAscii(Source).indexOf(lowerAscii(Name + open));
  if (at < 0) return Default;
  const qsizetype start = at + Name.size() + 1;
  qsizetype end = -1;
  int depth = 0;
  // Only the requested pair is counted: with round delimiters, square ones are plain characters,
  // so "Margins(Left[4] Top[4])" yields "Left[4] Top[4]".
  for (qsizetype i = start; i < Source.size(); ++i) {
    const QChar c = Source.at(i);
    if (c == open) {
      ++depth;
    } else if (c == close) {
      if (depth == 0) {
        end = i;
        break;
      }
      --depth;
    }
  }
  // Unclosed: the last character of the text stands in for the closing one.
  if (end < 0) end = Source.size() - 1;
  // Example: "Path()" gives start 5 and end 5, an empty value, hence Default.
  const QString value = end > start ? Source.mid(start, end - start) : QString();
  if (value.isEmpty() || value == QLatin1String(" ")) return Default;
  return value;
}

qsizetype FindMatchingClose(const QString& S, qsizetype Start, TParamDelimiter Pair) {
  const QChar open = openOf(Pair), close = closeOf(Pair);
  int depth = 0;
  for (qsizetype i = Start; i < S.size(); ++i) {
    const QChar c = S.at(i);
    if (c == open) {
      ++depth;
    } else if (c == close) {
      // depth counts opening delimiters met from Start on, so the first closing one at depth 0
      // matches the delimiter just before Start.
      if (depth == 0) return i;
      --depth;
    }
  }
  return S.size() - 1;
}

QString StoreParamValue(QString S, const QString& Name, const QString& Value,
                        TParamDelimiter Pair) {
  const QChar open = openOf(Pair), close = closeOf(Pair);
  // These clean-ups apply to the whole text, not only to the parameter being written, so any write
  // also changes other values that contain "=" or ",,".
  S.replace(QLatin1String(",,"), QLatin1String(", "));
  S.remove(QLatin1Char('='));
  const qsizetype at = lowerAscii(S).indexOf(lowerAscii(Name + open));
  if (at >= 0) {
    const qsizetype start = at + Name.size() + 1;
    if (start >= S.size()) {
      // The text ends right after the opening delimiter: there is nothing to
      // replace, so the value and its closing delimiter are added.
      if (Value.isEmpty()) {
        // An empty Value cuts off the name and its delimiter: "A(1), Path(" becomes "A(1), ".
        S.truncate(at);
      } else {
        S += Value + close;
      }
      return S;
    }
    const qsizetype end = FindMatchingClose(S, start, Pair);
    if (!Value.isEmpty()) {
      // "Path(abc)" with Value "x": start 5, end 8, the three characters become "x". Without a
      // closing delimiter end is the last character, so "Path(abc" becomes "Path(xc", which reads
      // back as "x".
      S.replace(start, end - start, Value);
    } else {
      // Removes from the name through the closing delimiter: "A(1), Path(x)" becomes "A(1), ".
      S.remove(at, end - at + 1);
    }
  } else if (!Value.isEmpty()) {
    // "" becomes " Path(x)" and "A(1)" becomes "A(1), Path(x)".
    if (!S.isEmpty()) S += QLatin1Char(',');
    S += QLatin1Char(' ') + Name + open + Value + close;
  }
  return S;
}

bool TParamString::ParamExists(const QString& ParamID) const {
  // Unlike the readers, this compares letter case and always looks for "(", whatever delimiter the
  // parameter uses.
  return PS_STRING.contains(ParamID + QLatin1Char('('));
}

QString TParamString::GetParam(const QString& ParamID, const QString& Default,
                               TParamDelimiter Delimiter) const {
  return ExtractParamValue(PS_STRING, ParamID, Default, Delimiter);
}

qint32 TParamString::GetParam(const QString& ParamID, qint32 Default,
                              TParamDelimiter Delimiter) const {
  // Default passes through the scanner as decimal text, so a missing parameter and one holding
  // that text give strToInt the same input.
  return strToInt(ExtractParamValue(PS_STRING, ParamID, QString::number(Default), Delimiter));
}

bool TParamString::GetParam(const QString& ParamID, bool Default, TParamDelimiter Delimiter) const {
  return strToBool(ExtractParamValue(PS_STRING, ParamID, boolDefaultText(Default), Delimiter));
}

QString TParamString::GetSubParam(const QString& ParamID, const QString& SubParamID,
                                  const QString& Default, TParamDelimiter Delimiter,
                                  TParamDelimiter SubDelimiter) const {
  // Default is also the outer default, so when ParamID is missing the inner search runs over
  // Default's own text: Default "4" holds no "Left[" and gives "4" back.
  const QString outer = GetParam(ParamID, Default, Delimiter);
  return ExtractParamValue(outer, SubParamID, Default, SubDelimiter);
}

qint32 TParamString::GetSubParam(const QString& ParamID, const QString& SubParamID, qint32 Default,
                                 TParamDelimiter Delimiter, TParamDelimiter SubDelimiter) const {
  return strToInt(
      GetSubParam(ParamID, SubParamID, QString::number(Default), Delimiter, SubDelimiter));
}

bool TParamString::GetSubParam(const QString& ParamID, const QString& SubParamID, bool Default,
                               TParamDelimiter Delimiter, TParamDelimiter SubDelimiter) const {
  return strToBool(
      GetSubParam(ParamID, SubParamID, boolDefaultText(Default), Delimiter, SubDelimiter));
}

QString TParamString::SetParam(const QString& ParamID, const QString& ParamValue,
                               TParamDelimiter Delimiter) {
  PS_STRING = StoreParamValue(PS_STRING, ParamID, ParamValue, Delimiter);
  return PS_STRING;
}

QString TParamString::SetParam(const QString& ParamID, qint32 ParamValue,
                               TParamDelimiter Delimiter) {
  return SetParam(ParamID, QString::number(ParamValue), Delimiter);
}

QString TParamString::SetParam(const QString& ParamID, bool ParamValue, TParamDelimiter Delimiter) {
  return SetParam(ParamID, boolValueText(ParamValue), Delimiter);
}

QString TParamString::SetSubParam(const QString& ParamID, const QString& SubParamID,
                                  const QString& ParamValue, TParamDelimiter Delimiter,
                                  TParamDelimiter SubDelimiter) {
  const QString outer = ExtractParamValue(PS_STRING, ParamID, QString(), Delimiter);
  // For a missing Margins, outer is "" and this gives " Left[7]"; the blank is dropped below, then
  // SetParam appends "Margins(Left[7])".
  QString inner = StoreParamValue(outer, SubParamID, ParamValue, SubDelimiter);
  // A new inner list carries no leading blank: it sits right after "(". An
  // existing one is kept as it is: its last character may stand in for a
  // missing closing delimiter ("Top[12 " reads "12"), and trimming it away
  // would make the value read one character short.
  if (outer.isEmpty() && inner.startsWith(QLatin1Char(' '))) inner.remove(0, 1);
  // An inner list left empty deletes the outer parameter: "Margins(Left[4])" with Left set to ""
  // gives inner "", and SetParam removes Margins.
  return SetParam(ParamID, inner, Delimiter);
}

QString TParamString::SetSubParam(const QString& ParamID, const QString& SubParamID,
                                  qint32 ParamValue, TParamDelimiter Delimiter,
                                  TParamDelimiter SubDelimiter) {
  return SetSubParam(ParamID, SubParamID, QString::number(ParamValue), Delimiter, SubDelimiter);
}

QString TParamString::SetSubParam(const QString& ParamID, const QString& SubParamID,
                                  bool ParamValue, TParamDelimiter Delimiter,
                                  TParamDelimiter SubDelimiter) {
  return SetSubParam(ParamID, SubParamID, boolValueText(ParamValue), Delimiter, SubDelimiter);
}

bool TParamString::LoadFromIni(const QString& Path, const QString& Section, const QString& Ident,
                               const QString& Default) {
  const QString file = existingIniFile(Path);
  if (file.isEmpty()) return false;
  PS_STRING = TIniFile(file).ReadString(Section, Ident, Default);
  // A key present with exactly Default's text also gives false, as a missing key does.
  return PS_STRING != Default;
}

bool TParamString::SaveToIni(const QString& Path, const QString& Section, const QString& Ident) {
  const QString file = existingIniFile(Path);
  if (file.isEmpty()) return false;
  // If TIniFile refuses the write, the exception leaves this function and the record stays as it
  // was.
  TIniFile(file).WriteString(Section, Ident, PS_STRING);
  return true;
}

bool TParamString::SaveToIni(const QString& Path, const QString& Section, const QString& Ident,
                             const QString& ParamID, const QString& ParamValue) {
  const QString file = existingIniFile(Path);
  if (file.isEmpty()) return false;
  TIniFile ini(file);
  // The patch starts from the file's current text, not from the record, so whatever the record
  // held before is replaced.
  PS_STRING = ini.ReadString(Section, Ident, QString());
  // Always uses round delimiters. If the following write raises, the record already holds the
  // patched text.
  SetParam(ParamID, ParamValue, pdRound);
  ini.WriteString(Section, Ident, PS_STRING);
  return true;
}

bool TParamString::SaveToIni(const QString& Path, const QString& Section, const QString& Ident,
                             const QString& ParamID, qint32 ParamValue) {
  return SaveToIni(Path, Section, Ident, ParamID, QString::number(ParamValue));
}

bool TParamString::SaveToIni(const QString& Path, const QString& Section, const QString& Ident,
                             const QString& ParamID, bool ParamValue) {
  return SaveToIni(Path, Section, Ident, ParamID, boolValueText(ParamValue));
}

namespace {
// The index of the first line whose name is Name once both are lower-cased,
// or -1. Lower-casing (rather than a case-insensitive compare) is what
// SetListValue stores, so a name whose lower case differs in length ("İ"
// becomes "i" and a combining dot) still finds the line written for it.
qsizetype listIndex(const QStringList& List, const QString& Name) {
  const QString name = Name.toLower();
  for (qsizetype i = 0; i < List.size(); ++i) {
    // Lines without "=" never match; only the part before the first "=" is the name.
    const qsizetype eq = List.at(i).indexOf(QLatin1Char('='));
    if (eq >= 0 && List.at(i).left(eq).toLower() == name) return i;
  }
  return -1;
}
}  // namespace

QString GetListValue(const QStringList& List, const QString& Name, const QString& Default) {
  const qsizetype index = listIndex(List, Name);
  if (index < 0) return Default;
  const QString& line = List.at(index);
  return line.mid(line.indexOf(QLatin1Char('=')) + 1);
}

QString SetListValue(QStringList& List, const QString& Name, const QString& Value) {
  const QString name = Name.toLower();
  // The value is lower-cased too, so the list never keeps the caller's letter case, while Value is
  // still returned as given.
  const QString value = Value.toLower();
  const qsizetype index = listIndex(List, name);
  if (value.isEmpty()) {
    // An empty value removes only the first matching line; any later line with the same name stays
    // and is then the one found.
    if (index >= 0) List.removeAt(index);
  } else if (index >= 0) {
    List[index] = name + QLatin1Char('=') + value;
  } else {
    List.append(name + QLatin1Char('=') + value);
  }
  return Value;
}

}  // namespace dizad::core
