/*
 * Keeps three user settings in memory, loaded once from an INI file through TIniFile at
 * construction, and writes each change straight back through the same TIniFile. Setters do nothing
 * when the value is unchanged; otherwise they update the field, then Write saves the key, reports
 * a failed save once, and raises OnChanged. AppSettings creates the single instance on first use,
 * and ResetAppSettings replaces it.
 */
#include "core/settings.h"

#include "core/inifile.h"
#include "toolkit/errors.h"
#include "toolkit/notice.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

namespace dizad::core {

namespace {
Q_LOGGING_CATEGORY(lcSettings, "dizad.settings")

std::unique_ptr<TSettings>& instance() {
  static std::unique_ptr<TSettings> settings;
  return settings;
}
}  // namespace

TSettings::TSettings(const QString& FileName)
    : FFileName(FileName), FIni(std::make_unique<TIniFile>(FileName)) {
  FShowHidden = FIni->ReadBool(kSection, kShowHidden, true);
  // ValidView turns any text other than the three view names into "": "Tiles " reads as "tiles",
  // "grid" as "".
  FDefaultView = ValidView(FIni->ReadString(kSection, kDefaultView, QString()));
  FRestoreTabs = FIni->ReadBool(kSection, kRestoreTabs, true);
}

TSettings::~TSettings() = default;

QString TSettings::ConfigDir() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative value is not a base folder: desktops ignore it too.
  if (base.isEmpty() || QDir::isRelativePath(base))
    base = QDir::homePath() + QStringLiteral("/.config");
  return base + QStringLiteral("/dizad");
}

QString TSettings::DefaultFileName() {
  return ConfigDir() + QStringLiteral("/dizad.ini");
}

QString TSettings::ValidView(const QString& Value) {
  const QString v = Value.trimmed().toLower();
  return v == kViewTiles || v == kViewList || v == kViewThumbnails ? v : QString();
}

void TSettings::SetShowHidden(bool Value) {
  if (Value == FShowHidden) return;
  FShowHidden = Value;
  Write(kShowHidden, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettings::SetDefaultView(const QString& Value) {
  const QString v = ValidView(Value);
  // An invalid value becomes "", so setting "grid" while the view is already "" writes nothing and
  // raises no signal.
  if (v == FDefaultView) return;
  FDefaultView = v;
  Write(kDefaultView, v);
}

void TSettings::SetRestoreTabs(bool Value) {
  if (Value == FRestoreTabs) return;
  FRestoreTabs = Value;
  Write(kRestoreTabs, Value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TSettings::Write(const QString& Key, const QString& Value) {
  try {
    // The folder is made first, since ConfigDir leaves creating it to callers and the file may not
    // exist yet.
    QDir().mkpath(QFileInfo(FFileName).absolutePath());
    FIni->WriteString(kSection, Key, Value);
  } catch (const toolkit::TError& e) {
    // The value holds for this run; the user hears of it once, not per click.
    qCWarning(lcSettings, "%s", qUtf8Printable(e.Message()));
    if (!FWriteFailedShown) {
      FWriteFailedShown = true;
      toolkit::ShowNotice(QStringLiteral("Settings could not be saved to \"%1\"; they hold until "
                                         "Dizad closes.")
                              .arg(FFileName));
    }
  }
  // Raised even when saving failed, since the new value still holds in memory for this run.
  OnChanged.Emit(Key);
}

TSettings& AppSettings() {
  auto& settings = instance();
  if (!settings) settings = std::make_unique<TSettings>(TSettings::DefaultFileName());
  return *settings;
}

TSettings& ResetAppSettings(const QString& FileName) {
  auto& settings = instance();
  // The old instance is destroyed here, so references returned by earlier calls must not be used
  // afterwards.
  settings = std::make_unique<TSettings>(FileName);
  return *settings;
}

}  // namespace dizad::core
