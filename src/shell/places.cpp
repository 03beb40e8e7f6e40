/*
 * Lists the home folder and the XDG user folders as place records. placePaths reads user-dirs.dirs
 * from XDG_CONFIG_HOME or ~/.config and parses each quoted value with parseUserDirValue. A key the
 * file leaves unset falls back to the default folder name under home. Each existing folder is kept
 * once, with home first. listPlaces turns each path into a folder record whose Name is the full
 * path and whose display name is "Home" or the path's last folder name.
 */
#include "shell/places.h"

#include "toolkit/filename.h"

#include <sys/stat.h>
#include <QDir>
#include <QFile>
#include <QHash>

namespace dizad::shell {

namespace {

struct TUserDir {
  const char* Key;
  const char* Default;
};

const TUserDir kUserDirs[] = {{"XDG_DESKTOP_DIR", "Desktop"},    {"XDG_DOCUMENTS_DIR", "Documents"},
                              {"XDG_DOWNLOAD_DIR", "Downloads"}, {"XDG_MUSIC_DIR", "Music"},
                              {"XDG_PICTURES_DIR", "Pictures"},  {"XDG_VIDEOS_DIR", "Videos"}};

QString cleanPath(const QString& path) {
  QString clean = QDir::cleanPath(path);
  // When QDir::cleanPath returns an empty text, the input is kept unchanged.
  return clean.isEmpty() ? path : clean;
}

bool isFolder(const QString& path) {
  struct stat st;
  return ::stat(toolkit::EncodeFileName(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

QHash<QByteArray, QString> readUserDirs(const QString& home) {
  QHash<QByteArray, QString> dirs;
  const QByteArray config = qgetenv("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored in favour of ~/.config.
  const QString base =
      config.startsWith('/') ? toolkit::DecodeFileName(config) : home + QStringLiteral("/.config");
  QFile file(base + QStringLiteral("/user-dirs.dirs"));
  if (!file.open(QIODevice::ReadOnly)) return dirs;
  // A sane file is a few hundred bytes; a huge one is not read whole.
  const QByteArray bytes = file.read(64 << 10);
  for (const QByteArray& raw : bytes.split('\n')) {
    const QByteArray line = raw.trimmed();
    if (line.startsWith('#')) continue;
    const qsizetype eq = line.indexOf('=');
    // Lines without '=' or with nothing before it are skipped. When a key appears twice, the later
    // line overwrites the earlier.
    if (eq <= 0) continue;
    const QString value = parseUserDirValue(toolkit::DecodeFileName(line.mid(eq + 1)), home);
    if (!value.isEmpty()) dirs.insert(line.left(eq).trimmed(), value);
  }
  return dirs;
}

}  // namespace

QString parseUserDirValue(const QString& value, const QString& home) {
  const QString v = value.trimmed();
  // The value must be wrapped in double quotes; anything else is rejected.
  if (v.size() < 2 || !v.startsWith(QLatin1Char('"')) || !v.endsWith(QLatin1Char('"'))) return {};
  QString inner;
  for (qsizetype i = 1; i + 1 < v.size(); ++i) {
    // A backslash takes the next character literally, except the closing quote: `"$HOME/My\"Docs"`
    // gives `$HOME/My"Docs`.
    if (v.at(i) == QLatin1Char('\\') && i + 2 < v.size()) ++i;
    inner += v.at(i);
  }
  if (inner == QLatin1String("$HOME")) return home;
  // Only $HOME is expanded, and mid(5) keeps the slash: "$HOME/Music" becomes home + "/Music". A
  // relative value is rejected, so its key keeps the default.
  if (inner.startsWith(QLatin1String("$HOME/"))) return cleanPath(home + inner.mid(5));
  if (inner.startsWith(QLatin1Char('/'))) return cleanPath(inner);
  return {};
}

QStringList placePaths() {
  const QString home = cleanPath(QDir::homePath());
  QStringList paths;
  if (isFolder(home)) paths << home;
  const QHash<QByteArray, QString> named = readUserDirs(home);
  for (const TUserDir& d : kUserDirs) {
    const QString path =
        named.value(QByteArray(d.Key), home + QLatin1Char('/') + QLatin1String(d.Default));
    // xdg-user-dirs points a folder the person does not want at home.
    if (path == home || paths.contains(path) || !isFolder(path)) continue;
    paths << path;
  }
  return paths;
}

std::vector<TItemIdList> listPlaces() {
  std::vector<TItemIdList> places;
  const QString home = cleanPath(QDir::homePath());
  for (const QString& path : placePaths()) {
    auto rec = std::make_shared<TItemIdData>();
    rec->Name = path;
    rec->SetFullPath(path);
    // The display name differs from the full path in Name, so it is stored in the record's rare
    // part.
    rec->SetDisplayName(path == home ? QStringLiteral("Home") : QDir(path).dirName());
    rec->Kind = TEntryKind::Folder;
    rec->Place = true;
    rec->HasFindData = true;
    places.push_back(std::move(rec));
  }
  return places;
}

}  // namespace dizad::shell
