#pragma once
// Opening the desktop's terminal in a folder.
//
// The terminal is chosen in this order, the first found winning:
//  1. xdg-terminal-exec (the desktop's own choice, where it is set up);
//  2. $TERMINAL (a command; its words split as a shell splits them);
//  3. GNOME's org.gnome.desktop.default-applications.terminal "exec" key,
//     when the schema is installed and the key names a program;
//  4. the first present of x-terminal-emulator, gnome-terminal, konsole,
//     xfce4-terminal, kitty, alacritty, foot, xterm.
// A program counts as present when it is an executable file on PATH (or the
// path given is one). The terminal starts with the folder as its working
// folder (never through a shell); the terminals that do not take their
// starting folder from it are told with their own option
// (gnome-terminal and xfce4-terminal --working-directory, konsole --workdir).
//
// GUI thread (the look-up reads a few file names; nothing waits for the
// terminal).

#include <QString>
#include <QStringList>
#include <optional>

namespace dizad::menus {

// What the choice depends on, read from the process by currentTerminalEnv;
// tests fill it themselves.
struct TTerminalEnv {
  QString Path;       // $PATH
  QString Terminal;   // $TERMINAL
  QString GnomeExec;  // the GNOME key's value, empty when unset
};

struct TTerminalCommand {
  QStringList Argv;  // Argv[0] the program's full path
  QString Source;    // where the choice came from, for the log
};

TTerminalEnv currentTerminalEnv();

// The command that opens a terminal in Directory; none when no terminal is
// found.
std::optional<TTerminalCommand> terminalCommand(const QString& Directory, const TTerminalEnv& Env);

// Starts the terminal in Directory. False, with a notice saying why, when
// none is found or it could not start.
bool openTerminal(const QString& Directory);

}  // namespace dizad::menus
