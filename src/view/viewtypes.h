#pragma once
// Types and constants shared by the folder view: display styles and states,
// the record of an entry (TFileRec), the non-owning item reference
// (TItemPointer), the view constants and the size texts.

#include "shell/shellfolder.h"

#include <QDateTime>
#include <QString>
#include <atomic>

namespace dizad::view {

class TItemData;
class TGroupData;
class TVirtualFolder;
class TDataHolder;

enum TViewStyle { vsIcon, vsTile, vsList, vsQDrive, vsThumb, vsSmartFolder, vsButton };
enum TItemSate { isNormal, isHot, isSel, isHotSel, isCut, isHotCut };
enum TImageLoadResult { imLoaded, imError, imNotLoaded, imDoNotLoad };
enum TPathType { ptLocal, ptQDrive, ptCDRom, ptRemote, ptRemovable };
// Corner the folder wallpaper sticks to.
enum TAlignment { taTopLeft = 0, taTopRight = 1, taBottomLeft = 2, taBottomRight = 3 };

// View constants, fixed for the run.
constexpr bool HideFileExtensions = false;
constexpr bool AnimateNavigation = true;
constexpr int ItemSpacing = 15;
constexpr int GroupItemOffset = 15;
constexpr int SubitemSpacing = 3;
constexpr int SubitemColumnSpacing = 20;
// Cached folders per tab; the current folder is never dropped.
constexpr int HolderFolderLimit = 10;

// The data of one entry, read from its shell record.
struct TFileRec {
  QString Name;            // last component of the path, as the user sees it
  qint64 Size = 0;         // bytes
  QString Extension;       // the type token (".jpg", "*Folder", "*File", drive tokens)
  QString FileType;        // emptied on every read
  quint32 DescriptionID = 0;
  QString Path;            // full path, or URI for non-native locations
  QString Directory;       // not filled by items
  QDateTime DateCreated;   // not filled by items
  QDateTime DateModified;  // the entry's modification time; invalid when unknown
  QDateTime DateOpened;    // not filled by items
  bool ReadOnly = false;
  bool SystemFile = false;
  bool Hidden = false;
  bool Archived = false;
};

// A non-owning reference to an item, kept by folders and groups. The list
// that holds it owns the pointer object, never the item.
struct TItemPointer {
  qint32 IDX = 0;
  TItemData* ItemData = nullptr;
};

// "#.##" of a number: at most two decimals, no trailing zeros, "." as the
// decimal separator.
QString formatDecimal(double value);
// Sizes of items: steps of 1024 ("1.5 KB"); 0 or less gives "0 bytes".
QString FormatFileSize(qint64 Size);
// Sizes in group headers: steps of 1024000 above a kilobyte ("1.95 GB").
QString FormatGroupSize(qint64 Size);

// The file type of a type token in the explorer's file-type registry
// ("*Audio", "*Graphical", "*File" when unknown); the group id that the
// grouping "SmartGrouping" gives the token, or empty. Both are answered from
// a per-token memo, because a huge folder asks for the same few tokens
// thousands of times. Any thread.
QString fileTypeOfToken(const QString& Token);
QString smartGroupOfToken(const QString& Token);
// The memo's own copy of Token: the items of a huge folder share a few
// token strings instead of each holding its own. Any thread.
QString sharedToken(const QString& Token);
// Forgets the memo (tests that swap registries).
void resetTokenMemo();

}  // namespace dizad::view
