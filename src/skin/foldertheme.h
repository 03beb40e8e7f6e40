#pragma once
// Folder themes: a folder's own look, kept in a file "theme.zuvo" inside it.
//
// The file is a standard ZIP archive. Its entries are pictures named by their
// id ("Background.jpg" for the folder view's wallpaper, "Cover.jpg" for the
// card that shows the folder inside its parent); its archive comment holds
// text parameters, one "Name=Value" line each ("Back.Align" for the
// wallpaper's corner, "Folder.Comment" for the card's note), UTF-8, lines
// ended by CR LF (a lone CR or LF is read as a line end too).
//
// TFolderTheme opens one such file. Opening never writes: the archive is read
// through a read-only descriptor, and nothing goes back to the file unless
// SetParam or AddImage really changes something. Such a change is written at
// once (libzip writes a new file beside the old one and renames it over it),
// so a call that returns true has reached the disk, and a file that cannot be
// written (read-only media, a folder or file the user may not write) fails
// that call with Error() saying why; the file stays as it was.
//
// Bad files never end the program: an archive that is not one, an entry that
// is encrypted, damaged, larger than kMaxThemeEntrySize (checked against the
// size the entry declares, and again while reading, since a hostile entry may
// declare less than it inflates to) or that holds no picture fails the
// operation with an error text. No operation throws, short of the memory for
// an entry within the cap running out.
//
// An object belongs to one thread at a time; any thread may use one (the
// folder workers do). readFolderTheme below reads what the folder view and
// the folder cards need in one call, for a worker thread.
//
// Fields: ZipFile and StringList as the design names them; the rest carry
// the prefix ft.

#include "toolkit/bitmap.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

struct zip;

namespace dizad::skin {

// The theme file of a folder, and the ids the program reads from it.
inline const QString kFolderThemeFile = QStringLiteral("theme.zuvo");
inline const QString kThemeBackground = QStringLiteral("Background.jpg");
inline const QString kThemeCover = QStringLiteral("Cover.jpg");
inline const QString kThemeBackAlign = QStringLiteral("Back.Align");
inline const QString kThemeFolderComment = QStringLiteral("Folder.Comment");

// The largest entry read from a theme, or added to one: far above any
// wallpaper, far below what a hostile archive could make a reader allocate.
constexpr qint64 kMaxThemeEntrySize = 32 * 1024 * 1024;
// The ZIP format's limit for the archive comment, which holds the parameters.
constexpr qsizetype kMaxThemeCommentSize = 65535;

// "Back.Align": 0 top left, 1 top right, 2 bottom left, 3 bottom right. Any
// other text (not a number, out of range) gives 0.
int parseBackAlign(const QString& Value);
// The parameter lines of an archive comment: UTF-8, split at CR LF, a lone CR
// or a lone LF; the empty piece after the last line end is no line.
QStringList splitThemeComment(QByteArrayView Comment);
// The archive comment for lines: each line followed by CR LF, UTF-8.
QByteArray joinThemeComment(const QStringList& Lines);

class TFolderTheme {
 public:
  TFolderTheme();
  ~TFolderTheme();
  TFolderTheme(const TFolderTheme&) = delete;
  TFolderTheme& operator=(const TFolderTheme&) = delete;

  // With CreateNew, first makes Path an empty archive (replacing any file
  // there). Then opens the archive at Path for reading and fills the
  // parameters from its comment. False, with Error(), when Path is missing,
  // is no regular file or no ZIP archive; the object is then closed.
  bool Open(const QString& Path, bool CreateNew);
  bool IsOpen() const { return ZipFile != nullptr; }
  // Lets the file go; the object may be opened again.
  void Close();
  QString Path() const { return ftPath; }

  // Reads the picture ImageID into DestImage. False when there is no such
  // entry (Error() empty) or when it cannot be read or decoded (Error() says
  // why); DestImage is then unchanged.
  bool GetImage(const QString& ImageID, toolkit::TBitmap& DestImage);
  // The entry's bytes as stored (after inflating), for a caller that decodes
  // them elsewhere. Same results as GetImage, without the decoding.
  bool GetImageBytes(const QString& ImageID, QByteArray& Bytes);
  // Adds the file at FilePath as the entry ImageID, stored uncompressed. An
  // existing entry of that name is replaced when Overwrite is true (every one
  // of them, should the archive hold several); with Overwrite false it stays
  // and the call fails. Also fails for a source that cannot be read, is no
  // regular file or is larger than kMaxThemeEntrySize, and when the theme
  // cannot be written.
  bool AddImage(const QString& ImageID, const QString& FilePath, bool Overwrite);
  bool ImageExists(const QString& ImageID) const;

  // The rest of the first line that starts with ParamID + "=" (letter case
  // counts), or DefValue when no line does.
  QString GetParam(const QString& ParamID, const QString& DefValue) const;
  // Sets every line of ParamID to Value, or removes them all when Value is
  // empty; appends the line when there is none (also for an empty Value).
  // Written to the file at once, and only when the lines changed. Found, when
  // given, tells whether a line of that name existed. Fails (nothing changes)
  // for a ParamID that is empty or holds "=", a line break in either, lines
  // that would pass kMaxThemeCommentSize, and a theme that cannot be written.
  bool SetParam(const QString& ParamID, const QString& Value, bool* Found = nullptr);
  // The parameter lines, in file order.
  const QStringList& Params() const { return StringList; }

  // Why the last operation failed; empty after one that succeeded, or that
  // found no entry of the name it was asked for.
  QString Error() const { return ftError; }

 private:
  bool OpenReadOnly();
  bool Fail(const QString& Text);
  // Opens the file for writing, lets Change alter the archive and writes it;
  // then reads the new file. False, with the file untouched, when any step
  // fails. Comment is the archive comment the change leaves, for an archive
  // that ends up without entries, which is written here instead of by libzip.
  template <typename F>
  bool Modify(const QByteArray& Comment, F&& Change);

  zip* ZipFile = nullptr;  // the archive, read-only; owned
  QStringList StringList;  // the parameter lines
  QString ftPath;          // the file, as given to Open
  QByteArray ftPathBytes;  // the file's name as the system spells it
  QString ftError;
};

// What the folder view and the folder cards show of a folder's theme.
struct TFolderThemeInfo {
  bool Found = false;          // the folder holds a theme file
  toolkit::TBitmap Wallpaper;  // "Background.jpg"; empty when absent or unreadable
  int BackAlign = 0;           // "Back.Align", 0 .. 3
  QString Comment;             // "Folder.Comment"
  toolkit::TBitmap Cover;      // "Cover.jpg"
  // The first problem met, naming the file; empty when there was none. What
  // could be read is filled in all the same.
  QString Error;
};

enum TFolderThemePart : unsigned {
  ftpParams = 0,  // the parameters are always read
  ftpWallpaper = 1,
  ftpCover = 2,
};

// Reads the theme of the folder FolderPath (no theme file: Found false, no
// error), decoding only the pictures asked for. Any thread; never throws. The
// bitmaps are made on the calling thread and may be handed to the GUI thread.
TFolderThemeInfo readFolderTheme(const QString& FolderPath, unsigned Parts);

}  // namespace dizad::skin
