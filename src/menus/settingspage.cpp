/*
 * Builds the settings page and keeps its rows in step with the stored settings. Each row is added
 * through AddOption, which finds or creates the group by ID, and its click handler only writes the
 * new value into core::AppSettings(). The check marks are never set by a click. Refresh sets them
 * from the settings, both at the end of Execute and after every change the OnChanged connection
 * reports. Refresh finds each row again by its caption.
 */
#include "menus/settingspage.h"

#include "controls/skindraw.h"
#include "core/settings.h"
#include "dizadversion.h"

namespace dizad::menus {

namespace {

// These captions also serve as the keys Refresh uses to find the rows through Option(), so a row's
// text and its lookup always change together.
const QString kShowHidden = QStringLiteral("Show hidden files");
const QString kRestoreTabs = QStringLiteral("Restore tabs at start");

// The rows of the default view: caption and the value stored.
struct TViewChoice {
  const char* Caption;
  QString Value;
};
// The radio rows are created in this order, and Refresh checks each one whose stored Value equals
// DefaultView().
const TViewChoice kViews[] = {
    {"As each group says", QString()},
    {"Tiles", core::TSettings::kViewTiles},
    {"List", core::TSettings::kViewList},
    {"Thumbnails", core::TSettings::kViewThumbnails},
};

}  // namespace

// --- TMenuOption -------------------------------------------------------------------

TMenuOption::TMenuOption(TOptionKind Kind, const QString& Caption) : moKind(Kind) {
  moCaption.Text = Caption;
  // The second uiFont argument differs between plain text lines and check or radio rows.
  moCaption.Font = controls::uiFont(13, Kind != TOptionKind::Text);
  moCaption.Color = 0xFF383838;
  moCaption.VerticalAlign = toolkit::TTextAlign::Center;
  SetSize(100, 34);
}

void TMenuOption::Resize() {
  TSmartCtrl::Resize();
  // Check and radio rows leave room for the 18-pixel box drawn at x 12. For example, at width 300
  // the caption gets 300 - 40 - 8 = 252; std::max keeps the width from going negative on a narrow
  // row.
  const float left = moKind == TOptionKind::Text ? 10 : 40;
  moCaption.TopLeft = QPointF(left, 0);
  moCaption.MaxSize = QSizeF(std::max(0.0f, Width() - left - 8), Height());
}

void TMenuOption::SetChecked(bool Value) {
  // Refresh calls this for every row on each settings change, so unchanged rows skip the repaint.
  if (moChecked == Value) return;
  moChecked = Value;
  Repaint();
}

void TMenuOption::Paint(controls::TCanvas& canvas) {
  if (moHot && moKind != TOptionKind::Text)
    controls::drawSkin(canvas, QStringLiteral("SmartButton"),
                       QStringLiteral("SmartButton.Back.Hot"), LocalRect());
  if (moKind != TOptionKind::Text) {
    // The skin element name is built from kind and state, for example "SmartMenu.Radio.On".
    const QString element =
        QStringLiteral("SmartMenu.") +
        (moKind == TOptionKind::Check ? QStringLiteral("Check") : QStringLiteral("Radio")) +
        (moChecked ? QStringLiteral(".On") : QStringLiteral(".Off"));
    // Centres the 18-pixel box: at the default height of 34 its top is at 8.
    const float top = (Height() - 18) / 2;
    controls::drawSkin(canvas, QStringLiteral("SmartMenu"), element, QRectF(12, top, 18, 18));
  }
  moCaption.RenderLayout(canvas);
}

void TMenuOption::MouseEnter(TControl* Sender) {
  TSmartCtrl::MouseEnter(Sender);
  moHot = true;
  Repaint();
}

void TMenuOption::MouseLeave(TControl* Sender) {
  TSmartCtrl::MouseLeave(Sender);
  moHot = false;
  Repaint();
}

void TMenuOption::MouseDown(controls::TMouseButton Button, controls::TShiftState Shift, float X,
                            float Y) {
  TSmartCtrl::MouseDown(Button, Shift, X, Y);
  // Only a left press runs the handler, and the About line has no handler, so pressing it does
  // nothing.
  if (Button == controls::TMouseButton::Left && moOnClick) moOnClick();
}

// --- TMenuHolderSettings -----------------------------------------------------------

TMenuHolderSettings::TMenuHolderSettings() {
  mhCaption = QStringLiteral("Settings");
}

TMenuOption* TMenuHolderSettings::AddOption(const QString& GroupID, const QString& GroupCaption,
                                            TOptionKind Kind, const QString& Caption,
                                            std::function<void()> OnClick) {
  TMenuGroup* group = nullptr;
  // With DoCreate set, GroupFind always yields a group. Rows passing the same GroupID share one
  // group, and each call sets that group's caption and entry height again.
  GroupFind(GroupID, group, true);
  group->mgCaption.Text = GroupCaption;
  group->mgEntryHeight = 34;
  // A newly created group has no parent yet and must go into the scroll area to be laid out and
  // shown.
  if (group->Parent() != mhScrollArea) group->SetParent(mhScrollArea);
  auto* option = new TMenuOption(Kind, Caption);
  option->moOnClick = std::move(OnClick);
  group->AddEntry(option);
  return option;
}

void TMenuHolderSettings::Execute(const TMenuRequest& Request) {
  TMenuHolder::Execute(Request);
  core::TSettings& settings = core::AppSettings();
  AddOption(QStringLiteral("View"), QStringLiteral("View:"), TOptionKind::Check, kShowHidden,
            [] { core::AppSettings().SetShowHidden(!core::AppSettings().ShowHidden()); });
  for (const TViewChoice& choice : kViews)
    AddOption(QStringLiteral("DefaultView"), QStringLiteral("New groups show:"), TOptionKind::Radio,
              QString::fromLatin1(choice.Caption),
              [value = choice.Value] { core::AppSettings().SetDefaultView(value); });
  AddOption(QStringLiteral("Start"), QStringLiteral("Start-up:"), TOptionKind::Check, kRestoreTabs,
            [] { core::AppSettings().SetRestoreTabs(!core::AppSettings().RestoreTabs()); });
  AddOption(QStringLiteral("About"), QStringLiteral("About:"), TOptionKind::Text,
            QStringLiteral("Dizad ") + QStringLiteral(DIZAD_VERSION), nullptr);
  // The connection is kept in mhSettingsLink. A change made anywhere else, such as by a shortcut,
  // then updates this page's marks too.
  mhSettingsLink = settings.OnChanged.Connect([this](const QString&) { Refresh(); });
  Refresh();
}

TMenuOption* TMenuHolderSettings::Option(const QString& Caption) const {
  // Searches the groups in order and returns the first row with that caption. The cast relies on
  // every entry of this page coming from AddOption.
  for (int g = 0; g < mhGroupsList.Count(); ++g) {
    auto* group = static_cast<TMenuGroup*>(mhGroupsList.GetControl(g));
    for (int i = 0; i < group->mgItemsList.Count(); ++i) {
      auto* option = static_cast<TMenuOption*>(group->mgItemsList.GetControl(i));
      if (option->CaptionText() == Caption) return option;
    }
  }
  return nullptr;
}

void TMenuHolderSettings::Refresh() {
  const core::TSettings& settings = core::AppSettings();
  if (TMenuOption* o = Option(kShowHidden)) o->SetChecked(settings.ShowHidden());
  if (TMenuOption* o = Option(kRestoreTabs)) o->SetChecked(settings.RestoreTabs());
  // Each radio is marked exactly when its value matches, so choosing one clears the others after
  // the change event.
  for (const TViewChoice& choice : kViews)
    if (TMenuOption* o = Option(QString::fromLatin1(choice.Caption)))
      o->SetChecked(settings.DefaultView() == choice.Value);
}

}  // namespace dizad::menus
