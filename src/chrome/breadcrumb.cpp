#include "chrome/breadcrumb.h"

#include "core/virtualpath.h"
#include "shell/volume.h"
#include "toolkit/filename.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <algorithm>

namespace dizad::chrome {

namespace {

const QString kOverviewCaption = QStringLiteral("Durov Udero");

// "scheme://" at the start of a location.
bool hasScheme(const QString& Text, QString* Scheme = nullptr) {
  static const QRegularExpression re(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*)://"));
  const QRegularExpressionMatch m = re.match(Text);
  if (!m.hasMatch()) return false;
  if (Scheme) *Scheme = m.captured(1).toLower();
  return true;
}

bool isFileUri(const QString& Text) {
  QString scheme;
  return hasScheme(Text, &scheme) && scheme == QLatin1String("file");
}

// The local path of a file:// URI, percent escapes turned back into the
// bytes they stand for (so a name that is not UTF-8 survives); empty when
// the URI names another machine or no absolute path.
QString localPathOfFileUri(const QString& Uri) {
  QString rest = Uri.mid(Uri.indexOf(QLatin1String("://")) + 3);
  // The host part: empty or "localhost" for this machine.
  const qsizetype slash = rest.indexOf(QLatin1Char('/'));
  if (slash < 0) return QString();
  const QString host = rest.left(slash);
  if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)
    return QString();
  rest = rest.mid(slash);
  const qsizetype cut = rest.indexOf(QRegularExpression(QStringLiteral("[?#]")));
  if (cut >= 0) rest.truncate(cut);
  const QByteArray bytes = QByteArray::fromPercentEncoding(toolkit::EncodeFileName(rest));
  return toolkit::DecodeFileName(bytes);
}

// A local path with "." and ".." worked out and doubled "/" removed; ".."
// stops at the root.
QString cleanLocal(const QString& Path) {
  QString clean = QDir::cleanPath(Path);
  while (clean == QLatin1String("/..") || clean.startsWith(QLatin1String("/../")))
    clean = clean.mid(3).isEmpty() ? QStringLiteral("/") : clean.mid(3);
  return clean;
}

// A URI's mount root (with its trailing "/") and the path below it (no
// leading "/"). The share of an smb:// location is part of its root: that
// is what gets mounted.
void splitUri(const QString& Uri, QString& Root, QString& Below) {
  QString scheme;
  hasScheme(Uri, &scheme);
  const qsizetype start = Uri.indexOf(QLatin1String("://")) + 3;
  qsizetype slash = Uri.indexOf(QLatin1Char('/'), start);
  if (slash < 0) {
    Root = Uri + QLatin1Char('/');
    Below.clear();
    return;
  }
  if (scheme == QLatin1String("smb") && slash > start) {
    qsizetype shareStart = slash + 1;
    while (shareStart < Uri.size() && Uri.at(shareStart) == QLatin1Char('/')) ++shareStart;
    if (shareStart < Uri.size()) {
      const qsizetype shareEnd = Uri.indexOf(QLatin1Char('/'), shareStart);
      slash = shareEnd < 0 ? Uri.size() : shareEnd;
      Root = Uri.left(slash) + QLatin1Char('/');
      Below = Uri.mid(slash + 1);
      return;
    }
  }
  Root = Uri.left(slash + 1);
  Below = Uri.mid(slash + 1);
}

// How a root block reads: the root without its last "/", but never down to
// a bare "scheme:" ("trash:///" stays whole).
QString rootCaption(const QString& Root) {
  QString caption = Root;
  if (caption.endsWith(QLatin1Char('/')) && !caption.endsWith(QLatin1String(":///")))
    caption.chop(1);
  if (caption.endsWith(QLatin1String("://"))) caption += QLatin1Char('/');
  return caption;
}

QString componentCaption(const QString& Component, bool PercentEncoded) {
  if (!PercentEncoded) return toolkit::PrintableFileName(Component);
  const QByteArray bytes = QByteArray::fromPercentEncoding(Component.toUtf8());
  return toolkit::PrintableFileName(toolkit::DecodeFileName(bytes));
}

}  // namespace

// --- breadcrumb ---------------------------------------------------------------------

