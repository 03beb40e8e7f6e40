#include "testregistry.h"
#include "viewfixture.h"

#include "core/virtualpath.h"
#include "shell/clipformat.h"
#include "toolkit/notice.h"
#include "view/fileactions.h"

#include <sys/stat.h>
#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QTemporaryDir>

using namespace dizad;
using namespace dizad::view;
using dizad::test::readAll;
using dizad::test::TViewFixture;
using dizad::test::writeFile;
using dizad::test::writeText;

namespace {

using Plan = TFileActions::TDropPlan;

// What the operation queue was handed, as "Copy a,b -> dir".
class TQueueLog {
 public:
  TQueueLog() {
    FLink = tasks::Operations().OnAdded.Connect([this](tasks::TFileOperation* Op) {
      static const char* kinds[] = {"Copy", "Move", "Trash", "Delete"};
      Entries << QString::fromLatin1(kinds[int(Op->Kind())]) + QLatin1Char(' ') +
                     Op->Sources().join(QLatin1Char(',')) + QStringLiteral(" -> ") +
                     Op->TargetDir();
    });
  }
  QStringList Entries;

 private:
  toolkit::TConnection FLink;
};

// Another program's clipboard: only the formats given.
void putForeign(const QString& Format, const QByteArray& Bytes) {
  auto* data = new QMimeData;
  data->setData(Format, Bytes);
  QGuiApplication::clipboard()->setMimeData(data);
}

}  // namespace

