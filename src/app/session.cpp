/*
 * Reads, writes and filters the saved window session, an INI file with a Window section (place,
 * size, maximized) and a Tabs section (Count, Active, Tab1..TabN). Absolute paths are stored as
 * file URIs and turned back into paths on reading; other locations are stored as they are.
 * ReadSession rejects the whole file when a required value is missing or out of range and logs
 * why. WriteSession replaces the file through QSaveFile, and LiveTabs drops tabs that can no
 * longer be reopened.
 */
#include "app/session.h"

#include "core/inifile.h"
#include "core/settings.h"
#include "core/virtualpath.h"
#include "toolkit/filename.h"
#include "toolkit/glibholders.h"
#include "toolkit/memo.h"

#include <gio/gio.h>
#include <sys/stat.h>

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>

namespace dizad::app {

namespace {

const QString kWindow = QStringLiteral("Window");
const QString kTabs = QStringLiteral("Tabs");
// Caps Count, so a damaged file cannot make ReadSession loop over an enormous number of keys.
constexpr int kMaxTabs = 1000;

// Only absolute paths are converted, through their file-name bytes. A failed conversion gives an
// empty string, which WriteSession leaves out.
QString toStored(const QString& Location) {
  if (!Location.startsWith(QLatin1Char('/'))) return Location;
  const QByteArray bytes = toolkit::EncodeFileName(Location);
  toolkit::TGString uri(g_filename_to_uri(bytes.constData(), nullptr, nullptr));
  return uri ? QString::fromUtf8(uri.get()) : QString();
}

QString fromStored(const QString& Stored) {
  if (!Stored.startsWith(QStringLiteral("file://"))) return Stored;
  toolkit::TGString path(g_filename_from_uri(Stored.toUtf8().constData(), nullptr, nullptr));
  return path ? toolkit::DecodeFileName(QByteArray(path.get())) : QString();
}

// An integer key that must be there.
bool readInt(const core::TIniFile& Ini, const QString& Section, const QString& Key, int& Out) {
  bool ok = false;
  // A missing key reads as an empty string, so toInt fails and ok stays false. Spaces around the
  // digits are tolerated.
  Out = Ini.ReadString(Section, Key, QString()).trimmed().toInt(&ok);
  return ok;
}

// Always returns false, so callers can return its result directly.
bool damaged(const QString& FileName, const QString& Why) {
  toolkit::logLine(QStringLiteral("Session: \"%1\" is damaged (%2); the last window is not "
                                  "restored")
                       .arg(FileName, Why));
  return false;
}

}  // namespace

QString SessionFileName() {
  return core::TSettings::ConfigDir() + QStringLiteral("/session.ini");
}

bool ReadSession(const QString& FileName, TSession& Out) {
  if (!QFileInfo::exists(FileName)) return false;
  const core::TIniFile ini(FileName);
  TSession session;
  int x = 0, y = 0, width = 0, height = 0;
  if (!readInt(ini, kWindow, QStringLiteral("X"), x) ||
      !readInt(ini, kWindow, QStringLiteral("Y"), y) ||
      !readInt(ini, kWindow, QStringLiteral("Width"), width) ||
      !readInt(ini, kWindow, QStringLiteral("Height"), height) || width <= 0 || height <= 0)
    return damaged(FileName, QStringLiteral("no window place and size"));
  session.Geometry = QRect(x, y, width, height);
  session.Maximized = ini.ReadBool(kWindow, QStringLiteral("Maximized"), false);
  int count = 0;
  // A count of zero is accepted: a session without tabs.
  if (!readInt(ini, kTabs, QStringLiteral("Count"), count) || count < 0 || count > kMaxTabs)
    return damaged(FileName, QStringLiteral("no tab count"));
  for (int i = 1; i <= count; ++i) {
    const QString location =
        fromStored(ini.ReadString(kTabs, QStringLiteral("Tab%1").arg(i), QString()));
    if (location.isEmpty()) return damaged(FileName, QStringLiteral("tab %1 unreadable").arg(i));
    session.Tabs.append(location);
  }
  int active = 0;
  // Active is optional; when it is missing, the first tab is used.
  if (!readInt(ini, kTabs, QStringLiteral("Active"), active)) active = 0;
  // For example, Active=7 with three tabs gives 2. With no tabs, max(0, -1) is 0, so Active is 0.
  session.Active = std::clamp(active, 0, std::max(0, int(session.Tabs.size()) - 1));
  // Out is assigned only on success, so a failed read leaves the caller's session untouched.
  Out = session;
  return true;
}

bool WriteSession(const QString& FileName, const TSession& Session, QString* Error) {
  QString text;
  text += QStringLiteral("[Window]\n");
  text += QStringLiteral("X=%1\nY=%2\nWidth=%3\nHeight=%4\n")
              .arg(Session.Geometry.x())
              .arg(Session.Geometry.y())
              .arg(Session.Geometry.width())
              .arg(Session.Geometry.height());
  text += QStringLiteral("Maximized=%1\n\n")
              .arg(Session.Maximized ? QStringLiteral("true") : QStringLiteral("false"));
  QStringList stored;
  for (const QString& tab : Session.Tabs) {
    const QString s = toStored(tab);
    // A location that cannot be written as one line is left out.
    if (!s.isEmpty() && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r')))
      stored.append(s);
  }
  text += QStringLiteral("[Tabs]\nCount=%1\nActive=%2\n")
              .arg(stored.size())
              .arg(std::clamp(Session.Active, 0, std::max(0, int(stored.size()) - 1)));
  for (qsizetype i = 0; i < stored.size(); ++i)
    text += QStringLiteral("Tab%1=%2\n").arg(i + 1).arg(stored.at(i));

  QDir().mkpath(QFileInfo(FileName).absolutePath());
  QSaveFile file(FileName);
  // QSaveFile writes to a temporary file that commit renames over the target, so a failed write
  // leaves the previous session in place.
  if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0 || !file.commit()) {
    if (Error) *Error = file.errorString();
    return false;
  }
  return true;
}

TSession LiveTabs(const TSession& Session) {
  TSession live = Session;
  live.Tabs.clear();
  int active = -1;
  for (qsizetype i = 0; i < Session.Tabs.size(); ++i) {
    const QString& tab = Session.Tabs.at(i);
    // A search's results cannot be rebuilt from its path.
    if (tab == core::kSearchPath) continue;
    if (tab.startsWith(QLatin1Char('/'))) {
      struct stat st {};
      const QByteArray bytes = toolkit::EncodeFileName(tab);
      // A path that fails stat or is not a directory is dropped. Non-path locations are kept
      // unchecked.
      if (::stat(bytes.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) continue;
    }
    // The active tab becomes the last kept tab at or before the old active one. For example, with
    // [A, gone, C] and Active=1, A becomes active. If none qualifies, active stays -1 and the
    // first kept tab is used.
    if (i <= Session.Active) active = int(live.Tabs.size());
    live.Tabs.append(tab);
  }
  live.Active = std::max(0, active);
  return live;
}

}  // namespace dizad::app
