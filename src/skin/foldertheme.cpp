#include "skin/foldertheme.h"

#include "core/virtualpath.h"
#include "toolkit/errors.h"
#include "toolkit/filehandle.h"
#include "toolkit/filename.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <QRandomGenerator>
#include <QtEndian>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace dizad::skin {

namespace {

// libzip, loaded when a theme is first opened rather than at start: most
// starts open none, and the library brings libcrypto with it (about 1.5 MiB
// resident and its relocations). Loaded once, never unloaded; any thread.
// clang-format off
#define DIZAD_ZIP_FUNCTIONS(X) \
  X(zip_close) \
  X(zip_compression_method_supported) \
  X(zip_delete) \
  X(zip_discard) \
  X(zip_error_fini) \
  X(zip_error_init) \
  X(zip_error_init_with_code) \
  X(zip_error_strerror) \
  X(zip_fclose) \
  X(zip_file_add) \
  X(zip_file_strerror) \
  X(zip_fopen_index) \
  X(zip_fread) \
  X(zip_get_archive_comment) \
  X(zip_get_name) \
  X(zip_get_num_entries) \
  X(zip_name_locate) \
  X(zip_open) \
  X(zip_open_from_source) \
  X(zip_set_archive_comment) \
  X(zip_set_file_compression) \
  X(zip_source_buffer) \
  X(zip_source_filep_create) \
  X(zip_source_free) \
  X(zip_stat_index) \
  X(zip_stat_init) \
  X(zip_strerror)
// clang-format on

struct TZipLib {
#define DIZAD_ZIP_MEMBER(f) decltype(&::f) f = nullptr;
  DIZAD_ZIP_FUNCTIONS(DIZAD_ZIP_MEMBER)
#undef DIZAD_ZIP_MEMBER
  QString Error;  // why the library is not there; empty once it is
};

TZipLib loadZipLib() {
  TZipLib lib;
  void* handle = ::dlopen(DIZAD_LIBZIP_SONAME, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    lib.Error = QString::fromLocal8Bit(::dlerror());
    return lib;
  }
#define DIZAD_ZIP_RESOLVE(f)                                     \
  lib.f = reinterpret_cast<decltype(&::f)>(::dlsym(handle, #f)); \
  if (!lib.f && lib.Error.isEmpty())                             \
    lib.Error = QStringLiteral(DIZAD_LIBZIP_SONAME " has no ") + QLatin1String(#f);
  DIZAD_ZIP_FUNCTIONS(DIZAD_ZIP_RESOLVE)
#undef DIZAD_ZIP_RESOLVE
  return lib;
}

const TZipLib& Zip() {
  static const TZipLib lib = loadZipLib();
  return lib;
}

QString zipErrorText(int code) {
  zip_error_t error;
  Zip().zip_error_init_with_code(&error, code);
  const QString text = QString::fromUtf8(Zip().zip_error_strerror(&error));
  Zip().zip_error_fini(&error);
  return text;
}

// The bytes libzip gets for a path: absolute paths and file URIs as the
// system spells them, anything else as the program's file-name codec gives it.
QByteArray pathBytes(const QString& path) {
  const QByteArray local = toolkit::LocalPathBytes(path);
  return local.isEmpty() ? toolkit::EncodeFileName(path) : local;
}

// Reads all of a regular file of at most limit bytes.
bool readSmallFile(const QByteArray& path, qint64 limit, QByteArray& out, QString& error) {
  qint64 size = 0;
  toolkit::TFileHandle fd = toolkit::OpenRegularFile(path, error, &size);
  if (!fd) return false;
  if (size > limit) {
    error = QStringLiteral("%1 bytes, more than the %2 a theme takes").arg(size).arg(limit);
    return false;
  }
  QByteArray data;
  data.resize(qsizetype(size));
  qint64 done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd.get(), data.data() + done, size_t(size - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = toolkit::SystemErrorText(errno);
      return false;
    }
    if (n == 0) break;  // the file shrank meanwhile: take what is there
    done += n;
  }
  data.truncate(qsizetype(done));
  out = std::move(data);
  return true;
}

bool lineHasParam(const QString& line, const QString& prefix) {
  return line.startsWith(prefix, Qt::CaseSensitive);
}

bool holdsLineBreak(const QString& text) {
  return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

// An archive without entries: the end of central directory record alone,
// with the comment.
QByteArray emptyArchive(QByteArrayView comment) {
  QByteArray bytes(22, '\0');
  bytes[0] = 'P';
  bytes[1] = 'K';
  bytes[2] = 5;
  bytes[3] = 6;
  qToLittleEndian<quint16>(quint16(comment.size()), bytes.data() + 20);
  bytes.append(comment.data(), comment.size());
  return bytes;
}

bool writeAll(int fd, const QByteArray& bytes, QString& error) {
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error = toolkit::SystemErrorText(n < 0 ? errno : EIO);
      return false;
    }
    done += n;
  }
  return true;
}

// Makes bytes the content of path: they go to a new file beside it, which
// then takes its place, so the old file stays whole until the new one is
// complete. A file that was there passes its permissions on.
bool replaceFile(const QByteArray& path, const QByteArray& bytes, QString& error) {
  struct stat old {};
  const bool existed = ::stat(path.constData(), &old) == 0;
  QByteArray temp;
  toolkit::TFileHandle fd;
  for (int attempt = 0; attempt < 8 && !fd; ++attempt) {
    temp = path + ".new-" + QByteArray::number(QRandomGenerator::global()->generate(), 16);
    fd.reset(::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    error = toolkit::SystemErrorText(errno);
    return false;
  }
  // Passing the permissions on is a courtesy: failing to stops nothing.
  if (existed) (void)::fchmod(fd.get(), old.st_mode & 07777);
  bool ok = writeAll(fd.get(), bytes, error);
  if (ok && ::fsync(fd.get()) != 0) {
    ok = false;
    error = toolkit::SystemErrorText(errno);
  }
  if (ok && ::close(fd.release()) != 0) {
    ok = false;
    error = toolkit::SystemErrorText(errno);
  }
  if (ok && ::rename(temp.constData(), path.constData()) != 0) {
    ok = false;
    error = toolkit::SystemErrorText(errno);
  }
  if (!ok) {
    ::unlink(temp.constData());
    return false;
  }
  return true;
}

}  // namespace

int parseBackAlign(const QString& Value) {
  bool ok = false;
  const int align = Value.trimmed().toInt(&ok);
  return ok && align >= 0 && align <= 3 ? align : 0;
}

QStringList splitThemeComment(QByteArrayView Comment) {
  const QString text = QString::fromUtf8(Comment);
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != QLatin1Char('\r') && c != QLatin1Char('\n')) continue;
    lines.append(text.mid(start, i - start));
    if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
    start = i + 1;
  }
  if (start < text.size()) lines.append(text.mid(start));
  return lines;
}

