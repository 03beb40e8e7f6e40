#include "hermeticdesktop.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

namespace dizad::test {

void writeSetupFile(const QString& Path, const QByteArray& Text, bool Executable) {
  QDir().mkpath(QFileInfo(Path).absolutePath());
  QFile f(Path);
  if (!f.open(QIODevice::WriteOnly)) std::abort();
  f.write(Text);
  f.close();
  if (Executable)
    f.setPermissions(f.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
}

THermeticDirs prepareHermeticDesktop(const QString& Root) {
  THermeticDirs d;
  d.Root = Root;
  d.BinDir = Root + QStringLiteral("/bin");
  d.LaunchDir = Root + QStringLiteral("/launched");
  d.ConfigDir = Root + QStringLiteral("/config");
  d.CacheDir = Root + QStringLiteral("/cache");
  d.AppsDir = Root + QStringLiteral("/data/applications/");
  for (const QString& dir : {d.BinDir, d.LaunchDir, d.ConfigDir, d.CacheDir, d.AppsDir})
    QDir().mkpath(dir);
  // Shared MIME data and icons from the system, applications only our own.
  const QString sys = Root + QStringLiteral("/sys");
  QDir().mkpath(sys);
  QFile::link(QStringLiteral("/usr/share/mime"), sys + QStringLiteral("/mime"));
  QFile::link(QStringLiteral("/usr/share/icons"), sys + QStringLiteral("/icons"));
  return d;
}

void enterHermeticDesktop(const THermeticDirs& d) {
  const QByteArray update =
      "update-desktop-database " + QFile::encodeName(d.AppsDir) + " 2>/dev/null";
  if (std::system(update.constData()) != 0) {
    // GIO reads the desktop files itself; the cache only speeds it up.
  }
  // A home of its own: volumes the tests mount there are seen by this
  // program alone, not by other programs that follow the desktop's mounts.
  QDir().mkpath(d.Root + QStringLiteral("/home"));
  qputenv("HOME", QFile::encodeName(d.Root + QStringLiteral("/home")));
  qputenv("XDG_DATA_HOME", QFile::encodeName(d.Root + QStringLiteral("/data")));
  qputenv("XDG_DATA_DIRS", QFile::encodeName(d.Root + QStringLiteral("/sys")));
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(d.ConfigDir));
  qputenv("XDG_CONFIG_DIRS", QFile::encodeName(d.Root + QStringLiteral("/config-sys")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(d.CacheDir));
  qputenv("DIZAD_LAUNCH_DIR", QFile::encodeName(d.LaunchDir));
  qputenv("PATH", QFile::encodeName(d.BinDir) + ':' + qgetenv("PATH"));
  // No desktop session: GIO must not try to start a bus for the launches.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/dizad-test-bus");
  // GIO's built-in modules only: the desktop's volume monitors need that bus.
  QDir().mkpath(d.Root + QStringLiteral("/gio-modules"));
  qputenv("GIO_MODULE_DIR", QFile::encodeName(d.Root + QStringLiteral("/gio-modules")));
}

}  // namespace dizad::test
