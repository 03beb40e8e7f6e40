#include "testregistry.h"

#include "core/datadir.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

// Where the program finds its skin and file types: beside the executable in
// a build tree, under the prefix once installed, whatever the working
// directory; nowhere, and it says where it looked.
class TestDataDir : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  // Puts a skin file under Dir/Data/Theme.
  static bool plantData(const QString& Dir) {
    if (!QDir().mkpath(Dir + QStringLiteral("/Data/Theme"))) return false;
    QFile skin(Dir + QStringLiteral("/Data/Theme/ThemeData.dez"));
    return skin.open(QIODevice::WriteOnly) && skin.write("[Skin]\n") > 0;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    // A build tree: the program with Data beside it.
    QVERIFY(plantData(FDir.filePath(QStringLiteral("build"))));
    // An install: PREFIX/bin/dizad and PREFIX/share/dizad/Data.
    QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("prefix/bin"))));
    QVERIFY(plantData(FDir.filePath(QStringLiteral("prefix/share/dizad"))));
    // A program without its data, and a Data folder without the skin.
    QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("bare/bin"))));
    QVERIFY(QDir().mkpath(FDir.filePath(QStringLiteral("empty/Data/Theme"))));
  }

  void find_data() {
    QTest::addColumn<QString>("exeDir");
    QTest::addColumn<QString>("override");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<bool>("found");
    QTest::newRow("build tree") << "build"
                                << ""
                                << "build" << true;
    QTest::newRow("installed") << "prefix/bin"
                               << ""
                               << "prefix/share/dizad" << true;
    QTest::newRow("installed, path with dots") << "prefix/bin/../bin"
                                               << ""
                                               << "prefix/share/dizad" << true;
    QTest::newRow("missing") << "bare/bin"
                             << ""
                             << "bare/bin" << false;
    QTest::newRow("Data without its skin") << "empty"
                                           << ""
                                           << "empty" << false;
    QTest::newRow("override wins") << "build"
                                   << "prefix/share/dizad"
                                   << "prefix/share/dizad" << true;
    QTest::newRow("override pointing nowhere") << "build"
                                               << "nowhere"
                                               << "nowhere" << false;
  }
  void find() {
    QFETCH(QString, exeDir);
    QFETCH(QString, override);
    QFETCH(QString, dir);
    QFETCH(bool, found);
    const auto abs = [this](const QString& rel) {
      return rel.isEmpty() ? rel : QDir::cleanPath(FDir.filePath(rel));
    };
    // The working directory plays no part.
    const QString cwd = QDir::currentPath();
    QDir::setCurrent(FDir.filePath(QStringLiteral("build")));
    const core::TDataDir data = core::FindDataDir(abs(exeDir), abs(override));
    QDir::setCurrent(cwd);
    QCOMPARE(data.Dir, abs(dir));
    QCOMPARE(data.Found, found);
    if (!found) {
      const QString message = core::MissingDataMessage(data);
      // The message names where it looked, so a packager knows what to fix.
      for (const QString& tried : data.Tried)
        QVERIFY2(message.contains(tried), qPrintable(message));
      QVERIFY(!data.Tried.isEmpty());
    }
  }

  void noExecutableDirectory() {
    const core::TDataDir data = core::FindDataDir(QString(), QString());
    QVERIFY(!data.Found);
    QVERIFY(!data.Dir.isEmpty());
  }
};

DIZAD_TEST(TestDataDir)
#include "tst_datadir.moc"
