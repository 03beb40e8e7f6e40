#pragma once
// The one timeout of every wait in the tests for a worker, a GIO answer, the
// window or another process. It is generous: on a busy two-core machine under
// a sanitizer a pass that takes milliseconds may take seconds. A wait ends as
// soon as its condition holds, so only a failing test pays for it.
//
// Qt Test's QTRY_* macros wait five seconds unless told otherwise; here they
// wait WaitMs. Included by testregistry.h, so every test program has it.

#include <QTest>
#include <chrono>

namespace dizad::test {

constexpr int WaitMs = 60000;
constexpr std::chrono::milliseconds Wait{WaitMs};

}  // namespace dizad::test

#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT((expr), ::dizad::test::WaitMs)
#define QTRY_VERIFY2(expr, messageExpression) \
  QTRY_VERIFY2_WITH_TIMEOUT((expr), (messageExpression), ::dizad::test::WaitMs)
#define QTRY_COMPARE(expr, expected) \
  QTRY_COMPARE_WITH_TIMEOUT((expr), (expected), ::dizad::test::WaitMs)
#undef QTRY_COMPARE_EQ
#define QTRY_COMPARE_EQ(left, right) \
  QTRY_COMPARE_EQ_WITH_TIMEOUT(left, right, ::dizad::test::WaitMs)
#undef QTRY_COMPARE_NE
#define QTRY_COMPARE_NE(left, right) \
  QTRY_COMPARE_NE_WITH_TIMEOUT(left, right, ::dizad::test::WaitMs)
#undef QTRY_COMPARE_LT
#define QTRY_COMPARE_LT(left, right) \
  QTRY_COMPARE_LT_WITH_TIMEOUT(left, right, ::dizad::test::WaitMs)
#undef QTRY_COMPARE_LE
#define QTRY_COMPARE_LE(left, right) \
  QTRY_COMPARE_LE_WITH_TIMEOUT(left, right, ::dizad::test::WaitMs)
#undef QTRY_COMPARE_GT
#define QTRY_COMPARE_GT(left, right) \
  QTRY_COMPARE_GT_WITH_TIMEOUT(left, right, ::dizad::test::WaitMs)
#undef QTRY_COMPARE_GE
#define QTRY_COMPARE_GE(left, right) \
  QTRY_COMPARE_GE_WITH_TIMEOUT(left, right, ::dizad::test::WaitMs)
