/*
 * Checks where files dragged over a tab bar land, with a host form holding an explorer and a tab
 * bar joined by connectTabBar. Synthetic drag-enter and drop events are sent to the host at a
 * tab's centre. The test then reads the host's drop control and target path, the tab's hover flag,
 * the active holder and the target passed to OnDropFiles. The globals MainReady and Explorer are
 * swapped in for the test and restored at its end. A second test asks path-bar blocks for their
 * drop target on several kinds of path.
 */
#include "skinscope.h"
#include "testregistry.h"

#include "chrome/pathedit.h"
#include "chrome/tabbar.h"
#include "core/virtualpath.h"
#include "toolkit/host.h"
#include "view/dataholder.h"
#include "view/explorer.h"
#include "view/virtualfolder.h"

#include <QDir>
#include <QDropEvent>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace dizad;
using chrome::TTabBar;
using chrome::TTabData;
using view::TDataHolder;

// Files dragged onto a tab: it is the target (its folder), a drag resting
// on it shows it, and the drive overview's tab takes nothing.
class TestTabDrop : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void dropOnATab() {
    // The global is set for the test and its old value is put back on the last line.
    const bool wasReady = std::exchange(MainReady, true);
    test::TDefaultSkinScope skin;
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("a"));
    QDir(dir.path()).mkdir(QStringLiteral("b"));
    const QString a = dir.filePath(QStringLiteral("a")), b = dir.filePath(QStringLiteral("b"));
    toolkit::THostForm host;
    host.SetClientSize(1000, 400);
    auto* explorer = new view::TExplorer;
    explorer->SetParent(host.Root());
    explorer->SetAlign(toolkit::TAlign::Client);
    // The global Explorer points at this explorer until it is restored after the tree is
    // destroyed.
    view::TExplorer* previous = std::exchange(Explorer, explorer);
    auto* bar = new TTabBar;
    bar->SetParent(host.Root());
    bar->SetAlign(toolkit::TAlign::Top);
    bar->SetHeight(67);
    // The connections are kept alive for the whole test and cleared before the host tree is
    // destroyed.
    toolkit::TConnections links = chrome::connectTabBar(bar, explorer);
    QString dropped;
    // Only the target folder is recorded; the URL list and the modifiers are ignored.
    host.OnDropFiles = [&](const QList<QUrl>&, const QString& Target, Qt::KeyboardModifiers) {
      dropped = Target;
    };

    TDataHolder* first = explorer->TabAdd(a, true);
    TDataHolder* second = explorer->TabAdd(b, false);
    // The third tab shows the drive overview and is checked at the end.
    TDataHolder* drives = explorer->TabAdd(core::kQDrivePath, false);
    TTabData* tab = bar->TabOf(second);
    QVERIFY(first && tab && drives);
    // Waits until the second tab's holder has a folder, since the tab's drop target is that
    // folder.
    QTRY_VERIFY(second->dhFolder);
    // The tab's centre, mapped to the host's coordinates where the events are delivered.
    const QPointF at = tab->LocalToAbsolute(tab->LocalRect()).center();

    QMimeData mime;
    // "x" is never created; only the reported target is checked.
    mime.setUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("x")))});
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(host.DropControl(), static_cast<toolkit::TControl*>(tab));
    QCOMPARE(host.DropTargetPath(), b);
    QVERIFY(tab->tdDropHover);
    // Right after the drag enters, the first tab is still active; a drag resting on the tab
    // switches to it later, so the next line polls.
    QCOMPARE(explorer->HolderManager->hmActive, first);
    QTRY_COMPARE(explorer->HolderManager->hmActive, second);

    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&host, &drop);
    QCOMPARE(dropped, b);
    // The drop ends the hover state that the drag-enter set.
    QVERIFY(!tab->tdDropHover);

    // The drive overview's tab is no place for files.
    QTRY_VERIFY(drives->dhFolder);
    TTabData* overview = bar->TabOf(drives);
    // An empty target means the tab refuses files.
    QVERIFY(overview->DropTarget(1, 1).isEmpty());

    links.clear();
    host.DestroyTree();
    Explorer = previous;
    MainReady = wasReady;
  }

  // A path bar's block takes files for a local folder the user may write.
  void pathBlockTargets() {
    QTemporaryDir dir;
    const auto target = [](const QString& Path) {
      chrome::TPathBlock block(Path, QStringLiteral("x"));
      return block.DropTarget(1, 1);
    };
    // A writable local folder is its own target; the drive overview, a missing folder and a remote
    // URL give an empty string.
    QCOMPARE(target(dir.path()), dir.path());
    QCOMPARE(target(core::kQDrivePath), QString());
    QCOMPARE(target(dir.filePath(QStringLiteral("missing"))), QString());
    QCOMPARE(target(QStringLiteral("sftp://host/dir")), QString());
  }
};

DIZAD_TEST(TestTabDrop)
#include "tst_tabdrop.moc"
