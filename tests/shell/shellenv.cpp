/*
 * Builds a throwaway desktop environment once per test process and exposes its paths through
 * shellEnv. The THermeticDesktop constructor creates a temporary root and has
 * prepareHermeticDesktop lay out its directories. It then writes three shell-script programs, an
 * icon, four desktop entries and a mimeapps.list of defaults, and calls enterHermeticDesktop only
 * after all of that. The temporary directory lives as long as the static object.
 */
#include "shellenv.h"

#include "hermeticdesktop.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <cstdlib>

namespace dizad::test {

namespace {

class THermeticDesktop {
 public:
  THermeticDesktop() {
    // Without a temporary root nothing below can be written, so the process stops.
    if (!hdDir.isValid()) std::abort();
    const THermeticDirs dirs = prepareHermeticDesktop(hdDir.path());
    TShellEnv& e = hdEnv;
    e.Root = dirs.Root;
    e.BinDir = dirs.BinDir;
    e.LaunchDir = dirs.LaunchDir;
    e.CacheDir = dirs.CacheDir;
    e.ViewerIcon = e.Root + QStringLiteral("/viewer-icon.png");

    for (const char* program : {"dizad-viewer", "dizad-paint", "dizad-notes"}) {
      // Each script writes its arguments, one per line, to a .tmp file in $DIZAD_LAUNCH_DIR and
      // then renames it, so a test waiting for the final name sees the complete argument list.
      writeSetupFile(e.BinDir + QLatin1Char('/') + QLatin1String(program),
                     QByteArray("#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$DIZAD_LAUNCH_DIR/") +
                         program + ".tmp\"\nmv \"$DIZAD_LAUNCH_DIR/" + program +
                         ".tmp\" \"$DIZAD_LAUNCH_DIR/" + program + "\"\n",
                     true);
    }
    QImage icon(48, 48, QImage::Format_ARGB32);
    icon.fill(QColor(10, 200, 30));
    icon.save(e.ViewerIcon, "PNG");

    const QString& apps = dirs.AppsDir;
    // Entry names are appended to AppsDir with no separator, so AppsDir must end in one. The
    // viewer takes %f for JPEG and PNG and carries the icon's full path; the paint program takes
    // %U for JPEG only.
    writeSetupFile(apps + QStringLiteral("dizad-viewer.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Dizad Viewer\nExec=dizad-viewer %f\n"
                   "MimeType=image/jpeg;image/png;\nIcon=" +
                       e.ViewerIcon.toUtf8() + "\n");
    writeSetupFile(apps + QStringLiteral("dizad-paint.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Dizad Paint\nExec=dizad-paint %U\n"
                   "MimeType=image/jpeg;\n");
    writeSetupFile(apps + QStringLiteral("dizad-notes.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Dizad Notes\nExec=dizad-notes %f\n"
                   "MimeType=text/plain;\n");
    // Registered but its program is nowhere: it cannot open anything.
    writeSetupFile(
        apps + QStringLiteral("dizad-ghost.desktop"),
        "[Desktop Entry]\nType=Application\nName=Dizad Ghost\nExec=dizad-ghost-missing %f\n"
        "MimeType=image/jpeg;text/plain;\n");
    // JPEG defaults to the viewer and plain text to the notes program; PNG has no default listed.
    writeSetupFile(dirs.ConfigDir + QStringLiteral("/mimeapps.list"),
                   "[Default Applications]\nimage/jpeg=dizad-viewer.desktop\n"
                   "text/plain=dizad-notes.desktop\n");
    // This comes last, after every file the environment points at has been written.
    enterHermeticDesktop(dirs);
  }

  const TShellEnv& Env() const { return hdEnv; }

 private:
  QTemporaryDir hdDir;
  TShellEnv hdEnv;
};

// Built during static initialisation, before main() and so before any GIO call.
const THermeticDesktop desktop;

}  // namespace

const TShellEnv& shellEnv() {
  return desktop.Env();
}

}  // namespace dizad::test
