/*
 * Drives TParamString through Qt data-driven tests: a _data slot fills a table of rows, and its
 * partner slot fetches one row at a time, builds a record from the text and compares what
 * GetParam, GetSubParam, SetParam, ParamExists or the list and INI helpers return. Reads must
 * leave PS_STRING untouched. Every set returns the rewritten text and stores it in PS_STRING, so
 * later calls in the same slot see earlier writes. The INI slots write real files under a
 * QTemporaryDir and compare the raw bytes afterwards, so line endings, comments and spacing
 * outside the touched value must survive a save.
 */
#include "testregistry.h"

#include "skinscope.h"

#include "core/inifile.h"
#include "core/paramstring.h"
#include "core/virtualpath.h"
#include "toolkit/errors.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

using namespace dizad::core;
using dizad::toolkit::EConvertError;

namespace {

// Source text is decoded as UTF-8, so rows with letters such as "Größe" reach the scanner as those
// characters rather than as Latin-1 bytes.
TParamString ps(const char* text) {
  return TParamString{QString::fromUtf8(text)};
}
QString s(const char* text) {
  return QString::fromUtf8(text);
}

// On failure this returns a visible marker instead of empty bytes, so a failing compare shows that
// the file could not be read at all.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// QVERIFY here returns only from this helper, so the calling slot carries on even if the file
// could not be opened.
void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

}  // namespace

