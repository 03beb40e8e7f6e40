/*
 * Exercises TSmartSkin, which reads a skin text file of sections and Image and Font keys and draws
 * the elements it declares. Each test writes pictures and a skin file through TSkinFixture,
 * constructs a TSmartSkin that reads them, and then checks several things: its groups and
 * elements, the font it assigns to a canvas, the pixels it renders and the "Skin " lines it writes
 * to the log memo. Data-driven tests pair a _data slot, which declares rows, with a slot that
 * QFETCHes each row. init clears the shared log before every test, so each test's log counts
 * belong to that test alone.
 */
#include "testregistry.h"

#include "pictures.h"
#include "shell/resample.h"
#include "skin/smartskin.h"
#include "skinfixture.h"
#include "toolkit/errors.h"
#include "toolkit/memo.h"

#include <sys/stat.h>
#include <QTest>
#include <QtEndian>

using namespace dizad;
using dizad::skin::TSkinBounds;
using dizad::skin::TSkinData;
using dizad::skin::TSmartSkin;
using dizad::test::pixelAt;
using dizad::test::renderInto;
using dizad::test::TSkinFixture;
using dizad::toolkit::TBitmap;
using dizad::toolkit::TCanvas;

// Lets TSkinBounds serve as a QTest column type and be read back by QFETCH in the data-driven
// tests.
Q_DECLARE_METATYPE(dizad::skin::TSkinBounds)

namespace {

// Opaque ARGB colours, all different, so a sampled pixel tells which source it came from; QRgb(0)
// in the checks marks a pixel nothing was drawn on.
constexpr QRgb kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF, kYellow = 0xFFFFFF00;
// The edge and centre blocks of nineBlocks get colours of their own, apart from the corner
// colours, so a render shows which slice was stretched where.
constexpr QRgb kTopEdge = 0xFF800000, kBottomEdge = 0xFF008000, kSide = 0xFF000080,
               kCentre = 0xFFFFFFFF;

// 30 x 30 in nine 10 x 10 blocks of distinct colours, so a render shows which
// source piece landed where.
QImage nineBlocks() {
  // The row is y / 10 and the column is x / 10, so pixel (25, 3) reads blocks[0][2], which is
  // kBlue, the top-right corner.
  const QRgb blocks[3][3] = {
      {kRed, kTopEdge, kBlue}, {kSide, kCentre, kSide}, {kGreen, kBottomEdge, kYellow}};
  QImage image(30, 30, QImage::Format_ARGB32);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 30; ++x) image.setPixel(x, y, blocks[y / 10][x / 10]);
  return image;
}

// The headers of a 24-bit BMP file of width x height and the first few of its
// pixels: enough for Qt to decode the picture, the rest left blank.
QByteArray bmpHeader(qint32 width, qint32 height) {
  // Only filler bytes follow the headers, so the file promises far more pixel data than it holds.
  return dizad::test::bmpHeaders(width, height).append(16, '\x7F');
}

// Keeps only lines beginning "Skin ", so the counts and indexes in the tests see skin messages
// alone, in the order they were logged.
QStringList skinLogLines() {
  QStringList lines;
  for (const QString& line : toolkit::LogMemo().Lines())
    if (line.startsWith(QLatin1String("Skin "))) lines.append(line);
  return lines;
}

// Element ids of one group in list order, which the tests compare with the order in which ids
// first appear in the file.
QStringList elementIds(const skin::TSkinGroup& group) {
  QStringList ids;
  for (const auto& data : group.sgDataList) ids.append(data->sdID);
  return ids;
}

}  // namespace

