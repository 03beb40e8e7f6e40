#include "testregistry.h"
#include "viewfixture.h"

#include "toolkit/sync.h"
#include "view/driveitem.h"

#include <zip.h>

#include <QTemporaryDir>
#include <QUrl>
#include <mutex>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

// Writes a ZIP archive of the given files (a name ending in "/" is a folder).
bool writeZip(const QString& path, const QList<QPair<QString, QByteArray>>& files) {
  int error = 0;
  zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (!archive) return false;
  for (const auto& [name, data] : files) {
    const QByteArray utf8 = name.toUtf8();
    if (name.endsWith(QLatin1Char('/'))) {
      if (zip_dir_add(archive, utf8.constData(), ZIP_FL_ENC_UTF_8) < 0) {
        zip_discard(archive);
        return false;
      }
      continue;
    }
    // libzip reads the buffer when the archive is closed: keep a copy alive.
    void* copy = malloc(size_t(data.size()));
    memcpy(copy, data.constData(), size_t(data.size()));
    zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(data.size()), 1);
    if (!source || zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
      zip_source_free(source);
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

// The location gvfs gives an archive: its file URI, escaped twice.
QString archiveUri(const QString& zipPath) {
  const QByteArray file = QUrl::fromLocalFile(zipPath).toEncoded();
  return QStringLiteral("archive://") +
         QString::fromLatin1(QUrl::toPercentEncoding(
             QString::fromLatin1(QUrl::toPercentEncoding(QString::fromLatin1(file))))) +
         QLatin1Char('/');
}

}  // namespace

// A location of another GIO file system, through gvfs: an archive mounted
// with archive://. Needs a session bus with gvfs; ctest runs this class as
// "view_gvfs" under dbus-run-session (where a missing gvfs fails the test).
class TestPortableFolder : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FDir;
  QString FUri;

 private Q_SLOTS:
  void initTestCase() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
      if (qEnvironmentVariableIsSet("DIZAD_NEED_GVFS")) QFAIL("no session bus to reach gvfs");
      QSKIP("needs a session bus with gvfs (ctest runs it as view_gvfs under dbus-run-session)");
    }
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    const QString zip = FDir->filePath(QStringLiteral("bundle.zip"));
    QVERIFY(writeZip(zip, {{QStringLiteral("readme.txt"), QByteArray("hello\n")},
                           {QStringLiteral("sub/"), QByteArray()},
                           {QStringLiteral("sub/inner.txt"), QByteArray("inner\n")},
                           {QStringLiteral("song.mp3"), QByteArray(64, 'x')}}));
    FUri = archiveUri(zip);
  }

  // The archive opens as a portable folder: bound, mounted and listed off the
  // window's thread; its files open with their application (handed over off
  // the window's thread too), its folders navigate and preview their entries.
  void archiveListsAndOpens() {
    TViewFixture fx;
    TDataHolder* tab = Explorer->TabAdd(FUri, true);
    QVERIFY(tab);
    auto* folder = dynamic_cast<TPortableFolder*>(tab->dhFolder);
    QVERIFY(folder);
    // Opening only started the work: nothing was bound or listed here.
    QVERIFY(folder->vfWorking);
    QCOMPARE(folder->vfItems.Count(), 0);
    QVERIFY(TViewFixture::waitLoaded(folder));
    QVERIFY2(folder->lfError.isEmpty(), qPrintable(folder->lfError));
    QCOMPARE(folder->vfItems.Count(), 3);
    auto* readme = dynamic_cast<TFileItem*>(folder->Item_Find(QStringLiteral("readme.txt")));
    auto* sub = dynamic_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("sub")));
    QVERIFY(readme && sub);
    QVERIFY(dynamic_cast<TAudioItem*>(folder->Item_Find(QStringLiteral("song.mp3"))));
    QCOMPARE(readme->Path(), FUri + QStringLiteral("readme.txt"));
    QCOMPARE(test::groupIds(folder).first(), QStringLiteral("#Folders"));
    // Not watched, no folder previews.
    QVERIFY(!folder->Monitor_Active());
    QVERIFY(!folder->Folder_Active());

    // A double click hands the file to its application, away from the window.
    std::mutex lock;
    QStringList opened;
    bool onGui = false;
    const auto saved = TFileItem::Opener();
    TFileItem::Opener() = [&](const QString& path) {
      std::lock_guard guard(lock);
      opened << path;
      onGui = onGui || toolkit::IsGuiThread();
      return true;
    };
    readme->MouseDouble(controls::TMouseButton::Left, 0, 5, 5);
    QTRY_VERIFY([&] {
      std::lock_guard guard(lock);
      return !opened.isEmpty();
    }());
    toolkit::WaitForPool();
    TFileItem::Opener() = saved;
    QCOMPARE(opened, QStringList{FUri + QStringLiteral("readme.txt")});
    QVERIFY(!onGui);

    // The folder card previews its entries and navigates on a double click.
    QTRY_VERIFY(sub->idSubItems && sub->idSubItems->Count() == 1);
    QCOMPARE(static_cast<TItemData*>(sub->idSubItems->GetControl(0))->FileName(),
             QStringLiteral("inner.txt"));
    sub->MouseDouble(controls::TMouseButton::Left, 0, 5, 5);
    QCOMPARE(tab->CurrentPath(), FUri + QStringLiteral("sub"));
    auto* inner = dynamic_cast<TPortableFolder*>(tab->dhFolder);
    QVERIFY(inner);
    QVERIFY(TViewFixture::waitLoaded(inner));
    QVERIFY(inner->Item_Find(QStringLiteral("inner.txt")));
  }

  // The mounted archive is a drive of the computer: the overview shows a card
  // for it whose volume answers through GIO.
  void mountedArchiveIsADrive() {
    TViewFixture fx;
    auto* overview = fx.OpenFolder<TQuickDriveFolder>(QStringLiteral("QDrive:\\"));
    TDriveItem* card = nullptr;
    QTRY_VERIFY((card = overview->DriveCard(FUri)) != nullptr);
    QVERIFY(dynamic_cast<TRemoteDrive*>(card));
    QTRY_COMPARE(card->VolumeState(), TVolumeState::Ready);
    QCOMPARE(card->diDriveData.FileSystem, QStringLiteral("archive"));
  }
};

DIZAD_TEST(TestPortableFolder)
#include "tst_portable.moc"
