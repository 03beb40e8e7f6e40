/*
 * Picks a terminal program and starts it in a folder. terminalCommand tries its sources in a fixed
 * order: xdg-terminal-exec, the words of the TERMINAL variable, the GNOME exec key, then a list of
 * known programs. The first whose program resolves to an executable file becomes the command.
 * currentTerminalEnv reads those inputs from the process, so tests can pass their own to
 * terminalCommand. openTerminal checks the folder, gets the command, and spawns it through a GIO
 * launcher with the folder as working directory; each failure is reported to the user as a notice.
 */
#include "menus/terminal.h"

#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/gobjectptr.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

#include <gio/gio.h>

#include <unistd.h>
#include <QFileInfo>
#include <vector>

namespace dizad::menus {

using toolkit::TGError;
using toolkit::TGObjectPtr;

namespace {

// The full path of Program: itself when it names a file, else the first
// executable of that name on Path.
QString findProgram(const QString& Program, const QString& Path) {
  // An empty name gives empty text, which every caller reads as "not found".
  if (Program.isEmpty()) return {};
  const auto runnable = [](const QString& file) {
    const QByteArray bytes = toolkit::EncodeFileName(file);
    // Both tests are needed: access with X_OK also succeeds on a searchable directory, so isFile
    // keeps a folder that bears the program's name from counting.
    return QFileInfo(file).isFile() && access(bytes.constData(), X_OK) == 0;
  };
  // A name with a slash is taken as a path and is never searched on Path, as a shell would do.
  if (Program.contains(QLatin1Char('/'))) return runnable(Program) ? Program : QString();
  // SkipEmptyParts drops empty entries, so "/usr/bin::/bin" searches only those two folders; an
  // empty entry never means the current folder here.
  for (const QString& dir : Path.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
    const QString file = dir + QLatin1Char('/') + Program;
    if (runnable(file)) return file;
  }
  return {};
}

// A command line split into words as a shell would, without running one.
QStringList splitWords(const QString& Command) {
  gint argc = 0;
  gchar** argv = nullptr;
  // A blank command, or one the parser rejects (an unclosed quote), gives an empty list; fromWords
  // then treats that source as not found.
  if (Command.trimmed().isEmpty() ||
      !g_shell_parse_argv(Command.toUtf8().constData(), &argc, &argv, nullptr))
    return {};
  QStringList words;
  for (gint i = 0; i < argc; ++i) words.append(QString::fromUtf8(argv[i]));
  g_strfreev(argv);
  return words;
}

// Words (a command with its own options) made into a command, when their
// program is found.
std::optional<TTerminalCommand> fromWords(QStringList Words, const QString& Path,
                                          const QString& Source) {
  if (Words.isEmpty()) return std::nullopt;
  const QString program = findProgram(Words.first(), Path);
  if (program.isEmpty()) return std::nullopt;
  // Only the first word is replaced, and the options stay as written: "kitty -1" becomes
  // "/usr/bin/kitty", "-1" when kitty is in /usr/bin.
  Words.first() = program;
  return TTerminalCommand{Words, Source};
}

QString gnomeTerminalKey() {
  // The schema and its key are checked before g_settings_new and the read, because GSettings
  // aborts on an unknown schema or key.
  GSettingsSchemaSource* source = g_settings_schema_source_get_default();
  if (!source) return {};
  const char* id = "org.gnome.desktop.default-applications.terminal";
  GSettingsSchema* schema = g_settings_schema_source_lookup(source, id, TRUE);
  if (!schema) return {};
  const bool hasExec = g_settings_schema_has_key(schema, "exec");
  g_settings_schema_unref(schema);
  if (!hasExec) return {};
  auto settings = TGObjectPtr<GSettings>::Adopt(g_settings_new(id));
  gchar* value = g_settings_get_string(settings.get(), "exec");
  const QString exec = QString::fromUtf8(value ? value : "");
  g_free(value);
  return exec;
}

}  // namespace

TTerminalEnv currentTerminalEnv() {
  TTerminalEnv env;
  env.Path = qEnvironmentVariable("PATH");
  env.Terminal = qEnvironmentVariable("TERMINAL");
  env.GnomeExec = gnomeTerminalKey();
  return env;
}

std::optional<TTerminalCommand> terminalCommand(const QString& Directory, const TTerminalEnv& Env) {
  // No folder option is passed here or for the next two sources; the launcher's working directory
  // carries the folder.
  if (auto c = fromWords({QStringLiteral("xdg-terminal-exec")}, Env.Path,
                         QStringLiteral("xdg-terminal-exec")))
    return c;
  if (auto c = fromWords(splitWords(Env.Terminal), Env.Path, QStringLiteral("$TERMINAL"))) return c;
  if (auto c = fromWords(splitWords(Env.GnomeExec), Env.Path, QStringLiteral("GNOME setting")))
    return c;
  struct TKnown {
    const char* Program;
    const char* Option;  // how it is told its folder, when the working folder is not enough
    bool Joined;         // "--option=DIR" rather than "--option DIR"
  };
  static const TKnown known[] = {
      {"x-terminal-emulator", nullptr, false},
      {"gnome-terminal", "--working-directory", true},
      {"konsole", "--workdir", false},
      {"xfce4-terminal", "--working-directory", true},
      {"kitty", nullptr, false},
      {"alacritty", nullptr, false},
      {"foot", nullptr, false},
      {"xterm", nullptr, false},
  };
  // The list's order is the preference; the first program found on Path ends the search.
  for (const TKnown& k : known) {
    const QString program = findProgram(QString::fromLatin1(k.Program), Env.Path);
    if (program.isEmpty()) continue;
    TTerminalCommand c{{program}, QString::fromLatin1(k.Program)};
    if (k.Option) {
      const QString option = QString::fromLatin1(k.Option);
      // For /home/a, gnome-terminal gets "--working-directory=/home/a" as one word, and konsole
      // gets "--workdir" and "/home/a" as two.
      if (k.Joined)
        c.Argv.append(option + QLatin1Char('=') + Directory);
      else
        c.Argv << option << Directory;
    }
    return c;
  }
  return std::nullopt;
}

bool openTerminal(const QString& Directory) {
  const QString shown = toolkit::PrintableFileName(Directory);
  // The folder is checked before any lookup, so a missing folder is never reported as a missing
  // terminal.
  if (!QFileInfo(Directory).isDir()) {
    toolkit::ShowNotice(
        QStringLiteral("No terminal was opened: the folder \"%1\" does not exist.").arg(shown),
        toolkit::TNoticeKind::Error);
    return false;
  }
  const std::optional<TTerminalCommand> command = terminalCommand(Directory, currentTerminalEnv());
  if (!command) {
    toolkit::ShowNotice(QStringLiteral("No terminal program was found. Install one (such as "
                                       "xterm), or name yours in the TERMINAL variable."),
                        toolkit::TNoticeKind::Error);
    return false;
  }
  std::vector<QByteArray> args;
  // argv points into the buffers held by args, so args is filled completely first and stays alive
  // until the spawn returns.
  for (const QString& a : command->Argv) args.push_back(toolkit::EncodeFileName(a));
  std::vector<const gchar*> argv;
  for (const QByteArray& a : args) argv.push_back(a.constData());
  // The spawn call needs a null-terminated vector.
  argv.push_back(nullptr);
  auto launcher =
      TGObjectPtr<GSubprocessLauncher>::Adopt(g_subprocess_launcher_new(G_SUBPROCESS_FLAGS_NONE));
  g_subprocess_launcher_set_cwd(launcher.get(), toolkit::EncodeFileName(Directory).constData());
  TGError error;
  // GIO reaps the terminal when it ends; nothing here waits for it.
  auto process = TGObjectPtr<GSubprocess>::Adopt(
      g_subprocess_launcher_spawnv(launcher.get(), argv.data(), error.out()));
  // A spawn failure (for example a file that cannot be executed) names the program and shows GIO's
  // message.
  if (!process) {
    toolkit::ShowNotice(
        QStringLiteral("The terminal (%1) could not be started: %2")
            .arg(toolkit::PrintableFileName(command->Argv.first()), error.Message()),
        toolkit::TNoticeKind::Error);
    return false;
  }
  toolkit::logLine(QStringLiteral("Terminal opened in %1 (%2: %3)")
                       .arg(shown, command->Source, command->Argv.first()));
  return true;
}

}  // namespace dizad::menus
