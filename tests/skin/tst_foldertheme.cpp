/*
 * Tests TFolderTheme and the folder-theme helpers against archives that a Python script, run as a
 * child process, writes and reads back, so the ZIP code under test is checked by an independent
 * reader and writer. Each test gets a fresh subfolder of one temporary directory. runZipTool feeds
 * JSON to the script on stdin, makeZip and readZip wrap its write and read modes, and the script
 * can damage headers after writing to build broken entries. TFileState records bytes, nanosecond
 * modification time and inode after ageFile has moved the time back, so tests can prove a file was
 * neither written nor replaced. Permission tests run as nobody through TAsNobody and skip when
 * that does not take effect.
 */
#include "testregistry.h"

#include "asnobody.h"
#include "skin/foldertheme.h"
#include "toolkit/bitmap.h"
#include "toolkit/filename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <thread>

using dizad::skin::TFolderTheme;
using dizad::skin::TFolderThemeInfo;
using dizad::test::TAsNobody;
using dizad::toolkit::TBitmap;
using namespace Qt::StringLiterals;

namespace {

// Archives are made and read back by Python's zipfile, a ZIP implementation
// that shares no code with ours. Input on stdin, as JSON:
//   {"mode": "write", "path": P, "comment": HEX, "entries": [E...]}
//     E: {"name": N, "hex": DATA, "deflated": BOOL} or {"zeros": COUNT} for the
//     data; then damage done to the finished file: "lie_size" (the size both
//     headers declare), "encrypted" (the encryption flag), "bad_crc",
//     "damage_data" (the first bytes of the entry's data overwritten).
//   {"mode": "read", "path": P} prints the archive: its comment, its entries
//     with their compression method and data, and what testzip() found.
const char kZipTool[] = R"PY(
import json, struct, sys, zipfile

request = json.load(sys.stdin)
path = request["path"]
if request["mode"] == "read":
    with zipfile.ZipFile(path) as z:
        print(json.dumps({
            "bad": z.testzip(),
            "comment": z.comment.hex(),
            "entries": [{"name": i.filename, "method": i.compress_type,
                         "hex": z.read(i).hex()} for i in z.infolist()]}))
    sys.exit(0)

entries = request["entries"]
with zipfile.ZipFile(path, "w") as z:
    for e in entries:
        info = zipfile.ZipInfo(e["name"], date_time=(2021, 6, 1, 12, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED if e.get("deflated") else zipfile.ZIP_STORED
        with z.open(info, "w") as f:
            if "zeros" in e:
                chunk, left = bytes(1 << 20), e["zeros"]
                while left:
                    n = min(left, len(chunk))
                    f.write(chunk[:n])
                    left -= n
            else:
                f.write(bytes.fromhex(e.get("hex", "")))
    z.comment = bytes.fromhex(request.get("comment", ""))

data = bytearray(open(path, "rb").read())
eocd = data.rfind(b"PK\x05\x06")
count, = struct.unpack_from("<H", data, eocd + 10)
at, = struct.unpack_from("<I", data, eocd + 16)
for i in range(count):
    e = entries[i]
    n, m, k = struct.unpack_from("<HHH", data, at + 28)
    local, = struct.unpack_from("<I", data, at + 42)
    if "lie_size" in e:
        struct.pack_into("<I", data, at + 24, e["lie_size"])
        struct.pack_into("<I", data, local + 22, e["lie_size"])
    if e.get("encrypted"):
        data[at + 8] |= 1
        data[local + 6] |= 1
    if e.get("bad_crc"):
        data[at + 16] ^= 0xFF
        data[local + 14] ^= 0xFF
    if e.get("damage_data"):
        ln, lm = struct.unpack_from("<HH", data, local + 26)
        start = local + 30 + ln + lm
        for j in range(start, start + 8):
            data[j] = 0xFF
    at += 46 + n + m + k
open(path, "wb").write(data)
)PY";

// Starts python3 with the script as its -c argument, writes the request as compact JSON to stdin
// and closes stdin so json.load sees the end of input. On a start failure or a nonzero exit it
// returns an empty object with the reason in *error. Write mode prints nothing, so an empty stdout
// becomes {ok: true}, which keeps a good silent write apart from a failure for callers that test
// isEmpty.
QJsonObject runZipTool(const QJsonObject& request, QString* error) {
  QProcess python;
  python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromUtf8(kZipTool)});
  // The script gets 30 s to start and 120 s to finish; one data row writes 100 MB of zeros through
  // deflate.
  if (!python.waitForStarted(30000)) {
    *error = QStringLiteral("python3 does not start: ") + python.errorString();
    return {};
  }
  python.write(QJsonDocument(request).toJson(QJsonDocument::Compact));
  python.closeWriteChannel();
  if (!python.waitForFinished(120000) || python.exitCode() != 0) {
    *error = QString::fromUtf8(python.readAllStandardError());
    return {};
  }
  const QByteArray out = python.readAllStandardOutput();
  // Output that is not a JSON object parses to an empty object, which readZip then treats as a
  // failure.
  return out.isEmpty() ? QJsonObject{{QStringLiteral("ok"), true}}
                       : QJsonDocument::fromJson(out).object();
}

// One entry for the script's write mode. The data travels as hex, so arbitrary bytes survive JSON;
// the entry is stored unless deflated is set.
QJsonObject entry(const QString& name, const QByteArray& data, bool deflated = false) {
  return {{QStringLiteral("name"), name},
          {QStringLiteral("hex"), QString::fromLatin1(data.toHex())},
          {QStringLiteral("deflated"), deflated}};
}

// Takes the entry by value and returns a copy with one more key; it is used to add a damage flag
// such as lie_size or bad_crc to an entry built by entry().
QJsonObject with(QJsonObject e, const QString& key, const QJsonValue& value) {
  e.insert(key, value);
  return e;
}