QByteArray joinThemeComment(const QStringList& Lines) {
  QByteArray out;
  for (const QString& line : Lines) {
    out += line.toUtf8();
    out += "\r\n";
  }
  return out;
}

TFolderTheme::TFolderTheme() = default;

TFolderTheme::~TFolderTheme() {
  Close();
}

void TFolderTheme::Close() {
  if (ZipFile) Zip().zip_discard(ZipFile);  // read-only: nothing to write
  ZipFile = nullptr;
  StringList.clear();
}

bool TFolderTheme::Fail(const QString& Text) {
  ftError = ftPath + QStringLiteral(": ") + Text;
  return false;
}

bool TFolderTheme::Open(const QString& Path, bool CreateNew) {
  Close();
  ftError.clear();
  ftPath = Path;
  ftPathBytes = pathBytes(Path);
  if (ftPathBytes.isEmpty()) return Fail(QStringLiteral("no file name"));
  if (!Zip().Error.isEmpty())
    return Fail(QStringLiteral("themes cannot be read without libzip: ") + Zip().Error);
  if (CreateNew) {
    QString error;
    if (!replaceFile(ftPathBytes, emptyArchive({}), error))
      return Fail(QStringLiteral("cannot create the theme: ") + error);
  }
  return OpenReadOnly();
}

