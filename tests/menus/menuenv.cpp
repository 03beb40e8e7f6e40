#include "menuenv.h"

#include "pefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace dizad::test {

namespace {

void writeFile(const QString& path, const QByteArray& text, bool executable = false) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  f.write(text);
  f.close();
  if (executable)
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

// Records one launch whole: the working folder, then each argument on a
// line; written aside and moved in, so a reader never sees half of it.
QByteArray recorder(const QByteArray& name) {
  return "#!/bin/sh\nn=\"$DIZAD_LAUNCH_DIR/" + name +
         ".$$.$(date +%s%N)\"\n{ printf 'cwd=%s\\n' \"$PWD\"; printf '%s\\n' \"$@\"; } "
         ">\"$n.tmp\"\nmv \"$n.tmp\" \"$n\"\n";
}

class TMenuDesktop {
 public:
  TMenuDesktop() {
    if (!mdDir.isValid()) std::abort();
    TMenuEnv& e = mdEnv;
    e.Root = mdDir.path();
    e.BinDir = e.Root + QStringLiteral("/bin");
    e.LaunchDir = e.Root + QStringLiteral("/launched");
    e.ConfigDir = e.Root + QStringLiteral("/config");
    QDir().mkpath(e.LaunchDir);
    const QString sys = e.Root + QStringLiteral("/sys");
    QDir().mkpath(sys);
    QFile::link(QStringLiteral("/usr/share/mime"), sys + QStringLiteral("/mime"));
    QFile::link(QStringLiteral("/usr/share/icons"), sys + QStringLiteral("/icons"));

    for (const char* program : {"dizad-notes", "dizad-viewer", "dizad-coder"})
      writeFile(e.BinDir + QLatin1Char('/') + QLatin1String(program), recorder(program), true);
    // A program in a folder whose name needs quoting on the Exec line.
    writeFile(e.Root + QStringLiteral("/my tools/dizad-spaced"), recorder("dizad-spaced"), true);
    e.WinApp = e.BinDir + QStringLiteral("/winapp.exe");
    writeFile(e.WinApp, pe::peFile(pe::versionResource()), true);

    const QString apps = e.Root + QStringLiteral("/data/applications/");
    // %F: one launch with every file; %f: one launch per file.
    writeFile(apps + QStringLiteral("dizad-notes.desktop"),
              "[Desktop Entry]\nType=Application\nName=Dizad Notes\nExec=dizad-notes %F\n"
              "MimeType=text/plain;\n");
    writeFile(apps + QStringLiteral("dizad-viewer.desktop"),
              "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=dizad-viewer %f\n"
              "MimeType=text/plain;image/png;\n");
    writeFile(apps + QStringLiteral("dizad-coder.desktop"),
              "[Desktop Entry]\nType=Application\nName=Code Editor\nExec=dizad-coder %f\n"
              "MimeType=text/x-csrc;\n");
    writeFile(apps + QStringLiteral("dizad-spaced.desktop"),
              "[Desktop Entry]\nType=Application\nName=Spaced Tool\nExec=\"" +
                  QFile::encodeName(e.Root) + "/my tools/dizad-spaced\" %f\nMimeType=image/png;\n");
    writeFile(apps + QStringLiteral("dizad-win.desktop"),
              "[Desktop Entry]\nType=Application\nName=Windows Program\nExec=winapp.exe %f\n"
              "MimeType=application/x-dizad-none;\n");
    writeFile(apps + QStringLiteral("dizad-files.desktop"),
              "[Desktop Entry]\nType=Application\nName=Folder Tool\nExec=dizad-notes %U\n"
              "MimeType=inode/directory;\n");
    writeFile(e.ConfigDir + QStringLiteral("/mimeapps.list"),
              "[Default Applications]\ntext/plain=dizad-notes.desktop\n");
    const QByteArray update = "update-desktop-database " + QFile::encodeName(apps) + " 2>/dev/null";
    if (std::system(update.constData()) != 0) {
      // GIO reads the desktop files itself; the cache only speeds it up.
    }

    QDir().mkpath(e.Root + QStringLiteral("/home"));
    qputenv("HOME", QFile::encodeName(e.Root + QStringLiteral("/home")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(e.Root + QStringLiteral("/data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(sys));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(e.ConfigDir));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(e.Root + QStringLiteral("/config-sys")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(e.Root + QStringLiteral("/cache")));
    qputenv("DIZAD_LAUNCH_DIR", QFile::encodeName(e.LaunchDir));
    qputenv("PATH", QFile::encodeName(e.BinDir) + ':' + qgetenv("PATH"));
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dizad-test-bus");
    QDir().mkpath(e.Root + QStringLiteral("/gio-modules"));
    qputenv("GIO_MODULE_DIR", QFile::encodeName(e.Root + QStringLiteral("/gio-modules")));
  }

  const TMenuEnv& Env() const { return mdEnv; }

 private:
  QTemporaryDir mdDir;
  TMenuEnv mdEnv;
};

const TMenuDesktop desktop;

}  // namespace

const TMenuEnv& menuEnv() {
  return desktop.Env();
}

QList<QStringList> launchesOf(const QString& Program) {
  QDir dir(menuEnv().LaunchDir);
  QFileInfoList files =
      dir.entryInfoList({Program + QStringLiteral(".*")}, QDir::Files, QDir::Name);
  // Oldest first: the names carry the time of the launch after the pid.
  std::sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
    return a.fileName().section(QLatin1Char('.'), 2) < b.fileName().section(QLatin1Char('.'), 2);
  });
  QList<QStringList> launches;
  for (const QFileInfo& info : files) {
    if (info.fileName().endsWith(QLatin1String(".tmp"))) continue;
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) continue;
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    launches.append(text.split(QLatin1Char('\n')));
  }
  return launches;
}

void clearLaunches() {
  QDir dir(menuEnv().LaunchDir);
  for (const QString& name : dir.entryList(QDir::Files)) dir.remove(name);
}

}  // namespace dizad::test
