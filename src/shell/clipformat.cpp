/*
 * Converts lists of local paths to and from the three clipboard formats, and reads back whichever
 * of them a QMimeData offers. The URI encoders turn each path into a file URI through FileUriOf
 * and drop any path that cannot become one. The decoders split the data into lines with linesOf,
 * turn each line back into a path with PathOfFileUri, and keep each path only once through
 * addOnce. PutFiles writes every format at once. ReadFiles tries the formats in a fixed order and
 * moves on to the next when one yields no paths. No state is shared between calls.
 */
#include "shell/clipformat.h"

#include "toolkit/filename.h"
#include "toolkit/glibholders.h"

#include <glib.h>
#include <QMimeData>
#include <QSet>

namespace dizad::shell {

namespace {

// The lines of Data without their ends ("\n" or "\r\n").
QList<QByteArrayView> linesOf(QByteArrayView Data) {
  // A final "\n" adds no empty line, because the loop stops once start reaches the size. "a\n\nb"
  // gives "a", "", "b", and empty data gives no lines.
  QList<QByteArrayView> lines;
  qsizetype start = 0;
  while (start < Data.size()) {
    qsizetype end = Data.indexOf('\n', start);
    if (end < 0) end = Data.size();
    QByteArrayView line = Data.sliced(start, end - start);
    if (line.endsWith('\r')) line.chop(1);
    lines.append(line);
    start = end + 1;
  }
  return lines;
}

bool blank(QByteArrayView Line) {
  for (char c : Line)
    if (c != ' ' && c != '\t') return false;
  return true;
}

// A path once, in the order first met: a list with one file twice would
// otherwise copy it twice.
void addOnce(QStringList& Paths, QSet<QString>& Seen, const QString& Path) {
  // PathOfFileUri returns an empty path for every line it rejects, so this check also drops those
  // lines quietly.
  if (Path.isEmpty() || Seen.contains(Path)) return;
  Seen.insert(Path);
  Paths.append(Path);
}

// "/a/b/" and "/a/b" are one file.
QString withoutTrailingSlash(QString Path) {
  while (Path.size() > 1 && Path.endsWith(QLatin1Char('/'))) Path.chop(1);
  return Path;
}

}  // namespace

QByteArray FileUriOf(const QString& Path) {
  const QByteArray bytes = toolkit::EncodeFileName(Path);
  // A relative path yields no URI, and neither does one with a NUL byte, which would cut the C
  // string that GLib reads.
  if (!bytes.startsWith('/') || bytes.contains('\0')) return {};
  const toolkit::TGString uri(g_filename_to_uri(bytes.constData(), nullptr, nullptr));
  // g_filename_to_uri returns null when it fails, and that gives an empty result, which the
  // encoders skip.
  return uri ? QByteArray(uri.get()) : QByteArray();
}

QString PathOfFileUri(QByteArrayView Uri) {
  // Anything shorter than "file:x" cannot be a file URI, and a NUL byte would truncate the text
  // handed to GLib.
  if (Uri.size() < 6 || Uri.contains('\0')) return {};
  // The scheme is compared without case, so "FILE:" passes this test as well.
  if (QByteArrayView(Uri.data(), 5).compare("file:", Qt::CaseInsensitive) != 0) return {};
  const QByteArray text = Uri.toByteArray();
  gchar* host = nullptr;
  const toolkit::TGString local(g_filename_from_uri(text.constData(), &host, nullptr));
  // The host holder is made before the null check on local, so the host string is freed even when
  // the conversion failed.
  const toolkit::TGString hostName(host);
  if (!local) return {};
  // Another machine's file is not this machine's file of the same path.
  if (hostName && qstrcmp(hostName.get(), "localhost") != 0 &&
      qstrcmp(hostName.get(), g_get_host_name()) != 0)
    return {};
  const QByteArray bytes(local.get());
  // Only an absolute result counts as a local path.
  if (!bytes.startsWith('/')) return {};
  return withoutTrailingSlash(toolkit::DecodeFileName(bytes));
}

QByteArray EncodeGnomeFiles(const QStringList& Paths, bool Cut) {
  // The first line is the action, and each URI follows after its own "\n", with no line end after
  // the last. An empty list gives just "copy" or "cut".
  QByteArray out = Cut ? QByteArray("cut") : QByteArray("copy");
  for (const QString& path : Paths) {
    const QByteArray uri = FileUriOf(path);
    if (!uri.isEmpty()) out += '\n' + uri;
  }
  return out;
}

QByteArray EncodeUriList(const QStringList& Paths) {
  QByteArray out;
  for (const QString& path : Paths) {
    const QByteArray uri = FileUriOf(path);
    // Each URI ends in CRLF, as text/uri-list lines do.
    if (!uri.isEmpty()) out += uri + "\r\n";
  }
  return out;
}

QByteArray EncodePlainPaths(const QStringList& Paths) {
  // The names' own bytes: a terminal that pastes them gets the real file.
  QByteArrayList lines;
  // Paths are not filtered here. The names are joined with "\n" and have no newline after the last
  // one.
  for (const QString& path : Paths) lines.append(toolkit::EncodeFileName(path));
  return lines.join('\n');
}

TClipFiles DecodeGnomeFiles(QByteArrayView Data, bool* Ok) {
  TClipFiles files;
  const QList<QByteArrayView> lines = linesOf(Data);
  // The header is trimmed, so " cut\r" is accepted. Ok reports only whether the header is valid; a
  // valid header with no usable URIs still sets it true.
  const QByteArrayView first = lines.isEmpty() ? QByteArrayView() : lines.first().trimmed();
  const bool ok = first == "copy" || first == "cut";
  if (Ok) *Ok = ok;
  if (!ok) return files;
  files.Cut = first == "cut";
  QSet<QString> seen;
  for (qsizetype i = 1; i < lines.size(); ++i)
    addOnce(files.Paths, seen, PathOfFileUri(lines[i].trimmed()));
  return files;
}

QStringList DecodeUriList(QByteArrayView Data) {
  QStringList paths;
  QSet<QString> seen;
  for (const QByteArrayView line : linesOf(Data)) {
    // This test runs before trimming, so only a '#' in the very first column marks a comment.
    if (line.startsWith('#')) continue;
    addOnce(paths, seen, PathOfFileUri(line.trimmed()));
  }
  return paths;
}

QStringList DecodePlainPaths(QByteArrayView Data, bool* Ok) {
  // Only text that is nothing but files: a copied paragraph that happens to
  // hold a path is text, not files to paste.
  QStringList paths;
  QSet<QString> seen;
  bool ok = true;
  for (const QByteArrayView line : linesOf(Data)) {
    // Blank lines are skipped without failing the text.
    if (blank(line)) continue;
    QString path;
    // A line that does not start with '/' is accepted only as a file URI. It is not trimmed, so a
    // word, a relative path or a URI with leading spaces fails the whole text.
    if (!line.startsWith('/'))
      path = PathOfFileUri(line);
    else if (!line.contains('\0'))  // a name never holds a NUL byte: else not a path
      path = withoutTrailingSlash(toolkit::DecodeFileName(line.data(), line.size()));
    if (path.isEmpty() || path.contains(QChar(0))) {
      ok = false;
      break;
    }
    addOnce(paths, seen, path);
  }
  // One bad line clears everything: "/etc/hosts\nhello" gives no paths. Ok also needs at least one
  // path, so text of blank lines alone is not files.
  if (!ok) paths.clear();
  if (Ok) *Ok = ok && !paths.isEmpty();
  return paths;
}

void PutFiles(QMimeData& Data, const QStringList& Paths, bool Cut) {
  Data.setData(QString::fromLatin1(kGnomeCopiedFiles), EncodeGnomeFiles(Paths, Cut));
  Data.setData(QString::fromLatin1(kUriList), EncodeUriList(Paths));
  // The KDE marker is written only for a cut; when it is absent, ReadFiles reads a copy.
  if (Cut) Data.setData(QString::fromLatin1(kKdeCutSelection), QByteArray("1"));
  Data.setData(QString::fromLatin1(kPlainText), EncodePlainPaths(Paths));
}

TClipFiles ReadFiles(const QMimeData& Data) {
  const QString gnome = QString::fromLatin1(kGnomeCopiedFiles);
  const QString uriList = QString::fromLatin1(kUriList);
  if (Data.hasFormat(gnome)) {
    bool ok = false;
    TClipFiles files = DecodeGnomeFiles(Data.data(gnome), &ok);
    // The GNOME list wins only with a valid header and at least one local file; otherwise the URI
    // list is tried.
    if (ok && !files.Paths.isEmpty()) return files;
  }
  if (Data.hasFormat(uriList)) {
    TClipFiles files;
    files.Paths = DecodeUriList(Data.data(uriList));
    if (!files.Paths.isEmpty()) {
      // Cut comes from the KDE marker alone. A missing format gives empty data, which is not "1",
      // so the files count as copied.
      files.Cut = Data.data(QString::fromLatin1(kKdeCutSelection)).trimmed() == "1";
      return files;
    }
  }
  const QString plain = QString::fromLatin1(kPlainText);
  if (Data.hasFormat(plain)) {
    const QByteArray text = Data.data(plain);
    // A file manager of the GNOME family offers its list as text too.
    static constexpr QByteArrayView kListHead = "x-special/nautilus-clipboard\n";
    if (text.startsWith(kListHead)) {
      bool ok = false;
      TClipFiles files = DecodeGnomeFiles(QByteArrayView(text).sliced(kListHead.size()), &ok);
      // Text with this head is settled here: a bad list gives no files and is never reread as
      // plain paths. A valid list with no paths is still returned.
      return ok ? files : TClipFiles();
    }
    bool ok = false;
    TClipFiles files;
    files.Paths = DecodePlainPaths(text, &ok);
    if (ok) return files;
  }
  return {};
}

}  // namespace dizad::shell
