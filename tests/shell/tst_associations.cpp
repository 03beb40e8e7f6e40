/*
 * Checks the shell's file-type associations against the applications the test environment
 * installs. It covers which program a file name maps to, which open-with handlers an extension
 * lists under each filter, and whether opening a file starts the right program. The launched
 * helper reads what a started program left in the launch directory under its own name. The opening
 * cases poll it with QTRY until the launch, which finishes later, has written it. Every case
 * writes its files into one temporary folder that lives as long as the test object.
 */
#include "testregistry.h"

#include "shell/associations.h"
#include "shellenv.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace dizad::shell;
using dizad::test::shellEnv;

namespace {

// Returns the trimmed contents of LaunchDir/<program>, or an empty string while that file cannot
// be opened, so QTRY loops can poll it until the launched program has written it.
QString launched(const QString& program) {
  QFile f(shellEnv().LaunchDir + QLatin1Char('/') + program);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return QString::fromUtf8(f.readAll()).trimmed();
}

// Collects the UI name of each handler in the order the enumeration reports them. With paths
// given, it also appends each handler's GetName to it in step.
QStringList handlers(const QString& extension, quint32 filter, QStringList* paths = nullptr) {
  QStringList names;
  EnumOpenWithHandlers(extension, filter, [&](const TAssocHandler& h) {
    names << h.GetUIName();
    if (paths) *paths << h.GetName();
  });
  return names;
}

}  // namespace

