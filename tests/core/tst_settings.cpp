/*
 * Checks TSettings against real INI files in temporary folders: an instance is built on a file
 * path, reads its values from that file, and writes each changed value back at once, keeping
 * unknown keys, comments, sections and CRLF endings. Setters announce the changed key through
 * OnChanged only when the value actually differs. A failed write keeps the new value in memory and
 * reports the file path once through the notice sink. ConfigDir is checked against the
 * XDG_CONFIG_HOME rules, with the environment restored after each row.
 */
#include "testregistry.h"

#include "core/settings.h"
#include "toolkit/notice.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad::core;
using dizad::toolkit::SetNoticeSink;
using dizad::toolkit::TNotice;

namespace {

// Gives empty bytes when the file cannot be opened, so an unreadable path compares as empty.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  // Truncate makes a rewrite replace older content completely.
  QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
}

}  // namespace

class TestSettings : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Without a file, ShowHidden and RestoreTabs default to true and DefaultView to an empty string.
  void defaultsWithoutAFile() {
    QTemporaryDir dir;
    TSettings s(dir.filePath(QStringLiteral("none/dizad.ini")));
    QCOMPARE(s.ShowHidden(), true);
    QCOMPARE(s.DefaultView(), QString());
    QCOMPARE(s.RestoreTabs(), true);
    // Reading never creates the file or its folder.
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("none"))));
  }

  void readsWhatTheFileSays_data() {
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("hidden");
    QTest::addColumn<QString>("view");
    QTest::addColumn<bool>("restore");
    // The view name is stored lowercased ("List" reads "list"). The next row shows that section
    // and key names ignore case and that an unknown view name reads as empty.
    QTest::newRow("all set") << QByteArray(
                                    "[Settings]\nShowHidden=0\nDefaultView=List\n"
                                    "RestoreTabs=false\n")
                             << false << QStringLiteral("list") << false;
    QTest::newRow("unknown view") << QByteArray("[settings]\ndefaultview=huge\n") << true
                                  << QString() << true;
    // A value that is not a boolean falls back to the default instead of being guessed.
    QTest::newRow("not a boolean")
        << QByteArray("[Settings]\nShowHidden=maybe\n") << true << "" << true;
    // The same key in a different section is ignored.
    QTest::newRow("other section only")
        << QByteArray("[Other]\nShowHidden=0\n") << true << "" << true;
  }
  void readsWhatTheFileSays() {
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("dizad.ini"));
    writeAll(file, content);
    TSettings s(file);
    QTEST(s.ShowHidden(), "hidden");
    QTEST(s.DefaultView(), "view");
    QTEST(s.RestoreTabs(), "restore");
  }

  void writesBackKeepingEverythingElse() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("conf/dizad.ini"));
    QDir().mkpath(dir.filePath(QStringLiteral("conf")));
    writeAll(file, "; mine\r\n[Settings]\r\nFuture=7\r\nShowHidden=1\r\n[Window]\r\nWidth=900\r\n");
    {
      TSettings s(file);
      QStringList changed;
      // The connection lives as long as link, which ends with this block before the file is read.
      auto link = s.OnChanged.Connect([&](const QString& key) { changed << key; });
      s.SetShowHidden(false);
      s.SetDefaultView(QStringLiteral("Thumbnails"));
      s.SetRestoreTabs(true);  // unchanged: neither written nor announced
      QCOMPARE(changed, (QStringList{TSettings::kShowHidden, TSettings::kDefaultView}));
    }
    // The new key is added at the end of [Settings], before [Window], with CRLF like the rest of
    // the file, and the view name is written lowercased.
    QCOMPARE(readAll(file), QByteArray("; mine\r\n[Settings]\r\nFuture=7\r\nShowHidden=0\r\n"
                                       "DefaultView=thumbnails\r\n[Window]\r\nWidth=900\r\n"));
    TSettings again(file);
    QCOMPARE(again.ShowHidden(), false);
    QCOMPARE(again.DefaultView(), TSettings::kViewThumbnails);
  }

  // Neither a nor a/b exists, so the first set must create both folders; a fresh instance then
  // reads the value back while the first one still lives.
  void createsItsFolderOnTheFirstWrite() {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("a/b/dizad.ini"));
    TSettings s(file);
    s.SetRestoreTabs(false);
    QCOMPARE(TSettings(file).RestoreTabs(), false);
  }

  void anUnwritableFileKeepsTheValueAndTellsOnce() {
    // The folder the file should live in is a file: no write can succeed,
    // not even as root.
    QTemporaryDir dir;
    const QString blocker = dir.filePath(QStringLiteral("dizad"));
    writeAll(blocker, "not a folder");
    const QString file = blocker + QStringLiteral("/dizad.ini");
    QStringList notices;
    // The sink captures the local list by reference, so it is reset before the checks and before
    // the slot returns.
    SetNoticeSink([&](const TNotice& n) { notices << n.Text; });
    TSettings s(file);
    s.SetShowHidden(false);
    s.SetDefaultView(TSettings::kViewList);
    SetNoticeSink(nullptr);
    QCOMPARE(s.ShowHidden(), false);
    QCOMPARE(s.DefaultView(), TSettings::kViewList);
    // Two failed writes produce only one notice, and that notice names the file path.
    QCOMPARE(notices.size(), 1);
    QVERIFY(notices.first().contains(file));
    // The blocking file keeps its content, so no failed write touched it.
    QCOMPARE(readAll(blocker), QByteArray("not a folder"));
  }

  void configDirFollowsXdgConfigHome_data() {
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QString>("expected");
    // An absolute XDG_CONFIG_HOME gets "/dizad" appended; a relative one is ignored just like an
    // unset one, giving ~/.config/dizad.
    QTest::newRow("absolute") << QByteArray("/tmp/cfg") << QStringLiteral("/tmp/cfg/dizad");
    QTest::newRow("relative is ignored")
        << QByteArray("cfg") << QDir::homePath() + QStringLiteral("/.config/dizad");
    QTest::newRow("unset") << QByteArray() << QDir::homePath() + QStringLiteral("/.config/dizad");
  }
  void configDirFollowsXdgConfigHome() {
    QFETCH(QByteArray, value);
    // Both the old value and whether it was set are kept, so an unset variable is unset again
    // rather than restored as empty.
    const QByteArray old = qgetenv("XDG_CONFIG_HOME");
    const bool had = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    if (value.isNull())
      qunsetenv("XDG_CONFIG_HOME");
    else
      qputenv("XDG_CONFIG_HOME", value);
    const QString dir = TSettings::ConfigDir();
    // The environment is restored before QTEST, because QTEST returns from the slot on failure and
    // would skip any later restore.
    if (had)
      qputenv("XDG_CONFIG_HOME", old);
    else
      qunsetenv("XDG_CONFIG_HOME");
    QTEST(dir, "expected");
  }
};

DIZAD_TEST(TestSettings)
#include "tst_settings.moc"
