#pragma once
// A Windows program file built as bytes: a minimal PE image whose resource
// section holds a version resource with a product name. For tests of what
// the program reads from such files; nothing here runs it.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtEndian>

namespace dizad::test::pe {

inline void put16(QByteArray& b, qsizetype at, quint16 v) {
  qToLittleEndian(v, b.data() + at);
}
inline void put32(QByteArray& b, qsizetype at, quint32 v) {
  qToLittleEndian(v, b.data() + at);
}
inline void pad4(QByteArray& b) {
  while (b.size() % 4) b.append('\0');
}

inline QByteArray utf16z(const QString& text) {
  QByteArray b;
  for (QChar c : text) {
    b.append(char(c.unicode() & 0xFF));
    b.append(char(c.unicode() >> 8));
  }
  return b.append(2, '\0');
}

// One block of a version resource: header, key, padding, value, children.
inline QByteArray block(const QString& key, bool text, const QByteArray& value,
                        const QList<QByteArray>& children = {}) {
  QByteArray b(6, '\0');
  b += utf16z(key);
  pad4(b);
  b += value;
  for (const QByteArray& child : children) {
    pad4(b);
    b += child;
  }
  put16(b, 0, quint16(b.size()));
  put16(b, 2, quint16(text ? value.size() / 2 : value.size()));
  put16(b, 4, text ? 1 : 0);
  return b;
}

inline QByteArray stringEntry(const QString& key, const QString& value) {
  return block(key, true, utf16z(value));
}

inline QByteArray fixedInfo() {
  QByteArray f(52, '\0');
  const quint32 fields[13] = {0xFEEF04BD, 0x00010000, 0x00010002, 0x00030004, 0x00050006,
                              0x00070008, 0x0000003F, 0x000000FF, 0x00040004, 0x00000002,
                              0x00000007, 0x01D2A1B3, 0x12345678};
  for (int i = 0; i < 13; ++i) put32(f, i * 4, fields[i]);
  return f;
}

inline QByteArray stringTables() {
  return block(
      QStringLiteral("StringFileInfo"), true, {},
      {block(QStringLiteral("040904B0"), true, {},
             {stringEntry(QStringLiteral("ProductName"), QStringLiteral("Dizad Test")),
              stringEntry(QStringLiteral("FileDescription"), QStringLiteral("Probe")),
              stringEntry(QStringLiteral("Comments"), QString())}),
       // Writers often store the table name in lower case.
       block(QStringLiteral("040704b0"), true, {},
             {stringEntry(QStringLiteral("ProductName"), QString::fromUtf8("Dizad Prüfling"))})});
}

inline QByteArray translations() {
  QByteArray t(8, '\0');
  put16(t, 0, 0x0409);
  put16(t, 2, 1200);
  put16(t, 4, 0x0407);
  put16(t, 6, 1200);
  return block(QStringLiteral("VarFileInfo"), true, {},
               {block(QStringLiteral("Translation"), false, t)});
}

inline QByteArray versionResource(bool withTranslations = true) {
  QList<QByteArray> children{stringTables()};
  if (withTranslations) children.append(translations());
  return block(QStringLiteral("VS_VERSION_INFO"), false, fixedInfo(), children);
}

// Layout of the PE files built below.
constexpr int PeAt = 0x40;
constexpr int OptionalAt = PeAt + 24;
constexpr int RsrcAt = 0x200;  // file offset of the .rsrc section, virtual address 0x1000
constexpr int RsrcRva = 0x1000;
constexpr int TypeDirAt = RsrcAt + 0x18;
constexpr int NameDirAt = RsrcAt + 0x30;
constexpr int DataEntryAt = RsrcAt + 0x48;
constexpr int VersionAt = RsrcAt + 0x58;

inline int sectionTableAt(bool pe32plus) {
  return OptionalAt + (pe32plus ? 240 : 224);
}

// A minimal PE image with one .rsrc section whose resource tree holds the
// given data as RT_VERSION, id 1, language 0x0409.
inline QByteArray peFile(const QByteArray& resource, bool pe32plus = false) {
  const int rawSize = int((0x58 + resource.size() + 0x1FF) & ~0x1FF);
  QByteArray f(RsrcAt + rawSize, '\0');
  f[0] = 'M';
  f[1] = 'Z';
  put32(f, 0x3C, PeAt);
  f.replace(PeAt, 4, QByteArrayLiteral("PE\0\0"));
  put16(f, PeAt + 4, pe32plus ? 0x8664 : 0x014C);
  put16(f, PeAt + 6, 1);
  put16(f, PeAt + 20, pe32plus ? 240 : 224);
  put16(f, PeAt + 22, 0x0102);
  put16(f, OptionalAt, pe32plus ? 0x20B : 0x10B);
  const int directories = OptionalAt + (pe32plus ? 112 : 96);
  put32(f, OptionalAt + (pe32plus ? 108 : 92), 16);
  put32(f, directories + 2 * 8, RsrcRva);
  put32(f, directories + 2 * 8 + 4, quint32(0x58 + resource.size()));

  const int section = sectionTableAt(pe32plus);
  f.replace(section, 5, QByteArrayLiteral(".rsrc"));
  put32(f, section + 8, quint32(0x58 + resource.size()));
  put32(f, section + 12, RsrcRva);
  put32(f, section + 16, quint32(rawSize));
  put32(f, section + 20, RsrcAt);
  put32(f, section + 36, 0x40000040);

  // Root, type and name directories with one id entry each, then the data entry.
  put16(f, RsrcAt + 14, 1);
  put32(f, RsrcAt + 16, 16);  // RT_VERSION
  put32(f, RsrcAt + 20, 0x80000000 | 0x18);
  put16(f, TypeDirAt + 14, 1);
  put32(f, TypeDirAt + 16, 1);
  put32(f, TypeDirAt + 20, 0x80000000 | 0x30);
  put16(f, NameDirAt + 14, 1);
  put32(f, NameDirAt + 16, 0x0409);
  put32(f, NameDirAt + 20, 0x48);
  put32(f, DataEntryAt, RsrcRva + 0x58);
  put32(f, DataEntryAt + 4, quint32(resource.size()));
  f.replace(VersionAt, resource.size(), resource);
  return f;
}

}  // namespace dizad::test::pe
