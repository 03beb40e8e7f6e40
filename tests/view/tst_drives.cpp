#include "testregistry.h"
#include "viewfixture.h"

#include "shell/shellaccess.h"
#include "shell/volumequery.h"
#include "toolkit/bitmap.h"
#include "toolkit/memo.h"
#include "view/driveitem.h"
#include "view/itemfactory.h"
#include "view/mediawatcher.h"
#include "view/placeitem.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <atomic>
#include <condition_variable>
#include <mutex>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

using shell::TShellDriveKind;

shell::TItemIdList driveRecord(TShellDriveKind kind, const QString& path, const QString& name,
                               const QString& display = QString()) {
  auto rec = std::make_shared<shell::TItemIdData>();
  rec->Name = name;
  rec->SetDisplayName(display.isEmpty() ? name : display);
  // An empty path stays empty (not the name): such a card asks no volume.
  rec->SetFullPath(path.isEmpty() ? QStringLiteral("") : path);
  rec->Kind = shell::TEntryKind::Drive;
  rec->DriveKind = kind;
  rec->Native = !shell::isUriLocation(path);
  rec->HasFindData = true;
  return rec;
}

shell::TVolumeAnswer answer(quint64 total, quint64 free, bool ready = true,
                            const QString& fs = QStringLiteral("ext4")) {
  shell::TVolumeAnswer a;
  a.Answered = true;
  a.Ready = ready;
  a.Total = total;
  a.FreeToUser = free;
  a.FileSystem = fs;
  return a;
}

// A card filed in a drive group of the given width, outside any folder.
struct TCard {
  std::unique_ptr<TGroupData> Group;
  // The card, as a folder's item list would own it: freed before its group,
  // which it leaves on the way out.
  std::unique_ptr<TItemData> Owned;
  TDriveItem* Item = nullptr;
  TCard(TShellDriveKind kind, const QString& path, const QString& name, float width = 1000) {
    TItemData* item = CreateShellItem(nullptr, nullptr, driveRecord(kind, path, name));
    item->SetOwnedByParent(false);
    Owned.reset(item);
    Item = dynamic_cast<TDriveItem*>(item);
    // Without a path the card asks no volume: the test answers for it.
    Q_ASSERT(path.isEmpty() == Item->Path().isEmpty());
    Group.reset(CreateGroupForID(item->GroupID()));
    Group->SetWidth(width);
    Group->AddItem(item);
  }
  void Layout() {
    QRectF rect;
    Item->ResizeToStyle(-1, -1, rect);
  }
};

// The colour of the card's painting at (x, y).
QRgb paintedAt(TDriveItem* card, int x, int y) {
  toolkit::TBitmap bitmap(int(card->Width()), int(card->Height()));
  bitmap.Clear(0);
  toolkit::TCanvas& canvas = bitmap.Canvas();
  canvas.BeginScene();
  canvas.VisibleRect = card->LocalRect();
  card->Paint(canvas);
  canvas.EndScene();
  return bitmap.Image().pixel(x, y);
}

enum class TTint { Green, Orange, Red, Grey };
TTint tintOf(QRgb c) {
  const int r = qRed(c), g = qGreen(c), b = qBlue(c);
  if (qAbs(r - g) < 20 && qAbs(g - b) < 20) return TTint::Grey;
  if (g > r) return TTint::Green;
  return g > 150 ? TTint::Orange : TTint::Red;
}

}  // namespace

Q_DECLARE_METATYPE(dizad::shell::TShellDriveKind)

