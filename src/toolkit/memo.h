#pragma once
// In-memory log: the lines other parts of the program trace to. It is never
// shown and writes no file; tests read it. Any thread may add lines.
//
// The program runs all day, so the log keeps only its newest lines: past
// MaxLines the oldest are dropped (a tenth at a time, so adding stays cheap).

#include <QMutex>
#include <QString>
#include <QStringList>

namespace dizad::toolkit {

class TMemo {
 public:
  explicit TMemo(qsizetype maxLines = 10000) : FMaxLines(maxLines < 1 ? 1 : maxLines) {}
  qsizetype MaxLines() const { return FMaxLines; }

  void Add(const QString& line);
  QStringList Lines() const;
  void Clear();
  bool Contains(const QString& fragment) const;

 private:
  const qsizetype FMaxLines;
  mutable QMutex FLock;
  QStringList FLines;  // guarded by FLock
};

// The process-wide log memo (the main window's Memo1 refers to it).
TMemo& LogMemo();

// Shorthand for LogMemo().Add(line); also echoes to stderr when
// DIZAD_LOG_STDERR is set, which helps when watching a run.
void logLine(const QString& line);

}  // namespace dizad::toolkit