bool TFolderTheme::OpenReadOnly() {
  Close();
  QString reason;
  toolkit::TFileHandle fd = toolkit::OpenRegularFile(ftPathBytes, reason, nullptr);
  if (!fd) return Fail(QStringLiteral("cannot open the theme: ") + reason);
  // A read-only source over our own descriptor: libzip never writes through
  // it, whatever is done with the archive.
  FILE* stream = ::fdopen(fd.get(), "rb");
  if (!stream)
    return Fail(QStringLiteral("cannot open the theme: ") + toolkit::SystemErrorText(errno));
  fd.release();  // the stream owns it now
  zip_error_t error;
  Zip().zip_error_init(&error);
  zip_source_t* source = Zip().zip_source_filep_create(stream, 0, -1, &error);
  if (!source) {
    std::fclose(stream);
    const QString text = QString::fromUtf8(Zip().zip_error_strerror(&error));
    Zip().zip_error_fini(&error);
    return Fail(QStringLiteral("cannot open the theme: ") + text);
  }
  zip_t* archive = Zip().zip_open_from_source(source, ZIP_RDONLY, &error);
  if (!archive) {
    Zip().zip_source_free(source);  // closes the stream
    const QString text = QString::fromUtf8(Zip().zip_error_strerror(&error));
    Zip().zip_error_fini(&error);
    return Fail(QStringLiteral("not a usable ZIP archive: ") + text);
  }
  Zip().zip_error_fini(&error);
  ZipFile = archive;
  int length = 0;
  const char* comment = Zip().zip_get_archive_comment(ZipFile, &length, ZIP_FL_ENC_RAW);
  if (comment && length > 0) StringList = splitThemeComment(QByteArrayView(comment, length));
  return true;
}

bool TFolderTheme::ImageExists(const QString& ImageID) const {
  if (!ZipFile || ImageID.isEmpty()) return false;
  return Zip().zip_name_locate(ZipFile, ImageID.toUtf8().constData(), 0) >= 0;
}

