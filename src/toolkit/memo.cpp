/*
 * Keeps the process's log lines in one list behind a mutex, so each method takes the lock for its
 * whole body; logLine feeds the single static memo and may echo to stderr.
 */
#include "toolkit/memo.h"

#include <QMutexLocker>
#include <algorithm>
#include <cstdio>

namespace dizad::toolkit {

void TMemo::Add(const QString& line) {
  QMutexLocker lock(&FLock);
  // At the default 10000 lines the next Add drops the 1000 oldest and then appends, leaving 9001;
  // below 10 lines a tenth rounds to 0, so at least one line goes.
  if (FLines.size() >= FMaxLines) FLines.remove(0, std::max<qsizetype>(1, FMaxLines / 10));
  FLines.append(line);
}

QStringList TMemo::Lines() const {
  QMutexLocker lock(&FLock);
  return FLines;
}

void TMemo::Clear() {
  QMutexLocker lock(&FLock);
  FLines.clear();
}

bool TMemo::Contains(const QString& fragment) const {
  QMutexLocker lock(&FLock);
  for (const QString& l : FLines)
    if (l.contains(fragment)) return true;
  return false;
}

TMemo& LogMemo() {
  static TMemo memo;
  return memo;
}

void logLine(const QString& line) {
  LogMemo().Add(line);
  // Read only once, on the first logLine call.
  static const bool echo = qEnvironmentVariableIsSet("DIZAD_LOG_STDERR");
  if (echo) std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

}  // namespace dizad::toolkit
