#pragma once
// The desktop's shared thumbnail cache ($XDG_CACHE_HOME/thumbnails), kept by
// the freedesktop thumbnail rules, so thumbnails we make serve other programs
// and the next visit, and theirs serve us.
//
// A thumbnail is <cache>/<size>/<md5 of the file's URI>.png, with the text
// keys Thumb::URI and Thumb::MTime (the file's mtime in seconds); it is valid
// only while both match the file. A picture that cannot be decoded leaves an
// empty PNG with the same keys under fail/dizad-<version>/, so it is not tried
// again until it changes. Files are written to a temporary name in the same
// folder with permissions 0600 and renamed into place; folders are made 0700.
//
// Everything here does file input and output: call it from a worker thread,
// never the GUI thread. Nothing is shared between calls, so any thread may.

#include <QByteArray>
#include <QHash>
#include <QImage>
#include <QSize>
#include <QString>
#include <atomic>
#include <ctime>

namespace dizad::shell {

// One size folder of the cache and the longest side of its thumbnails.
struct TThumbFlavour {
  const char* Dir;
  int Pixels;
};

// normal 128, large 256, x-large 512, xx-large 1024.
const TThumbFlavour* thumbFlavours();
constexpr int ThumbFlavourCount = 4;

// The smallest flavour whose thumbnails fill box; nullptr when box is larger
// than the largest flavour (the cache cannot serve it sharply).
const TThumbFlavour* thumbFlavourFor(QSize box);

// "<XDG_CACHE_HOME or ~/.cache>/thumbnails/", read from the environment on
// every call.
QString thumbnailCacheDir();

// The folder of our own failure records: "<cache>/fail/dizad-<version>/".
QString thumbnailFailDir();

// The file:// URI of a local path given as its bytes, escaped as GLib (and so
// every desktop program that shares the cache) escapes it; empty when path
// is not absolute.
QByteArray thumbnailUri(const QByteArray& path);

// "<md5 of uri in lower-case hex>.png".
QString thumbnailFileName(const QByteArray& uri);

// Whether the file at path (bytes) lies inside the thumbnail cache, after
// symbolic links are resolved. Thumbnails of thumbnails are never made.
bool insideThumbnailCache(const QByteArray& path);

// The tEXt chunks of a PNG before its image data, key to value.
QHash<QByteArray, QByteArray> pngTextChunks(const QByteArray& png);

// image encoded as PNG with the given text keys as tEXt chunks right after
// the header (where readers that stop at the image data find them).
QByteArray encodePngWithText(const QImage& image, const QList<QPair<QByteArray, QByteArray>>& keys);

// A valid thumbnail of the file (uri, mtime, size in bytes; size -1 when
// unknown) decoded to fit inside box: flavours that fill box first, the
// smallest first; then, when allowSmaller, the smaller ones. Null when none is
// valid. A thumbnail is valid when its Thumb::URI and Thumb::MTime match and,
// when it has one, its Thumb::Size.
QImage readCachedThumbnail(const QByteArray& uri, qint64 mtime, qint64 size, QSize box,
                           bool allowSmaller);

// Stores image (already fitted to flavour) as the thumbnail of (uri, mtime).
// size is the file's size in bytes, written as Thumb::Size. False, with
// error set and no file left under the real name, when it cannot be written.
bool writeCachedThumbnail(const QByteArray& uri, qint64 mtime, qint64 size, const QImage& image,
                          const TThumbFlavour& flavour, QString* error = nullptr);

// The failure record of (uri, mtime): written when a picture cannot be
// decoded, found while its mtime stays the same.
bool writeThumbnailFailure(const QByteArray& uri, qint64 mtime, qint64 size,
                           QString* error = nullptr);
bool thumbnailFailed(const QByteArray& uri, qint64 mtime, qint64 size);

// The cache knows a file by its time in whole seconds: a file rewritten
// with the same size in the second its thumbnail was made would keep that
// thumbnail. So a file changed less than this many seconds ago (or dated
// in the future) is neither looked up in the cache nor stored there; its
// picture is decoded each time until it has rested. Tests that store fresh
// files set it to 0.
inline std::atomic<int> ThumbnailRestSeconds{2};
// Whether a file of this modification time (CLOCK_REALTIME) has rested
// long enough for the cache.
bool restedForCache(const timespec& Modified);

}  // namespace dizad::shell