// Drive cards: layout, size texts, the bar, the preview grid, the kinds, and
// volume data that never blocks the window.
class TestDrives : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void usedSpaceBar_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("element");
    QTest::addColumn<int>("fill");
    const QString green = QStringLiteral("Device.SizeBar.Green");
    const QString orange = QStringLiteral("Device.SizeBar.Orange");
    const QString red = QStringLiteral("Device.SizeBar.Red");
    QTest::newRow("empty volume") << 1000LL << 1000LL << 0 << green << 0;
    QTest::newRow("half") << 1000LL << 500LL << 50 << green << 70;
    QTest::newRow("80 is still green") << 1000LL << 200LL << 80 << green << 112;
    QTest::newRow("81 is orange") << 1000LL << 190LL << 81 << orange << 113;
    QTest::newRow("90 is still orange") << 1000LL << 100LL << 90 << orange << 126;
    QTest::newRow("91 is red") << 1000LL << 90LL << 91 << red << 127;
    QTest::newRow("full fills all 140") << 1000LL << 0LL << 100 << red << 140;
    // 99.5 and 62.5 round to the even neighbour.
    QTest::newRow("tie up") << 200LL << 1LL << 100 << red << 140;
    QTest::newRow("tie down") << 8LL << 3LL << 62 << green << 87;
    // No size (an empty drive, a failed query): no division, an empty bar.
    QTest::newRow("size 0") << 0LL << 0LL << 0 << green << 0;
  }
  void usedSpaceBar() {
    QFETCH(qint64, size);
    QFETCH(qint64, free);
    QFETCH(int, percent);
    QFETCH(QString, element);
    QFETCH(int, fill);
    const qint32 used = TDriveItem::UsedPercent(size, free);
    QCOMPARE(used, percent);
    QCOMPARE(TDriveItem::SizeBarElement(used), element);
    QCOMPARE(TDriveItem::SizeBarFill(used), fill);
  }

  void percentOutsideRangeDrawsNoFill() {
    QCOMPARE(TDriveItem::SizeBarElement(-1), QString());
    QCOMPARE(TDriveItem::SizeBarElement(101), QString());
    QCOMPARE(TDriveItem::SizeBarFill(101), 0);
  }

  void storageText_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<QString>("text");
    QTest::newRow("500 GB") << 500000000000LL << 100000000000LL
                            << QStringLiteral("465.66 GB | 93.13 GB");
    QTest::newRow("size 0") << 0LL << 0LL << QStringLiteral("0 bytes | 0 bytes");
    QTest::newRow("small") << 1048577LL << 1024LL << QStringLiteral("1 MB | 1024 bytes");
  }
  void storageText() {
    QFETCH(qint64, size);
    QFETCH(qint64, free);
    QFETCH(QString, text);
    QCOMPARE(TDriveItem::StorageText(size, free), text);
  }

  // The kinds by type token: class, group, caption, readiness, letter place.
  void kinds_data() {
    QTest::addColumn<TShellDriveKind>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<float>("letterX");
    QTest::newRow("root") << TShellDriveKind::Fixed << QStringLiteral("/")
                          << QStringLiteral("#FixedDrives") << QStringLiteral("Local Disk Data")
                          << QStringLiteral("/") << 32.0f;
    QTest::newRow("RAM disk is a local disk")
        << TShellDriveKind::RamDisk << QStringLiteral("/mnt/ram") << QStringLiteral("#FixedDrives")
        << QStringLiteral("Local Disk Data") << QStringLiteral("R") << 32.0f;
    QTest::newRow("removable") << TShellDriveKind::Removable << QStringLiteral("/media/me/stick")
                               << QStringLiteral("#RemovableDrives")
                               << QStringLiteral("Removable Disk Data") << QStringLiteral("S")
                               << 32.0f;
    QTest::newRow("optical") << TShellDriveKind::CDRom << QStringLiteral("/media/me/disc")
                             << QStringLiteral("#CDROMDrives") << QStringLiteral("CD-ROM Data")
                             << QStringLiteral("D") << 34.0f;
    QTest::newRow("network") << TShellDriveKind::Remote << QStringLiteral("/net/share")
                             << QStringLiteral("#RemoteDrives")
                             << QStringLiteral("Remote Drive Data") << QStringLiteral("S") << 34.0f;
    // A location without a mount folder takes the letter of its name.
    QTest::newRow("phone") << TShellDriveKind::Mobile << QStringLiteral("mtp://Pixel_7_1234/")
                           << QStringLiteral("#PortableDevices")
                           << QStringLiteral("Portable Device Data") << QStringLiteral("D")
                           << 32.0f;
  }
  void kinds() {
    QFETCH(TShellDriveKind, kind);
    QFETCH(QString, path);
    QFETCH(QString, group);
    QFETCH(QString, caption);
    QFETCH(QString, letter);
    QFETCH(float, letterX);
    TViewFixture fx;
    std::unique_ptr<TItemData> item(CreateShellItem(
        nullptr, nullptr, driveRecord(kind, path, QStringLiteral("data"), QStringLiteral("Data"))));
    auto* drive = dynamic_cast<TDriveItem*>(item.get());
    QVERIFY(drive);
    QCOMPARE(drive->GroupID(), group);
    QCOMPARE(drive->CardCaption(), caption);
    QCOMPARE(drive->DriveLetter(), letter);
    QCOMPARE(drive->Path(), path);
    // Buttons: the letter right of a 32-pixel button.
    drive->idStyle = vsButton;
    QRectF rect;
    drive->ResizeToStyle(32, 28, rect);
    QCOMPARE(rect, QRectF(0, 0, 32, 28));
    QCOMPARE(drive->CaptionLayout.Text, letter);
    QCOMPARE(drive->CaptionLayout.TopLeft, QPointF(letterX, 0));
    // A button asks its volume nothing.
    QCOMPARE(drive->VolumeState(), TVolumeState::Unasked);
  }

  // Optical and network drives never list their root; the others do once the
  // volume answers.
  void readiness() {
    TViewFixture fx;
    TCard local(TShellDriveKind::Fixed, QStringLiteral("/"), QStringLiteral("/"));
    TCard disc(TShellDriveKind::CDRom, QStringLiteral("/media/disc"), QStringLiteral("disc"));
    TCard share(TShellDriveKind::Remote, QStringLiteral("/net/x"), QStringLiteral("x"));
    TCard stick(TShellDriveKind::Removable, QStringLiteral("/media/s"), QStringLiteral("s"));
    QVERIFY(!local.Item->DriveReady());
    local.Item->SetVolumeAnswer(answer(100, 50));
    QVERIFY(local.Item->DriveReady());
    for (TCard* c : {&disc, &share}) {
      c->Item->SetVolumeAnswer(answer(100, 50));
      QVERIFY(!c->Item->DriveReady());
    }
    QVERIFY(stick.Item->DriveReady());
  }

  // The card: 110 high, as wide as its group; the texts where the design
  // puts them; the sizes once the volume answered.
  void cardLayout() {
    TViewFixture fx;
    TCard card(TShellDriveKind::Fixed, QString(), QStringLiteral("/"));
    TDriveItem* d = card.Item;
    card.Layout();
    QCOMPARE(d->Width(), 1000.0f);
    QCOMPARE(d->Height(), 110.0f);
    QCOMPARE(d->CaptionLayout.Text, QStringLiteral("Local Disk /"));
    QCOMPARE(d->CaptionLayout.TopLeft, QPointF(110, 15));
    QCOMPARE(d->CaptionLayout.MaxSize, QSizeF(140, 29));
    QCOMPARE(d->FileSytemLayout.TopLeft, QPointF(110, 15 + d->CaptionLayout.TextRect().height()));
    QCOMPARE(d->FileSytemLayout.MaxSize, QSizeF(140, 28));
    QCOMPARE(d->StorageFreeLayout.TopLeft, QPointF(115, 70));
    // Nothing answered yet: the name shows, the sizes do not.
    QVERIFY(!d->SizesKnown());
    QCOMPARE(d->StorageFreeLayout.Text, QString());
    QCOMPARE(d->FileSytemLayout.Text, QString());

    d->SetVolumeAnswer(answer(500000000000ULL, 100000000000ULL));
    QCOMPARE(d->diDriveData.DiskSize, 500000000000LL);
    QCOMPARE(d->diDriveData.FreeSpace, 100000000000LL);
    QCOMPARE(d->diDriveData.FreeSizePercent, 80);
    QCOMPARE(d->diDriveData.FileSystem, QStringLiteral("ext4"));
    QCOMPARE(d->StorageFreeLayout.Text, QStringLiteral("465.66 GB | 93.13 GB"));
    QCOMPARE(d->FileSytemLayout.Text, QStringLiteral("ext4"));
    // The group's width follows the folder: the card follows the group.
    card.Group->SetWidth(700);
    card.Layout();
    QCOMPARE(d->Width(), 700.0f);
  }

  // The bar is painted in the colour of the used share, as long as the share.
  void barPainting_data() {
    QTest::addColumn<qint64>("free");
    QTest::addColumn<int>("tint");
    QTest::addColumn<int>("fillEnd");
    QTest::newRow("half, green") << 500LL << int(TTint::Green) << 180;
    QTest::newRow("85, orange") << 150LL << int(TTint::Orange) << 229;
    QTest::newRow("95, red") << 50LL << int(TTint::Red) << 243;
  }
  void barPainting() {
    QFETCH(qint64, free);
    QFETCH(int, tint);
    QFETCH(int, fillEnd);
    TViewFixture fx;
    TCard card(TShellDriveKind::Fixed, QString(), QStringLiteral("/"));
    card.Layout();
    card.Item->SetVolumeAnswer(answer(1000, quint64(free)));
    card.Item->StorageFreeLayout.Text.clear();  // keep the glyphs off the samples
    QCOMPARE(int(tintOf(paintedAt(card.Item, 112, 78))), tint);
    QCOMPARE(int(tintOf(paintedAt(card.Item, fillEnd - 4, 78))), tint);
    QCOMPARE(tintOf(paintedAt(card.Item, fillEnd + 4, 78)), TTint::Grey);
  }

  // A long name is elided inside the card's left panel: nothing of it is
  // painted over the rows beside the panel.
  void longNameStaysInThePanel() {
    TViewFixture fx;
    const auto render = [](const QString& name) {
      TCard card(TShellDriveKind::Fixed, QString(), name);
      card.Layout();
      card.Item->SetVolumeAnswer(
          answer(1000, 500, true, QStringLiteral("an unusually long file system")));
      toolkit::TBitmap bitmap(int(card.Item->Width()), int(card.Item->Height()));
      bitmap.Clear(0);
      toolkit::TCanvas& canvas = bitmap.Canvas();
      canvas.BeginScene();
      canvas.VisibleRect = card.Item->LocalRect();
      card.Item->Paint(canvas);
      canvas.EndScene();
      return bitmap.Image().copy(252, 10, 60, 50);
    };
    const QImage plain = render(QStringLiteral("d"));
    const QImage longName = render(QStringLiteral("a drive with a very long name indeed"));
    QCOMPARE(longName, plain);
  }

  // A volume of size 0 or one that cannot tell: an empty bar and zero sizes.
  // One that never answers: no bar, no sizes.
  void zeroAndUnknownSizes() {
    TViewFixture fx;
    TCard zero(TShellDriveKind::CDRom, QString(), QStringLiteral("disc"));
    zero.Layout();
    zero.Item->SetVolumeAnswer(answer(0, 0, true, QStringLiteral("iso9660")));
    QCOMPARE(zero.Item->diDriveData.FreeSizePercent, 0);
    QCOMPARE(zero.Item->StorageFreeLayout.Text, QStringLiteral("0 bytes | 0 bytes"));
    zero.Item->StorageFreeLayout.Text.clear();
    QCOMPARE(tintOf(paintedAt(zero.Item, 112, 78)), TTint::Grey);  // the empty bar

    TCard failed(TShellDriveKind::Fixed, QString(), QStringLiteral("x"));
    failed.Layout();
    failed.Item->SetVolumeAnswer(answer(123, 45, false, QStringLiteral("nfs")));
    QCOMPARE(failed.Item->VolumeState(), TVolumeState::NotReady);
    QCOMPARE(failed.Item->diDriveData.DiskSize, 0);
    QCOMPARE(failed.Item->StorageFreeLayout.Text, QStringLiteral("0 bytes | 0 bytes"));
    QCOMPARE(failed.Item->FileSytemLayout.Text, QStringLiteral("nfs"));

    TCard silent(TShellDriveKind::Fixed, QString(), QStringLiteral("y"));
    silent.Layout();
    silent.Item->SetVolumeAnswer(shell::TVolumeAnswer());
    QCOMPARE(silent.Item->VolumeState(), TVolumeState::NoAnswer);
    QCOMPARE(silent.Item->StorageFreeLayout.Text, QString());
    // Where the empty bar of the zero card is, this one shows no bar.
    QVERIFY(paintedAt(silent.Item, 112, 78) != paintedAt(zero.Item, 112, 78));
  }

  // The preview grid: every folder of the root (hidden ones too, files not),
  // in name order, in cells of 174 from x 278, 20 apart, wrapping down by 21;
  // rows below the card are hidden.
  void previewGrid_data() {
    QTest::addColumn<int>("folders");
    QTest::addColumn<QList<QPointF>>("places");
    QTest::addColumn<int>("shown");
    QTest::newRow("eight on 1000")
        << 8 << QList<QPointF>{{278, 3},  {472, 3},  {666, 3},  {278, 24},
                               {472, 24}, {666, 24}, {278, 45}, {472, 45}}
        << 8;
    // Five lines fit (y 3 ... 87); the sixth starts at 108 and is hidden.
    QTest::newRow("twenty on 1000")
        << 20 << QList<QPointF>{{278, 3}, {278, 87}, {666, 87}, {278, 108}, {472, 108}} << 15;
  }
  void previewGrid() {
    QFETCH(int, folders);
    QFETCH(QList<QPointF>, places);
    QFETCH(int, shown);
    QTemporaryDir dir;
    for (int i = 0; i < folders; ++i)
      QDir(dir.path())
          .mkdir(QStringLiteral("%1f%2")
                     .arg(i == 0 ? QStringLiteral(".") : QString())
                     .arg(i, 2, 10, QLatin1Char('0')));
    test::writeFile(dir.path() + QStringLiteral("/a-file.txt"));
    TViewFixture fx;
    TCard card(TShellDriveKind::Fixed, dir.path(), QStringLiteral("root"));
    card.Layout();
    card.Item->SetVolumeAnswer(answer(1000, 500));
    card.Item->LoadSubitems();  // on the GUI thread its hand-over runs at once
    QVERIFY(card.Item->idSubItems);
    QCOMPARE(card.Item->idSubItems->Count(), folders);
    int visible = 0;
    QStringList names;
    for (int i = 0; i < folders; ++i) {
      auto* row = static_cast<TItemData*>(card.Item->idSubItems->GetControl(i));
      QVERIFY(dynamic_cast<TFolderItem*>(row));
      QCOMPARE(row->idStyle, vsQDrive);
      QVERIFY(row->HitTest());  // rows open their folder
      QCOMPARE(row->Width(), 174.0f);
      QCOMPARE(row->Height(), 18.0f);
      names << row->FileName();
      if (row->Visible()) ++visible;
    }
    QCOMPARE(visible, shown);
    QCOMPARE(names.first(), QStringLiteral(".f00"));  // hidden folders too
    QVERIFY(!names.contains(QStringLiteral("a-file.txt")));
    auto at = [&](int i) {
      return static_cast<TItemData*>(card.Item->idSubItems->GetControl(i))->Position();
    };
    if (folders == 8) {
      for (int i = 0; i < 8; ++i) QCOMPARE(at(i), places[i]);
    } else {
      QCOMPARE(at(0), places[0]);
      QCOMPARE(at(12), places[1]);
      QCOMPARE(at(14), places[2]);
      QCOMPARE(at(15), places[3]);
      QCOMPARE(at(16), places[4]);
    }
    // Drive cards have one look: their group offers no other style (one
    // would leave blank cards), and a style request changes nothing.
    QVERIFY(!card.Group->gdStyled);
    card.Group->SetTiles();
    card.Layout();
    QCOMPARE(card.Item->idStyle, vsQDrive);
    int stillVisible = 0;
    for (int i = 0; i < folders; ++i)
      if (card.Item->idSubItems->GetControl(i)->Visible()) ++stillVisible;
    QCOMPARE(stillVisible, shown);
  }

  // Optical and network drives list nothing; a drive that stopped answering
  // loses its rows.
  void noRowsWhenNotReady() {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("x"));
    TViewFixture fx;
    TCard disc(TShellDriveKind::CDRom, dir.path(), QStringLiteral("disc"));
    disc.Layout();
    disc.Item->SetVolumeAnswer(answer(10, 0));
    disc.Item->LoadSubitems();
    QVERIFY(!disc.Item->idSubItems || disc.Item->idSubItems->Count() == 0);
    TCard local(TShellDriveKind::Fixed, dir.path(), QStringLiteral("local"));
    local.Layout();
    local.Item->SetVolumeAnswer(answer(10, 0));
    local.Item->LoadSubitems();
    QCOMPARE(local.Item->idSubItems->Count(), 1);
    local.Item->SetVolumeAnswer(answer(10, 0, false));
    local.Item->LoadSubitems();
    QCOMPARE(local.Item->idSubItems->Count(), 0);
  }

  // A volume that hangs holds no thread the window waits for: the card shows
  // its name, after the time limit it shows no sizes and one line is logged,
  // and a late answer still fills it. A card freed while its volume hangs is
  // not reached by the answer.
  void hungVolume() {
    struct TLatch {
      std::mutex Lock;
      std::condition_variable Cond;
      bool Open = false;
      std::atomic<int> Asked{0};
      std::atomic<bool> OnGui{false};
    };
    auto latch = std::make_shared<TLatch>();
    const auto savedAsker = shell::TVolumeQuery::Asker();
    const int savedTimeout = TDriveItem::VolumeTimeoutMs();
    shell::TVolumeQuery::Asker() = [latch](const QString&) {
      if (toolkit::IsGuiThread()) latch->OnGui = true;
      ++latch->Asked;
      std::unique_lock lock(latch->Lock);
      latch->Cond.wait(lock, [&] { return latch->Open; });
      return answer(2048, 1024);
    };
    TDriveItem::VolumeTimeoutMs() = 300;
    const auto release = [&] {
      {
        std::lock_guard lock(latch->Lock);
        latch->Open = true;
      }
      latch->Cond.notify_all();
    };
    struct TRestore {
      std::function<void()> Fn;
      ~TRestore() { Fn(); }
    } restore{[&] {
      release();
      shell::TVolumeQuery::Asker() = savedAsker;
      TDriveItem::VolumeTimeoutMs() = savedTimeout;
    }};

    TViewFixture fx;
    const QString root =
        QStringLiteral("/net/dead-share-%1").arg(QCoreApplication::applicationPid());
    TCard card(TShellDriveKind::Fixed, root, QStringLiteral("dead"));
    auto gone = std::make_unique<TCard>(TShellDriveKind::Fixed, root + QStringLiteral("-2"),
                                        QStringLiteral("dead2"));
    card.Layout();
    gone->Layout();
    // Laying out asked, but waited neither for the answer nor for the limit.
    QCOMPARE(card.Item->CaptionLayout.Text, QStringLiteral("Local Disk dead"));
    QCOMPARE(card.Item->VolumeState(), TVolumeState::Asking);
    QCOMPARE(gone->Item->VolumeState(), TVolumeState::Asking);
    QTRY_COMPARE(latch->Asked.load(), 2);
    QTRY_COMPARE(card.Item->VolumeState(), TVolumeState::NoAnswer);
    QCOMPARE(card.Item->StorageFreeLayout.Text, QString());
    const auto timeouts = [&] {
      return toolkit::LogMemo()
          .Lines()
          .filter(root)
          .filter(QStringLiteral("did not answer"))
          .size();
    };
    QTRY_COMPARE(timeouts(), 2);  // one line per volume
    // Asking again while the volume hangs starts no further thread.
    const int asked = shell::TVolumeQuery::QuestionsAsked();
    card.Item->QueryVolume();
    card.Item->QueryVolume();
    QCOMPARE(shell::TVolumeQuery::QuestionsAsked(), asked);
    gone.reset();
    release();
    QTRY_COMPARE(card.Item->VolumeState(), TVolumeState::Ready);
    QCOMPARE(card.Item->StorageFreeLayout.Text, QStringLiteral("2 KB | 1024 bytes"));
    QVERIFY(!latch->OnGui);
    QCOMPARE(latch->Asked.load(), 2);
    // The re-asked card timed out once more before the answer came at most.
    QVERIFY(timeouts() <= 3);
  }

  // Which mounts open a tab: a volume of its own mounted whole, not a bind
  // mount of one mounted before, not a share, RAM disk or FUSE file system.
  void insertedMedia() {
    const QByteArray table =
        "21 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
        "40 21 0:31 / /home/u/ram rw - tmpfs tmpfs rw\n"
        "41 21 7:0 / /home/u/stick rw - ext2 /dev/loop0 rw\n"
        "42 21 7:0 / /home/u/again rw - ext2 /dev/loop0 rw\n"
        "43 21 8:1 /srv /home/u/srv rw - ext4 /dev/sda1 rw\n"
        "44 21 0:50 / /home/u/share rw - nfs4 server:/x rw\n"
        "45 21 8:17 / /media/u/USB\\040STICK rw - vfat /dev/sdb1 rw\n";
    const std::vector<shell::TMountEntry> entries = shell::parseMountInfo(table);
    QStringList inserted;
    for (const shell::TMountEntry& e : entries)
      if (TMediaWatcher::IsInsertedMedia(e, entries)) inserted << e.MountPoint;
    QCOMPARE(inserted, (QStringList{QStringLiteral("/"), QStringLiteral("/home/u/stick"),
                                    QStringLiteral("/media/u/USB STICK")}));
    QVERIFY(!TMediaWatcher::IsInsertedMedia(QStringLiteral("mtp://phone/")));
    QVERIFY(!TMediaWatcher::IsInsertedMedia(QStringLiteral("/no/such/mount")));
  }

  // The overview of this machine, as the first tab shows it: the places,
  // then "/" first among the drives, as a local disk with its sizes and its root folders as rows; a
  // double click goes to the drive, back returns to the overview.
  void overviewOfThisMachine() {
    TViewFixture fx(1200, 800);
    TDataHolder* tab = Explorer->TabAdd(QStringLiteral("QDrive:\\"), true);
    QVERIFY(tab);
    auto* overview = dynamic_cast<TQuickDriveFolder*>(tab->dhFolder);
    QVERIFY(overview);
    QVERIFY(TViewFixture::waitLoaded(overview));
    QVERIFY(overview->Monitor_Active());
    QVERIFY(overview->vfGroups.Count() > 0);
    QCOMPARE(test::groupIds(overview).mid(0, 2),
             QStringList({QStringLiteral("#Places"), QStringLiteral("#FixedDrives")}));
    auto* fixed = static_cast<TGroupData*>(overview->vfGroups.GetControl(1));
    auto* root = dynamic_cast<TLocalDrive*>(fixed->gdPointers.front().ItemData);
    QVERIFY(root);
    QCOMPARE(root->Path(), QStringLiteral("/"));
    QCOMPARE(overview->DriveCard(QStringLiteral("/")), root);
    QCOMPARE(root->Width(), overview->Width() - 60);
    QCOMPARE(root->Height(), 110.0f);
    QTRY_COMPARE(root->VolumeState(), TVolumeState::Ready);
    // A card paints its drive's icon large: the 256-pixel rendering is made.
    QTRY_VERIFY(root->idIconData.load() &&
                root->idIconData.load()->idResult.load() == skin::irLoaded);
    QVERIFY(!root->idIconData.load()->idIconPNG.IsEmpty());
    // A drive's icon is its own entry, not its type's in the shared cache.
    QVERIFY(root->idIconData.load()->idEmbedded);
    QCOMPARE(root->idEmbeddedIcon.get(), root->idIconData.load());
    QVERIFY(root->diDriveData.DiskSize > 0);
    QVERIFY(!root->diDriveData.FileSystem.isEmpty());
    QVERIFY(root->StorageFreeLayout.Text.contains(QStringLiteral(" | ")));
    // The root's folders ("/usr", "/etc" ...) as rows, registered with the folder.
    QTRY_VERIFY(root->idSubItems && root->idSubItems->Count() > 0);
    QStringList rows;
    for (int i = 0; i < root->idSubItems->Count(); ++i)
      rows << static_cast<TItemData*>(root->idSubItems->GetControl(i))->Path();
    QVERIFY2(rows.contains(QStringLiteral("/usr")), qPrintable(rows.join(QLatin1Char(' '))));
    QVERIFY(overview->PointerCount() > overview->vfItems.Count());
    // Every card's kind matches its group.
    for (int i = 0; i < overview->vfItems.Count(); ++i) {
      auto* card = static_cast<TItemData*>(overview->vfItems.GetControl(i));
      QVERIFY(dynamic_cast<TDriveItem*>(card) || dynamic_cast<TPlaceItem*>(card));
      QCOMPARE(card->idGroup->gdID, card->GroupID());
    }
    root->MouseDouble(controls::TMouseButton::Left, 0, 10, 10);
    QCOMPARE(tab->CurrentPath(), QStringLiteral("/"));
    QVERIFY(dynamic_cast<TLocalFolder*>(tab->dhFolder));
    // A row opens its folder.
    tab->Path_GoBack();
    QCOMPARE(tab->dhFolder, overview);
    QTRY_VERIFY(root->idSubItems && root->idSubItems->Count() > 0);
    TItemData* usr = nullptr;
    for (int i = 0; i < root->idSubItems->Count(); ++i) {
      auto* row = static_cast<TItemData*>(root->idSubItems->GetControl(i));
      if (row->Path() == QStringLiteral("/usr")) usr = row;
    }
    QVERIFY(usr);
    usr->MouseDouble(controls::TMouseButton::Left, 0, 5, 5);
    QCOMPARE(tab->CurrentPath(), QStringLiteral("/usr"));
  }

  // The person's own folders head the overview as folder cards, in the
  // usual order, only those that exist; their rows show what they hold and
  // a double click opens one.
  void placesOnTheOverview() {
    const QString home = QDir::homePath();
    const QString config =
        qEnvironmentVariable("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    const QStringList made{home + QStringLiteral("/Desktop"), home + QStringLiteral("/Papers"),
                           home + QStringLiteral("/Music")};
    for (const QString& dir : made) QVERIFY(QDir().mkpath(dir));
    QVERIFY(QDir().mkpath(home + QStringLiteral("/Papers/2024")));
    QFile note(home + QStringLiteral("/Papers/tax.txt"));
    QVERIFY(note.open(QIODevice::WriteOnly));
    note.close();
    QVERIFY(QDir().mkpath(config));
    QFile dirs(config + QStringLiteral("/user-dirs.dirs"));
    QVERIFY(dirs.open(QIODevice::WriteOnly));
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\nXDG_VIDEOS_DIR=\"$HOME/Films\"\n");
    dirs.close();
    const auto tidy = qScopeGuard([&] {
      for (const QString& dir : made) QDir(dir).removeRecursively();
      dirs.remove();
    });

    TViewFixture fx(1200, 800);
    TDataHolder* tab = Explorer->TabAdd(QStringLiteral("QDrive:\\"), true);
    QVERIFY(tab);
    auto* overview = dynamic_cast<TQuickDriveFolder*>(tab->dhFolder);
    QVERIFY(overview && TViewFixture::waitLoaded(overview));
    auto* places = static_cast<TGroupData*>(overview->vfGroups.GetControl(0));
    QCOMPARE(places->gdID, QStringLiteral("#Places"));
    QCOMPARE(places->gdCaption.Text, QStringLiteral("Places"));
    QStringList captions;
    for (const auto& pointer : places->gdPointers) captions << pointer.ItemData->Caption();
    QCOMPARE(captions, QStringList({QStringLiteral("Home"), QStringLiteral("Desktop"),
                                    QStringLiteral("Papers"), QStringLiteral("Music")}));
    auto* papers = dynamic_cast<TPlaceItem*>(places->gdPointers[2].ItemData);
    QVERIFY(papers);
    QCOMPARE(papers->Path(), home + QStringLiteral("/Papers"));
    QVERIFY(papers->IsCard());
    QCOMPARE(papers->Height(), 143.0f);
    // The drives follow the places, below them.
    auto* root = overview->DriveCard(QStringLiteral("/"));
    QVERIFY(root && root->idGroup->Position().y() > places->Position().y() + 143);
    // Its rows: the sub-folder first, then the file.
    QTRY_VERIFY(papers->idSubItems && papers->idSubItems->Count() == 2);
    QCOMPARE(static_cast<TItemData*>(papers->idSubItems->GetControl(0))->Path(),
             home + QStringLiteral("/Papers/2024"));
    QCOMPARE(static_cast<TItemData*>(papers->idSubItems->GetControl(1))->Path(),
             home + QStringLiteral("/Papers/tax.txt"));
    papers->MouseDouble(controls::TMouseButton::Left, 0, 10, 10);
    QCOMPARE(tab->CurrentPath(), home + QStringLiteral("/Papers"));
  }
};

DIZAD_TEST(TestDrives)
#include "tst_drives.moc"
