#pragma once
// The window as the user left it: its place and size, whether it was
// maximised, and its tabs (their folders and the one shown), kept in
// "session.ini" beside the settings (core::TSettings::ConfigDir()).
//
// Written whole when the window closes, through a temporary file renamed
// over the old one, so a crash mid-write leaves the previous session. A
// missing file is a first start; a damaged one is ignored with a log line.
// Locations are stored as URIs ("file://" with every byte of a name
// escaped), so names with any bytes, line breaks included, come back whole.
//
// Any thread (files only).

#include <QRect>
#include <QString>
#include <QStringList>

namespace dizad::app {

struct TSession {
  // The window's normal place and size (also when it was maximised, so
  // restoring from a maximised start gives the size it had before).
  QRect Geometry;
  bool Maximized = false;
  // The tabs in order: absolute local paths, URIs or "QDrive:\".
  QStringList Tabs;
  // The index of the tab shown.
  int Active = 0;
};

// ConfigDir() + "/session.ini".
QString SessionFileName();

// False when there is no file, or (with a log line) when it is damaged;
// Out is then left as it was.
bool ReadSession(const QString& FileName, TSession& Out);
// False with Error set when it could not be written; the old file stays.
bool WriteSession(const QString& FileName, const TSession& Session, QString* Error = nullptr);

// The tabs worth reopening: a local folder that is gone (or is no folder
// any more) and a search tab are passed over without a word; other
// locations are kept (a share may answer again). Active follows its tab, or the nearest one left.
TSession LiveTabs(const TSession& Session);

}  // namespace dizad::app
