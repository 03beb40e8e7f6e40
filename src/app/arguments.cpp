#include "app/arguments.h"

#include "dizadversion.h"

#include "core/virtualpath.h"
#include "toolkit/errors.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRegularExpression>
#include <cerrno>
#include <cstdio>

namespace dizad::app {

namespace {

// The raw argument bytes are decoded and made printable before they are quoted in the message.
QString cannotOpen(const QByteArray& Arg, const QString& Why) {
  return QStringLiteral("dizad: cannot open \"%1\": %2")
      .arg(toolkit::PrintableFileName(toolkit::DecodeFileName(Arg)), Why);
}

// Removes empty and "." components and folds ".." into its parent, the way
// a shell's "cd" reads a path; Path is absolute. ".." above the root stays
// at the root.
QByteArray normalized(const QByteArray& Path) {
  // For example, "/a/./b//../c" keeps a and c and yields "/a/c", while "/.." yields "/". The
  // folding is textual, so ".." drops the previous component even when that component is a
  // symlink.
  QList<QByteArray> parts;
  for (const QByteArray& part : Path.split('/')) {
    if (part.isEmpty() || part == ".") continue;
    if (part == "..") {
      if (!parts.isEmpty()) parts.removeLast();
      continue;
    }
    parts.append(part);
  }
  QByteArray out;
  for (const QByteArray& part : parts) out += '/' + part;
  return out.isEmpty() ? QByteArray("/") : out;
}

QByteArray parentOf(const QByteArray& Path) {
  const qsizetype slash = Path.lastIndexOf('/');
  // "/etc/hosts" gives "/etc"; "/hosts" (slash at 0) and a name with no slash (-1) both give "/".
  return slash <= 0 ? QByteArray("/") : Path.left(slash);
}

// 0 when the folder can be listed, else the errno of the attempt.
int listable(const QByteArray& Folder) {
  DIR* dir = ::opendir(Folder.constData());
  // errno is read straight after opendir, before any other call can change it.
  if (!dir) return errno;
  ::closedir(dir);
  return 0;
}

// The folder to open for the local path Path (absolute, normalised), or an
// empty array with Why set.
QByteArray folderFor(const QByteArray& Path, QString& Why, QByteArray* File = nullptr) {
  struct stat st;
  // stat follows symlinks, so a link to a folder opens as that folder.
  if (::stat(Path.constData(), &st) != 0) {
    Why = toolkit::SystemErrorText(errno);
    return {};
  }
  const bool isFolder = S_ISDIR(st.st_mode);
  const QByteArray folder = isFolder ? Path : parentOf(Path);
  // For a file, File gets its last component ("/home/u/a.txt" gives "a.txt"); for a folder it is
  // emptied.
  if (File) *File = isFolder ? QByteArray() : Path.mid(Path.lastIndexOf('/') + 1);
  if (const int error = listable(folder)) {
    const QString text = toolkit::SystemErrorText(error);
    // When the target is a file, the message names its folder as what could not be read.
    Why = isFolder ? text : QStringLiteral("its folder cannot be read: %1").arg(text);
    return {};
  }
  return folder;
}

bool isUri(const QByteArray& Arg) {
  // The scheme must be a letter followed by letters, digits, "+", "." or "-", then "://". Only the
  // first 64 bytes are tested, read as Latin-1 so every byte maps to a character.
  static const QRegularExpression scheme(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
  return scheme.match(QString::fromLatin1(Arg.left(64))).hasMatch();
}

}  // namespace

// Each argument adds either one error or exactly one entry to both Paths and Reveal, so those two
// lists stay aligned by index; handOverUri reads them by the same index.
TStartTabs startTabs(const QList<QByteArray>& Args, const QByteArray& Cwd) {
  TStartTabs result;
  for (const QByteArray& arg : Args) {
    if (arg.isEmpty()) {
      result.Errors.append(cannotOpen(arg, QStringLiteral("empty path")));
      continue;
    }
    // Only an exact byte match with core::kQDrivePath is taken here.
    if (arg == core::kQDrivePath.toLatin1()) {
      result.Paths.append(core::kQDrivePath);
      result.Reveal.append(QString());
      continue;
    }
    QByteArray local;
    if (arg.left(7).toLower() == "file://") {
      toolkit::TGError error;
      toolkit::TGString path(g_filename_from_uri(arg.constData(), nullptr, error.out()));
      if (!path) {
        result.Errors.append(
            cannotOpen(arg, QStringLiteral("not a valid file URI (%1)")
                                .arg(toolkit::PrintableFileName(error.Message()))));
        continue;
      }
      local = path.get();
    } else if (isUri(arg)) {
      // A location of the shell: whether it answers is for the tab to find out.
      result.Paths.append(toolkit::DecodeFileName(arg));
      result.Reveal.append(QString());
      continue;
    } else {
      // Relative arguments are joined to Cwd, so "docs/../x" run in "/home/u" becomes "/home/u/x"
      // after normalisation.
      local = arg.startsWith('/') ? arg : Cwd + '/' + arg;
    }
    QString why;
    QByteArray file;
    const QByteArray folder = folderFor(normalized(local), why, &file);
    if (folder.isEmpty()) {
      result.Errors.append(cannotOpen(arg, why));
    } else {
      result.Paths.append(toolkit::DecodeFileName(folder));
      result.Reveal.append(toolkit::DecodeFileName(file));
    }
  }
  return result;
}

TStartTabs startTabs(int argc, char** argv, const QByteArray& Cwd) {
  QList<QByteArray> args;
  // argv[0] is skipped; the same holds for parseCommandLine below.
  for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
  return startTabs(args, Cwd);
}

namespace {

// Qt's own options (QGuiApplication, QApplication): what Qt takes out of
// argv itself, with whether a value follows.
struct TQtOption {
  const char* Name;
  bool HasValue;
};
constexpr TQtOption kQtOptions[] = {
    {"-platform", true},
    {"-platformpluginpath", true},
    {"-platformtheme", true},
    {"-plugin", true},
    {"-qwindowgeometry", true},
    {"-qwindowicon", true},
    {"-qwindowtitle", true},
    {"-display", true},
    {"-geometry", true},
    {"-style", true},
    {"-stylesheet", true},
    {"-session", true},
    {"-name", true},
    {"-title", true},
    {"-reverse", false},
    {"-widgetcount", false},
    {"-nograb", false},
    {"-dograb", false},
    {"-sync", false},
    {"-qmljsdebugger", true},
};

const TQtOption* qtOption(const QByteArray& Arg) {
  // Qt reads its options with one dash or two ("--platform").
  const QByteArray name = Arg.startsWith("--") ? Arg.mid(1) : Arg;
  const qsizetype eq = name.indexOf('=');
  const QByteArray bare = eq < 0 ? name : name.left(eq);
  for (const TQtOption& option : kQtOptions)
    if (bare == option.Name) return &option;
  return nullptr;
}

}  // namespace

TCommandLine parseCommandLine(const QList<QByteArray>& Args) {
  TCommandLine result;
  bool options = true;
  for (qsizetype i = 0; i < Args.size(); ++i) {
    const QByteArray& arg = Args.at(i);
    // After "--", a lone "-", and anything not starting with "-" all become operands.
    if (!options || arg.size() < 2 || !arg.startsWith('-')) {
      result.Operands.append(arg);
      continue;
    }
    if (arg == "--") {
      options = false;
    } else if (arg == "-h" || arg == "--help") {
      // The first of --help and --version wins; an error later on the line
      // still counts.
      if (result.Action == TCommandLine::TAction::Run) result.Action = TCommandLine::TAction::Help;
    } else if (arg == "--version") {
      if (result.Action == TCommandLine::TAction::Run)
        result.Action = TCommandLine::TAction::Version;
    } else if (arg == "--new-window") {
      result.NewWindow = true;
    } else if (const TQtOption* qt = qtOption(arg)) {
      // A value-taking Qt option without "=" also consumes the next argument: "-platform
      // offscreen" skips "offscreen". As the last argument, it simply ends the loop.
      if (qt->HasValue && !arg.contains('=')) ++i;
    } else {
      // An error overrides an earlier Help or Version, and the arguments after it are not read.
      result.Action = TCommandLine::TAction::Error;
      result.Error = QStringLiteral(
                         "dizad: unknown option \"%1\"\nTry \"dizad --help\" for more "
                         "information.")
                         .arg(toolkit::PrintableFileName(toolkit::DecodeFileName(arg)));
      return result;
    }
  }
  return result;
}

TCommandLine parseCommandLine(int argc, char** argv) {
  QList<QByteArray> args;
  for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
  return parseCommandLine(args);
}

QString usageText() {
  return QStringLiteral(
      "Usage: dizad [OPTION]... [FOLDER | FILE | URI]...\n"
      "A tabbed file browser. Opens one tab per argument, the first one shown;\n"
      "a FILE opens its folder with the file selected. Without arguments it\n"
      "reopens the tabs of the last window, or the drive overview.\n"
      "While Dizad runs, its window opens the tabs and comes to the front.\n"
      "\n"
      "  --new-window  start a window of its own\n"
      "  -h, --help    show this help and exit\n"
      "  --version     show the version and exit\n"
      "  --            end of options: every argument after it is a path\n");
}

QString versionText() {
  return QStringLiteral("dizad ") + QStringLiteral(DIZAD_VERSION);
}

QString handOverUri(const TStartTabs& Start, qsizetype Index) {
  QString path = Start.Paths.value(Index);
  const QString file = Start.Reveal.value(Index);
  // Paths that are not absolute (other URIs, core::kQDrivePath) are handed over as they are.
  if (!path.startsWith(QLatin1Char('/'))) return path;
  // The root needs no extra slash: "/" plus "a.txt" gives "/a.txt".
  if (!file.isEmpty()) path = (path == QStringLiteral("/") ? path : path + QLatin1Char('/')) + file;
  const QByteArray bytes = toolkit::EncodeFileName(path);
  toolkit::TGString uri(g_filename_to_uri(bytes.constData(), nullptr, nullptr));
  // If the URI conversion fails, the plain path is returned instead.
  return uri ? QString::fromUtf8(uri.get()) : path;
}

QByteArray startDirectory() {
  QByteArray caller = qgetenv("DIZAD_CALLER_DIR");
  // The variable is removed once read, so processes started later do not inherit it; only an
  // absolute value is used.
  qunsetenv("DIZAD_CALLER_DIR");
  if (caller.startsWith('/')) return caller;
  QByteArray cwd(4096, '\0');
  // The buffer doubles on each ERANGE (4096, 8192, ...); any other failure falls back to "/".
  while (!::getcwd(cwd.data(), size_t(cwd.size()))) {
    if (errno != ERANGE) return QByteArray("/");
    cwd.resize(cwd.size() * 2);
  }
  return QByteArray(cwd.constData());
}

QString startErrorNotice(const QString& Line) {
  const QString prefix = QStringLiteral("dizad: ");
  QString text = Line.startsWith(prefix) ? Line.mid(prefix.size()) : Line;
  // "dizad: cannot open ..." becomes "Cannot open ..." for the notice.
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

void reportStartErrors(const QStringList& Errors) {
  for (const QString& line : Errors) {
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    // Started from a menu or a file manager there is no terminal to read:
    // the window says it too, once it is there.
    toolkit::ShowNotice(startErrorNotice(line), toolkit::TNoticeKind::Error);
  }
  std::fflush(stderr);
}

}  // namespace dizad::app
