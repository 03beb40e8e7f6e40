// The audio tag module: TagLib's side of shell::readAudioTags, in a library
// of its own that the program loads on first use (shell/audiotagsmodule.h).
// It uses Qt and TagLib only, none of the program's layers, so that nothing
// of them is in the program twice.

#include "shell/audiotagsmodule.h"

#include <unistd.h>

#include <taglib/audioproperties.h>
#include <taglib/fileref.h>
#include <taglib/tag.h>
#include <taglib/tfile.h>
#include <taglib/tfilestream.h>
#include <taglib/tpropertymap.h>
#include <taglib/tstring.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>
#include <utility>

namespace {

using dizad::shell::TAudioTags;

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

// Half-way values to the even neighbour, as the program rounds everywhere.
int roundHalfEven(double value) {
  return int(std::nearbyint(value));
}

bool read(int fd, const char* name, TAudioTags& out, QString* error) {
  TNamedStream stream(fd, name);
  if (!stream.isOpen()) {
    ::close(fd);
    return fail(error, QStringLiteral("cannot be read"));
  }
  // The stream closes the descriptor from here on.

  const TagLib::FileRef file(&stream, true, TagLib::AudioProperties::Average);
  if (file.isNull()) return fail(error, QStringLiteral("no audio format TagLib reads"));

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
    tags.DurationSec = std::max(0, roundHalfEven(audio->lengthInMilliseconds() / 1000.0));
    tags.SampleRate = std::max(0, audio->sampleRate());
    tags.Bitrate = std::max(0, audio->bitrate());
    tags.Channels = std::max(0, audio->channels());
  }
  // TagLib accepts many a file by its name alone (an MPEG reader finds no
  // frame in garbage and says nothing): without a tag or a stream it is no
  // audio file.
  if (!tags.HasTags && tags.SampleRate == 0)
    return fail(error, QStringLiteral("neither tags nor an audio stream"));
  out = tags;
  return true;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) bool dizad_read_audio_stream(int Fd,
                                                                               const char* Name,
                                                                               TAudioTags* Out,
                                                                               QString* Error) {
  static_assert(std::is_same_v<decltype(dizad_read_audio_stream), dizad::shell::TReadAudioStream>);
  *Out = TAudioTags();
  try {
    return read(Fd, Name, *Out, Error);
  } catch (const std::exception& e) {
    return fail(Error, QString::fromLocal8Bit(e.what()));
  } catch (...) {
    return fail(Error, QStringLiteral("unreadable"));
  }
}
