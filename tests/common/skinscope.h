#pragma once
// Scopes that set the program's process-wide state for a test and give it
// back when they end, so one test cannot leak its AppDir or skin into the next.

#include "testregistry.h"

#include "core/virtualpath.h"
#include "skin/smartskin.h"

#include <memory>
#include <utility>

namespace dizad::test {

// Points AppDir at dir while it lives.
class TAppDirScope {
 public:
  explicit TAppDirScope(const QString& dir) : FPrevious(core::setAppDir(dir)) {}
  ~TAppDirScope() { core::setAppDir(FPrevious); }
  TAppDirScope(const TAppDirScope&) = delete;
  TAppDirScope& operator=(const TAppDirScope&) = delete;

 private:
  QString FPrevious;
};

// The repository's default skin, loaded and published as SmartSkin while the
// scope lives; AppDir points at the repository meanwhile. Both are restored
// when it ends.
class TDefaultSkinScope {
 public:
  TDefaultSkinScope()
      : FAppDir(sourceDir()),
        FSkin(std::make_unique<skin::TSmartSkin>()),
        FPreviousSkin(std::exchange(SmartSkin, FSkin.get())) {}
  ~TDefaultSkinScope() { SmartSkin = FPreviousSkin; }
  TDefaultSkinScope(const TDefaultSkinScope&) = delete;
  TDefaultSkinScope& operator=(const TDefaultSkinScope&) = delete;

  skin::TSmartSkin& Skin() { return *FSkin; }

 private:
  TAppDirScope FAppDir;
  std::unique_ptr<skin::TSmartSkin> FSkin;
  skin::TSmartSkin* FPreviousSkin;
};

}  // namespace dizad::test
