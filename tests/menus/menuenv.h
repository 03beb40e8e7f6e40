#pragma once
// The hermetic desktop of the side menu's tests: XDG data and config folders
// of their own, with applications whose programs are scripts on a private
// PATH (each writes its arguments and working folder to a marker file), one
// program that is a Windows file with version information, and no session
// bus. Set up before main(), so before GIO first reads the environment.

#include <QString>
#include <QStringList>

namespace dizad::test {

struct TMenuEnv {
  QString Root;
  QString BinDir;     // first on PATH
  QString LaunchDir;  // <program>.<n>: one file per launch
  QString ConfigDir;  // XDG_CONFIG_HOME
  QString WinApp;     // the Windows program ("Dizad Test" is its product name)
};

const TMenuEnv& menuEnv();

// The launches of Program recorded so far, oldest first: each the lines
// "cwd=<folder>" then one line per argument.
QList<QStringList> launchesOf(const QString& Program);
// Forgets every recorded launch.
void clearLaunches();

}  // namespace dizad::test
