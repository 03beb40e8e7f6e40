#pragma once
// The command line: "dizad [PATH or URI]...". Every argument names a tab to
// open at start, the first one active:
// - a local path, absolute or relative to the directory the program was
//   started from; a file opens the folder that holds it;
// - a "file://" URI, decoded to its local path and then taken as one;
// - any other URI ("sftp://host/dir", "trash:///"), a location of the shell,
//   passed on unchanged;
// - "QDrive:\", the drive overview.
// A local path that does not exist or whose folder cannot be read opens no
// tab; it gives one line of error instead. File names are bytes: those that
// are not UTF-8 survive through the file-name codec (toolkit/filename.h).
//
// The parsing only reads the file system; reporting the errors is separate.
// GUI thread (start-up), or any thread for the parsing alone.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace dizad::app {

struct TStartTabs {
  // Absolute local folder paths and URIs, in the order given.
  QStringList Paths;
  // Beside each of Paths: the name of the file to select in that folder
  // (the argument named a file), or empty.
  QStringList Reveal;
  // One line per argument that opens no tab, ready to show.
  QStringList Errors;
};

// The options, read before anything else starts (no window, no bus):
//   -h, --help       the usage text on standard output, status 0
//   --version        "dizad <version>", status 0
//   --new-window     a window of its own, even when one runs already
//   --               every argument after it is a path, even "-x"
// Qt's own options ("-platform NAME", "-reverse" ...) are left to Qt. Any
// other argument beginning with "-" is an error (status 2).
struct TCommandLine {
  enum class TAction { Run, Help, Version, Error };
  TAction Action = TAction::Run;
  bool NewWindow = false;
  // The paths and URIs, in order.
  QList<QByteArray> Operands;
  // For Error: the line for standard error ("dizad: unknown option ...").
  QString Error;
};
TCommandLine parseCommandLine(const QList<QByteArray>& Args);
TCommandLine parseCommandLine(int argc, char** argv);
QString usageText();
QString versionText();  // "dizad <version>"

// The local path or URI to hand to a running window for Paths[Index] (with
// the file of Reveal[Index], when there is one): a "file://" URI for a local
// path, which carries any byte of a file name, else the location unchanged.
QString handOverUri(const TStartTabs& Start, qsizetype Index);

// Reads Args (without the program name); relative paths are taken against
// Cwd (an absolute path, as bytes).
TStartTabs startTabs(const QList<QByteArray>& Args, const QByteArray& Cwd);
// The same from main's argv (argv[0] is the program and is skipped).
TStartTabs startTabs(int argc, char** argv, const QByteArray& Cwd);

// The directory relative arguments are taken against: the one named by
// DIZAD_CALLER_DIR (the ./run script starts the program from the repository
// root and passes its caller's directory there; the variable is removed so
// programs started later do not inherit it), else the working directory.
QByteArray startDirectory();

// Writes each error line to standard error and raises it as an error notice
// (which the log gets too), so the window shows it once it exists.
void reportStartErrors(const QStringList& Errors);
// The notice for an error line: without the program's name in front, which
// the window does not need ("Cannot open \"x\": No such file or directory").
QString startErrorNotice(const QString& Line);

}  // namespace dizad::app