bool TFolderTheme::GetImageBytes(const QString& ImageID, QByteArray& Bytes) {
  ftError.clear();
  if (!ZipFile) return Fail(QStringLiteral("the theme is not open"));
  if (ImageID.isEmpty()) return false;
  const zip_int64_t index = Zip().zip_name_locate(ZipFile, ImageID.toUtf8().constData(), 0);
  if (index < 0) return false;
  const QString entry = QStringLiteral("entry \"") + ImageID + QStringLiteral("\": ");

  zip_stat_t st;
  Zip().zip_stat_init(&st);
  if (Zip().zip_stat_index(ZipFile, zip_uint64_t(index), 0, &st) != 0)
    return Fail(entry + QString::fromUtf8(Zip().zip_strerror(ZipFile)));
  if ((st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE)
    return Fail(entry + QStringLiteral("encrypted"));
  if ((st.valid & ZIP_STAT_COMP_METHOD) &&
      !Zip().zip_compression_method_supported(st.comp_method, 0))
    return Fail(entry +
                QStringLiteral("compression method %1 is not supported").arg(st.comp_method));
  // The size the entry declares bounds the reading below as well: an entry
  // that inflates to more than it declares is damaged or hostile.
  qint64 limit = kMaxThemeEntrySize;
  if (st.valid & ZIP_STAT_SIZE) {
    if (st.size > zip_uint64_t(kMaxThemeEntrySize))
      return Fail(entry + QStringLiteral("%1 bytes, more than the %2 a theme picture may have")
                              .arg(st.size)
                              .arg(kMaxThemeEntrySize));
    limit = qint64(st.size);
  }

  zip_file_t* file = Zip().zip_fopen_index(ZipFile, zip_uint64_t(index), 0);
  if (!file) return Fail(entry + QString::fromUtf8(Zip().zip_strerror(ZipFile)));
  QByteArray data;
  data.reserve(qsizetype(limit));
  char chunk[64 * 1024];
  bool ok = true;
  QString error;
  for (;;) {
    const zip_int64_t n = Zip().zip_fread(file, chunk, sizeof chunk);
    if (n < 0) {
      ok = false;
      error = QString::fromUtf8(Zip().zip_file_strerror(file));
      break;
    }
    if (n == 0) break;
    if (qint64(data.size()) + n > limit) {
      ok = false;
      error = QStringLiteral("inflates to more than the %1 bytes it declares").arg(limit);
      break;
    }
    data.append(chunk, qsizetype(n));
  }
  Zip().zip_fclose(file);
  if (ok && (st.valid & ZIP_STAT_SIZE) && zip_uint64_t(data.size()) != st.size) {
    ok = false;
    error = QStringLiteral("%1 bytes where %2 were declared").arg(data.size()).arg(st.size);
  }
  if (!ok) return Fail(entry + error);
  Bytes = std::move(data);
  return true;
}

bool TFolderTheme::GetImage(const QString& ImageID, toolkit::TBitmap& DestImage) {
  QByteArray bytes;
  if (!GetImageBytes(ImageID, bytes)) return false;
  QString error;
  toolkit::TBitmap decoded;
  if (!decoded.LoadFromBytes(bytes, &error))
    return Fail(QStringLiteral("entry \"") + ImageID + QStringLiteral("\" is no picture: ") +
                (error.isEmpty() ? QStringLiteral("unknown format") : error));
  DestImage = decoded;
  return true;
}

QString TFolderTheme::GetParam(const QString& ParamID, const QString& DefValue) const {
  const QString prefix = ParamID + QLatin1Char('=');
  for (const QString& line : StringList) {
    if (lineHasParam(line, prefix)) return line.mid(prefix.size());
  }
  return DefValue;
}

template <typename F>
bool TFolderTheme::Modify(const QByteArray& Comment, F&& Change) {
  if (!ZipFile) return Fail(QStringLiteral("the theme is not open"));
  // libzip writes the new archive beside the old one and renames it into
  // place, which a folder that may be written allows even for a file that may
  // not. A theme the user cannot write stays as it is.
  {
    toolkit::TFileHandle probe(::open(ftPathBytes.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK));
    if (!probe)
      return Fail(QStringLiteral("cannot write the theme: ") + toolkit::SystemErrorText(errno));
  }
  // Through a link, the file it names is the one to replace.
  QByteArray target = ftPathBytes;
  if (char* real = ::realpath(ftPathBytes.constData(), nullptr)) {
    target = QByteArray(real);
    std::free(real);
  }
  int code = ZIP_ER_OK;
  zip_t* archive = Zip().zip_open(target.constData(), 0, &code);
  if (!archive) return Fail(QStringLiteral("cannot write the theme: ") + zipErrorText(code));
  QString error;
  if (!Change(archive, error)) {
    Zip().zip_discard(archive);
    return Fail(error);
  }
  // libzip removes the file of an archive left without entries, which would
  // take a theme's parameters with it: such an archive is written here.
  bool hasEntries = false;
  const zip_int64_t count = Zip().zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count && !hasEntries; ++i) {
    zip_stat_t st;
    hasEntries = Zip().zip_stat_index(archive, zip_uint64_t(i), 0, &st) == 0;  // false once deleted
  }
  if (!hasEntries) {
    const QByteArray bytes = emptyArchive(Comment);
    Zip().zip_discard(archive);
    if (!replaceFile(target, bytes, error))
      return Fail(QStringLiteral("cannot write the theme: ") + error);
    return OpenReadOnly();
  }
  if (Zip().zip_close(archive) != 0) {
    error = QString::fromUtf8(Zip().zip_strerror(archive));
    Zip().zip_discard(archive);
    return Fail(QStringLiteral("cannot write the theme: ") + error);
  }
  // The file was replaced: read the new one.
  return OpenReadOnly();
}

bool TFolderTheme::SetParam(const QString& ParamID, const QString& Value, bool* Found) {
  ftError.clear();
  if (Found) *Found = false;
  if (!ZipFile) return Fail(QStringLiteral("the theme is not open"));
  if (ParamID.isEmpty() || ParamID.contains(QLatin1Char('=')) || holdsLineBreak(ParamID))
    return Fail(QStringLiteral("\"%1\" cannot name a parameter").arg(ParamID));
  if (holdsLineBreak(Value))
    return Fail(QStringLiteral("the value of %1 holds a line break").arg(ParamID));

  const QString prefix = ParamID + QLatin1Char('=');
  QStringList lines = StringList;
  bool found = false;
  for (qsizetype i = lines.size() - 1; i >= 0; --i) {
    if (!lineHasParam(lines.at(i), prefix)) continue;
    found = true;
    if (Value.isEmpty())
      lines.removeAt(i);
    else
      lines[i] = prefix + Value;
  }
  if (!found) lines.append(prefix + Value);
  if (Found) *Found = found;
  if (lines == StringList) return true;  // nothing changes: the file is not touched

  const QByteArray comment = joinThemeComment(lines);
  if (comment.size() > kMaxThemeCommentSize)
    return Fail(QStringLiteral("the parameters would take %1 bytes, more than the %2 a theme holds")
                    .arg(comment.size())
                    .arg(kMaxThemeCommentSize));
  return Modify(comment, [&](zip_t* archive, QString& error) {
    if (Zip().zip_set_archive_comment(archive, comment.isEmpty() ? nullptr : comment.constData(),
                                      zip_uint16_t(comment.size())) != 0) {
      error = QString::fromUtf8(Zip().zip_strerror(archive));
      return false;
    }
    return true;
  });
}