TCrumbTrail::TCrumbTrail(const QString& Path) {
  ctFixed = 1;
  if (Path.isEmpty() || Path.compare(core::kQDrivePath, Qt::CaseInsensitive) == 0) return;
  QString local;
  if (Path.startsWith(QLatin1Char('/')))
    local = Path;
  else if (isFileUri(Path))
    local = localPathOfFileUri(Path);
  qsizetype from = 0;
  if (local.startsWith(QLatin1Char('/'))) {
    ctText = cleanLocal(local);
    ctRoot = {QStringLiteral("/"), QStringLiteral("/")};
    from = 1;
  } else if (hasScheme(Path)) {
    QString root, below;
    splitUri(Path, root, below);
    ctText = Path;
    ctRoot = {rootCaption(root), root};
    ctEncoded = true;
    from = root.size();
  } else {
    ctRoot = {toolkit::PrintableFileName(core::PathDisplayName(Path)), Path};
    ctFixed = 2;
    return;
  }
  ctFixed = 2;
  const qsizetype size = ctText.size();
  while (from < size) {
    qsizetype end = ctText.indexOf(QLatin1Char('/'), from);
    if (end < 0) end = size;
    if (end > from) ctParts.push_back({from, end - from});
    from = end + 1;
  }
}

TCrumb TCrumbTrail::At(int Index) const {
  if (Index == 0) return {kOverviewCaption, core::kQDrivePath};
  if (Index < ctFixed) return ctRoot;
  const TPart& part = ctParts.at(size_t(Index - ctFixed));
  return {componentCaption(ctText.mid(part.Start, part.Length), ctEncoded),
          ctText.left(part.Start + part.Length)};
}

std::vector<TCrumb> splitBreadcrumb(const QString& Path) {
  const TCrumbTrail trail(Path);
  std::vector<TCrumb> crumbs;
  crumbs.reserve(size_t(trail.Count()));
  for (int i = 0; i < trail.Count(); ++i) crumbs.push_back(trail.At(i));
  return crumbs;
}

TCrumbFit fitBreadcrumb(int Count, const std::function<float(int)>& WidthOf, float EllipsisWidth,
                        float Right, float Left, float Gap) {
  TCrumbFit fit;
  if (Count <= 1) return fit;
  const float head = Left + WidthOf(0) + Gap;
  // From the last block backwards: all of them, while they fit.
  std::vector<float> widths;  // widths[j] is block Count-1-j
  float tail = 0;             // the blocks kept so far, with the gaps between them
  int first = Count;          // the first block kept
  while (first > 1) {
    const float w = WidthOf(first - 1);
    const float next = tail + (widths.empty() ? 0 : Gap) + w;
    if (head + next > Right) break;
    widths.push_back(w);
    tail = next;
    --first;
  }
  if (first == 1) {
    fit.LastWidth = widths.front();
    return fit;
  }
  // Not all fit: a "…" block stands in for block 1 on, and the kept ones
  // give way to it from the front.
  const float room = Right - head - EllipsisWidth - Gap;
  while (!widths.empty() && tail > room) {
    tail -= widths.back() + (widths.size() > 1 ? Gap : 0);
    widths.pop_back();
    ++first;
  }
  if (Count == 2) {
    // Nothing to collapse: the one block after the first takes what there is.
    fit.Tail = 1;
    fit.LastWidth = std::max(0.0f, Right - head);
    return fit;
  }
  fit.Collapsed = true;
  if (widths.empty()) {
    // Even the folder on view alone is too wide: it shows, elided.
    fit.Tail = Count - 1;
    fit.LastWidth = std::max(0.0f, room);
    return fit;
  }
  fit.Tail = first;
  fit.LastWidth = widths.front();
  return fit;
}

// --- location entry -------------------------------------------------------------------

