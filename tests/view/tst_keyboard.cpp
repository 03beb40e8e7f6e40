/*
 * Drives the keyboard handling of folder views and the explorer through their KeyDown entry
 * points, then checks where the cursor lands, what ends up selected, and what listeners and
 * openers receive. Most tests build the same nine-item temporary folder with makeLayoutFixture and
 * open it in a TViewFixture. They may then collapse a group, set a filter or place the cursor
 * before feeding a key string through press, which parses each token with parseKey. Results are
 * read back through focusedName and selectedNames. Type-ahead tests swap the shared TTypeAhead
 * clock for TManualClock, so pauses are simulated by adding to a number, and typeAheadOnce runs
 * each case once before and once after the folder's name index is built.
 */
#include "testregistry.h"
#include "viewfixture.h"

#include "core/virtualpath.h"

#include <QTemporaryDir>

using namespace dizad;
using namespace dizad::view;
using dizad::test::TViewFixture;

namespace {

// A list of names written as UTF-8 literals.
QStringList L(std::initializer_list<const char*> Items) {
  // Converts each narrow literal as UTF-8, so table rows can spell non-ASCII names and keystrokes
  // directly; an empty list gives an empty QStringList.
  QStringList out;
  for (const char* item : Items) out << QString::fromUtf8(item);
  return out;
}

// "Shift+Down" and the like: a key and its modifiers.
std::pair<int, Qt::KeyboardModifiers> parseKey(const QString& Text) {
  // Only these key names are accepted; the table is built on the first call and shared by every
  // later one.
  static const QHash<QString, int> keys = {{QStringLiteral("Left"), Qt::Key_Left},
                                           {QStringLiteral("Right"), Qt::Key_Right},
                                           {QStringLiteral("Up"), Qt::Key_Up},
                                           {QStringLiteral("Down"), Qt::Key_Down},
                                           {QStringLiteral("Home"), Qt::Key_Home},
                                           {QStringLiteral("End"), Qt::Key_End},
                                           {QStringLiteral("PageUp"), Qt::Key_PageUp},
                                           {QStringLiteral("PageDown"), Qt::Key_PageDown},
                                           {QStringLiteral("Space"), Qt::Key_Space},
                                           {QStringLiteral("A"), Qt::Key_A},
                                           {QStringLiteral("Escape"), Qt::Key_Escape},
                                           {QStringLiteral("Return"), Qt::Key_Return},
                                           {QStringLiteral("Backspace"), Qt::Key_Backspace}};
  Qt::KeyboardModifiers mods;
  // The last '+'-separated part is the key and every earlier part a modifier, so "Ctrl+Space"
  // yields Qt::Key_Space with ControlModifier, and a bare "Down" leaves mods empty. Modifier names
  // other than Shift, Ctrl and Alt are ignored without error.
  QStringList parts = Text.split(QLatin1Char('+'));
  const QString key = parts.takeLast();
  for (const QString& m : parts) {
    if (m == QLatin1String("Shift")) mods |= Qt::ShiftModifier;
    if (m == QLatin1String("Ctrl")) mods |= Qt::ControlModifier;
    if (m == QLatin1String("Alt")) mods |= Qt::AltModifier;
  }
  // An unknown key name ends the whole test run through qFatal, so a typo in a table cannot pass
  // unnoticed as a key that does nothing.
  if (!keys.contains(key)) qFatal("unknown key %s", qPrintable(key));
  return {keys.value(key), mods};
}

// Presses the keys of a space-separated list on the folder.
void press(TVirtualFolder* Folder, const QString& Keys) {
  // Tokens are split on single spaces with empty ones skipped, so a doubled space still gives one
  // press per name; a space keystroke must therefore be written as "Space".
  for (const QString& k : Keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    const auto [key, mods] = parseKey(k);
    // Only Space carries text, a " " string, as a real keyboard would send it. Every other key
    // goes out with empty text, unlike typeAheadOnce, which sends letters as text with key code 0.
    Folder->KeyDown(key, mods, key == Qt::Key_Space ? QStringLiteral(" ") : QString());
  }
}

// Returns an empty string when there is no cursor, which rows such as the Ctrl+A filter case use
// to expect none.
QString focusedName(const TVirtualFolder* Folder) {
  return Folder->vfFocused ? Folder->vfFocused->FileName() : QString();
}

// Walks every group's item pointers and collects items in state isSel or isHotSel. The names are
// then sorted, so expected selections are written alphabetically rather than in display order.
// Each control in vfGroups is cast to TGroupData.
QStringList selectedNames(const TVirtualFolder* Folder) {
  QStringList names;
  for (int g = 0; g < Folder->vfGroups.Count(); ++g)
    for (const TItemPointer& p :
         static_cast<TGroupData*>(Folder->vfGroups.GetControl(g))->gdPointers)
      if (p.ItemData->idState == isSel || p.ItemData->idState == isHotSel)
        names << p.ItemData->FileName();
  names.sort();
  return names;
}

// Four groups, first filed first: two folders in one row; a picture; a song
// (audio shows as a list row across the group); five documents in tiles, a
// row of three and a shorter one of two:
//   d1 d2
//   photo.png
//   song.mp3 ----------------
//   t1.txt t2.txt t3.txt
//   t4.txt t5.txt
void makeLayoutFixture(const QString& Dir) {
  // Folders are made with mkpath and files with test::writeFile. The tables in movement, selection
  // and keysFollowTheFilter depend on the grouping and rows drawn above, which fixtureLayout
  // checks.
  const QString d = Dir + QLatin1Char('/');
  QDir().mkpath(d + QStringLiteral("d1"));
  QDir().mkpath(d + QStringLiteral("d2"));
  test::writeFile(d + QStringLiteral("photo.png"));
  test::writeFile(d + QStringLiteral("song.mp3"));
  for (int i = 1; i <= 5; ++i) test::writeFile(d + QStringLiteral("t%1.txt").arg(i));
}

// A clock the test moves by hand, so a pause needs no sleeping.
struct TManualClock {
  // Saves the current clock so the destructor can restore it. Until then every read of
  // TTypeAhead::Clock() returns now, so a pause of PauseMs + 1 is one addition, with no real
  // waiting.
  TManualClock() : saved(TTypeAhead::Clock()) {
    // The installed lambda reads now through this, so the object has to outlive every key sent
    // while it is in place.
    TTypeAhead::Clock() = [this] { return now; };
  }
  ~TManualClock() { TTypeAhead::Clock() = saved; }
  qint64 now = 1000;
  std::function<qint64()> saved;
};

// Types the steps ("text", or "+ms" for time passing) into a folder of
// names, with or without the names' index made first.
void typeAheadOnce(const QStringList& steps, const QString& expected, bool indexed) {
  // Each call builds a fresh temporary folder and fixture, so neither the index nor a typed prefix
  // carries over between the unindexed and indexed passes.
  QTemporaryDir dir;
  for (const char* name : {"apple.txt", "apricot.txt", "Banana.txt", "Élan.txt", "elephant.txt",
                           "ﬁle.txt", "my notes.txt", "zebra.txt", "Zulu.txt"})
    test::writeFile(dir.path() + QLatin1Char('/') + QString::fromUtf8(name));
  TViewFixture fx(1000, 700);
  TLocalFolder* folder = fx.OpenFolder(dir.path());
  TManualClock clock;
  // The indexed pass first types "q", which starts none of the names, and waits until
  // TypeAheadIndexed reports the index ready. The clock then jumps past the pause so "q" is not
  // the start of the next prefix.
  if (indexed) {
    folder->KeyDown(0, Qt::NoModifier, QStringLiteral("q"));
    QTRY_VERIFY(folder->TypeAheadIndexed());
    clock.now += TTypeAhead::PauseMs + 1;
  } else {
    // The unindexed pass checks that no index exists yet, so the steps are matched against the
    // names themselves.
    QVERIFY(!folder->TypeAheadIndexed());
  }
  for (const QString& step : steps) {
    // A step such as "+900" only moves the clock by that many milliseconds and sends nothing.
    if (step.startsWith(QLatin1Char('+'))) {
      clock.now += step.mid(1).toInt();
      continue;
    }
    QVERIFY(folder->KeyDown(0, Qt::NoModifier, step));
    // Each key also moves the clock 10 ms. In "quick keys are one prefix" consecutive keys are
    // therefore 910 ms apart, while in "a pause starts over" b comes 1510 ms after p; those rows
    // rely on TTypeAhead::PauseMs lying between the two gaps.
    clock.now += 10;
  }
  // The found item must be both the cursor and the only selection; even "no match keeps the
  // cursor" expects apple.txt, the item the earlier keys reached.
  QCOMPARE(focusedName(folder), expected);
  // The found item is the selection, as a plain move makes it.
  QCOMPARE(selectedNames(folder), QStringList({expected}));
}

// Each slot is a test; a slot with a matching _data slot runs once per newRow, reading its columns
// with QFETCH.
class TestKeyboard : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // If the view's sizes change and this check fails, the movement and selection rows no longer
  // describe real neighbours and must be rechecked.
  void fixtureLayout() {
    // The movement tables below rely on this layout.
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QCOMPARE(test::groupIds(folder), L({"#Folders", "#Graphics", "#Audio", "#Documents"}));
    auto* docs = test::groupById(folder, QStringLiteral("#Documents"));
    QCOMPARE(test::itemNames(docs), L({"t1.txt", "t2.txt", "t3.txt", "t4.txt", "t5.txt"}));
    // Items in the same row share a y position, so rows are compared through it.
    const auto y = [folder](const char* name) {
      return folder->Item_Find(QString::fromUtf8(name))->Position().y();
    };
    QCOMPARE(y("t3.txt"), y("t1.txt"));
    QCOMPARE(y("t5.txt"), y("t4.txt"));
    QVERIFY(y("t4.txt") > y("t3.txt"));
    QCOMPARE(folder->Item_Find(QStringLiteral("song.mp3"))->Width(),
             test::groupById(folder, QStringLiteral("#Audio"))->Width());
  }

