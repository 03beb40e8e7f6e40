/*
 * Tests renaming and new-folder creation at three levels: the pure name helpers through data rows,
 * the on-disk calls renameEntry and makeNewFolder in temporary directories, and the in-place
 * editor reached through a view fixture. Each editor test opens a tab and gets TFileActions from
 * the explorer control. It starts an edit with a key or with Rename, then checks the disk, the
 * selection, the focus, the notices and the undo stack. QTRY_ checks retry until results that land
 * after the call become visible.
 */
#include "testregistry.h"
#include "viewfixture.h"

#include "toolkit/notice.h"
#include "view/fileactions.h"
#include "view/renaming.h"
#include "view/undo.h"

#include <QTemporaryDir>

using namespace dizad;
using namespace dizad::view;
using dizad::test::readAll;
using dizad::test::TViewFixture;
using dizad::test::writeFile;
using dizad::test::writeText;

namespace {

// True only when the item exists and its state is isSel or isHotSel; a name with no item counts as
// not selected instead of dereferencing null.
bool selected(TVirtualFolder* Folder, const QString& Name) {
  TItemData* item = Folder->Item_Find(Name);
  return item && (item->State() == isSel || item->State() == isHotSel);
}

}  // namespace

class TestRenaming : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // Expected length of the base name, the part before the extension. Only the last dot counts, as
  // "a.b.c" gives 3. A leading dot does not start an extension, so ".bashrc" gives 7. A trailing
  // dot removes nothing, so "odd." gives 4. ".tar.gz" counts as one extension, so "backup.tar.gz"
  // gives 6, while ".tar.gz" alone keeps ".tar" and gives 4. Folders ignore dots entirely.
  void baseName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("length");
    QTest::newRow("extension") << "notes.txt" << false << 5;
    QTest::newRow("last dot counts") << "a.b.c" << false << 3;
    QTest::newRow("dot file") << ".bashrc" << false << 7;
    QTest::newRow("dot file with extension") << ".config.bak" << false << 7;
    QTest::newRow("no extension") << "Makefile" << false << 8;
    QTest::newRow("trailing dot") << "odd." << false << 4;
    QTest::newRow("compressed tar") << "backup.tar.gz" << false << 6;
    QTest::newRow("only a compound extension") << ".tar.gz" << false << 4;
    QTest::newRow("folder with a dot") << "photos.2024" << true << 11;
  }
  void baseName() {
    QFETCH(QString, name);
    QFETCH(bool, folder);
    QFETCH(int, length);
    QCOMPARE(baseNameLength(name, folder), length);
  }

  // Rows pair a name with a fragment the message must contain; an empty fragment means
  // checkNewName must return an empty message. The 255/256 rows place the limit at 255, and the é
  // row shows the limit counts UTF-8 bytes, not characters.
  void nameChecks_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem");  // part of the message; empty: fine
    QTest::newRow("plain") << "b.txt"
                           << "";
    QTest::newRow("spaces inside") << "my notes.txt"
                                   << "";
    QTest::newRow("leading dot") << ".hidden"
                                 << "";
    QTest::newRow("empty") << ""
                           << "name is needed";
    QTest::newRow("only spaces") << "   "
                                 << "name is needed";
    QTest::newRow("dot") << "."
                         << "cannot be names";
    QTest::newRow("dot dot") << ".."
                             << "cannot be names";
    QTest::newRow("slash") << "a/b"
                           << "“/”";
    QTest::newRow("null") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b"))
                          << "null character";
    QTest::newRow("too long") << QString(256, QLatin1Char('x')) << "too long";
    QTest::newRow("255 bytes") << QString(255, QLatin1Char('x')) << "";
    // 128 two-byte letters are 256 bytes.
    QTest::newRow("too long in bytes") << QString(128, QChar(0x00E9)) << "too long";
  }
  // contains() lets the surrounding wording change; qPrintable(message) puts the actual text into
  // the failure output.
  void nameChecks() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    const QString message = checkNewName(name);
    if (problem.isEmpty())
      QVERIFY2(message.isEmpty(), qPrintable(message));
    else
      QVERIFY2(message.contains(problem), qPrintable(message));
  }

  // The kernel never lets a rename replace an entry, whatever the view knew.
  void renameNeverReplaces() {
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/rn-XXXXXX"));
    writeText(dir.filePath(QStringLiteral("a.txt")), "mine");
    writeText(dir.filePath(QStringLiteral("b.txt")), "theirs");
    QDir().mkdir(dir.filePath(QStringLiteral("folder")));
    // Both a file and a folder at the target are refused with Exists set; the later reads prove
    // neither side was overwritten.
    TFsResult r = renameEntry(dir.filePath(QStringLiteral("a.txt")), QStringLiteral("b.txt"));
    QVERIFY(!r.Ok);
    QVERIFY(r.Exists);
    QVERIFY(r.Reason.contains(QStringLiteral("already exists")));
    r = renameEntry(dir.filePath(QStringLiteral("a.txt")), QStringLiteral("folder"));
    QVERIFY(r.Exists);
    QCOMPARE(readAll(dir.filePath(QStringLiteral("a.txt"))), QByteArray("mine"));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("b.txt"))), QByteArray("theirs"));
    // A source that is not there reports Missing, not Exists.
    r = renameEntry(dir.filePath(QStringLiteral("gone.txt")), QStringLiteral("c.txt"));
    QVERIFY(r.Missing);
    r = renameEntry(dir.filePath(QStringLiteral("a.txt")), QStringLiteral("c.txt"));
    QVERIFY(r.Ok);
    // On success Path holds the full new path, not just the new name.
    QCOMPARE(r.Path, dir.filePath(QStringLiteral("c.txt")));
    QCOMPARE(readAll(r.Path), QByteArray("mine"));
  }

  void newFolderNumbering() {
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/nf-XXXXXX"));
    // An empty directory yields the plain name with no number.
    TFsResult r = makeNewFolder(dir.path());
    QVERIFY(r.Ok);
    QCOMPARE(r.Path, dir.filePath(QStringLiteral("New Folder")));
    // A file holds "New Folder 2": the next free name is taken, the file stays.
    writeText(dir.filePath(QStringLiteral("New Folder 2")), "file");
    // The number 2 is skipped because some entry already has that name, even though it is a file.
    r = makeNewFolder(dir.path());
    QCOMPARE(r.Path, dir.filePath(QStringLiteral("New Folder 3")));
    QVERIFY(QFileInfo(r.Path).isDir());
    QCOMPARE(readAll(dir.filePath(QStringLiteral("New Folder 2"))), QByteArray("file"));
    // The first gap is used again.
    QVERIFY(QDir().rmdir(dir.filePath(QStringLiteral("New Folder"))));
    // Numbering restarts from the plain name each time, so a freed name is taken before any higher
    // number.
    QCOMPARE(makeNewFolder(dir.path()).Path, dir.filePath(QStringLiteral("New Folder")));
    // A parent that does not exist makes the call fail rather than create it.
    QVERIFY(!makeNewFolder(dir.filePath(QStringLiteral("missing"))).Ok);
  }

  // F2, a new name, Enter: renamed on disk, the item selected under its new
  // name with the cursor on it; undo and redo follow.
  void renameInPlace() {
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/rp-XXXXXX"));
    writeText(dir.filePath(QStringLiteral("report.txt")), "text");
    writeFile(dir.filePath(QStringLiteral("other.txt")));
    TViewFixture fixture;
    TVirtualFolder* folder = fixture.OpenTab(dir.path());
    QVERIFY(folder);
    TFileActions* actions = fixture.ExplorerControl()->FileActions.get();
    folder->Item_Find(QStringLiteral("report.txt"))->SetState(isSel);
    // F2 with exactly this item selected opens the editor on it.
    QVERIFY(actions->KeyDown(Qt::Key_F2, Qt::NoModifier));
    TRenameEditor* editor = actions->RenameEditor();
    QVERIFY(editor && actions->Renaming());
    QCOMPARE(editor->Text(), QStringLiteral("report.txt"));
    // The selection (0, 6) covers "report" and leaves ".txt" alone, matching baseNameLength for
    // this name.
    QCOMPARE(editor->Selection(), std::make_pair(0, 6));
    // The field lies over the caption, inside the item.
    TItemData* item = folder->Item_Find(QStringLiteral("report.txt"));
    // The editor field must fit inside the item's rectangle.
    QVERIFY(item->LocalRect().contains(editor->Field()->BoundsRect()));

    editor->SetText(QStringLiteral("final.txt"));
    editor->Accept();
    // The rename lands after Accept returns, so the check waits for it.
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("final.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("report.txt"))));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("final.txt"))), QByteArray("text"));
    QTRY_VERIFY(!actions->RenameEditor());
    QTRY_VERIFY(selected(folder, QStringLiteral("final.txt")));
    // Focus moves to the item found under the new name.
    QTRY_COMPARE(folder->vfFocused, folder->Item_Find(QStringLiteral("final.txt")));
    QVERIFY(!selected(folder, QStringLiteral("other.txt")));

    // One rename makes exactly one undo entry; Ctrl+Z moves it to redo, restores the old name and
    // posts a notice; Ctrl+Y applies it again.
    QTRY_COMPARE(actions->Undos().UndoCount(), size_t(1));
    QVERIFY(actions->KeyDown(Qt::Key_Z, Qt::ControlModifier));
    QTRY_COMPARE(actions->Undos().RedoCount(), size_t(1));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("report.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("final.txt"))));
    QTRY_VERIFY(
        toolkit::NoticeHistory().contains(QStringLiteral("Undone: rename of “report.txt”")));
    QVERIFY(actions->KeyDown(Qt::Key_Y, Qt::ControlModifier));
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("final.txt"))));
    QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("report.txt"))));
  }

  // A name that cannot be used keeps the editor open with a note and
  // changes nothing; Escape leaves the name as it was.
  void renameProblems() {
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/rq-XXXXXX"));
    writeText(dir.filePath(QStringLiteral("a.txt")), "a");
    writeText(dir.filePath(QStringLiteral("b.txt")), "b");
    TViewFixture fixture;
    TVirtualFolder* folder = fixture.OpenTab(dir.path());
    QVERIFY(folder);
    TFileActions* actions = fixture.ExplorerControl()->FileActions.get();
    actions->Rename(folder->Item_Find(QStringLiteral("a.txt")));
    TRenameEditor* editor = actions->RenameEditor();
    QVERIFY(editor);
    // Empty, "..", a slash, and an existing name each fail. Accept then keeps the same editor open
    // with a non-empty note; the last value, "b.txt", leaves the note checked below.
    for (const QString& bad :
         {QString(), QStringLiteral(".."), QStringLiteral("x/y"), QStringLiteral("b.txt")}) {
      editor->SetText(bad);
      editor->Accept();
      QVERIFY2(!editor->Note().isEmpty(), qPrintable(bad));
      QCOMPARE(actions->RenameEditor(), editor);
    }
    QVERIFY(editor->Note().contains(QStringLiteral("“b.txt” already exists")));
    editor->Cancel();
    QVERIFY(!actions->RenameEditor());
    QCOMPARE(readAll(dir.filePath(QStringLiteral("a.txt"))), QByteArray("a"));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("b.txt"))), QByteArray("b"));
    // Failed attempts leave nothing to undo.
    QVERIFY(!actions->CanUndo());

    // Leaving with an unusable name drops it and says so.
    actions->Rename(folder->Item_Find(QStringLiteral("a.txt")));
    actions->RenameEditor()->SetText(QStringLiteral("b.txt"));
    // Leave with a name that cannot be used closes the editor, keeps the old name and reports it
    // in a notice.
    actions->RenameEditor()->Leave();
    QVERIFY(!actions->RenameEditor());
    QVERIFY(toolkit::NoticeHistory().last().contains(QStringLiteral("“a.txt” keeps its name")));

    // Leaving with a usable one renames.
    actions->Rename(folder->Item_Find(QStringLiteral("a.txt")));
    actions->RenameEditor()->SetText(QStringLiteral("c.txt"));
    // Leave with a usable name renames just as Accept would.
    actions->RenameEditor()->Leave();
    QTRY_VERIFY(QFile::exists(dir.filePath(QStringLiteral("c.txt"))));
    QCOMPARE(readAll(dir.filePath(QStringLiteral("c.txt"))), QByteArray("a"));
  }

  // The editor goes with its item when the file is removed by someone else.
  void itemGoesWhileEditing() {
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/rg-XXXXXX"));
    writeFile(dir.filePath(QStringLiteral("a.txt")));
    TViewFixture fixture;
    TVirtualFolder* folder = fixture.OpenTab(dir.path());
    QVERIFY(folder);
    TFileActions* actions = fixture.ExplorerControl()->FileActions.get();
    actions->Rename(folder->Item_Find(QStringLiteral("a.txt")));
    QVERIFY(actions->Renaming());
    // The file is removed outside the view; once the folder drops the item, the edit ends on its
    // own.
    QVERIFY(QFile::remove(dir.filePath(QStringLiteral("a.txt"))));
    QTRY_VERIFY(!folder->Item_Find(QStringLiteral("a.txt")));
    QTRY_VERIFY(!actions->Renaming());
  }

  // Ctrl+Shift+N: "New Folder", then its name opens for editing.
  void newFolderOpensEditor() {
    QTemporaryDir dir(QDir::homePath() + QStringLiteral("/nf-XXXXXX"));
    QDir().mkdir(dir.filePath(QStringLiteral("New Folder")));
    TViewFixture fixture;
    TVirtualFolder* folder = fixture.OpenTab(dir.path());
    QVERIFY(folder);
    TFileActions* actions = fixture.ExplorerControl()->FileActions.get();
    // "New Folder" already exists, so Ctrl+Shift+N creates "New Folder 2" and opens it for
    // renaming.
    QVERIFY(actions->KeyDown(Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier));
    QTRY_VERIFY(QFileInfo(dir.filePath(QStringLiteral("New Folder 2"))).isDir());
    QTRY_VERIFY(actions->Renaming());
    TRenameEditor* editor = actions->RenameEditor();
    QCOMPARE(editor->OldName(), QStringLiteral("New Folder 2"));
    // The selection (0, 12) covers the whole name, because folders have no extension.
    QCOMPARE(editor->Selection(), std::make_pair(0, 12));
    QVERIFY(selected(folder, QStringLiteral("New Folder 2")));
    editor->SetText(QStringLiteral("Taxes"));
    editor->Accept();
    QTRY_VERIFY(QFileInfo(dir.filePath(QStringLiteral("Taxes"))).isDir());

    // Undo takes back the name, then the folder (it is empty).
    QTRY_COMPARE(actions->Undos().UndoCount(), size_t(2));
    actions->Undo();
    QTRY_COMPARE(actions->Undos().RedoCount(), size_t(1));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("New Folder 2"))).isDir());
    actions->Undo();
    QTRY_COMPARE(actions->Undos().RedoCount(), size_t(2));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("New Folder 2"))));
    // The folder that existed before the test is untouched by either undo.
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("New Folder"))).isDir());
    // Redo replays the creation first, bringing "New Folder 2" back.
    actions->Redo();
    QTRY_VERIFY(QFileInfo(dir.filePath(QStringLiteral("New Folder 2"))).isDir());
  }
};

DIZAD_TEST(TestRenaming)
#include "tst_renaming.moc"
