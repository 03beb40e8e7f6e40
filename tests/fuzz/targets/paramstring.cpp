// Parameter strings, "Path(back.png) Margins(Left[4] Top[4])": the forgiving
// scanner reads anything without reading outside the text, and a value that
// was set reads back.
//
// Input: one option byte (bit 0: square brackets for the parameter, bit 1:
// square brackets for the inner parameter), then lines: the text, a parameter
// name, a value, an inner parameter name. Missing lines are empty.

#include "fuzzsupport.h"

#include "core/paramstring.h"
#include "toolkit/errors.h"

#include <QStringList>

using namespace dizad::core;
using dizad::toolkit::EConvertError;

namespace {

const QString kDefault = QStringLiteral("<default>");

// Names and values the settings actually use: names hold no delimiter,
// separator, white space or "="; values hold no delimiter and are more than
// a blank.
bool plainName(const QString& name) {
  if (name.isEmpty()) return false;
  for (QChar c : name)
    if (c.isSpace() || QStringLiteral("()[]=,").contains(c)) return false;
  return true;
}
// Every delimiter is closed by its own kind, properly nested. In an unclosed
// text the last character stands in for the closing one, so a sub-parameter
// written into a value that runs to the end of the text does not read back
// whole; and where the kinds cross ("A(B[1)2]") each kind is matched on its
// own, so a value may hold half of the other kind's pair and writing it moves
// where the outer value ends. Both are the stored format's rule, not a fault.
bool balanced(const QString& text) {
  QString open;
  for (QChar c : text) {
    if (c == QLatin1Char('(') || c == QLatin1Char('[')) {
      open += c;
    } else if (c == QLatin1Char(')') || c == QLatin1Char(']')) {
      const QChar want = c == QLatin1Char(')') ? QLatin1Char('(') : QLatin1Char('[');
      if (open.isEmpty() || open.back() != want) return false;
      open.chop(1);
    }
  }
  return open.isEmpty();
}
bool plainValue(const QString& value) {
  if (value.isEmpty() || value == QLatin1String(" ")) return false;
  for (QChar c : value)
    if (QStringLiteral("()[]").contains(c)) return false;
  return true;
}

QString show(const QString& text) {
  return QLatin1Char('"') + text + QLatin1Char('"');
}

// Every read of arbitrary text: a value comes from the text (or is the
// default), typed reads raise only conversion errors, nothing changes.
void readAnything(const QString& text, const QString& name, const QString& sub,
                  TParamDelimiter pair, TParamDelimiter subPair) {
  const TParamString p{text};
  const QString value = p.GetParam(name, kDefault, pair);
  FUZZ_EXPECT(value == kDefault || text.contains(value), show(text) + show(value));
  const QString inner = p.GetSubParam(name, sub, kDefault, pair, subPair);
  FUZZ_EXPECT(inner == kDefault || text.contains(inner) || kDefault.contains(inner),
              show(text) + show(inner));
  try {
    (void)p.GetParam(name, qint32(7), pair);
  } catch (const EConvertError&) {
  }
  try {
    (void)p.GetParam(name, true, pair);
  } catch (const EConvertError&) {
  }
  try {
    (void)p.GetSubParam(name, sub, qint32(7), pair, subPair);
  } catch (const EConvertError&) {
  }
  (void)p.ParamExists(name);
  FUZZ_EXPECT(p.PS_STRING == text, show(p.PS_STRING));
  for (const qsizetype start :
       {qsizetype(0), qsizetype(1), text.size() / 2, text.size() - 1, text.size()}) {
    if (start < 0) continue;
    const qsizetype close = FindMatchingClose(text, start, pair);
    FUZZ_EXPECT(close >= -1 && close < qMax<qsizetype>(text.size(), 1), show(text));
  }
}

// The settings conversions agree with each other and with their inverses.
void convertAnything(const QString& text, qint32 number) {
  qint32 value = 0;
  const bool isInt = tryStrToInt(text, value);
  bool thrown = false;
  try {
    FUZZ_EXPECT(strToInt(text) == value, show(text));
  } catch (const EConvertError&) {
    thrown = true;
  }
  FUZZ_EXPECT(thrown == !isInt, show(text));
  if (isInt) {
    bool b = false;
    FUZZ_EXPECT(tryStrToBool(text, b) && b == (value != 0), show(text));
    FUZZ_EXPECT(strToInt(QString::number(value)) == value, show(text));
  }
  bool b = false;
  (void)tryStrToBool(text, b);

  FUZZ_EXPECT(strToInt(QString::number(number)) == number, QString::number(number));
  FUZZ_EXPECT(strToInt(QStringLiteral("$") + QString::number(quint32(number), 16)) == number,
              QString::number(number));
  FUZZ_EXPECT(
      strToInt(QStringLiteral("0x") + QString::number(quint32(number), 16).toUpper()) == number,
      QString::number(number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  dizad::fuzz::TInput input(data, size);
  const quint8 options = input.TakeByte();
  const TParamDelimiter pair = options & 1 ? pdSquare : pdRound;
  const TParamDelimiter subPair = options & 2 ? pdSquare : pdRound;
  const QString text = QString::fromUtf8(input.TakeLine());
  const QString name = QString::fromUtf8(input.TakeLine());
  const QString value = QString::fromUtf8(input.TakeLine());
  const QString sub = QString::fromUtf8(input.TakeLine());
  const qint32 number = qint32(dizad::fuzz::stableHash(value.toUtf8()));

  readAnything(text, name, sub, pair, subPair);
  convertAnything(value, number);

  // Deleting never fails, whatever the names.
  TParamString deleted{text};
  deleted.SetParam(name, QString(), pair);
  deleted.SetSubParam(name, sub, QString(), pair, subPair);

  if (plainName(name) && plainValue(value)) {
    TParamString p{text};
    p.SetParam(name, value, pair);
    FUZZ_EXPECT(p.GetParam(name, kDefault, pair) == value, show(text) + show(p.PS_STRING));

    TParamString n{text};
    n.SetParam(name, number, pair);
    FUZZ_EXPECT(n.GetParam(name, qint32(number ^ 1), pair) == number,
                show(text) + show(n.PS_STRING));

    TParamString b{text};
    b.SetParam(name, bool(number & 1), pair);
    FUZZ_EXPECT(b.GetParam(name, !(number & 1), pair) == bool(number & 1),
                show(text) + show(b.PS_STRING));

    if (plainName(sub) && balanced(text)) {
      TParamString s{text};
      s.SetSubParam(name, sub, value, pair, subPair);
      FUZZ_EXPECT(s.GetSubParam(name, sub, kDefault, pair, subPair) == value,
                  show(text) + show(s.PS_STRING));
    }

    QStringList list = text.split(QLatin1Char(','));
    FUZZ_EXPECT(SetListValue(list, name, value) == value, show(value));
    FUZZ_EXPECT(GetListValue(list, name, kDefault) == value.toLower(),
                show(text) + show(list.join(QLatin1Char('|'))));
  }
  return 0;
}
