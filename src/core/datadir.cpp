/*
 * Finds the program's data folder by testing folders for a readable skin file. It records each
 * folder tried so that the failure message can list them. An explicit override is the only folder
 * tried and is kept even when it lacks the data.
 */
#include "core/datadir.h"

#include <QDir>
#include <QFileInfo>

namespace dizad::core {

bool HoldsProgramData(const QString& Dir) {
  if (Dir.isEmpty()) return false;
  // Only the skin file is checked; no other data file is looked at.
  const QFileInfo skin(Dir + QStringLiteral("/Data/Theme/ThemeData.dez"));
  return skin.isFile() && skin.isReadable();
}

QStringList DataDirCandidates(const QString& ExeDir) {
  if (ExeDir.isEmpty()) return {};
  return {QDir::cleanPath(ExeDir), QDir::cleanPath(ExeDir + QStringLiteral("/../share/dizad"))};
}

TDataDir FindDataDir(const QString& ExeDir, const QString& Override) {
  TDataDir result;
  if (!Override.isEmpty()) {
    result.Dir = QDir::cleanPath(Override);
    result.Tried = {result.Dir};
    result.Found = HoldsProgramData(result.Dir);
    return result;
  }
  result.Tried = DataDirCandidates(ExeDir);
  for (const QString& dir : result.Tried) {
    if (HoldsProgramData(dir)) {
      result.Dir = dir;
      result.Found = true;
      return result;
    }
  }
  // With nothing found, Dir still gets a value (the root folder when ExeDir is empty), so it is
  // never empty.
  result.Dir = ExeDir.isEmpty() ? QDir::rootPath() : QDir::cleanPath(ExeDir);
  return result;
}

// Tried is empty only when ExeDir was empty, and then Dir (the root) is shown instead.
QString MissingDataMessage(const TDataDir& Data) {
  // The point first: a notice card cuts a long line at its end.
  return QStringLiteral(
             "Dizad's data files (skin, file types) are missing or unreadable: the window is "
             "drawn without its skin. Looked in %1")
      .arg(Data.Tried.isEmpty() ? Data.Dir : Data.Tried.join(QStringLiteral(", ")));
}

}  // namespace dizad::core
