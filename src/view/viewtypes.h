#pragma once
// Types and constants shared by the folder view: display styles and states,
// the record of an entry (TFileRec), the non-owning item reference
// (TItemPointer), the view constants and the size texts.

#include "shell/shellfolder.h"

#include <QDateTime>
#include <QRectF>
#include <QString>
#include <atomic>
#include <string>
#include <vector>

namespace dizad::view {

class TItemData;
class TGroupData;
class TVirtualFolder;
class TDataHolder;

// One byte each: every item of a folder carries several of them.
enum TViewStyle : quint8 { vsIcon, vsTile, vsList, vsQDrive, vsThumb, vsSmartFolder, vsButton };
enum TItemSate : quint8 { isNormal, isHot, isSel, isHotSel, isCut, isHotCut };
enum TImageLoadResult : quint8 { imLoaded, imError, imNotLoaded, imDoNotLoad };
enum TPathType { ptLocal, ptQDrive, ptCDRom, ptRemote, ptRemovable };
// Corner the folder wallpaper sticks to.
// How an item asked to be opened: in its own tab's place, or in a new tab.
enum class TActivation : quint8 { Open, NewTab };
enum TAlignment { taTopLeft = 0, taTopRight = 1, taBottomLeft = 2, taBottomRight = 3 };

// View constants, fixed for the run.
constexpr bool AnimateNavigation = true;
constexpr int ItemSpacing = 15;
constexpr int GroupItemOffset = 15;
constexpr int SubitemSpacing = 3;
constexpr int SubitemColumnSpacing = 20;
// Cached folders per tab; the current folder is never dropped.
constexpr int HolderFolderLimit = 10;

// What an item works out from its shell record once: its type. Name, size,
// date and flags are read from the record itself (TItemData::FileName and
// the others), so a folder of 100,000 entries keeps them once, not twice.
struct TFileRec {
  QString Extension;  // the type token (".jpg", "*Folder", "*File", drive tokens)
};

// A non-owning reference to an item, kept by folders and groups. The list
// that holds it owns the pointer object, never the item.
struct TItemPointer {
  qint32 IDX = 0;
  TItemData* ItemData = nullptr;
};

// An item's looks as its folder's workers may know them: the GUI thread
// rewrites an item's size and style at any time (a group's style buttons),
// so it also stores them here under the folder's pointer lock, and a worker
// gets a copy when it takes the item.
struct TItemShape {
  float Width = 0;
  float Height = 0;
  TViewStyle Style = vsTile;
  bool operator==(const TItemShape&) const = default;
};

// What a worker's pass works with for the item it holds: the shape of the
// moment it took it, and the pixel ratio the folder makes pictures for.
struct TItemSnapshot {
  TItemShape Shape;
  qreal Ratio = 1.0;
};

// A QString over static text, without a copy.
inline QString staticText(const char16_t* Text) {
  return QString::fromRawData(reinterpret_cast<const QChar*>(Text),
                              qsizetype(std::char_traits<char16_t>::length(Text)));
}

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

// The order people expect names in, as every file browser shows them: letter
// case and accents aside, numbers by value ("file2" before "file10"), by the
// rules of the user's language (a neutral one when the system says "C").
// One comparison, and the keys of many names for sorting them. Any thread.
int compareNames(const QString& A, const QString& B);

// Sort keys of many names, kept together in one buffer: Add each name, then
// compare them by the order they were added in. Two keys compare as bytes in
// the order compareNames gives. Made and used on one thread.
class TNameSortKeys {
 public:
  void Reserve(size_t Count);
  void Add(const QString& Name);
  size_t Count() const { return nkEnds.size(); }
  // Name A comes before name B (both indexes of Add).
  bool Less(size_t A, size_t B) const;

 private:
  std::vector<unsigned char> nkBytes;  // every key, one after the other
  std::vector<size_t> nkEnds;          // where each key ends in nkBytes
};

// The name without its accents ("Résumé" gives "Resume"); a name of plain
// ASCII is returned as it is.
QString withoutAccents(const QString& Name);

}  // namespace dizad::view
