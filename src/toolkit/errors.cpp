/*
 * Turns caught errors into user-readable text and log lines; exceptionMessage rethrows the pointer
 * to pick the matching text.
 */
#include "toolkit/errors.h"

#include "toolkit/memo.h"

#include <cstring>

namespace dizad::toolkit {

QString exceptionMessage(std::exception_ptr error) {
  try {
    if (error) std::rethrow_exception(error);
  } catch (const TError& e) {
    return e.Message();
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
    return QStringLiteral("Unknown error");
  }
  // Reached only for a null pointer, which yields an empty text.
  return QString();
}

QString SystemErrorText(int error) {
  // strerror may share one buffer between threads; strerror_r does not.
  char buffer[256];
  return QString::fromLocal8Bit(strerror_r(error, buffer, sizeof buffer));
}

void logCurrentError(const QString& Context) {
  logLine(Context + QStringLiteral(": ") + exceptionMessage(std::current_exception()));
}

}  // namespace dizad::toolkit