TLocation parseLocation(const QString& Text, const QString& Base, const QString& Home) {
  TLocation result;
  const QString text = Text.trimmed();
  if (text.isEmpty()) {
    result.Error = QStringLiteral("Type a folder or location to go to");
    return result;
  }
  if (text.compare(core::kQDrivePath, Qt::CaseInsensitive) == 0) {
    result.Target = core::kQDrivePath;
    return result;
  }
  if (isFileUri(text)) {
    const QString local = localPathOfFileUri(text);
    if (!local.startsWith(QLatin1Char('/'))) {
      result.Error = QStringLiteral("Cannot open \"%1\": not a file on this computer").arg(text);
      return result;
    }
    result.Target = cleanLocal(local);
    return result;
  }
  if (hasScheme(text)) {
    result.Target = text;
    return result;
  }
  if (text.startsWith(QLatin1Char('/'))) {
    result.Target = cleanLocal(text);
    return result;
  }
  if (text == QLatin1String("~") || text.startsWith(QLatin1String("~/"))) {
    if (!Home.startsWith(QLatin1Char('/'))) {
      result.Error = QStringLiteral("Cannot open \"%1\": no home folder is known").arg(text);
      return result;
    }
    result.Target = cleanLocal(Home + QLatin1Char('/') + text.mid(1));
    return result;
  }
  // Relative to the folder on view.
  if (Base.startsWith(QLatin1Char('/'))) {
    result.Target = cleanLocal(Base + QLatin1Char('/') + text);
    return result;
  }
  if (hasScheme(Base) && !isFileUri(Base)) {
    QString root, below;
    splitUri(Base, root, below);
    // Worked out as a path under the root, so ".." stops there.
    const QString under = cleanLocal(QLatin1Char('/') + below + QLatin1Char('/') + text);
    result.Target = root + under.mid(1);
    return result;
  }
  if (isFileUri(Base)) {
    return parseLocation(text, localPathOfFileUri(Base), Home);
  }
  result.Error =
      QStringLiteral("Cannot open \"%1\": type a full path, such as /home or ~/Documents")
          .arg(toolkit::PrintableFileName(text));
  return result;
}

TLocation resolveLocation(const QString& Text, const QString& Base, const QString& Home) {
  TLocation result = parseLocation(Text, Base, Home);
  if (!result.Valid() || !result.Target.startsWith(QLatin1Char('/'))) return result;
  // A share that does not answer would hold the window: the navigation
  // finds out, off the GUI thread.
  if (shell::volumeKindOf(result.Target) == shell::TDriveType::Remote) return result;
  const QByteArray bytes = toolkit::EncodeFileName(result.Target);
  struct stat st;
  if (::stat(bytes.constData(), &st) != 0) {
    result.Error = QStringLiteral("Cannot open \"%1\": there is no such folder")
                       .arg(toolkit::PrintableFileName(result.Target));
    result.Target.clear();
    return result;
  }
  if (!S_ISDIR(st.st_mode)) {
    // A file: its folder is the place to show.
    const qsizetype cut = result.Target.lastIndexOf(QLatin1Char('/'));
    result.Target = cut <= 0 ? QStringLiteral("/") : result.Target.left(cut);
  }
  return result;
}

TCompletionSplit splitCompletion(const QString& Text) {
  const qsizetype slash = Text.lastIndexOf(QLatin1Char('/'));
  if (slash < 0) return {QString(), Text};
  return {Text.left(slash + 1), Text.mid(slash + 1)};
}

QString completeName(const QString& Prefix, const QStringList& Names) {
  QStringList matches;
  for (const QString& name : Names)
    if (name.startsWith(Prefix)) matches << name;
  if (matches.isEmpty())
    for (const QString& name : Names)
      if (name.startsWith(Prefix, Qt::CaseInsensitive)) matches << name;
  if (matches.isEmpty()) return Prefix;
  if (matches.size() == 1) return matches.front() + QLatin1Char('/');
  QString common = matches.front();
  for (const QString& name : matches) {
    qsizetype n = 0;
    while (n < common.size() && n < name.size() && common.at(n) == name.at(n)) ++n;
    common.truncate(n);
  }
  // Matches found ignoring case may share less than what was typed.
  return common.size() >= Prefix.size() ? common : Prefix;
}

QStringList listFolderNames(const QByteArray& Folder, const QString& Prefix, int Limit,
                            int ScanLimit) {
  QStringList names;
  const int fd = ::open(Folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return names;
  DIR* dir = ::fdopendir(fd);
  if (!dir) {
    ::close(fd);
    return names;
  }
  const bool hidden = Prefix.startsWith(QLatin1Char('.'));
  int scanned = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (++scanned > ScanLimit) break;
    const char* raw = entry->d_name;
    if (raw[0] == '.' && (raw[1] == 0 || (raw[1] == '.' && raw[2] == 0))) continue;
    if (raw[0] == '.' && !hidden) continue;
    bool isDir = entry->d_type == DT_DIR;
    if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
      struct stat st;
      isDir = ::fstatat(fd, raw, &st, 0) == 0 && S_ISDIR(st.st_mode);
    }
    if (!isDir) continue;
    const QString name = toolkit::DecodeFileName(QByteArray(raw));
    if (!name.startsWith(Prefix, Qt::CaseInsensitive)) continue;
    names << name;
    if (names.size() >= Limit) break;
  }
  ::closedir(dir);
  names.sort();
  return names;
}

}  // namespace dizad::chrome
