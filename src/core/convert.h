#pragma once
// The conversions every settings reader shares: settings integers and
// booleans, and the ASCII-only lowering that keeps text positions. The INI
// file, parameter strings and virtual paths all read their texts through
// these. Any thread.

#include <QString>
#include <QtGlobal>

namespace dizad::core {

// Lowers only "A" to "Z", so positions in the result match the original's.
QString lowerAscii(const QString& s);

// The settings conversions. Integers: optional leading blanks, optional sign,
// decimal digits, or "$" / "0x" and up to eight hex digits taken as a 32-bit
// pattern ("$FFFFFFFF" is -1). Booleans: "True" / "False" in any letter case,
// or a number (0 is false, anything else true). The throwing forms raise
// EConvertError "'<text>' is not a valid integer value" / "... boolean value".
bool tryStrToInt(const QString& text, qint32& value);
qint32 strToInt(const QString& text);
bool tryStrToBool(const QString& text, bool& value);
bool strToBool(const QString& text);

}  // namespace dizad::core