  // All names refer to the layout drawn above makeLayoutFixture.
  void movement_data() {
    QTest::addColumn<QString>("style");      // of the documents
    QTest::addColumn<QString>("collapsed");  // a group collapsed first
    QTest::addColumn<QString>("start");      // empty: no cursor yet
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("expected");
    const QString tiles = QStringLiteral("tiles"), list = QStringLiteral("list");
    const QString none;
    // Tiles: right and left run through the rows in reading order.
    QTest::newRow("right wraps to the next row") << tiles << none << "t3.txt"
                                                 << "Right"
                                                 << "t4.txt";
    QTest::newRow("left wraps to the row above") << tiles << none << "t4.txt"
                                                 << "Left"
                                                 << "t3.txt";
    QTest::newRow("right stops at the end") << tiles << none << "t5.txt"
                                            << "Right"
                                            << "t5.txt";
    QTest::newRow("left stops at the start") << tiles << none << "d1"
                                             << "Left"
                                             << "d1";
    // t2 is second in the upper row and t5 second in the lower one, so Down keeps the column.
    QTest::newRow("down keeps the column") << tiles << none << "t2.txt"
                                           << "Down"
                                           << "t5.txt";
    // t3 is third in a row of three, but the row below holds only t4 and t5; Down lands on t5, the
    // nearest item, rather than staying put.
    QTest::newRow("down into the shorter last row") << tiles << none << "t3.txt"
                                                    << "Down"
                                                    << "t5.txt";
    QTest::newRow("down at the last row stays") << tiles << none << "t4.txt"
                                                << "Down"
                                                << "t4.txt";
    QTest::newRow("up from the shorter row") << tiles << none << "t5.txt"
                                             << "Up"
                                             << "t2.txt";
    // song.mp3 is one row across the whole group, so Up from any document column reaches it.
    QTest::newRow("up into a list row") << tiles << none << "t3.txt"
                                        << "Up"
                                        << "song.mp3";
    // A full-width row has no column of its own; leaving it picks the nearest document column,
    // which in this layout is t2.
    QTest::newRow("down from a list row, nearest column") << tiles << none << "song.mp3"
                                                          << "Down"
                                                          << "t2.txt";
    QTest::newRow("up across groups, nearest column") << tiles << none << "photo.png"
                                                      << "Up"
                                                      << "d1";
    QTest::newRow("down to a group of one") << tiles << none << "d2"
                                            << "Down"
                                            << "photo.png";
    QTest::newRow("right into the next group") << tiles << none << "d2"
                                               << "Right"
                                               << "photo.png";
    // Left from a group's first item goes to the last item of the group before, here the single
    // list row.
    QTest::newRow("left into the group above") << tiles << none << "t1.txt"
                                               << "Left"
                                               << "song.mp3";
    QTest::newRow("home") << tiles << none << "t4.txt"
                          << "Home"
                          << "d1";
    QTest::newRow("end") << tiles << none << "d1"
                         << "End"
                         << "t5.txt";
    // With no cursor yet, Down lands on the very first item instead of moving one row.
    QTest::newRow("first move lands on the first item") << tiles << none << ""
                                                        << "Down"
                                                        << "d1";
    QTest::newRow("first end") << tiles << none << ""
                               << "End"
                               << "t5.txt";
    // List rows: one item a row.
    QTest::newRow("list down") << list << none << "t1.txt"
                               << "Down Down"
                               << "t3.txt";
    QTest::newRow("list up") << list << none << "t2.txt"
                             << "Up"
                             << "t1.txt";
    QTest::newRow("list up into the group above") << list << none << "t1.txt"
                                                  << "Up"
                                                  << "song.mp3";
    // In list style each document has its own row, so End reaches t5 and Up then gives t4.
    QTest::newRow("list end") << list << none << "t1.txt"
                              << "End Up"
                              << "t4.txt";
    // A collapsed group is passed by.
    QTest::newRow("collapsed: up passes it") << tiles << "#Audio"
                                             << "t1.txt"
                                             << "Up"
                                             << "photo.png";
    // With #Audio collapsed, song.mp3 is no target, so Down from photo.png goes straight to t1.
    QTest::newRow("collapsed: down passes it") << tiles << "#Audio"
                                               << "photo.png"
                                               << "Down"
                                               << "t1.txt";
    QTest::newRow("collapsed: left passes it") << tiles << "#Audio"
                                               << "t1.txt"
                                               << "Left"
                                               << "photo.png";
    // With #Folders collapsed, photo.png is the first reachable item, so Home, Up and a first move
    // all settle there.
    QTest::newRow("collapsed first: home") << tiles << "#Folders"
                                           << "t4.txt"
                                           << "Home"
                                           << "photo.png";
    QTest::newRow("collapsed first: up stops") << tiles << "#Folders"
                                               << "photo.png"
                                               << "Up"
                                               << "photo.png";
    QTest::newRow("collapsed first: first move") << tiles << "#Folders"
                                                 << ""
                                                 << "Right"
                                                 << "photo.png";
    // The cursor starts on t2, and #Documents is then collapsed under it; the next key starts
    // again from the first reachable item, d1, instead of moving on from t2.
    QTest::newRow("collapsed under the cursor: starts over") << tiles << "#Documents"
                                                             << "t2.txt"
                                                             << "Right"
                                                             << "d1";
  }
  // The style and the cursor are set before collapsing, so a cursor can end up inside a collapsed
  // group; Arrange runs after all of them so the keys meet the final layout.
  void movement() {
    QFETCH(QString, style);
    QFETCH(QString, collapsed);
    QFETCH(QString, start);
    QFETCH(QString, keys);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    // Guards against a different grouping, which would make every expected name meaningless.
    QCOMPARE(test::groupIds(folder).size(), 4);
    if (style == QLatin1String("list"))
      test::groupById(folder, QStringLiteral("#Documents"))->SetList();
    if (!start.isEmpty()) {
      folder->SetFocused(folder->Item_Find(start));
      QVERIFY(folder->vfFocused);
    }
    if (!collapsed.isEmpty()) test::groupById(folder, collapsed)->SetCollapsed(true);
    folder->Arrange();
    press(folder, keys);
    QCOMPARE(focusedName(folder), expected);
  }

