/*
 * Parses settings text into 32-bit integers and booleans. The throwing wrappers turn a failed
 * parse into EConvertError. lowerAscii lowers ASCII letters one code unit at a time. tryStrToInt
 * reads blanks, a sign, an optional hex prefix and digits by hand. tryStrToBool tries the two
 * words first, then tryStrToInt, then a C-locale double.
 */
#include "core/convert.h"

#include "toolkit/errors.h"

#include <QLocale>

namespace dizad::core {

namespace {

// Returns the digit's value, or -1 for anything that is not an ASCII hex digit.
int hexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

}  // namespace

// Each QChar is replaced in place, so the result is as long as the input.
QString lowerAscii(const QString& s) {
  QString r = s;
  for (QChar& c : r) {
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + 32);
  }
  return r;
}

// Only leading blanks are skipped. Trailing blanks or any other character fail the parse, and so
// does text holding nothing after the sign or prefix.
bool tryStrToInt(const QString& text, qint32& value) {
  qsizetype i = 0;
  const qsizetype n = text.size();
  while (i < n && (text.at(i) == QLatin1Char(' ') || text.at(i) == QLatin1Char('\t'))) ++i;
  bool negative = false;
  if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
    negative = text.at(i) == QLatin1Char('-');
    ++i;
  }
  bool hex = false;
  if (i < n && text.at(i) == QLatin1Char('$')) {
    hex = true;
    i += 1;
  } else if (i + 1 < n && text.at(i) == QLatin1Char('0') &&
             (text.at(i + 1) == QLatin1Char('x') || text.at(i + 1) == QLatin1Char('X'))) {
    hex = true;
    i += 2;
  }
  if (i >= n) return false;
  // Leading zero digits are not counted, so "$0000000FF" is accepted while nine significant digits
  // fail. Negation wraps the pattern: "-$1" gives all bits set, that is -1, and "$80000000" gives
  // the lowest int.
  if (hex) {
    quint32 bits = 0;
    int significant = 0;
    for (; i < n; ++i) {
      const int d = hexDigit(text.at(i));
      if (d < 0) return false;
      if (bits != 0 || d != 0) ++significant;
      if (significant > 8) return false;
      bits = (bits << 4) | quint32(d);
    }
    value = qint32(negative ? 0u - bits : bits);
    return true;
  }
  // The 64-bit running value is cut off above 2^31, which only a negative number may reach. So
  // "-2147483648" parses, while "2147483648" fails at the check below.
  qint64 magnitude = 0;
  for (; i < n; ++i) {
    const char16_t u = text.at(i).unicode();
    if (u < u'0' || u > u'9') return false;
    magnitude = magnitude * 10 + (u - u'0');
    if (magnitude > qint64(1) << 31) return false;
  }
  if (!negative && magnitude > 0x7FFFFFFF) return false;
  value = qint32(negative ? -magnitude : magnitude);
  return true;
}

qint32 strToInt(const QString& text) {
  qint32 value = 0;
  if (!tryStrToInt(text, value))
    throw toolkit::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
  return value;
}

// The words are compared untrimmed, so " true" falls through to the numeric forms and fails.
// "0x10" is true, and "0.5" is true through the double parse.
bool tryStrToBool(const QString& text, bool& value) {
  if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
    value = true;
    return true;
  }
  if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
    value = false;
    return true;
  }
  qint32 number = 0;
  if (tryStrToInt(text, number)) {
    value = number != 0;
    return true;
  }
  bool ok = false;
  const double real = QLocale::c().toDouble(text.trimmed(), &ok);
  if (!ok) return false;
  value = real != 0.0;
  return true;
}

bool strToBool(const QString& text) {
  bool value = false;
  if (!tryStrToBool(text, value))
    throw toolkit::EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
  return value;
}

}  // namespace dizad::core
