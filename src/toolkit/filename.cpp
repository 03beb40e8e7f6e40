/*
 * Converts between raw file-name bytes and QStrings without loss. Decoding takes fast paths for
 * ASCII and valid UTF-8; otherwise it decodes each valid run as UTF-8 and turns each rejected byte
 * into an escape character. Encoding reverses this, converting the runs between escapes to UTF-8
 * and writing each escape back as its one byte.
 */
#include "toolkit/filename.h"

#include "toolkit/glibholders.h"

namespace dizad::toolkit {

namespace {

// Example: byte 0xE9 decodes to U+DCE9 and encodes back to 0xE9.
constexpr char16_t EscapeBase = 0xDC00;  // U+DC80..U+DCFF carry the bytes 0x80..0xFF

bool isAscii(const char* bytes, qsizetype length) {
  for (qsizetype i = 0; i < length; ++i)
    if (static_cast<unsigned char>(bytes[i]) >= 0x80) return false;
  return true;
}

bool hasEscapes(const QString& name) {
  for (QChar c : name)
    if (c.unicode() >= 0xDC80 && c.unicode() <= 0xDCFF) return true;
  return false;
}

// Whether name[i] carries a byte that was not UTF-8. A low surrogate that
// follows a high one is a real character, not an escape.
bool isEscapedByte(const QString& name, qsizetype i) {
  const char16_t c = name.at(i).unicode();
  return c >= 0xDC80 && c <= 0xDCFF && !(i > 0 && name.at(i - 1).isHighSurrogate());
}

}  // namespace

QString DecodeFileName(const char* bytes, qsizetype length, bool* valid) {
  if (valid) *valid = true;
  if (isAscii(bytes, length)) return QString::fromLatin1(bytes, length);
  if (g_utf8_validate_len(bytes, length, nullptr)) return QString::fromUtf8(bytes, length);
  if (valid) *valid = false;
  // Decode valid runs as UTF-8, escape each byte that g_utf8_validate rejects.
  QString out;
  // Each input byte gives at most one UTF-16 unit, so length is enough.
  out.reserve(length);
  const char* p = bytes;
  const char* end = bytes + length;
  while (p < end) {
    const char* validEnd = nullptr;
    // validEnd stops at the first invalid byte; for "a\xFFb" this gives "a", U+DCFF, then "b".
    g_utf8_validate_len(p, end - p, &validEnd);
    out += QString::fromUtf8(p, validEnd - p);
    p = validEnd;
    if (p < end) {
      out += QChar(char16_t(EscapeBase + static_cast<unsigned char>(*p)));
      ++p;
    }
  }
  return out;
}

QByteArray EncodeFileName(const QString& name) {
  // A paired low surrogate also passes hasEscapes; the loop below then just copies it as text.
  if (!hasEscapes(name)) return name.toUtf8();
  QByteArray out;
  // One UTF-16 unit never needs more than three UTF-8 bytes.
  out.reserve(name.size() * 3);
  qsizetype runStart = 0;
  for (qsizetype i = 0; i < name.size(); ++i) {
    if (!isEscapedByte(name, i)) continue;
    out += QStringView(name).mid(runStart, i - runStart).toUtf8();
    out += static_cast<char>(name.at(i).unicode() - EscapeBase);
    runStart = i + 1;
  }
  out += QStringView(name).mid(runStart).toUtf8();
  return out;
}

QString PrintableFileName(const QString& Name) {
  QString out;
  out.reserve(Name.size());
  for (qsizetype i = 0; i < Name.size(); ++i) {
    const char16_t c = Name.at(i).unicode();
    const bool escapedByte = isEscapedByte(Name, i);
    // A newline becomes "\x0a" and an escaped 0xFF becomes "\xff", in lowercase hex.
    if (escapedByte || c < 0x20 || c == 0x7F) {
      const unsigned byte = escapedByte ? unsigned(c - EscapeBase) : unsigned(c);
      out += QStringLiteral("\\x%1").arg(byte, 2, 16, QLatin1Char('0'));
    } else {
      out += Name.at(i);
    }
  }
  return out;
}

QByteArray LocalPathBytes(const QString& path) {
  // An absolute path is encoded as is; a file URI's local bytes come from g_filename_from_uri, and
  // a failed conversion gives empty.
  if (path.startsWith(QLatin1Char('/'))) return EncodeFileName(path);
  if (!path.startsWith(QLatin1String("file://"), Qt::CaseInsensitive)) return {};
  const TGString local(g_filename_from_uri(path.toUtf8().constData(), nullptr, nullptr));
  return local ? QByteArray(local.get()) : QByteArray();
}

}  // namespace dizad::toolkit
