#include "testregistry.h"

#include "shell/volume.h"
#include "toolkit/filename.h"

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace dizad::shell;

namespace {

// st is zero-initialised, so a failed stat yields device 0.
dev_t deviceOf(const QString& path) {
  struct stat st {};
  ::stat(dizad::toolkit::EncodeFileName(path).constData(), &st);
  return st.st_dev;
}

}  // namespace

// Mounted volumes as drives: mount table, drive part, readiness, type, space.
class TestVolume : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void parseDecodesEscapes() {
    // Fields are: id, parent, major:minor, root, mount point, options, optional tags, "-", file
    // system type, source, super options. The escapes \040, \134 and \011 stand for space,
    // backslash and tab, and a line with no " - " separator, like the blank line, yields no entry.
    const QByteArray text =
        "26 1 254:0 / / rw,relatime shared:1 - ext4 /dev/vda rw\n"
        "90 26 8:17 / /media/ann/My\\040Stick rw,nosuid master:3 - vfat /dev/sdb1 rw\n"
        "91 26 0:50 /sub /mnt/back\\134slash\\011tab rw - fuse.sshfs ann@host:/x\\040y rw\n"
        "garbage line without separator\n"
        "\n";
    const std::vector<TMountEntry> t = parseMountInfo(text);
    QCOMPARE(t.size(), size_t(3));
    QCOMPARE(t[0].MountPoint, QStringLiteral("/"));
    QCOMPARE(t[0].FsType, QStringLiteral("ext4"));
    QCOMPARE(t[0].Device, QStringLiteral("/dev/vda"));
    // Options comes from the per-mount field before the separator, not from the trailing super
    // options.
    QCOMPARE(t[0].Options, QStringLiteral("rw,relatime"));
    QCOMPARE(t[1].MountPoint, QStringLiteral("/media/ann/My Stick"));
    QCOMPARE(t[1].Major, 8u);
    QCOMPARE(t[1].Minor, 17u);
    QCOMPARE(t[2].MountPoint, QStringLiteral("/mnt/back\\slash\ttab"));
    QCOMPARE(t[2].Root, QStringLiteral("/sub"));
    QCOMPARE(t[2].Device, QStringLiteral("ann@host:/x y"));
    QCOMPARE(t[2].FsType, QStringLiteral("fuse.sshfs"));
  }

  // Mount points are file names: bytes that are not UTF-8 survive the table.
  void mountPointNotUtf8() {
    const std::vector<TMountEntry> t =
        parseMountInfo("90 26 8:17 / /media/caf\351\\040stick rw - vfat /dev/sdb1 rw\n");
    QCOMPARE(t.size(), size_t(1));
    QCOMPARE(dizad::toolkit::EncodeFileName(t[0].MountPoint), QByteArray("/media/caf\xe9 stick"));
  }

  void realTableHasRoot() {
    const std::vector<TMountEntry> t = *readMountTable();
    bool root = false;
    // The live table must list "/" among its mount points.
    for (const TMountEntry& m : t) root = root || (m.MountPoint == QLatin1String("/"));
    QVERIFY(root);
  }

  void rootIsAReadyDrive() {
    QCOMPARE(DrivePart(QStringLiteral("/")), QStringLiteral("/"));
    QVERIFY(IsVolumeReady(QStringLiteral("/")));
    QVERIFY(!FileSystemName(QStringLiteral("/")).isEmpty());
    const TDriveType type = DriveType(QStringLiteral("/"));
    // The root may be any kind of local or remote drive, but never a missing root, an unknown type
    // or an optical disc.
    QVERIFY(type != TDriveType::Unknown && type != TDriveType::NoRootDir &&
            type != TDriveType::CDRom);
    quint64 total = 0, free = 0;
    QVERIFY(VolumeSpace(QStringLiteral("/"), total, free));
    QVERIFY(total > 0);
    QVERIFY(free <= total);
  }

  void drivePartOfTemporaryFile() {
    QTemporaryDir tmp;
    // The "sub" folder does not exist, so DrivePart must work on the path text instead of
    // requiring every component to be present.
    const QString path = tmp.path() + QStringLiteral("/sub/../file.txt");
    const QString drive = DrivePart(path);
    QVERIFY(!drive.isEmpty());
    // The prefix test adds '/' so that, for example, "/tm" does not count as a prefix of "/tmp".
    QVERIFY(drive == QLatin1String("/") || tmp.path().startsWith(drive + QLatin1Char('/')));
    // The drive part is the volume the file lives on.
    QCOMPARE(deviceOf(drive), deviceOf(tmp.path()));
  }

  void drivePartPicksLongestMountPoint() {
    QString longest;
    for (const TMountEntry& m : *readMountTable())
      if (m.MountPoint.size() > longest.size()) longest = m.MountPoint;
    QVERIFY(!longest.isEmpty());
    QCOMPARE(DrivePart(longest + QStringLiteral("/x/y")), longest);
    QCOMPARE(DrivePart(longest), longest);
    // A sibling whose name merely starts with the mount point's is not inside it.
    QVERIFY(DrivePart(longest + QStringLiteral("zz/a")) != longest);
  }

  void drivePartOfOtherTexts_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("drive");
    // Texts that are not absolute paths or recognised URIs have no drive part.
    QTest::newRow("relative") << QStringLiteral("a/b") << QString();
    QTest::newRow("qdrive") << QStringLiteral("QDrive:\\") << QString();
    QTest::newRow("search") << QStringLiteral("*105*") << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("file uri") << QStringLiteral("file:///") << QStringLiteral("/");
    // A URI whose device is not mounted gives scheme and host followed by "/"; a bare host also
    // gains that trailing "/".
    QTest::newRow("unmounted device") << QStringLiteral("mtp://Phone_X_123/Internal storage/DCIM")
                                      << QStringLiteral("mtp://Phone_X_123/");
    QTest::newRow("bare host") << QStringLiteral("sftp://host") << QStringLiteral("sftp://host/");
  }
  void drivePartOfOtherTexts() {
    QFETCH(QString, path);
    QFETCH(QString, drive);
    QCOMPARE(DrivePart(path), drive);
  }

  void missingRootIsNotReady() {
    const QString none = QStringLiteral("/no/such/volume");
    QVERIFY(!IsVolumeReady(none));
    QVERIFY(!IsVolumeReady(QString()));
    QCOMPARE(DriveType(none), TDriveType::NoRootDir);
    // Sentinel values show that a failed query leaves both outputs untouched.
    quint64 total = 11, free = 12;
    QVERIFY(!VolumeSpace(none, total, free));
    QCOMPARE(total, quint64(11));
    QCOMPARE(free, quint64(12));
  }

  // A folder whose name is not UTF-8 is a place on its volume like any other,
  // given as a path or as a file:// URI with the bytes escaped.
  void pathNotUtf8_data() {
    QTest::addColumn<bool>("asUri");
    QTest::newRow("path") << false;
    QTest::newRow("file uri") << true;
  }
  void pathNotUtf8() {
    QFETCH(bool, asUri);
    QTemporaryDir tmp;
    const QByteArray bytes = dizad::toolkit::EncodeFileName(tmp.path()) + "/caf\xe9";
    QCOMPARE(::mkdir(bytes.constData(), 0755), 0);
    // Percent-escaping %E9 carries the same single byte that the raw path holds.
    const QString path = asUri ? QStringLiteral("file://") + tmp.path() + QStringLiteral("/caf%E9")
                               : dizad::toolkit::DecodeFileName(bytes);
    QVERIFY(IsVolumeReady(path));
    QVERIFY(DriveType(path) != TDriveType::NoRootDir);
    quint64 total = 0, free = 0;
    QVERIFY(VolumeSpace(path, total, free));
    QVERIFY(total > 0);
    // The non-UTF-8 folder must map to the same volume as its parent temporary folder.
    QCOMPARE(DrivePart(path), DrivePart(tmp.path()));
    ::rmdir(bytes.constData());
  }

  void mountTypes_data() {
    QTest::addColumn<QString>("fs");
    QTest::addColumn<int>("type");
    QTest::newRow("iso") << QStringLiteral("iso9660") << int(TDriveType::CDRom);
    QTest::newRow("udf") << QStringLiteral("udf") << int(TDriveType::CDRom);
    QTest::newRow("nfs4") << QStringLiteral("nfs4") << int(TDriveType::Remote);
    QTest::newRow("cifs") << QStringLiteral("cifs") << int(TDriveType::Remote);
    QTest::newRow("sshfs") << QStringLiteral("fuse.sshfs") << int(TDriveType::Remote);
    QTest::newRow("tmpfs") << QStringLiteral("tmpfs") << int(TDriveType::RamDisk);
    QTest::newRow("ramfs") << QStringLiteral("ramfs") << int(TDriveType::RamDisk);
    QTest::newRow("ext4 without device") << QStringLiteral("ext4") << int(TDriveType::Fixed);
  }
  void mountTypes() {
    QFETCH(QString, fs);
    QFETCH(int, type);
    // Device is left empty, so the type is decided only by the file system name; ext4 then counts
    // as Fixed.
    TMountEntry m;
    m.MountPoint = QStringLiteral("/mnt/x");
    m.FsType = fs;
    QCOMPARE(int(driveTypeOfMount(m)), type);
  }

  void tmpfsMountIsRamDisk() {
    for (const TMountEntry& m : *readMountTable()) {
      if (m.FsType != QLatin1String("tmpfs") || !QFile::exists(m.MountPoint)) continue;
      // The test skips any tmpfs whose mount point lies under a later, longer mount, because
      // queries would then report that other volume.
      if (DrivePart(m.MountPoint) != m.MountPoint) continue;  // mounted over
      QCOMPARE(DriveType(m.MountPoint), TDriveType::RamDisk);
      QCOMPARE(FileSystemName(m.MountPoint), QStringLiteral("tmpfs"));
      return;
    }
    // When no usable tmpfs mount exists, the test is skipped instead of failing.
    QSKIP("no tmpfs mount on this machine");
  }
};

DIZAD_TEST(TestVolume)
#include "tst_volume.moc"
