#include "testregistry.h"

#include "asnobody.h"

#include "app/arguments.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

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