  // Plain movement selects the cursor's item alone; Shift selects from the
  // anchor, in display order; Ctrl moves the cursor alone; Ctrl+Space
  // toggles; Ctrl+A selects everything; Escape clears. Listeners hear.
  void selection_data() {
    // Every row starts with t1 as both cursor and only selection. In "shift across the anchor",
    // Right makes t2 the anchor, Shift+Right extends to t3, and two Shift+Left presses pass back
    // over the anchor to t1, leaving t1 and t2.
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("plain move") << "Right"
                                << "t2.txt" << L({"t2.txt"});
    QTest::newRow("shift down from the anchor")
        << "Right Shift+Down"
        << "t5.txt" << L({"t2.txt", "t3.txt", "t4.txt", "t5.txt"});
    QTest::newRow("shift back shrinks") << "Right Shift+Down Shift+Left"
                                        << "t4.txt" << L({"t2.txt", "t3.txt", "t4.txt"});
    QTest::newRow("shift across the anchor") << "Right Shift+Right Shift+Left Shift+Left"
                                             << "t1.txt" << L({"t1.txt", "t2.txt"});
    // Shift+Up from t1 reaches song.mp3, then photo.png; the range runs back to the anchor t1 in
    // display order.
    QTest::newRow("shift across groups") << "Shift+Up Shift+Up"
                                         << "photo.png" << L({"photo.png", "song.mp3", "t1.txt"});
    // Two Ctrl+Right presses move the cursor from t2 to t4 and leave t2 as the only selection.
    QTest::newRow("ctrl moves the cursor alone") << "Right Ctrl+Right Ctrl+Right"
                                                 << "t4.txt" << L({"t2.txt"});
    QTest::newRow("ctrl+space adds") << "Right Ctrl+Right Ctrl+Space"
                                     << "t3.txt" << L({"t2.txt", "t3.txt"});
    QTest::newRow("ctrl+space twice removes") << "Right Ctrl+Space Ctrl+Space Ctrl+Space"
                                              << "t2.txt" << QStringList();
    // The Ctrl move puts the cursor on t3 and Shift+Right then selects t3 and t4, so the anchor
    // followed the Ctrl move instead of staying on t2.
    QTest::newRow("shift after ctrl selects from the new anchor")
        << "Right Ctrl+Right Shift+Right"
        << "t4.txt" << L({"t3.txt", "t4.txt"});
    // All nine items are selected and the cursor stays on t1.
    QTest::newRow("ctrl+a") << "Ctrl+A"
                            << "t1.txt"
                            << L({"d1", "d2", "photo.png", "song.mp3", "t1.txt", "t2.txt", "t3.txt",
                                  "t4.txt", "t5.txt"});
    QTest::newRow("escape clears") << "Right Shift+Down Escape"
                                   << "t5.txt" << QStringList();
  }
  void selection() {
    QFETCH(QString, keys);
    QFETCH(QString, focused);
    QFETCH(QStringList, selected);
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    // Starts at -1 so a missed notification can never equal a row's expected count, including an
    // empty selection's zero.
    int heard = -1;
    toolkit::TConnection link =
        folder->OnSelectionChanged.Connect([&heard](TVirtualFolder* f) { heard = f->SelCount(); });
    // The starting state is set directly rather than through keys.
    folder->SetFocused(folder->Item_Find(QStringLiteral("t1.txt")));
    folder->Item_Find(QStringLiteral("t1.txt"))->SetState(isSel);
    press(folder, keys);
    QCOMPARE(focusedName(folder), focused);
    QCOMPARE(selectedNames(folder), selected);
    QCOMPARE(folder->SelCount(), int(selected.size()));
    QTRY_COMPARE(heard, int(selected.size()));
  }

