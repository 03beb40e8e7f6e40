#include "testregistry.h"

#include "toolkit/errors.h"
#include "toolkit/filename.h"

#include <cerrno>

#include <QTest>

using namespace dizad::toolkit;

// File names are bytes: every name comes back as the bytes it was read from,
// and a message shows the bytes that are not text as \xNN.
class TestFileName : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void roundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("printable");
    QTest::newRow("ascii") << QByteArray("notes.txt") << true << QStringLiteral("notes.txt");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9.txt") << true
                           << QString::fromUtf8("caf\xc3\xa9.txt");
    // A character outside the basic plane is a surrogate pair, not two escapes.
    QTest::newRow("astral") << QByteArray("\xf0\x9f\x8e\xb5.ogg") << true
                            << QString::fromUtf8("\xf0\x9f\x8e\xb5.ogg");
    QTest::newRow("latin-1 byte") << QByteArray("caf\xe9.txt") << false
                                  << QStringLiteral("caf\\xe9.txt");
    QTest::newRow("bytes around text") << QByteArray(
                                              "\xff\xfe"
                                              "a\xc3\xa9"
                                              "\x80")
                                       << false << QString::fromUtf8("\\xff\\xfea\xc3\xa9\\x80");
    QTest::newRow("cut sequence") << QByteArray("a\xe2\x82") << false
                                  << QStringLiteral("a\\xe2\\x82");
    QTest::newRow("control characters")
        << QByteArray("a\nb\tc\x7f") << true << QStringLiteral("a\\x0ab\\x09c\\x7f");
  }
  void roundTrip() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, valid);
    QFETCH(QString, printable);
    bool wasValid = !valid;
    const QString name = DecodeFileName(bytes.constData(), bytes.size(), &wasValid);
    QCOMPARE(wasValid, valid);
    QCOMPARE(EncodeFileName(name), bytes);
    QCOMPARE(PrintableFileName(name), printable);
  }

  void systemErrorText() {
    QCOMPARE(SystemErrorText(ENOENT), QStringLiteral("No such file or directory"));
    QVERIFY(!SystemErrorText(123456).isEmpty());
  }
};

DIZAD_TEST(TestFileName)
#include "tst_filename.moc"
