#pragma once
// Tags and stream properties of audio files (artist, album, title, genre,
// year; duration, sample rate, bit rate, channels), read through TagLib for
// every format it knows: MP3, FLAC, Ogg, Opus, WAV, AIFF, MP4/M4A, APE,
// WavPack and more. The format comes from the file name's extension and, when
// that names none TagLib knows, from the content.
//
// Any thread; nothing is shared between calls. Never throws.

#include <QString>

namespace dizad::shell {

struct TAudioTags {
  QString Artist;
  QString Album;
  QString Title;
  QString Genre;
  int Year = 0;
  int DurationSec = 0;  // rounded to the nearest second
  int SampleRate = 0;   // Hz
  int Bitrate = 0;      // kbit/s
  int Channels = 0;
  bool HasTags = false;  // the file holds a tag with at least one field set
};

// Reads the tags and properties of the file at path (a plain path or a
// "file://" URI; names with bytes that are no UTF-8 work). True when the file
// is audio TagLib can read: out then holds what it has (a file without tags
// gives HasTags false and empty fields, and its properties all the same).
// False, with out reset and error (when given) saying why, for a file that
// is missing, no regular file, unreadable, or holds neither a tag nor an
// audio stream TagLib recognises.
bool readAudioTags(const QString& path, TAudioTags& out, QString* error = nullptr);

}  // namespace dizad::shell
