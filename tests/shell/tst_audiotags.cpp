#include "testregistry.h"

#include "shell/audiotags.h"
#include "toolkit/filename.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <taglib/flacfile.h>
#include <taglib/id3v2tag.h>
#include <taglib/infotag.h>
#include <taglib/wavfile.h>
#include <taglib/xiphcomment.h>

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>
#include <cmath>
#include <thread>

using dizad::shell::readAudioTags;
using dizad::shell::TAudioTags;
using dizad::toolkit::EncodeFileName;
using namespace Qt::StringLiterals;

namespace {

// Appends the low size bytes of value, least significant first, as RIFF stores integers; e.g.
// 32036 with size 4 gives 0x24 0x7D 0x00 0x00.
void appendLe(QByteArray& b, quint32 value, int size) {
  for (int i = 0; i < size; ++i) b.append(char((value >> (8 * i)) & 0xFF));
}

// A 16-bit PCM WAV file holding a quiet tone.
QByteArray wavFile(int sampleRate, int channels, double seconds) {
  // Frames are rounded from rate times seconds; e.g. 8000 Hz for 2.0 s gives 16000 frames, and
  // mono at two bytes per sample gives a dataSize of 32000.
  const quint32 frames = quint32(std::lround(sampleRate * seconds));
  const quint32 dataSize = frames * quint32(channels) * 2;
  QByteArray b("RIFF");
  // The RIFF size counts what follows this field: 4 bytes of WAVE, 8 of fmt header, 16 of fmt body
  // and 8 of data header make the 36.
  appendLe(b, 36 + dataSize, 4);
  b += "WAVEfmt ";
  appendLe(b, 16, 4);
  appendLe(b, 1, 2);  // PCM
  appendLe(b, quint32(channels), 2);
  appendLe(b, quint32(sampleRate), 4);
  // Byte rate and block align follow from two bytes per sample per channel; e.g. 11025 Hz stereo
  // gives 44100 bytes per second and 4 bytes per frame.
  appendLe(b, quint32(sampleRate * channels * 2), 4);
  appendLe(b, quint32(channels * 2), 2);
  appendLe(b, 16, 2);
  b += "data";
  appendLe(b, dataSize, 4);
  for (quint32 i = 0; i < frames; ++i) {
    // A sine of amplitude 1000 keeps the samples small, and every channel of a frame gets the same
    // value.
    const auto sample = qint16(1000 * std::sin(i * 0.05));
    for (int c = 0; c < channels; ++c) appendLe(b, quint16(sample), 2);
  }
  return b;
}

// A FLAC file of metadata alone: the stream information block, which is
// where the length and format come from.
QByteArray flacFile(int sampleRate, int channels, quint64 totalSamples) {
  QByteArray b("fLaC");
  b.append(char(0x80));  // last metadata block, STREAMINFO
  // The length 34 is the STREAMINFO body: 2 and 2 bytes of block sizes, 6 of frame sizes, 8 packed
  // bytes and 16 checksum bytes.
  b.append(char(0)).append(char(0)).append(char(34));
  b.append(char(0x10)).append(char(0x00));  // minimum block size 4096
  b.append(char(0x10)).append(char(0x00));  // maximum block size 4096
  b.append(QByteArray(6, '\0'));            // frame sizes unknown
  // STREAMINFO packs 20 bits of sample rate, 3 of channels minus one, 5 of bits per sample minus
  // one and 36 of total samples into 64 big-endian bits, so totalSamples must fit in 36 bits.
  const quint64 packed = (quint64(sampleRate) << 44) | (quint64(channels - 1) << 41) |
                         (quint64(16 - 1) << 36) | totalSamples;
  char bytes[8];
  qToBigEndian(packed, bytes);
  b.append(bytes, 8);
  b.append(QByteArray(16, '\0'));  // no MD5
  return b;
}

// TagLib's const char* constructor defaults to Latin-1, so the non-ASCII literals are passed as
// UTF-8 explicitly.
TagLib::String utf8(const char* text) {
  return TagLib::String(text, TagLib::String::UTF8);
}

// By the name's bytes: QFile cannot spell a name that is no UTF-8.
bool writeFile(const QByteArray& path, const QByteArray& bytes) {
  // The path goes to the kernel as raw bytes. O_TRUNC makes a rewrite replace earlier content, and
  // the 0644 mode is still reduced by the umask.
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A short write counts as failure, and the close result must succeed as well.
  const bool ok = ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
  return ::close(fd) == 0 && ok;
}

// Writes the fixture of the given kind to path.
bool makeFixture(const QString& kind, const QByteArray& path) {
  // Tagged kinds first write a bare WAV or FLAC, then reopen it through TagLib, set the tag and
  // save; any failing step returns false.
  if (kind == u"wav id3v2") {
    if (!writeFile(path, wavFile(8000, 1, 2.0))) return false;
    TagLib::RIFF::WAV::File file(path.constData());
    if (!file.isValid()) return false;
    TagLib::ID3v2::Tag* tag = file.ID3v2Tag();
    tag->setArtist(utf8("Die Ärzte & Søren"));
    tag->setAlbum(utf8("Живые записи"));
    tag->setTitle(utf8("Ton 🎵"));
    tag->setGenre(utf8("Ambient"));
    tag->setYear(1999);
    return file.save();
  }
  if (kind == u"wav riff info") {
    if (!writeFile(path, wavFile(11025, 2, 3.0))) return false;
    TagLib::RIFF::WAV::File file(path.constData());
    if (!file.isValid()) return false;
    TagLib::RIFF::Info::Tag* tag = file.InfoTag();
    // Only artist, title and year are set here, so the expected row leaves album and genre empty.
    tag->setArtist("Field Recorder");
    tag->setTitle("Rain");
    tag->setYear(2004);
    return file.save();
  }
  if (kind == u"wav untagged") return writeFile(path, wavFile(22050, 2, 3.0));
  if (kind == u"flac vorbis comment") {
    // 44100 * 95 / 10 = 418950 samples, which is 9.5 seconds at 44100 Hz.
    if (!writeFile(path, flacFile(44100, 2, 44100ull * 95 / 10))) return false;
    TagLib::FLAC::File file(path.constData());
    if (!file.isValid()) return false;
    // Passing true makes TagLib create the Vorbis comment, which the bare file lacks.
    TagLib::Ogg::XiphComment* tag = file.xiphComment(true);
    tag->setArtist(utf8("Ensemble Ωmega"));
    tag->setAlbum(utf8("Live"));
    tag->setGenre(utf8("Jazz"));
    tag->setYear(2021);
    return file.save();
  }
  // The failing kinds are repeated text, nothing at all, text under a .wav name, and a WAV cut to
  // 30 of its 44 header bytes.
  if (kind == u"garbage mp3")
    return writeFile(path, QByteArray("not audio at all, only words\n").repeated(200));
  if (kind == u"empty mp3") return writeFile(path, QByteArray());
  if (kind == u"text as wav") return writeFile(path, QByteArray("RIFF? no.\n").repeated(10));
  if (kind == u"cut wav header") return writeFile(path, wavFile(8000, 1, 1.0).left(30));
  // "missing" writes nothing, so the path stays absent, while "folder" and "fifo" put non-regular
  // files under the name.
  if (kind == u"missing") return true;
  if (kind == u"folder") return ::mkdir(path.constData(), 0755) == 0;
  if (kind == u"fifo") return ::mkfifo(path.constData(), 0644) == 0;
  return false;
}

}  // namespace