// Copy, cut and paste through the desktop's clipboard, the cut look, and
// files dropped on folders.
class TestClipboard : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void cleanup() { QGuiApplication::clipboard()->clear(); }

  // Moved on one device, copied across; Ctrl copies, Shift moves; nothing
  // onto itself, into its own folder (unless copied), or into itself.
  void planDrop_data() {
    QTest::addColumn<QStringList>("sources");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("copy");
    QTest::addColumn<QStringList>("move");
    QTest::addColumn<QStringList>("into");
    const QString a = QStringLiteral("/d1/a"), b = QStringLiteral("/d2/b");
    const QString t1 = QStringLiteral("/d1/t"), t2 = QStringLiteral("/d2/t");
    const int none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
    // Devices: /d1... is 1, /d2... is 2.
    QTest::newRow("same device moves")
        << QStringList{a} << t1 << none << QStringList{} << QStringList{a} << QStringList{};
    QTest::newRow("other device copies")
        << QStringList{a} << t2 << none << QStringList{a} << QStringList{} << QStringList{};
    QTest::newRow("mixed sources split")
        << QStringList{a, b} << t2 << none << QStringList{a} << QStringList{b} << QStringList{};
    QTest::newRow("ctrl copies on one device")
        << QStringList{a} << t1 << ctrl << QStringList{a} << QStringList{} << QStringList{};
    QTest::newRow("shift moves across")
        << QStringList{a} << t2 << shift << QStringList{} << QStringList{a} << QStringList{};
    QTest::newRow("ctrl+shift copies") << QStringList{a} << t2 << (ctrl | shift) << QStringList{a}
                                       << QStringList{} << QStringList{};
    QTest::newRow("own folder: nothing") << QStringList{a} << QStringLiteral("/d1") << none
                                         << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("own folder, shift: nothing") << QStringList{a} << QStringLiteral("/d1") << shift
                                                << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("own folder, ctrl: a duplicate")
        << QStringList{a} << QStringLiteral("/d1") << ctrl << QStringList{a} << QStringList{}
        << QStringList{};
    QTest::newRow("onto itself: nothing")
        << QStringList{t1} << t1 << ctrl << QStringList{} << QStringList{} << QStringList{};
    QTest::newRow("into itself: refused")
        << QStringList{QStringLiteral("/d1")} << QStringLiteral("/d1/t/deeper") << ctrl
        << QStringList{} << QStringList{} << QStringList{QStringLiteral("/d1")};
    QTest::newRow("a sibling with a longer name is no parent")
        << QStringList{QStringLiteral("/d1/t")} << QStringLiteral("/d1/tt") << none << QStringList{}
        << QStringList{QStringLiteral("/d1/t")} << QStringList{};
    QTest::newRow("unknown device copies")
        << QStringList{QStringLiteral("/gone/x")} << t1 << none
        << QStringList{QStringLiteral("/gone/x")} << QStringList{} << QStringList{};
  }
  void planDrop() {
    QFETCH(QStringList, sources);
    QFETCH(QString, target);
    QFETCH(int, modifiers);
    QFETCH(QStringList, copy);
    QFETCH(QStringList, move);
    QFETCH(QStringList, into);
    const auto device = [](const QString& Path) -> qint64 {
      if (Path.startsWith(QLatin1String("/d1"))) return 1;
      if (Path.startsWith(QLatin1String("/d2"))) return 2;
      return -1;
    };
    const Plan plan =
        TFileActions::PlanDrop(sources, target, Qt::KeyboardModifiers(modifiers), device);
    QCOMPARE(plan.Copy, copy);
    QCOMPARE(plan.Move, move);
    QCOMPARE(plan.Into, into);
  }

  void pasteTarget_data() {
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("paths");
    QTest::addColumn<QString>("target");
    const QString shown = QStringLiteral("/h");
    QTest::newRow("no folder selected")
        << QString() << QStringList{QStringLiteral("/x/a")} << shown;
    QTest::newRow("the selected folder")
        << QStringLiteral("/h/sub") << QStringList{QStringLiteral("/x/a")}
        << QStringLiteral("/h/sub");
    QTest::newRow("the selected folder is on the clipboard")
        << QStringLiteral("/h/sub") << QStringList{QStringLiteral("/h/sub")} << shown;
  }
  void pasteTarget() {
    QFETCH(QString, selected);
    QFETCH(QStringList, paths);
    QFETCH(QString, target);
    QCOMPARE(TFileActions::PasteTarget(QStringLiteral("/h"), selected, paths), target);
  }

  // Items cut show dimmed in every folder that shows them, also one opened
  // after the cut, until the clipboard holds something else.
  void cutLookFollowsClipboard() {
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("a.txt")));
    writeFile(dir.filePath(QStringLiteral("b.txt")));
    TViewFixture fx;
    TVirtualFolder* folder = fx.OpenTab(dir.path());
    QVERIFY(folder);
    TFileActions& actions = *fx.ExplorerControl()->FileActions;
    TItemData* a = folder->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = folder->Item_Find(QStringLiteral("b.txt"));
    QVERIFY(a && b);

    actions.Cut({a->Path()});
    QVERIFY(a->IsCut());
    QVERIFY(!b->IsCut());
    QCOMPARE(a->PaintOpacity(), TItemData::CutOpacity);
    QCOMPARE(b->PaintOpacity(), 1.0f);

    // A second view of the folder, listed after the cut.
    TVirtualFolder* again = fx.OpenTab(dir.path());
    QVERIFY(again && again != folder);
    QVERIFY(again->Item_Find(QStringLiteral("a.txt"))->IsCut());

    // Copying puts a copy on the clipboard: nothing looks cut.
    actions.Copy({b->Path()});
    QVERIFY(!a->IsCut());
    QVERIFY(!b->IsCut());

    // Another program takes the clipboard.
    actions.Cut({a->Path(), b->Path()});
    QVERIFY(a->IsCut() && b->IsCut());
    QGuiApplication::clipboard()->setText(QStringLiteral("some text"));
    QVERIFY(!a->IsCut() && !b->IsCut());

    // The cut item paints dimmer than it did, at twice the pixels too.
    const auto render = [&] { return fx.Host().RenderToImage(QRect(), 2.0); };
    fx.Host().SetClientSize(1000, 700);
    const QImage before = render();
    actions.Cut({a->Path()});
    const QImage after = render();
    QCOMPARE(after.devicePixelRatio(), 2.0);
    QVERIFY(before != after);
  }

  // What we write is what other programs read.
  void copyWritesEveryFormat() {
    TViewFixture fx;
    const QStringList paths{QStringLiteral("/tmp/x y"), QStringLiteral("/tmp/z")};
    fx.ExplorerControl()->FileActions->Cut(paths);
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    QVERIFY(data);
    QCOMPARE(data->data(QString::fromLatin1(shell::kGnomeCopiedFiles)),
             QByteArray("cut\nfile:///tmp/x%20y\nfile:///tmp/z"));
    QCOMPARE(data->data(QString::fromLatin1(shell::kUriList)),
             QByteArray("file:///tmp/x%20y\r\nfile:///tmp/z\r\n"));
    QCOMPARE(data->data(QString::fromLatin1(shell::kKdeCutSelection)), QByteArray("1"));
    QCOMPARE(data->text(), QStringLiteral("/tmp/x y\n/tmp/z"));
    QVERIFY(fx.ExplorerControl()->FileActions->CanPaste());
  }

  // Paste hands the queue a copy or a move of what the clipboard holds,
  // whoever wrote it, into the folder shown or the one folder selected;
  // after a cut is pasted the clipboard is empty.
  void pasteQueuesTheOperation() {
    QTemporaryDir src, dst;
    const QString a = src.filePath(QStringLiteral("a.txt"));
    writeText(a, "alpha");
    QDir(dst.path()).mkdir(QStringLiteral("sub"));
    const QString sub = dst.filePath(QStringLiteral("sub"));
    TViewFixture fx;
    TVirtualFolder* folder = fx.OpenTab(dst.path());
    QVERIFY(folder);
    TFileActions& actions = *fx.ExplorerControl()->FileActions;
    TQueueLog log;

    // Text another program wrote: a file URI list.
    putForeign(QString::fromLatin1(shell::kUriList), shell::FileUriOf(a) + "\r\n");
    QVERIFY(actions.CanPaste());
    QVERIFY(fx.ExplorerControl()->KeyDown(Qt::Key_V, Qt::ControlModifier, QString()));
    QCOMPARE(log.Entries,
             QStringList{QStringLiteral("Copy ") + a + QStringLiteral(" -> ") + dst.path()});

    // Into the selected folder.
    log.Entries.clear();
    folder->Item_Find(QStringLiteral("sub"))->SetState(isSel);
    putForeign(QString::fromLatin1(shell::kGnomeCopiedFiles), "cut\n" + shell::FileUriOf(a));
    actions.Paste(actions.ActiveDirectory());
    QCOMPARE(log.Entries, QStringList{QStringLiteral("Move ") + a + QStringLiteral(" -> ") + sub});
    QVERIFY(!actions.CanPaste());

    // Nothing on the clipboard: a notice, nothing queued.
    log.Entries.clear();
    QGuiApplication::clipboard()->setText(QStringLiteral("not a path"));
    actions.Paste(dst.path());
    QVERIFY(log.Entries.isEmpty());
    QVERIFY(toolkit::NoticeHistory().last().contains(QStringLiteral("no files")));
  }

  // A cut pasted into the folder it came from does nothing; into a folder
  // that is read-only it is refused and the clipboard keeps it.
  void pasteCutNowhere() {
    QTemporaryDir dir, locked;
    const QString a = dir.filePath(QStringLiteral("a.txt"));
    writeText(a, "alpha");
    TViewFixture fx;
    TFileActions& actions = *fx.ExplorerControl()->FileActions;
    TQueueLog log;
    actions.Cut({a});
    actions.Paste(dir.path());
    QVERIFY(log.Entries.isEmpty());

    actions.Cut({a});
    QVERIFY(::chmod(locked.path().toUtf8().constData(), 0555) == 0);
    actions.Paste(locked.path());
    ::chmod(locked.path().toUtf8().constData(), 0755);
    if (::geteuid() != 0) {
      QVERIFY(log.Entries.isEmpty());
      QVERIFY(actions.CanPaste());
      QVERIFY(toolkit::NoticeHistory().last().contains(QStringLiteral("read-only")));
    }
  }

  // Files dragged over the window: the folder item under the pointer is
  // the target (and shows it), else the folder's background; the drop hands
  // the files to the file actions.
  void dropRouting() {
    QTemporaryDir src, dst;
    const QString a = src.filePath(QStringLiteral("a.txt"));
    writeText(a, "alpha");
    QDir(dst.path()).mkdir(QStringLiteral("sub"));
    writeFile(dst.filePath(QStringLiteral("f.txt")));
    TViewFixture fx;
    TVirtualFolder* folder = fx.OpenTab(dst.path());
    QVERIFY(folder);
    fx.Host().OnDropFiles = [&](const QList<QUrl>& Urls, const QString& Target,
                                Qt::KeyboardModifiers Mods) {
      fx.ExplorerControl()->FileActions->Drop(Urls, Target, Mods);
    };
    TQueueLog log;
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(a)});
    const auto centre = [&](TItemData* Item) {
      return Item->LocalToAbsolute(Item->LocalRect().center());
    };
    TItemData* sub = folder->Item_Find(QStringLiteral("sub"));
    TItemData* file = folder->Item_Find(QStringLiteral("f.txt"));
    QTRY_VERIFY(sub->IsShowing() && file->IsShowing());

    QDragEnterEvent enter(centre(sub).toPoint(), Qt::CopyAction | Qt::MoveAction, &mime,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&fx.Host(), &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QCOMPARE(fx.Host().DropControl(), static_cast<toolkit::TControl*>(sub));
    QVERIFY(sub->idDropHover);

    // Over a file: its folder takes them.
    QDragMoveEvent overFile(centre(file).toPoint(), Qt::CopyAction | Qt::MoveAction, &mime,
                            Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&fx.Host(), &overFile);
    QCOMPARE(fx.Host().DropTargetPath(), dst.path());
    QVERIFY(!sub->idDropHover);
    QVERIFY(folder->vfDropHover);

    QDropEvent drop(centre(sub), Qt::CopyAction | Qt::MoveAction, &mime, Qt::LeftButton,
                    Qt::ControlModifier);
    QCoreApplication::sendEvent(&fx.Host(), &drop);
    QCOMPARE(log.Entries, QStringList{QStringLiteral("Copy ") + a + QStringLiteral(" -> ") +
                                      dst.filePath(QStringLiteral("sub"))});
    QVERIFY(!fx.Host().DropControl());
    QVERIFY(!folder->vfDropHover && !sub->idDropHover);

    // Text is no files: refused.
    QMimeData text;
    text.setText(QStringLiteral("hello"));
    QDragEnterEvent textEnter(centre(sub).toPoint(), Qt::CopyAction, &text, Qt::LeftButton,
                              Qt::NoModifier);
    QCoreApplication::sendEvent(&fx.Host(), &textEnter);
    QVERIFY(!textEnter.isAccepted());
  }

  // A read-only folder and the drive overview take no drops.
  void dropRefused() {
    QTemporaryDir dir;
    TViewFixture fx;
    TVirtualFolder* folder = fx.OpenTab(dir.path());
    QVERIFY(folder);
    QCOMPARE(folder->DropTarget(1, 1), dir.path());
    if (::geteuid() != 0) {
      QVERIFY(::chmod(dir.path().toUtf8().constData(), 0555) == 0);
      QVERIFY(folder->DropTarget(1, 1).isEmpty());
      ::chmod(dir.path().toUtf8().constData(), 0755);
    }
    TVirtualFolder* drives = fx.OpenTab(core::kQDrivePath);
    QVERIFY(drives);
    QVERIFY(drives->DropTarget(1, 1).isEmpty());
  }
};

DIZAD_TEST(TestClipboard)
#include "tst_clipboard.moc"
