/*
 * Qt Test cases for the view layer's items and groups: size and caption formatting, per-ID group
 * setup, layout in each view style, folder card previews, thumbnails, selection highlights, shared
 * icons, mouse states, notes and double-click opening. Each slot ending in _data fills columns
 * that the slot of the same name reads back with QFETCH, once per row. Most cases write files into
 * a QTemporaryDir, open it through TViewFixture, look items up by file name with Item_Find and use
 * the QTRY_ macros to wait for work that finishes later, such as thumbnails, icons and card rows.
 */
#include "testregistry.h"
#include "viewfixture.h"

#include "view/itemfactory.h"

#include <QApplication>
#include <QColor>
#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

// Each private slot is one test case that QtTest runs in order; the fixture, folder and files of a
// case all live in its locals and go when it returns.
class TestItems : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void fileSizes_data() {
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("group");
    QTest::newRow("zero") << qint64(0) << "0 bytes"
                          << "0 bytes";
    // A negative size shows as "0 bytes" in an item but keeps its sign in a group header.
    QTest::newRow("negative") << qint64(-5) << "0 bytes"
                              << "-5 bytes";
    QTest::newRow("1024") << qint64(1024) << "1024 bytes"
                          << "1024 bytes";
    // 1025 is the first size past 1024 that becomes KB; 1025 / 1024 = 1.0009 prints as "1" once
    // the decimals are rounded away.
    QTest::newRow("1025") << qint64(1025) << "1 KB"
                          << "1 KB";
    QTest::newRow("1536") << qint64(1536) << "1.5 KB"
                          << "1.5 KB";
    QTest::newRow("1024000") << qint64(1024000) << "1000 KB"
                             << "1000 KB";
    // Groups switch to MB above 1000 KB, while items stay in KB here: 1024001 / 1024000 = 1.000001
    // gives "1 MB" for the group.
    QTest::newRow("1024001") << qint64(1024001) << "1000 KB"
                             << "1 MB";
    // The group format divides by 1024 × 1000 per step, so 1048576 / 1024000 = 1.024 gives "1.02
    // MB"; the item format divides by 1024, giving exactly 1024 KB.
    QTest::newRow("1048576") << qint64(1048576) << "1024 KB"
                             << "1.02 MB";
    QTest::newRow("1073741824") << qint64(1073741824) << "1024 MB"
                                << "1.05 GB";
    QTest::newRow("1073741825") << qint64(1073741825) << "1 GB"
                                << "1.05 GB";
    QTest::newRow("2e9") << qint64(2000000000) << "1.86 GB"
                         << "1.95 GB";
    QTest::newRow("5e9") << qint64(5000000000) << "4.66 GB"
                         << "4.88 GB";
    QTest::newRow("5GiB") << qint64(5368709120) << "5 GB"
                          << "5.24 GB";
    // Items stop at GB: 2048000000000 / 1073741824 ≈ 1907.35. Groups go on to TB: 2048000000000 /
    // 1024000000000 = 2.
    QTest::newRow("2TB") << qint64(2048000000000) << "1907.35 GB"
                         << "2 TB";
  }
  // The same size goes through both formatters, so each row pins the item text and the header text
  // together.
  void fileSizes() {
    QFETCH(qint64, size);
    QFETCH(QString, item);
    QFETCH(QString, group);
    QCOMPARE(FormatFileSize(size), item);
    QCOMPARE(FormatGroupSize(size), group);
  }

  // Every ID starting with "#" has its own caption, except "#Unknown", which shares "Files" with
  // an ID that has no "#" at all.
  void groupClassById_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("caption");
    const std::pair<const char*, const char*> table[] = {{"#Folders", "Folders"},
                                                         {"#FixedDrives", "Local Storage Devices"},
                                                         {"#RemovableDrives", "Removable Devices"},
                                                         {"#RAMDrives", "RAM Devices"},
                                                         {"#CDROMDrives", "CD-ROM Devices"},
                                                         {"#RemoteDrives", "Remote Devices"},
                                                         {"#PortableDevices", "Portable Devices"},
                                                         {"#Graphics", "Graphical Files"},
                                                         {"#Audio", "Audio Files"},
                                                         {"#Video", "Video Files"},
                                                         {"#Documents", "Document Files"},
                                                         {"#Executable", "Executable Files"},
                                                         {"#Hidden", "Hidden Files"},
                                                         {"#Unknown", "Files"},
                                                         {"Plain", "Files"}};
    // The ID doubles as the row name, so a failure report names the group.
    for (const auto& [id, caption] : table) QTest::newRow(id) << id << caption;
  }
  void groupClassById() {
    QFETCH(QString, id);
    QFETCH(QString, caption);
    // CreateGroupForID returns a group that the test then owns; unique_ptr deletes it when the
    // case ends.
    std::unique_ptr<TGroupData> group(CreateGroupForID(id));
    QCOMPARE(group->gdCaption.Text, caption);
    // The audio group sits 8 below its header; every other ID in the table uses 15.
    QCOMPARE(group->gdOffsetY, id == QStringLiteral("#Audio") ? 8 : 15);
  }

  // The header counts in words people write: one entry is not plural.
  void countText_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<QString>("text");
    QTest::newRow("one") << 1 << qint64(0) << QStringLiteral("1 Item");
    // The size is appended after two spaces and a bar only when it is nonzero, as the rows with
    // size 0 show; 2000 / 1024 = 1.953 rounds to "1.95 KB".
    QTest::newRow("one with size") << 1 << qint64(2000) << QStringLiteral("1 Item  | 1.95 KB");
    QTest::newRow("none") << 0 << qint64(0) << QStringLiteral("0 Items");
    QTest::newRow("two") << 2 << qint64(0) << QStringLiteral("2 Items");
    QTest::newRow("eleven") << 11 << qint64(2048) << QStringLiteral("11 Items  | 2 KB");
  }
  void countText() {
    QFETCH(int, count);
    QFETCH(qint64, size);
    QFETCH(QString, text);
    TGroupData group;
    group.gdItemsCnt = count;
    group.gdSize = size;
    // ArrangeCaptions builds gdCountText from gdItemsCnt and gdSize, so both must be set before it
    // runs.
    group.ArrangeCaptions();
    QCOMPARE(group.gdCountText.Text, text);
  }

  // The format line of a song: channels, then rate in kHz and bit rate.
  void audioFormatText_data() {
    QTest::addColumn<int>("channels");
    QTest::addColumn<int>("rate");
    QTest::addColumn<int>("bitrate");
    QTest::addColumn<QString>("text");
    // 44100 Hz becomes "44.1 kHz"; a bit rate of 0, as in the next two rows, leaves out the ",
    // kbps" part.
    QTest::newRow("cd") << 2 << 44100 << 320 << QStringLiteral("Stereo | 44.1 kHz, 320 kbps");
    QTest::newRow("mono 48") << 1 << 48000 << 0 << QStringLiteral("Mono | 48 kHz");
    // More than two channels are given as a number, not a name.
    QTest::newRow("surround") << 6 << 96000 << 0 << QStringLiteral("6 channels | 96 kHz");
  }
  void audioFormatText() {
    QFETCH(int, channels);
    QFETCH(int, rate);
    QFETCH(int, bitrate);
    QFETCH(QString, text);
    // The derived struct only re-exports PropertyText as public so the test can call it on a bare
    // item.
    struct TProbe : TAudioItem {
      using TAudioItem::PropertyText;
    } song;
    auto info = std::make_shared<TAudioInfo>();
    info->Channels = channels;
    info->SampleRate = rate;
    info->Bitrate = bitrate;
    song.aiInfo = info;
    // Index 3 is the format line that these rows check.
    QCOMPARE(song.PropertyText(3), text);
  }

  // A collapsed group takes header + 5 and hides its items; expanding lays
  // them out again. The count text follows what the group holds.
  void collapseAndStyles() {
    QTemporaryDir dir;
    // Five files of one type go into the single group found at index 0, which is why its count
    // reads "5 Items".
    for (int i = 0; i < 5; ++i) test::writeFile(dir.path() + QStringLiteral("/n%1.txt").arg(i));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(0));
    QCOMPARE(group->gdCountText.Text, QStringLiteral("5 Items"));
    group->SetCollapsed(true);
    // 38 is the header plus 5, as the comment above says; the items' own heights are no longer
    // part of the full rectangle.
    QCOMPARE(group->gdGroupRectFull.height(), 38.0);
    for (int i = 0; i < group->ItemsCount(); ++i) {
      TItemData* item = nullptr;
      group->GetItem(item, i);
      QVERIFY(!item->Visible());
    }
    group->SetCollapsed(false);
    TItemData* first = nullptr;
    group->GetItem(first, 0);
    QVERIFY(first->Visible());
    // In list style each item is a full-width row 45 high.
    group->SetList();
    QCOMPARE(first->Height(), 45.0f);
    QCOMPARE(first->Width(), group->Width());
    TItemData* second = nullptr;
    group->GetItem(second, 1);
    // Rows are stacked with a gap of 15: the second starts 45 + 15 = 60 below the first.
    QCOMPARE(second->Position().y(), first->Position().y() + 45 + 15);
    group->SetThumbs();
    // Going through thumbnails on the way checks that the tile layout is rebuilt after a style
    // change, not left from an earlier one.
    group->SetTiles();
    QCOMPARE(first->Width(), 270.0f);
  }

  // Every style button draws the items of every group: a style that draws
  // nothing leaves a blank area that still takes clicks. Folder cards show
  // as cards again with the thumbnail button, preview rows and all.
  void everyStyleDrawsItsItems_data() {
    // The style travels as int and is cast back with TViewStyle(style), so the enum needs no
    // registered metatype for QTest.
    QTest::addColumn<int>("style");
    QTest::newRow("thumbnails") << int(vsThumb);
    QTest::newRow("list") << int(vsList);
    QTest::newRow("tiles") << int(vsTile);
    QTest::newRow("icons") << int(vsIcon);
  }
  void everyStyleDrawsItsItems() {
    QFETCH(int, style);
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    // alpha gets one subfolder so its card has exactly one preview row; beta stays empty.
    QDir().mkpath(d + QStringLiteral("alpha/inner"));
    QDir().mkpath(d + QStringLiteral("beta"));
    test::writeFile(d + QStringLiteral("notes.txt"), 10);
    test::writeFile(d + QStringLiteral("song.mp3"), 10);
    QImage(64, 48, QImage::Format_RGB32).save(d + QStringLiteral("photo.png"));
    TViewFixture fx(1000, 1600);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    // Pixels are compared only once the folder reports Idle, so no item is still waiting for its
    // content.
    QTRY_VERIFY(folder->Idle());
    // Distinct colours inside an item: a blank item shows the background
    // alone.
    const auto colours = [&fx](TItemData* item) {
      const QImage shot = fx.Host().RenderToImage();
      const QRectF r = QRectF(item->LocalToAbsolute(QPointF(0, 0)), item->BoundsRect().size())
                           .adjusted(2, 2, -2, -2);
      QSet<QRgb> seen;
      for (int y = int(r.top()); y < int(r.bottom()); ++y)
        for (int x = int(r.left()); x < int(r.right()); ++x) seen.insert(shot.pixel(x, y));
      return seen.size();
    };
    for (int g = 0; g < folder->vfGroups.Count(); ++g) {
      auto* group = static_cast<TGroupData*>(folder->vfGroups.GetControl(g));
      // Every group is switched on its own; an item of any group that draws nothing fails with the
      // group ID and file name.
      group->SetStyle(TViewStyle(style));
      for (int i = 0; i < group->ItemsCount(); ++i) {
        TItemData* item = nullptr;
        group->GetItem(item, i);
        QVERIFY2(item->Visible(), qPrintable(item->FileName()));
        QVERIFY2(colours(item) > 4, qPrintable(group->gdID + QLatin1Char(' ') + item->FileName()));
        // Item positions are relative to the group, so each item's bottom must stay within the
        // group's full height.
        QVERIFY(item->Position().y() + item->Height() <= group->gdGroupRectFull.height());
      }
    }
    // Folder cards come back as cards, with their rows.
    TGroupData* folders = test::groupById(folder, QStringLiteral("#Folders"));
    // The folders group is put back to thumbnails after whatever style the last pass left it in.
    folders->SetThumbs();
    auto* alpha = dynamic_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("alpha")));
    QVERIFY(alpha);
    // A folder card is 270 × 143, larger than a plain thumbnail, because it carries its rows.
    QCOMPARE(alpha->BoundsRect().size(), QSizeF(270, 143));
    // Card rows fill in later, so this waits until alpha's one row, "inner", is there.
    QTRY_VERIFY(alpha->idSubItems && alpha->idSubItems->Count() == 1);
    QVERIFY(alpha->idSubItems->GetControl(0)->Visible());
    QVERIFY(colours(alpha) > 4);
  }

  // Folder cards preview five entries: folders first, then files; a
  // "ruvi.jpg" turns them off; hidden entries are not shown.
  void folderCardRows() {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    QDir().mkpath(d + QStringLiteral("full/a"));
    QDir().mkpath(d + QStringLiteral("full/b"));
    QDir().mkpath(d + QStringLiteral("full/c"));
    // full holds three folders, one hidden folder and ten files, more than the five rows a card
    // shows.
    QDir().mkpath(d + QStringLiteral("full/.h"));
    for (int i = 0; i < 10; ++i) test::writeFile(d + QStringLiteral("full/f%1.txt").arg(i));
    QDir().mkpath(d + QStringLiteral("quiet/x"));
    // quiet has a subfolder, so only ruvi.jpg explains an empty preview.
    test::writeFile(d + QStringLiteral("quiet/ruvi.jpg"));
    QDir().mkpath(d + QStringLiteral("empty"));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    auto* full = dynamic_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("full")));
    auto* quiet = dynamic_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("quiet")));
    auto* empty = dynamic_cast<TFolderItem*>(folder->Item_Find(QStringLiteral("empty")));
    QVERIFY(full && quiet && empty);
    QTRY_VERIFY(full->idSubItems && full->idSubItems->Count() == 5);
    QStringList rows;
    for (int i = 0; i < 5; ++i) {
      auto* row = static_cast<TItemData*>(full->idSubItems->GetControl(i));
      rows << row->FileName();
      // Rows are drawn in the vsQDrive style and do not take hits, so clicks go to the card.
      QCOMPARE(row->idStyle, vsQDrive);
      QVERIFY(!row->HitTest());
      // Rows start 30 down and are 21 apart: the fifth sits at 30 + 4 × 21 = 114.
      QCOMPARE(row->Position().y(), float(30 + i * 21));
    }
    QCOMPARE(rows.mid(0, 3),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    // Only the suffix of the two file rows is checked, not which of the ten text files was picked.
    QVERIFY(rows[3].endsWith(QStringLiteral(".txt")) && rows[4].endsWith(QStringLiteral(".txt")));
    // the sub-item pass is done when every card was looked at
    QTRY_VERIFY(folder->Idle());
    // A card with no rows may have no list at all or an empty one; both pass.
    QVERIFY(!quiet->idSubItems || quiet->idSubItems->Count() == 0);
    QVERIFY(!empty->idSubItems || empty->idSubItems->Count() == 0);
    // rows are registered with the folder and go with their card
    const int pointers = folder->PointerCount();
    folder->Item_Remove(QStringLiteral("full"));
    QCOMPARE(folder->PointerCount(), pointers - 6);
  }

  void thumbnailPlacement_data() {
    QTest::addColumn<QSize>("image");
    QTest::addColumn<QRectF>("dest");
    QTest::addColumn<QRectF>("source");
    // taller than the item: cropped to its top part
    QTest::newRow("tall") << QSize(200, 300) << QRectF(35, 0, 200, 201) << QRectF(0, 0, 200, 201);
    // smaller: centred
    QTest::newRow("small") << QSize(100, 50) << QRectF(85, 75, 100, 50) << QRectF(0, 0, 100, 50);
    // The box is 270 × 201. Tall: x = (270 − 200) / 2 = 35 and only the top 201 rows are used.
    // Small: (270 − 100) / 2 = 85 and (201 − 50) / 2 = 75.5 → 75. Wide: (201 − 120) / 2 = 40.5 →
    // 40.
    QTest::newRow("wide") << QSize(270, 120) << QRectF(0, 40, 270, 120) << QRectF(0, 0, 270, 120);
  }
  void thumbnailPlacement() {
    QFETCH(QSize, image);
    QFETCH(QRectF, dest);
    QFETCH(QRectF, source);
    QRectF d, s;
    // ThumbnailPlacement is static and writes the target and source rectangles into d and s.
    TGraphicItem::ThumbnailPlacement(image.width(), image.height(), 270, 201, d, s);
    QCOMPARE(d, dest);
    QCOMPARE(s, source);
  }

  // Pictures get thumbnails; a file that is not a picture fails once.
  void thumbnailsLoad() {
    QTemporaryDir dir;
    QImage red(400, 100, QImage::Format_RGB32);
    red.fill(Qt::red);
    QVERIFY(red.save(dir.path() + QStringLiteral("/red.png")));
    // A 100-byte file that is not a picture but has a .jpg name must end in imError, not stay
    // pending.
    test::writeFile(dir.path() + QStringLiteral("/broken.jpg"), 100);
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    auto* good = dynamic_cast<TGraphicItem*>(folder->Item_Find(QStringLiteral("red.png")));
    auto* bad = dynamic_cast<TGraphicItem*>(folder->Item_Find(QStringLiteral("broken.jpg")));
    QVERIFY(good && bad);
    // idImageLoaded is atomic; load() reads its current value while QTRY keeps events running.
    QTRY_COMPARE(good->idImageLoaded.load(), imLoaded);
    QTRY_COMPARE(bad->idImageLoaded.load(), imError);
    QCOMPARE(good->giImage.LogicalWidth(), 270.0f);
    QCOMPARE(good->giImage.LogicalHeight(), 68.0f);  // 400 x 100 fitted, rounded
  }

  // On a photo the selected and the hot picture stand out as clearly as a
  // selected tile does: a tint over the photo and a broad frame, on a light
  // photo as on a dark one.
  void selectedPhotoStandsOut_data() {
    QTest::addColumn<QColor>("photo");
    QTest::newRow("light") << QColor(238, 240, 236);
    QTest::newRow("dark") << QColor(30, 34, 40);
    QTest::newRow("lime") << QColor(140, 194, 10);
  }
  void selectedPhotoStandsOut() {
    QFETCH(QColor, photo);
    QTemporaryDir dir;
    // 540 × 402 is exactly twice the 270 × 201 thumbnail box.
    QImage picture(540, 402, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixelColor(x, y, photo.lighter(90 + (x + y) % 20));
    QVERIFY(picture.save(dir.path() + QStringLiteral("/photo.png")));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    auto* item = dynamic_cast<TGraphicItem*>(folder->Item_Find(QStringLiteral("photo.png")));
    QVERIFY(item);
    QTRY_COMPARE(item->idImageLoaded.load(), imLoaded);
    const QRect r =
        QRectF(item->LocalToAbsolute(QPointF(0, 0)), item->BoundsRect().size()).toAlignedRect();
    // The render is cropped to the item, so the areas below are in item coordinates.
    const auto shot = [&] { return fx.Host().RenderToImage().copy(r); };
    const QImage normal = shot();
    // Counts the pixels whose red, green and blue differences from the normal shot add up to at
    // least 30, as a fraction of the area.
    const auto changed = [&normal](const QImage& other, const QRect& area) {
      int n = 0;
      for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
          const QColor a = normal.pixelColor(x, y), b = other.pixelColor(x, y);
          if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                  std::abs(a.blue() - b.blue()) >=
              30)
            ++n;
        }
      return double(n) / double(area.width() * area.height());
    };
    // The photo's middle (a tint) and a band two pixels wide inside the
    // edge (the frame).
    const QRect middle(r.width() / 4, r.height() / 4, r.width() / 2, r.height() / 3);
    // A band two pixels wide just inside the left edge, 12 pixels short of the top and bottom.
    const QRect leftEdge(1, 12, 2, r.height() - 24);
    for (TItemSate state : {isSel, isHot, isHotSel}) {
      item->SetState(state);
      const QImage marked = shot();
      // Every marked state must change over 90% of the edge band; only the selected states must
      // also tint the middle.
      QVERIFY2(changed(marked, leftEdge) > 0.9, qPrintable(QString::number(int(state))));
      if (state != isHot)
        QVERIFY2(changed(marked, middle) > 0.9,
                 qPrintable(QString::number(changed(marked, middle)) + QLatin1Char(' ') +
                            QColor(marked.pixel(middle.center())).name() + QLatin1Char(' ') +
                            QColor(normal.pixel(middle.center())).name()));
    }
    item->SetState(isNormal);
    // Back in the normal state, no pixel of the item may differ from the first shot.
    QCOMPARE(changed(shot(), QRect(QPoint(0, 0), r.size())), 0.0);
  }

  // Items of one type share an icon entry, drawn together with the other
  // types of the folder; every item's icon is tried once.
  void iconsShared() {
    QTemporaryDir dir;
    test::writeFile(dir.path() + QStringLiteral("/a.txt"));
    test::writeFile(dir.path() + QStringLiteral("/b.txt"));
    test::writeFile(dir.path() + QStringLiteral("/c.md"));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TItemData* a = folder->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = folder->Item_Find(QStringLiteral("b.txt"));
    TItemData* c = folder->Item_Find(QStringLiteral("c.md"));
    // Each item's icon is tried; the next line waits until a has been given an entry.
    QTRY_VERIFY(a->idIconTried && b->idIconTried && c->idIconTried);
    QTRY_VERIFY(a->idIconData.load() != nullptr);
    // Two .txt files share one icon entry by pointer; the .md file has its own.
    QCOMPARE(a->idIconData.load(), b->idIconData.load());
    QVERIFY(c->idIconData.load() != nullptr);
    QVERIFY(c->idIconData.load() != a->idIconData.load());
    QTRY_COMPARE(a->idIconData.load()->idResult.load(), skin::irLoaded);
    QTRY_COMPARE(c->idIconData.load()->idResult.load(), skin::irLoaded);
    // A file is painted small: its type gets no 256-pixel rendering.
    const skin::TIconData* icon = a->idIconData.load();
    // The 32- and 16-pixel images are filled, while the PNG one stays empty for an item painted
    // small.
    QVERIFY(!icon->idIcon32.IsEmpty() && !icon->idIcon16.IsEmpty());
    QVERIFY(icon->idIconPNG.IsEmpty());
  }

  // Hover and press states; a middle press toggles only while something is
  // selected.
  void states() {
    QTemporaryDir dir;
    test::writeFile(dir.path() + QStringLiteral("/a.txt"));
    test::writeFile(dir.path() + QStringLiteral("/b.txt"));
    TViewFixture fx;
    // OpenTab gives a TVirtualFolder, which the selection count of ExplorerControl follows.
    TVirtualFolder* folder = fx.OpenTab(dir.path());
    QVERIFY(folder);
    TItemData* a = folder->Item_Find(QStringLiteral("a.txt"));
    TItemData* b = folder->Item_Find(QStringLiteral("b.txt"));
    a->MouseEnter(a);
    QCOMPARE(a->idState, isHot);
    a->MouseLeave(a);
    QCOMPARE(a->idState, isNormal);
    // A middle press with nothing selected changes nothing.
    a->MouseDown(controls::TMouseButton::Middle, 0, 1, 1);
    QCOMPARE(a->idState, isNormal);
    a->MouseDown(controls::TMouseButton::Left, toolkit::ssLeft, 1, 1);
    QCOMPARE(a->idState, isSel);
    // Ctrl adds b to the selection and leaves a selected.
    b->MouseDown(controls::TMouseButton::Left, toolkit::ssLeft | toolkit::ssCtrl, 1, 1);
    QCOMPARE(a->idState, isSel);
    QCOMPARE(b->idState, isSel);
    QCOMPARE(fx.ExplorerControl()->SelCount(), 2);
    // With two selected, a middle press toggles b off and a second one toggles it back on.
    b->MouseDown(controls::TMouseButton::Middle, 0, 1, 1);
    QCOMPARE(b->idState, isNormal);
    b->MouseDown(controls::TMouseButton::Middle, 0, 1, 1);
    QCOMPARE(b->idState, isSel);
    // A left click without Ctrl leaves only the clicked item selected; on
    // one of several selected items that waits for the release, since the
    // press may start a drag of them all.
    a->MouseDown(controls::TMouseButton::Left, toolkit::ssLeft, 1, 1);
    QCOMPARE(fx.ExplorerControl()->SelCount(), 2);
    // The release finishes the click: b is deselected and only a stays.
    a->MouseUp(controls::TMouseButton::Left, 0, 1, 1);
    QCOMPARE(b->idState, isNormal);
    QCOMPARE(fx.ExplorerControl()->SelCount(), 1);
  }

  // A click on a card's note shows the comment in a box of its own that
  // stays until it is closed; the click returns at once (no loop of its
  // own runs inside the handler), and the comment is shown as plain text.
  void noteShowsWithoutBlocking() {
    // The note is built without a fixture; only its text and click handler are used.
    TFolderNote note;
    // The markup must reach the box as literal text, since it is shown as plain text.
    note.fnNote = QStringLiteral("<b>Taxes</b> of 2025");
    note.MouseDown(controls::TMouseButton::Left, toolkit::ssLeft, 1, 1);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // Collects the message boxes among the visible top-level widgets.
    const auto boxes = [] {
      QList<QMessageBox*> shown;
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) shown << box;
      return shown;
    };
    QCOMPARE(boxes().size(), 1);
    QMessageBox* box = boxes().front();
    QCOMPARE(box->text(), note.fnNote);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QVERIFY(!box->isModal());
    // Another note replaces the box; closing it frees it.
    note.fnNote = QStringLiteral("second");
    note.MouseDown(controls::TMouseButton::Left, toolkit::ssLeft, 1, 1);
    // QTRY lets queued events run before counting, so one box shows once the second note is
    // clicked.
    QTRY_COMPARE(boxes().size(), 1);
    QCOMPARE(boxes().front()->text(), QStringLiteral("second"));
    QPointer<QMessageBox> last = boxes().front();
    last->close();
    // QPointer reads null only once the box object is destroyed, so closing it must free it.
    QTRY_VERIFY(last.isNull());
  }

  // A double click opens the file with the desktop's default application.
  void doubleClickOpens() {
    QTemporaryDir dir;
    // Spaces and parentheses in the name must reach the opener as part of one path.
    test::writeFile(dir.path() + QStringLiteral("/read me (1).txt"));
    TViewFixture fx;
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QStringList opened;
    // Opener() returns a reference that the test can assign: it saves the current opener, installs
    // a recorder and restores it before any compare can end the case.
    auto saved = TFileItem::Opener();
    TFileItem::Opener() = [&opened](const QString& path) {
      opened << path;
      return true;
    };
    auto* item = static_cast<TFileItem*>(folder->Item_Find(QStringLiteral("read me (1).txt")));
    item->MouseDouble(controls::TMouseButton::Left, 0, 1, 1);
    // A right double click must not open anything, so exactly one path is recorded.
    item->MouseDouble(controls::TMouseButton::Right, 0, 1, 1);
    TFileItem::Opener() = saved;
    // The opener receives the full absolute path, not just the file name.
    QCOMPARE(opened, QStringList{dir.path() + QStringLiteral("/read me (1).txt")});
  }
};

}  // namespace

// DIZAD_TEST hands TestItems to the test registry; the moc include after it supplies the Q_OBJECT
// code for a class defined in this .cpp file.
DIZAD_TEST(TestItems)
#include "tst_items.moc"
