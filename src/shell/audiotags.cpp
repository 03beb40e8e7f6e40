#include "shell/audiotags.h"

#include "toolkit/filehandle.h"
#include "toolkit/filename.h"
#include "toolkit/rounding.h"

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <exception>
#include <utility>

namespace dizad::shell {

namespace {

QString fromTagLib(const TagLib::String& text) {
  return QString::fromUtf8(text.toCString(true)).trimmed();
}

// The year a date tag starts with ("1999", "2004-05-17"); 0 when it does not.
int yearOf(const QString& date) {
  if (date.size() < 4) return 0;
  bool ok = false;
  const int year = date.left(4).toInt(&ok);
  return ok && year > 0 && (date.size() == 4 || !date.at(4).isDigit()) ? year : 0;
}

// A read-only TagLib stream over a descriptor we opened, named after the
// file so that TagLib picks the format by its extension. The stream owns the
// descriptor once it is open.
class TNamedStream : public TagLib::FileStream {
 public:
  TNamedStream(int fd, QByteArray path) : TagLib::FileStream(fd, true), FPath(std::move(path)) {}
  TagLib::FileName name() const override { return FPath.constData(); }

 private:
  const QByteArray FPath;
};

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

bool read(const QString& path, TAudioTags& out, QString* error) {
  const QByteArray bytes = toolkit::LocalPathBytes(path);
  if (bytes.isEmpty()) return fail(error, path + QStringLiteral(": not a local file"));
  // A FIFO or device with an audio file's name would block TagLib's reads.
  QString why;
  toolkit::TFileHandle fd = toolkit::OpenRegularFile(bytes, why);
  if (!fd) return fail(error, path + QStringLiteral(": ") + why);

  TNamedStream stream(fd.get(), bytes);
  if (!stream.isOpen()) return fail(error, path + QStringLiteral(": cannot be read"));
  fd.release();  // the stream closes it

  const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Average);
  if (file.isNull()) return fail(error, path + QStringLiteral(": no audio format TagLib reads"));

  TAudioTags tags;
  const TagLib::Tag* tag = file.tag();
  if (tag && !tag->isEmpty()) {
    tags.HasTags = true;
    tags.Artist = fromTagLib(tag->artist());
    tags.Album = fromTagLib(tag->album());
    tags.Title = fromTagLib(tag->title());
    tags.Genre = fromTagLib(tag->genre());
    tags.Year = tag->year() <= 9999 ? int(tag->year()) : 0;
  }
  // The common tag is not every tag a format has: a WAV file's is its ID3v2
  // tag alone, while many carry RIFF INFO instead. The property map holds
  // those too; it fills in what the common tag left empty. Building it
  // costs, so a common tag that gave every field is enough.
  const bool complete = !tags.Artist.isEmpty() && !tags.Album.isEmpty() && !tags.Title.isEmpty() &&
                        !tags.Genre.isEmpty() && tags.Year != 0;
  const TagLib::PropertyMap properties =
      complete ? TagLib::PropertyMap() : file.file()->properties();
  if (!properties.isEmpty()) {
    const auto property = [&properties](const char* key) {
      const auto it = properties.find(key);
      return it == properties.end() || it->second.isEmpty() ? QString()
                                                            : fromTagLib(it->second.front());
    };
    tags.HasTags = true;
    if (tags.Artist.isEmpty()) tags.Artist = property("ARTIST");
    if (tags.Album.isEmpty()) tags.Album = property("ALBUM");
    if (tags.Title.isEmpty()) tags.Title = property("TITLE");
    if (tags.Genre.isEmpty()) tags.Genre = property("GENRE");
    if (tags.Year == 0) tags.Year = yearOf(property("DATE"));
  }
  if (const TagLib::AudioProperties* audio = file.audioProperties()) {
    tags.DurationSec = std::max(0, toolkit::roundHalfEven(audio->lengthInMilliseconds() / 1000.0));
    tags.SampleRate = std::max(0, audio->sampleRate());
    tags.Bitrate = std::max(0, audio->bitrate());
    tags.Channels = std::max(0, audio->channels());
  }
  // TagLib accepts many a file by its name alone (an MPEG reader finds no
  // frame in garbage and says nothing): without a tag or a stream it is no
  // audio file.
  if (!tags.HasTags && tags.SampleRate == 0)
    return fail(error, path + QStringLiteral(": neither tags nor an audio stream"));
  out = tags;
  return true;
}

}  // namespace

bool readAudioTags(const QString& path, TAudioTags& out, QString* error) {
  out = TAudioTags();
  try {
    return read(path, out, error);
  } catch (const std::exception& e) {
    return fail(error, path + QStringLiteral(": ") + QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return fail(error, path + QStringLiteral(": unreadable"));
  }
}

}  // namespace dizad::shell
