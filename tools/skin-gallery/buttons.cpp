/*
 * Builds the skin gallery's button page as a table of labelled rows, each holding a factory that
 * makes a fresh button, painted three times for the normal, hot and held-down columns.
 * renderButtonGallery first asks every row for one button only to measure its height, then sizes
 * the sheet, draws the column titles, and for each cell fills the row's background, makes a new
 * button, puts it into that column's state and paints it clipped to the cell. When no process-wide
 * skin exists, one is created for the call and the global pointer is cleared again before
 * returning.
 */
#include "buttons.h"

#include "controls/buttonkinds.h"
#include "controls/smartbutton.h"
#include "skin/smartskin.h"
#include "toolkit/bitmap.h"
#include "toolkit/canvas.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace dizad::controls;
using dizad::toolkit::TBitmap;
using dizad::toolkit::TCanvas;
using dizad::toolkit::TTextAlign;

namespace {

constexpr float kPad = 12;
constexpr float kLabelWidth = 220;
constexpr float kHeaderHeight = 24;
constexpr quint32 kPage = 0xFFF4F5F6;
constexpr quint32 kText = 0xFF202124;
constexpr quint32 kDarkBar = 0xFF2A2D31;     // tab bar and path bar
constexpr quint32 kFolderArea = 0xFFC5C5C3;  // group headers sit on it
constexpr quint32 kMenuPage = 0xFFE9ECEF;    // menu pages
constexpr quint32 kMenuHeader = 0xFF3A3F45;  // the menu's header band

// The values double as column indexes: renderButtonGallery casts its loop counter 0..2 to this
// type.
enum TColumn { cNormal, cHot, cHeld };

// Holds only a collapsed flag, giving TButtonGroupCollapse a group whose Collapsed() answers the
// value passed at construction.
class TGalleryGroup : public TCollapsibleGroup {
 public:
  explicit TGalleryGroup(bool collapsed) : FCollapsed(collapsed) {}
  bool Collapsed() const override { return FCollapsed; }
  void SetCollapsed(bool Value) override { FCollapsed = Value; }

 private:
  bool FCollapsed;
};

struct TRow {
  QString Label;
  quint32 Field;
  // Makes the button for one column (the row may hold state, such as a group).
  std::function<std::unique_ptr<TSmartButton>()> Make;
  bool IsKind;  // the kinds show no pressed look: held down they stay hot
};

// A normal column leaves the fresh button untouched; hot and held both start with MouseEnter, then
// held overwrites sbState, pressed for general buttons and hot for the kinds.
void putState(TSmartButton& b, TColumn column, bool isKind) {
  if (column == cNormal) return;
  b.MouseEnter(&b);
  if (column == cHeld) b.sbState = isKind ? bsHot : bsPressed;
}

// The text is centred vertically in r; the horizontal alignment is the caller's.
void label(TCanvas& canvas, const QRectF& r, const QString& text, bool bold = false,
           TTextAlign align = TTextAlign::Leading) {
  QFont font(QStringLiteral("Segoe UI"));
  font.setPixelSize(12);
  font.setBold(bold);
  canvas.Font = font;
  canvas.FillColor = kText;
  canvas.FillText(r, text, true, 1.0f, align, TTextAlign::Center);
}

// The icon of the running executable; when it comes back empty, rows asking for the file icon
// simply draw none.
TBitmap fileIcon() {
  TBitmap icon;
  TSmartButton::ExtractFileIcon(QCoreApplication::applicationFilePath(), icon);
  return icon;
}

std::vector<TRow> galleryRows(const std::shared_ptr<TBitmap>& icon) {
  // iconKind 0 gives no icon, 1 sets the skin icon Icons:Tiles in sbSkinID after LoadTheme, and 2
  // copies the shared file icon when it is not empty.
  auto general = [icon](TButtonStyle style, const QString& caption, const QString& description,
                        int iconKind, float w, float h) {
    return [=]() {
      auto b = std::make_unique<TSmartButton>();
      b->sbStyle = style;
      b->SetSize(w, h);
      b->Caption.Text = caption;
      b->Description.Text = description;
      b->LoadTheme();
      if (iconKind == 1)
        dizad::core::SetListValue(b->sbSkinID, QStringLiteral("Icon"),
                                  QStringLiteral("Icons:Tiles"));
      if (iconKind == 2 && !icon->IsEmpty()) {
        b->sbIcon = *icon;
        b->sbIconLoaded = true;
      }
      return b;
    };
  };
  // Wraps a factory so its result converts to unique_ptr<TSmartButton>, giving every row's Make
  // the same return type.
  auto kind = [](auto make) {
    return [make]() -> std::unique_ptr<TSmartButton> { return make(); };
  };
  // The shared_ptr keeps the group alive as long as the row's Make exists, while each button holds
  // only a raw pointer; this holds because rows outlives every button, which dies within its cell.
  auto collapse = [](bool collapsed) {
    auto group = std::make_shared<TGalleryGroup>(collapsed);
    return [group]() -> std::unique_ptr<TSmartButton> {
      auto b = std::make_unique<TButtonGroupCollapse>();
      b->bGroupData = group.get();
      return b;
    };
  };
  const QString program = QStringLiteral("Text Editor");
  const QString path = QStringLiteral("/usr/bin/text-editor");
  return {
      {QStringLiteral("TSmartButton bsMenu\nfile icon, caption, description"), kMenuPage,
       general(bsMenu, program, path, 2, 300, 60), false},
      {QStringLiteral("TSmartButton bsMenu\nno icon, caption only"), kMenuPage,
       general(bsMenu, program, QString(), 0, 300, 60), false},
      {QStringLiteral("TSmartButton bsMenu\nno icon, no caption"), kMenuPage,
       general(bsMenu, QString(), QString(), 0, 300, 60), false},
      {QStringLiteral("TSmartButton bsTile\ncaption and description"), kMenuPage,
       general(bsTile, program, path, 0, 240, 60), false},
      {QStringLiteral("TSmartButton bsIcon\nskin icon Icons:Tiles"), kFolderArea,
       general(bsIcon, QString(), QString(), 1, 29, 29), false},
      {QStringLiteral("TSmartButton bsIcon\nno icon"), kFolderArea,
       general(bsIcon, QString(), QString(), 0, 29, 29), false},
      {QStringLiteral("TButtonBack"), kDarkBar,
       kind([] { return std::make_unique<TButtonBack>(); }), true},
      {QStringLiteral("TButtonBack with caption"), kDarkBar, kind([] {
         auto b = std::make_unique<TButtonBack>();
         b->Caption.Text = QStringLiteral("Documents");
         // Runs after the caption is set, so it sees the text.
         b->Arrange();
         return b;
       }),
       true},
      {QStringLiteral("TButtonForward"), kDarkBar,
       kind([] { return std::make_unique<TButtonForward>(); }), true},
      {QStringLiteral("TButtonGroupCollapse\nexpanded group"), kFolderArea, collapse(false), true},
      {QStringLiteral("TButtonGroupCollapse\ncollapsed group"), kFolderArea, collapse(true), true},
      {QStringLiteral("TButtonGroupCollapse\nno group"), kFolderArea,
       kind([] { return std::make_unique<TButtonGroupCollapse>(); }), true},
      {QStringLiteral("TButtonGoogleDrive"), kDarkBar,
       kind([] { return std::make_unique<TButtonGoogleDrive>(); }), true},
      {QStringLiteral("TButtonFavorites"), kDarkBar,
       kind([] { return std::make_unique<TButtonFavorites>(); }), true},
      {QStringLiteral("TButtonMenu"), kDarkBar,
       kind([] { return std::make_unique<TButtonMenu>(); }), true},
      {QStringLiteral("TButtonSearch"), kDarkBar,
       kind([] { return std::make_unique<TButtonSearch>(); }), true},
      {QStringLiteral("TButtonMenuBack"), kMenuHeader,
       kind([] { return std::make_unique<TButtonMenuBack>(); }), true},
  };
}

}  // namespace

