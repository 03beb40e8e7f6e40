/*
 * Checks the clipboard file-list codecs. PutFiles writes one list of paths, with a copy or cut
 * flag, in several formats, and ReadFiles reads them back from whichever format it picks. The
 * encoders, decoders and file URI helpers are also tested directly. The round trip shows each
 * format alone yields the same paths and flag, and writtenBytes pins the exact bytes. readsOthers
 * feeds single formats as other programs write them, and formatOrder fixes the preference: the
 * GNOME list before the URI list, with the KDE marker deciding the cut.
 */
#include "testregistry.h"

#include "shell/clipformat.h"
#include "toolkit/filename.h"

#include <QMimeData>
#include <QTest>

using namespace dizad::shell;

namespace {

// A name with a byte that is not UTF-8 (0xFF), as the file-name codec reads it.
QString oddName() {
  return dizad::toolkit::DecodeFileName(QByteArray("/tmp/caf\xff.txt"));
}

}  // namespace

// Files on the clipboard in the formats other programs write and read.
class TestClipFormat : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // What we write reads back to the same paths and the same copy / cut,
  // whichever format a reader prefers.
  void roundTrip_data() {
    // Rows cover characters a URI must escape (space, %, #, newline, CR), a non-UTF-8 byte,
    // non-ASCII names and the root folder.
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("cut");
    QTest::newRow("copy one") << QStringList{QStringLiteral("/home/u/a.txt")} << false;
    QTest::newRow("cut two") << QStringList{QStringLiteral("/home/u/a.txt"),
                                            QStringLiteral("/home/u/b")}
                             << true;
    QTest::newRow("spaces and percent")
        << QStringList{QStringLiteral("/home/u/My Docs/50% off #1.txt")} << false;
    QTest::newRow("not UTF-8") << QStringList{oddName()} << true;
    QTest::newRow("newline and CR in a name")
        << QStringList{QStringLiteral("/tmp/two\nlines\r.txt")} << false;
    QTest::newRow("accents and CJK") << QStringList{QStringLiteral("/tmp/Ünïcödé 文件")} << true;
    QTest::newRow("root") << QStringList{QStringLiteral("/")} << false;
  }
  void roundTrip() {
    QFETCH(QStringList, paths);
    QFETCH(bool, cut);
    QMimeData data;
    // PutFiles fills every format into one QMimeData, from which each reader below takes its part.
    PutFiles(data, paths, cut);

    const TClipFiles all = ReadFiles(data);
    QCOMPARE(all.Paths, paths);
    QCOMPARE(all.Cut, cut);

    bool ok = false;
    // The GNOME format is decoded on its own, and ok must report it well-formed.
    const TClipFiles gnome =
        DecodeGnomeFiles(data.data(QString::fromLatin1(kGnomeCopiedFiles)), &ok);
    QVERIFY(ok);
    QCOMPARE(gnome.Paths, paths);
    QCOMPARE(gnome.Cut, cut);

    // A reader of the URI list alone (with the KDE marker for a cut).
    QMimeData uris;
    // Only the URI list and, when present, the KDE marker are copied, so for cut rows the flag
    // must come from that marker.
    uris.setData(QString::fromLatin1(kUriList), data.data(QString::fromLatin1(kUriList)));
    if (data.hasFormat(QString::fromLatin1(kKdeCutSelection)))
      uris.setData(QString::fromLatin1(kKdeCutSelection),
                   data.data(QString::fromLatin1(kKdeCutSelection)));
    const TClipFiles fromUris = ReadFiles(uris);
    QCOMPARE(fromUris.Paths, paths);
    QCOMPARE(fromUris.Cut, cut);
    // Every URI line ends in CRLF, including the last one.
    QVERIFY(data.data(QString::fromLatin1(kUriList)).endsWith("\r\n"));
  }

  // Exactly what other programs expect to find.
  void writtenBytes() {
    // One path has a space and one has a raw 0xFF byte. URIs escape them as %20 and %FF, the GNOME
    // form starts with its verb and has no final newline, and plain text keeps raw bytes joined by
    // LF.
    const QStringList paths{QStringLiteral("/a b/c.txt"), oddName()};
    QCOMPARE(EncodeGnomeFiles(paths, true),
             QByteArray("cut\nfile:///a%20b/c.txt\nfile:///tmp/caf%FF.txt"));
    QCOMPARE(EncodeGnomeFiles(paths, false).left(5), QByteArray("copy\n"));
    QCOMPARE(EncodeUriList(paths), QByteArray("file:///a%20b/c.txt\r\nfile:///tmp/caf%FF.txt\r\n"));
    QCOMPARE(EncodePlainPaths(paths), QByteArray("/a b/c.txt\n/tmp/caf\xff.txt"));
    QMimeData copy;
    PutFiles(copy, paths, false);
    // A copy writes no KDE cut marker at all.
    QVERIFY(!copy.hasFormat(QString::fromLatin1(kKdeCutSelection)));
  }

  // What other programs write, each format alone.
  void readsOthers_data() {
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<bool>("cut");
    const QString a = QStringLiteral("/home/u/a.txt");
    // In the URI rows the space in b is written as %20.
    const QString b = QStringLiteral("/home/u/b c");
    QTest::newRow("gnome copy") << QByteArray(kGnomeCopiedFiles)
                                << QByteArray("copy\nfile:///home/u/a.txt\nfile:///home/u/b%20c\n")
                                << QStringList{a, b} << false;
    QTest::newRow("gnome cut, CRLF")
        << QByteArray(kGnomeCopiedFiles) << QByteArray("cut\r\nfile:///home/u/a.txt\r\n")
        << QStringList{a} << true;
    // A localhost authority is read as local, and a folder's trailing slash is dropped.
    QTest::newRow("gnome, localhost and a folder's slash")
        << QByteArray(kGnomeCopiedFiles) << QByteArray("copy\nfile://localhost/home/u/b%20c/\n")
        << QStringList{b} << false;
    // Non-file schemes, repeated paths and other hosts are left out, which leaves one path.
    QTest::newRow("gnome, foreign schemes and duplicates skipped")
        << QByteArray(kGnomeCopiedFiles)
        << QByteArray(
               "copy\nsftp://host/x\nfile:///home/u/a.txt\nfile:///home/u/a.txt\n"
               "file://elsewhere.example/home/u/b%20c")
        << QStringList{a} << false;
    // A GNOME list without a leading copy or cut yields nothing.
    QTest::newRow("gnome, no verb")
        << QByteArray(kGnomeCopiedFiles) << QByteArray("file:///home/u/a.txt\n") << QStringList{}
        << false;
    // Comment lines and non-file URIs are skipped, and the last line needs no terminator.
    QTest::newRow("uri list, comments, no final CRLF")
        << QByteArray(kUriList)
        << QByteArray(
               "# from a browser\r\nfile:///home/u/a.txt\r\nhttps://x.example/y\r\n"
               "file:///home/u/b%20c")
        << QStringList{a, b} << false;
    QTest::newRow("uri list, bare LF")
        << QByteArray(kUriList) << QByteArray("file:///home/u/a.txt\n") << QStringList{a} << false;
    // An escaped slash, an escaped NUL byte and a relative file URI are all rejected, leaving no
    // paths.
    QTest::newRow("uri list, bad escapes") << QByteArray(kUriList)
                                           << QByteArray(
                                                  "file:///a%2Fb\r\n"
                                                  "file:///nul%00x\r\nfile:relative\r\n")
                                           << QStringList{} << false;
    // Plain text counts as files only when every non-blank line is an absolute path or file URI;
    // the prose row shows that one bad line rejects the whole text.
    QTest::newRow("plain paths") << QByteArray(kPlainText)
                                 << QByteArray("/home/u/a.txt\n\n/home/u/b c\n")
                                 << QStringList{a, b} << false;
    QTest::newRow("plain file URIs")
        << QByteArray(kPlainText) << QByteArray("file:///home/u/a.txt\r\n") << QStringList{a}
        << false;
    QTest::newRow("plain prose is not files")
        << QByteArray(kPlainText) << QByteArray("see /home/u/a.txt\n/home/u/b c") << QStringList{}
        << false;
    QTest::newRow("plain relative is not files")
        << QByteArray(kPlainText) << QByteArray("a.txt") << QStringList{} << false;
    // A GNOME list pasted as plain text, with its header line, is read as that list, including the
    // cut verb.
    QTest::newRow("plain, a GNOME list as text")
        << QByteArray(kPlainText)
        << QByteArray("x-special/nautilus-clipboard\ncut\nfile:///home/u/a.txt\n") << QStringList{a}
        << true;
    // Empty data yields no paths and a copy.
    QTest::newRow("empty") << QByteArray(kUriList) << QByteArray() << QStringList{} << false;
  }
  void readsOthers() {
    QFETCH(QByteArray, format);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, paths);
    QFETCH(bool, cut);
    QMimeData data;
    data.setData(QString::fromLatin1(format), bytes);
    const TClipFiles files = ReadFiles(data);
    QCOMPARE(files.Paths, paths);
    QCOMPARE(files.Cut, cut);
  }

  // Which format wins when several are there, and the KDE cut marker.
  void formatOrder() {
    // The three formats disagree, so the resulting path shows which one was read.
    QMimeData data;
    data.setData(QString::fromLatin1(kGnomeCopiedFiles), "cut\nfile:///g");
    data.setData(QString::fromLatin1(kUriList), "file:///u\r\n");
    data.setData(QString::fromLatin1(kPlainText), "/p");
    QCOMPARE(ReadFiles(data).Paths, QStringList{QStringLiteral("/g")});
    QVERIFY(ReadFiles(data).Cut);

    // A GNOME list without files falls back to the URI list.
    data.setData(QString::fromLatin1(kGnomeCopiedFiles), "copy\n");
    QCOMPARE(ReadFiles(data).Paths, QStringList{QStringLiteral("/u")});
    QVERIFY(!ReadFiles(data).Cut);
    // With the URI list in use, the KDE marker decides the cut: "1" means cut and "0" means copy.
    data.setData(QString::fromLatin1(kKdeCutSelection), "1");
    QVERIFY(ReadFiles(data).Cut);
    data.setData(QString::fromLatin1(kKdeCutSelection), "0");
    QVERIFY(!ReadFiles(data).Cut);
  }

  void fileUris() {
    // FileUriOf gives nothing for relative or empty paths. PathOfFileUri accepts an upper-case
    // scheme but rejects a missing path, other schemes and broken or NUL escapes.
    QCOMPARE(FileUriOf(QStringLiteral("relative/x")), QByteArray());
    QCOMPARE(FileUriOf(QString()), QByteArray());
    QCOMPARE(PathOfFileUri("FILE:///x"), QStringLiteral("/x"));
    QCOMPARE(PathOfFileUri("file:"), QString());
    QCOMPARE(PathOfFileUri("trash:///x"), QString());
    QCOMPARE(PathOfFileUri("file:///bad%zz"), QString());
    QCOMPARE(PathOfFileUri("file:///nul%00x"), QString());
    const QString odd = oddName();
    // A non-UTF-8 name survives path to URI to path, back to its exact bytes.
    QCOMPARE(PathOfFileUri(FileUriOf(odd)), odd);
    QCOMPARE(dizad::toolkit::EncodeFileName(PathOfFileUri(FileUriOf(odd))),
             QByteArray("/tmp/caf\xff.txt"));
  }
};

DIZAD_TEST(TestClipFormat)
#include "tst_clipformat.moc"
