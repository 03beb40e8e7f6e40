#include "testregistry.h"

#include "toolkit/memo.h"

#include <QTest>

using namespace dizad::toolkit;

// The log keeps its newest lines and never grows without bound.
class TestMemo : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void keepsTheNewestLines_data() {
    QTest::addColumn<int>("cap");
    QTest::addColumn<int>("added");
    QTest::newRow("under the cap") << 100 << 60;
    QTest::newRow("at the cap") << 100 << 100;
    QTest::newRow("far past the cap") << 100 << 10050;
    QTest::newRow("cap of one") << 1 << 5;
  }
  void keepsTheNewestLines() {
    QFETCH(int, cap);
    QFETCH(int, added);
    TMemo memo(cap);
    for (int i = 0; i < added; ++i) memo.Add(QString::number(i));
    const QStringList lines = memo.Lines();
    QVERIFY(lines.size() <= cap);
    QVERIFY(lines.size() >= std::min(added, cap - cap / 10));
    // What is kept is a contiguous run ending with the newest line.
    QCOMPARE(lines.last(), QString::number(added - 1));
    for (qsizetype i = 0; i < lines.size(); ++i)
      QCOMPARE(lines.at(i), QString::number(added - lines.size() + int(i)));
  }
};

DIZAD_TEST(TestMemo)
#include "tst_memo.moc"
