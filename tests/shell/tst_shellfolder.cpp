#include "testregistry.h"

#include "asnobody.h"

#include "brokenlocation.h"
#include "shell/shellaccess.h"
#include "toolkit/filename.h"
#include "toolkit/memo.h"
#include "toolkit/sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace dizad::shell;

namespace {

const QByteArray BadName("caf\xe9 menu.txt");  // Latin-1 bytes: not valid UTF-8

// QFile's WriteOnly mode creates the file or empties an existing one; the path goes into the
// failure message.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
  f.write(bytes);
}

// A set, so order is ignored and duplicates collapse; enumerationFlags also compares counts so
// that a duplicate still fails.
QSet<QString> names(const std::vector<TItemIdList>& entries) {
  QSet<QString> out;
  for (const TItemIdList& e : entries) out << e->Name;
  return out;
}

// Returns the first entry with exactly this Name, or null; callers QVERIFY the result wherever a
// missing entry would matter.
TItemIdList find(const std::vector<TItemIdList>& entries, const QString& name) {
  for (const TItemIdList& e : entries)
    if (e->Name == name) return e;
  return nullptr;
}

using dizad::test::TAsNobody;

}  // namespace

// Binding local folders and listing their entries with the callers' flags.
class TestShellFolder : public QObject {
  Q_OBJECT

  QTemporaryDir FDir;
  // The temporary folder's path, without a trailing slash; the expected display paths are built
  // from it.
  QString FPath;
  // Bound once in initTestCase and shared by the tests that use FAll.
  TShellFolderPtr FFolder;
  // The listing of folders, non-folders and hidden entries, taken once before any test changes the
  // folder.
  std::vector<TItemIdList> FAll;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(FDir.isValid());
    FPath = FDir.path();
    QDir d(FPath);
    d.mkdir(QStringLiteral("sub"));
    d.mkdir(QStringLiteral(".dotdir"));
    writeFile(FPath + QStringLiteral("/a.txt"), "hello");
    writeFile(FPath + QStringLiteral("/README"), "read me");
    writeFile(FPath + QStringLiteral("/photo.JPG"), "not really a picture");
    writeFile(FPath + QStringLiteral("/SETUP.EXE"), "MZ");
    writeFile(FPath + QStringLiteral("/archive.tar.gz"), "");
    writeFile(FPath + QStringLiteral("/.bashrc"), "");
    writeFile(FPath + QStringLiteral("/listed.txt"), "");
    // listed.txt exists and so counts as hidden; sub-not-there names no entry and adds nothing to
    // the listing.
    writeFile(FPath + QStringLiteral("/.hidden"), "listed.txt\nsub-not-there\n");
    // A symbolic link to a folder, which lists and types as a folder.
    QVERIFY(QFile::link(FPath + QStringLiteral("/sub"), FPath + QStringLiteral("/link-to-sub")));
    // A relative target that does not resolve, so the link is broken and lists as a non-folder.
    QVERIFY(QFile::link(QStringLiteral("nowhere/at/all"), FPath + QStringLiteral("/broken")));
    // The name is joined from raw bytes and created with open(), so the invalid byte reaches the
    // file system unchanged.
    const QByteArray bad = dizad::toolkit::EncodeFileName(FPath) + '/' + BadName;
    const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    QVERIFY(fd >= 0);
    // These five bytes are read back, and their size checked, in nameThatIsNotUtf8.
    QCOMPARE(::write(fd, "bytes", 5), 5);
    ::close(fd);

