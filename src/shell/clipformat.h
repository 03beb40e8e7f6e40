#pragma once
// Files on the desktop's clipboard and in drags, in the formats other file
// managers and applications read and write:
//  - "x-special/gnome-copied-files": "copy" or "cut", then one URI a line;
//  - "text/uri-list" (RFC 2483): URIs on CRLF lines, '#' starts a comment,
//    with "application/x-kde-cutselection" = "1" marking a cut;
//  - "text/plain": the paths, one a line, so a text editor pastes paths.
//
// Paths are this program's file-name texts (toolkit/filename.h): a name
// with bytes that are not UTF-8 goes out percent-encoded byte for byte and
// comes back as the same bytes. Only local files are read back; a URI of
// any other scheme is left out.
//
// What another program put there is untrusted: every decoder takes any
// bytes. Any thread.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

class QMimeData;

namespace dizad::shell {

inline constexpr char kGnomeCopiedFiles[] = "x-special/gnome-copied-files";
inline constexpr char kUriList[] = "text/uri-list";
inline constexpr char kKdeCutSelection[] = "application/x-kde-cutselection";
inline constexpr char kPlainText[] = "text/plain";

struct TClipFiles {
  QStringList Paths;  // full local paths; empty when the data held no files
  bool Cut = false;   // the files are to be moved, not copied
};

// "file:///…" for a full local path, percent-encoded; empty for a path that
// is not absolute.
QByteArray FileUriOf(const QString& Path);
// The local path of a "file:" URI (host empty or "localhost"), decoded to a
// file-name text; empty for anything else or a malformed URI.
QString PathOfFileUri(QByteArrayView Uri);

QByteArray EncodeGnomeFiles(const QStringList& Paths, bool Cut);
QByteArray EncodeUriList(const QStringList& Paths);
QByteArray EncodePlainPaths(const QStringList& Paths);

// Each reads the files of one format; Ok, when given, tells whether the
// data was of that format at all (a GNOME list's first line, every line of
// plain text a path or a file URI).
TClipFiles DecodeGnomeFiles(QByteArrayView Data, bool* Ok = nullptr);
QStringList DecodeUriList(QByteArrayView Data);
QStringList DecodePlainPaths(QByteArrayView Data, bool* Ok = nullptr);

// Puts Paths into Data in every format above.
void PutFiles(QMimeData& Data, const QStringList& Paths, bool Cut);
// The files Data holds, whoever wrote it: the GNOME list first, then the URI
// list with the KDE marker, then plain text whose every line is a full path
// or a file URI.
TClipFiles ReadFiles(const QMimeData& Data);

}  // namespace dizad::shell
