#pragma once
// Helpers of the tests that mount real volumes: loop-mounted ext2 images
// under the home folder, which GIO shows like sticks. Mounting needs the
// right to mount (the test machine runs as root).

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>
#include "testwait.h"

namespace dizad::test {

// Runs a command; empty when it succeeded, else why it failed.
inline QString runCommand(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  if (!process.waitForFinished(dizad::test::WaitMs))
    return program + QStringLiteral(" did not run: ") + process.errorString();
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
    return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) +
           QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError());
  return QString();
}

// An empty ext2 file system of megabytes MB in a new image file; empty when
// it was made, else why not.
inline QString makeExt2Image(const QString& path, int megabytes) {
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20))
      return QStringLiteral("cannot make ") + path + QStringLiteral(": ") + file.errorString();
  }
  return runCommand(QStringLiteral("mkfs.ext2"),
                    {QStringLiteral("-q"), QStringLiteral("-F"), path});
}

// Unmounts point after a test, lazily when it is still busy.
inline void releaseMount(const QString& point) {
  if (!runCommand(QStringLiteral("umount"), {point}).isEmpty())
    runCommand(QStringLiteral("umount"), {QStringLiteral("-l"), point});
}

}  // namespace dizad::test