  // While a filter is typed the keys go through what it leaves shown: the
  // cursor, the selection and type-ahead never land on a hidden item.
  void keysFollowTheFilter_data() {
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("focused");
    QTest::addColumn<QStringList>("selected");
    QTest::newRow("home") << ".txt"
                          << "Home"
                          << "t1.txt" << L({"t1.txt"});
    // Filter "2" leaves groups with no shown item; Right and Down step over them to t2.
    QTest::newRow("right across emptied groups") << "2"
                                                 << "Home Right"
                                                 << "t2.txt" << L({"t2.txt"});
    QTest::newRow("down across emptied groups") << "2"
                                                << "Home Down"
                                                << "t2.txt" << L({"t2.txt"});
    // Up from the first shown item has nowhere to go and keeps the cursor.
    QTest::newRow("up stops at the first shown row") << ".txt"
                                                     << "Home Up"
                                                     << "t1.txt" << L({"t1.txt"});
    // Filter "t" hides the folders and song.mp3 but keeps photo.png. Home lands on photo.png, and
    // Shift+End selects through t5 without song.mp3, which lies between them in display order.
    QTest::newRow("shift range skips hidden items")
        << "t"
        << "Home Shift+End"
        << "t5.txt" << L({"photo.png", "t1.txt", "t2.txt", "t3.txt", "t4.txt", "t5.txt"});
    // Ctrl+A selects the one match and places no cursor.
    QTest::newRow("ctrl+a selects the matches") << "t4"
                                                << "Ctrl+A"
                                                << "" << L({"t4.txt"});
  }
  void keysFollowTheFilter() {
    QFETCH(QString, filter);
    QFETCH(QString, keys);
    QFETCH(QString, focused);
    QFETCH(QStringList, selected);
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    // The filter is set and arranged before any key, so the keys start with no cursor.
    folder->SetFilter(filter);
    folder->Arrange();
    press(folder, keys);
    QCOMPARE(focusedName(folder), focused);
    QCOMPARE(selectedNames(folder), selected);
  }

