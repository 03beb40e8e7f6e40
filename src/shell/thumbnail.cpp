#include "shell/thumbnail.h"

#include "shell/associations.h"
#include "shell/computerfolder.h"
#include "shell/gioutil.h"
#include "shell/itemidlist.h"
#include "shell/thumbcache.h"
#include "shell/volume.h"
#include "toolkit/cancel.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <atomic>

namespace dizad::shell {

namespace {

using toolkit::TGObjectPtr;

// Pictures of other file systems are read whole before decoding; larger ones are skipped.
constexpr qint64 RemotePictureLimit = 64 << 20;

// A JPEG decodes at 1/8, 1/4 or 1/2 of its size for about the cost of that
// size. A thumbnail made to be stored (box) takes the smallest of those that
// still covers what the view needs, instead of exactly the box, which would
// mean decoding at the next larger step and scaling down.
QSize cheapJpegSize(QSize upright, QSize box, QSize need) {
  const QSize most = fitInside(upright, box);
  const QSize least = fitInside(upright, need);
  for (const int d : {8, 4, 2}) {
    const QSize step((upright.width() + d - 1) / d, (upright.height() + d - 1) / d);
    if (step.width() <= most.width() && step.height() <= most.height() &&
        step.width() >= least.width() && step.height() >= least.height())
      return step;
  }
  return most;
}

// recognised tells whether the bytes were a picture format Qt reads, so a
// picture that fails can be told from a file that is no picture at all.
// need, when given, is the smaller size the view shows (box is the stored
// thumbnail's); source receives the picture's own upright size.
QImage decodePicture(QIODevice* device, QSize box, bool* recognised = nullptr, QSize need = {},
                     QSize* source = nullptr) {
  if (!toolkit::pngChunksFit(*device)) {
    if (recognised) *recognised = true;
    return {};
  }
  QImageReader reader(device);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return {};
  if (recognised) *recognised = true;
  const QSize size = reader.size();
  if (size.isValid()) {
    const bool turned = reader.transformation() & QImageIOHandler::TransformationRotate90;
    const QSize upright = turned ? size.transposed() : size;
    if (source) *source = upright;
    if (need.isValid() && reader.format() == "jpeg") box = cheapJpegSize(upright, box, need);
    const QSize fit = fitInside(upright, box);
    if (fit != upright) reader.setScaledSize(turned ? fit.transposed() : fit);
  }
  QImage image = reader.read();
  if (image.isNull()) return {};
  if (source && !size.isValid()) *source = image.size();
  const QSize fit = fitInside(image.size(), box);
  if (fit != image.size())
    image = image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  // Opaque pictures stay opaque, so their cached copies stay small.
  return image.hasAlphaChannel() ? image.convertToFormat(QImage::Format_ARGB32)
                                 : image.convertToFormat(QImage::Format_RGB32);
}

QImage decodeOpenPicture(int fd, QSize box, bool* recognised, QSize need, QSize* source) {
  // The descriptor stays ours and is closed by our own call: a close made
  // inside Qt is invisible to the thread sanitizer, which would then take the
  // next thread that gets the same number for a race.
  QFile file;
  if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) return {};
  return decodePicture(&file, box, recognised, need, source);
}

// Logs the first write into the shared cache that fails, not one per picture.
void logCacheFailure(const QString& error) {
  static std::atomic<bool> told{false};
  if (!told.exchange(true))
    toolkit::logLine(QStringLiteral("Thumbnails are not stored in the shared cache: ") + error);
}

// A local picture's thumbnail: from the shared cache when it holds a valid
// one, else decoded and stored there for the next visit and other programs.
QImage localThumbnail(const QByteArray& path, QSize box) {
  // A FIFO named like a picture would block the worker in the open.
  QString error;
  qint64 size = 0;
  toolkit::TFileHandle fd = toolkit::OpenRegularFile(path, error, &size);
  struct stat st;
  if (!fd) {
    // Unreadable to us, a thumbnail other programs made may still be there.
    if (stat(path.constData(), &st) != 0 || !S_ISREG(st.st_mode) || insideThumbnailCache(path))
      return {};
    return readCachedThumbnail(thumbnailUri(path), qint64(st.st_mtim.tv_sec), qint64(st.st_size),
                               box, true);
  }
  // The time is taken before the contents are read: a change while decoding
  // leaves a thumbnail that is already stale, never one that looks current.
  if (fstat(fd.get(), &st) != 0) return {};
  const qint64 mtime = qint64(st.st_mtim.tv_sec);
  size = qint64(st.st_size);
  // Files inside the cache stay out of it. So do the pictures of files
  // changed a moment ago (their second may not be over): they are decoded,
  // neither taken from the cache nor stored there.
  const bool inCache = insideThumbnailCache(path);
  const bool shared = !inCache && restedForCache(st.st_mtim);
  const TThumbFlavour* flavour = shared ? thumbFlavourFor(box) : nullptr;
  const QByteArray uri = inCache ? QByteArray() : thumbnailUri(path);
  if (shared) {
    if (flavour) {
      QImage cached = readCachedThumbnail(uri, mtime, size, box, false);
      if (!cached.isNull()) return cached;
    }
    if (thumbnailFailed(uri, mtime, size)) return readCachedThumbnail(uri, mtime, size, box, true);
  }
  bool recognised = false;
  const QSize decodeBox = flavour ? QSize(flavour->Pixels, flavour->Pixels) : box;
  QSize source;
  QImage image = decodeOpenPicture(fd.get(), decodeBox, &recognised, box, &source);
  if (!image.isNull()) {
    // A picture no larger than the thumbnail would be is read as fast as
    // its thumbnail: the cache is not filled with copies of small pictures.
    const bool reduced = flavour && qMax(source.width(), source.height()) > flavour->Pixels;
    if (reduced && !writeCachedThumbnail(uri, mtime, size, image, *flavour, &error))
      logCacheFailure(error);
    const QSize fit = fitInside(image.size(), box);
    if (fit != image.size())
      image = image.scaled(fit, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return image;
  }
  if (inCache) return {};
  if (shared &&
      (recognised ||
       guessContentType(toolkit::DecodeFileName(path)).startsWith(QLatin1String("image/")))) {
    if (!writeThumbnailFailure(uri, mtime, size, &error)) logCacheFailure(error);
  }
  // Types we do not decode may have a thumbnail another program made.
  return readCachedThumbnail(uri, mtime, size, box, true);
}

QImage decodeRemotePicture(GFile* file, QSize box) {
  GCancellable* const cancel = toolkit::CurrentCancellable();
  auto stream = TGObjectPtr<GFileInputStream>::Adopt(g_file_read(file, cancel, nullptr));
  if (!stream) return {};
  QByteArray bytes;
  char chunk[65536];
  gssize got;
  while ((got = g_input_stream_read(G_INPUT_STREAM(stream.get()), chunk, sizeof chunk, cancel,
                                    nullptr)) > 0) {
    bytes.append(chunk, got);
    if (bytes.size() > RemotePictureLimit) return {};
  }
  // A read that failed or was cancelled half-way leaves no picture to show.
  if (got < 0) return {};
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::ReadOnly);
  return decodePicture(&buffer, box);
}

bool isExecutableFile(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH));
}