// Writes an archive with Python; false (and the reason) when that fails.
bool makeZip(const QString& path, const QJsonArray& entries, const QByteArray& comment,
             QString* error) {
  const QJsonObject result =
      runZipTool({{QStringLiteral("mode"), QStringLiteral("write")},
                  {QStringLiteral("path"), path},
                  {QStringLiteral("comment"), QString::fromLatin1(comment.toHex())},
                  {QStringLiteral("entries"), entries}},
                 error);
  // Success is judged only by a non-empty result; runZipTool's {ok: true} for a silent write is
  // what makes a good write count.
  return !result.isEmpty();
}

// The archive as Python's zipfile saw it. Valid is false when the read failed. Entries and Methods
// run in parallel in archive order, and Methods holds each entry's ZIP compression method (0
// stored and 8 deflated, as the tests compare).
struct TZipContent {
  bool Valid = false;
  QString Bad;  // what testzip() named; empty when every entry is sound
  QByteArray Comment;
  QList<QPair<QString, QByteArray>> Entries;
  QList<int> Methods;
};

// Runs the script's read mode and unpacks its JSON. Hex strings are turned back into bytes, so
// Comment and entry data compare byte for byte with what a test wrote.
TZipContent readZip(const QString& path, QString* error) {
  const QJsonObject out = runZipTool(
      {{QStringLiteral("mode"), QStringLiteral("read")}, {QStringLiteral("path"), path}}, error);
  TZipContent content;
  if (out.isEmpty()) return content;
  content.Valid = true;
  // testzip() yields null for a sound archive, and toString of a JSON null is an empty string, so
  // Bad is empty then.
  content.Bad = out.value(QStringLiteral("bad")).toString();
  content.Comment = QByteArray::fromHex(out.value(QStringLiteral("comment")).toString().toLatin1());
  for (const QJsonValue& e : out.value(QStringLiteral("entries")).toArray()) {
    const QJsonObject o = e.toObject();
    content.Entries.append(
        {o.value(QStringLiteral("name")).toString(),
         QByteArray::fromHex(o.value(QStringLiteral("hex")).toString().toLatin1())});
    content.Methods.append(o.value(QStringLiteral("method")).toInt());
  }
  return content;
}

// Encodes the image in memory in the given format at quality 90; save's result is not checked, so
// a format that cannot be written gives an empty array.
QByteArray encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, 90);
  return bytes;
}