QImage renderButtonGallery(int width, qreal scale) {
  // Owns a skin only when the process has none; otherwise the existing global skin is used as is.
  std::unique_ptr<dizad::skin::TSmartSkin> ownSkin;
  if (dizad::SmartSkin == nullptr) {
    ownSkin = std::make_unique<dizad::skin::TSmartSkin>();
    dizad::SmartSkin = ownSkin.get();
  }
  const auto icon = std::make_shared<TBitmap>(fileIcon());
  const std::vector<TRow> rows = galleryRows(icon);

  // Row heights from the buttons themselves.
  std::vector<float> heights;
  float total = kPad + kHeaderHeight;
  for (const TRow& row : rows) {
    // Each measurement builds and discards a throwaway button; a 29-tall icon button gives max(36,
    // 29 + 24) = 53.
    const float h = std::max(36.0f, row.Make()->Height() + 2 * kPad);
    heights.push_back(h);
    total += h;
  }
  total += kPad;

  // Pixel size is logical size times scale, e.g. width 1000 at scale 2 gives 2000 pixels; the
  // device pixel ratio lets all drawing below stay in logical units.
  TBitmap sheet(int(std::ceil(width * scale)), int(std::ceil(total * scale)));
  sheet.SetDevicePixelRatio(scale);
  sheet.Clear(kPage);
  TCanvas& canvas = sheet.Canvas();
  canvas.BeginScene();
  // Three equal columns after the label strip and both paddings: width 1248 gives (1248 - 220 -
  // 24) / 3 ≈ 334.7.
  const float columnWidth = (float(width) - kLabelWidth - 2 * kPad) / 3;
  const QString titles[] = {QStringLiteral("Normal"), QStringLiteral("Hot"),
                            QStringLiteral("Held down")};
  for (int c = 0; c < 3; ++c)
    label(canvas, QRectF(kPad + kLabelWidth + c * columnWidth, kPad, columnWidth, kHeaderHeight),
          titles[c], true);
  float top = kPad + kHeaderHeight;
  for (size_t i = 0; i < rows.size(); ++i) {
    const TRow& row = rows[i];
    label(canvas, QRectF(kPad, top, kLabelWidth - kPad, heights[i]), row.Label);
    for (int c = 0; c < 3; ++c) {
      // The cell is inset 4 at top and bottom and is 8 narrower than the column, leaving gaps
      // between cells.
      const QRectF cell(kPad + kLabelWidth + c * columnWidth, top + 4, columnWidth - 8,
                        heights[i] - 8);
      canvas.FillRect(cell, row.Field);
      std::unique_ptr<TSmartButton> b = row.Make();
      putState(*b, TColumn(c), row.IsKind);
      const float x = float(cell.left()) + kPad;
      // Centres the button vertically in the cell, kPad in from its left edge.
      const float y = float(cell.center().y()) - b->Height() / 2;
      // Save and Restore bracket the clip and translation so the button paints at its own origin,
      // stays inside its cell, and translations do not pile up from cell to cell.
      canvas.Save();
      canvas.IntersectClipRect(cell);
      canvas.Painter()->translate(x, y);
      b->Paint(canvas);
      canvas.Restore();
    }
    top += heights[i];
  }
  canvas.EndScene();

  // Cleared before ownSkin is destroyed on return, so the global pointer never refers to a freed
  // skin.
  if (ownSkin) dizad::SmartSkin = nullptr;
  return sheet.Image();
}
