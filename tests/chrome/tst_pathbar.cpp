/*
 * Tests the path bar, its breadcrumb editor and the free functions behind them. Pure functions
 * (splitBreadcrumb, fitBreadcrumb, parseLocation, completeName) are checked through data-driven
 * rows. resolveLocation and listFolderNames run against a temporary directory. TPathEdit and
 * TPathBar are placed in small host windows that record, in Asked, every path the control asks to
 * go to, and are driven by synthetic pointer and key events. Each GUI test installs the default
 * skin for its own scope, so the sizes and rendered pixels it compares stay fixed.
 */
#include "pointer.h"
#include "skinscope.h"
#include "testregistry.h"

#include "chrome/breadcrumb.h"
#include "chrome/pathbar.h"
#include "chrome/pathedit.h"
#include "core/virtualpath.h"
#include "toolkit/filename.h"
#include "toolkit/host.h"
#include "toolkit/notice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

using namespace dizad;
using namespace Qt::StringLiterals;
using chrome::TCrumb;
using chrome::TDriveButton;
using chrome::TPathBar;
using chrome::TPathBlock;
using chrome::TPathEdit;

// Lets QTest::addColumn and QFETCH carry a list of block widths in
// keepsTheFolderOnViewInSight_data.
Q_DECLARE_METATYPE(std::vector<float>)

namespace {

// Collects each crumb's caption in order, so that a whole split can be checked with one QCOMPARE.
QStringList captionsOf(const std::vector<TCrumb>& Crumbs) {
  QStringList list;
  for (const TCrumb& c : Crumbs) list << c.Caption;
  return list;
}

// Pairs with captionsOf: together they check both what each block shows and where it leads.
QStringList pathsOf(const std::vector<TCrumb>& Crumbs) {
  QStringList list;
  for (const TCrumb& c : Crumbs) list << c.Path;
  return list;
}

// Reads the blocks the edit holds now. After a collapse this list includes the ellipsis block, so
// it reflects what is laid out rather than the full split.
QStringList blockCaptions(const TPathEdit* Edit) {
  QStringList list;
  for (const TPathBlock* b : Edit->Blocks()) list << b->pbCaption;
  return list;
}

// A name that is not UTF-8: "café" in Latin-1.
const QByteArray kLatin1Name("caf\xE9");

// Builds a drive entry as the bar's list source hands it over. Kind defaults to Fixed;
// followsTheDrives passes CDRom for its disc.
shell::TItemIdList driveRecord(const QString& Path, const QString& Name,
                               shell::TShellDriveKind Kind = shell::TShellDriveKind::Fixed) {
  auto data = std::make_shared<shell::TItemIdData>();
  data->Name = Name;
  data->SetFullPath(Path);
  data->Kind = shell::TEntryKind::Drive;
  data->DriveKind = Kind;
  return data;
}

// A window holding only a path bar, as wide as the main window.
struct TBarWindow {
  // The client is 1185 wide, as the main window is. pbListSource reads FDrives through this on
  // every listing, so SetDrives changes what the next listing sees. The lambdas capture this, so a
  // TBarWindow must stay where it was built and must not be copied or moved. The navigate
  // connection is held in Links for the window's lifetime.
  explicit TBarWindow(std::vector<shell::TItemIdList> Drives = {}) : FDrives(std::move(Drives)) {
    Host.SetClientSize(1185, 100);
    Bar = new TPathBar;
    Bar->pbListSource = [this] { return FDrives; };
    Bar->pbHome = QStringLiteral("/home/ann");
    Bar->ListDrives();
    Bar->SetParent(Host.Root());
    Bar->SetAlign(toolkit::TAlign::Bottom);
    Links.push_back(Bar->OnNavigate.Connect([this](const QString& Path) { Asked << Path; }));
  }
  // Maps the control's local rect into window coordinates and takes its centre, which is the point
  // the pointer helpers press at.
  QPointF CentreOf(const controls::TControl* Control) const {
    return Control->LocalToAbsolute(Control->LocalRect()).center();
  }
  // Only swaps the list the source lambda returns; the bar does not notice until it lists again.
  // followsTheDrives relies on this to press a button whose drive has already gone.
  void SetDrives(std::vector<shell::TItemIdList> Drives) { FDrives = std::move(Drives); }

  toolkit::THostForm Host;
  TPathBar* Bar;
  QStringList Asked;
  toolkit::TConnections Links;

 private:
  std::vector<shell::TItemIdList> FDrives;
};

// A window holding only a breadcrumb of the given width.
struct TEditWindow {
  // The window is Width + 40 wide, so an edit placed at x 20 has 20 spare on each side (940 x 60
  // for the default 900). The height of 29 matches the block height.
  explicit TEditWindow(float Width = 900) {
    Host.SetClientSize(int(Width) + 40, 60);
    Edit = new TPathEdit;
    Edit->SetParent(Host.Root());
    Edit->SetBounds(20, 10, Width, 29);
    Links.push_back(Edit->OnNavigate.Connect([this](const QString& Path) { Asked << Path; }));
  }
  QPointF CentreOf(const controls::TControl* Control) const {
    return Control->LocalToAbsolute(Control->LocalRect()).center();
  }