// Default programs, open-with handlers and opening files, against the test's
// own applications (shellenv.h).
class TestAssociations : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  // Writes bytes to a file of that name in the shared temporary folder, replacing any earlier
  // file, and returns its full path. The default of one byte gives each file some content to open.
  QString file(const QString& name, const QByteArray& bytes = "x") {
    const QString path = FDir.path() + QLatin1Char('/') + name;
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
  }

 private Q_SLOTS:
  // Rows pair a file name with the expected program's file name in BinDir. An empty program means
  // no association, and the upper-case row expects the extension match to ignore case.
  void associatedExecutable_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("program");
    QTest::newRow("jpeg") << "photo.jpg"
                          << "dizad-viewer";
    QTest::newRow("jpeg upper case") << "PHOTO.JPG"
                                     << "dizad-viewer";
    QTest::newRow("text") << "notes.txt"
                          << "dizad-notes";
    QTest::newRow("no program for the type") << "data.unknownext" << QString();
    QTest::newRow("no extension") << "blob" << QString();
  }
  void associatedExecutable() {
    QFETCH(QString, name);
    QFETCH(QString, program);
    // The full BinDir path is built only when a program is expected; otherwise
    // AssociatedExecutable must return an empty string.
    const QString expected =
        program.isEmpty() ? QString() : shellEnv().BinDir + QLatin1Char('/') + program;
    QCOMPARE(AssociatedExecutable(file(name)), expected);
  }

  void openWithHandlers() {
    // Paths is filled alongside the recommended names so every reported handler can be checked to
    // exist on disk.
    QStringList paths;
    const QStringList recommended =
        handlers(QStringLiteral(".jpg"), ASSOC_FILTER_RECOMMENDED, &paths);
    QVERIFY(recommended.contains(QStringLiteral("Dizad Viewer")));
    QVERIFY(recommended.contains(QStringLiteral("Dizad Paint")));
    // Its program is nowhere on PATH, so it could open nothing.
    QVERIFY(!recommended.contains(QStringLiteral("Dizad Ghost")));
    QVERIFY(paths.contains(shellEnv().BinDir + QStringLiteral("/dizad-paint")));
    for (const QString& p : paths) QVERIFY2(QFile::exists(p), qPrintable(p));
    // The leading dot is optional: "jpg" must yield the same list, in the same order, as ".jpg".
    QCOMPARE(handlers(QStringLiteral("jpg"), ASSOC_FILTER_RECOMMENDED), recommended);

    // C++ sources are text: the text program is among all handlers, not the recommended.
    QVERIFY(!handlers(QStringLiteral(".cpp"), ASSOC_FILTER_RECOMMENDED)
                 .contains(QStringLiteral("Dizad Notes")));
    QVERIFY(handlers(QStringLiteral(".cpp"), ASSOC_FILTER_NONE)
                .contains(QStringLiteral("Dizad Notes")));
    QVERIFY(handlers(QStringLiteral(".txt"), ASSOC_FILTER_RECOMMENDED)
                .contains(QStringLiteral("Dizad Notes")));
  }

  // An empty string, a lone dot and an unknown extension must all yield no handler under either
  // filter.
  void noHandlers_data() {
    QTest::addColumn<QString>("extension");
    QTest::newRow("empty") << QString();
    QTest::newRow("dot only") << QStringLiteral(".");
    QTest::newRow("unknown") << QStringLiteral(".unknownext");
  }
  void noHandlers() {
    QFETCH(QString, extension);
    QVERIFY(handlers(extension, ASSOC_FILTER_RECOMMENDED).isEmpty());
    QVERIFY(handlers(extension, ASSOC_FILTER_NONE).isEmpty());
  }

  void openWithDefaultApplication() {
    // The space in the name checks that the path reaches the viewer whole, as one argument.
    const QString path = file(QStringLiteral("holiday photo.jpg"));
    QVERIFY(ShellOpenFile(path));
    QTRY_COMPARE(launched(QStringLiteral("dizad-viewer")), path);
  }

  void invokeHandler() {
    const QString path = file(QStringLiteral("drawing.jpg"));
    bool invoked = false;
    // Invoke is called inside the enumeration callback on the handler whose UI name matches;
    // invoked stays false if no such handler is reported.
    EnumOpenWithHandlers(QStringLiteral(".jpg"), ASSOC_FILTER_NONE, [&](const TAssocHandler& h) {
      if (h.GetUIName() == QLatin1String("Dizad Paint")) invoked = h.Invoke(path);
    });
    QVERIFY(invoked);
    // The paint program takes URIs; GIO hands local files over as paths all the same.
    QTRY_VERIFY(!launched(QStringLiteral("dizad-paint")).isEmpty());
    const QString got = launched(QStringLiteral("dizad-paint"));
    QVERIFY2(got == path || got == QUrl::fromLocalFile(path).toString(), qPrintable(got));
  }

  // A double click never runs a program file: a script opens in the program for its
  // type (shell scripts are text), a program file without one opens nowhere.
  void programFileIsNotRun() {
    // The script creates this marker if it is ever run, so its absence at the end shows that no
    // open executed it.
    const QString marker = FDir.path() + QStringLiteral("/ran");
    const QString script =
        file(QStringLiteral("run-me.sh"), "#!/bin/sh\ntouch '" + marker.toUtf8() + "'\n");
    // The owner execute bit makes the script a runnable program, so opening it in the text program
    // shows that type wins over execution.
    QVERIFY(QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner));
    QVERIFY(ShellOpenFile(script));
    QTRY_COMPARE(launched(QStringLiteral("dizad-notes")), script);
    const QString program = FDir.path() + QStringLiteral("/tool");
    // A copy of /bin/true is an executable with no extension and no associated program, so opening
    // it must fail.
    QVERIFY(QFile::copy(QStringLiteral("/bin/true"), program));
    QVERIFY(!ShellOpenFile(program));
    QVERIFY(!ShellOpenFile(FDir.path() + QStringLiteral("/missing.unknownext")));
    QVERIFY(!ShellOpenFile(QString()));
    QVERIFY(!QFile::exists(marker));
  }

  // A file that opens nowhere is told to the user as a notice (which the
  // log gets too), naming the file and why.
  void failedOpenIsToldToTheUser_data() {
    // Each row gives a file name and the text the single logged line must start with. The
    // missing-file text ends in ": " because a reason follows it.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("notice");
    QTest::newRow("program without a handler")
        << QStringLiteral("tool") << QStringLiteral("No application is set to open \"tool\"");
    QTest::newRow("missing file") << QStringLiteral("missing.unknownext")
                                  << QStringLiteral("Cannot open \"missing.unknownext\": ");
  }
  void failedOpenIsToldToTheUser() {
    QFETCH(QString, name);
    QFETCH(QString, notice);
    const QString path = FDir.path() + QLatin1Char('/') + name;
    // The tool copy may remain in the shared folder from programFileIsNotRun, so it is copied only
    // when absent.
    if (name == QLatin1String("tool") && !QFile::exists(path))
      QVERIFY(QFile::copy(QStringLiteral("/bin/true"), path));
    // The log is cleared first so that the failed open must add exactly one line.
    dizad::toolkit::LogMemo().Clear();
    QVERIFY(!ShellOpenFile(path));
    const QStringList lines = dizad::toolkit::LogMemo().Lines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines.first().startsWith(notice) && lines.first().size() >= notice.size(),
             qPrintable(lines.first()));
    // For a notice ending in ": ", more than 8 characters beyond it show that a reason was
    // appended.
    if (notice.endsWith(QLatin1String(": ")))
      QVERIFY2(lines.first().size() > notice.size() + 8, qPrintable(lines.first()));
    // The same line must be the latest notice-history entry, so the user saw what the log got.
    QCOMPARE(dizad::toolkit::NoticeHistory().last(), lines.first());
  }
};

DIZAD_TEST(TestAssociations)
#include "tst_associations.moc"
