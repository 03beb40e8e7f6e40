/*
 * Builds, once per test process, the desktop the menu tests run in. A namespace-scope TMenuDesktop
 * creates a temporary folder and lays out its folders through prepareHermeticDesktop. It writes
 * recording scripts, a PE file and application entries, and only then calls enterHermeticDesktop.
 * menuEnv hands out the paths it chose, launchesOf reads back what the scripts recorded, oldest
 * first, and clearLaunches deletes those records. The scripts and launchesOf share one naming rule
 * for record files.
 */
#include "menuenv.h"

#include "hermeticdesktop.h"
#include "pefile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>

namespace dizad::test {

namespace {

// Records one launch whole: the working folder, then each argument on a
// line; written aside and moved in, so a reader never sees half of it.
QByteArray recorder(const QByteArray& name) {
  // Each record is named <name>.<pid>.<nanoseconds since the epoch>, so separate launches of one
  // program get separate files, and launchesOf orders them by the part after the second dot.
  return "#!/bin/sh\nn=\"$DIZAD_LAUNCH_DIR/" + name +
         ".$$.$(date +%s%N)\"\n{ printf 'cwd=%s\\n' \"$PWD\"; printf '%s\\n' \"$@\"; } "
         ">\"$n.tmp\"\nmv \"$n.tmp\" \"$n\"\n";
}

class TMenuDesktop {
 public:
  TMenuDesktop() {
    // Nothing can be set up without this folder. The constructor runs while the program starts,
    // before any test could report a failure, so the process stops.
    if (!mdDir.isValid()) std::abort();
    const THermeticDirs dirs = prepareHermeticDesktop(mdDir.path());
    TMenuEnv& e = mdEnv;
    e.Root = dirs.Root;
    e.BinDir = dirs.BinDir;
    e.LaunchDir = dirs.LaunchDir;
    e.ConfigDir = dirs.ConfigDir;

    for (const char* program : {"dizad-notes", "dizad-viewer", "dizad-coder"})
      writeSetupFile(e.BinDir + QLatin1Char('/') + QLatin1String(program), recorder(program), true);
    // A program in a folder whose name needs quoting on the Exec line.
    writeSetupFile(e.Root + QStringLiteral("/my tools/dizad-spaced"), recorder("dizad-spaced"),
                   true);
    // A PE file with a version resource, placed in BinDir so that the entry's bare Exec=winapp.exe
    // finds it on PATH.
    e.WinApp = e.BinDir + QStringLiteral("/winapp.exe");
    writeSetupFile(e.WinApp, pe::peFile(pe::versionResource()), true);

    // The entry names below are appended with no separator, so AppsDir has to end in one.
    const QString& apps = dirs.AppsDir;
    // %F: one launch with every file; %f: one launch per file.
    writeSetupFile(apps + QStringLiteral("dizad-notes.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Dizad Notes\nExec=dizad-notes %F\n"
                   "MimeType=text/plain;\n");
    writeSetupFile(apps + QStringLiteral("dizad-viewer.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Picture Viewer\nExec=dizad-viewer %f\n"
                   "MimeType=text/plain;image/png;\n");
    writeSetupFile(apps + QStringLiteral("dizad-coder.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Code Editor\nExec=dizad-coder %f\n"
                   "MimeType=text/x-csrc;\n");
    // This program lies outside PATH, so Exec names it by its full path, quoted because of the
    // space in the folder name.
    writeSetupFile(apps + QStringLiteral("dizad-spaced.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Spaced Tool\nExec=\"" +
                       QFile::encodeName(e.Root) +
                       "/my tools/dizad-spaced\" %f\nMimeType=image/png;\n");
    writeSetupFile(apps + QStringLiteral("dizad-win.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Windows Program\nExec=winapp.exe %f\n"
                   "MimeType=application/x-dizad-none;\n");
    writeSetupFile(apps + QStringLiteral("dizad-files.desktop"),
                   "[Desktop Entry]\nType=Application\nName=Folder Tool\nExec=dizad-notes %U\n"
                   "MimeType=inode/directory;\n");
    writeSetupFile(e.ConfigDir + QStringLiteral("/mimeapps.list"),
                   "[Default Applications]\ntext/plain=dizad-notes.desktop\n");
    // Entered only after every file the desktop reads is in place.
    enterHermeticDesktop(dirs);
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
    // Compares the text after the second dot, which is the launch time: for
    // dizad-notes.4242.1234567890 that is 1234567890. The comparison is textual, which orders
    // times with an equal number of digits as numbers.
    return a.fileName().section(QLatin1Char('.'), 2) < b.fileName().section(QLatin1Char('.'), 2);
  });
  QList<QStringList> launches;
  for (const QFileInfo& info : files) {
    // A .tmp file is a launch whose script has not yet moved its record into place.
    if (info.fileName().endsWith(QLatin1String(".tmp"))) continue;
    QFile f(info.filePath());
    if (!f.open(QIODevice::ReadOnly)) continue;
    QString text = QString::fromUtf8(f.readAll());
    // Drops the final newline so split adds no empty last argument: cwd=/w\na\n gives cwd=/w and
    // a.
    if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
    launches.append(text.split(QLatin1Char('\n')));
  }
  return launches;
}

void clearLaunches() {
  QDir dir(menuEnv().LaunchDir);
  // Every file goes, including the .tmp of a launch still being recorded.
  for (const QString& name : dir.entryList(QDir::Files)) dir.remove(name);
}

}  // namespace dizad::test