// Audio tags and stream properties read through TagLib, from small files made
// here: tagged and untagged WAV, a FLAC file, and files that are no audio.
class TestAudioTags : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;
  // Counter for newPath, incremented before use, so the folders are a1, a2 and so on.
  int FCount = 0;

  QByteArray newPath(const QByteArray& name) {
    // EncodeFileName gives the folder as file-system bytes, so raw name bytes that are not UTF-8
    // can be appended.
    const QByteArray folder = EncodeFileName(FDir.path()) + "/a" + QByteArray::number(++FCount);
    ::mkdir(folder.constData(), 0755);
    return folder + '/' + name;
  }

 private Q_SLOTS:
  // Each row gives a fixture kind, the raw file name, whether the read and tag lookup succeed,
  // four text fields, the year and four properties. A bitrate of -1 skips that check.
  void readsTagsAndProperties_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("hasTags");
    QTest::addColumn<QStringList>("fields");  // artist, album, title, genre
    QTest::addColumn<int>("year");
    QTest::addColumn<QList<int>>("properties");  // seconds, rate, channels, kbit/s
    const QStringList none{QString(), QString(), QString(), QString()};
    QTest::newRow("WAV with ID3v2")
        << u"wav id3v2"_s << QByteArray("tone.wav") << true << true
        << QStringList{u"Die Ärzte & Søren"_s, u"Живые записи"_s, u"Ton 🎵"_s, u"Ambient"_s} << 1999
        << QList<int>{2, 8000, 1, 128};
    // Bitrates follow rate × channels × 16 bits: 8000 × 1 × 16 = 128 kbit/s, 11025 × 2 × 16 =
    // 352.8 rounded to 353, and 22050 × 2 × 16 = 705.6 rounded to 706.
    QTest::newRow("WAV with RIFF INFO")
        << u"wav riff info"_s << QByteArray("rain.wav") << true << true
        << QStringList{u"Field Recorder"_s, QString(), u"Rain"_s, QString()} << 2004
        << QList<int>{3, 11025, 2, 353};
    QTest::newRow("WAV without tags") << u"wav untagged"_s << QByteArray("plain.wav") << true
                                      << false << none << 0 << QList<int>{3, 22050, 2, 706};
    QTest::newRow("FLAC with a Vorbis comment")
        << u"flac vorbis comment"_s << QByteArray("live.flac") << true << true
        << QStringList{u"Ensemble Ωmega"_s, u"Live"_s, QString(), u"Jazz"_s} << 2021
        << QList<int>{10, 44100, 2, -1};  // 9.5 s: halves round to even
    // The same WAV bytes under an unrelated extension must still read successfully.
    QTest::newRow("WAV named .dat") << u"wav untagged"_s << QByteArray("recording.dat") << true
                                    << false << none << 0 << QList<int>{3, 22050, 2, 706};
    // Bytes 0xE9 and 0xFF are not valid UTF-8, so the path must go through DecodeFileName and back
    // to reach the file.
    QTest::newRow("name that is no UTF-8")
        << u"wav id3v2"_s << QByteArray("caf\xe9 \xff.wav") << true << true
        << QStringList{u"Die Ärzte & Søren"_s, u"Живые записи"_s, u"Ton 🎵"_s, u"Ambient"_s} << 1999
        << QList<int>{2, 8000, 1, 128};
    // Failing rows expect every field empty and every property zero.
    const QList<int> zero{0, 0, 0, 0};
    QTest::newRow("garbage .mp3") << u"garbage mp3"_s << QByteArray("noise.mp3") << false << false
                                  << none << 0 << zero;
    QTest::newRow("empty .mp3") << u"empty mp3"_s << QByteArray("empty.mp3") << false << false
                                << none << 0 << zero;
    QTest::newRow("text as .wav") << u"text as wav"_s << QByteArray("text.wav") << false << false
                                  << none << 0 << zero;
    QTest::newRow("WAV cut inside its header")
        << u"cut wav header"_s << QByteArray("cut.wav") << false << false << none << 0 << zero;
    QTest::newRow("missing") << u"missing"_s << QByteArray("gone.mp3") << false << false << none
                             << 0 << zero;
    QTest::newRow("folder") << u"folder"_s << QByteArray("album.mp3") << false << false << none << 0
                            << zero;
    QTest::newRow("FIFO") << u"fifo"_s << QByteArray("pipe.mp3") << false << false << none << 0
                          << zero;
  }
  void readsTagsAndProperties() {
    QFETCH(QString, kind);
    QFETCH(QByteArray, name);
    QFETCH(bool, ok);
    QFETCH(bool, hasTags);
    QFETCH(QStringList, fields);
    QFETCH(int, year);
    QFETCH(QList<int>, properties);
    const QByteArray path = newPath(name);
    // QTemporaryDir cannot spell every name to remove it.
    const auto remove = qScopeGuard([&path] { ::unlink(path.constData()); });
    QVERIFY(makeFixture(kind, path));

    TAudioTags tags;
    // Stale Artist and DurationSec values show that readAudioTags resets the struct, even when it
    // fails.
    tags.Artist = u"stale"_s;
    tags.DurationSec = 99;
    QString error;
    QCOMPARE(readAudioTags(dizad::toolkit::DecodeFileName(path), tags, &error), ok);
    // An error text is expected exactly when the read fails, and then it must contain the decoded
    // file name.
    QCOMPARE(error.isEmpty(), ok);
    if (!ok) QVERIFY2(error.contains(dizad::toolkit::DecodeFileName(name)), qPrintable(error));
    QCOMPARE(tags.HasTags, hasTags);
    QCOMPARE((QStringList{tags.Artist, tags.Album, tags.Title, tags.Genre}), fields);
    QCOMPARE(tags.Year, year);
    QCOMPARE(tags.DurationSec, properties.at(0));
    QCOMPARE(tags.SampleRate, properties.at(1));
    QCOMPARE(tags.Channels, properties.at(2));
    if (properties.at(3) >= 0) QCOMPARE(tags.Bitrate, properties.at(3));
  }

  void fileUriAndWorkerThread() {
    const QByteArray path = newPath("uri.wav");
    QVERIFY(makeFixture(u"wav riff info"_s, path));
    const QString uri = u"file://"_s + dizad::toolkit::DecodeFileName(path);
    TAudioTags tags;
    bool ok = false;
    // The thread is joined before any check, so ok and tags are written only by the worker while
    // it runs.
    std::thread worker([&] { ok = readAudioTags(uri, tags); });
    worker.join();
    QVERIFY(ok);
    QCOMPARE(tags.Title, u"Rain"_s);
    QCOMPARE(tags.DurationSec, 3);

    // A relative name fails; the struct reused from the successful read must then have HasTags
    // false and Title empty.
    QVERIFY(!readAudioTags(u"relative/song.mp3"_s, tags));
    QVERIFY(!tags.HasTags && tags.Title.isEmpty());
  }
};

DIZAD_TEST(TestAudioTags)
#include "tst_audiotags.moc"
