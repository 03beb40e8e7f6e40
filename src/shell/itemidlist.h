#pragma once
// Item id lists: the records that name shell entries.
//
// An item id list is an immutable record shared by reference count. One record
// serves as both the relative and the absolute list of an entry: it carries the
// entry's name (relative) and its full location (absolute), and everything read
// while the folder was enumerated (kind, size, times, hidden and write flags),
// so find data, type token, description and attributes come from memory,
// without a second query per entry. The content type is guessed from the name
// on first request and kept.
//
// Records are created by shell folders (shellfolder.h) and never change, so
// any thread may read them. Private fields carry the prefix "il".

#include <QString>
#include <QStringList>
#include <memory>
#include <mutex>

namespace dizad::shell {

enum class TEntryKind : quint8 { File, Folder, Drive };

// The kind of a drive entry of the computer folder.
enum class TShellDriveKind : quint8 { Fixed, Removable, Remote, CDRom, RamDisk, Mobile };

class TItemIdData {
 public:
  // The file name: bytes that are not UTF-8 are escaped (filename.h); drives
  // carry their name ("/" for the root, else the mount's name).
  QString Name;
  // The name as the user sees it (g_filename_display_name, GIO's display
  // name); the file name unless another was set. Set it after Name: a
  // display name equal to the file name is not kept twice.
  const QString& DisplayName() const {
    return ilRare.P && !ilRare.P->DisplayName.isEmpty() ? ilRare.P->DisplayName : Name;
  }
  void SetDisplayName(const QString& Value);
  // Full path, or the URI of a location of another GIO file system.
  QString Path() const { return FullPath().isNull() ? ParentPath + Name : FullPath(); }
  // Entries of a local folder share their folder's path (with its trailing
  // "/") instead of each keeping a copy of the whole; other records set
  // FullPath (null for none).
  QString ParentPath;
  const QString& FullPath() const;
  void SetFullPath(const QString& Value);
  TEntryKind Kind = TEntryKind::File;
  TShellDriveKind DriveKind = TShellDriveKind::Fixed;  // drives only
  bool Native = true;                                  // Path is a local path
  bool HasFindData = false;                            // the entry's data could be read
  bool Hidden = false;    // dot file or listed in the folder's ".hidden"
  bool ReadOnly = false;  // the entry cannot be written
  bool Symlink = false;
  // One of the person's own folders listed on the drive overview (places.h).
  bool Place = false;
  qint64 Size = 0;
  // Milliseconds since 1970-01-01 UTC; 0 when unknown.
  qint64 Modified = 0;
  // Drives only: themed icon names of the mount or volume, best first; or a
  // single absolute path of an icon file.
  const QStringList& IconNames() const;
  void SetIconNames(QStringList Value);

  // The content type guessed from the name ("inode/directory" for folders
  // and drives). Guessed on every call: few callers ask, and a record of a
  // huge folder stays small.
  QString ContentType() const;

  bool IsFolderLike() const { return Kind != TEntryKind::File; }

 private:
  // What few records carry lives outside the record, made when set: an
  // entry of a local folder whose name is valid UTF-8 has none of it, and
  // its record stays small (a folder of 100,000 entries keeps 100,000).
  struct TRare {
    QString DisplayName;  // empty: the file name
    QString FullPath;
    QStringList IconNames;
  };
  // Copies along with the record.
  struct TRarePtr {
    std::unique_ptr<TRare> P;
    TRarePtr() = default;
    TRarePtr(const TRarePtr& Other) : P(Other.P ? std::make_unique<TRare>(*Other.P) : nullptr) {}
    TRarePtr& operator=(const TRarePtr& Other) {
      if (this != &Other) P = Other.P ? std::make_unique<TRare>(*Other.P) : nullptr;
      return *this;
    }
    TRarePtr(TRarePtr&&) noexcept = default;
    TRarePtr& operator=(TRarePtr&&) noexcept = default;
    ~TRarePtr() = default;
  };
  TRare& Rare();
  TRarePtr ilRare;
};

using TItemIdList = std::shared_ptr<const TItemIdData>;

// The absolute list of an entry from its parent's absolute list and its own
// relative list. Records carry their full location, so this is the entry's own
// record; none when Relative is none.
TItemIdList ILCombine(const TItemIdList& ParentAbsolute, const TItemIdList& Relative);

// The type token of a file name: its extension from the last dot, dot included,
// in the name's letter case; "*File" when there is none. A leading dot marks a
// hidden file on Linux, not an extension: ".bashrc" has none, ".config.old"
// has ".old".
QString extensionToken(const QString& name);

// The content type GIO guesses from a file name alone (no contents read).
QString guessContentType(const QString& fileName);

}  // namespace dizad::shell
