/*
 * Builds Portable Executable images in memory with the pe fixture helpers, writes them to a
 * temporary folder and checks what TVersionInfo reads from their version resource: the fixed
 * fields, the translation list, and string tables looked up by index, by language and code page,
 * or by table name. Files that are not PE, or that lack a version resource, must read as empty.
 * Indexed access outside the translation list throws EListError. Damaged, truncated and randomly
 * altered files must give whatever sound parts remain, without crashing. The static text helpers
 * StringToVersion, VersionToString and VersionLanguageName have their own tables.
 */
#include "pefile.h"
#include "testregistry.h"

#include "core/versioninfo.h"
#include "toolkit/errors.h"

#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

using namespace dizad::core;
using dizad::toolkit::EConvertError;
using dizad::toolkit::EListError;

namespace {

using namespace dizad::test::pe;

// File offset of the version block with this key.
int blockAt(const QByteArray& file, const QString& key) {
  // A version block starts with three 16-bit words (length, value length, type) before its UTF-16
  // key, so the block begins 6 bytes before the first occurrence of the key; -1 means the key is
  // absent.
  const int at = int(file.indexOf(utf16z(key)));
  return at < 0 ? -1 : at - 6;
}

// Calls everything; none of it may crash or read outside the buffer.
void exercise(const TVersionInfo& info) {
  (void)info.FileVersion();
  (void)info.ProductVersion();
  (void)info.FileFlags();
  (void)info.OS();
  (void)info.FileType();
  (void)info.FileSubType();
  (void)info.FileDate();
  (void)info.GetString(QStringLiteral("ProductName"), 0x0409, 1200);
  // The loop runs one past the last translation, so index TranslationCount must throw, and that is
  // the only index allowed to throw. The cap of 64 bounds the time spent on a damaged count.
  for (int i = 0; i <= std::min(info.TranslationCount(), 64); ++i) {
    try {
      (void)info.LanguageNames(i);
      (void)info.GetString(QStringLiteral("ProductName"), i);
      (void)info.GetString(QStringLiteral("FileDescription"), i);
    } catch (const EListError&) {
      QCOMPARE(i, info.TranslationCount());
    }
  }
}

// The empty state: every number is zero and every string empty. Strings reads translation 0, so it
// throws with index 0.
void expectNone(const TVersionInfo& info) {
  QVERIFY(!info.Valid());
  QCOMPARE(info.FileVersion(), 0ull);
  QCOMPARE(info.ProductVersion(), 0ull);
  QCOMPARE(info.FileFlags(), 0u);
  QCOMPARE(info.OS(), 0u);
  QCOMPARE(info.FileType(), 0u);
  QCOMPARE(info.FileSubType(), 0u);
  QCOMPARE(info.FileDate(), 0ull);
  QCOMPARE(info.TranslationCount(), 0);
  QCOMPARE(info.GetString(QStringLiteral("ProductName"), 0x0409, 1200), QString());
  QCOMPARE(info.GetString(QStringLiteral("ProductName"), QStringLiteral("040904B0")), QString());
  try {
    (void)info.Strings(QStringLiteral("ProductName"));
    QFAIL("no error");
  } catch (const EListError& e) {
    QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (0)"));
  }
}

}  // namespace

