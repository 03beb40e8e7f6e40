#include "testregistry.h"

#include "asnobody.h"

#include "app/arguments.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

// The command line: which arguments open which folders, and which are
// refused with a line that names them.
class TestArguments : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;
  QByteArray FRoot;  // the fixture's absolute path, as bytes

  static QByteArray nonUtf8Name() { return QByteArray("caf\xe9-folder"); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    FRoot = toolkit::EncodeFileName(FDir.path());
    QDir root(FDir.path());
    QVERIFY(root.mkpath(QStringLiteral("sub")));
    QVERIFY(root.mkpath(QStringLiteral("with space")));
    QVERIFY(root.mkpath(QStringLiteral("a:b")));
    QFile file(root.filePath(QStringLiteral("sub/notes.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(::mkdir(QByteArray(FRoot + '/' + nonUtf8Name()).constData(), 0755), 0);
  }

  // Qt cannot name the folder that is not UTF-8, so it would stay behind.
  void cleanupTestCase() { ::rmdir(QByteArray(FRoot + '/' + nonUtf8Name()).constData()); }

  void arguments_data() {
    QTest::addColumn<QByteArray>("arg");
    // The folder expected below the fixture ("" for the fixture itself),
    // or a text that must come back unchanged (starting with "=").
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("relative") << QByteArray("sub") << QByteArray("sub");
    QTest::newRow("relative with dots and slashes")
        << QByteArray("./sub//../sub/") << QByteArray("sub");
    QTest::newRow("dot") << QByteArray(".") << QByteArray("");
    QTest::newRow("absolute") << QByteArray("@/sub") << QByteArray("sub");
    QTest::newRow("file opens its folder") << QByteArray("sub/notes.txt") << QByteArray("sub");
    QTest::newRow("file URI with escapes")
        << QByteArray("file://@/with%20space") << QByteArray("with space");
    QTest::newRow("file URI in capitals") << QByteArray("FILE://@/sub") << QByteArray("sub");
    QTest::newRow("file URI, byte not UTF-8")
        << QByteArray("file://@/caf%E9-folder") << nonUtf8Name();
    QTest::newRow("bytes not UTF-8") << nonUtf8Name() << nonUtf8Name();
    QTest::newRow("sftp kept") << QByteArray("sftp://host/home/a b")
                               << QByteArray("=sftp://host/home/a b");
    QTest::newRow("trash kept") << QByteArray("trash:///") << QByteArray("=trash:///");
    QTest::newRow("drive overview") << QByteArray("QDrive:\\") << QByteArray("=QDrive:\\");
    QTest::newRow("colon in a relative name") << QByteArray("a:b") << QByteArray("a:b");
  }
  void arguments() {
    QFETCH(QByteArray, arg);
    QFETCH(QByteArray, expected);
    arg.replace('@', FRoot);
    const app::TStartTabs tabs = app::startTabs({arg}, FRoot);
    QVERIFY2(tabs.Errors.isEmpty(), qPrintable(tabs.Errors.join(u'\n')));
    QCOMPARE(tabs.Paths.size(), 1);
    if (expected.startsWith('=')) {
      QCOMPARE(tabs.Paths.first(), QString::fromUtf8(expected.mid(1)));
    } else {
      const QByteArray want = expected.isEmpty() ? FRoot : FRoot + '/' + expected;
      // The path must lead back to the very bytes on disk.
      QCOMPARE(toolkit::EncodeFileName(tabs.Paths.first()), want);
    }
  }

  // A refused argument opens nothing and gives one line that names it as the
  // user wrote it, with the reason; the others still open, in order.
  void refusedArguments_data() {
    QTest::addColumn<QByteArray>("arg");
    QTest::addColumn<QString>("line");
    QTest::newRow("missing") << QByteArray("missing")
                             << QStringLiteral(
                                    "dizad: cannot open \"missing\": No such file or directory");
    QTest::newRow("missing below a file")
        << QByteArray("sub/notes.txt/x")
        << QStringLiteral("dizad: cannot open \"sub/notes.txt/x\": Not a directory");
    QTest::newRow("missing, bytes not UTF-8, newline")
        << QByteArray("gone\xff\nx")
        << QStringLiteral("dizad: cannot open \"gone\\xff\\x0ax\": No such file or directory");
    QTest::newRow("empty") << QByteArray("")
                           << QStringLiteral("dizad: cannot open \"\": empty path");
    QTest::newRow("bad escape in a file URI")
        << QByteArray("file:///tmp/%zz")
        << QStringLiteral("dizad: cannot open \"file:///tmp/%zz\"");
  }
  void refusedArguments() {
    QFETCH(QByteArray, arg);
    QFETCH(QString, line);
    const app::TStartTabs tabs = app::startTabs({"sub", arg, "with space"}, FRoot);
    QCOMPARE(tabs.Paths, QStringList({FDir.path() + QStringLiteral("/sub"),
                                      FDir.path() + QStringLiteral("/with space")}));
    QCOMPARE(tabs.Errors.size(), 1);
    QVERIFY2(tabs.Errors.first().startsWith(line), qPrintable(tabs.Errors.first()));
    QVERIFY(!tabs.Errors.first().contains(u'\n'));
  }

  // A folder the user may not read opens nothing; a file in it neither.
  void unreadableFolder() {
    QTemporaryDir dir;
    const QByteArray root = toolkit::EncodeFileName(dir.path());
    QCOMPARE(::chmod(root.constData(), 0755), 0);
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("locked/inner")));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("open")));
    QCOMPARE(::chmod(QByteArray(root + "/locked").constData(), 0), 0);
    app::TStartTabs tabs;
    {
      const test::TAsNobody nobody;
      if (!nobody.Effective()) QSKIP("cannot take another identity");
      tabs = app::startTabs({"locked", "open", "locked/inner"}, root);
    }
    ::chmod(QByteArray(root + "/locked").constData(), 0755);
    QCOMPARE(tabs.Paths, QStringList({dir.path() + QStringLiteral("/open")}));
    QCOMPARE(
        tabs.Errors,
        QStringList({QStringLiteral("dizad: cannot open \"locked\": Permission denied"),
                     QStringLiteral("dizad: cannot open \"locked/inner\": Permission denied")}));
  }

  void noArgumentsNoTabs() {
    const app::TStartTabs tabs = app::startTabs(0, nullptr, FRoot);
    QVERIFY(tabs.Paths.isEmpty());
    QVERIFY(tabs.Errors.isEmpty());
  }

  void argvSkipsTheProgramName() {
    QByteArray program("dizad"), sub("sub");
    char* argv[] = {program.data(), sub.data(), nullptr};
    const app::TStartTabs tabs = app::startTabs(2, argv, FRoot);
    QCOMPARE(tabs.Paths, QStringList({FDir.path() + QStringLiteral("/sub")}));
  }

  // ./run passes the directory it was called from; the variable is not
  // handed on to programs started later.
  void startDirectoryFromTheCaller() {
    qputenv("DIZAD_CALLER_DIR", FRoot);
    QCOMPARE(app::startDirectory(), FRoot);
    QVERIFY(!qEnvironmentVariableIsSet("DIZAD_CALLER_DIR"));
    QCOMPARE(app::startDirectory(), toolkit::EncodeFileName(QDir::currentPath()));
  }

  // The options around the paths: what runs, what is a path, what is refused.
  void commandLine_data() {
    QTest::addColumn<QList<QByteArray>>("args");
    QTest::addColumn<int>("action");  // TCommandLine::TAction
    QTest::addColumn<bool>("newWindow");
    QTest::addColumn<QList<QByteArray>>("operands");
    using A = app::TCommandLine::TAction;
    using L = QList<QByteArray>;
    QTest::newRow("paths only") << L{"a", "b"} << int(A::Run) << false << L{"a", "b"};
    QTest::newRow("help") << L{"--help"} << int(A::Help) << false << L{};
    QTest::newRow("short help") << L{"-h"} << int(A::Help) << false << L{};
    QTest::newRow("version") << L{"--version"} << int(A::Version) << false << L{};
    QTest::newRow("first of help and version wins")
        << L{"--version", "--help"} << int(A::Version) << false << L{};
    QTest::newRow("new window among paths")
        << L{"a", "--new-window", "b"} << int(A::Run) << true << L{"a", "b"};
    QTest::newRow("unknown option") << L{"a", "--frobnicate"} << int(A::Error) << false << L{"a"};
    QTest::newRow("unknown short option") << L{"-x"} << int(A::Error) << false << L{};
    QTest::newRow("an error wins over help")
        << L{"--help", "--nope"} << int(A::Error) << false << L{};
    QTest::newRow("double dash ends options")
        << L{"--", "--help", "-x"} << int(A::Run) << false << L{"--help", "-x"};
    QTest::newRow("second double dash is a path")
        << L{"--", "--"} << int(A::Run) << false << L{"--"};
    QTest::newRow("a lone dash is a path") << L{"-"} << int(A::Run) << false << L{"-"};
    QTest::newRow("Qt's options and their values are Qt's")
        << L{"-platform", "offscreen", "-reverse", "--style=fusion", "a"} << int(A::Run) << false
        << L{"a"};
  }
  void commandLine() {
    QFETCH(QList<QByteArray>, args);
    QFETCH(int, action);
    QFETCH(bool, newWindow);
    QFETCH(QList<QByteArray>, operands);
    const app::TCommandLine line = app::parseCommandLine(args);
    QCOMPARE(int(line.Action), action);
    QCOMPARE(line.Operands, operands);
    if (line.Action == app::TCommandLine::TAction::Error) {
      QVERIFY2(line.Error.startsWith(QStringLiteral("dizad: unknown option \"")),
               qPrintable(line.Error));
      QVERIFY(line.Error.contains(QStringLiteral("dizad --help")));
    } else {
      QCOMPARE(line.NewWindow, newWindow);
    }
  }

  void versionNamesTheProgram() {
    QVERIFY(app::versionText().startsWith(QStringLiteral("dizad ")));
    QVERIFY(app::versionText().size() > 6);
    QVERIFY(app::usageText().contains(QStringLiteral("--new-window")));
  }

  // A file opens its folder and names itself to be selected; a folder names
  // nothing. What goes to a running window is absolute and carries every
  // byte, whatever the directory the second start ran in.
  void filesToRevealAndHandOver() {
    const QByteArray odd = FRoot + "/sub/odd\xe9 name";
    const int fd = ::open(odd.constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);
    const app::TStartTabs tabs =
        app::startTabs({"sub/notes.txt", "sub", "sub/odd\xe9 name", "trash:///"}, FRoot);
    QVERIFY2(tabs.Errors.isEmpty(), qPrintable(tabs.Errors.join(u'\n')));
    QCOMPARE(tabs.Reveal,
             QStringList({QStringLiteral("notes.txt"), QString(),
                          toolkit::DecodeFileName(QByteArray("odd\xe9 name")), QString()}));
    QCOMPARE(app::handOverUri(tabs, 0), QStringLiteral("file://") + QString::fromUtf8(FRoot) +
                                            QStringLiteral("/sub/notes.txt"));
    QVERIFY(app::handOverUri(tabs, 2).endsWith(QStringLiteral("/sub/odd%E9%20name")));
    QCOMPARE(app::handOverUri(tabs, 3), QStringLiteral("trash:///"));
    // The running window reads the URIs back to the same folders and files.
    QList<QByteArray> uris;
    for (qsizetype i = 0; i < tabs.Paths.size(); ++i)
      uris.append(app::handOverUri(tabs, i).toUtf8());
    const app::TStartTabs again = app::startTabs(uris, "/");
    QCOMPARE(again.Paths, tabs.Paths);
    QCOMPARE(again.Reveal, tabs.Reveal);
    ::unlink(odd.constData());
  }

  // Besides standard error, each line becomes a notice for the window (and
  // so reaches the log), without the program's name in front.
  void errorsBecomeNotices() {
    const QString line = QStringLiteral("dizad: cannot open \"x-%1\": test").arg(quintptr(this));
    const QString text = QStringLiteral("Cannot open \"x-%1\": test").arg(quintptr(this));
    app::reportStartErrors({line});
    QVERIFY(toolkit::NoticeHistory().contains(text));
    QVERIFY(toolkit::LogMemo().Lines().contains(text));
  }
};

DIZAD_TEST(TestArguments)
#include "tst_arguments.moc"
