#pragma once
// A window with an explorer (registries, icon cache, selection rectangle) and
// the default skin, for tests of folder views on real directories.

#include "skinscope.h"
#include "testwait.h"

#include "toolkit/host.h"
#include "toolkit/sync.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/folderitem.h"
#include "view/folderkinds.h"
#include "view/groupdata.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <functional>
#include <memory>

namespace dizad::test {

// Every entry of the folder has been listed and made into an item.
inline bool loaded(const view::TVirtualFolder* folder) {
  return folder->Loaded() && !folder->vfWorking;
}

class TViewFixture {
 public:
  explicit TViewFixture(int width = 1000, int height = 700) {
    FHost.SetClientSize(width, height);
    FExplorer = new view::TExplorer;
    FExplorer->SetParent(FHost.Root());
    FExplorer->SetAlign(toolkit::TAlign::Client);
    // As the window does once it has shown.
    FExplorer->WatchMedia();
    FPrevious = std::exchange(Explorer, FExplorer);
    view::resetTokenMemo();
  }
  ~TViewFixture() {
    Explorer = FPrevious;
    view::resetTokenMemo();
  }
  TViewFixture(const TViewFixture&) = delete;
  TViewFixture& operator=(const TViewFixture&) = delete;

  toolkit::THostForm& Host() { return FHost; }
  view::TExplorer* ExplorerControl() { return FExplorer; }

  // A folder view of path filling the explorer, opened; waits until every
  // entry is an item. The explorer's tree owns it.
  template <typename TKind = view::TLocalFolder>
  TKind* OpenFolder(const QString& path) {
    auto* folder = new TKind(nullptr, path);
    folder->SetParent(FExplorer);
    folder->Open();
    waitLoaded(folder);
    return folder;
  }

  // A new active tab on path, its folder loaded; the tab's current folder.
  view::TVirtualFolder* OpenTab(const QString& path) {
    view::TDataHolder* holder = FExplorer->TabAdd(path, true);
    if (!holder) return nullptr;
    view::TVirtualFolder* folder = nullptr;
    if (!holder->Folder_Curr(folder) || !folder) return nullptr;
    waitLoaded(folder);
    return folder;
  }

  static bool waitLoaded(view::TVirtualFolder* folder, int ms = dizad::test::WaitMs) {
    return QTest::qWaitFor([folder] { return loaded(folder); }, ms);
  }

 private:
  TDefaultSkinScope FSkin;
  toolkit::THostForm FHost;
  view::TExplorer* FExplorer = nullptr;
  view::TExplorer* FPrevious = nullptr;
};

// Writes a file of size bytes.
inline void writeFile(const QString& path, qint64 size = 0) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  if (size > 0) f.write(QByteArray(int(size), 'x'));
}

// Writes a file holding Bytes.
inline void writeText(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  if (!f.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  f.write(bytes);
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The group ids of a folder, top to bottom.
inline QStringList groupIds(view::TVirtualFolder* folder) {
  QStringList ids;
  for (int i = 0; i < folder->vfGroups.Count(); ++i)
    ids << static_cast<view::TGroupData*>(folder->vfGroups.GetControl(i))->gdID;
  return ids;
}

// The captions of a group's items in order.
inline QStringList itemNames(view::TGroupData* group) {
  QStringList names;
  for (int i = 0; i < group->ItemsCount(); ++i) {
    view::TItemData* item = nullptr;
    group->GetItem(item, i);
    names << item->FileName();
  }
  return names;
}

inline view::TGroupData* groupById(view::TVirtualFolder* folder, const QString& id) {
  for (int i = 0; i < folder->vfGroups.Count(); ++i) {
    auto* g = static_cast<view::TGroupData*>(folder->vfGroups.GetControl(i));
    if (g->gdID == id) return g;
  }
  return nullptr;
}

}  // namespace dizad::test
