#pragma once
// TSearchFolder: the folder of a search tab, on the pseudo path "*105*"
// ("Search..."). It lists the entries below a local folder whose names
// contain a text (letter case and accents aside), found by walking the tree
// on the folder's task (shell/searchwalk.h). Results stream in as they are
// found and are made into items in slices like any listing; they keep the
// order they were found in (folder by folder, each folder's names in name
// order) inside the usual groups, and each shows the folder it lives in.
//
// The walk stops when the tab closes (the folder goes) or navigates away
// from it; going back to an unfinished search searches again. When it ends
// the user learns how many folders could not be read.
//
// Field prefix: sr. GUI thread, except the walk.

#include "shell/searchwalk.h"
#include "view/virtualfolder.h"

#include <atomic>
#include <memory>

namespace dizad::view {

class TSearchFolder : public TVirtualFolder {
 public:
  TSearchFolder(TDataHolder* DataHolder, const QString& Root, const QString& Text);
  ~TSearchFolder() override;

  const QString srRoot;  // the folder searched below, without a trailing "/"
  const QString srText;  // the searched text as typed

  void Open() override;
  // Left for another folder of the tab: the walk stops. A tab switch only
  // rests the folder (the walk goes on).
  void Sleep() override;
  // Shown again after a walk was stopped: searches again from the start.
  void Wake() override;
  bool Idle() const override;
  QString EmptyText() const override;
  void Item_SetGroup(TItemData* ItemData) override;
  QString FolderCaption() const override;
  // The folder the result lives in, below the searched folder ("docs/old");
  // "." names the searched folder itself.
  QString ItemSubtitle(const TItemData* ItemData) const override;

  // A walk runs or its last results wait to be made into items.
  bool Searching() const { return srSearching; }
  // What the last finished walk found (zero while one runs).
  const shell::TSearchOutcome& Outcome() const { return srOutcome; }
  // Enter file systems mounted below the root (off by default).
  void SetCrossDevices(bool Value) { srCrossDevices = Value; }

  // The walk ended (not when stopped). GUI thread.
  toolkit::TSignal<TSearchFolder*> OnSearchFinished;

 protected:
  // Cards of every matching folder would read the whole tree a second time.
  bool WantsFolderPreviews() const override { return false; }

 private:
  void StartSearch();
  void StopSearch();
  void SearchEnded(const shell::TSearchOutcome& Outcome, quint64 Run);

  // Set to stop the running walk; each walk has its own.
  std::shared_ptr<std::atomic<bool>> srCancel;
  quint64 srRun = 0;  // the walk whose results are wanted; GUI thread
  bool srSearching = false;
  bool srStopped = false;  // a walk was stopped before its end
  bool srCrossDevices = false;
  shell::TSearchOutcome srOutcome;
};

// Sorts each run of entries of one folder by name, keeping the runs in order.
void sortRunsByName(std::vector<shell::TItemIdList>& Entries);

}  // namespace dizad::view