  toolkit::THostForm Host;
  TPathEdit* Edit;
  QStringList Asked;
  toolkit::TConnections Links;
};

}  // namespace

// The path bar: how a path becomes blocks, which blocks show, what a typed
// location leads to, and the bar's buttons.
class TestPathBar : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // --- splitting -------------------------------------------------------------------

  void splitsPathsIntoBlocks_data() {
    // Each row gives a raw path and the expected caption and path of every crumb. The first crumb
    // is always the drive overview, which leads to core::kQDrivePath.
    QTest::addColumn<QString>("path");
    QTest::addColumn<QStringList>("captions");
    QTest::addColumn<QStringList>("paths");
    const QString overview = QStringLiteral("Durov Udero");
    const QString q = core::kQDrivePath;
    // The overview's own path yields the overview crumb alone.
    QTest::newRow("drive overview") << q << QStringList{overview} << QStringList{q};
    QTest::newRow("root") << QStringLiteral("/") << QStringList{overview, u"/"_s}
                          << QStringList{q, u"/"_s};
    QTest::newRow("local") << QStringLiteral("/home/ann/Photos")
                           << QStringList{overview, u"/"_s, u"home"_s, u"ann"_s, u"Photos"_s}
                           << QStringList{q, u"/"_s, u"/home"_s, u"/home/ann"_s,
                                          u"/home/ann/Photos"_s};
    // Doubled slashes and "." vanish and ".." drops the folder before it, so the split ends at ann
    // and has no empty crumb for the trailing slash.
    QTest::newRow("untidy local") << QStringLiteral("/home//ann/./x/../")
                                  << QStringList{overview, u"/"_s, u"home"_s, u"ann"_s}
                                  << QStringList{q, u"/"_s, u"/home"_s, u"/home/ann"_s};
    // A file URI becomes a local path, with %20 decoded in both captions and paths.
    QTest::newRow("file uri") << QStringLiteral("file:///tmp/a%20b")
                              << QStringList{overview, u"/"_s, u"tmp"_s, u"a b"_s}
                              << QStringList{q, u"/"_s, u"/tmp"_s, u"/tmp/a b"_s};
    // Scheme and host form one root crumb, whose path ends in a slash. The crumbs after it have no
    // trailing slash.
    QTest::newRow("sftp") << QStringLiteral("sftp://host/dir/sub")
                          << QStringList{overview, u"sftp://host"_s, u"dir"_s, u"sub"_s}
                          << QStringList{q, u"sftp://host/"_s, u"sftp://host/dir"_s,
                                         u"sftp://host/dir/sub"_s};
    // For smb the share joins the server in the root crumb, so x is the only folder after it.
    QTest::newRow("smb share is the root")
        << QStringLiteral("smb://server/share/x")
        << QStringList{overview, u"smb://server/share"_s, u"x"_s}
        << QStringList{q, u"smb://server/share/"_s, u"smb://server/share/x"_s};
    QTest::newRow("smb server") << QStringLiteral("smb://server/")
                                << QStringList{overview, u"smb://server"_s}
                                << QStringList{q, u"smb://server/"_s};
    QTest::newRow("trash") << QStringLiteral("trash:///") << QStringList{overview, u"trash:///"_s}
                           << QStringList{q, u"trash:///"_s};
    // Here the captions decode %20 but the paths keep the escapes as typed, unlike the file URI
    // row.
    QTest::newRow("device, escaped name")
        << QStringLiteral("mtp://Phone_1/Internal%20storage/DCIM")
        << QStringList{overview, u"mtp://Phone_1"_s, u"Internal storage"_s, u"DCIM"_s}
        << QStringList{q, u"mtp://Phone_1/"_s, u"mtp://Phone_1/Internal%20storage"_s,
                       u"mtp://Phone_1/Internal%20storage/DCIM"_s};
    // odd is the decoded form of raw non-UTF-8 bytes. The last caption shows the byte as an escape
    // in text, while the path keeps odd itself, so navigating reaches the real bytes.
    const QString odd = toolkit::DecodeFileName(QByteArray("/tmp/") + kLatin1Name);
    QTest::newRow("name that is not UTF-8")
        << odd << QStringList{overview, u"/"_s, u"tmp"_s, u"caf\\xe9"_s}
        << QStringList{q, u"/"_s, u"/tmp"_s, odd};
    // A search pattern is not split into folders; it gets one caption after the overview.
    QTest::newRow("search results")
        << QStringLiteral("*105*") << QStringList{overview, u"Search..."_s}
        << QStringList{q, u"*105*"_s};
  }
  void splitsPathsIntoBlocks() {
    QFETCH(QString, path);
    QFETCH(QStringList, captions);
    QFETCH(QStringList, paths);
    const std::vector<TCrumb> crumbs = chrome::splitBreadcrumb(path);
    QCOMPARE(captionsOf(crumbs), captions);
    QCOMPARE(pathsOf(crumbs), paths);
  }

  // --- which blocks fit ------------------------------------------------------------

  void keepsTheFolderOnViewInSight_data() {
    // Columns: the width of each block (index 0 is the overview), the right edge available, the
    // expected first tail index, whether the middle collapsed, and the width the last block gets.
    QTest::addColumn<std::vector<float>>("widths");
    QTest::addColumn<float>("right");
    QTest::addColumn<int>("tail");
    QTest::addColumn<bool>("collapsed");
    QTest::addColumn<float>("lastWidth");
    // The first block ends at 10 + 93; blocks 10 apart; u"…"_s is 30 wide.
    QTest::newRow("all fit") << std::vector<float>{93, 28, 50, 60} << 400.f << 1 << false << 60.f;
    // Blocks end at 103, 141, 201 and 271, so 271 fits them all exactly. At 270 the middle
    // collapses: the ellipsis ends at 143 and the 60 block at 213; keeping the 50 block as well
    // would end at 273. That gives tail 3.
    QTest::newRow("all fit exactly")
        << std::vector<float>{93, 28, 50, 60} << 271.f << 1 << false << 60.f;
    QTest::newRow("one too many: the middle gives way")
        << std::vector<float>{93, 28, 50, 60} << 270.f << 3 << true << 60.f;
    std::vector<float> deep{93};
    deep.insert(deep.end(), 20, 40.f);
    // 93 plus twenty blocks of 40. The ellipsis ends at 143, then each block takes 50: 193, 243,
    // 293 fit and 343 does not. So indices 18 to 20 stay.
    QTest::newRow("deep path keeps its last three") << deep << 300.f << 18 << true << 40.f;
    // Even alone after the ellipsis, the last block starts at 153 and gets 300 - 153 = 147.
    QTest::newRow("the last alone too wide: elided after the …")
        << std::vector<float>{93, 28, 500} << 300.f << 2 << true << 147.f;
    // With nothing in between to hide there is no collapse. The last block starts at 113 and is
    // cut to 187.
    QTest::newRow("two blocks, the second too wide")
        << std::vector<float>{93, 500} << 300.f << 1 << false << 187.f;
    // Tail equal to the count means no block follows the overview, so lastWidth is 0.
    QTest::newRow("the drive overview alone")
        << std::vector<float>{93} << 50.f << 1 << false << 0.f;
  }
  void keepsTheFolderOnViewInSight() {
    QFETCH(std::vector<float>, widths);
    QFETCH(float, right);
    // The callback measures one block on demand; 30 is the ellipsis width and right is the edge.
    const chrome::TCrumbFit fit = chrome::fitBreadcrumb(
        int(widths.size()), [&](int i) { return widths.at(size_t(i)); }, 30, right);
    QTEST(fit.Tail, "tail");
    QTEST(fit.Collapsed, "collapsed");
    QTEST(fit.LastWidth, "lastWidth");
  }

  // A path thousands of folders deep measures only what shows.
  void fittingCostsWhatIsShown() {
    // Counts the width calls, to show fitting does not measure all 2000 blocks.
    int asked = 0;
    const chrome::TCrumbFit fit = chrome::fitBreadcrumb(
        2000,
        [&](int) {
          ++asked;
          return 40.f;
        },
        30, 600);
    QVERIFY(fit.Collapsed);
    // With 40 wide blocks and 600: the ellipsis ends at 143 and nine blocks fit up to 593. That
    // gives Tail 1991, shown 10, and at most 12 measurements allowed.
    const int shown = 2000 - fit.Tail + 1;  // the first block and the tail
    QVERIFY2(asked <= shown + 2, qPrintable(QString::number(asked)));
  }

  // --- blocks on screen ------------------------------------------------------------

  // Blocks are their caption's width + 28 (the arrow before it, a margin
  // after it), 29 high, from x 10 and 10 apart; the caption lies inside.
  void placesBlocksByTheirCaptions() {
    test::TDefaultSkinScope skin;
    TEditWindow w;
    w.Edit->SetPath(QStringLiteral("/home/ann/Photos"));
    const auto& blocks = w.Edit->Blocks();
    QCOMPARE(blockCaptions(w.Edit),
             (QStringList{u"Durov Udero"_s, u"/"_s, u"home"_s, u"ann"_s, u"Photos"_s}));
    // A block's width is the caption's advance in BlockFont rounded up, plus 28.
    const QFontMetricsF fm(TPathEdit::BlockFont());
    float x = 10;
    for (const TPathBlock* block : blocks) {
      QCOMPARE(block->Position(), QPointF(x, 0));
      const float caption = float(std::ceil(fm.horizontalAdvance(block->pbCaption)));
      QCOMPARE(block->Width(), caption + 28);
      // The caption's left offset plus its width must stay inside the block.
      QVERIFY(block->TextLayout.TopLeft.x() + caption <= block->Width());
      QCOMPARE(block->Height(), 29.f);
      QVERIFY(block->Visible());
      // The next block starts 10 after this one ends.
      x += block->Width() + 10;
    }
  }

  // In a narrow breadcrumb, u"Durov Udero"_s, a u"…"_s and the last folders show;
  // the u"…"_s steps to the nearest folder it hides, and nothing runs past the
  // right edge.
  void collapsesTheMiddleOfADeepPath() {
    test::TDefaultSkinScope skin;
    // Forty folders give 42 crumbs (overview, root and the folders), far more than 400 holds.
    TEditWindow w(400);
    QString path;
    for (int i = 0; i < 40; ++i) path += QStringLiteral("/folder%1").arg(i);
    w.Edit->SetPath(path);
    const QStringList captions = blockCaptions(w.Edit);
    QCOMPARE(captions.front(), QStringLiteral("Durov Udero"));
    QCOMPARE(captions.at(1), TPathEdit::EllipsisCaption);
    QCOMPARE(captions.back(), QStringLiteral("folder39"));
    // At most 11 blocks fit: the overview, the ellipsis and a short tail.
    QVERIFY(captions.size() < 12);
    const TPathBlock* last = w.Edit->Blocks().back();
    // Checks the tail, including any elided last block, does not run past the edit's width.
    QVERIFY(last->Position().x() + last->Width() <= 400);
    // The u"…"_s leads to the folder just before the first one still shown.
    const TPathBlock* ellipsis = w.Edit->Blocks().at(1);
    const TPathBlock* firstShown = w.Edit->Blocks().at(2);
    // The ellipsis leads to the parent of the first block still shown: its path cut at the last
    // slash.
    const QString expected =
        firstShown->pbPath.left(firstShown->pbPath.lastIndexOf(QLatin1Char('/')));
    QCOMPARE(ellipsis->pbPath, expected);
    // A full left click on the ellipsis sends that parent through OnNavigate.
    test::pressAt(&w.Host, w.CentreOf(ellipsis));
    test::releaseAt(&w.Host, w.CentreOf(ellipsis));
    QCOMPARE(w.Asked, QStringList{expected});
    // Wider, every block shows again.
    w.Edit->SetWidth(20000);
    QCOMPARE(w.Edit->Blocks().size(), size_t(42));
  }

  // A block under the pointer lights up.
  void highlightsTheBlockUnderThePointer() {
    test::TDefaultSkinScope skin;
    TEditWindow w;
    w.Edit->SetPath(u"/home/ann"_s);
    // Index 2 is "home", after the overview and "/".
    const TPathBlock* home = w.Edit->Blocks().at(2);
    const QRect r = home->LocalToAbsolute(home->LocalRect()).toRect();
    // Crops the rendered window to the block's rect, so the pixels can be compared before and
    // after hovering.
    const QImage before = w.Host.RenderToImage().copy(r);
    test::moveTo(&w.Host, w.CentreOf(home));
    QCOMPARE(home->scState, controls::scHot);
    QVERIFY(w.Host.RenderToImage().copy(r) != before);
    // Moving to (1, 1) leaves the block; the pixels must match the first render exactly.
    test::moveTo(&w.Host, QPointF(1, 1));
    QCOMPARE(w.Host.RenderToImage().copy(r), before);
  }

  // Only the left button goes through a block; the block a click frees (the
  // path shown changes) goes after the click.
  void onlyTheLeftButtonNavigates() {
    test::TDefaultSkinScope skin;
    TEditWindow w;
    w.Edit->SetPath(QStringLiteral("/home/ann"));
    const TPathBlock* home = w.Edit->Blocks().at(2);
    const QPointF at = w.CentreOf(home);
    // Right and middle clicks neither navigate nor open the text entry.
    test::sendMouse(&w.Host, QEvent::MouseButtonPress, at, Qt::RightButton, Qt::RightButton);
    test::sendMouse(&w.Host, QEvent::MouseButtonRelease, at, Qt::RightButton, Qt::NoButton);
    test::sendMouse(&w.Host, QEvent::MouseButtonPress, at, Qt::MiddleButton, Qt::MiddleButton);
    test::sendMouse(&w.Host, QEvent::MouseButtonRelease, at, Qt::MiddleButton, Qt::NoButton);
    QVERIFY(w.Asked.isEmpty());
    QVERIFY(!w.Edit->Editing());
    // The listener shows the new path at once, as the explorer does.
    toolkit::TConnection follow =
        w.Edit->OnNavigate.Connect([&w](const QString& Path) { w.Edit->SetPath(Path); });
    test::pressAt(&w.Host, at);
    test::releaseAt(&w.Host, at);
    QCOMPARE(w.Asked, QStringList{u"/home"_s});
    // Showing /home leaves only the overview, the root and home.
    QCOMPARE(blockCaptions(w.Edit), (QStringList{u"Durov Udero"_s, u"/"_s, u"home"_s}));
  }

  // --- location entry --------------------------------------------------------------

  void readsTypedLocations_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("base");
    // An empty target means the text must be refused with an error message.
    QTest::addColumn<QString>("target");  // empty: an error
    const QString home = QStringLiteral("/home/ann");
    // "~" expands to the home argument of parseLocation, not to the base.
    QTest::newRow("home") << u"~"_s << home << home;
    QTest::newRow("in home") << u"~/Music"_s << u"/"_s << u"/home/ann/Music"_s;
    // ".." after "~" climbs from /home/ann to /home.
    QTest::newRow("up from home") << u"~/../bob"_s << u"/"_s << u"/home/bob"_s;
    QTest::newRow("relative") << u"docs"_s << home << u"/home/ann/docs"_s;
    QTest::newRow("relative up") << u"../bob/x"_s << home << u"/home/bob/x"_s;
    // Extra ".." steps stop at the root instead of failing.
    QTest::newRow("no higher than the root") << u"../../../../.."_s << home << u"/"_s;
    QTest::newRow("full path, untidy") << u"//usr///lib/"_s << home << u"/usr/lib"_s;
    QTest::newRow("spaces around") << u"  /tmp  "_s << home << u"/tmp"_s;
    QTest::newRow("file uri") << u"file:///tmp/a%20b"_s << home << u"/tmp/a b"_s;
    // The host localhost is taken as this machine, the same as an empty host. Any other host is
    // refused.
    QTest::newRow("file uri, localhost") << u"file://localhost/tmp"_s << home << u"/tmp"_s;
    QTest::newRow("file uri of another machine") << u"file://elsewhere/tmp"_s << home << u""_s;
    // %E9 is decoded as a raw byte and passed through DecodeFileName, giving the same string a
    // directory made from those bytes has.
    QTest::newRow("file uri, bytes not UTF-8")
        << u"file:///tmp/caf%E9"_s << home
        << toolkit::DecodeFileName(QByteArray("/tmp/") + kLatin1Name);
    QTest::newRow("sftp") << u"sftp://host/dir"_s << home << u"sftp://host/dir"_s;
    QTest::newRow("smb") << u"smb://server/share"_s << home << u"smb://server/share"_s;
    QTest::newRow("trash") << u"trash:///"_s << home << u"trash:///"_s;
    QTest::newRow("relative on a share")
        << u"sub"_s << u"sftp://host/dir"_s << u"sftp://host/dir/sub"_s;
    // On a remote share, ".." stops at its root, which keeps the trailing slash.
    QTest::newRow("up on a share stops at its root")
        << u"../../.."_s << u"sftp://host/dir"_s << u"sftp://host/"_s;
    QTest::newRow("the drive overview") << u"qdrive:\\"_s << home << core::kQDrivePath;
    QTest::newRow("nothing") << u""_s << home << u""_s;
    QTest::newRow("only spaces") << u"   "_s << home << u""_s;
    // A relative name has no folder to join on the overview base, so it is refused.
    QTest::newRow("relative to the drive overview") << u"docs"_s << core::kQDrivePath << u""_s;
  }
  void readsTypedLocations() {
    QFETCH(QString, text);
    QFETCH(QString, base);
    QFETCH(QString, target);
    // parseLocation only reads the text; nothing is checked on disk here.
    const chrome::TLocation location =
        chrome::parseLocation(text, base, QStringLiteral("/home/ann"));
    if (target.isEmpty()) {
      // On an expected failure the message prints the target, to show what was wrongly accepted.
      QVERIFY2(!location.Valid() && !location.Error.isEmpty(), qPrintable(location.Target));
    } else {
      QVERIFY2(location.Valid(), qPrintable(location.Error));
      QCOMPARE(location.Target, target);
    }
  }

  // On a real folder: what does not exist is refused with the reason, a
  // file leads to its folder, and a name that is not UTF-8 is found again.
  void resolvesOnTheFileSystem() {
    // The temp folder holds sub, an empty file.txt, and a folder named with raw Latin-1 bytes.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("sub")));
    QFile file(dir.filePath(QStringLiteral("file.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray oddBytes = QFile::encodeName(dir.path()) + '/' + kLatin1Name;
    // ::mkdir takes the bytes as given, so the name on disk is not UTF-8.
    QVERIFY(::mkdir(oddBytes.constData(), 0700) == 0);
    const QString odd = toolkit::DecodeFileName(oddBytes);
    const QString home = QStringLiteral("/home/ann");

    QCOMPARE(chrome::resolveLocation(QStringLiteral("sub"), dir.path(), home).Target,
             dir.filePath(QStringLiteral("sub")));
    // A file resolves to the folder that holds it.
    QCOMPARE(chrome::resolveLocation(QStringLiteral("file.txt"), dir.path(), home).Target,
             dir.path());
    const chrome::TLocation missing =
        chrome::resolveLocation(QStringLiteral("missing/deeper"), dir.path(), home);
    QVERIFY(!missing.Valid());
    // The error names both what was typed and the reason.
    QVERIFY2(missing.Error.contains(QStringLiteral("missing/deeper")) &&
                 missing.Error.contains(QStringLiteral("no such folder")),
             qPrintable(missing.Error));
    // The decoded name resolves to itself, so the undecodable folder is found again.
    QCOMPARE(chrome::resolveLocation(odd, dir.path(), home).Target, odd);
    // Percent-encodes the temp path's bytes, keeping the slashes, then appends the Latin-1 byte as
    // %E9. The absolute URI makes the base irrelevant.
    const QString uri = QStringLiteral("file://") +
                        QString::fromLatin1(QFile::encodeName(dir.path()).toPercentEncoding("/")) +
                        QStringLiteral("/caf%E9");
    QCOMPARE(chrome::resolveLocation(uri, home, home).Target, odd);
    // QTemporaryDir cannot name it.
    QVERIFY(::rmdir(oddBytes.constData()) == 0);
  }

  void completesFolderNames_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("completed");
    const QStringList names{u"Documents"_s, u"Downloads"_s, u"Photos"_s, u"Photos 2020"_s};
    // A single match is completed in full and gets a slash, ready for the next level.
    QTest::newRow("one match") << u"Doc"_s << names << u"Documents/"_s;
    // Photos and Photos 2020 share "Photos"; since it is still ambiguous, no slash is added.
    QTest::newRow("shared beginning") << u"Pho"_s << names << u"Photos"_s;
    // Documents and Downloads share nothing beyond "Do", so the text stays as typed.
    QTest::newRow("nothing more shared") << u"Do"_s << names << u"Do"_s;
    // Case is ignored only when nothing matches exactly; the completion takes the folder's own
    // case.
    QTest::newRow("letter case when nothing else matches") << u"doc"_s << names << u"Documents/"_s;
    QTest::newRow("no match") << u"x"_s << names << u"x"_s;
    // An empty prefix matches every name, so a lone folder completes in full.
    QTest::newRow("nothing typed yet") << u""_s << QStringList{u"only"_s} << u"only/"_s;
  }
  void completesFolderNames() {
    QFETCH(QString, prefix);
    QFETCH(QStringList, names);
    QTEST(chrome::completeName(prefix, names), "completed");
  }

  // Only folders are offered, hidden ones when asked for, and a huge folder
  // is looked at only so far.
  void listsFolderNamesForCompletion() {
    QTemporaryDir dir;
    QDir d(dir.path());
    // Four folders, one hidden, plus a file and a symlink to b, to see what counts as a folder.
    for (const char* name : {"a1", "a2", ".hidden", "b"})
      QVERIFY(d.mkdir(QString::fromLatin1(name)));
    QFile file(d.filePath(QStringLiteral("a3.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QVERIFY(QFile::link(d.filePath(QStringLiteral("b")), d.filePath(QStringLiteral("a-link"))));
    const QByteArray bytes = QFile::encodeName(dir.path());
    // The link to a folder counts and a3.txt does not. In this order '-' comes before the digits.
    QCOMPARE(chrome::listFolderNames(bytes, QStringLiteral("a")),
             (QStringList{u"a-link"_s, u"a1"_s, u"a2"_s}));
    // Hidden folders appear only when the prefix itself starts with a dot.
    QCOMPARE(chrome::listFolderNames(bytes, QStringLiteral(".")), QStringList{u".hidden"_s});
    // With 500 and 2 passed, at most two names come back.
    QVERIFY(chrome::listFolderNames(bytes, QString(), 500, 2).size() <= 2);
    // An unreadable or missing folder gives an empty list rather than an error.
    QVERIFY(chrome::listFolderNames(QByteArray("/no/such/folder"), QString()).isEmpty());
  }

  // The entry: opened by a click on empty space with the path selected,
  // Tab completes, Escape goes back to the blocks; a place that does not
  // exist is reported and the field stays.
  void typesALocation() {
    test::TDefaultSkinScope skin;
    // The real inner/sub folders let completion and Return resolve against the disk.
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("inner/sub")));
    const QString inner = dir.filePath(QStringLiteral("inner"));
    TEditWindow w;
    // The host must be shown for the QLineEdit to become visible and take keys.
    w.Host.show();
    w.Edit->SetPath(inner);
    const TPathBlock* last = w.Edit->Blocks().back();
    // 60 past the last block and 14 down, inside the 29-high edit but on no block.
    const QPointF empty = last->LocalToAbsolute(QPointF(last->Width() + 60, 14));
    test::pressAt(&w.Host, empty);
    test::releaseAt(&w.Host, empty);
    QVERIFY(w.Edit->Editing());
    QLineEdit* line = w.Edit->Entry()->Widget();
    QVERIFY(line && line->isVisible());
    QCOMPARE(line->text(), inner);
    // The entry opens holding the whole path, all of it selected.
    QCOMPARE(line->selectedText(), inner);
    for (const TPathBlock* block : w.Edit->Blocks()) QVERIFY(!block->Visible());

    line->setText(QStringLiteral("~"));
    // Tab after "~" adds the slash.
    QTest::keyClick(line, Qt::Key_Tab);
    QCOMPARE(line->text(), QStringLiteral("~/"));
    line->setText(QStringLiteral("s"));
    // "s" completes against the shown folder, inner. QTRY_COMPARE polls, so the completion may
    // arrive after the key.
    QTest::keyClick(line, Qt::Key_Tab);
    QTRY_COMPARE(line->text(), QStringLiteral("sub/"));
    QVERIFY(w.Edit->Editing());

    line->setText(QStringLiteral("nowhere"));
    // A place that does not exist sends nothing and keeps the entry open; the last notice names
    // the text.
    QTest::keyClick(line, Qt::Key_Return);
    QVERIFY(w.Asked.isEmpty());
    QVERIFY(w.Edit->Editing());
    QVERIFY2(toolkit::NoticeHistory().last().contains(QStringLiteral("nowhere")),
             qPrintable(toolkit::NoticeHistory().join(QLatin1Char('\n'))));

    line->setText(QStringLiteral("sub"));
    // "sub" joins the shown folder. Nothing here calls SetPath, so Path() is still inner after
    // Escape.
    QTest::keyClick(line, Qt::Key_Return);
    QCOMPARE(w.Asked, QStringList{inner + QStringLiteral("/sub")});

    QTest::keyClick(line, Qt::Key_Escape);
    QVERIFY(!w.Edit->Editing());
    QVERIFY(!line->isVisible());
    for (const TPathBlock* block : w.Edit->Blocks()) QVERIFY(block->Visible());
    QCOMPARE(w.Edit->Path(), inner);
  }

  // A press elsewhere in the window, or a new path shown, ends the entry.
  void leavesTheEntry() {
    test::TDefaultSkinScope skin;
    TEditWindow w;
    w.Host.show();
    w.Edit->SetPath(QStringLiteral("/tmp"));
    // BeginEdit opens the entry without a click.
    w.Edit->BeginEdit();
    QVERIFY(w.Edit->Editing());
    // (5, 50) lies outside the edit, which spans x 20 to 920 and y 10 to 39.
    test::pressAt(&w.Host, QPointF(5, 50));
    test::releaseAt(&w.Host, QPointF(5, 50));
    QVERIFY(!w.Edit->Editing());
    w.Edit->BeginEdit();
    // Showing a new path while editing closes the entry and rebuilds the blocks.
    w.Edit->SetPath(QStringLiteral("/"));
    QVERIFY(!w.Edit->Editing());
    QCOMPARE(blockCaptions(w.Edit), (QStringList{u"Durov Udero"_s, u"/"_s}));
  }

  // --- the bar ---------------------------------------------------------------------

  // Back at 5, forward 2 after it, the drive band 5 after that with its
  // buttons 32 x 28 and 10 apart, the breadcrumb 20 after the band up to 10
  // before the cloud button at the right end.
  void laysOutTheBar() {
    test::TDefaultSkinScope skin;
    // Two drives give three buttons, since home comes first.
    TBarWindow w({driveRecord(u"/"_s, u"/"_s), driveRecord(u"/media/ann/STICK"_s, u"STICK"_s)});
    TPathBar* bar = w.Bar;
    QCOMPARE(bar->Height(), 39.f);
    QCOMPARE(bar->ButtonBack->Position(), QPointF(5, 5));
    const float forwardX = 5 + bar->ButtonBack->Width() + 2;
    QCOMPARE(bar->ButtonForward->Position(), QPointF(forwardX, 5));
    float x = forwardX + bar->ButtonForward->Width() + 5;
    // The home button plus one per drive.
    QCOMPARE(bar->pbDrivesList.size(), size_t(3));
    for (const TDriveButton* button : bar->pbDrivesList) {
      QCOMPARE(button->BoundsRect(), QRectF(x, 5, 32, 28));
      x += 32 + 10;
    }
    // The loop leaves one extra 10 gap; removing it and adding 20 gives the breadcrumb's left.
    const float editX = x - 10 + 20;
    QCOMPARE(bar->ButtonGoogleDrive->Position(), QPointF(1185 - 39, 5));
    // The breadcrumb is 29 high and ends 10 before the cloud button, which is placed 39 from the
    // right.
    QCOMPARE(bar->PathEdit->BoundsRect(), QRectF(editX, 5, 1185 - 39 - editX - 10, 29));
  }

  // Home first, then a letter per drive; a drive that goes away loses its
  // button and the breadcrumb moves up; a press on a button whose drive has
  // just gone is refused, and only the left button goes anywhere.
  void followsTheDrives() {
    test::TDefaultSkinScope skin;
    TBarWindow w({driveRecord(u"/"_s, u"/"_s), driveRecord(u"/media/ann/stick"_s, u"stick"_s),
                  driveRecord(u"/mnt/cd"_s, u"disc"_s, shell::TShellDriveKind::CDRom)});
    QStringList letters;
    for (const TDriveButton* button : w.Bar->pbDrivesList) letters << button->dbLetter;
    // The home button has no letter. The rest show the letters listed here.
    QCOMPARE(letters, (QStringList{u""_s, u"/"_s, u"S"_s, u"C"_s}));
    QVERIFY(w.Bar->pbDrivesList.front()->dbHome);
    QCOMPARE(w.Bar->pbDrivesList.back()->dbLetterX, 34.f);

    TDriveButton* stick = w.Bar->pbDrivesList.at(2);
    // A right click on a drive button asks for nothing.
    test::sendMouse(&w.Host, QEvent::MouseButtonPress, w.CentreOf(stick), Qt::RightButton,
                    Qt::RightButton);
    test::sendMouse(&w.Host, QEvent::MouseButtonRelease, w.CentreOf(stick), Qt::RightButton,
                    Qt::NoButton);
    QVERIFY(w.Asked.isEmpty());
    test::pressAt(&w.Host, w.CentreOf(stick));
    test::releaseAt(&w.Host, w.CentreOf(stick));
    QCOMPARE(w.Asked, QStringList{u"/media/ann/stick"_s});

    // Kept to check that the breadcrumb moves left by one button and one gap (32 + 10 = 42) after
    // the stick goes.
    const float editBefore = float(w.Bar->PathEdit->Position().x());
    // The stick goes; the list has not heard yet when it is pressed.
    w.SetDrives({driveRecord(u"/"_s, u"/"_s),
                 driveRecord(u"/mnt/cd"_s, u"disc"_s, shell::TShellDriveKind::CDRom)});
    w.Asked.clear();
    const QPointF stickAt = w.CentreOf(stick);
    test::pressAt(&w.Host, stickAt);
    test::releaseAt(&w.Host, stickAt);
    QVERIFY(w.Asked.isEmpty());
    // The refusal is reported with the missing drive's path.
    QVERIFY(toolkit::NoticeHistory().last().contains(QStringLiteral("/media/ann/stick")));
    QCOMPARE(w.Bar->pbDrivesList.size(), size_t(3));
    QCOMPARE(w.Bar->PathEdit->Position().x(), editBefore - 42);

    // The home button leads to pbHome.
    test::pressAt(&w.Host, w.CentreOf(w.Bar->pbDrivesList.front()));
    test::releaseAt(&w.Host, w.CentreOf(w.Bar->pbDrivesList.front()));
    QCOMPARE(w.Asked, QStringList{u"/home/ann"_s});
  }

  // Back and forward look dimmed, show no hover and do nothing while there
  // is nowhere to go.
  void dimsBackAndForward() {
    test::TDefaultSkinScope skin;
    TBarWindow w;
    int back = 0, forward = 0;
    toolkit::TConnections links;
    // Counts actions, to prove dimmed buttons do nothing.
    links.push_back(w.Bar->ButtonBack->OnAction.Connect([&](controls::TSmartButton*) { ++back; }));
    links.push_back(
        w.Bar->ButtonForward->OnAction.Connect([&](controls::TSmartButton*) { ++forward; }));
    // Renders the whole window and crops it to the button, so two looks compare pixel for pixel.
    const auto look = [&](const controls::TControl* Button) {
      const QRect r = Button->LocalToAbsolute(Button->LocalRect()).toRect();
      return w.Host.RenderToImage().copy(r);
    };
    // Renders both buttons enabled first, as the reference for dimmed and restored looks.
    w.Bar->SetHistory(true, true);
    const QImage backEnabled = look(w.Bar->ButtonBack);
    const QImage forwardEnabled = look(w.Bar->ButtonForward);
    w.Bar->SetHistory(false, false);
    QVERIFY(look(w.Bar->ButtonBack) != backEnabled);
    QVERIFY(look(w.Bar->ButtonForward) != forwardEnabled);

    const QPointF backAt = w.CentreOf(w.Bar->ButtonBack);
    const QPointF forwardAt = w.CentreOf(w.Bar->ButtonForward);
    test::moveTo(&w.Host, backAt);
    // A disabled button shows no hover state.
    QCOMPARE(w.Bar->ButtonBack->sbState, controls::bsNormal);
    test::pressAt(&w.Host, backAt);
    test::releaseAt(&w.Host, backAt);
    test::pressAt(&w.Host, forwardAt);
    test::releaseAt(&w.Host, forwardAt);
    QCOMPARE(back + forward, 0);

    w.Bar->SetHistory(true, false);
    // Re-enabled, back looks exactly as it did before.
    QCOMPARE(look(w.Bar->ButtonBack), backEnabled);
    test::pressAt(&w.Host, backAt);
    test::releaseAt(&w.Host, backAt);
    test::pressAt(&w.Host, forwardAt);
    test::releaseAt(&w.Host, forwardAt);
    QCOMPARE(back, 1);
    QCOMPARE(forward, 0);
  }

  void resizesFromTheBackground_data() {
    QTest::addColumn<float>("x");
    QTest::addColumn<int>("edges");
    // x is measured across the bar's background: near the left end it resizes from the bottom and
    // left edges, near the right end from the bottom and right, elsewhere only from the bottom.
    QTest::newRow("left end") << 3.f << int(Qt::BottomEdge | Qt::LeftEdge);
    QTest::newRow("middle") << 600.f << int(Qt::BottomEdge);
    QTest::newRow("right end") << 1180.f << int(Qt::BottomEdge | Qt::RightEdge);
  }
  void resizesFromTheBackground() {
    QFETCH(float, x);
    TBarWindow w;
    // ResizeEdges returns Qt edge flags; the int cast lets them match the row's value.
    QTEST(int(w.Bar->ResizeEdges(x)), "edges");
  }
};

// The moc file included below supplies the meta-object for TestPathBar, which declares Q_OBJECT
// inside this .cpp.
DIZAD_TEST(TestPathBar)
#include "tst_pathbar.moc"