QStringList contentTypeIcons(const QString& contentType) {
  auto icon = TGObjectPtr<GIcon>::Adopt(g_content_type_get_icon(contentType.toUtf8().constData()));
  QStringList names = iconNames(icon);
  // Full-colour names first: the symbolic ones are monochrome outlines.
  QStringList symbolic;
  for (auto it = names.begin(); it != names.end();) {
    if (it->endsWith(QLatin1String("-symbolic"))) {
      symbolic << *it;
      it = names.erase(it);
    } else {
      ++it;
    }
  }
  return names + symbolic;
}

}  // namespace

QSize fitInside(QSize image, QSize box) {
  if (image.isEmpty() || box.isEmpty()) return {};
  if (image.width() <= box.width() && image.height() <= box.height()) return image;
  const double scale =
      qMin(double(box.width()) / image.width(), double(box.height()) / image.height());
  return QSize(qBound(1, qRound(image.width() * scale), box.width()),
               qBound(1, qRound(image.height() * scale), box.height()));
}

QImage thumbnailImage(const QString& fileName, QSize box) {
  if (box.isEmpty() || fileName.isEmpty()) return {};
  if (isUriLocation(fileName)) {
    auto file = TGObjectPtr<GFile>::Adopt(g_file_new_for_uri(fileName.toUtf8().constData()));
    if (guessContentType(toolkit::TGString(g_file_get_basename(file)).FileName())
            .startsWith(QLatin1String("image/"))) {
      QImage image = decodeRemotePicture(file, box);
      if (!image.isNull()) return image.convertToFormat(QImage::Format_ARGB32);
    }
    auto info = TGObjectPtr<GFileInfo>::Adopt(
        g_file_query_info(file, G_FILE_ATTRIBUTE_TIME_MODIFIED, G_FILE_QUERY_INFO_NONE,
                          toolkit::CurrentCancellable(), nullptr));
    if (!info) return {};
    // Other file systems are only read from the cache: nothing is written
    // for a location that is not ours to keep track of.
    return readCachedThumbnail(
        uriOf(file).toUtf8(),
        qint64(g_file_info_get_attribute_uint64(info, G_FILE_ATTRIBUTE_TIME_MODIFIED)), -1, box,
        true);
  }
  const QByteArray path = toolkit::LocalPathBytes(fileName);
  if (path.isEmpty()) return {};
  QImage image = localThumbnail(path, box);
  return image.isNull() ? image : image.convertToFormat(QImage::Format_ARGB32);
}

