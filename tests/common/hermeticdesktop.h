#pragma once
// A desktop of a test program's own: XDG data, config and cache folders below
// one root, the system's MIME data and icons but applications only the test
// registers, programs on a private PATH, no session bus and GIO's built-in
// modules only. Made before main() (from a static object), so before GIO
// first reads the environment; a failure there aborts the test program.

#include <QByteArray>
#include <QString>

namespace dizad::test {

struct THermeticDirs {
  QString Root;
  QString BinDir;     // first on PATH
  QString LaunchDir;  // DIZAD_LAUNCH_DIR: where recording programs write
  QString ConfigDir;  // XDG_CONFIG_HOME (mimeapps.list goes here)
  QString CacheDir;   // XDG_CACHE_HOME
  QString AppsDir;    // XDG_DATA_HOME/applications, with a trailing "/"
};

// Makes the folders below Root and links the system's MIME data and icons.
THermeticDirs prepareHermeticDesktop(const QString& Root);
// Indexes the registered applications and points the environment at Dirs.
void enterHermeticDesktop(const THermeticDirs& Dirs);

// Writes a file of the set-up, making its folder; aborts when it cannot.
void writeSetupFile(const QString& Path, const QByteArray& Text, bool Executable = false);

}  // namespace dizad::test