// The skin file: what its keys declare, how elements are found and drawn.
class TestSmartSkin : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Runs before every test function; clearing the shared log memo keeps earlier tests' skin
  // messages out of later counts.
  void init() { toolkit::LogMemo().Clear(); }

  // Each row gives the text after "Image(Tab.Normal)=", whether it should give rmFull rather than
  // rmStretch, and the expected margins and offset. Any Margins(...) switches to rmFull with
  // unnamed sides at 0; without Margins the mode stays rmStretch with margins of 10 on each side;
  // Offset never changes the mode.
  void imageEntry_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("nineSlice");
    QTest::addColumn<TSkinBounds>("margins");
    QTest::addColumn<TSkinBounds>("offset");
    const TSkinBounds defaults{10, 10, 10, 10}, none{0, 0, 0, 0};
    QTest::newRow("left and right margins")
        << "Path(a.png) Margins(Left[12] Right[12])" << true << TSkinBounds{12, 0, 12, 0} << none;
    QTest::newRow("plain picture stretches") << "Path(a.png)" << false << defaults << none;
    QTest::newRow("parameter names in any case")
        << "path(a.png) Margins(left[3] TOP[4] Right[5] bottom[6])" << true
        << TSkinBounds{3, 4, 5, 6} << none;
    // Only "Margins(" with this capitalisation counts as a parameter, so this entry stays a plain
    // stretched picture with the default margins.
    QTest::newRow("lower-case margins( is not seen")
        << "Path(a.png) margins(Left[3])" << false << defaults << none;
    // Bottom[$10] is read as hex, giving a bottom margin of 16; the leading comma and the blanks
    // inside the brackets are skipped.
    QTest::newRow("order, commas and blanks do not matter")
        << "Offset(Bottom[1]), Margins( Top[3] Bottom[$10] ) ,Path(a.png)" << true
        << TSkinBounds{0, 3, 0, 16} << TSkinBounds{0, 0, 0, 1};
    QTest::newRow("outset") << "Path(a.png) Offset(Left[2] Top[2] Right[2] Bottom[2])" << false
                            << defaults << TSkinBounds{2, 2, 2, 2};
    QTest::newRow("empty margins are all zero")
        << "Path(a.png) Margins()" << true << TSkinBounds{0, 0, 0, 0} << none;
  }
  // A 6 x 4 picture makes the width and height checks distinguishable from the default margins; a
  // valid entry must log nothing.
  void imageEntry() {
    QFETCH(QString, value);
    QFETCH(bool, nineSlice);
    QFETCH(TSkinBounds, margins);
    QFETCH(TSkinBounds, offset);
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("a.png"), 6, 4, kRed));
    QVERIFY(fx.writeSkin("[TabBar]\nImage(Tab.Normal)=" + value.toUtf8() + "\n"));
    TSmartSkin skin;
    const TSkinData* data = skin.FindData(QStringLiteral("TabBar"), QStringLiteral("Tab.Normal"));
    QVERIFY(data);
    QCOMPARE(data->Picture().Width(), 6);
    QCOMPARE(data->Picture().Height(), 4);
    QCOMPARE(data->sdMode, nineSlice ? skin::rmFull : skin::rmStretch);
    QCOMPARE(data->sdMargins, margins);
    QCOMPARE(data->sdOffset, offset);
    QVERIFY(skinLogLines().isEmpty());
  }

  // One file checks which keys create groups and elements, and in what order.
  void keysDeclareGroupsAndElementsInFileOrder() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("a.png"), 4, 4, kRed));
    // An entry before the first section header creates no group. "image(" and "Width" are ignored.
    // Words before the keyword, as in "Label Font", are allowed, and the id keeps inner brackets,
    // as Nested(1) shows. "( )" yields an empty id.
    QVERIFY(
        fx.writeSkin("; comment\n"
                     "Image(Before.Any.Section)=Path(a.png)\n"
                     "[TabBar]\n"
                     "Image(Tab.Normal)=Path(a.png)\n"
                     "image(Lower)=Path(a.png)\n"
                     "Font(Tab.Normal)=Size(14)\n"
                     "Image(Tab)=Path(a.png)\n"
                     "Font(tab)=Size(9)\n"
                     "Image(Nested(1))=Path(a.png)\n"
                     "Image( )=Path(a.png)\n"
                     "Label Font(Spaced.Key)=Size(11)\n"
                     "Width=12\n"
                     "Image(Missing)=Path(nowhere.png)\n"
                     "Image(Missing.With.Font)=Path(nowhere.png)\n"
                     "Font(Missing.With.Font)=Size(10)\n"
                     "[Items]\n"
                     "Font(Tab.Normal)=Size(16)\n"
                     "Image(Only.Missing)=Path(nowhere.png)\n"));
    TSmartSkin skin;
    // Only two groups exist, because the entry before any section made none.
    QCOMPARE(skin.ssDataList.size(), size_t(2));
    QCOMPARE(skin.ssDataList[0]->sgID, QStringLiteral("TabBar"));
    QCOMPARE(skin.ssDataList[1]->sgID, QStringLiteral("Items"));
    // Lower-case keywords and other keys mean nothing; a picture that is not
    // there creates nothing unless a font fills the element.
    QCOMPARE(elementIds(*skin.ssDataList[0]),
             QStringList({QStringLiteral("Tab.Normal"), QStringLiteral("Tab"),
                          QStringLiteral("tab"), QStringLiteral("Nested(1)"), QString(),
                          QStringLiteral("Spaced.Key"), QStringLiteral("Missing.With.Font")}));
    // Items holds only its font element; Only.Missing names a missing picture and has no font, so
    // it creates nothing.
    QCOMPARE(elementIds(*skin.ssDataList[1]), QStringList({QStringLiteral("Tab.Normal")}));

    // Image and font with one id fill one element; another section's is another.
    skin::TSkinGroup* tabBar = nullptr;
    QVERIFY(skin.GroupFind(QStringLiteral("TabBar"), tabBar));
    TSkinData* tab = nullptr;
    // Image and Font share the id Tab.Normal in TabBar, so one element carries both the 4-pixel
    // picture and the 14-pixel font.
    QVERIFY(tabBar->DataFind(QStringLiteral("Tab.Normal"), tab));
    QCOMPARE(tab->Picture().Width(), 4);
    QCOMPARE(tab->sdFont.pixelSize(), 14);
    // FindFont returns the element; the Font(Tab.Normal) in Items gives 16, independent of
    // TabBar's entry with the same id.
    QCOMPARE(
        skin.FindFont(QStringLiteral("Items"), QStringLiteral("Tab.Normal"))->sdFont.pixelSize(),
        16);
    TSkinData* withFont = nullptr;
    QVERIFY(tabBar->DataFind(QStringLiteral("Missing.With.Font"), withFont));
    // The font alone created this element; its picture stays empty because nowhere.png does not
    // exist.
    QVERIFY(withFont->Picture().IsEmpty());

    // The find operations compare exactly.
    skin::TSkinGroup* group = nullptr;
    // On no match GroupFind and DataFind return false and also reset the out pointer to nullptr,
    // which the next checks prove.
    QVERIFY(!skin.GroupFind(QStringLiteral("tabbar"), group));
    QVERIFY(group == nullptr);
    QVERIFY(!tabBar->DataFind(QStringLiteral("tab.normal"), tab));
    QVERIFY(tab == nullptr);
  }

  void idsDifferingInCaseDrawTheFirstButAssignTheExactFont() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("red.png"), 4, 4, kRed));
    QVERIFY(fx.writeSolid(QStringLiteral("blue.png"), 4, 4, kBlue));
    QVERIFY(
        fx.writeSkin("[G]\n"
                     "Image(Tab)=Path(red.png)\n"
                     "Font(Tab)=Size(10) Color($FF010101)\n"
                     "Second Image(tab)=Path(blue.png)\n"
                     "Second Font(tab)=Size(20) Color($FF020202)\n"));
    TSmartSkin skin;
    // Tab and tab became two elements because element creation compares ids exactly; "Second"
    // before the keyword is ignored.
    QCOMPARE(elementIds(*skin.ssDataList[0]),
             QStringList({QStringLiteral("Tab"), QStringLiteral("tab")}));
    // All three spellings draw red. Draw matches group and element names regardless of case and
    // takes the first match in list order, so the blue "tab" element is never reached this way.
    for (const QString& name :
         {QStringLiteral("G:Tab"), QStringLiteral("G:tab"), QStringLiteral("g:TAB")}) {
      const TBitmap out =
          renderInto(8, 8, [&](TCanvas& c) { skin.Draw(name, c, QRectF(0, 0, 8, 8)); });
      QCOMPARE(pixelAt(out, 4, 4), kRed);
    }
    TBitmap target(4, 4);
    TCanvas& canvas = target.Canvas();
    // AssignFont sets both the canvas Font and the FillColor from the one element that matches
    // exactly.
    skin.AssignFont(QStringLiteral("G"), QStringLiteral("tab"), canvas);
    QCOMPARE(canvas.Font.pixelSize(), 20);
    QCOMPARE(canvas.FillColor, 0xFF020202u);
    skin.AssignFont(QStringLiteral("G"), QStringLiteral("Tab"), canvas);
    QCOMPARE(canvas.FillColor, 0xFF010101u);
    // No exact match: the canvas keeps what it had.
    skin.AssignFont(QStringLiteral("g"), QStringLiteral("Tab"), canvas);
    skin.AssignFont(QStringLiteral("G"), QStringLiteral("TAB"), canvas);
    QCOMPARE(canvas.FillColor, 0xFF010101u);
    QCOMPARE(canvas.Font.pixelSize(), 10);
  }

  // AddFont on an empty skin creates group Items. AddImage with "ITEMS" adds a second group,
  // because group creation compares names exactly.
  void drawingWalksOnToLaterGroupsOfTheSameName() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("green.png"), 4, 4, kGreen));
    TSmartSkin skin;
    QVERIFY(skin.ssDataList.empty());
    skin.AddFont(QStringLiteral("Items"), QStringLiteral("Other"));
    QVERIFY(skin.AddImage(QStringLiteral("ITEMS"), QStringLiteral("Back"),
                          QStringLiteral("green.png")));
    QCOMPARE(skin.ssDataList.size(), size_t(2));
    // Draw's case-insensitive search meets Items first, which has no "back", and carries on to the
    // ITEMS group, where it finds Back.
    const TBitmap out = renderInto(
        4, 4, [&](TCanvas& c) { skin.Draw(QStringLiteral("items:back"), c, QRectF(0, 0, 4, 4)); });
    QCOMPARE(pixelAt(out, 2, 2), kGreen);
  }

  // The rows compare the one-text "group:id" form of Draw with the two-text form; a null group
  // makes the test slot use the one-text form.
  void oneTextAndTwoTextFormsDrawTheSameElement_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("drawn");
    QTest::newRow("one text") << QString() << QStringLiteral("Items:Item.Group.Back") << true;
    QTest::newRow("two texts") << QStringLiteral("Items") << QStringLiteral("Item.Group.Back")
                               << true;
    // Without a colon the whole text is the id and the group is empty, which matches no group.
    QTest::newRow("no colon: empty group")
        << QString() << QStringLiteral("Item.Group.Back") << false;
    QTest::newRow("unknown element") << QStringLiteral("Items") << QStringLiteral("Nope") << false;
    QTest::newRow("unknown group")
        << QStringLiteral("Nope") << QStringLiteral("Item.Group.Back") << false;
    // The text is split at the first colon, so the id becomes "Item.Group.Back:x", which matches
    // nothing.
    QTest::newRow("split at the first colon")
        << QString() << QStringLiteral("Items:Item.Group.Back:x") << false;
  }
  void oneTextAndTwoTextFormsDrawTheSameElement() {
    QFETCH(QString, group);
    QFETCH(QString, id);
    QFETCH(bool, drawn);
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("b.png"), 4, 4, kBlue));
    QVERIFY(fx.writeSkin("[Items]\nImage(Item.Group.Back)=Path(b.png)\n"));
    TSmartSkin skin;
    const TBitmap out = renderInto(6, 6, [&](TCanvas& c) {
      if (group.isNull()) {
        skin.Draw(id, c, QRectF(1, 1, 4, 4), true);
      } else {
        skin.Draw(group, id, c, QRectF(1, 1, 4, 4));
      }
    });
    // Pixel (3, 3) lies inside the 4 x 4 destination at (1, 1). Pixel (0, 0) lies outside it and
    // must stay transparent in every row.
    QCOMPARE(pixelAt(out, 3, 3), drawn ? kBlue : QRgb(0));
    QCOMPARE(pixelAt(out, 0, 0), QRgb(0));
  }

  void outsetGrowsTheDestination() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("r.png"), 8, 8, kRed));
    // Offset without Margins gives a stretched picture drawn into the destination grown by each
    // offset.
    QVERIFY(fx.writeSkin("[G]\nImage(E)=Path(r.png) Offset(Left[2] Top[2] Right[2] Bottom[2])\n"));
    TSmartSkin skin;
    const TBitmap out = renderInto(
        60, 40, [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(10, 10, 40, 20)); });
    // (10, 10, 50, 30) grown by 2 on every side covers (8, 8, 52, 32).
    QCOMPARE(pixelAt(out, 8, 8), kRed);
    // (51, 31) is the last pixel inside the grown area; the next four checks sample one pixel past
    // each grown side.
    QCOMPARE(pixelAt(out, 51, 31), kRed);
    QCOMPARE(pixelAt(out, 7, 20), QRgb(0));
    QCOMPARE(pixelAt(out, 30, 7), QRgb(0));
    QCOMPARE(pixelAt(out, 52, 20), QRgb(0));
    QCOMPARE(pixelAt(out, 30, 32), QRgb(0));
  }

  void nineSliceKeepsCornersAtNaturalSize() {
    TSkinFixture fx;
    QVERIFY(fx.writeImage(QStringLiteral("nine.png"), nineBlocks()));
    QVERIFY(fx.writeSkin(
        "[G]\nImage(E)=Path(nine.png) Margins(Left[10] Top[10] Right[10] Bottom[10])\n"));
    TSmartSkin skin;

    // 100 x 20: the rows meet at y = 10, so the side edges and the centre
    // have no height and only corners and top and bottom edges show.
    const TBitmap wide = renderInto(
        100, 20, [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 100, 20)); });
    // Two sample points per piece. The top and bottom edges span x 10 to 90, stretched only
    // across, so (20, 2) and (50, 5) both show the top edge colour.
    const struct {
      int x, y;
      QRgb colour;
    } expected[] = {{0, 0, kRed},      {9, 9, kRed},          {90, 0, kBlue},
                    {99, 9, kBlue},    {0, 10, kGreen},       {9, 19, kGreen},
                    {90, 10, kYellow}, {99, 19, kYellow},     {50, 5, kTopEdge},
                    {20, 2, kTopEdge}, {50, 15, kBottomEdge}, {80, 17, kBottomEdge}};
    for (const auto& e : expected) {
      QVERIFY2(pixelAt(wide, e.x, e.y) == e.colour,
               qPrintable(QStringLiteral("pixel %1,%2 is %3")
                              .arg(e.x)
                              .arg(e.y)
                              .arg(pixelAt(wide, e.x, e.y), 8, 16)));
    }
    // Scans the whole wide render to show that the zero-height middle row drew no side or centre
    // pixel anywhere.
    for (int x = 0; x < 100; ++x)
      for (int y = 0; y < 20; ++y)
        QVERIFY(pixelAt(wide, x, y) != kSide && pixelAt(wide, x, y) != kCentre);

    // A big rectangle shows all nine pieces.
    const TBitmap big = renderInto(
        60, 60, [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 60, 60)); });
    // In 60 x 60 the middle row spans y 10 to 50 and the centre spans x 10 to 50, so (30, 30) is
    // centre while (5, 30) and (55, 30) fall on the two sides.
    QCOMPARE(pixelAt(big, 30, 30), kCentre);
    QCOMPARE(pixelAt(big, 5, 30), kSide);
    QCOMPARE(pixelAt(big, 55, 30), kSide);

    // Smaller than the margins: nothing is clamped, the corners overlap and
    // the one drawn last (bottom-left) covers the others.
    const TBitmap small = renderInto(
        10, 10, [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 10, 10)); });
    // In 10 x 10 each corner keeps its 10 x 10 size from its own corner of the rectangle, so all
    // four cover (0, 0) to (10, 10).
    QCOMPARE(pixelAt(small, 5, 5), kGreen);
  }

  // Each row gives the text after "Font(Tab.Hot)=" and the expected pixel size, family, fill
  // colour, bold and italic. An empty value gives size 12, Segoe UI and 0xFFF1F1F1.
  void fontEntry_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("size");
    QTest::addColumn<QString>("family");
    QTest::addColumn<quint32>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<bool>("italic");
    QTest::newRow("defaults") << "" << 12 << "Segoe UI" << 0xFFF1F1F1u << false << false;
    QTest::newRow("Bold(1)") << "Bold(1)" << 12 << "Segoe UI" << 0xFFF1F1F1u << true << false;
    // Bold is set only by the exact text 1; "true" and "01" leave it off.
    QTest::newRow("Bold(true)") << "Bold(true)" << 12 << "Segoe UI" << 0xFFF1F1F1u << false
                                << false;
    QTest::newRow("Bold(01)") << "Bold(01)" << 12 << "Segoe UI" << 0xFFF1F1F1u << false << false;
    // The lower-case bold(0) is not a parameter, so Italic(1) alone takes effect.
    QTest::newRow("Italic(1)") << "Italic(1) bold(0)" << 12 << "Segoe UI" << 0xFFF1F1F1u << false
                               << true;
    QTest::newRow("hex colour") << "Color($FF202020)" << 12 << "Segoe UI" << 0xFF202020u << false
                                << false;
    // A negative decimal is taken as a 32-bit two's-complement word: -14671840 + 2^32 = 4280295456
    // = 0xFF202020.
    QTest::newRow("negative colour")
        << "Color(-14671840)" << 12 << "Segoe UI" << 0xFF202020u << false << false;
    QTest::newRow("0x colour, alpha")
        << "Color(0x80112233)" << 12 << "Segoe UI" << 0x80112233u << false << false;
    // Color(255) gives 0x000000FF, so a decimal value is used as the whole ARGB word, alpha 0
    // included. Name accepts a blank inside it, and a comma may separate parameters.
    QTest::newRow("all set") << "Name(DejaVu Serif), Size(20) Color(255) Bold(1) Italic(1)" << 20
                             << "DejaVu Serif" << 0x000000FFu << true << true;
  }
  void fontEntry() {
    QFETCH(QString, value);
    QFETCH(int, size);
    QFETCH(QString, family);
    QFETCH(quint32, colour);
    QFETCH(bool, bold);
    QFETCH(bool, italic);
    TSkinFixture fx;
    QVERIFY(fx.writeSkin("[TabBar]\nFont(Tab.Hot)=" + value.toUtf8() + "\n"));
    TSmartSkin skin;
    TBitmap target(4, 4);
    TCanvas& canvas = target.Canvas();
    // The values are read back from the canvas, so AssignFont must have copied the font and the
    // colour onto it.
    skin.AssignFont(QStringLiteral("TabBar"), QStringLiteral("Tab.Hot"), canvas);
    QCOMPARE(canvas.Font.pixelSize(), size);
    QCOMPARE(canvas.Font.family(), family);
    QCOMPARE(canvas.Font.bold(), bold);
    QCOMPARE(canvas.Font.italic(), italic);
    QCOMPARE(canvas.FillColor, colour);
  }

  void secondImageEntryReplacesBitmapAndKeepsMode() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("first.png"), 30, 30, kRed));
    QVERIFY(fx.writeSolid(QStringLiteral("second.png"), 20, 12, kBlue));
    QVERIFY(
        fx.writeSkin("[G]\n"
                     "Image(E)=Path(first.png) Margins(Left[5] Top[6] Right[7] Bottom[8])\n"
                     "Again Image(E)=Path(second.png)\n"
                     "Image(S)=Path(first.png)\n"
                     "Again Image(S)=Path(second.png) Margins(Left[1])\n"));
    TSmartSkin skin;
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));
    QCOMPARE(e->Picture().Width(), 20);
    QCOMPARE(e->Picture().Height(), 12);
    // E's second entry has no Margins, so the first entry's rmFull and margins survive. S's second
    // entry does bring Margins, which switch the stretched S to rmFull with only its left side
    // set.
    QCOMPARE(e->sdMode, skin::rmFull);
    QCOMPARE(e->sdMargins, (TSkinBounds{5, 6, 7, 8}));
    const TSkinData* s = skin.FindData(QStringLiteral("G"), QStringLiteral("S"));
    QCOMPARE(s->sdMode, skin::rmFull);
    QCOMPARE(s->sdMargins, (TSkinBounds{1, 0, 0, 0}));
  }

  void missingSkinFileLeavesAnEmptySkin() {
    TSkinFixture fx;
    // With no skin file written, construction leaves no groups.
    TSmartSkin skin;
    QVERIFY(skin.ssDataList.empty());
    TBitmap target(4, 4);
    TCanvas& canvas = target.Canvas();
    // A known colour shows that AssignFont with no matching element leaves the canvas unchanged.
    canvas.FillColor = 0xFF123456;
    skin.AssignFont(QStringLiteral("TabBar"), QStringLiteral("Tab.Normal"), canvas);
    QCOMPARE(canvas.FillColor, 0xFF123456u);
    // BeginScene and EndScene bracket the Draw call directly here rather than through renderInto.
    canvas.BeginScene();
    skin.Draw(QStringLiteral("TabBar:Tab.Normal"), canvas, QRectF(0, 0, 4, 4));
    canvas.EndScene();
    // Drawing an unknown element leaves the target transparent and logs nothing.
    QCOMPARE(pixelAt(target, 1, 1), QRgb(0));
    QVERIFY(skinLogLines().isEmpty());
  }

  // A damaged skin still starts the program: each broken entry is skipped and
  // named in the log once, everything else loads.
  void brokenEntriesAreSkippedAndLogged() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("good.png"), 5, 5, kGreen));
    QVERIFY(fx.writeFile(QStringLiteral("corrupt.png"), "\x89PNG\r\n\x1a\nthis is no picture"));
    // The five middle entries fail in different ways: an undecodable picture, a non-integer
    // margin, a fractional offset, a non-integer colour and a non-integer size. The good entries
    // before, after and in the next section show that loading continues.
    QVERIFY(fx.writeSkin(
        "[Items]\n"
        "Image(Good.Before)=Path(good.png) Margins(Left[2] Top[2] Right[2] Bottom[2])\n"
        "Image(Corrupt)=Path(corrupt.png)\n"
        "Image(Bad.Margin)=Path(good.png) Margins(Left[wide] Top[2])\n"
        "Image(Bad.Offset)=Path(good.png) Offset(Top[1.5])\n"
        "Font(Bad.Colour)=Size(12) Color(light grey)\n"
        "Font(Bad.Size)=Size(large)\n"
        "Font(Good.Font)=Size(13) Color($FF102030)\n"
        "[TabBar]\n"
        "Image(Good.After)=Path(good.png)\n"));
    TSmartSkin skin;
    QVERIFY(skin.FindData(QStringLiteral("Items"), QStringLiteral("Good.Before")));
    QVERIFY(skin.FindData(QStringLiteral("TabBar"), QStringLiteral("Good.After")));
    QCOMPARE(skin.FindFont(QStringLiteral("Items"), QStringLiteral("Good.Font"))->sdFontColor,
             0xFF102030u);
    // A failing entry creates no element at all, not even one with default values.
    for (const char* bad : {"Corrupt", "Bad.Margin", "Bad.Offset", "Bad.Colour", "Bad.Size"})
      QVERIFY2(!skin.FindData(QStringLiteral("Items"), QString::fromLatin1(bad)), bad);

    const QStringList lines = skinLogLines();
    // One line per broken entry, in file order, each naming the skin file path, the section and
    // the key.
    QCOMPARE(lines.size(), 5);
    const QString file = fx.themeFile(QStringLiteral("ThemeData.dez"));
    const QStringList keys = {QStringLiteral("Image(Corrupt)"), QStringLiteral("Image(Bad.Margin)"),
                              QStringLiteral("Image(Bad.Offset)"),
                              QStringLiteral("Font(Bad.Colour)"), QStringLiteral("Font(Bad.Size)")};
    for (int i = 0; i < keys.size(); ++i) {
      QVERIFY2(lines[i].contains(file) && lines[i].contains(QStringLiteral("[Items]")) &&
                   lines[i].contains(keys[i]),
               qPrintable(lines[i]));
    }
    // Integer parse errors quote the offending text in the message.
    QVERIFY(lines[1].contains(QStringLiteral("'wide' is not a valid integer value")));
    QVERIFY(lines[3].contains(QStringLiteral("'light grey' is not a valid integer value")));
  }

  void brokenEntryLeavesAnExistingElementAsItWas() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("good.png"), 5, 5, kGreen));
    QVERIFY(fx.writeSolid(QStringLiteral("other.png"), 7, 7, kRed));
    QVERIFY(
        fx.writeSkin("[G]\n"
                     "Image(E)=Path(good.png) Margins(Left[1] Top[1] Right[1] Bottom[1])\n"
                     "Again Image(E)=Path(other.png) Margins(Left[x])\n"));
    TSmartSkin skin;
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));
    QCOMPARE(e->Picture().Width(), 5);
    QCOMPARE(e->sdMargins, (TSkinBounds{1, 1, 1, 1}));
    QCOMPARE(skinLogLines().size(), 1);
  }

  void addImageRefusesAnUndecodableFile() {
    TSkinFixture fx;
    // AddImage reports an undecodable file by throwing EFileError with the full theme path in the
    // message, and adds no group. A missing file returns null without throwing.
    QVERIFY(fx.writeFile(QStringLiteral("corrupt.png"), "not a picture"));
    TSmartSkin skin;
    bool refused = false;
    try {
      skin.AddImage(QStringLiteral("G"), QStringLiteral("E"), QStringLiteral("corrupt.png"));
    } catch (const toolkit::EFileError& e) {
      refused = e.Message().contains(fx.themeFile(QStringLiteral("corrupt.png")));
    }
    QVERIFY(refused);
    QVERIFY(skin.ssDataList.empty());
    QVERIFY(!skin.AddImage(QStringLiteral("G"), QStringLiteral("E"), QStringLiteral("none.png")));
    QVERIFY(skin.ssDataList.empty());
  }

  // A picture far larger than any skin element is refused by its declared
  // size before it is decoded (the headers below promise pixels they do not
  // hold), and by its decoded size otherwise.
  void addImageRefusesHugePictures_data() {
    // Each row holds headers only, plus the size as the error message writes it.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("size");
    QTest::newRow("too wide") << bmpHeader(70000, 2) << QStringLiteral("70000 x 2");
    QTest::newRow("too high") << bmpHeader(2, 16385) << QStringLiteral("2 x 16385");
    // 5000 x 5000 is 25,000,000 pixels: neither side is long, but the total is refused.
    QTest::newRow("too many pixels") << bmpHeader(5000, 5000) << QStringLiteral("5000 x 5000");
  }
  void addImageRefusesHugePictures() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, size);
    TSkinFixture fx;
    QVERIFY(fx.writeFile(QStringLiteral("huge.bmp"), bytes));
    TSmartSkin skin;
    try {
      skin.AddImage(QStringLiteral("G"), QStringLiteral("E"), QStringLiteral("huge.bmp"));
      // Reaching this line means AddImage returned; only an EFileError carrying the size text
      // passes the test.
      QFAIL("no error");
    } catch (const toolkit::EFileError& e) {
      QVERIFY2(e.Message().contains(size + QStringLiteral(" pixels is more than a skin picture")),
               qPrintable(e.Message()));
    }
    // A refused picture leaves no group behind either.
    QVERIFY(skin.ssDataList.empty());
  }

  // Every element holds its own copy of its picture: a skin naming one big
  // picture for many elements must not exhaust memory. Once the pictures
  // together would pass twice the largest picture, the next one is refused;
  // a picture that replaces another counts instead of it.
  void pictureBudgetOfTheWholeSkin() {
    TSkinFixture fx;
    // Each 4096 x 2048 picture holds 8,388,608 pixels. Four of them together (33,554,432) fit; a
    // fifth would pass the budget.
    QVERIFY(fx.writeSolid(QStringLiteral("big.png"), 4096, 2048, kBlue));
    QVERIFY(
        fx.writeSkin("[G]\n"
                     "Image(E1)=Path(big.png)\n"
                     "Image(E2)=Path(big.png)\n"
                     "Image(E3)=Path(big.png)\n"
                     "Image(E4)=Path(big.png)\n"
                     "Image(E5)=Path(big.png)\n"));
    TSmartSkin skin;
    // E5 is skipped and logged like any other broken entry, while E1 to E4 load.
    QCOMPARE(elementIds(*skin.ssDataList[0]),
             QStringList({QStringLiteral("E1"), QStringLiteral("E2"), QStringLiteral("E3"),
                          QStringLiteral("E4")}));
    const QStringList lines = skinLogLines();
    QCOMPARE(lines.size(), 1);
    QVERIFY2(lines[0].contains(QStringLiteral("Image(E5)")) &&
                 lines[0].contains(QStringLiteral("the skin's pictures would hold more than")),
             qPrintable(lines[0]));
    // Replacing E2's picture with one of the same size leaves the total unchanged, so AddImage
    // succeeds even though the skin is full.
    QVERIFY(skin.AddImage(QStringLiteral("G"), QStringLiteral("E2"), QStringLiteral("big.png")));
  }

  void addImageTakesALongThinPicture() {
    TSkinFixture fx;
    // A 16384-pixel side is accepted when the picture's total pixel count is small.
    QVERIFY(fx.writeSolid(QStringLiteral("rule.png"), 16384, 1, kBlue));
    TSmartSkin skin;
    const TSkinData* e =
        skin.AddImage(QStringLiteral("G"), QStringLiteral("E"), QStringLiteral("rule.png"));
    QVERIFY(e);
    QCOMPARE(e->Picture().Width(), 16384);
  }

  // A skin naming a pipe or a folder must not hang or break the start.
  void onlyRegularFilesAreRead() {
    TSkinFixture fx;
    // Creates a named pipe at a picture path. Opening a FIFO for reading waits for a writer, so
    // loading must not open it.
    QVERIFY(::mkfifo(QFile::encodeName(fx.themeFile(QStringLiteral("pipe.png"))).constData(),
                     0600) == 0);
    // A directory named like a picture.
    QVERIFY(QDir().mkpath(fx.themeFile(QStringLiteral("folder.png"))));
    QVERIFY(fx.writeSolid(QStringLiteral("good.png"), 3, 3, kRed));
    QVERIFY(
        fx.writeSkin("[G]\n"
                     "Image(Pipe)=Path(pipe.png)\n"
                     "Image(Folder)=Path(folder.png)\n"
                     "Image(NoPath)=Margins(Left[1])\n"
                     "Image(Good)=Path(good.png)\n"));
    TSmartSkin skin;
    // Only Good becomes an element. The pipe, the folder and the entry without Path are dropped
    // like missing files, with no log line.
    QCOMPARE(elementIds(*skin.ssDataList[0]), QStringList({QStringLiteral("Good")}));
    QVERIFY(skinLogLines().isEmpty());
  }

  // The program's own skin decodes a picture when it is first drawn: what is
  // on disk then is what shows, and nothing is decoded before.
  void firstUseDecodesWhenFirstDrawn() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("a.png"), 4, 4, kRed));
    QVERIFY(
        fx.writeSkin("[G]\nImage(E)=Path(a.png) Margins(Left[1] Top[1] Right[1] Bottom[1])\n"
                     "Image(Missing)=Path(none.png)\n"));
    // Even though the skin is const, its Draw still decodes on first use, which the later checks
    // show through Picture().
    const TSmartSkin skin(skin::TSkinLoad::OnFirstUse);
    // Checked with the file: a picture that does not exist makes no element.
    QCOMPARE(elementIds(*skin.ssDataList[0]), QStringList({QStringLiteral("E")}));
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));
    // HasPicture is already true before anything is decoded, and the margins were parsed at load
    // time.
    QVERIFY(e->HasPicture());
    QCOMPARE(e->sdMargins, (TSkinBounds{1, 1, 1, 1}));
    // Rewriting the file after loading, with a new size and colour, shows the picture was not
    // decoded at construction: the draw must show the 6 x 6 green one.
    QVERIFY(fx.writeSolid(QStringLiteral("a.png"), 6, 6, kGreen));
    const TBitmap drawn = renderInto(
        6, 6, [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 6, 6)); });
    QCOMPARE(pixelAt(drawn, 3, 3), kGreen);
    QCOMPARE(e->Picture().Width(), 6);
    QVERIFY(skinLogLines().isEmpty());
  }

  // A picture that turns out broken or too much on its first draw is named
  // in the log once and draws nothing; the others still draw, and the skin's
  // budget counts the pictures decoded so far.
  void firstUseRefusesBrokenPicturesOnce() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("big.png"), 4096, 2048, kBlue));
    QVERIFY(fx.writeSolid(QStringLiteral("good.png"), 3, 3, kRed));
    QVERIFY(fx.writeFile(QStringLiteral("corrupt.png"), "\x89PNG\r\n\x1a\nthis is no picture"));
    QVERIFY(
        fx.writeSkin("[G]\n"
                     "Image(Corrupt)=Path(corrupt.png)\n"
                     "Image(Good)=Path(good.png)\n"
                     "Image(B1)=Path(big.png)\nImage(B2)=Path(big.png)\n"
                     "Image(B3)=Path(big.png)\nImage(B4)=Path(big.png)\n"));
    const TSmartSkin skin(skin::TSkinLoad::OnFirstUse);
    // corrupt.png exists, so its entry becomes an element at load and nothing is logged; decode
    // failures appear only when the element is drawn.
    QVERIFY(skinLogLines().isEmpty());
    QStringList drawnIds;
    // Two rounds over every element: the second round must draw the same ids and add no log lines,
    // so a refused picture is not retried.
    for (int round = 0; round < 2; ++round) {
      drawnIds.clear();
      for (const QString& id : elementIds(*skin.ssDataList[0])) {
        const TBitmap out = renderInto(
            4, 4, [&](TCanvas& c) { skin.Draw(QStringLiteral("G"), id, c, QRectF(0, 0, 4, 4)); });
        // Any centre pixel that is not fully transparent counts as drawn.
        if (qAlpha(pixelAt(out, 2, 2)) != 0) drawnIds.append(id);
      }
    }
    // The small picture decoded first leaves room for three of the big ones.
    QCOMPARE(drawnIds, QStringList({QStringLiteral("Good"), QStringLiteral("B1"),
                                    QStringLiteral("B2"), QStringLiteral("B3")}));
    const QStringList lines = skinLogLines();
    // Exactly two lines after both rounds, one for Corrupt and one for B4, showing that each
    // failure is logged once.
    QCOMPARE(lines.size(), 2);
    QVERIFY2(lines[0].contains(QStringLiteral("Corrupt")) &&
                 lines[0].contains(fx.themeFile(QStringLiteral("corrupt.png"))) &&
                 lines[0].contains(QStringLiteral("not drawn")),
             qPrintable(lines[0]));
    QVERIFY2(lines[1].contains(QStringLiteral("B4")) &&
                 lines[1].contains(QStringLiteral("the skin's pictures would hold more than")),
             qPrintable(lines[1]));
    // B4 stays an element, but HasPicture turns false once its picture is refused.
    QVERIFY(!skin.FindData(QStringLiteral("G"), QStringLiteral("B4"))->HasPicture());
  }

  // The cached form resamples once per width and draws on every call.
  void cachedDrawResamplesOncePerWidth() {
    TSkinFixture fx;
    QImage ramp(40, 20, QImage::Format_ARGB32);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 40; ++x) ramp.setPixel(x, y, qRgba(x * 6, y * 12, 100, 255));
    QVERIFY(fx.writeImage(QStringLiteral("ramp.png"), ramp));
    // Margins make the element nine-slice and Offset would grow the rectangle; the cached draw
    // uses neither, as the checks below show.
    QVERIFY(fx.writeSkin("[G]\nImage(E)=Path(ramp.png) Margins(Left[3]) Offset(Left[5])\n"));
    TSmartSkin skin;
    const TSkinData* e = skin.FindData(QStringLiteral("G"), QStringLiteral("E"));

    TBitmap cache;
    const TBitmap first = renderInto(30, 20, [&](TCanvas& c) {
      // The lower-case "g" and "e" still find the element; the 20.4 x 9.6 rectangle rounds to a 20
      // x 10 cache.
      skin.Draw(QStringLiteral("g"), QStringLiteral("e"), c, QRectF(2, 3, 20.4, 9.6), cache);
    });
    QCOMPARE(cache.Width(), 20);
    QCOMPARE(cache.Height(), 10);
    TBitmap expected(20, 10);
    // The cache must equal a Lanczos3 stretch of the whole picture to the cache size, not a
    // nine-slice render.
    shell::Stretch(e->Picture(), expected, shell::Lanczos3Filter, 3.0f);
    QCOMPARE(cache.Image(), expected.Image());
    // Drawn on the first call already, into the rectangle itself (no outset).
    QVERIFY(qAlpha(pixelAt(first, 10, 8)) == 255);
    // x = 1 lies left of the rectangle start at 2 but inside a 5-pixel left outset, so its
    // transparency shows the offset was not applied.
    QCOMPARE(pixelAt(first, 1, 8), QRgb(0));

    // Same (rounded) width: the cache is drawn as it is, not filled again.
    cache.Clear(kYellow);
    const TBitmap second = renderInto(30, 20, [&](TCanvas& c) {
      // 19.6 rounds to 20, the cached width, so the cache is drawn as it stands.
      skin.Draw(QStringLiteral("G"), QStringLiteral("E"), c, QRectF(2, 3, 19.6, 10), cache);
    });
    QCOMPARE(pixelAt(second, 10, 8), kYellow);

    // Another width: filled again at the new size.
    renderInto(30, 20, [&](TCanvas& c) {
      // A width of 25 differs from the cached 20, so the cache is resized and refilled.
      skin.Draw(QStringLiteral("G"), QStringLiteral("E"), c, QRectF(0, 0, 25, 10), cache);
    });
    QCOMPARE(cache.Width(), 25);
    QVERIFY(pixelAt(cache, 10, 5) != kYellow);

    // Nothing to draw into, or an element without a picture: the cache stays.
    TSkinData* fontOnly = skin.AddFont(QStringLiteral("G"), QStringLiteral("FontOnly"));
    renderInto(4, 4, [&](TCanvas& c) {
      // A zero-width rectangle and an element with only a font both leave the cache at width 25.
      e->DrawTo(c, QRectF(0, 0, 0, 10), cache);
      fontOnly->DrawTo(c, QRectF(0, 0, 3, 3), cache);
    });
    QCOMPARE(cache.Width(), 25);
  }

  void unknownModeDrawsNothing() {
    TSkinFixture fx;
    QVERIFY(fx.writeSolid(QStringLiteral("r.png"), 4, 4, kRed));
    QVERIFY(fx.writeSkin("[G]\nImage(E)=Path(r.png)\n"));
    TSmartSkin skin;
    skin::TSkinGroup* group = nullptr;
    QVERIFY(skin.GroupFind(QStringLiteral("G"), group));
    // Writes a mode value directly that no skin entry in these tests produces; Draw must then
    // paint nothing.
    group->sgDataList[0]->sdMode = skin::TResizeMode(2);
    const TBitmap out = renderInto(
        4, 4, [&](TCanvas& c) { skin.Draw(QStringLiteral("G:E"), c, QRectF(0, 0, 4, 4)); });
    QCOMPARE(pixelAt(out, 2, 2), QRgb(0));
  }
};

DIZAD_TEST(TestSmartSkin)
#include "tst_smartskin.moc"