    TItemIdList self;
    QVERIFY(ShellFolderFromPath(nullptr, FPath, self, FFolder));
    FAll = FFolder->EnumAll(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN);
  }

  void cleanupTestCase() {
    // QDir cannot remove a name that is not UTF-8.
    const QByteArray bad = dizad::toolkit::EncodeFileName(FPath) + '/' + BadName;
    ::unlink(bad.constData());
  }

  // Each row lists exactly the names the flags must yield. The broken link counts among files and
  // link-to-sub among folders. Hidden files are the dot names plus the name listed in .hidden.
  void enumerationFlags_data() {
    QTest::addColumn<quint32>("flags");
    QTest::addColumn<QStringList>("expected");
    const QStringList folders{QStringLiteral("sub"), QStringLiteral("link-to-sub")};
    const QStringList files{QStringLiteral("a.txt"),
                            QStringLiteral("README"),
                            QStringLiteral("photo.JPG"),
                            QStringLiteral("SETUP.EXE"),
                            QStringLiteral("archive.tar.gz"),
                            QStringLiteral("broken"),
                            dizad::toolkit::DecodeFileName(BadName)};
    const QStringList hiddenFiles{QStringLiteral(".bashrc"), QStringLiteral("listed.txt"),
                                  QStringLiteral(".hidden")};
    QTest::newRow("folders") << SHCONTF_FOLDERS << folders;
    // With both hidden flags, .dotdir joins the folders.
    QTest::newRow("folders+hidden")
        << (SHCONTF_FOLDERS | SHCONTF_INCLUDEHIDDEN | SHCONTF_INCLUDESUPERHIDDEN)
        << folders + QStringList{QStringLiteral(".dotdir")};
    QTest::newRow("files") << SHCONTF_NONFOLDERS << files;
    QTest::newRow("files+hidden") << (SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN)
                                  << files + hiddenFiles;
    // SHCONTF_STORAGE adds nothing to folders plus files in this folder.
    QTest::newRow("both+storage") << (SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_STORAGE)
                                  << folders + files;
    // Neither SHCONTF_FOLDERS nor SHCONTF_NONFOLDERS is set, so nothing is listed.
    QTest::newRow("neither") << SHCONTF_INCLUDEHIDDEN << QStringList();
  }
  void enumerationFlags() {
    QFETCH(quint32, flags);
    QFETCH(QStringList, expected);
    const auto entries = FFolder->EnumAll(flags);
    QCOMPARE(names(entries), QSet<QString>(expected.begin(), expected.end()));
    // The set comparison ignores order; the count catches an entry listed twice.
    QCOMPARE(int(entries.size()), int(expected.size()));
  }

  // Type token, description id and attributes, all from the listing.
  void typeTokens_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("token");
    QTest::addColumn<quint32>("description");
    QTest::addColumn<quint32>("attributes");
    QTest::newRow("README") << "README"
                            << "*File" << 2u << SFGAO_STREAM;
    QTest::newRow("photo.JPG") << "photo.JPG"
                               << ".JPG" << 2u << SFGAO_STREAM;
    QTest::newRow("SETUP.EXE") << "SETUP.EXE"
                               << ".EXE" << 2u << SFGAO_STREAM;
    QTest::newRow("archive") << "archive.tar.gz"
                             << ".gz" << 2u << SFGAO_STREAM;
    QTest::newRow("dot file") << ".bashrc"
                              << "*File" << 2u << (SFGAO_STREAM | SFGAO_HIDDEN);
    QTest::newRow("listed in .hidden") << "listed.txt"
                                       << ".txt" << 2u << (SFGAO_STREAM | SFGAO_HIDDEN);
    QTest::newRow("folder") << "sub"
                            << "*Folder" << 3u << SFGAO_FOLDER;
    QTest::newRow("link to folder") << "link-to-sub"
                                    << "*Folder" << 3u << (SFGAO_FOLDER | SFGAO_LINK);
    QTest::newRow("broken link") << "broken"
                                 << "*File" << 2u << (SFGAO_STREAM | SFGAO_LINK);
  }
  void typeTokens() {
    QFETCH(QString, name);
    QFETCH(QString, token);
    QFETCH(quint32, description);
    QFETCH(quint32, attributes);
    const TItemIdList e = find(FAll, name);
    QVERIFY(e);
    QCOMPARE(ShellItemType(FFolder, e), token);
    quint32 id = 0;
    QVERIFY(ShellDescriptionID(FFolder, e, id));
    QCOMPARE(id, description);
    // Every entry here also carries SFGAO_FILESYSTEM, checked together with the row's bits.
    QVERIFY(ShellHasAttributes(attributes | SFGAO_FILESYSTEM, FFolder, e));
    // The bits among these four that the row does not expect; for "sub", STREAM, HIDDEN and LINK
    // must each be false on its own.
    const quint32 other = (SFGAO_FOLDER | SFGAO_STREAM | SFGAO_HIDDEN | SFGAO_LINK) & ~attributes;
    // Walks all 32 bits; the loop ends when the shift pushes the bit out and it becomes 0.
    for (quint32 bit = 1; bit; bit <<= 1)
      if (other & bit) QVERIFY2(!ShellHasAttributes(bit, FFolder, e), qPrintable(name));
  }

  // For a null entry the type falls back to "*File", the display name is empty, and find data and
  // description both fail. A null folder with a real entry also has no attributes.
  void missingEntryGivesNeutralResults() {
    QCOMPARE(ShellItemType(FFolder, nullptr), QStringLiteral("*File"));
    QCOMPARE(ShellDisplayName(FFolder, nullptr, true, true), QString());
    TFindData data;
    QVERIFY(!ShellFindData(FFolder, nullptr, data));
    quint32 id = 0;
    QVERIFY(!ShellDescriptionID(FFolder, nullptr, id));
    QVERIFY(!ShellHasAttributes(SFGAO_STREAM, nullptr, find(FAll, QStringLiteral("a.txt"))));
  }

  void findData() {
    TFindData data;
    QVERIFY(ShellFindData(FFolder, find(FAll, QStringLiteral("a.txt")), data));
    QCOMPARE(data.FileName, QStringLiteral("a.txt"));
    // Five bytes: "hello".
    QCOMPARE(data.Size, qint64(5));
    const QFileInfo info(FPath + QStringLiteral("/a.txt"));
    QCOMPARE(data.LastWriteTime, info.lastModified().toMSecsSinceEpoch());
    // Creation time must be set and at most one second after the last write.
    QVERIFY(data.CreationTime > 0 && data.CreationTime <= data.LastWriteTime + 1000);
    QCOMPARE(data.Attributes & (FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE |
                                FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_DIRECTORY),
             0u);

    QVERIFY(ShellFindData(FFolder, find(FAll, QStringLiteral("listed.txt")), data));
    QVERIFY(data.Attributes & FILE_ATTRIBUTE_HIDDEN);
    // Through the link, the folder's data shows: it is a directory, with size reported as 0.
    QVERIFY(ShellFindData(FFolder, find(FAll, QStringLiteral("link-to-sub")), data));
    QVERIFY(data.Attributes & FILE_ATTRIBUTE_DIRECTORY);
    QCOMPARE(data.Size, qint64(0));
  }

  // A broken link is listed with the link's own data (its size is the target's length).
  void brokenLinkHasLinkData() {
    TFindData data;
    QVERIFY(ShellFindData(FFolder, find(FAll, QStringLiteral("broken")), data));
    // Unlike link-to-sub, the link itself is described, so the size is the 14 characters of its
    // target text.
    QCOMPARE(data.Size, qint64(strlen("nowhere/at/all")));
  }

  void readOnlyWhenNotWritable() {
    const QString path = FPath + QStringLiteral("/locked.txt");
    writeFile(path, "x");
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // The file was made after FAll was taken, so its entry comes from its path through localEntry.
    const TItemIdList e = localEntry(path);
    QVERIFY(e);
    // The super-user may write anything, as access(W_OK) says.
    QCOMPARE(e->ReadOnly, ::access(dizad::toolkit::EncodeFileName(path).constData(), W_OK) != 0);
    QVERIFY(!find(FAll, QStringLiteral("a.txt"))->ReadOnly);
    // Write permission comes back before removal, and the file is removed so later tests see FPath
    // unchanged.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(path);
  }

  void displayNames() {
    const TItemIdList e = find(FAll, QStringLiteral("photo.JPG"));
    // Only false, false gives the bare name; each other combination gives the full path.
    QCOMPARE(ShellDisplayName(FFolder, e, false, false), QStringLiteral("photo.JPG"));
    const QString full = FPath + QStringLiteral("/photo.JPG");
    QCOMPARE(ShellDisplayName(FFolder, e, true, false), full);
    QCOMPARE(ShellDisplayName(FFolder, e, true, true), full);
    QCOMPARE(ShellDisplayName(FFolder, e, false, true), full);
  }

  // A name that is not UTF-8 is listed, shown readably, and its path opens again.
  void nameThatIsNotUtf8() {
    // Found by its decoded name; encoding that Name again yields the original bytes.
    const TItemIdList e = find(FAll, dizad::toolkit::DecodeFileName(BadName));
    QVERIFY(e);
    QCOMPARE(dizad::toolkit::EncodeFileName(e->Name), BadName);
    const QString path = ShellDisplayName(FFolder, e, true, false);
    QFile f;
    // The full display path, encoded, must open the same file and read its five bytes.
    const int fd = ::open(dizad::toolkit::EncodeFileName(path).constData(), O_RDONLY | O_CLOEXEC);
    QVERIFY(fd >= 0);
    QVERIFY(f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle));
    QCOMPARE(f.readAll(), QByteArray("bytes"));
    const QString shown = ShellDisplayName(FFolder, e, false, false);
    // The invalid byte shows as U+FFFD; only the start of the shown name is checked.
    QVERIFY(shown.startsWith(QStringLiteral("caf\uFFFD menu.txt")));
    // The type token comes from the decoded name, so the bad byte does not hide the extension.
    QCOMPARE(ShellItemType(FFolder, e), QStringLiteral(".txt"));
    TFindData data;
    QVERIFY(ShellFindData(FFolder, e, data));
    QCOMPARE(data.Size, qint64(5));
  }

  // Valid multi-byte and four-byte UTF-8, and four invalid forms: a lone Latin-1 byte, stray
  // continuation bytes, an encoded surrogate, and a sequence cut off at the end. Each must come
  // back byte for byte.
  void fileNameRoundTrip_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("ascii") << QByteArray("plain.txt");
    QTest::newRow("utf-8") << QByteArray("\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd1\x96\xd1\x82.txt");
    QTest::newRow("emoji") << QByteArray("\xf0\x9f\x92\xa9.png");
    QTest::newRow("latin-1") << BadName;
    QTest::newRow("lone continuation") << QByteArray(
        "a\x80\xbf"
        "b");
    QTest::newRow("encoded surrogate") << QByteArray("\xed\xb2\x80x");
    QTest::newRow("truncated") << QByteArray("ab\xe2\x82");
  }
  void fileNameRoundTrip() {
    QFETCH(QByteArray, bytes);
    QCOMPARE(dizad::toolkit::EncodeFileName(dizad::toolkit::DecodeFileName(bytes)), bytes);
  }

  // Each path is relative to FPath; bound says whether ShellFolderFromPath must succeed.
  void binding_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("bound");
    QTest::newRow("folder") << QString() << true;
    QTest::newRow("trailing slash") << QStringLiteral("/") << true;
    QTest::newRow("file uri") << QStringLiteral("file://") << true;
    QTest::newRow("a file") << QStringLiteral("/a.txt") << false;
    QTest::newRow("missing") << QStringLiteral("/no-such-folder") << false;
    QTest::newRow("relative") << QStringLiteral("relative/folder") << false;
    QTest::newRow("empty") << QStringLiteral("") << false;
    // CSIDL_DRIVES binds wherever it appears in the string, but the match is case-sensitive.
    QTest::newRow("computer") << QStringLiteral(">CSIDL_DRIVES") << true;
    QTest::newRow("computer anywhere") << QStringLiteral("xx CSIDL_DRIVES yy") << true;
    QTest::newRow("computer lower case") << QStringLiteral(">csidl_drives") << false;
  }
  void binding() {
    QFETCH(QString, path);
    QFETCH(bool, bound);
    QString full = path;
    if (path.isEmpty())
      full = FPath;
    else if (path.startsWith(QLatin1Char('/')))
      full = FPath + path;
    else if (path == QLatin1String("file://"))
      full = path + FPath;
    // "folder" and "empty" both start empty and would both become FPath; only the data tag can
    // tell them apart.
    if (QTest::currentDataTag() == QByteArray("empty")) full.clear();
    TItemIdList pidl;
    TShellFolderPtr folder;
    QCOMPARE(ShellFolderFromPath(nullptr, full, pidl, folder), bound);
    QCOMPARE(bool(folder), bound);
    QCOMPARE(bool(pidl), bound);
    // A local binding of any accepted form shows FPath, without a trailing slash or scheme, and
    // lists the same names as FAll.
    if (bound && !full.contains(QLatin1String("CSIDL_DRIVES"))) {
      QCOMPARE(folder->Kind(), TShellFolder::TKind::Local);
      QCOMPARE(ShellItemType(nullptr, pidl), QStringLiteral("*Folder"));
      QCOMPARE(ShellDisplayName(nullptr, pidl, true, false), FPath);
      QCOMPARE(names(folder->EnumAll(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS | SHCONTF_INCLUDEHIDDEN)),
               names(FAll));
    }
  }

  // Folders and files are listed in two passes; the second must see changes made between them.
  void secondListingSeesChanges() {
    QTemporaryDir dir;
    writeFile(dir.path() + QStringLiteral("/one.txt"), "1");
    TItemIdList self;
    TShellFolderPtr folder;
    QVERIFY(ShellFolderFromPath(nullptr, dir.path(), self, folder));
    // The same folder object is listed again after each change, so no earlier listing may be
    // served.
    QCOMPARE(names(folder->EnumAll(SHCONTF_NONFOLDERS)), QSet<QString>{QStringLiteral("one.txt")});
    writeFile(dir.path() + QStringLiteral("/two.txt"), "2");
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/one.txt")));
    QCOMPARE(names(folder->EnumAll(SHCONTF_NONFOLDERS)), QSet<QString>{QStringLiteral("two.txt")});
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("three")));
    QCOMPARE(names(folder->EnumAll(SHCONTF_FOLDERS)), QSet<QString>{QStringLiteral("three")});
  }

  // Folders are read in stretches of names, large ones stat'ed on two
  // threads while the reading goes on: every entry exactly once, with its
  // own data, in the order the directory gives them.
  void foldersOfEverySize_data() {
    QTest::addColumn<int>("count");
    // The counts include an empty folder and values at and on either side of 1024 and 2048.
    for (const int count : {0, 1, 1023, 1024, 1025, 2047, 2048, 5000})
      QTest::addRow("%d", count) << count;
  }
  void foldersOfEverySize() {
    QFETCH(int, count);
    QTemporaryDir dir;
    for (int i = 0; i < count; ++i)
      writeFile(dir.path() + QStringLiteral("/f%1.dat").arg(i), QByteArray(i % 17, 'x'));
    QStringList readdirOrder;
    // readdir's own order is the reference; only dot names are skipped, and none of the files
    // start with a dot.
    if (DIR* d = opendir(QFile::encodeName(dir.path()).constData())) {
      while (const dirent* e = readdir(d))
        if (e->d_name[0] != '.') readdirOrder.append(QFile::decodeName(e->d_name));
      closedir(d);
    }
    TItemIdList self;
    TShellFolderPtr folder;
    QVERIFY(ShellFolderFromPath(nullptr, dir.path(), self, folder));
    // Preset so that a successful listing must set the error to empty itself.
    QString error = QStringLiteral("unset");
    const auto entries = folder->EnumAll(SHCONTF_NONFOLDERS, &error);
    QCOMPARE(error, QString());
    QStringList listed;
    for (const TItemIdList& e : entries) {
      listed.append(e->Name);
      // Strips the leading 'f' and the trailing ".dat": "f123.dat" gives 123.
      const int i = e->Name.mid(1, e->Name.size() - 5).toInt();
      QCOMPARE(e->Size, qint64(i % 17));
      QCOMPARE(e->Path(), dir.path() + QLatin1Char('/') + e->Name);
    }
    QCOMPARE(listed, readdirOrder);
  }

  // A folder that is not there gives no listing; the caller and the log
  // learn why.
  void vanishedFolderGivesNoListing() {
    // Built directly, because ShellFolderFromPath refuses a missing folder; the path keeps its
    // trailing slash.
    TShellFolder gone(TShellFolder::TKind::Local, FPath + QStringLiteral("/vanished/"));
    // Cleared so the check below sees only this listing's log lines.
    dizad::toolkit::LogMemo().Clear();
    QString error;
    // No list comes back at all, and the error carries the system's reason.
    QVERIFY(!gone.EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &error));
    QVERIFY2(error.contains(QStringLiteral("No such file")), qPrintable(error));
    QVERIFY(dizad::toolkit::LogMemo().Contains(QStringLiteral("Cannot list \"") + gone.Path()));
    error.clear();
    // EnumAll gives an empty vector but still reports the reason.
    QVERIFY(gone.EnumAll(SHCONTF_FOLDERS, &error).empty());
    QVERIFY(!error.isEmpty());
  }

  // A folder that cannot be read whole is never passed off as complete: the
  // listing (or its absence) says so, with the reason, and so does the log.
  // Read without search right, the names are there but not their data.
  // (GIO's own enumerator passes that case off as complete, so only its
  // refusal to open is seen here; see gioListingThatBreaksOff.)
  void unreadableFolders_data() {
    QTest::addColumn<bool>("throughGio");
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<int>("entries");
    QTest::addColumn<QString>("reason");
    const int noRead = 0311;    // search only
    const int noSearch = 0644;  // read only
    QTest::newRow("local, no read right") << false << noRead << false << 0 << "Permission denied";
    // Without search right the names can be read but not stat'ed, so a listing exists and says
    // which entries lack their data.
    QTest::newRow("local, no search right")
        << false << noSearch << true << 3 << "3 of 3 entries without their data: Permission denied";
    QTest::newRow("gio, no read right") << true << noRead << false << 0 << "Permission denied";
  }
  void unreadableFolders() {
    QFETCH(bool, throughGio);
    QFETCH(int, mode);
    QFETCH(bool, listed);
    QFETCH(int, entries);
    QFETCH(QString, reason);
    QTemporaryDir base;
    // The base gains search right for group and others, so the unprivileged listing can reach
    // locked at all.
    QVERIFY(QFile::setPermissions(
        base.path(), QFile::permissions(base.path()) | QFile::ExeOther | QFile::ExeGroup));
    const QString dir = base.path() + QStringLiteral("/locked");
    QVERIFY(QDir().mkdir(dir));
    for (const char* name : {"a.txt", "b.txt", "c.txt"})
      writeFile(dir + QLatin1Char('/') + QLatin1String(name), "x");
    QCOMPARE(::chmod(dizad::toolkit::EncodeFileName(dir).constData(), mode_t(mode)), 0);
    // A GIO location takes the folder as a file URI and a local folder as a path, both ending in
    // '/'.
    const TShellFolder folder(
        throughGio ? TShellFolder::TKind::Location : TShellFolder::TKind::Local,
        throughGio ? QUrl::fromLocalFile(dir).toString() + QLatin1Char('/')
                   : dir + QLatin1Char('/'));
    dizad::toolkit::LogMemo().Clear();

    std::unique_ptr<TEnumIdList> list;
    QString error;
    std::vector<TItemIdList> direct;
    QString directError;
    bool directComplete = true;
    {
      // The listing and the direct scan both run while nobody is in scope; the block ends before
      // the rights are restored.
      TAsNobody nobody;
      list = folder.EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &error);
      // The direct scan reports completeness itself and fills direct even when incomplete.
      if (!throughGio) directComplete = scanLocalDirectory(folder.Path(), direct, &directError);
    }
    ::chmod(dizad::toolkit::EncodeFileName(dir).constData(), 0755);  // so it can be removed

    // The reason must reach both the caller and the log, and the log line must also name the
    // folder.
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(bool(list), listed);
    const QString logged = dizad::toolkit::LogMemo().Lines().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(folder.Path()) && logged.contains(reason), qPrintable(logged));
    if (listed) {
      // A listing that lacks data is marked incomplete and carries the same error text.
      QVERIFY(!list->Complete());
      QCOMPARE(list->Error(), error);
      int count = 0;
      for (TItemIdList e; list->Next(e);) ++count;
      QCOMPARE(count, entries);
    }
    if (!throughGio) {
      // The direct scan agrees with the listing: incomplete, the same error, the same number of
      // entries.
      QVERIFY(!directComplete);
      QCOMPARE(directError, error);
      QCOMPARE(int(direct.size()), entries);
    }
    // Readable again, the same folder lists completely.
    QString after = QStringLiteral("unset");
    // With mode 0755 restored, the three files list completely and the preset "unset" is cleared.
    QCOMPARE(folder.EnumAll(SHCONTF_NONFOLDERS, &after).size(), size_t(3));
    QCOMPARE(after, QString());
  }

  // A GIO location whose listing fails after it has begun keeps what came
  // before and says it broke off; one that cannot be listed gives none.
  void gioListingThatFails_data() {
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("listed");
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("reason");
    // The breaking location yields two entries before failing; the refusing one fails before any
    // entry.
    QTest::newRow("breaks off") << "dizad-broken://after-2/" << true
                                << QStringList{QStringLiteral("entry-1"), QStringLiteral("entry-2")}
                                << "the listing broke off after 2 entries: The share went away";
    QTest::newRow("refused") << "dizad-broken://refuse/" << false << QStringList()
                             << "Access refused";
  }
  void gioListingThatFails() {
    QFETCH(QString, uri);
    QFETCH(bool, listed);
    QFETCH(QStringList, entries);
    QFETCH(QString, reason);
    // The dizad-broken scheme must be registered before a folder uses it.
    dizad::test::registerBrokenLocations();
    const TShellFolder folder(TShellFolder::TKind::Location, uri);
    dizad::toolkit::LogMemo().Clear();
    QString error;
    const auto list = folder.EnumObjects(SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &error);
    QCOMPARE(error, reason);
    QCOMPARE(bool(list), listed);
    const QString logged = dizad::toolkit::LogMemo().Lines().join(QLatin1Char('\n'));
    QVERIFY2(logged.contains(uri) && logged.contains(reason), qPrintable(logged));
    QStringList got;
    if (list) {
      QVERIFY(!list->Complete());
      QCOMPARE(list->Error(), reason);
      for (TItemIdList e; list->Next(e);) {
        got << e->Name;
        // Paths join the URI and the name directly, since the URI already ends in '/'.
        QCOMPARE(e->Path(), uri + e->Name);
      }
    }
    QCOMPARE(got, entries);
    QString again;
    // A second listing yields the same entries and the same reason; the failure is reported again,
    // not hidden.
    QCOMPARE(int(folder.EnumAll(SHCONTF_NONFOLDERS, &again).size()), int(entries.size()));
    QCOMPARE(again, reason);
  }

  void parseDisplayName() {
    // A name in the folder resolves to an entry with its data; a missing name and one reaching
    // outside give null.
    const TItemIdList e = FFolder->ParseDisplayName(QStringLiteral("a.txt"));
    QVERIFY(e);
    QCOMPARE(e->Size, qint64(5));
    QVERIFY(!FFolder->ParseDisplayName(QStringLiteral("missing.txt")));
    QVERIFY(!FFolder->ParseDisplayName(QStringLiteral("../a.txt")));
  }

  void contentTypeFromName() {
    // The type comes from the name: upper-case .JPG is image/jpeg though the bytes are no picture.
    QCOMPARE(find(FAll, QStringLiteral("photo.JPG"))->ContentType(), QStringLiteral("image/jpeg"));
    QCOMPARE(find(FAll, QStringLiteral("sub"))->ContentType(), QStringLiteral("inode/directory"));
  }
};

DIZAD_TEST(TestShellFolder)
#include "tst_shellfolder.moc"