// An image of a single colour, w by h pixels, so tests can tell pictures apart by their size
// alone.
QImage solid(int w, int h, QRgb colour) {
  QImage image(w, h, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// Returns an empty array when the file cannot be opened, which looks the same as an empty file.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncates first, so a shorter write replaces the whole content; returns true only when every
// byte was written.
bool writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// What shows that a file was written or replaced: its bytes, its modification
// time (set well into the past first, so a write within the same second
// shows) and its inode (a file renamed over it has another).
struct TFileState {
  QByteArray Bytes;
  qint64 MtimeNs = 0;
  ino_t Inode = 0;
  // Compares all three fields, so a rewrite with identical bytes still differs by its time or its
  // inode.
  bool operator==(const TFileState&) const = default;
};

// Both timestamps get the same fixed value. The call's result is ignored, so on failure the later
// comparisons run against the file's untouched times.
void ageFile(const QString& path) {
  const timespec times[2] = {{1500000000, 0}, {1500000000, 0}};
  ::utimensat(AT_FDCWD, dizad::toolkit::EncodeFileName(path).constData(), times, 0);
}

// Permission bits including setuid, setgid and sticky (the low 12 bits of st_mode); 0 when stat
// fails.
unsigned modeBits(const QString& path) {
  struct stat st {};
  if (::stat(dizad::toolkit::EncodeFileName(path).constData(), &st) != 0) return 0;
  return st.st_mode & 07777;
}

// A missing file gives the default state, with everything empty or zero; the time is folded into
// nanoseconds so that sub-second changes count.
TFileState fileState(const QString& path) {
  TFileState state;
  struct stat st {};
  if (::stat(dizad::toolkit::EncodeFileName(path).constData(), &st) != 0) return state;
  state.Bytes = readAll(path);
  state.MtimeNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  state.Inode = st.st_ino;
  return state;
}

}  // namespace

// A macro rather than a function because QVERIFY2 returns from the calling test on failure; the
// do-while(0) makes it a single statement and scopes zipError.
#define MAKE_ZIP(path, entries, comment)                                        \
  do {                                                                          \
    QString zipError;                                                           \
    QVERIFY2(makeZip(path, entries, comment, &zipError), qPrintable(zipError)); \
  } while (0)

// Folder themes: a ZIP archive whose entries are pictures and whose comment
// holds the parameters, read without ever writing, written only on a change.
class TestFolderTheme : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;
  // The counter behind newFolder's f1, f2, ... names. It is never reset, so the names stay unique
  // across every test and data row of the case.
  int FCount = 0;

  // A fresh folder per test, so that permission changes stay in it.
  QString newFolder() {
    const QString folder = FDir.filePath(QStringLiteral("f%1").arg(++FCount));
    QDir().mkpath(folder);
    return folder;
  }
  // Each test that opens a theme gets its own folder, so no theme.zuvo carries over from an
  // earlier test or row.
  QString newTheme() { return newFolder() + QStringLiteral("/theme.zuvo"); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    // The permission tests work as "nobody", who must reach their folders.
    QVERIFY(QFile::setPermissions(FDir.path(), QFile::permissions(FDir.path()) | QFile::ExeOther));
  }

  // Each row is a raw comment and the name looked up; <default> as the expected value means
  // GetParam found no matching line and returned its default. The rows cover an exact,
  // case-sensitive name match, the first of two lines winning, CR, LF or CRLF ending a line, a
  // missing last line end, = inside a value, an empty value and UTF-8 text.
  void parametersComeFromTheComment_data() {
    QTest::addColumn<QByteArray>("comment");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    const QString def = QStringLiteral("<default>");
    QTest::newRow("one line") << QByteArray("Back.Align=3\r\n") << u"Back.Align"_s << u"3"_s;
    QTest::newRow("another name") << QByteArray("Back.Align=3\r\n") << u"Folder.Comment"_s << def;
    QTest::newRow("first of two") << QByteArray("Folder.Comment=first\r\nFolder.Comment=second\r\n")
                                  << u"Folder.Comment"_s << u"first"_s;
    QTest::newRow("longer name is no match")
        << QByteArray("XBack.Align=2\r\n") << u"Back.Align"_s << def;
    QTest::newRow("letter case counts") << QByteArray("back.align=2\r\n") << u"Back.Align"_s << def;
    QTest::newRow("no comment") << QByteArray() << u"Back.Align"_s << def;
    QTest::newRow("lone LF") << QByteArray("A=1\nBack.Align=1\n") << u"Back.Align"_s << u"1"_s;
    QTest::newRow("lone CR") << QByteArray("A=1\rBack.Align=2\r") << u"Back.Align"_s << u"2"_s;
    QTest::newRow("mixed, no last line end")
        << QByteArray("A=1\r\nB=2\rC=3\nBack.Align=3") << u"Back.Align"_s << u"3"_s;
    QTest::newRow("value holds =")
        << QByteArray("Folder.Comment=a=b\r\n") << u"Folder.Comment"_s << u"a=b"_s;
    // A line with nothing after = is a hit with an empty value, not a miss: the default does not
    // come back.
    QTest::newRow("empty value") << QByteArray("Folder.Comment=\r\n") << u"Folder.Comment"_s
                                 << QString();
    QTest::newRow("UTF-8")
        << QByteArray("Folder.Comment=Ferien am Meer \xc3\xa9t\xc3\xa9 \xf0\x9f\x8c\x8a\r\n")
        << u"Folder.Comment"_s << QStringLiteral("Ferien am Meer été 🌊");
  }
  void parametersComeFromTheComment() {
    QFETCH(QByteArray, comment);
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // Every row writes its own archive with a single picture; only the comment varies between
    // rows.
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray{entry(u"Cover.jpg"_s, encoded(solid(4, 4, 0xFF336699), "JPEG"))},
             comment);
    TFolderTheme theme;
    QVERIFY2(theme.Open(path, false), qPrintable(theme.Error()));
    QCOMPARE(theme.GetParam(name, QStringLiteral("<default>")), expected);
  }

  // found is what SetParam should report about the name being present before the call, and after
  // holds the exact comment bytes the archive must end with. The rows show that setting replaces
  // every line of the name in place, that an empty value drops all such lines, that a missing name
  // is appended, and that every rewritten line ends in CRLF, even one that came in with LF.
  void setParamRewritesTheComment_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("every line of the name")
        << QByteArray("Folder.Comment=first\r\nBack.Align=1\r\nFolder.Comment=second\r\n")
        << u"Folder.Comment"_s << u"x"_s << true
        << QByteArray("Folder.Comment=x\r\nBack.Align=1\r\nFolder.Comment=x\r\n");
    QTest::newRow("empty value removes them all")
        << QByteArray("Folder.Comment=first\r\nBack.Align=1\r\nFolder.Comment=second\r\n")
        << u"Folder.Comment"_s << QString() << true << QByteArray("Back.Align=1\r\n");
    QTest::newRow("absent name appended")
        << QByteArray("Back.Align=1\n") << u"Folder.Comment"_s << u"Ein Ordner für Fotos"_s << false
        << QByteArray("Back.Align=1\r\nFolder.Comment=Ein Ordner f\xc3\xbcr Fotos\r\n");
    // An absent name with an empty value is still appended, as Name= with nothing after it; an
    // empty value removes lines only when the name was found.
    QTest::newRow("absent name, empty value")
        << QByteArray() << u"Back.Align"_s << QString() << false << QByteArray("Back.Align=\r\n");
    QTest::newRow("last parameter removed")
        << QByteArray("Back.Align=2\r\n") << u"Back.Align"_s << QString() << true << QByteArray();
  }
  void setParamRewritesTheComment() {
    QFETCH(QByteArray, before);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(bool, found);
    QFETCH(QByteArray, after);
    const QString path = newTheme();
    const QByteArray picture = encoded(solid(6, 4, 0xFF20A040), "PNG");
    MAKE_ZIP(path, QJsonArray{entry(u"Background.jpg"_s, picture, true)}, before);
    {
      TFolderTheme theme;
      QVERIFY2(theme.Open(path, false), qPrintable(theme.Error()));
      // Starts at the opposite of the expected answer, so the comparison fails unless SetParam
      // actually writes it.
      bool wasFound = !found;
      QVERIFY2(theme.SetParam(name, value, &wasFound), qPrintable(theme.Error()));
      QCOMPARE(wasFound, found);
      // After a removal the name is absent and the default comes back; otherwise the value just
      // set reads back, including an empty value appended as Name=.
      QCOMPARE(theme.GetParam(name, QStringLiteral("<none>")),
               value.isEmpty() && found ? QStringLiteral("<none>") : value);
    }
    QString error;
    // Read back by Python after the theme object is gone: the comment must be the expected bytes,
    // the archive sound, and the single picture's bytes unchanged by the rewrite.
    const TZipContent content = readZip(path, &error);
    QVERIFY2(content.Valid, qPrintable(error));
    QCOMPARE(content.Bad, QString());
    QCOMPARE(content.Comment, after);
    QCOMPARE(content.Entries.size(), 1);
    QCOMPARE(content.Entries.at(0).second, picture);
  }

  // Each row is something a Name=value line cannot hold: an empty name, = or a line break in the
  // name, a line break in the value, or a comment longer than a ZIP comment's 16-bit length
  // allows. For the last row, 14 bytes of Back.Align=1 plus CRLF, 15 for the name and =, 65530 x's
  // and 2 for CRLF make 65561 bytes, over 65535.
  void setParamRefusesWhatTheFileCannotHold_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("empty name") << QString() << u"1"_s;
    QTest::newRow("name holds =") << u"A=B"_s << u"1"_s;
    QTest::newRow("line break in the name") << u"A\nB"_s << u"1"_s;
    QTest::newRow("line break in the value") << u"Folder.Comment"_s << u"one\r\ntwo"_s;
    QTest::newRow("comment past 65535 bytes")
        << u"Folder.Comment"_s << QString(65530, QLatin1Char('x'));
  }
  void setParamRefusesWhatTheFileCannotHold() {
    QFETCH(QString, name);
    QFETCH(QString, value);
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray(), QByteArray("Back.Align=1\r\n"));
    ageFile(path);
    const TFileState before = fileState(path);
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    // A refusal must set an error and leave both the parameters in memory and the file, down to
    // its time and inode, as they were.
    QVERIFY(!theme.SetParam(name, value));
    QVERIFY(!theme.Error().isEmpty());
    QCOMPARE(theme.Params(), QStringList{u"Back.Align=1"_s});
    QVERIFY(fileState(path) == before);
  }

  // Runs every read path, SetParam calls that change nothing and readFolderTheme, then requires
  // the file's bytes, time and inode to be as before.
  void viewingNeverWrites() {
    const QString folder = newFolder();
    const QString path = folder + QStringLiteral("/theme.zuvo");
    MAKE_ZIP(path,
             (QJsonArray{entry(u"Background.jpg"_s, encoded(solid(8, 6, 0xFF102030), "JPEG"), true),
                         entry(u"Cover.jpg"_s, encoded(solid(5, 5, 0xFFC0C0C0), "PNG"))}),
             QByteArray("Back.Align=2\nFolder.Comment=Notes\n"));
    ageFile(path);
    const TFileState before = fileState(path);
    {
      TFolderTheme theme;
      QVERIFY(theme.Open(path, false));
      TBitmap bitmap;
      QVERIFY(theme.GetImage(u"Background.jpg"_s, bitmap));
      QVERIFY(theme.GetImage(u"Cover.jpg"_s, bitmap));
      // A name that is not in the archive simply gives false.
      QVERIFY(!theme.GetImage(u"Missing.jpg"_s, bitmap));
      QByteArray bytes;
      QVERIFY(theme.GetImageBytes(u"Cover.jpg"_s, bytes));
      QVERIFY(theme.ImageExists(u"Cover.jpg"_s));
      QCOMPARE(theme.GetParam(u"Back.Align"_s, u"0"_s), u"2"_s);
      // Setting what is already there is no change: nothing is written, not
      // even the comment's line ends in the program's own form.
      bool found = false;
      QVERIFY(theme.SetParam(u"Folder.Comment"_s, u"Notes"_s, &found));
      QVERIFY(found);
      QVERIFY(theme.SetParam(u"Back.Align"_s, u"2"_s));
      // readFolderTheme opens the same file through its folder while this TFolderTheme still has
      // it open, and it must not write either.
      const TFolderThemeInfo info =
          dizad::skin::readFolderTheme(folder, dizad::skin::ftpWallpaper | dizad::skin::ftpCover);
      QVERIFY(info.Found);
      QCOMPARE(info.Error, QString());
      QCOMPARE(info.BackAlign, 2);
    }
    QVERIFY(fileState(path) == before);
  }

  void readOnlyThemeIsReadButNotWritten() {
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray{entry(u"Cover.jpg"_s, encoded(solid(3, 3, 0xFF000080), "PNG"))},
             QByteArray("Folder.Comment=keep\r\n"));
    ageFile(path);
    const TFileState before = fileState(path);
    // Set up before the permission change. Root ignores file permissions, so when the switch to
    // nobody does not take effect the test is skipped rather than passing for the wrong reason.
    const TAsNobody nobody(path);
    if (!nobody.Effective()) QSKIP("cannot give up root's file access here");
    // Read-only for owner and others: Open without create must still succeed and the reads must
    // work, while SetParam and AddImage fail.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther));
    TFolderTheme theme;
    QVERIFY2(theme.Open(path, false), qPrintable(theme.Error()));
    TBitmap cover;
    QVERIFY(theme.GetImage(u"Cover.jpg"_s, cover));
    QCOMPARE(theme.GetParam(u"Folder.Comment"_s, QString()), u"keep"_s);
    QVERIFY(!theme.SetParam(u"Folder.Comment"_s, u"changed"_s));
    QVERIFY2(theme.Error().contains(u"cannot write"_s), qPrintable(theme.Error()));
    QCOMPARE(theme.GetParam(u"Folder.Comment"_s, QString()), u"keep"_s);
    QVERIFY(!theme.AddImage(u"Cover.jpg"_s, path, true));
    // Owner write permission is restored before the state is read; only bytes and inode are
    // compared here, and they must show the file was neither rewritten nor replaced.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
    const TFileState after = fileState(path);
    QCOMPARE(after.Bytes, before.Bytes);
    QCOMPARE(after.Inode, before.Inode);
  }

  void themeInAReadOnlyFolderIsNotReplaced() {
    // The file may be written, its folder may not: the new archive cannot be
    // made beside it, and the old one stays whole.
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray(), QByteArray("Back.Align=1\r\n"));
    ageFile(path);
    const TFileState before = fileState(path);
    const TAsNobody nobody(path);
    if (!nobody.Effective()) QSKIP("cannot give up root's file access here");
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    // The failed SetParam leaves the value in memory at 1 and the file unchanged in bytes, time
    // and inode.
    QVERIFY(!theme.SetParam(u"Back.Align"_s, u"3"_s));
    QVERIFY(!theme.Error().isEmpty());
    QCOMPARE(theme.GetParam(u"Back.Align"_s, QString()), u"1"_s);
    QVERIFY(fileState(path) == before);
  }

  // Stored and deflated entries holding JPEG, PNG and BMP data, all under the name Background.jpg:
  // the picture is decoded from its content, whatever extension the entry's name carries.
  void picturesStoredAndDeflated_data() {
    QTest::addColumn<bool>("deflated");
    QTest::addColumn<QByteArray>("format");
    QTest::newRow("stored JPEG") << false << QByteArray("JPEG");
    QTest::newRow("deflated JPEG") << true << QByteArray("JPEG");
    QTest::newRow("stored PNG") << false << QByteArray("PNG");
    QTest::newRow("deflated BMP") << true << QByteArray("BMP");
  }
  void picturesStoredAndDeflated() {
    QFETCH(bool, deflated);
    QFETCH(QByteArray, format);
    const QString path = newTheme();
    const QByteArray picture = encoded(solid(12, 7, 0xFF00FF00), format.constData());
    MAKE_ZIP(path, QJsonArray{entry(u"Background.jpg"_s, picture, deflated)}, QByteArray());
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    TBitmap bitmap;
    QVERIFY2(theme.GetImage(u"Background.jpg"_s, bitmap), qPrintable(theme.Error()));
    QCOMPARE(bitmap.Width(), 12);
    QCOMPARE(bitmap.Height(), 7);
    QByteArray bytes;
    QVERIFY(theme.GetImageBytes(u"Background.jpg"_s, bytes));
    // GetImageBytes yields the entry's data exactly as it was put in, decompressed but not
    // re-encoded.
    QCOMPARE(bytes, picture);
  }

  void missingPictureGivesFalseAndNoError() {
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray{entry(u"Cover.jpg"_s, encoded(solid(2, 2, 0xFF000000), "PNG"))},
             QByteArray());
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    // The bitmap starts at 3 by 2 so the test can see that a failed GetImage leaves it untouched.
    TBitmap bitmap(3, 2);
    QVERIFY(!theme.ImageExists(u"Background.jpg"_s));
    QVERIFY(!theme.GetImage(u"Background.jpg"_s, bitmap));
    // A missing picture is no error: Error stays empty.
    QCOMPARE(theme.Error(), QString());
    QCOMPARE(bitmap.Width(), 3);
    QVERIFY(!theme.ImageExists(u"cover.jpg"_s));  // names compare exactly
  }

  // Each kind puts at theme.zuvo something that is no readable archive: text, an empty file, the
  // first half of a good archive, all but its last 30 bytes, a directory or a FIFO.
  void brokenArchivesAreClearErrors_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("garbage") << u"garbage"_s;
    QTest::newRow("empty file") << u"empty"_s;
    QTest::newRow("first half") << u"truncated"_s;
    QTest::newRow("last bytes cut") << u"tail cut"_s;
    QTest::newRow("folder of that name") << u"folder"_s;
    QTest::newRow("FIFO of that name") << u"fifo"_s;
  }
  void brokenArchivesAreClearErrors() {
    QFETCH(QString, kind);
    const QString folder = newFolder();
    const QString path = folder + QStringLiteral("/theme.zuvo");
    if (kind == u"folder"_s) {
      QVERIFY(QDir().mkpath(path));
    } else if (kind == u"fifo"_s) {
      // Opening a FIFO for reading blocks until a writer appears, so this row only finishes if
      // Open turns the FIFO down without blocking on it.
      QVERIFY(::mkfifo(dizad::toolkit::EncodeFileName(path).constData(), 0644) == 0);
    } else {
      MAKE_ZIP(
          path,
          (QJsonArray{entry(u"Background.jpg"_s, encoded(solid(16, 16, 0xFF808080), "PNG"), true),
                      entry(u"Cover.jpg"_s, encoded(solid(16, 16, 0xFF404040), "PNG"))}),
          QByteArray("Back.Align=3\r\n"));
      const QByteArray whole = readAll(path);
      // For the empty kind none of the branches below fills damaged, so writeAll truncates the
      // file to zero bytes.
      QByteArray damaged;
      if (kind == u"garbage"_s) damaged = QByteArray("This is no archive at all.\n").repeated(40);
      if (kind == u"truncated"_s) damaged = whole.left(whole.size() / 2);
      if (kind == u"tail cut"_s) damaged = whole.left(whole.size() - 30);
      QVERIFY(writeAll(path, damaged));
    }
    TFolderTheme theme;
    QVERIFY(!theme.Open(path, false));
    // Each failure message must begin with the archive's path.
    QVERIFY2(theme.Error().startsWith(path), qPrintable(theme.Error()));
    QVERIFY(!theme.IsOpen());
    TBitmap bitmap;
    QVERIFY(!theme.GetImage(u"Background.jpg"_s, bitmap));
    // A failed Open leaves no parameters behind: GetParam falls back to its default and SetParam
    // refuses.
    QCOMPARE(theme.GetParam(u"Back.Align"_s, u"0"_s), u"0"_s);
    QVERIFY(!theme.SetParam(u"Back.Align"_s, u"1"_s));

    // A file exists, so readFolderTheme still reports Found, but with an error, no wallpaper and
    // BackAlign at 0.
    const TFolderThemeInfo info = dizad::skin::readFolderTheme(folder, dizad::skin::ftpWallpaper);
    QVERIFY(info.Found);
    QVERIFY(!info.Error.isEmpty());
    QVERIFY(info.Wallpaper.IsEmpty());
    QCOMPARE(info.BackAlign, 0);
  }

  // Each row is one bad Background.jpg entry and a word its error must contain; an empty why only
  // requires the entry's name. A sound Cover.jpg follows it in the same archive.
  void brokenEntriesAreClearErrors_data() {
    QTest::addColumn<QJsonObject>("bad");
    QTest::addColumn<QString>("why");
    const QByteArray picture = encoded(solid(20, 20, 0xFFAA5500), "PNG");
    QTest::newRow("no picture") << entry(u"Background.jpg"_s, QByteArray("just some text\n"), true)
                                << u"no picture"_s;
    // 100 MB of zeros deflates to a small entry; the error must report the entry as more than a
    // limit.
    QTest::newRow("100 MB of zeros") << QJsonObject{{u"name"_s, u"Background.jpg"_s},
                                                    {u"zeros"_s, 100'000'000},
                                                    {u"deflated"_s, true}}
                                     << u"more than"_s;
    // Declares 2000 bytes, inflates to 100 MB: reading stops past the 2000.
    QTest::newRow("100 MB of zeros declared small") << QJsonObject{{u"name"_s, u"Background.jpg"_s},
                                                                   {u"zeros"_s, 100'000'000},
                                                                   {u"deflated"_s, true},
                                                                   {u"lie_size"_s, 2000}}
                                                    << u"more than the 2000 bytes"_s;
    // The size in both headers is raised by 10, so the data ends before the declared size is
    // reached.
    QTest::newRow("declared larger than it is")
        << with(entry(u"Background.jpg"_s, picture, true), u"lie_size"_s, int(picture.size()) + 10)
        << u"declared"_s;
    // Only the flag bit is set and the data stays plain, so the refusal comes from the flag alone.
    QTest::newRow("encrypted") << with(entry(u"Background.jpg"_s, picture), u"encrypted"_s, true)
                               << u"encrypted"_s;
    // One byte of the CRC is flipped in both headers; the data still inflates but fails the check.
    QTest::newRow("wrong checksum")
        << with(entry(u"Background.jpg"_s, picture, true), u"bad_crc"_s, true) << u"CRC"_s;
    // The first 8 bytes of the deflate stream are overwritten; the error is only required to name
    // the entry.
    QTest::newRow("damaged deflate data")
        << with(entry(u"Background.jpg"_s, picture, true), u"damage_data"_s, true) << QString();
  }
  void brokenEntriesAreClearErrors() {
    QFETCH(QJsonObject, bad);
    QFETCH(QString, why);
    const QString folder = newFolder();
    const QString path = folder + QStringLiteral("/theme.zuvo");
    const QByteArray cover = encoded(solid(9, 9, 0xFF0000FF), "PNG");
    MAKE_ZIP(path, (QJsonArray{bad, entry(u"Cover.jpg"_s, cover, true)}),
             QByteArray("Back.Align=1\r\nFolder.Comment=still shown\r\n"));
    ageFile(path);
    const TFileState before = fileState(path);

    TFolderTheme theme;
    QVERIFY2(theme.Open(path, false), qPrintable(theme.Error()));
    TBitmap bitmap(3, 2);
    QVERIFY(!theme.GetImage(u"Background.jpg"_s, bitmap));
    QVERIFY2(theme.Error().contains(u"Background.jpg"_s) && theme.Error().contains(why),
             qPrintable(theme.Error()));
    QCOMPARE(bitmap.Width(), 3);
    QByteArray bytes("untouched");
    // Skipped for the no-picture row, whose entry holds intact bytes that simply are not an image.
    if (!why.contains(u"no picture"_s)) {
      QVERIFY(!theme.GetImageBytes(u"Background.jpg"_s, bytes));
      QCOMPARE(bytes, QByteArray("untouched"));
    }
    // The rest of the theme still reads.
    QVERIFY(theme.GetImage(u"Cover.jpg"_s, bitmap));
    QCOMPARE(bitmap.Width(), 9);

    // readFolderTheme reports the wallpaper's error but still returns the cover and both
    // parameters from the same archive, and nothing is written.
    const TFolderThemeInfo info =
        dizad::skin::readFolderTheme(folder, dizad::skin::ftpWallpaper | dizad::skin::ftpCover);
    QVERIFY(!info.Error.isEmpty());
    QVERIFY(info.Wallpaper.IsEmpty());
    QCOMPARE(info.Cover.Width(), 9);
    QCOMPARE(info.BackAlign, 1);
    QCOMPARE(info.Comment, u"still shown"_s);
    QVERIFY(fileState(path) == before);
  }

  void duplicateNamesFindTheFirst() {
    const QString path = newTheme();
    // Two entries share the name Cover.jpg; the 4 by 4 one comes first in the archive, and
    // GetImage must return it.
    MAKE_ZIP(path,
             (QJsonArray{entry(u"Cover.jpg"_s, encoded(solid(4, 4, 0xFFFF0000), "PNG")),
                         entry(u"Cover.jpg"_s, encoded(solid(7, 7, 0xFF00FF00), "PNG"))}),
             QByteArray());
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    TBitmap cover;
    QVERIFY(theme.GetImage(u"Cover.jpg"_s, cover));
    QCOMPARE(cover.Width(), 4);

    // Overwriting takes both away: afterwards the new picture is the only one.
    const QString source = FDir.filePath(u"new-cover.png"_s);
    QVERIFY(writeAll(source, encoded(solid(5, 5, 0xFF0000FF), "PNG")));
    // With replace set, AddImage drops every entry of that name, not just the first; Python then
    // sees a single entry.
    QVERIFY2(theme.AddImage(u"Cover.jpg"_s, source, true), qPrintable(theme.Error()));
    QVERIFY(theme.GetImage(u"Cover.jpg"_s, cover));
    QCOMPARE(cover.Width(), 5);
    QString error;
    const TZipContent content = readZip(path, &error);
    QVERIFY2(content.Valid, qPrintable(error));
    QCOMPARE(content.Entries.size(), 1);
  }

  void createNewMakesAStandardArchive() {
    const QString path = newTheme();
    // Open with true on a file that is no archive starts an empty theme instead of failing; the
    // old content is gone once the theme writes.
    QVERIFY(writeAll(path, QByteArray("an old file that is no archive")));
    const QString source = FDir.filePath(u"wallpaper.jpg"_s);
    const QByteArray wallpaper = encoded(solid(10, 5, 0xFF123456), "JPEG");
    QVERIFY(writeAll(source, wallpaper));
    {
      TFolderTheme theme;
      QVERIFY2(theme.Open(path, true), qPrintable(theme.Error()));
      QVERIFY(theme.Params().isEmpty());
      QVERIFY(!theme.ImageExists(u"Background.jpg"_s));
      QVERIFY2(theme.AddImage(u"Background.jpg"_s, source, false), qPrintable(theme.Error()));
      QVERIFY(theme.SetParam(u"Back.Align"_s, u"3"_s));
      QVERIFY(theme.SetParam(u"Folder.Comment"_s, u"Urlaub"_s));
      TBitmap bitmap;
      QVERIFY(theme.GetImage(u"Background.jpg"_s, bitmap));
      QCOMPARE(bitmap.Width(), 10);
    }
    QString error;
    const TZipContent content = readZip(path, &error);
    QVERIFY2(content.Valid, qPrintable(error));
    QCOMPARE(content.Bad, QString());
    // The two parameters land in the comment in the order they were set, each ending in CRLF; the
    // wallpaper is stored (method 0) with its JPEG bytes unchanged.
    QCOMPARE(content.Comment, QByteArray("Back.Align=3\r\nFolder.Comment=Urlaub\r\n"));
    QCOMPARE(content.Entries.size(), 1);
    QCOMPARE(content.Entries.at(0).first, u"Background.jpg"_s);
    QCOMPARE(content.Entries.at(0).second, wallpaper);
    QCOMPARE(content.Methods.at(0), 0);  // stored

    // An empty new theme is a valid archive too.
    const QString empty = newTheme();
    {
      TFolderTheme theme;
      // No file existed at this path, and Open with true alone must leave a valid archive with no
      // entries.
      QVERIFY(theme.Open(empty, true));
    }
    const TZipContent none = readZip(empty, &error);
    QVERIFY2(none.Valid, qPrintable(error));
    QVERIFY(none.Entries.isEmpty());
  }

  void themeWithoutPicturesKeepsItsFile() {
    // An archive of parameters alone: rewriting it must not lose the file.
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray(), QByteArray("Folder.Comment=only words\n"));
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    QVERIFY2(theme.SetParam(u"Back.Align"_s, u"1"_s), qPrintable(theme.Error()));
    QString error;
    TZipContent content = readZip(path, &error);
    QVERIFY2(content.Valid, qPrintable(error));
    // The old line ending in LF comes back ending in CRLF, and the new parameter is appended after
    // it.
    QCOMPARE(content.Comment, QByteArray("Folder.Comment=only words\r\nBack.Align=1\r\n"));
    QVERIFY(content.Entries.isEmpty());
    // The rewritten file keeps the 0640 mode set above.
    QCOMPARE(modeBits(path), 0640u);

    QVERIFY(theme.SetParam(u"Back.Align"_s, QString()));
    QVERIFY(theme.SetParam(u"Folder.Comment"_s, QString()));
    QVERIFY(theme.Params().isEmpty());
    content = readZip(path, &error);
    QVERIFY2(content.Valid, qPrintable(error));
    QCOMPARE(content.Comment, QByteArray());
    // Removing the last parameters leaves an empty comment, and the folder holds only theme.zuvo,
    // so no other file is left behind.
    QVERIFY(QDir(QFileInfo(path).path()).entryList(QDir::Files) == QStringList{u"theme.zuvo"_s});
  }

  void rewritingKeepsPermissions() {
    const QString path = newTheme();
    MAKE_ZIP(path, QJsonArray{entry(u"Cover.jpg"_s, encoded(solid(2, 2, 0xFF000000), "PNG"))},
             QByteArray());
    const QFile::Permissions mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther;
    QVERIFY(QFile::setPermissions(path, mode));
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    QVERIFY2(theme.SetParam(u"Back.Align"_s, u"2"_s), qPrintable(theme.Error()));
    // 0604 is owner read and write plus other read, exactly the QFile flags set above; the rewrite
    // must keep them.
    QCOMPARE(modeBits(path), 0604u);
  }

  void addImageReplacesOnlyWhenAsked() {
    const QString path = newTheme();
    const QByteArray oldWallpaper = encoded(solid(6, 6, 0xFF111111), "PNG");
    const QByteArray cover = encoded(solid(3, 3, 0xFF222222), "PNG");
    MAKE_ZIP(path,
             (QJsonArray{entry(u"Background.jpg"_s, oldWallpaper, true),
                         entry(u"Cover.jpg"_s, cover, true)}),
             QByteArray("Back.Align=2\n"));
    const QString source = FDir.filePath(u"replacement.png"_s);
    const QByteArray newWallpaper = encoded(solid(9, 4, 0xFF333333), "PNG");
    QVERIFY(writeAll(source, newWallpaper));
    ageFile(path);
    const TFileState before = fileState(path);

    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    // Without replace, an existing name makes AddImage fail with an error saying the picture is
    // already there, and the file stays untouched.
    QVERIFY(!theme.AddImage(u"Background.jpg"_s, source, false));
    QVERIFY2(theme.Error().contains(u"already"_s), qPrintable(theme.Error()));
    QVERIFY(fileState(path) == before);

    // With replace, the old entry goes and the new one is appended last, stored. Cover.jpg moves
    // first and keeps its deflated data and method, and the LF comment is copied as written
    // because no parameter changed.
    QVERIFY2(theme.AddImage(u"Background.jpg"_s, source, true), qPrintable(theme.Error()));
    QByteArray bytes;
    QVERIFY(theme.GetImageBytes(u"Background.jpg"_s, bytes));
    QCOMPARE(bytes, newWallpaper);
    QString error;
    const TZipContent content = readZip(path, &error);
    QVERIFY2(content.Valid, qPrintable(error));
    QCOMPARE(content.Bad, QString());
    QCOMPARE(content.Comment, QByteArray("Back.Align=2\n"));  // untouched, as it was written
    QCOMPARE(content.Entries.size(), 2);
    QCOMPARE(content.Entries.at(0), qMakePair(u"Cover.jpg"_s, cover));
    QCOMPARE(content.Entries.at(1), qMakePair(u"Background.jpg"_s, newWallpaper));
    QCOMPARE(content.Methods.at(0), 8);  // deflated, copied as it was
    QCOMPARE(content.Methods.at(1), 0);  // added stored
  }

  void addImageRefusesUnusableSources_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("missing") << u"missing"_s;
    QTest::newRow("folder") << u"folder"_s;
    QTest::newRow("larger than 32 MiB") << u"huge"_s;
  }
  // Each source cannot be added: a path that does not exist, a directory, or a file one byte over
  // kMaxThemeEntrySize.
  void addImageRefusesUnusableSources() {
    QFETCH(QString, kind);
    const QString folder = newFolder();
    const QString path = folder + u"/theme.zuvo"_s;
    MAKE_ZIP(path, QJsonArray(), QByteArray());
    const QString source = folder + u"/source"_s;
    if (kind == u"folder"_s) QVERIFY(QDir().mkpath(source));
    if (kind == u"huge"_s) {
      QFile file(source);
      QVERIFY(file.open(QIODevice::WriteOnly));
      QVERIFY(file.resize(dizad::skin::kMaxThemeEntrySize + 1));  // sparse: costs no disk
    }
    ageFile(path);
    const TFileState before = fileState(path);
    TFolderTheme theme;
    QVERIFY(theme.Open(path, false));
    QVERIFY(!theme.AddImage(u"Background.jpg"_s, source, true));
    // The error names the source path, and the archive is left without the entry and unchanged on
    // disk.
    QVERIFY2(theme.Error().contains(source), qPrintable(theme.Error()));
    QVERIFY(!theme.ImageExists(u"Background.jpg"_s));
    QVERIFY(fileState(path) == before);
  }

  // parseBackAlign accepts only 0 to 3; anything else gives 0, whether too big for an int,
  // negative, a word or empty.
  void backAlign_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("align");
    QTest::newRow("0") << u"0"_s << 0;
    QTest::newRow("1") << u"1"_s << 1;
    QTest::newRow("2") << u"2"_s << 2;
    QTest::newRow("3") << u"3"_s << 3;
    QTest::newRow("4") << u"4"_s << 0;
    QTest::newRow("-1") << u"-1"_s << 0;
    QTest::newRow("word") << u"right"_s << 0;
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("huge") << u"99999999999999999999"_s << 0;
  }
  void backAlign() {
    QFETCH(QString, value);
    QFETCH(int, align);
    QCOMPARE(dizad::skin::parseBackAlign(value), align);
  }

  void readFolderThemeOnAWorker() {
    // The folder's name holds a byte that is no UTF-8.
    const QByteArray base = dizad::toolkit::EncodeFileName(newFolder());
    const QByteArray folderBytes = base + QByteArray("/Ferien \xff");
    QVERIFY(::mkdir(folderBytes.constData(), 0755) == 0);
    // QTemporaryDir cannot spell that name to remove it.
    const auto removeFolder = qScopeGuard([&folderBytes] {
      ::unlink(QByteArray(folderBytes + "/theme.zuvo").constData());
      ::rmdir(folderBytes.constData());
    });
    // readFolderTheme gets the decoded QString; it finds the folder only if encoding that name
    // again yields the very bytes mkdir used.
    const QString folder = dizad::toolkit::DecodeFileName(folderBytes);
    // Python is handed a plain name; the archive then moves into the folder.
    const QString plain = dizad::toolkit::DecodeFileName(base) + u"/made.zip"_s;
    MAKE_ZIP(
        plain,
        (QJsonArray{entry(u"Background.jpg"_s, encoded(solid(30, 20, 0xFF405060), "JPEG"), true),
                    entry(u"Cover.jpg"_s, encoded(solid(12, 8, 0xFF607080), "PNG"))}),
        QByteArray("Back.Align=7\r\nFolder.Comment=Sommer\r\n"));
    QVERIFY(::rename(dizad::toolkit::EncodeFileName(plain).constData(),
                     QByteArray(folderBytes + "/theme.zuvo").constData()) == 0);

    TFolderThemeInfo info;
    // info is written on the worker and read only after join, which orders the write before the
    // reads.
    std::thread worker(
        [&] { info = dizad::skin::readFolderTheme(folder, dizad::skin::ftpWallpaper); });
    worker.join();
    QVERIFY(info.Found);
    QCOMPARE(info.Error, QString());
    QCOMPARE(info.Wallpaper.Width(), 30);
    QVERIFY(info.Cover.IsEmpty());  // not asked for
    QCOMPARE(info.BackAlign, 0);    // 7 is no corner
    QCOMPARE(info.Comment, u"Sommer"_s);

    // A trailing slash on the folder path is accepted, and with only ftpCover asked for, the
    // wallpaper stays empty.
    const TFolderThemeInfo cover =
        dizad::skin::readFolderTheme(folder + u"/"_s, dizad::skin::ftpCover);
    QCOMPARE(cover.Cover.Width(), 12);
    QVERIFY(cover.Wallpaper.IsEmpty());

    // The parent folder has no theme.zuvo: Found is false, and that is not an error.
    const TFolderThemeInfo none = dizad::skin::readFolderTheme(dizad::toolkit::DecodeFileName(base),
                                                               dizad::skin::ftpWallpaper);
    QVERIFY(!none.Found);
    QCOMPARE(none.Error, QString());
  }

  // splitThemeComment breaks lines on CR, LF or CRLF and keeps empty lines between breaks; a final
  // line end adds no empty line, and empty input gives an empty list. joinThemeComment ends every
  // line with CRLF and encodes it as UTF-8, so the two round-trip.
  void commentLinesSplitAndJoin() {
    QCOMPARE(dizad::skin::splitThemeComment("A=1\r\n\r\nB=2\r"),
             (QStringList{u"A=1"_s, QString(), u"B=2"_s}));
    QCOMPARE(dizad::skin::splitThemeComment("\n"), QStringList{QString()});
    QCOMPARE(dizad::skin::splitThemeComment(""), QStringList());
    const QStringList lines{u"A=1"_s, u"B=ä"_s};
    QCOMPARE(dizad::skin::joinThemeComment(lines), QByteArray("A=1\r\nB=\xc3\xa4\r\n"));
    QCOMPARE(dizad::skin::splitThemeComment(dizad::skin::joinThemeComment(lines)), lines);
  }
};

DIZAD_TEST(TestFolderTheme)
#include "tst_foldertheme.moc"