  void typeAheadSkipsFilteredItems() {
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TManualClock clock;
    folder->SetFilter(QStringLiteral("t4"));
    folder->Arrange();
    // Filter t4 leaves one document, and typing t must land on it, not on the hidden t1. Each pass
    // first jumps the clock past the pause so t is a fresh prefix; the second pass waits for the
    // index so the indexed path is checked as well.
    for (const bool indexed : {false, true}) {
      if (indexed) QTRY_VERIFY(folder->TypeAheadIndexed());
      clock.now += TTypeAhead::PauseMs + 1;
      folder->KeyDown(0, Qt::NoModifier, QStringLiteral("t"));
      QCOMPARE(focusedName(folder), QStringLiteral("t4.txt"));
    }
  }

  // The keys go on from the item the user clicked; the ring shows only
  // once the keys are used.
  void clickMovesTheCursor() {
    // Home shows the cursor ring on d1. The click then moves the cursor to t3 and hides the ring,
    // and the Shift+Right selection of t3 and t4 shows the click also set the anchor.
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    press(folder, QStringLiteral("Home"));
    folder->Item_Find(QStringLiteral("t3.txt"))
        ->MouseDown(controls::TMouseButton::Left, toolkit::ssLeft, 5, 5);
    QCOMPARE(focusedName(folder), QStringLiteral("t3.txt"));
    QVERIFY(!folder->vfCursorShown);
    press(folder, QStringLiteral("Shift+Right"));
    QCOMPARE(selectedNames(folder), L({"t3.txt", "t4.txt"}));
    QVERIFY(folder->vfCursorShown);
  }

  // Shift with the anchor in a group collapsed since selects from the
  // cursor alone, not from the cursor to the end.
  void shiftFromHiddenAnchor() {
    // Home puts both cursor and anchor on d1, and collapsing #Folders then hides both. Shift+Down
    // moves the cursor to photo.png, and only photo.png is selected.
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    press(folder, QStringLiteral("Home"));
    QCOMPARE(focusedName(folder), QStringLiteral("d1"));
    test::groupById(folder, QStringLiteral("#Folders"))->SetCollapsed(true);
    press(folder, QStringLiteral("Shift+Down"));
    QCOMPARE(focusedName(folder), QStringLiteral("photo.png"));
    QCOMPARE(selectedNames(folder), L({"photo.png"}));
  }