bool TFolderTheme::AddImage(const QString& ImageID, const QString& FilePath, bool Overwrite) {
  ftError.clear();
  if (!ZipFile) return Fail(QStringLiteral("the theme is not open"));
  if (ImageID.isEmpty()) return Fail(QStringLiteral("a picture needs a name"));
  if (ImageExists(ImageID) && !Overwrite)
    return Fail(QStringLiteral("already holds \"%1\"").arg(ImageID));
  QByteArray data;
  QString error;
  if (!readSmallFile(pathBytes(FilePath), kMaxThemeEntrySize, data, error))
    return Fail(QStringLiteral("cannot add %1: %2").arg(FilePath, error));
  const QByteArray name = ImageID.toUtf8();
  int length = 0;
  const char* comment = Zip().zip_get_archive_comment(ZipFile, &length, ZIP_FL_ENC_RAW);

  return Modify(QByteArray(comment, comment ? length : 0), [&](zip_t* archive, QString& error) {
    // Every entry of that name goes, so that the new one is the one found.
    if (Overwrite) {
      const zip_int64_t count = Zip().zip_get_num_entries(archive, 0);
      for (zip_int64_t i = 0; i < count; ++i) {
        const char* entryName = Zip().zip_get_name(archive, zip_uint64_t(i), 0);
        if (entryName && name == entryName && Zip().zip_delete(archive, zip_uint64_t(i)) != 0) {
          error = QString::fromUtf8(Zip().zip_strerror(archive));
          return false;
        }
      }
    }
    // data outlives the archive handle: Modify closes or discards it before returning.
    zip_source_t* source =
        Zip().zip_source_buffer(archive, data.constData(), zip_uint64_t(data.size()), 0);
    if (!source) {
      error = QString::fromUtf8(Zip().zip_strerror(archive));
      return false;
    }
    const zip_int64_t index =
        Zip().zip_file_add(archive, name.constData(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      Zip().zip_source_free(source);
      error = QString::fromUtf8(Zip().zip_strerror(archive));
      return false;
    }
    if (Zip().zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0) != 0) {
      error = QString::fromUtf8(Zip().zip_strerror(archive));
      return false;
    }
    return true;
  });
}

TFolderThemeInfo readFolderTheme(const QString& FolderPath, unsigned Parts) {
  TFolderThemeInfo info;
  // Themes are read from local folders only: a location of another file
  // system (sftp://, mtp://) has none, and is no local path to look under.
  if (FolderPath.contains(QStringLiteral("://")) && toolkit::LocalPathBytes(FolderPath).isEmpty())
    return info;
  const QString path = core::AddPathDelimiter(FolderPath) + kFolderThemeFile;
  try {
    struct stat st {};
    if (::stat(pathBytes(path).constData(), &st) != 0) {
      if (errno != ENOENT && errno != ENOTDIR)
        info.Error = path + QStringLiteral(": ") + toolkit::SystemErrorText(errno);
      return info;
    }
    info.Found = true;
    TFolderTheme theme;
    if (!theme.Open(path, false)) {
      info.Error = theme.Error();
      return info;
    }
    info.BackAlign = parseBackAlign(theme.GetParam(kThemeBackAlign, QStringLiteral("0")));
    info.Comment = theme.GetParam(kThemeFolderComment, QString());
    const auto note = [&info, &theme] {
      if (info.Error.isEmpty()) info.Error = theme.Error();
    };
    if ((Parts & ftpWallpaper) && !theme.GetImage(kThemeBackground, info.Wallpaper)) note();
    if ((Parts & ftpCover) && !theme.GetImage(kThemeCover, info.Cover)) note();
  } catch (const std::bad_alloc&) {
    info.Error = path + QStringLiteral(": out of memory");
  }
  return info;
}

}  // namespace dizad::skin
