#pragma once
// TSettings: the program's own settings, kept in "dizad.ini" under
// $XDG_CONFIG_HOME/dizad/ (~/.config/dizad/ when the variable is unset).
//
// The file is an ordinary INI file with one section, [Settings]; a write
// changes only its own line, so keys this version does not know (a newer
// version's, or a user's comment) stay as they were. Each change reaches the
// disk at once. A file that cannot be written keeps the value for this run and
// tells the user once through the notice area; a missing or unreadable file
// gives the defaults.
//
// One instance serves the program (AppSettings); every change raises OnChanged
// so each tab can follow it at once. GUI thread only.

#include "toolkit/signal.h"

#include <QString>
#include <memory>

namespace dizad::core {

class TIniFile;

class TSettings {
 public:
  // Names of the keys, as they stand in the file.
  static inline const QString kSection = QStringLiteral("Settings");
  static inline const QString kShowHidden = QStringLiteral("ShowHidden");
  static inline const QString kDefaultView = QStringLiteral("DefaultView");
  static inline const QString kRestoreTabs = QStringLiteral("RestoreTabs");

  // The values DefaultView takes: "" leaves each group the view its file
  // group names.
  static inline const QString kViewTiles = QStringLiteral("tiles");
  static inline const QString kViewList = QStringLiteral("list");
  static inline const QString kViewThumbnails = QStringLiteral("thumbnails");

  explicit TSettings(const QString& FileName);
  ~TSettings();
  TSettings(const TSettings&) = delete;
  TSettings& operator=(const TSettings&) = delete;

  // $XDG_CONFIG_HOME/dizad (or ~/.config/dizad): where every file the program
  // keeps for its user lives. Not created here.
  static QString ConfigDir();
  static QString DefaultFileName();  // ConfigDir() + "/dizad.ini"

  const QString& FileName() const { return FFileName; }

  // Whether the "#Hidden" group of dot files is shown. On by default.
  bool ShowHidden() const { return FShowHidden; }
  void SetShowHidden(bool Value);
  // The view new groups start in: one of the kView* texts, or "" (default).
  // Anything else read from the file counts as "".
  const QString& DefaultView() const { return FDefaultView; }
  void SetDefaultView(const QString& Value);
  // Whether the next start without arguments reopens the tabs of the last
  // window. On by default.
  bool RestoreTabs() const { return FRestoreTabs; }
  void SetRestoreTabs(bool Value);

  // Raised after any value changed, with the key's name.
  toolkit::TSignal<const QString&> OnChanged;

 private:
  void Write(const QString& Key, const QString& Value);
  static QString ValidView(const QString& Value);

  QString FFileName;
  std::unique_ptr<TIniFile> FIni;  // the file as read; writes go through it
  bool FShowHidden = true;
  QString FDefaultView;
  bool FRestoreTabs = true;
  bool FWriteFailedShown = false;  // the user was told once that saving failed
};

// The program's settings, read at the first call from DefaultFileName().
TSettings& AppSettings();
// Re-reads the program's settings from FileName (tests, and a new
// XDG_CONFIG_HOME); returns the instance. Listeners of the old instance's
// OnChanged are dropped.
TSettings& ResetAppSettings(const QString& FileName = TSettings::DefaultFileName());

}  // namespace dizad::core