  // Page Down goes about a folder's height, never past the end; the folder
  // glides so the cursor is in view, and Home glides back to the top.
  void pagesAndGlide() {
    QTemporaryDir dir;
    // The zero-padded names f00 to f59 sort the same as text and as numbers, which the string
    // comparison after PageUp depends on.
    for (int i = 0; i < 60; ++i)
      test::writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 2, 10, QLatin1Char('0')));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    auto* files = static_cast<TGroupData*>(folder->vfGroups.GetControl(0));
    files->SetList();
    folder->Arrange();
    // True when the cursor's content rectangle lies wholly between vfScrollPos and vfScrollPos
    // plus the folder's height.
    const auto inView = [folder] {
      const QRectF r = folder->ContentRect(folder->vfFocused);
      return r.top() >= folder->vfScrollPos && r.bottom() <= folder->vfScrollPos + folder->Height();
    };
    press(folder, QStringLiteral("Home"));
    QCOMPARE(focusedName(folder), QStringLiteral("f00.txt"));
    const float top0 = float(folder->ContentRect(folder->vfFocused).top());
    press(folder, QStringLiteral("PageDown"));
    // The cursor's vertical travel must be more than half a folder height and no more than one.
    const float moved = float(folder->ContentRect(folder->vfFocused).top()) - top0;
    QVERIFY2(moved > folder->Height() / 2 && moved <= folder->Height(),
             qPrintable(QString::number(moved)));
    // vfScrolling stays true while the glide runs; waiting for it to end keeps the in-view check
    // from reading a position mid-glide.
    QTRY_VERIFY(!folder->vfScrolling);
    QVERIFY(inView());
    QVERIFY(folder->vfScrollPos > 0);
    press(folder, QStringLiteral("End"));
    QCOMPARE(focusedName(folder), QStringLiteral("f59.txt"));
    QTRY_VERIFY(!folder->vfScrolling);
    QVERIFY(inView());
    // After End the glide must stop exactly at vfScrollMax.
    QCOMPARE(folder->vfScrollPos, folder->vfScrollMax);
    // PageDown at the last item stays put; PageUp then has to reach an earlier name.
    press(folder, QStringLiteral("PageDown"));
    QCOMPARE(focusedName(folder), QStringLiteral("f59.txt"));
    press(folder, QStringLiteral("PageUp"));
    QVERIFY(focusedName(folder) < QStringLiteral("f59.txt"));
    press(folder, QStringLiteral("Home"));
    QTRY_VERIFY(!folder->vfScrolling);
    // Home glides back to vfScrollMin, which need not be zero.
    QCOMPARE(folder->vfScrollPos, folder->vfScrollMin);
  }

  // Type-ahead: case, accents and compatibility forms do not count; more
  // keys extend the prefix until a pause starts a new one; the same letter
  // again steps to the next name starting with it; no match leaves the
  // cursor where it is.
  void typeAhead_data() {
    QTest::addColumn<QStringList>("steps");  // "text" or "+ms" (time passing)
    QTest::addColumn<QString>("expected");
    QTest::newRow("case") << L({"B", "A", "N"}) << "Banana.txt";
    QTest::newRow("lower typed, upper name") << L({"z", "u"}) << "Zulu.txt";
    QTest::newRow("accent in the name") << L({"e", "l", "a"}) << QString::fromUtf8("Élan.txt");
    QTest::newRow("accent typed") << L({"é", "l", "e"}) << "elephant.txt";
    QTest::newRow("ligature in the name") << L({"f", "i", "l"}) << QString::fromUtf8("ﬁle.txt");
    QTest::newRow("extends the prefix") << L({"a", "p", "r"}) << "apricot.txt";
    // Both apple.txt and apricot.txt start with "ap"; the first in display order wins.
    QTest::newRow("first in display order") << L({"a", "p"}) << "apple.txt";
    QTest::newRow("quick keys are one prefix")
        << L({"a", "+900", "p", "+900", "r"}) << "apricot.txt";
    QTest::newRow("a pause starts over") << L({"a", "p", "+1500", "b"}) << "Banana.txt";
    // A second z steps from zebra.txt to Zulu.txt, the next name starting with z; a third z wraps
    // back to zebra.txt.
    QTest::newRow("same letter cycles") << L({"z", "z"}) << "Zulu.txt";
    QTest::newRow("and wraps round") << L({"z", "z", "z"}) << "zebra.txt";
    // "ap" reaches apple.txt and no name starts with "apx", so the cursor stays.
    QTest::newRow("no match keeps the cursor") << L({"a", "p", "x"}) << "apple.txt";
    // The space is typed as text, so it is part of the prefix "my n".
    QTest::newRow("space inside a name") << L({"m", "y", " ", "n"}) << "my notes.txt";
  }
  void typeAhead() {
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    // The names themselves before the index is made, the index after.
    for (const bool indexed : {false, true}) {
      // A failed QVERIFY or QCOMPARE returns only from typeAheadOnce, so the failure is checked
      // here to stop the loop and report which pass failed.
      typeAheadOnce(steps, expected, indexed);
      if (QTest::currentTestFailed()) {
        qWarning("indexed: %d", int(indexed));
        return;
      }
    }
  }
  // Names that came, went or changed since the last key are found as they
  // are now.
  void typeAheadFollowsChanges() {
    QTemporaryDir dir;
    const QString d = dir.path() + QLatin1Char('/');
    for (const char* name : {"apple.txt", "zebra.txt", "Zulu.txt"})
      test::writeFile(d + QString::fromUtf8(name));
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    TManualClock clock;
    // Each call first jumps past the pause, so every letter starts a new prefix rather than
    // extending or cycling, then returns the cursor's name.
    const auto type = [folder, &clock](const char* Text) {
      clock.now += TTypeAhead::PauseMs + 1;
      folder->KeyDown(0, Qt::NoModifier, QString::fromUtf8(Text));
      return focusedName(folder);
    };
    QCOMPARE(type("z"), QStringLiteral("zebra.txt"));
    QVERIFY(QFile::rename(d + QStringLiteral("apple.txt"), d + QStringLiteral("kiwi.txt")));
    QVERIFY(QFile::remove(d + QStringLiteral("zebra.txt")));
    test::writeFile(d + QStringLiteral("mango.txt"));
    // The rename, removal and new file are waited for, because the folder sees file-system changes
    // only later.
    QTRY_VERIFY(folder->Item_Find(QStringLiteral("kiwi.txt")) &&
                folder->Item_Find(QStringLiteral("mango.txt")) &&
                !folder->Item_Find(QStringLiteral("zebra.txt")));
    QCOMPARE(type("k"), QStringLiteral("kiwi.txt"));
    QCOMPARE(type("m"), QStringLiteral("mango.txt"));
    // With zebra.txt gone, z finds Zulu.txt; a then matches nothing, so the cursor stays there.
    QCOMPARE(type("z"), QStringLiteral("Zulu.txt"));
    QCOMPARE(type("a"), QStringLiteral("Zulu.txt"));  // no apple any more
  }

  void folding_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<bool>("matches");
    // Each row states whether the name starts with the prefix once both are folded.
    QTest::newRow("plain") << "Report.pdf"
                           << "rep" << true;
    QTest::newRow("longer than the name") << "ab"
                                          << "abc" << false;
    QTest::newRow("empty prefix") << "x"
                                  << "" << true;
    // The name carries its accent as a separate combining mark, which must fold away for ete to
    // match.
    QTest::newRow("combining mark in the name") << QString::fromUtf8("e\u0301te") << "ete" << true;
    // ß folds to ss, so the prefix strass matches although the raw name has no second s.
    QTest::newRow("german sharp s folds") << QString::fromUtf8("Straße") << "strass" << true;
    // The prefix ends partway through what one ligature character folds to, so matching must
    // compare folded characters, not whole characters of the name.
    QTest::newRow("prefix ends inside a ligature") << QString::fromUtf8("ﬁle") << "f" << true;
    QTest::newRow("greek") << QString::fromUtf8("Άλφα") << QString::fromUtf8("αλ") << true;
    // The first character is stored as a surrogate pair, two UTF-16 units, and must fold as one
    // character for the match to hold.
    QTest::newRow("outside the BMP") << QString::fromUtf8("\U0001D400bc") << "ab" << true;
    // Ø counts as a letter of its own, not o with a mark, so it does not match o.
    QTest::newRow("different letter") << QString::fromUtf8("Ølen") << "o" << false;
  }
  void folding() {
    QFETCH(QString, name);
    QFETCH(QString, prefix);
    QFETCH(bool, matches);
    // startsWithFolded takes the raw name and an already folded prefix, while the next line folds
    // the whole name before comparing.
    QCOMPARE(startsWithFolded(name, foldForMatch(prefix)), matches);
    // The walk and the whole-string fold agree.
    QCOMPARE(foldForMatch(name).startsWith(foldForMatch(prefix)), matches);
  }

  // The cursor's item removed by a live change: the cursor goes to the item
  // that takes its place; when its group empties the cursor goes, and the
  // next key passes the empty group by.
  void cursorItemRemoved() {
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    folder->SetFocused(folder->Item_Find(QStringLiteral("t4.txt")));
    press(folder, QStringLiteral("Shift+Right"));  // anchor t4, cursor t5
    // Both items in the selection are deleted on disk, the cursor's first.
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/t5.txt")));
    QVERIFY(QFile::remove(dir.path() + QStringLiteral("/t4.txt")));
    QTRY_VERIFY(!folder->Item_Find(QStringLiteral("t4.txt")) &&
                !folder->Item_Find(QStringLiteral("t5.txt")));
    // t3 takes the cursor's place and also becomes the anchor, so the following Shift+Left selects
    // t2 and t3 rather than reaching back to a deleted anchor.
    QCOMPARE(focusedName(folder), QStringLiteral("t3.txt"));
    QCOMPARE(folder->vfAnchor, folder->vfFocused);
    press(folder, QStringLiteral("Shift+Left"));
    QCOMPARE(selectedNames(folder), L({"t2.txt", "t3.txt"}));

    // Removing d2 moves the cursor to d1. Removing d1 then empties #Folders, so the cursor goes
    // while the anchor stays on t3.
    folder->SetFocused(folder->Item_Find(QStringLiteral("d2")));
    QVERIFY(QDir(dir.path() + QStringLiteral("/d2")).removeRecursively());
    QTRY_VERIFY(!folder->Item_Find(QStringLiteral("d2")));
    QCOMPARE(focusedName(folder), QStringLiteral("d1"));
    QVERIFY(QDir(dir.path() + QStringLiteral("/d1")).removeRecursively());
    QTRY_VERIFY(!folder->Item_Find(QStringLiteral("d1")));
    QVERIFY(!folder->vfFocused);
    QCOMPARE(focusedName(folder), QString());
    QCOMPARE(folder->vfAnchor, folder->Item_Find(QStringLiteral("t3.txt")));
    // The emptied group is passed by.
    press(folder, QStringLiteral("Home"));
    // Home now lands on photo.png, and Up from it has nowhere to go, since the emptied #Folders is
    // passed by.
    QCOMPARE(focusedName(folder), QStringLiteral("photo.png"));
    press(folder, QStringLiteral("Up"));
    QCOMPARE(focusedName(folder), QStringLiteral("photo.png"));
  }

  // Enter does what a double click does: a file goes to its application
  // (through the opener), a folder asks to be gone to.
  void enterOpens() {
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    QStringList opened;
    // The opener is swapped for one that records paths and reports success, and is put back before
    // the comparisons.
    auto saved = TFileItem::Opener();
    TFileItem::Opener() = [&opened](const QString& path) {
      opened << path;
      return true;
    };
    QStringList activated;
    toolkit::TConnection link = folder->OnItemActivated.Connect(
        [&activated](TItemData* Item, TActivation) { activated << Item->FileName(); });
    // With no cursor, Return is not handled and KeyDown returns false.
    QVERIFY(!folder->KeyDown(Qt::Key_Return, Qt::NoModifier, QString()));  // no cursor yet
    folder->SetFocused(folder->Item_Find(QStringLiteral("t3.txt")));
    // Return on a file passes its full path to the opener.
    QVERIFY(folder->KeyDown(Qt::Key_Return, Qt::NoModifier, QString()));
    folder->SetFocused(folder->Item_Find(QStringLiteral("d2")));
    // Keypad Enter, carrying KeypadModifier, on a folder emits OnItemActivated instead of calling
    // the opener.
    QVERIFY(folder->KeyDown(Qt::Key_Enter, Qt::KeypadModifier, QString()));
    TFileItem::Opener() = saved;
    // Each list holds exactly one entry, so the file was not also activated and the folder was not
    // also opened.
    QCOMPARE(opened, QStringList{dir.path() + QStringLiteral("/t3.txt")});
    QCOMPARE(activated, L({"d2"}));
  }

  // The cursor is drawn over its item, apart from the selection, also at
  // twice the scale.
  void focusFrameDrawn_data() {
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
  }
  void focusFrameDrawn() {
    QFETCH(qreal, ratio);
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 1600);
    TLocalFolder* folder = fx.OpenFolder(dir.path());
    // Waits until Idle() holds before arranging, so the item positions used by the shots do not
    // move.
    QTRY_VERIFY(folder->Idle());
    folder->Arrange();
    TItemData* item = folder->Item_Find(QStringLiteral("t2.txt"));
    QVERIFY(item->IsShowing());
    // The item and the ring around it.
    const auto shot = [&fx, item, ratio] {
      // The crop is the item's absolute rectangle grown by FocusRingOut on every side. It is
      // scaled by ratio to match the whole-host image rendered at that ratio.
      const QRectF r = QRectF(item->LocalToAbsolute(QPointF(0, 0)), item->BoundsRect().size())
                           .adjusted(-TItemData::FocusRingOut, -TItemData::FocusRingOut,
                                     TItemData::FocusRingOut, TItemData::FocusRingOut);
      const QImage all = fx.Host().RenderToImage(QRect(), ratio);
      return all.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect());
    };
    // Four shots are taken: plain, with the cursor, with the cursor and the selection, and
    // selected without the cursor. The inequalities show the cursor draws something of its own
    // apart from the selection.
    const QImage plain = shot();
    folder->SetFocused(item);
    const QImage focused = shot();
    QVERIFY(focused != plain);
    item->SetState(isSel);
    const QImage focusedSelected = shot();
    folder->SetFocused(nullptr);
    const QImage selected = shot();
    QVERIFY(selected != focusedSelected);
    QVERIFY(selected != plain);
    // The ring runs round the outside of the item, clear of the card's own
    // border: most rows of the band left of the item change.
    int rows = 0;
    // Counts the rows in which any pixel of the left band, FocusRingOut times ratio pixels wide,
    // differs between the focused and plain shots; at 2x the band is twice as many pixels wide.
    for (int y = 0; y < plain.height(); ++y) {
      bool differs = false;
      for (int x = 0; x < int(TItemData::FocusRingOut * ratio); ++x)
        differs |= focused.pixel(x, y) != plain.pixel(x, y);
      rows += differs;
    }
    // More than three quarters of the rows must differ, so the ring runs down the whole side
    // rather than touching the band at a corner.
    QVERIFY2(rows > plain.height() * 3 / 4, qPrintable(QString::number(rows)));
  }

  // The explorer hands keys to the active tab's folder only; Backspace and
  // Alt+Up go up (not above the drive overview), the label shows what was
  // typed and hides after the pause.
  void explorerKeys() {
    QTemporaryDir dir;
    makeLayoutFixture(dir.path());
    TViewFixture fx(1000, 700);
    TExplorer* explorer = fx.ExplorerControl();
    // The second tab, opened on the empty d1, is the active one.
    TVirtualFolder* first = fx.OpenTab(dir.path());
    TVirtualFolder* second = fx.OpenTab(dir.path() + QStringLiteral("/d1"));
    QVERIFY(first && second);
    // An empty folder has nowhere to go; the other tab's folder hears nothing.
    explorer->KeyDown(Qt::Key_Down, Qt::NoModifier, QString());
    QVERIFY(!first->vfFocused && !second->vfFocused);
    // Backspace replaces the active folder with one for the parent path; up is a new folder
    // object, separate from first although both show the same path.
    QVERIFY(explorer->KeyDown(Qt::Key_Backspace, Qt::NoModifier, QString()));
    QCOMPARE(explorer->ActiveFolder()->vfPath, dir.path());
    TVirtualFolder* up = explorer->ActiveFolder();
    QTRY_VERIFY(test::loaded(up));
    // Typed text goes to the active folder's type-ahead, where t reaches t1.txt, the first name
    // starting with t.
    QVERIFY(explorer->KeyDown(0, Qt::NoModifier, QStringLiteral("t")));
    QCOMPARE(focusedName(up), QStringLiteral("t1.txt"));
    QVERIFY(up != first && !first->vfFocused);
    QVERIFY(explorer->TypeAheadLabel->Visible());
    QCOMPARE(explorer->TypeAheadLabel->Text(), QStringLiteral("t"));
    // No manual clock is installed here, so the label's hiding after the pause is waited for in
    // real time.
    QTRY_VERIFY(!explorer->TypeAheadLabel->Visible());
    // Enter on a folder goes there; Alt+Up comes back.
    explorer->KeyDown(Qt::Key_Left, Qt::NoModifier, QString());
    explorer->KeyDown(Qt::Key_Home, Qt::NoModifier, QString());
    QCOMPARE(focusedName(up), QStringLiteral("d1"));
    // Return on the folder d1 navigates into it, and Alt+Up returns to the parent.
    QVERIFY(explorer->KeyDown(Qt::Key_Return, Qt::NoModifier, QString()));
    QCOMPARE(explorer->ActiveFolder()->vfPath, dir.path() + QStringLiteral("/d1"));
    QVERIFY(explorer->KeyDown(Qt::Key_Up, Qt::AltModifier, QString()));
    QCOMPARE(explorer->ActiveFolder()->vfPath, dir.path());
    // The drive overview has no parent.
    QVERIFY(explorer->GotoPath(core::kQDrivePath, false));
    explorer->KeyDown(Qt::Key_Backspace, Qt::NoModifier, QString());
    QCOMPARE(explorer->ActiveFolder()->vfPath, core::kQDrivePath);
  }
};

}  // namespace

DIZAD_TEST(TestKeyboard)
#include "tst_keyboard.moc"
