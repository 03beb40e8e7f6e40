#include "loopmount.h"
#include "testregistry.h"
#include "viewfixture.h"

#include "view/driveitem.h"
#include "view/mediawatcher.h"

#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {}  // namespace

// Real media: a loop-mounted ext2 image under the (private, viewhome.cpp)
// home folder, which GIO shows like a stick. It needs the right to mount (the test machine runs as
// root); a refused mount fails the test with the reason.
class TestDriveMedia : public QObject {
  Q_OBJECT

  std::unique_ptr<QTemporaryDir> FWork;
  QStringList FMounted;  // mount points to release in cleanup, last first

  QString mount(const QStringList& arguments, const QString& point) {
    const QString error = test::runCommand(QStringLiteral("mount"), arguments + QStringList{point});
    if (error.isEmpty()) FMounted.prepend(point);
    return error;
  }
  // A volume that was just inserted is looked at (listed, asked for its
  // sizes) and may be busy for a moment: unmounting is tried until it works
  // or the deadline passes. Empty when it worked, else why not.
  QString unmount(const QString& point) {
    QString error;
    QElapsedTimer clock;
    clock.start();
    while (!(error = test::runCommand(QStringLiteral("umount"), {point})).isEmpty() &&
           clock.elapsed() < dizad::test::WaitMs)
      QTest::qWait(100);
    if (error.isEmpty()) FMounted.removeAll(point);
    return error;
  }

 private Q_SLOTS:
  void initTestCase() {
    // GIO reports mounts through the GLib main context, which must be the
    // one the Qt event loop runs.
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    QVERIFY2(dispatcher && dispatcher->inherits("QEventDispatcherGlib"),
             "the Qt event loop does not run on GLib (is QT_NO_GLIB set?)");
    FWork = std::make_unique<QTemporaryDir>();
    QVERIFY(FWork->isValid());
  }

  void cleanup() {
    for (const QString& point : FMounted) test::releaseMount(point);
    FMounted.clear();
  }

  // An inserted volume gets a card in every loaded overview and exactly one
  // new, active tab; a bind mount of it gets a card but no tab; unmounting
  // takes the cards away again.
  void insertedVolumeComesAndGoes() {
    // GLib settles on the home folder once; mount where it looks.
    const QString home = QString::fromUtf8(g_get_home_dir());
    QTemporaryDir stickDir(home + QStringLiteral("/dizad-stick-XXXXXX"));
    QTemporaryDir bindDir(home + QStringLiteral("/dizad-bind-XXXXXX"));
    QVERIFY2(stickDir.isValid() && bindDir.isValid(),
             qPrintable(QStringLiteral("cannot make mount points under ") + home));
    const QString stick = QDir(stickDir.path()).canonicalPath();
    const QString bind = QDir(bindDir.path()).canonicalPath();
    const QString image = FWork->filePath(QStringLiteral("stick.img"));
    const QString mkfs = test::makeExt2Image(image, 4);
    if (!mkfs.isEmpty()) QFAIL(qPrintable(mkfs));

    TViewFixture fx(1200, 800);
    auto* first = fx.OpenFolder<TQuickDriveFolder>(QStringLiteral("QDrive:\\"));
    auto* second = fx.OpenFolder<TQuickDriveFolder>(QStringLiteral("QDrive:\\"));
    QVERIFY(first->Monitor_Active() && second->Monitor_Active());
    QVERIFY(!first->DriveCard(stick));
    const QStringList tabsBefore = Explorer->TabPaths();
    // Let GIO take its first look at the mounts before anything changes.
    QCoreApplication::processEvents();

    const QString mounted = mount({QStringLiteral("-o"), QStringLiteral("loop"), image}, stick);
    if (!mounted.isEmpty()) QFAIL(qPrintable(QStringLiteral("mounting refused: ") + mounted));
    QTRY_VERIFY(first->DriveCard(stick) && second->DriveCard(stick));
    TDriveItem* card = first->DriveCard(stick);
    QCOMPARE(card->idGroup->gdID, card->GroupID());
    QCOMPARE(card->DriveLetter(), QStringLiteral("D"));
    QTRY_COMPARE(card->VolumeState(), TVolumeState::Ready);
    QCOMPARE(card->diDriveData.FileSystem, QStringLiteral("ext2"));
    QVERIFY(card->diDriveData.DiskSize > 2 * 1024 * 1024);
    QVERIFY(card->StorageFreeLayout.Text.contains(QStringLiteral(" MB | ")));
    // The new volume's root folder shows as a row.
    QTRY_VERIFY(card->idSubItems && card->idSubItems->Count() == 1);
    QCOMPARE(static_cast<TItemData*>(card->idSubItems->GetControl(0))->FileName(),
             QStringLiteral("lost+found"));
    // One tab, active, on the new volume, however many overviews listen.
    QStringList tabs = Explorer->TabPaths();
    QCOMPARE(tabs.size(), tabsBefore.size() + 1);
    QCOMPARE(tabs.count(stick), 1);
    QCOMPARE(Explorer->ActiveTab(), int(tabs.lastIndexOf(stick)));

    // A second mount of the same volume is no inserted medium.
    const QString bound = mount({QStringLiteral("--bind"), stick}, bind);
    QVERIFY2(bound.isEmpty(), qPrintable(bound));
    QTRY_VERIFY(first->DriveCard(bind));
    QCOMPARE(Explorer->TabPaths().count(bind), 0);

    const QString unbound = unmount(bind);
    QVERIFY2(unbound.isEmpty(), qPrintable(unbound));
    const QString unmounted = unmount(stick);
    QVERIFY2(unmounted.isEmpty(), qPrintable(unmounted));
    QTRY_VERIFY(!first->DriveCard(stick) && !second->DriveCard(stick));
    QTRY_VERIFY(!first->DriveCard(bind));
    // Removing opens nothing.
    QCOMPARE(Explorer->TabPaths().size(), tabsBefore.size() + 1);
  }
};

DIZAD_TEST(TestDriveMedia)
#include "tst_media.moc"
