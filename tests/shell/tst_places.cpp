/*
 * Checks the person's own folders for the drive overview: parseUserDirValue on single values from
 * user-dirs.dirs, then placePaths and listPlaces against real folders under the home directory.
 * Folders are created through makeFolders, which records each one in made. cleanup then deletes
 * the written user-dirs.dirs and every recorded folder after each test function, so each test
 * starts from the same home.
 */
#include "testregistry.h"

#include "shell/places.h"
#include "shellenv.h"

#include <QDir>
#include <QFile>
#include <QTest>

using namespace dizad::shell;

// The person's own folders of the drive overview, read from a hermetic home
// and its user-dirs.dirs.
class TestPlaces : public QObject {
  Q_OBJECT

  QString home() const { return QDir::homePath(); }
  // Uses XDG_CONFIG_HOME when it is set, otherwise home plus /.config; with it unset and home /h
  // the result is /h/.config/user-dirs.dirs.
  QString userDirsFile() const {
    return qEnvironmentVariable("XDG_CONFIG_HOME", home() + QStringLiteral("/.config")) +
           QStringLiteral("/user-dirs.dirs");
  }
  // The parent folder is made first so the open cannot fail for want of it; Truncate drops
  // anything an earlier test wrote.
  void writeUserDirs(const QByteArray& text) {
    QDir().mkpath(QFileInfo(userDirsFile()).absolutePath());
    QFile f(userDirsFile());
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text);
  }
  // Every folder makeFolders created, so cleanup can remove exactly those.
  QStringList made;
  void makeFolders(const QStringList& paths) {
    for (const QString& p : paths) {
      QVERIFY(QDir().mkpath(p));
      made << p;
    }
  }

 private Q_SLOTS:
  void cleanup() {
    QFile::remove(userDirsFile());
    // removeRecursively also takes any contents, and clearing the list keeps the next cleanup from
    // touching them again.
    for (const QString& p : made) QDir(p).removeRecursively();
    made.clear();
  }

  // Each row gives the text after the '=' in user-dirs.dirs and the path expected with home "/h";
  // a null QString means the value is refused.
  void userDirValues_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("under home") << QStringLiteral("\"$HOME/Music\"") << QStringLiteral("/h/Music");
    // "$HOME/" yields the home without its trailing slash.
    QTest::newRow("home itself") << QStringLiteral("\"$HOME/\"") << QStringLiteral("/h");
    QTest::newRow("absolute") << QStringLiteral("\"/data/Pics\"") << QStringLiteral("/data/Pics");
    // The C++ literal is the quoted text $HOME/My \"Docs\"; the backslashes are dropped, giving
    // /h/My "Docs".
    QTest::newRow("escaped quote and space")
        << QStringLiteral("\"$HOME/My \\\"Docs\\\"\"") << QStringLiteral("/h/My \"Docs\"");
    QTest::newRow("relative is refused") << QStringLiteral("\"Music\"") << QString();
    QTest::newRow("unquoted is refused") << QStringLiteral("$HOME/Music") << QString();
    QTest::newRow("other variable is refused") << QStringLiteral("\"$XDG/x\"") << QString();
  }
  void userDirValues() {
    QFETCH(QString, value);
    QFETCH(QString, expected);
    // The home is passed in, so these rows do not depend on the real home directory.
    QCOMPARE(parseUserDirValue(value, QStringLiteral("/h")), expected);
  }

  // Exactly the folders that exist, home first, in the usual order; a
  // folder pointed at home, a missing one and a file are left out, and a
  // folder the file does not name is found under its usual name.
  void listsTheFoldersThatExist() {
    const QString h = home();
    // A sibling of home reached through "..": the file names it in cleaned form, and the expected
    // list uses the same form.
    const QString outside = QDir(h).absoluteFilePath(QStringLiteral("../elsewhere-pics"));
    makeFolders({h + QStringLiteral("/Schreibtisch"), h + QStringLiteral("/Docs"),
                 h + QStringLiteral("/Downloads"), outside, h + QStringLiteral("/Desktop")});
    QFile file(h + QStringLiteral("/Videos"));  // a file, not a folder
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    // Desktop is renamed, Music points at home itself and is dropped, Videos names a file,
    // Templates repeats Docs, and Downloads is not named at all.
    writeUserDirs(
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
        "XDG_DOCUMENTS_DIR=\"$HOME/Docs\"\n"
        "XDG_MUSIC_DIR=\"$HOME/\"\n"
        "XDG_PICTURES_DIR=\"" +
        QFile::encodeName(QDir::cleanPath(outside)) +
        "\"\n"
        "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n"
        "XDG_TEMPLATES_DIR=\"$HOME/Docs\"\n");
    // h/Desktop exists but is not expected, because the file names Schreibtisch for the desktop.
    const QStringList expected{h, h + QStringLiteral("/Schreibtisch"), h + QStringLiteral("/Docs"),
                               h + QStringLiteral("/Downloads"), QDir::cleanPath(outside)};
    QCOMPARE(placePaths(), expected);
    // Removed by hand because it was not recorded in made.
    QFile::remove(h + QStringLiteral("/Videos"));

    const auto records = listPlaces();
    QCOMPARE(int(records.size()), expected.size());
    QCOMPARE(records[0]->DisplayName(), QStringLiteral("Home"));
    QCOMPARE(records[2]->DisplayName(), QStringLiteral("Docs"));
    for (const TItemIdList& r : records) {
      QVERIFY(r->Place);
      QVERIFY(r->IsFolderLike());
      // Each record's Name is its full path.
      QCOMPARE(r->Name, r->Path());
    }
  }

  // Without user-dirs.dirs the usual names are used.
  void usualNamesWithoutUserDirs() {
    // Only these two usual folders exist, so home, Music and Pictures are all that is listed, in
    // that order.
    makeFolders({home() + QStringLiteral("/Music"), home() + QStringLiteral("/Pictures")});
    QCOMPARE(placePaths(), QStringList({home(), home() + QStringLiteral("/Music"),
                                        home() + QStringLiteral("/Pictures")}));
  }
};

DIZAD_TEST(TestPlaces)
#include "tst_places.moc"
