/*
 * Checks the skin shipped under the source tree's Data/Theme. A TAppDirScope points the program
 * folder at the source directory, and one skin is loaded for the whole case. A data-driven test
 * walks a fixed table of groups and element ids and looks each up through the skin's exact group
 * and element finds. Image entries must carry a picture with both sides positive; font entries
 * must be the one FindFont returns and must set a pixel size. A separate test loads a fresh skin
 * with the log cleared and requires that loading logged nothing.
 */
#include "testregistry.h"

#include "skinscope.h"

#include "core/virtualpath.h"
#include "skin/smartskin.h"
#include "toolkit/memo.h"

#include <QTest>

using namespace dizad;

namespace {

// One row of the expected-skin table: Group names the skin group, Images lists ids that must carry
// a picture and Fonts lists ids that must carry a font. An id may sit in both lists, as
// Item.Graphic.Extension does under Items, and then it is checked both ways.
struct TExpectedGroup {
  const char* Group;
  QStringList Images;
  QStringList Fonts;
};

// Turns a braced list of Latin-1 literals into a QStringList, so the table below can be written as
// plain C strings.
QStringList ids(std::initializer_list<const char*> names) {
  QStringList list;
  for (const char* n : names) list.append(QString::fromLatin1(n));
  return list;
}

// Every element the program draws or takes a font from, by group.
const std::vector<TExpectedGroup>& expectedSkin() {
  // Function-local static, built on the first call and shared by every later call; the order of
  // groups and ids here is the order in which the data rows are generated.
  static const std::vector<TExpectedGroup> groups = {
      {"Items",
       ids({"Item.File.Back",
            "Item.File.Back.Hot",
            "Item.File.Back.Selected",
            "Item.File.Back.HotSelected",
            "Item.File.List.Back",
            "Item.File.Back.List.Hot",
            "Item.File.Back.List.Selected",
            "Item.File.Back.List.HotSelected",
            "Item.File.List.Left",
            "Item.Tile.Left.Back",
            "Item.Folder.Note",
            "Item.Folder.Back",
            "Item.Folder.Back.Hot",
            "Item.Folder.Back.Selected",
            "Item.Folder.Back.HotSelected",
            "Item.Folder.Top",
            "Item.Graphic.Back",
            "Item.Graphic.Back.Hot",
            "Item.Graphic.Back.Selected",
            "Item.Graphic.Back.HotSelected",
            "Item.Graphic.Bottom",
            "Item.Graphic.Extension",
            "Item.Run",
            "Item.Group.Back",
            "harddrivesmall",
            "smallgrpfiles",
            "next"}),
       ids({"Item.Graphic.Extension", "Item.Normal", "Folder.Normal"})},
      {"Icons",
       ids({"Icon.Folder.16", "Icon.Files.24", "Icon.Folder.24", "Icon.Graphical.24",
            "Icon.Audio.24", "Icon.Video.24", "Icon.Document.24", "Icon.Executable.24",
            "Icon.Hidden.24", "Icons", "Thumb", "Tiles", "list"}),
       {}},
      {"QuickDrive",
       ids({"Item.Drive.Back", "Item.Drive.Back.Hot", "Item.Drive.Back.Selected",
            "Item.Drive.Back.HotSelected", "Item.Drive.Left", "Item.Drive.Subitem.Back",
            "Device.SizeBar.Back", "Device.SizeBar.Green", "Device.SizeBar.Orange",
            "Device.SizeBar.Red", "Item.Drive.Icon.Fixed.Small", "Item.Drive.Icon.Removable.Small",
            "Item.Drive.Icon.CD.Small", "Item.Drive.Icon.Remote.Small"}),
       ids({"Item.Drive.Subitem.Normal", "Item.Drive.Subitem.Hot"})},
      {"TabBar", ids({"TabBar.Back", "Logo.Top", "Tab.Normal", "Tab.Hot", "Tab.Icon.New"}),
       ids({"Tab.Normal", "Tab.Hot", "Tab.Active"})},
      {"PathBar", ids({"PathBar.Back"}), {}},
      {"PathEdit", ids({"PathEdit.Back", "PathEdit.h"}), {}},
      {"Buttons",
       ids({"Button.Navigate.Back", "Button.Navigate.Forward", "Button.Group.Collapse",
            "Button.Group.Collapse.Hot", "Button.Group.Expand", "Button.Group.Expand.Hot",
            "Button.Services.GoogleDrive.Small", "Button.Common.Favorites.Small",
            "Button.Common.Menu.Small", "Button.Common.Search.Small"}),
       {}},
      {"SmartButton",
       ids({"SmartButton.Back.Normal", "SmartButton.Back.Hot", "SmartButton.Back.Sub",
            "SmartButton.Back.Sub.Arrow"}),
       {}},
      {"SmartScroll",
       ids({"SmartScroll.Pan.Normal", "SmartScroll.Group.Hot", "SmartScroll.Back.Expanded",
            "SmartScroll.Back.Collapsed"}),
       {}},
      {"SmartMenu", ids({"SmartMenu.Back", "SmartMenu.Header", "SmartMenu.group.header"}), {}},
      {"SmartEdit", ids({"Edit.Back"}), {}},
      {"Holder", ids({"Holder.SelectRect.Back"}), {}},
  };
  return groups;
}

}  // namespace