QStringList iconNamesForPath(const QString& fileName) {
  QString root = fileName;
  while (root.size() > 1 && root.endsWith(QLatin1Char('/')) && !root.endsWith(QLatin1String("://")))
    root.chop(1);
  QStringList names = driveIconNames(root);
  if (names.isEmpty() && !root.endsWith(QLatin1Char('/')))
    names = driveIconNames(root + QLatin1Char('/'));
  if (!names.isEmpty()) return names;
  if (isUriLocation(fileName)) return contentTypeIcons(contentTypeOfPath(fileName));
  const QByteArray path = toolkit::LocalPathBytes(fileName);
  struct stat st;
  if (path.isEmpty() || stat(path.constData(), &st) != 0) return {};
  if (S_ISDIR(st.st_mode)) return contentTypeIcons(QStringLiteral("inode/directory"));
  if (isExecutableFile(st)) {
    if (auto app = applicationOfExecutable(toolkit::DecodeFileName(path)))
      names = iconNames(g_app_info_get_icon(app));
  }
  return names + contentTypeIcons(contentTypeOfPath(toolkit::DecodeFileName(path)));
}

QImage renderIcon(const QStringList& names, QSize size) {
  for (const QString& name : names) {
    QIcon icon;
    if (name.startsWith(QLatin1Char('/'))) {
      if (QFile::exists(name)) icon = QIcon(name);
    } else if (QIcon::hasThemeIcon(name)) {
      icon = QIcon::fromTheme(name);
    }
    if (icon.isNull()) continue;
    const QPixmap pixmap = icon.pixmap(size, 1.0);
    if (pixmap.isNull()) continue;
    QImage image = pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
    if (image.size() == size) return image;
    // Themes without a scalable version offer fixed sizes: fit and centre.
    const QImage scaled = image.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QImage canvas(size, QImage::Format_ARGB32);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.drawImage((size.width() - scaled.width()) / 2, (size.height() - scaled.height()) / 2,
                      scaled);
    painter.end();
    return canvas;
  }
  return {};
}

void CopySystemBitmap(const QImage& Source, toolkit::TBitmap& Target, bool FlipRows) {
  QImage image = Source.convertToFormat(QImage::Format_ARGB32);
  if (FlipRows) image = image.mirrored(false, true);
  Target.Assign(std::move(image));
}

void ExtractIconSets(std::vector<TIconSet>& Sets) {
  const auto drawable = [](const TIconSet& set) {
    if (set.Names.isEmpty() || set.Requests.empty()) return false;
    return std::all_of(set.Requests.begin(), set.Requests.end(),
                       [](const TIconRequest& r) { return r.Bitmap && !r.Size.isEmpty(); });
  };
  for (TIconSet& set : Sets) set.Delivered = false;
  // A visit draws for a few milliseconds at most (the first icon of a theme
  // costs more than that alone), so the window answers in between.
  constexpr qint64 VisitBudgetMs = 8;
  size_t next = 0;
  const auto skipUndrawable = [&] {
    while (next < Sets.size() && !drawable(Sets[next])) ++next;
  };
  skipUndrawable();
  while (next < Sets.size()) {
    toolkit::Synchronize([&] {
      QElapsedTimer clock;
      clock.start();
      do {
        TIconSet& set = Sets[next++];
        set.Delivered = true;
        for (const TIconRequest& r : set.Requests) {
          const QImage image = renderIcon(set.Names, r.Size);
          if (image.isNull()) {
            set.Delivered = false;
            break;
          }
          CopySystemBitmap(image, *r.Bitmap, false);
        }
        skipUndrawable();
      } while (next < Sets.size() && clock.elapsed() < VisitBudgetMs);
    });
  }
}

bool ExtractThumbnail(const QString& FileName, toolkit::TBitmap& DestBitmap, bool AsIcon, int Width,
                      int Height) {
  if (Width <= 0 || Height <= 0 || FileName.isEmpty()) return false;
  if (AsIcon) {
    std::vector<TIconSet> sets(1);
    sets[0].Names = iconNamesForPath(FileName);
    sets[0].Requests = {{&DestBitmap, QSize(Width, Height)}};
    ExtractIconSets(sets);
    return sets[0].Delivered;
  }
  const QImage image = thumbnailImage(FileName, QSize(Width, Height));
  if (image.isNull()) return false;
  toolkit::Synchronize([&] { CopySystemBitmap(image, DestBitmap, false); });
  return true;
}

}  // namespace dizad::shell
