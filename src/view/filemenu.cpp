// The side menu's file actions, Copy Path and the terminal.

#include "menus/menuaction.h"
#include "menus/openwith.h"
#include "menus/propertiespage.h"
#include "menus/terminal.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "view/explorer.h"
#include "view/fileactions.h"
#include "view/itemdata.h"
#include "view/virtualfolder.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMimeData>

#include <unistd.h>

namespace dizad::view {

namespace {

using TCommand = TFileActions::TMenuCommand;

struct TCommandLook {
  const char* Caption;
  const char* Icon;  // the skin's SmartMenu.Action.<Icon>
  const char* Keys;
};

TCommandLook lookOf(TCommand Command) {
  switch (Command) {
    case TCommand::Open:
      return {"Open", "Open", "Enter"};
    case TCommand::Cut:
      return {"Cut", "Cut", "Ctrl+X"};
    case TCommand::Copy:
      return {"Copy", "Copy", "Ctrl+C"};
    case TCommand::Paste:
      return {"Paste", "Paste", "Ctrl+V"};
    case TCommand::Rename:
      return {"Rename", "Rename", "F2"};
    case TCommand::Trash:
      return {"Move to Trash", "Trash", "Delete"};
    case TCommand::Delete:
      return {"Delete", "Delete", "Shift+Delete"};
    case TCommand::NewFolder:
      return {"New Folder", "NewFolder", "Ctrl+Shift+N"};
    case TCommand::CopyPath:
      return {"Copy Path", "CopyPath", ""};
    case TCommand::Terminal:
      return {"Open Terminal Here", "Terminal", ""};
    case TCommand::Properties:
      return {"Properties", "Properties", ""};
  }
  return {"", "", ""};
}

QStringList requestPaths(const menus::TMenuRequest& Request) {
  if (!Request.Files.isEmpty()) return Request.Files;
  return Request.Path.isEmpty() ? QStringList() : QStringList{Request.Path};
}

bool isFolderRequest(const menus::TMenuRequest& Request) {
  return Request.ContentType == QLatin1String("inode/directory");
}

}  // namespace

QList<TFileActions::TMenuCommand> TFileActions::MenuCommands(const TMenuPlace& Place) {
  QList<TCommand> list;
  if (Place.Background) {
    // The folder itself: what makes something in it, and what is about it.
    if (Place.Changeable && Place.CanPaste) list.append(TCommand::Paste);
    if (Place.Changeable) list.append(TCommand::NewFolder);
    list << TCommand::Terminal << TCommand::CopyPath << TCommand::Properties;
    return list;
  }
  list.append(TCommand::Open);
  if (Place.Changeable) list.append(TCommand::Cut);
  list.append(TCommand::Copy);
  if (Place.Changeable && Place.CanPaste) list.append(TCommand::Paste);
  if (Place.Changeable && Place.Count == 1) list.append(TCommand::Rename);
  if (Place.Changeable) list << TCommand::Trash << TCommand::Delete;
  list << TCommand::CopyPath << TCommand::Terminal << TCommand::Properties;
  return list;
}

QString TFileActions::MenuCaption(TMenuCommand Command) {
  return QString::fromLatin1(lookOf(Command).Caption);
}

void TFileActions::ListenToMenu() {
  if (!faExplorer->SmartMenu) return;
  faMenuLink = faExplorer->SmartMenu->OnPageOpened.Connect(
      [this](menus::TMenuHolder* Page) { AddMenuActions(Page); });
}

void TFileActions::AddMenuActions(menus::TMenuHolder* Page) {
  // Only the pages a right click opens: the programs' list of an item or of
  // the folder's background.
  if (!dynamic_cast<menus::TMenuHolderOpenWith*>(Page)) return;
  const menus::TMenuRequest& request = Page->mhRequest;
  const QStringList paths = requestPaths(request);
  if (paths.isEmpty()) return;
  TMenuPlace place;
  place.Background = request.Background;
  place.Count = int(paths.size());
  // Only a local folder is changed from here, and only where the user may
  // write (a read-only mount or folder offers nothing that would fail).
  const QString here = ActiveDirectory();
  // (A share is not asked: a share that stopped answering would hold the
  // window, and what fails there is told by the operation itself.)
  TVirtualFolder* active = ActiveFolder();
  place.Changeable =
      !here.isEmpty() && ((active && active->vfPathType == ptRemote) ||
                          access(toolkit::EncodeFileName(here).constData(), W_OK) == 0);
  place.CanPaste = place.Changeable && CanPaste();

  menus::TMenuGroup* group = nullptr;
  Page->GroupFind(QStringLiteral("FileActions"), group, true);
  if (request.Background)
    group->mgCaption.Text = QStringLiteral("This folder:");
  else if (paths.size() > 1)
    group->mgCaption.Text = QStringLiteral("%1 items:").arg(paths.size());
  else
    group->mgCaption.Text =
        isFolderRequest(request) ? QStringLiteral("Folder:") : QStringLiteral("File:");
  group->mgEntryHeight = menus::TMenuAction::RowHeight;
  group->SetParent(Page->mhScrollArea);
  QStringList shown;
  for (TCommand command : MenuCommands(place)) {
    const TCommandLook look = lookOf(command);
    auto* entry =
        new menus::TMenuAction(QString::fromLatin1(look.Icon), QString::fromLatin1(look.Caption),
                               QString::fromLatin1(look.Keys));
    toolkit::TControlRef<menus::TMenuHolder> page(Page);
    entry->maOnClick = [this, page, command] {
      if (menus::TMenuHolder* p = page.get()) RunMenuCommand(p, command);
    };
    group->AddEntry(entry);
    shown.append(entry->CaptionText());
  }
  // Above the programs.
  Page->GroupMove(group, 0);
  Page->Arrange();
  toolkit::logLine(QStringLiteral("File actions: ") + shown.join(QStringLiteral(", ")));
}

void TFileActions::RunMenuCommand(menus::TMenuHolder* Page, TMenuCommand Command) {
  const menus::TMenuRequest request = Page->mhRequest;
  const QStringList paths = requestPaths(request);
  if (paths.isEmpty()) return;
  menus::TSmartMenu* menu = Page->mhMenu;
  toolkit::logLine(
      QStringLiteral("File action: %1 (%2 item(s))").arg(MenuCaption(Command)).arg(paths.size()));
  OnMenuCommand.Emit(Command, paths);
  if (Command == TCommand::Properties) {
    if (menu) {
      menus::TMenuRequest about = request;
      about.Files = paths;
      menu->PopUp<menus::TMenuHolderProperties>(about, false);
    }
    return;
  }
  // Like a launch, an action closes the menu; the page stays for the back
  // button of a later menu, so the request copied above is all that is used.
  if (menu) menu->Close();

  const QString here = ActiveDirectory();
  const bool folderItem = !request.Background && paths.size() == 1 && isFolderRequest(request);
  TVirtualFolder* folder = ActiveFolder();
  switch (Command) {
    case TCommand::Open:
      for (const QString& path : paths) {
        TItemData* item = folder ? folder->Item_Find(QFileInfo(path).fileName()) : nullptr;
        if (item && item->Path() != path) item = nullptr;
        if (paths.size() > 1 && QFileInfo(path).isDir())
          faExplorer->TabAdd(path, false);  // several folders: a tab each
        else if (item)
          item->Activate(TActivation::Open);
        else
          faExplorer->GotoPath(path, AnimateNavigation);
      }
      break;
    case TCommand::Cut:
      Cut(paths);
      break;
    case TCommand::Copy:
      Copy(paths);
      break;
    case TCommand::Paste:
      Paste(folderItem ? paths.first() : here);
      break;
    case TCommand::Rename: {
      TItemData* item = folder ? folder->Item_Find(QFileInfo(paths.first()).fileName()) : nullptr;
      if (item) Rename(item);
      break;
    }
    case TCommand::Trash:
      Trash(paths);
      break;
    case TCommand::Delete:
      DeleteForGood(paths);
      break;
    case TCommand::NewFolder:
      NewFolder();
      break;
    case TCommand::CopyPath:
      CopyPath(paths);
      break;
    case TCommand::Terminal:
      // A folder item (or a drive) opens in itself, a file in its folder.
      OpenTerminal(request.Background || (paths.size() == 1 && QFileInfo(paths.first()).isDir())
                       ? paths.first()
                       : QFileInfo(paths.first()).absolutePath());
      break;
    case TCommand::Properties:
      break;
  }
}

void TFileActions::CopyPath(const QStringList& Paths) {
  if (Paths.isEmpty()) return;
  QClipboard* clipboard = QGuiApplication::clipboard();
  if (!clipboard) return;
  // The names' own bytes, so a name that is no valid UTF-8 pastes as it is
  // on disk.
  QByteArray bytes;
  for (const QString& path : Paths) {
    if (!bytes.isEmpty()) bytes.append('\n');
    bytes.append(toolkit::EncodeFileName(path));
  }
  auto* data = new QMimeData;
  data->setData(QStringLiteral("text/plain"), bytes);
  data->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
  clipboard->setMimeData(data);
  toolkit::logLine(QStringLiteral("Copied the path of %1 item(s)").arg(Paths.size()));
}

void TFileActions::OpenTerminal(const QString& Directory) {
  menus::openTerminal(Directory);
}

}  // namespace dizad::view