// The skin shipped in Data/Theme: complete and free of broken entries.
class TestDefaultSkin : public QObject {
  Q_OBJECT
 private:
  // The program folder is redirected for as long as this lives; cleanupTestCase drops FSkin first,
  // so the skin is destroyed while AppDir still points at the source tree.
  std::unique_ptr<test::TAppDirScope> FAppDir;
  std::unique_ptr<skin::TSmartSkin> FSkin;

 private Q_SLOTS:
  void initTestCase() {
    FAppDir = std::make_unique<test::TAppDirScope>(test::sourceDir());
    // Fails early with a plain message when the skin file cannot be found, before any TSmartSkin
    // is built from it.
    QVERIFY2(core::PathExists(QStringLiteral("ThemeData.dez:\\"), 2),
             "Data/Theme/ThemeData.dez is missing");
    // One skin shared by every row of everyElementTheProgramNamesIsThere, built only once the path
    // check has passed.
    FSkin = std::make_unique<skin::TSmartSkin>();
  }
  void cleanupTestCase() {
    FSkin.reset();
    FAppDir.reset();
  }

  void loadsWithoutBrokenEntries() {
    // The log is shared, so it is cleared first; any broken entry the loader reports lands in it
    // and makes the comparison with an empty list fail.
    toolkit::LogMemo().Clear();
    // A fresh skin rather than FSkin, so that its loading happens after the log was cleared.
    skin::TSmartSkin skin;
    QVERIFY(!skin.ssDataList.empty());
    QCOMPARE(toolkit::LogMemo().Lines(), QStringList());
  }

  // One row per table id, named like Items:Item.Run image, so a failure names the exact group and
  // element; an id listed under both Images and Fonts yields two rows.
  void everyElementTheProgramNamesIsThere_data() {
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("id");
    QTest::addColumn<bool>("font");
    for (const TExpectedGroup& g : expectedSkin()) {
      for (const QString& id : g.Images)
        QTest::addRow("%s:%s image", g.Group, qPrintable(id))
            << QString::fromLatin1(g.Group) << id << false;
      for (const QString& id : g.Fonts)
        QTest::addRow("%s:%s font", g.Group, qPrintable(id))
            << QString::fromLatin1(g.Group) << id << true;
    }
  }
  void everyElementTheProgramNamesIsThere() {
    QFETCH(QString, group);
    QFETCH(QString, id);
    QFETCH(bool, font);
    const skin::TSmartSkin& skin = *FSkin;
    // Callers name elements exactly as listed; the exact lookups must find them.
    skin::TSkinGroup* skinGroup = nullptr;
    // QVERIFY2 returns from the test on failure, so skinGroup and data, still null, are never
    // dereferenced after a failed lookup.
    QVERIFY2(skin.GroupFind(group, skinGroup), "group missing");
    skin::TSkinData* data = nullptr;
    QVERIFY2(skinGroup->DataFind(id, data), "element missing");
    if (font) {
      // FindFont goes by group and id and must hand back the very same TSkinData that DataFind
      // found; the two are compared by pointer.
      QVERIFY2(skin.FindFont(group, id) == data, "font element not found by AssignFont's lookup");
      // A font entry sets a pixel size; the toolkit default has none.
      QVERIFY2(data->sdFont.pixelSize() > 0, "no Font() entry");
    } else {
      // Besides IsEmpty, both sides of the picture must be positive.
      QVERIFY2(!data->Picture().IsEmpty(), "no picture");
      QVERIFY(data->Picture().Width() > 0 && data->Picture().Height() > 0);
    }
  }
};

DIZAD_TEST(TestDefaultSkin)
#include "tst_defaultskin.moc"
