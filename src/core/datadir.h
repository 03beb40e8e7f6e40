#pragma once
// Where the program's data (the skin, the file types and groups: "Data/...")
// lives, found from the executable's own location so the program runs the
// same from a launcher, a terminal anywhere or a second instance:
// - a build tree keeps a link "Data" beside the executable (CMake makes it);
// - an installed program finds PREFIX/share/dizad from PREFIX/bin/dizad.
// DIZAD_DATA_DIR names the folder outright (a packager's odd layout, tests).
// "AppPath:\" points at the folder found (core::setAppDir).
//
// Any thread; reads the file system only.

#include <QString>
#include <QStringList>

namespace dizad::core {

struct TDataDir {
  QString Dir;         // what AppDir becomes; never empty
  bool Found = false;  // Dir holds the program's data
  QStringList Tried;   // the folders looked at, in order (for the message)
};

// True when Dir holds the program's skin file ("Data/Theme/ThemeData.dez")
// and it can be read.
bool HoldsProgramData(const QString& Dir);

// The folders looked at for an executable in ExeDir: ExeDir itself, then
// ExeDir/../share/dizad; cleaned, without a trailing "/".
QStringList DataDirCandidates(const QString& ExeDir);

// Override (the value of DIZAD_DATA_DIR) when not empty, whether it holds
// the data or not; else the first candidate that holds it; else ExeDir with
// Found false.
TDataDir FindDataDir(const QString& ExeDir, const QString& Override);

// The line the log and the window show when the data was not found.
QString MissingDataMessage(const TDataDir& Data);

}  // namespace dizad::core