// The parameter syntax of settings values: the forgiving scanner and its writes.
class TestParamString : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void getText_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("expected");
    // The delimiter travels through the table as an int because that is the column type; getText
    // casts it back to TParamDelimiter.
    auto row = [](const char* tag, const char* text, const char* name, TParamDelimiter pair,
                  const char* expected) {
      QTest::newRow(tag) << s(text) << s(name) << int(pair) << s(expected);
    };
    row("skin key", "Image(Item.File.Back)", "Image", pdRound, "Item.File.Back");
    row("skin value", "Path(back.png) Margins(Left[4] Top[4])", "Path", pdRound, "back.png");
    row("font name", "Size(12) Name(Segoe UI) Bold(1)", "Name", pdRound, "Segoe UI");
    // The first "Left(" found anywhere in the text wins, even when it is the tail of the longer
    // name "TopLeft", so the result is 1 and not 2.
    row("match inside longer name", "TopLeft(1) Left(2)", "Left", pdRound, "1");
    // Brackets inside a value are balanced, so "A(b)c" comes back whole and the scan for Icon
    // resumes after its closing bracket.
    row("nested value", "Caption(A(b)c) Icon(x)", "Caption", pdRound, "A(b)c");
    row("after nested value", "Caption(A(b)c) Icon(x)", "Icon", pdRound, "x");
    // With pdSquare the scanner looks for "Margins[", which never occurs; the round-bracket form
    // counts as plain text and the default comes back.
    row("other pair is plain text", "Margins(Left[4] Top[5])", "Margins", pdSquare, "DEF");
    row("name ignores case", "size(12)", "Size", pdRound, "12");
    row("value keeps case", "Name(Noto SANS)", "name", pdRound, "Noto SANS");
    // An empty value and a value of one blank both read as absent and give the default; two blanks
    // (the next rows) are returned as they stand.
    row("empty value", "Name() Icon( )", "Name", pdRound, "DEF");
    row("one space value", "Name() Icon( )", "Icon", pdRound, "DEF");
    row("two spaces are a value", "Icon(  )", "Icon", pdRound, "  ");
    // A value without its closer loses its last character: "Path(abc" reads "ab", and "Path(a"
    // reads nothing, which falls back to the default.
    row("unclosed", "Path(abc", "Path", pdRound, "ab");
    row("unclosed one char", "Path(a", "Path", pdRound, "DEF");
    row("ends after opening", "Path(", "Path", pdRound, "DEF");
    row("missing", "Size(12)", "Type", pdRound, "DEF");
    row("empty text", "", "Type", pdRound, "DEF");
    row("square pair", "Left[4] Top[5]", "Top", pdSquare, "5");
    // The scan has no notion of nesting levels, so the "Type(" inside Caption's value is found
    // before the real Type(y).
    row("match inside a value", "Caption(Type(x)) Type(y)", "Type", pdRound, "x");
    // Name matching ignores case beyond ASCII as well: "größe" finds "Größe".
    row("non-ASCII name", "Größe(3) Ä(4)", "größe", pdRound, "3");
  }
  void getText() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(int, pair);
    QFETCH(QString, expected);
    const TParamString p{text};
    QCOMPARE(p.GetParam(name, QStringLiteral("DEF"), TParamDelimiter(pair)), expected);
    QCOMPARE(p.PS_STRING, text);  // reads never change the record
  }

  // Unlike GetParam, ParamExists matches the name with exact case, and it looks only for the
  // round-bracket form, so "Image[x]" is not found.
  void paramExistsComparesCase() {
    QVERIFY(!ps("size(12)").ParamExists(QStringLiteral("Size")));
    QVERIFY(ps("size(12)").ParamExists(QStringLiteral("size")));
    QVERIFY(ps("Image(x)").ParamExists(QStringLiteral("Image")));
    QVERIFY(!ps("Image[x]").ParamExists(QStringLiteral("Image")));
  }

  void getInteger_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("decimal") << s("Size(12)") << 12;
    QTest::newRow("negative") << s("Size(-7)") << -7;
    QTest::newRow("plus") << s("Size(+7)") << 7;
    QTest::newRow("leading blanks") << s("Size(  7)") << 7;
    QTest::newRow("dollar hex") << s("Size($1F)") << 31;
    QTest::newRow("0x hex") << s("Size(0xff)") << 255;
    // Eight hex digits fill all 32 bits and come back as the int with the same bit pattern; that
    // is why "$FFFFFFFF" on the next row reads -1.
    QTest::newRow("hex pattern") << s("Size($FF9EDB01)") << int(0xFF9EDB01u);
    QTest::newRow("hex all ones") << s("Size($FFFFFFFF)") << -1;
    // Leading zeros do not count toward the 32-bit limit, whereas "$123456789" in integerErrors
    // has nine significant digits and fails.
    QTest::newRow("hex leading zeros") << s("Size($000000010)") << 16;
    QTest::newRow("negative hex") << s("Size(-$10)") << -16;
    QTest::newRow("int max") << s("Size(2147483647)") << 2147483647;
    QTest::newRow("int min") << s("Size(-2147483648)") << int(-2147483647 - 1);
    // A missing name and an empty value both return the default 42 without any conversion attempt.
    QTest::newRow("missing gives default") << s("Other(1)") << 42;
    QTest::newRow("empty gives default") << s("Size()") << 42;
  }
  void getInteger() {
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(TParamString{text}.GetParam(QStringLiteral("Size"), qint32(42)), expected);
  }

  void integerErrors_data() {
    QTest::addColumn<QString>("value");
    // Each value is wrapped as "Size(value)". A trailing blank ("12 ") is rejected even though
    // leading blanks are accepted by getInteger.
    for (const char* v : {"12px", "1.5", "abc", "$", "0x", "$123456789", "2147483648",
                          "-2147483649", "12 ", "--1", "$G1"})
      QTest::newRow(v) << s(v);
  }
  void integerErrors() {
    QFETCH(QString, value);
    const TParamString p{QStringLiteral("Size(") + value + QLatin1Char(')')};
    try {
      p.GetParam(QStringLiteral("Size"), qint32(0));
      QFAIL("no conversion error");
    } catch (const EConvertError& e) {
      // The message quotes the raw value exactly as it stood between the brackets.
      QCOMPARE(e.Message(), QStringLiteral("'%1' is not a valid integer value").arg(value));
    }
  }

  void getBoolean_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("def");
    QTest::addColumn<bool>("expected");
    QTest::newRow("missing, default true") << s("Size(1)") << true << true;
    QTest::newRow("missing, default false") << s("Size(1)") << false << false;
    QTest::newRow("one") << s("Bold(1)") << false << true;
    QTest::newRow("zero") << s("Bold(0)") << true << false;
    // Any nonzero integer is true, whatever its sign or size.
    QTest::newRow("minus one") << s("Bold(-1)") << false << true;
    QTest::newRow("seven") << s("Bold(7)") << false << true;
    // The words true and false compare without case.
    QTest::newRow("False") << s("Bold(False)") << true << false;
    QTest::newRow("false") << s("Bold(false)") << true << false;
    QTest::newRow("TRUE") << s("Bold(TRUE)") << false << true;
    // "0.0" is accepted as a real number and reads as false.
    QTest::newRow("real zero") << s("Bold(0.0)") << true << false;
    QTest::newRow("empty gives default") << s("Bold()") << true << true;
  }
  void getBoolean() {
    QFETCH(QString, text);
    QFETCH(bool, def);
    QFETCH(bool, expected);
    QCOMPARE(TParamString{text}.GetParam(QStringLiteral("Bold"), def), expected);
  }

  void booleanError() {
    try {
      ps("Bold(yes)").GetParam(QStringLiteral("Bold"), false);
      QFAIL("no conversion error");
    } catch (const EConvertError& e) {
      // Words other than true and false are not guessed at, and the message quotes the word.
      QCOMPARE(e.Message(), QStringLiteral("'yes' is not a valid boolean value"));
    }
  }

  void subParams() {
    const TParamString p = ps("Path(back.png) Margins(Left[4] Top[5])");
    // The outer lookup uses round brackets to get "Left[4] Top[5]", then the inner lookup runs
    // over that text with square brackets.
    QCOMPARE(p.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Top"), qint32(0), pdRound,
                           pdSquare),
             5);
    QCOMPARE(p.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"), QStringLiteral("x"),
                           pdRound, pdSquare),
             QStringLiteral("4"));
    // A missing inner name returns the typed default, 9, even though the outer parameter exists.
    QCOMPARE(p.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Right"), qint32(9), pdRound,
                           pdSquare),
             9);
    // Without the outer parameter the inner lookup runs over the default itself.
    QCOMPARE(ps("Path(a)").GetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"),
                                       QStringLiteral("Left[7]"), pdRound, pdSquare),
             QStringLiteral("7"));
    QCOMPARE(ps("Path(a)").GetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"), qint32(7),
                                       pdRound, pdSquare),
             7);
    QCOMPARE(
        ps("Font(Bold[1])")
            .GetSubParam(QStringLiteral("Font"), QStringLiteral("Bold"), false, pdRound, pdSquare),
        true);
    // A conversion error in the inner value propagates out of GetSubParam instead of falling back
    // to the default.
    QVERIFY_THROWS_EXCEPTION(EConvertError,
                             ps("Margins(Left[x])")
                                 .GetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"),
                                              qint32(0), pdRound, pdSquare));
  }

  // Starting from an empty record, the first append gives " Size(12)" and later appends add ",
  // Bold(1)". Writing a null QString deletes the name and its bracketed value but keeps the
  // separator before the next entry.
  void setSequence() {
    TParamString p;
    QCOMPARE(p.SetParam(QStringLiteral("Size"), qint32(12)), QStringLiteral(" Size(12)"));
    QCOMPARE(p.SetParam(QStringLiteral("Bold"), true), QStringLiteral(" Size(12), Bold(1)"));
    QCOMPARE(p.SetParam(QStringLiteral("Size"), QString()), QStringLiteral(" , Bold(1)"));
    QCOMPARE(p.PS_STRING, QStringLiteral(" , Bold(1)"));
    QCOMPARE(p.SetParam(QStringLiteral("Bold"), false), QStringLiteral(" , Bold(0)"));
  }

  void setParam_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    auto row = [](const char* tag, const char* text, const char* name, const char* value,
                  const char* expected) {
      QTest::newRow(tag) << s(text) << s(name) << s(value) << s(expected);
    };
    row("replace", "Size(12) Name(A)", "Size", "14", "Size(14) Name(A)");
    row("replace ignores case", "size(12)", "SIZE", "14", "size(14)");
    // Every '=' in the record is dropped on any write, even one that does not touch it; the
    // "delete missing" row shows the same for a name that is not there.
    row("every = dropped", "a=b Name(1)", "Name", "2", "ab Name(2)");
    // A doubled comma collapses to a single ", " when the record is rewritten.
    row("double comma", "A(1),,B(2)", "B", "3", "A(1), B(3)");
    // Read drops the last character of an unclosed value, and write replaces only what read would
    // return, so the trailing 'c' stays.
    row("unclosed keeps last char", "Path(abc", "Path", "xyz", "Path(xyzc");
    row("nested value replaced whole", "Caption(A(b)c) Icon(x)", "Caption", "New",
        "Caption(New) Icon(x)");
    // When the text ends right after the opener, the write adds the closer itself.
    row("ends after opening", "Path(", "Path", "xyz", "Path(xyz)");
    // Deleting an unclosed parameter removes everything from its name to the end of the text.
    row("delete at end after opening", "A(1) Path(", "Path", "", "A(1) ");
    row("delete unclosed", "A(1) Path(abc", "Path", "", "A(1) ");
    row("delete keeps separators", "A(1), B(2), C(3)", "B", "", "A(1), , C(3)");
    row("delete missing", "A=1", "B", "", "A1");
    row("append", "A(1)", "B", "2", "A(1), B(2)");
    // Writes follow the same first-match rule as reads, so TopLeft is changed and Left(2) stays.
    row("first match inside longer name", "TopLeft(1) Left(2)", "Left", "9", "TopLeft(9) Left(2)");
  }
  // The returned text and the stored PS_STRING must agree after every write.
  void setParam() {
    QFETCH(QString, text);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    TParamString p{text};
    QCOMPARE(p.SetParam(name, value), expected);
    QCOMPARE(p.PS_STRING, expected);
  }

  // The chosen pair is used both to find the name and to bracket an appended one.
  void setWithSquareBrackets() {
    TParamString p = ps("Left[4]");
    QCOMPARE(p.SetParam(QStringLiteral("Left"), qint32(6), pdSquare), QStringLiteral("Left[6]"));
    QCOMPARE(p.SetParam(QStringLiteral("Top"), qint32(2), pdSquare),
             QStringLiteral("Left[6], Top[2]"));
  }

  // When the delimiters are omitted, these calls work with round outer and square inner brackets.
  // The inner value is rewritten in place inside the outer one, and the rest of the record stays
  // as it was.
  void setSubParam() {
    TParamString p = ps("Path(back.png) Margins(Left[4] Top[4])");
    QCOMPARE(p.SetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"), qint32(7)),
             QStringLiteral("Path(back.png) Margins(Left[7] Top[4])"));
    QCOMPARE(p.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"), qint32(0)), 7);
    // A new inner name is appended inside Margins, and Top keeps its value, as the read on the
    // following line checks.
    p.SetSubParam(QStringLiteral("Margins"), QStringLiteral("Right"), QStringLiteral("2"));
    QCOMPARE(p.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Right"), qint32(0)), 2);
    QCOMPARE(p.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Top"), qint32(0)), 4);

    // An inner value without its "]" ends one character early; a set keeps
    // that character, so the value reads back whole.
    TParamString damaged = ps("Margins(Left[4] Top[12 )");
    damaged.SetSubParam(QStringLiteral("Margins"), QStringLiteral("Top"), qint32(5));
    QCOMPARE(damaged.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Top"), qint32(0)), 5);
    QCOMPARE(damaged.GetSubParam(QStringLiteral("Margins"), QStringLiteral("Left"), qint32(0)), 4);

    // An empty record gets the outer parameter appended the way SetParam appends, hence the
    // leading blank in " Font(Bold[1])".
    TParamString font;
    font.SetSubParam(QStringLiteral("Font"), QStringLiteral("Bold"), true);
    QCOMPARE(font.PS_STRING, QStringLiteral(" Font(Bold[1])"));
    QCOMPARE(font.GetSubParam(QStringLiteral("Font"), QStringLiteral("Bold"), false), true);
    // Removing the last inner parameter removes the outer one.
    QCOMPARE(font.SetSubParam(QStringLiteral("Font"), QStringLiteral("Bold"), QString()),
             QStringLiteral(" "));
  }

  void deletedOverloadsAreNotNeeded() {
    // Text defaults go through QString: the boolean overload is never picked by accident.
    QCOMPARE(ps("A(1)").GetParam(QStringLiteral("B"), QStringLiteral("x")), QStringLiteral("x"));
  }

  void listValues() {
    QStringList list{QStringLiteral("Icon=icons:Thumb"), QStringLiteral("Back=items:x=y"),
                     QStringLiteral("noequals")};
    // Names compare without case, and an entry is split at its first '=', so "Back=items:x=y"
    // yields "items:x=y".
    QCOMPARE(GetListValue(list, QStringLiteral("icon"), QStringLiteral("d")),
             QStringLiteral("icons:Thumb"));
    QCOMPARE(GetListValue(list, QStringLiteral("BACK"), QStringLiteral("d")),
             QStringLiteral("items:x=y"));
    // An entry without '=' never matches, not even its own full text.
    QCOMPARE(GetListValue(list, QStringLiteral("noequals"), QStringLiteral("d")),
             QStringLiteral("d"));
    QCOMPARE(GetListValue(list, QStringLiteral("Hover"), QStringLiteral("d")), QStringLiteral("d"));

    // The value is returned as given, but the stored entry is lowercased as a whole, name and
    // value alike.
    QCOMPARE(SetListValue(list, QStringLiteral("ICON"), QStringLiteral("Icons:List")),
             QStringLiteral("Icons:List"));
    QCOMPARE(list.at(0), QStringLiteral("icon=icons:list"));
    // An unknown name is appended at the end of the list.
    SetListValue(list, QStringLiteral("Hover"), QStringLiteral("Items:H"));
    QCOMPARE(list.last(), QStringLiteral("hover=items:h"));
    // An empty value removes the entry, and the remaining entries keep their order.
    SetListValue(list, QStringLiteral("back"), QString());
    QCOMPARE(list, (QStringList{QStringLiteral("icon=icons:list"), QStringLiteral("noequals"),
                                QStringLiteral("hover=items:h")}));

    // A name whose lower case is longer ("İ" becomes "i" with a combining
    // dot) still reads back what was written for it.
    const QString dotted = QString(QChar(0x130)) + QStringLiteral("con");
    SetListValue(list, dotted, QStringLiteral("x"));
    QCOMPARE(GetListValue(list, dotted, QStringLiteral("d")), QStringLiteral("x"));
    SetListValue(list, dotted, QStringLiteral("y"));
    // The second write replaced the dotted entry instead of adding a fifth one: three entries
    // remained after the removal, plus this one.
    QCOMPARE(list.size(), 4);
    QCOMPARE(GetListValue(list, dotted, QStringLiteral("d")), QStringLiteral("y"));
  }

  // The INI operations never create a file and change nothing when it is missing.
  void iniOperationsOnMissingFile() {
    QTemporaryDir tmp;
    const QString path = tmp.path() + QStringLiteral("/none.ini");
    TParamString p = ps("Size(1)");
    QVERIFY(!p.LoadFromIni(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("d")));
    QVERIFY(!p.SaveToIni(path, QStringLiteral("S"), QStringLiteral("K")));
    QVERIFY(!p.SaveToIni(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Size"),
                         qint32(2)));
    QVERIFY(
        !p.SaveToIni(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Bold"), true));
    QVERIFY(!p.SaveToIni(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("Name"),
                         QStringLiteral("x")));
    // Failed saves with a parameter leave PS_STRING as it was, not set to the new value.
    QCOMPARE(p.PS_STRING, QStringLiteral("Size(1)"));
    QVERIFY(!QFile::exists(path));
  }

  void iniOperations() {
    QTemporaryDir tmp;
    QVERIFY(QDir(tmp.path()).mkpath(QStringLiteral("Data")));
    const QString path = tmp.path() + QStringLiteral("/Data/settings.ini");
    writeAll(path,
             "; settings\r\n[Font]\r\nMain = Size(12) Name(Noto Sans)\r\n\r\n[Other]\r\nA=1\r\n");
    // The scope is held in an optional so reset() can end it at a chosen point before the file is
    // read raw. While it lives, the virtual path below reaches tmp/Data/settings.ini, as the final
    // byte compare shows.
    std::optional<dizad::test::TAppDirScope> appDir(std::in_place, tmp.path());
    const QString vpath = QStringLiteral("DataPath:\\settings.ini");

    TParamString p;
    // Section and key are matched without case, and a null default is acceptable when the key
    // exists.
    QVERIFY(p.LoadFromIni(vpath, QStringLiteral("font"), QStringLiteral("MAIN"), QString()));
    QCOMPARE(p.PS_STRING, QStringLiteral("Size(12) Name(Noto Sans)"));
    // A missing key makes LoadFromIni return false and store the default in PS_STRING.
    QVERIFY(!p.LoadFromIni(vpath, QStringLiteral("Font"), QStringLiteral("Missing"),
                           QStringLiteral("dflt")));
    QCOMPARE(p.PS_STRING, QStringLiteral("dflt"));

    // A save with a parameter starts from the key's current text in the file, not from PS_STRING
    // (still "dflt" here). It sets Size, writes the result back and stores it in PS_STRING.
    QVERIFY(p.SaveToIni(vpath, QStringLiteral("Font"), QStringLiteral("Main"),
                        QStringLiteral("Size"), qint32(14)));
    QCOMPARE(p.PS_STRING, QStringLiteral("Size(14) Name(Noto Sans)"));
    QVERIFY(p.SaveToIni(vpath, QStringLiteral("Font"), QStringLiteral("Main"),
                        QStringLiteral("Bold"), true));
    // Key B does not exist yet, so it starts empty and gets " Name(x)" with the leading blank; it
    // is added at the end of [Other].
    QVERIFY(p.SaveToIni(vpath, QStringLiteral("Other"), QStringLiteral("B"), QStringLiteral("Name"),
                        QStringLiteral("x")));
    p.PS_STRING = QStringLiteral("Whole(1)");
    // Without a parameter, PS_STRING is written whole as the key's value.
    QVERIFY(p.SaveToIni(vpath, QStringLiteral("Other"), QStringLiteral("A")));
    appDir.reset();

    // The comment line, CRLF endings and the "Main = " spacing survive. Only the touched values
    // change, and the new key follows the last key of its section.
    QCOMPARE(readAll(path),
             QByteArray("; settings\r\n[Font]\r\nMain = Size(14) Name(Noto Sans), Bold(1)\r\n\r\n"
                        "[Other]\r\nA=Whole(1)\r\nB= Name(x)\r\n"));
  }
};

DIZAD_TEST(TestParamString)
#include "tst_paramstring.moc"
