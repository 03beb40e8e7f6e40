#include "testregistry.h"

#include "toolkit/rounding.h"

#include <QTest>
#include <cfenv>

using namespace dizad::toolkit;

// The one rounding rule of layout, skin sizes and resampled channels.
class TestRounding : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void halvesGoToEven_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    QTest::newRow("0.5") << 0.5 << 0;
    QTest::newRow("1.5") << 1.5 << 2;
    QTest::newRow("2.5") << 2.5 << 2;
    QTest::newRow("-0.5") << -0.5 << 0;
    QTest::newRow("-1.5") << -1.5 << -2;
    QTest::newRow("2.4999") << 2.4999 << 2;
    QTest::newRow("2.5001") << 2.5001 << 3;
    QTest::newRow("254.5") << 254.5 << 254;
    QTest::newRow("255.5") << 255.5 << 256;
  }
  void halvesGoToEven() {
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(roundHalfEven(value), expected);
  }

  // A library that switched the floating-point rounding mode must not change
  // the layout.
  void independentOfRoundingMode() {
    const int saved = std::fegetround();
    std::fesetround(FE_UPWARD);
    const int half = roundHalfEven(2.5);
    const int low = roundHalfEven(2.2);
    std::fesetround(saved);
    QCOMPARE(half, 2);
    QCOMPARE(low, 2);
  }
};
DIZAD_TEST(TestRounding)

#include "tst_rounding.moc"