class TestVersionInfo : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  // A fixture that cannot be written makes every later check meaningless, so qFatal stops the
  // whole run; the folder lives as long as the test object.
  QString write(const QString& name, const QByteArray& bytes) {
    const QString path = FDir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
      qFatal("cannot write the fixture");
    return path;
  }

 private Q_SLOTS:
  void readsEveryField_data() {
    QTest::addColumn<bool>("pe32plus");
    QTest::newRow("PE32") << false;
    QTest::newRow("PE32+") << true;
  }
  // PE32 and PE32+ differ in their optional header layout, and both must lead to the same
  // resource.
  void readsEveryField() {
    QFETCH(bool, pe32plus);
    const TVersionInfo info(write(QStringLiteral("app.exe"), peFile(versionResource(), pe32plus)));
    QVERIFY(info.Valid());
    QCOMPARE(TVersionInfo::VersionToString(info.FileVersion()), QStringLiteral("1.2.3.4"));
    // Four 16-bit parts are packed from high to low: 0x0001000200030004 is 1.2.3.4.
    QCOMPARE(info.FileVersion(), 0x0001000200030004ull);
    QCOMPARE(info.ProductVersion(), 0x0005000600070008ull);
    QCOMPARE(info.FileFlags(), 0x3Fu);  // 0xFF masked by 0x3F
    QCOMPARE(info.OS(), 0x00040004u);
    QCOMPARE(info.FileType(), 2u);
    QCOMPARE(info.FileSubType(), 7u);
    QCOMPARE(info.FileDate(), 0x01D2A1B312345678ull);

    QCOMPARE(info.TranslationCount(), 2);
    // Each translation entry pairs a language ID with a code page, read by index.
    QCOMPARE(info.LanguageID(0), quint16(0x0409));
    QCOMPARE(info.CharsetID(0), quint16(1200));
    QCOMPARE(info.LanguageID(1), quint16(0x0407));
    QCOMPARE(info.CharsetID(1), quint16(1200));
    QCOMPARE(info.LanguageNames(0), QStringLiteral("English (United States)"));
    QCOMPARE(info.LanguageNames(1), QStringLiteral("German (Germany)"));

    QCOMPARE(info.Strings(QStringLiteral("ProductName")), QStringLiteral("Dizad Test"));
    QCOMPARE(info.GetString(QStringLiteral("ProductName"), 0), QStringLiteral("Dizad Test"));
    QCOMPARE(info.GetString(QStringLiteral("ProductName"), 1), QString::fromUtf8("Dizad Prüfling"));
    QCOMPARE(info.GetString(QStringLiteral("FileDescription"), 0x0409, 1200),
             QStringLiteral("Probe"));
    // A table name is the language and the code page as four hex digits each: 0x0409 and 1200 =
    // 0x04B0 give "040904B0".
    QCOMPARE(info.GetString(QStringLiteral("FileDescription"), QStringLiteral("040904B0")),
             QStringLiteral("Probe"));
    // Table names and keys ignore letter case, as on the platform of origin.
    QCOMPARE(info.GetString(QStringLiteral("productname"), QStringLiteral("040904b0")),
             QStringLiteral("Dizad Test"));
    QCOMPARE(info.GetString(QStringLiteral("ProductName"), 0x0407, 1200),
             QString::fromUtf8("Dizad Prüfling"));
    QCOMPARE(info.GetString(QStringLiteral("Comments"), 0), QString());
    QCOMPARE(info.GetString(QStringLiteral("FileDescription"), 1), QString());  // not in that table
    // A language and code page pair with no table gives an empty string, not an error.
    QCOMPARE(info.GetString(QStringLiteral("ProductName"), 0x0419, 1251), QString());
    QCOMPARE(info.GetString(QStringLiteral("ProductName"), QString()), QString());
  }

  void indexOutOfBounds_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("past the end") << 2;
    QTest::newRow("negative") << -1;
  }
  // The message carries the index exactly as passed, including -1.
  void indexOutOfBounds() {
    QFETCH(int, index);
    const TVersionInfo info(write(QStringLiteral("app.exe"), peFile(versionResource())));
    const QString expected = QStringLiteral("List index out of bounds (%1)").arg(index);
    // Each of the four indexed accessors must throw on its own.
    const std::function<void()> calls[] = {
        [&] { (void)info.LanguageID(index); },
        [&] { (void)info.CharsetID(index); },
        [&] { (void)info.LanguageNames(index); },
        [&] { (void)info.GetString(QStringLiteral("ProductName"), index); },
    };
    for (const auto& call : calls) {
      try {
        call();
        QFAIL("no error");
      } catch (const EListError& e) {
        QCOMPARE(e.Message(), expected);
      }
    }
  }

  // Without a translation table the indexed forms fail; named tables still answer.
  void resourceWithoutTranslations() {
    // versionResource(false) builds the resource without its translation block, while the fixed
    // information and the string table remain.
    const TVersionInfo info(write(QStringLiteral("app.exe"), peFile(versionResource(false))));
    QVERIFY(info.Valid());
    QCOMPARE(info.FileVersion(), 0x0001000200030004ull);
    QCOMPARE(info.TranslationCount(), 0);
    QCOMPARE(info.GetString(QStringLiteral("ProductName"), 0x0409, 1200),
             QStringLiteral("Dizad Test"));
    try {
      (void)info.Strings(QStringLiteral("ProductName"));
      QFAIL("no error");
    } catch (const EListError& e) {
      QCOMPARE(e.Message(), QStringLiteral("List index out of bounds (0)"));
    }
  }

  void filesWithoutVersionResource_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("empty") << QStringLiteral("empty");
    QTest::newRow("text") << QStringLiteral("text");
    QTest::newRow("ELF program") << QStringLiteral("elf");
    QTest::newRow("directory") << QStringLiteral("directory");
    QTest::newRow("FIFO") << QStringLiteral("fifo");
    QTest::newRow("PE without resources") << QStringLiteral("noresources");
    QTest::newRow("PE with other resources") << QStringLiteral("icononly");
    QTest::newRow("not a version block") << QStringLiteral("notversion");
  }
  void filesWithoutVersionResource() {
    QFETCH(QString, kind);
    QString path = FDir.filePath(kind);
    if (kind == QLatin1String("empty")) {
      write(kind, {});
    } else if (kind == QLatin1String("text")) {
      write(kind, "MZ is how this text starts, and nothing more.\n");
    } else if (kind == QLatin1String("elf")) {
      // The running test program serves as an executable that is not PE.
      path = QCoreApplication::applicationFilePath();
    } else if (kind == QLatin1String("directory")) {
      path = FDir.path();
    } else if (kind == QLatin1String("fifo")) {
      // Opening a FIFO for reading would wait for a writer.
      QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == QLatin1String("noresources")) {
      QByteArray f = peFile(versionResource());
      // In the PE32 optional header the data directories begin at 96, and directory 2 (resources)
      // sits 16 bytes further in, as an RVA followed by a size; both are zeroed.
      put32(f, OptionalAt + 96 + 16, 0);
      put32(f, OptionalAt + 96 + 20, 0);
      write(kind, f);
    } else if (kind == QLatin1String("icononly")) {
      QByteArray f = peFile(versionResource());
      // The first root entry follows the 16-byte directory header, so changing its ID leaves no
      // version type in the tree.
      put32(f, RsrcAt + 16, 3);  // RT_ICON
      write(kind, f);
    } else if (kind == QLatin1String("notversion")) {
      // The resource holds a well-formed block whose key is not the version key.
      write(kind, peFile(block(QStringLiteral("SOMETHING_ELSE"), false, fixedInfo())));
    }
    const TVersionInfo info(path);
    expectNone(info);
  }

  // Damaged files: every offset and size is checked, so each gives no
  // version information (or the part that is still sound) and nothing crashes.
  void corruptedFiles_data() {
    QTest::addColumn<QString>("field");
    QTest::addColumn<int>("width");
    QTest::addColumn<quint32>("value");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("translations");  // -1: whatever is left
    QTest::addColumn<QString>("product");   // ProductName of 040904B0; null: whatever is left
    QTest::addColumn<bool>("fixed");        // the fixed information is still read
    // The section table offset in the PE32 layout is used by the section rows below.
    const int section = sectionTableAt(false);
    // fixed defaults to -1, meaning the fixed fields survive exactly when the file stays valid.
    // translations 0 and a null product are the defaults for the lookups.
    auto row = [](const char* name, const QString& field, int width, quint32 value, bool valid,
                  int translations = 0, const QString& product = QString(), int fixed = -1) {
      QTest::newRow(name) << field << width << value << valid << translations << product
                          << (fixed < 0 ? valid : fixed == 1);
    };
    const QString product = QStringLiteral("Dizad Test");
    // none is empty but not null, so its rows require ProductName to read as empty; a null product
    // skips that check.
    const QString none = QStringLiteral("");
    auto at = [](int offset) { return QString::number(offset); };
    row("no MZ", at(0), 2, 0, false);
    row("PE header past the end", at(0x3C), 4, 0x7FFFFFF0, false);
    row("PE header at 4 GB", at(0x3C), 4, 0xFFFFFFFF, false);
    row("PE header inside the DOS header", at(0x3C), 4, 4, false);
    row("no PE signature", at(PeAt), 4, 0, false);
    row("unknown optional header", at(OptionalAt), 2, 0x999, false);
    row("optional header too small", at(PeAt + 20), 2, 64, false);
    row("optional header past the end", at(PeAt + 20), 2, 0xFFFF, false);
    row("too few data directories", at(OptionalAt + 92), 4, 2, false);
    row("resource RVA outside the sections", at(OptionalAt + 112), 4, 0x7FFF0000, false);
    row("no sections", at(PeAt + 6), 2, 0, false);
    row("65535 sections", at(PeAt + 6), 2, 0xFFFF, false);
    row("section data past the end", at(section + 20), 4, 0x10000000, false);
    row("section data at 4 GB", at(section + 20), 4, 0xFFFFFFF0, false);
    row("section moved", at(section + 12), 4, 0x2000, false);
    // A section size that wraps around does not stop the resource from being read in full.
    row("section size wraps", at(section + 16), 4, 0xFFFFFFFF, true, 2, product);
    row("65535 named root entries", at(RsrcAt + 12), 2, 0xFFFF, false);
    row("65535 root entries", at(RsrcAt + 14), 2, 0xFFFF, false);
    row("type entry is a leaf", at(RsrcAt + 20), 4, 0x18, false);
    row("type entry loops to the root", at(RsrcAt + 20), 4, 0x80000000, false);
    row("name entry loops to itself", at(TypeDirAt + 20), 4, 0x80000018, false);
    row("name entry is a leaf", at(TypeDirAt + 20), 4, 0x48, false);
    row("language entry is a directory", at(NameDirAt + 20), 4, 0x80000000, false);
    row("language entry past the section", at(NameDirAt + 20), 4, 0x7FFFFFF0, false);
    row("language entry at 4 GB", at(NameDirAt + 20), 4, 0x7FFFFFFF, false);
    row("data RVA past the end", at(DataEntryAt), 4, 0xFFFFFFF0, false);
    row("data size too big", at(DataEntryAt + 4), 4, 0xFFFFFFFF, false);
    row("data size too small", at(DataEntryAt + 4), 4, 4, false);
    row("root length 0", at(VersionAt), 2, 0, false);
    row("root length cuts the key", at(VersionAt), 2, 20, false);
    // An oversized root length is limited to the data actually present, and everything still
    // reads.
    row("root length too big", at(VersionAt), 2, 0xFFFF, true, 2, product);
    row("root key damaged", at(VersionAt + 6), 2, 'X', false);
    row("fixed info signature wrong", at(VersionAt + 40), 4, 0, true, 2, product, 0);
    // A value length of 8 is too short for the fixed information, so those fields read as zero
    // while the rest stays readable.
    row("fixed info too short", at(VersionAt + 2), 2, 8, true, -1, {}, 0);
    row("fixed info length too big", at(VersionAt + 2), 2, 0xFFFF, true, 0);
    // Key names as fields make corruptedFiles locate the block with blockAt, so the length word of
    // that block is overwritten.
    row("string tables of length 0", QStringLiteral("StringFileInfo"), 2, 0, true, 0, none);
    row("string tables swallow the rest", QStringLiteral("StringFileInfo"), 2, 0xFFFF, true, 0);
    row("string of length 0", QStringLiteral("ProductName"), 2, 0, true, 2, none);
    // "+2" moves from the block start to its value-length word.
    row("string value too long", QStringLiteral("ProductName+2"), 2, 0xFFFF, true, 2, product);
    row("translation length odd", QStringLiteral("Translation+2"), 2, 6, true, 1);
    row("translation length too big", QStringLiteral("Translation+2"), 2, 0xFFFF, true, 2, product);
    row("translation block length 0", QStringLiteral("Translation"), 2, 0, true, 0);
  }
  void corruptedFiles() {
    QFETCH(QString, field);
    QFETCH(int, width);
    QFETCH(quint32, value);
    QFETCH(bool, valid);
    QFETCH(int, translations);
    QFETCH(QString, product);
    QFETCH(bool, fixed);
    QByteArray f = peFile(versionResource());
    bool numeric = false;
    // field is either a decimal file offset or a block key with an optional "+n" byte offset.
    int offset = field.toInt(&numeric);
    if (!numeric) {
      const QStringList parts = field.split(QLatin1Char('+'));
      offset = blockAt(f, parts[0]) + (parts.size() > 1 ? parts[1].toInt() : 0);
    }
    QVERIFY(offset >= 0);
    // width picks a 16-bit or a 32-bit overwrite.
    if (width == 2)
      put16(f, offset, quint16(value));
    else
      put32(f, offset, value);
    const TVersionInfo info(write(QStringLiteral("damaged.exe"), f));
    QCOMPARE(info.Valid(), valid);
    if (!valid) expectNone(info);
    if (translations >= 0) QCOMPARE(info.TranslationCount(), translations);
    if (!product.isNull())
      QCOMPARE(info.GetString(QStringLiteral("ProductName"), QStringLiteral("040904B0")), product);
    QCOMPARE(info.FileVersion(), fixed ? 0x0001000200030004ull : 0ull);
    if (translations > 0 && field != QLatin1String("Translation+2"))
      QCOMPARE(info.LanguageID(0), quint16(0x0409));
    exercise(info);
  }

  // Every prefix of a good file: short ones have nothing, none crashes.
  void truncatedFiles() {
    const QByteArray full = peFile(versionResource());
    // Any prefix that ends before the version resource does must read as invalid. Longer prefixes
    // are only required not to crash.
    const int resourceEnd = VersionAt + int(versionResource().size());
    for (int length = 0; length < full.size(); ++length) {
      // Fresh names: rewriting one file in place costs a flush each time on ext4.
      const TVersionInfo info(write(QStringLiteral("cut%1.exe").arg(length), full.left(length)));
      if (length < resourceEnd) QVERIFY2(!info.Valid(), qPrintable(QString::number(length)));
      exercise(info);
    }
  }

  // Random damage anywhere in the headers, the tree and the resource.
  void randomDamage() {
    const QByteArray good = peFile(versionResource());
    // A fixed seed makes every round repeat identically, so a failing round can be reproduced.
    QRandomGenerator random(0x5EED);
    for (int round = 0; round < 1000; ++round) {
      QByteArray f = good;
      // Each round overwrites between one and eight bytes of the good file.
      const int flips = 1 + int(random.bounded(8));
      for (int i = 0; i < flips; ++i) {
        // Odd rounds hit only the version resource and what follows it; even rounds hit anywhere
        // in the file.
        const int at = round % 2 ? VersionAt + int(random.bounded(f.size() - VersionAt))
                                 : int(random.bounded(f.size()));
        f[at] = char(random.bounded(256));
      }
      const TVersionInfo info(write(QStringLiteral("random%1.exe").arg(round), f));
      exercise(info);
    }
  }

  void languageNames_data() {
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("en-US") << 0x0409 << QStringLiteral("English (United States)");
    QTest::newRow("de-DE") << 0x0407 << QStringLiteral("German (Germany)");
    QTest::newRow("fr-FR") << 0x040C << QStringLiteral("French (France)");
    QTest::newRow("ru-RU") << 0x0419 << QStringLiteral("Russian (Russia)");
    QTest::newRow("ja-JP") << 0x0411 << QStringLiteral("Japanese (Japan)");
    QTest::newRow("zh-CN") << 0x0804 << QStringLiteral("Chinese (Simplified, China)");
    QTest::newRow("neutral") << 0x0000 << QStringLiteral("Language Neutral");
    // The primary language is the low 10 bits of the ID: 0x2C09 & 0x3FF = 0x09. With no name for
    // the full ID, only the language name is given.
    QTest::newRow("unlisted region") << 0x2C09 << QStringLiteral("English");
    // An ID with no known language is shown as four uppercase hex digits.
    QTest::newRow("unlisted language") << 0x03FF << QStringLiteral("Unknown language (0x03FF)");
  }
  void languageNames() {
    QFETCH(int, id);
    QFETCH(QString, name);
    QCOMPARE(VersionLanguageName(quint16(id)), name);
  }

  void versionText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint64>("version");
    QTest::addColumn<QString>("back");  // VersionToString of the value
    QTest::newRow("four parts") << QStringLiteral("1.2.3.4") << 0x0001000200030004ull
                                << QStringLiteral("1.2.3.4");
    QTest::newRow("two parts") << QStringLiteral("5.6") << 0x0005000600000000ull
                               << QStringLiteral("5.6.0.0");
    QTest::newRow("fifth part ignored")
        << QStringLiteral("1.2.3.4.9") << 0x0001000200030004ull << QStringLiteral("1.2.3.4");
    // 70000 = 0x11170 keeps only its low 16 bits, 0x1170 = 4464.
    QTest::newRow("low 16 bits") << QStringLiteral("70000") << (4464ull << 48)
                                 << QStringLiteral("4464.0.0.0");
    QTest::newRow("largest") << QStringLiteral("65535.65535.65535.65535") << ~0ull
                             << QStringLiteral("65535.65535.65535.65535");
    // -1 keeps its low 16 bits, 0xFFFF, which prints as 65535.
    QTest::newRow("negative") << QStringLiteral("-1.0") << (0xFFFFull << 48)
                              << QStringLiteral("65535.0.0.0");
    // Each part follows the integer syntax, including "$" and "0x" hex, and missing parts are
    // zero.
    QTest::newRow("hexadecimal") << QStringLiteral("$10.0x20") << 0x0010002000000000ull
                                 << QStringLiteral("16.32.0.0");
    QTest::newRow("leading blank")
        << QStringLiteral(" 7") << (7ull << 48) << QStringLiteral("7.0.0.0");
  }
  void versionText() {
    QFETCH(QString, text);
    QFETCH(quint64, version);
    QFETCH(QString, back);
    // The value must round-trip through VersionToString and back.
    QCOMPARE(TVersionInfo::StringToVersion(text), version);
    QCOMPARE(TVersionInfo::VersionToString(version), back);
    QCOMPARE(TVersionInfo::StringToVersion(back), version);
  }

  void versionTextErrors_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("part");
    QTest::newRow("letters") << QStringLiteral("1.x.3") << QStringLiteral("x");
    // An empty part is quoted as empty in the message.
    QTest::newRow("empty part") << QStringLiteral("1..2") << QString();
    QTest::newRow("empty text") << QString() << QString();
    // A trailing blank makes a part invalid, whereas a leading blank is accepted.
    QTest::newRow("trailing blank") << QStringLiteral("3 .1") << QStringLiteral("3 ");
    // A part wider than 32 bits is rejected, though a part wider than 16 bits is accepted and cut.
    QTest::newRow("beyond 32 bits")
        << QStringLiteral("1.4294967296") << QStringLiteral("4294967296");
    QTest::newRow("beta suffix") << QStringLiteral("2.0b") << QStringLiteral("0b");
  }
  void versionTextErrors() {
    QFETCH(QString, text);
    QFETCH(QString, part);
    try {
      (void)TVersionInfo::StringToVersion(text);
      QFAIL("no error");
    } catch (const EConvertError& e) {
      QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(part));
    }
  }
};

DIZAD_TEST(TestVersionInfo)
#include "tst_versioninfo.moc"
