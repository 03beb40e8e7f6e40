#include "view/explorer.h"

namespace dizad {

view::TExplorer* Explorer = nullptr;

}  // namespace dizad

namespace dizad::view {

TExplorer::TExplorer()
    : Extensions(std::make_unique<classify::TExtensionManager>()),
      GroupManager(std::make_unique<classify::TGroupManager>(Extensions.get())),
      IconCache(std::make_unique<skin::TIconCache>()) {
  Extensions->Load();
  GroupManager->Load();
  SelectRect = new controls::TSelectRect;
  SelectRect->SetParent(this);
  SelectRect->SetVisible(false);
  MediaWatcher = std::make_unique<TMediaWatcher>();
  MediaWatcher->Start();
}

TExplorer::~TExplorer() = default;

TDataHolder* TExplorer::TabAdd(const QString& Path, bool Activate) {
  FTabPaths.append(Path);
  if (Activate) FActiveTab = int(FTabPaths.size()) - 1;
  Repaint();
  return nullptr;
}

void TExplorer::GotoPath(const QString& Path, bool Animate) {
  (void)Animate;
  FTabPaths.append(Path);
}

void TExplorer::Paint(controls::TCanvas& canvas) {
  canvas.FillRect(canvas.VisibleRect.intersected(LocalRect()), Brush);
}

}  // namespace dizad::view
