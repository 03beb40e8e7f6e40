/*
 * Turns one folder entry into the item control that stands for it. The shell's type token picks
 * the class: folders become place or folder items by the entry's Place flag, drive and device
 * tokens their drive kinds, ".exe" a program item, and other tokens audio, graphic or plain file
 * items by their file type. The new item then gets its folder and absolute record, and reads its
 * data from them.
 */
#include "view/itemfactory.h"

#include "shell/shellaccess.h"
#include "view/driveitem.h"
#include "view/folderitem.h"
#include "view/itemdata.h"
#include "view/placeitem.h"

namespace dizad::view {

TItemData* CreateShellItem(const shell::TShellFolderPtr& Folder,
                           const shell::TItemIdList& ParentAbsolute,
                           const shell::TItemIdList& Entry) {
  // A null entry yields no item, before any type lookup.
  if (!Entry) return nullptr;
  // Only chooses the class: the item keeps its shared copy (ReadFileData).
  const QString token = shell::ShellItemType(Folder, Entry);
  TItemData* item = nullptr;
  if (token == QStringLiteral("*Folder")) {
    item = Entry->Place ? new TPlaceItem : new TFolderItem;
  } else if (token == QStringLiteral("*Fixed_Drive") || token == QStringLiteral("*Ram_Drive")) {
    item = new TLocalDrive;
  } else if (token == QStringLiteral("*Removable_Drive")) {
    item = new TRemovableDrive;
  } else if (token == QStringLiteral("*CDROM_Drive")) {
    item = new TCDROMDrive;
  } else if (token == QStringLiteral("*Network_Drive")) {
    item = new TRemoteDrive;
  } else if (token == QStringLiteral("*Mobile_Device")) {
    item = new TMTPDevice;
  } else if (token == QStringLiteral(".exe")) {
    item = new TExecutableItem;
  } else {
    // Only tokens matched by none of the above reach the file-type lookup; any type other than
    // audio or graphical ends as a plain file.
    const QString type = fileTypeOfToken(token);
    if (type == QStringLiteral("*Audio"))
      item = new TAudioItem;
    else if (type == QStringLiteral("*Graphical"))
      item = new TGraphicItem;
    else
      item = new TFileItem;
  }
  // Both the folder and the record must be set before ReadFileData, which fills the item's data
  // from idShell.
  item->idShell.srFolder = Folder;
  // The entry is joined to the parent's absolute record, so the item's Path is the full path, not
  // the entry's name alone.
  item->idShell.srListR = shell::ILCombine(ParentAbsolute, Entry);
  item->ReadFileData();
  return item;
}

}  // namespace dizad::view
