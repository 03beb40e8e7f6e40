#pragma once
// The text work behind the path bar, kept apart from its controls so it can
// be checked on its own: how a path splits into breadcrumb blocks, which
// blocks a breadcrumb of a given width shows, and how a typed location
// becomes a place to go (with folder-name completion).
//
// Everything here is free of the GUI. splitBreadcrumb, fitBreadcrumb,
// parseLocation and completeName touch nothing but their arguments;
// resolveLocation and listFolderNames read the file system, so they may run
// on any thread.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace dizad::chrome {

// One block of a breadcrumb: the text it shows and the place it leads to.
struct TCrumb {
  QString Caption;
  QString Path;
  bool operator==(const TCrumb&) const = default;
};

// The blocks of a path, the drive overview ("Durov Udero") always first:
//  - the drive overview itself is that one block;
//  - a local path (or a file:// URI) goes on with the root "/" and one block
//    per component;
//  - a location of another file system (sftp://host/dir, trash:///) goes on
//    with its mount root as one block (for smb:// the share belongs to it)
//    and one block per component below it, captions percent-decoded;
//  - anything else is one more block captioned with the path's display name.
// Captions show bytes that are not UTF-8 as \xNN; paths keep them as they are.
//
// Making a trail only finds where the components are; a block's caption and
// path are made when asked for, so a path thousands of folders deep costs
// the blocks that are shown, not one copy of the path per block.
class TCrumbTrail {
 public:
  TCrumbTrail() = default;
  explicit TCrumbTrail(const QString& Path);

  int Count() const { return ctFixed + int(ctParts.size()); }
  TCrumb At(int Index) const;

 private:
  struct TPart {
    qsizetype Start, Length;
  };
  int ctFixed = 0;             // blocks before the components: the overview, a root
  QString ctText;              // the tidied path or URI the components lie in
  TCrumb ctRoot;               // the root block ("/", a URI's mount root, or the only other)
  std::vector<TPart> ctParts;  // the components, in ctText
  bool ctEncoded = false;      // components are percent-encoded (URIs)
};

// Every block of Path, as a trail gives them.
std::vector<TCrumb> splitBreadcrumb(const QString& Path);

// Which blocks fit a breadcrumb whose blocks may end at Right (its width):
// the first block always shows; when not all fit, the ones after it give
// way to one "…" block, from the second on, so the last blocks (the folder
// on view) stay in sight.
struct TCrumbFit {
  // The first block shown after the first one (1: none hidden).
  int Tail = 1;
  // Blocks 1 .. Tail-1 are hidden behind a "…" block.
  bool Collapsed = false;
  // The width the last block gets: its own, or less (its caption elided)
  // when even it alone does not fit.
  float LastWidth = 0;
};
// WidthOf(i) is block i's own width; it is asked only for the blocks that
// show and at most one more, so a deep path costs what is shown. Blocks
// start at Left, Gap apart.
TCrumbFit fitBreadcrumb(int Count, const std::function<float(int)>& WidthOf, float EllipsisWidth,
                        float Right, float Left = 10, float Gap = 10);

// What a typed location leads to: Target when it can be tried, else Error
// (a sentence for the user).
struct TLocation {
  QString Target;
  QString Error;
  bool Valid() const { return Error.isEmpty() && !Target.isEmpty(); }
};

// Reads a typed location, without looking at the file system: a full path,
// "~" and "~/…" (in Home), a path relative to Base (the folder on view; a
// local path or a URI), a file:// URI (percent-escaped bytes kept exactly),
// any other URI as it is, and the drive overview's own name. ".." never
// climbs above a root.
TLocation parseLocation(const QString& Text, const QString& Base, const QString& Home);

// parseLocation, then, for a local target, a look at the file system: a
// place that does not exist is an error; a file leads to the folder that
// holds it. Network shares (by the mount table) and other file systems are
// left to the navigation, which reports its own failures. Any thread.
TLocation resolveLocation(const QString& Text, const QString& Base, const QString& Home);

// Tab completion. A typed text splits into the folder part (up to and with
// its last "/") and the name being typed.
struct TCompletionSplit {
  QString Folder;
  QString Prefix;
};
TCompletionSplit splitCompletion(const QString& Text);
// The completed name for Prefix among Names (the folders there): the one
// match with a "/" after it, else the longest beginning the matches share;
// Prefix itself when nothing matches. Matches keep letter case, unless none
// does: then case is ignored.
QString completeName(const QString& Prefix, const QStringList& Names);
// The names of the sub-folders of the local folder Folder (bytes) that
// begin with Prefix (ignoring case), at most Limit of them, and looking at
// no more than ScanLimit entries: a huge folder costs a bounded time.
// Hidden folders only when Prefix starts with ".". Any thread.
QStringList listFolderNames(const QByteArray& Folder, const QString& Prefix, int Limit = 500,
                            int ScanLimit = 20000);

}  // namespace dizad::chrome
