#include "testregistry.h"

#include "app/session.h"
#include "core/virtualpath.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad;

// The window's place and tabs, saved when it closes and read at the next
// start.
class TestSession : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;

  QString file() const { return FDir.filePath(QStringLiteral("config/dizad/session.ini")); }

  static void writeText(const QString& FileName, const QByteArray& Text) {
    QDir().mkpath(QFileInfo(FileName).absolutePath());
    QFile out(FileName);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(Text);
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(FDir.isValid()); }

  // Everything comes back as it was: odd names (bytes that are not UTF-8, a
  // line break), URIs and the drive overview; the folder for the file goes
  // under the config folder, made when missing.
  void roundTrip() {
    const QByteArray odd = toolkit::EncodeFileName(FDir.path()) + "/caf\xe9\nline";
    QCOMPARE(::mkdir(odd.constData(), 0755), 0);
    app::TSession session;
    session.Geometry = QRect(-40, 25, 900, 610);
    session.Maximized = true;
    session.Tabs = {FDir.path(), toolkit::DecodeFileName(odd), QStringLiteral("QDrive:\\"),
                    QStringLiteral("sftp://host/home/a b"), QStringLiteral("/")};
    session.Active = 3;
    QString error;
    QVERIFY2(app::WriteSession(file(), session, &error), qPrintable(error));
    app::TSession back;
    QVERIFY(app::ReadSession(file(), back));
    QCOMPARE(back.Geometry, session.Geometry);
    QCOMPARE(back.Maximized, true);
    QCOMPARE(back.Tabs, session.Tabs);
    QCOMPARE(back.Active, 3);
    // Written through a temporary file: nothing else is left in the folder.
    QCOMPARE(QDir(QFileInfo(file()).absolutePath()).entryList(QDir::Files),
             QStringList({QStringLiteral("session.ini")}));
    ::rmdir(odd.constData());
  }

  // A folder removed since is passed over without a word, and so is a search
  // tab (its results cannot be rebuilt from its path); the tab shown stays
  // the one it was, or the nearest before it when that one went.
  void vanishedFolders_data() {
    QTest::addColumn<int>("active");
    QTest::addColumn<int>("expected");
    QTest::newRow("active tab kept, after a gone one") << 2 << 1;
    QTest::newRow("active tab gone") << 1 << 0;
    QTest::newRow("first tab active") << 0 << 0;
    QTest::newRow("search tab active") << 4 << 1;
  }
  void vanishedFolders() {
    QFETCH(int, active);
    QFETCH(int, expected);
    const QString kept = FDir.filePath(QStringLiteral("kept"));
    const QString gone = FDir.filePath(QStringLiteral("gone"));
    const QString file = FDir.filePath(QStringLiteral("a-file"));
    QVERIFY(QDir().mkpath(kept));
    writeText(file, "x");
    app::TSession session;
    session.Tabs = {kept, gone, QStringLiteral("trash:///"), file, core::kSearchPath};
    session.Active = active;
    const int before = toolkit::LogMemo().Lines().size();
    const app::TSession live = app::LiveTabs(session);
    QCOMPARE(live.Tabs, QStringList({kept, QStringLiteral("trash:///")}));
    QCOMPARE(live.Active, expected);
    QCOMPARE(toolkit::LogMemo().Lines().size(), before);
  }

  void allTabsGone() {
    app::TSession session;
    session.Tabs = {FDir.filePath(QStringLiteral("nothing-here"))};
    const app::TSession live = app::LiveTabs(session);
    QVERIFY(live.Tabs.isEmpty());
    QCOMPARE(live.Active, 0);
  }

  // A damaged file restores nothing, leaves the caller's values alone and
  // says so in the log; a missing one is a first start, quietly.
  void damagedFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe garbage\n\x01\x02", 14);
    QTest::newRow("no window size") << QByteArray("[Tabs]\nCount=0\n");
    QTest::newRow("size not a number")
        << QByteArray("[Window]\nX=0\nY=0\nWidth=wide\nHeight=300\n[Tabs]\nCount=0\n");
    QTest::newRow("negative size")
        << QByteArray("[Window]\nX=0\nY=0\nWidth=-5\nHeight=300\n[Tabs]\nCount=0\n");
    QTest::newRow("no tab count") << QByteArray("[Window]\nX=0\nY=0\nWidth=800\nHeight=600\n");
    QTest::newRow("huge tab count")
        << QByteArray("[Window]\nX=0\nY=0\nWidth=800\nHeight=600\n[Tabs]\nCount=99999999\n");
    QTest::newRow("tab missing") << QByteArray(
        "[Window]\nX=0\nY=0\nWidth=800\nHeight=600\n[Tabs]\nCount=2\nTab1=/\n");
    QTest::newRow("truncated") << QByteArray("[Window]\nX=0\nY=0\nWid");
  }
  void damagedFile() {
    QFETCH(QByteArray, text);
    const QString name = FDir.filePath(QStringLiteral("damaged.ini"));
    writeText(name, text);
    app::TSession session;
    session.Tabs = {QStringLiteral("unchanged")};
    QVERIFY(!app::ReadSession(name, session));
    QCOMPARE(session.Tabs, QStringList({QStringLiteral("unchanged")}));
    QVERIFY(toolkit::LogMemo().Lines().last().contains(QStringLiteral("damaged")));
  }

  void missingFile() {
    const int before = toolkit::LogMemo().Lines().size();
    app::TSession session;
    QVERIFY(!app::ReadSession(FDir.filePath(QStringLiteral("none.ini")), session));
    QCOMPARE(toolkit::LogMemo().Lines().size(), before);
  }

  // A file that cannot be written keeps the old one and says why.
  void unwritableFolder() {
    if (::geteuid() == 0) QSKIP("root writes anywhere");
    const QString dir = FDir.filePath(QStringLiteral("locked"));
    QVERIFY(QDir().mkpath(dir));
    const QString name = dir + QStringLiteral("/session.ini");
    writeText(name, "old");
    QCOMPARE(::chmod(QFile::encodeName(dir).constData(), 0555), 0);
    app::TSession session;
    session.Geometry = QRect(0, 0, 800, 600);
    QString error;
    const bool written = app::WriteSession(name, session, &error);
    ::chmod(QFile::encodeName(dir).constData(), 0755);
    QVERIFY(!written);
    QVERIFY(!error.isEmpty());
    QFile old(name);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("old"));
  }
};

DIZAD_TEST(TestSession)
#include "tst_session.moc"
