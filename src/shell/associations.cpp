/*
 * Resolves file associations through GIO. A path becomes a URI for launching, or a content type:
 * inode/directory when stat finds a directory, otherwise a type guessed from the name.
 * Applications are reduced to the full path of their executable by executablePath, which also
 * recovers quoted Exec paths. That path decides which handlers are enumerated and which
 * application matches a given executable. Invoke and ShellOpenFile launch through GIO and show a
 * notice naming the file by its readable last part when the launch fails.
 */
#include "shell/associations.h"

#include "shell/gioutil.h"
#include "shell/itemidlist.h"
#include "shell/volume.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/notice.h"

#include <sys/stat.h>

#include <QUrl>

namespace dizad::shell {

namespace {

using toolkit::TGError;
using toolkit::TGObjectPtr;
using toolkit::TGString;

// The URI GIO needs for a path or URI.
QByteArray uriBytes(const QString& path) {
  // URIs pass through as text; a local path goes through GFile so that its special characters come
  // out percent-encoded.
  if (isUriLocation(path) || path.startsWith(QLatin1String("file://"))) return path.toUtf8();
  auto file =
      TGObjectPtr<GFile>::Adopt(g_file_new_for_path(toolkit::EncodeFileName(path).constData()));
  return uriOf(file).toUtf8();
}

// The name a notice shows for a path or URI: its last part, readable.
QString shownName(const QString& path) {
  QString name = path;
  while (name.size() > 1 && name.endsWith(QLatin1Char('/'))) name.chop(1);
  name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
  // Only a URI's name is decoded: "My%20File.txt" shows "My File.txt".
  if (isUriLocation(path)) name = QUrl::fromPercentEncoding(name.toUtf8());
  return toolkit::PrintableFileName(name.isEmpty() ? path : name);
}

}  // namespace

QStringList TAssocHandler::IconNames() const {
  return iconNames(g_app_info_get_icon(ahApp));
}

bool TAssocHandler::Invoke(const QString& path) const {
  // This is a one-node list on the stack with zeroed links; uri owns the text and outlives the
  // launch call.
  GList uris{};
  QByteArray uri = uriBytes(path);
  uris.data = uri.data();
  TGError error;
  const bool ok = g_app_info_launch_uris(ahApp, &uris, nullptr, error.out());
  if (!ok)
    toolkit::ShowNotice(
        QStringLiteral("%1 could not open \"%2\": %3")
            .arg(ahUIName.isEmpty() ? ahName : ahUIName, shownName(path), error.Message()),
        toolkit::TNoticeKind::Error);
  return ok;
}

QString contentTypeOfPath(const QString& path) {
  const QByteArray local = toolkit::LocalPathBytes(path);
  struct stat st;
  // A directory counts as inode/directory even when its name looks typed, such as a folder
  // "photos.jpg"; with no local bytes, no stat is done and the name decides.
  if (!local.isEmpty() && stat(local.constData(), &st) == 0 && S_ISDIR(st.st_mode))
    return QStringLiteral("inode/directory");
  QString name = path;
  while (name.endsWith(QLatin1Char('/'))) name.chop(1);
  return guessContentType(name.mid(name.lastIndexOf(QLatin1Char('/')) + 1));
}

QString executablePath(GAppInfo* app) {
  if (!app) return {};
  const char* exe = g_app_info_get_executable(app);
  if (!exe || !*exe) return {};
  // GIO hands over the Exec line's text up to the first space as written: a
  // program whose path is quoted there ("/opt/My Tools/viewer") keeps its
  // quotes and loses the rest. The whole line, split as a shell would, has it.
  TGString unquoted;
  if (*exe == '"' || *exe == '\'') {
    const char* line = g_app_info_get_commandline(app);
    gchar** argv = nullptr;
    // A line that cannot be parsed gives no executable rather than the quoted fragment.
    if (!line || !g_shell_parse_argv(line, nullptr, &argv, nullptr)) return {};
    unquoted.reset(g_strdup(argv[0]));
    g_strfreev(argv);
    exe = unquoted.get();
  }
  // A bare name is searched on PATH; a name that cannot be found gives empty text, which callers
  // treat as no program.
  return TGString(g_find_program_in_path(exe)).FileName();
}

TGObjectPtr<GAppInfo> applicationOfExecutable(const QString& path) {
  const QByteArray wanted = toolkit::EncodeFileName(path);
  // The wanted path and each candidate are resolved through symlinks, so "/usr/bin/x" linking to
  // "/opt/x/bin/x" still matches; an unresolvable path is compared as given.
  char* real = realpath(wanted.constData(), nullptr);
  const QByteArray wantedReal = real ? QByteArray(real) : wanted;
  free(real);
  TGObjectPtr<GAppInfo> found;
  GList* apps = g_app_info_get_all();
  // The loop ends at the first match, so the earliest application in GIO's list wins.
  for (GList* a = apps; a && !found; a = a->next) {
    GAppInfo* app = G_APP_INFO(a->data);
    const QByteArray exe = toolkit::EncodeFileName(executablePath(app));
    if (exe.isEmpty()) continue;
    char* exeReal = realpath(exe.constData(), nullptr);
    if (exe == wanted || (exeReal && wantedReal == exeReal))
      found = TGObjectPtr<GAppInfo>::Ref(app);
    free(exeReal);
  }
  g_list_free_full(apps, g_object_unref);
  return found;
}

QString AssociatedExecutable(const QString& File) {
  const QByteArray type = contentTypeOfPath(File).toUtf8();
  auto app = TGObjectPtr<GAppInfo>::Adopt(g_app_info_get_default_for_type(type.constData(), FALSE));
  return executablePath(app);
}

void EnumOpenWithHandlers(const QString& Extension, quint32 Filter,
                          const std::function<void(const TAssocHandler&)>& Callback) {
  QString ext = Extension;
  // ".jpg" and "jpg" are the same; "." alone becomes empty and returns.
  if (ext.startsWith(QLatin1Char('.'))) ext.remove(0, 1);
  if (ext.isEmpty() || !Callback) return;
  // The type is guessed from a made-up name, "jpg" becoming "file.jpg", so nothing on disk is
  // read.
  EnumOpenWithHandlersForType(guessContentType(QStringLiteral("file.") + ext), Filter, Callback);
}

void EnumOpenWithHandlersForType(const QString& ContentType, quint32 Filter,
                                 const std::function<void(const TAssocHandler&)>& Callback) {
  if (ContentType.isEmpty() || !Callback) return;
  const QByteArray type = ContentType.toUtf8();
  // Any filter value other than ASSOC_FILTER_RECOMMENDED lists all handlers.
  GList* apps = Filter == ASSOC_FILTER_RECOMMENDED
                    ? g_app_info_get_recommended_for_type(type.constData())
                    : g_app_info_get_all_for_type(type.constData());
  for (GList* a = apps; a; a = a->next) {
    GAppInfo* app = G_APP_INFO(a->data);
    const QString name = executablePath(app);
    if (name.isEmpty()) continue;  // a program that cannot be found cannot open anything
    // Each handler takes its own reference, because the list's references are dropped after the
    // loop.
    Callback(TAssocHandler(TGObjectPtr<GAppInfo>::Ref(app), name,
                           QString::fromUtf8(g_app_info_get_display_name(app))));
  }
  g_list_free_full(apps, g_object_unref);
}

bool ShellOpenFile(const QString& Path) {
  if (Path.isEmpty()) return false;
  TGError error;
  const bool ok =
      g_app_info_launch_default_for_uri(uriBytes(Path).constData(), nullptr, error.out());
  if (ok) return true;
  // Otherwise the user's double click would seem to do nothing at all.
  if (error.Matches(G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED))
    toolkit::ShowNotice(QStringLiteral("No application is set to open \"%1\"").arg(shownName(Path)),
                        toolkit::TNoticeKind::Warning);
  else
    toolkit::ShowNotice(
        QStringLiteral("Cannot open \"%1\": %2").arg(shownName(Path), error.Message()),
        toolkit::TNoticeKind::Error);
  return false;
}

}  // namespace dizad::shell
