#include "testregistry.h"
#include "viewfixture.h"

#include "toolkit/notice.h"
#include "toolkit/question.h"
#include "view/fileactions.h"
#include "view/undo.h"

#include <QTemporaryDir>

using namespace dizad;
using namespace dizad::view;
using dizad::test::readAll;
using dizad::test::TViewFixture;
using dizad::test::writeText;

namespace {

QString trashFiles() {
  return QDir::homePath() + QStringLiteral("/.local/share/Trash/files");
}

// Answers every question with the choice named Answer and keeps the texts.
struct TAnswering {
  QStringList Asked;
  explicit TAnswering(const QString& Answer) {
    toolkit::SetQuestionSink(
        [this, Answer](const toolkit::TQuestion& Q, toolkit::TAnswerCall Call) {
          Asked << Q.Text;
          const int choice = int(Q.Choices.indexOf(Answer));
          Call(toolkit::TAnswer{choice < 0 ? Q.CancelChoice : choice, false});
        });
  }
  ~TAnswering() { toolkit::SetQuestionSink({}); }
};

// A folder under the private home (so the home trash takes what is trashed)
// shown in a tab.
struct TScene {
  QTemporaryDir Dir{QDir::homePath() + QStringLiteral("/undo-XXXXXX")};
  TViewFixture Fixture;
  TVirtualFolder* Folder = nullptr;
  TFileActions* Actions = nullptr;
  QString Path(const QString& Name) const { return Dir.filePath(Name); }
  void Open() {
    Folder = Fixture.OpenTab(Dir.path());
    Actions = Fixture.ExplorerControl()->FileActions.get();
  }
};

}  // namespace

class TestUndo : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void stackOrderAndBound() {
    TUndoStack stack;
    const auto entry = [](const QString& Name) {
      TUndoEntry e;
      e.Kind = TUndoKind::Rename;
      e.Items.push_back(tasks::TOpDone{Name, Name + QStringLiteral("2")});
      return e;
    };
    stack.Record(entry(QStringLiteral("/a")));
    stack.Record(entry(QStringLiteral("/b")));
    TUndoEntry b = stack.TakeUndo();
    QCOMPARE(b.Items[0].Source, QStringLiteral("/b"));
    stack.PushRedo(b);
    QVERIFY(stack.CanRedo());
    // A new action forgets what could be redone.
    stack.Record(entry(QStringLiteral("/c")));
    QVERIFY(!stack.CanRedo());
    for (int i = 0; i < 250; ++i) stack.Record(entry(QStringLiteral("/n%1").arg(i)));
    QCOMPARE(stack.UndoCount(), TUndoStack::MaxEntries);
    QCOMPARE(stack.NextUndo()->Items[0].Source, QStringLiteral("/n249"));
    QCOMPARE(stack.NextUndo()->Describe(), QStringLiteral("rename of “n249”"));
  }

  void deleteQuestionNames_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("expected");
    QTest::newRow("one") << 1 << "Delete “f0.txt” for good?\nThis cannot be undone.";
    QTest::newRow("three") << 3
                           << "Delete 3 items for good? “f0.txt”, “f1.txt”, “f2.txt”\n"
                              "This cannot be undone.";
    QTest::newRow("ten") << 10
                         << "Delete 10 items for good? “f0.txt”, “f1.txt”, “f2.txt” and 7 "
                            "more\nThis cannot be undone.";
  }
  void deleteQuestionNames() {
    QFETCH(int, count);
    QFETCH(QString, expected);
    QStringList paths;
    for (int i = 0; i < count; ++i) paths << QStringLiteral("/d/f%1.txt").arg(i);
    QCOMPARE(deleteQuestion(paths), expected);
  }

  // Shift+Delete asks first; Cancel keeps the file, Delete removes it and
  // nothing is kept for undo.
  void deleteForGoodAsks() {
    TScene s;
    writeText(s.Path(QStringLiteral("a.txt")), "a");
    s.Open();
    {
      TAnswering cancel(QStringLiteral("Cancel"));
      s.Actions->DeleteForGood({s.Path(QStringLiteral("a.txt"))});
      QCOMPARE(cancel.Asked.size(), 1);
      QVERIFY(cancel.Asked[0].startsWith(QStringLiteral("Delete “a.txt” for good?")));
    }
    QVERIFY(QFile::exists(s.Path(QStringLiteral("a.txt"))));
    {
      TAnswering yes(QStringLiteral("Delete"));
      s.Actions->DeleteForGood({s.Path(QStringLiteral("a.txt"))});
      QTRY_VERIFY(!QFile::exists(s.Path(QStringLiteral("a.txt"))));
    }
    QVERIFY(!s.Actions->CanUndo());
  }

  // Delete puts the file into the home trash; undo brings it back, beside a
  // file that took its name meanwhile rather than over it; redo trashes it
  // again.
  void trashAndRestore() {
    TScene s;
    writeText(s.Path(QStringLiteral("a.txt")), "old");
    writeText(s.Path(QStringLiteral("b.txt")), "b");
    s.Open();
    s.Folder->Item_Find(QStringLiteral("a.txt"))->SetState(isSel);
    QVERIFY(s.Actions->KeyDown(Qt::Key_Delete, Qt::NoModifier));
    QTRY_VERIFY(!QFile::exists(s.Path(QStringLiteral("a.txt"))));
    QTRY_VERIFY(s.Actions->CanUndo());
    QVERIFY(!QDir(trashFiles()).entryList({QStringLiteral("a*.txt")}).isEmpty());
    s.Actions->Undo();
    QTRY_COMPARE(s.Actions->Undos().RedoCount(), size_t(1));
    QCOMPARE(readAll(s.Path(QStringLiteral("a.txt"))), QByteArray("old"));
    QTRY_VERIFY(
        toolkit::NoticeHistory().contains(QStringLiteral("Undone: moving “a.txt” to the trash")));

    s.Actions->Redo();
    QTRY_COMPARE(s.Actions->Undos().UndoCount(), size_t(1));
    QVERIFY(!QFile::exists(s.Path(QStringLiteral("a.txt"))));
    writeText(s.Path(QStringLiteral("a.txt")), "new");
    s.Actions->Undo();
    QTRY_COMPARE(s.Actions->Undos().RedoCount(), size_t(1));
    QCOMPARE(readAll(s.Path(QStringLiteral("a.txt"))), QByteArray("new"));
    QCOMPARE(readAll(s.Path(QStringLiteral("a (2).txt"))), QByteArray("old"));
  }

  // Ctrl+Z pressed while the trashing it would undo is still running waits
  // for it and undoes that, not the step before it.
  void undoRightAfterDeleteWaitsForIt() {
    TScene s;
    writeText(s.Path(QStringLiteral("a.txt")), "a");
    writeText(s.Path(QStringLiteral("b.txt")), "b");
    s.Open();
    s.Actions->Trash({s.Path(QStringLiteral("a.txt"))});
    QTRY_VERIFY(s.Actions->CanUndo());
    s.Actions->Undo();
    QTRY_VERIFY(QFile::exists(s.Path(QStringLiteral("a.txt"))));
    QTRY_COMPARE(s.Actions->Undos().RedoCount(), size_t(1));
    // The second trash is still running when Ctrl+Z comes (its end is
    // posted to this thread, which has not turned since).
    s.Actions->Trash({s.Path(QStringLiteral("b.txt"))});
    s.Actions->Undo();
    QTRY_VERIFY(!s.Actions->CanUndo() && s.Actions->CanRedo() &&
                QFile::exists(s.Path(QStringLiteral("b.txt"))));
    QCOMPARE(readAll(s.Path(QStringLiteral("b.txt"))), QByteArray("b"));
    QVERIFY(QFile::exists(s.Path(QStringLiteral("a.txt"))));
  }

  // Ctrl+Z waits for every recorded operation still running: it undoes
  // the newest step they left, even when the last one to end did nothing.
  void undoWaitsForSeveralAndUndoesWhatWasDone() {
    TScene s;
    writeText(s.Path(QStringLiteral("b.txt")), "b");
    s.Open();
    TAnswering skip(QStringLiteral("Skip"));
    s.Actions->Trash({s.Path(QStringLiteral("b.txt"))});
    // Queued behind the first on the same disk: it ends last, having
    // trashed nothing.
    s.Actions->Trash({s.Path(QStringLiteral("gone.txt"))});
    s.Actions->Undo();
    QTRY_VERIFY(QFile::exists(s.Path(QStringLiteral("b.txt"))) && s.Actions->CanRedo());
    QCOMPARE(readAll(s.Path(QStringLiteral("b.txt"))), QByteArray("b"));
    QVERIFY(!s.Actions->CanUndo());
    QVERIFY(!toolkit::NoticeHistory().contains(
        QStringLiteral("Nothing to undo: the operation did nothing.")));
  }

  // Undoing a copy takes away copies nobody changed (to the trash: the
  // originals may be gone by then); a changed copy is asked about, and
  // "Keep" keeps it.
  void undoCopy() {
    TScene s;
    QDir().mkdir(s.Path(QStringLiteral("src")));
    QDir().mkdir(s.Path(QStringLiteral("dst")));
    writeText(s.Path(QStringLiteral("src/same.txt")), "same");
    writeText(s.Path(QStringLiteral("src/edit.txt")), "edit");
    s.Open();
    s.Actions->Run(tasks::TOpKind::Copy,
                   {s.Path(QStringLiteral("src/same.txt")), s.Path(QStringLiteral("src/edit.txt"))},
                   s.Path(QStringLiteral("dst")));
    QTRY_VERIFY(s.Actions->CanUndo());
    QCOMPARE(s.Actions->Undos().NextUndo()->Describe(), QStringLiteral("copy of 2 items"));
    writeText(s.Path(QStringLiteral("dst/edit.txt")), "edited after the copy");

    TAnswering keep(QStringLiteral("Keep"));
    s.Actions->Undo();
    QTRY_COMPARE(s.Actions->Undos().RedoCount(), size_t(1));
    QVERIFY(!QFile::exists(s.Path(QStringLiteral("dst/same.txt"))));
    QCOMPARE(readAll(s.Path(QStringLiteral("dst/edit.txt"))), QByteArray("edited after the copy"));
    QCOMPARE(keep.Asked.size(), 1);
    QVERIFY(keep.Asked[0].contains(QStringLiteral("“edit.txt” was changed after it was copied")));
    QCOMPARE(readAll(s.Path(QStringLiteral("src/same.txt"))), QByteArray("same"));
    QVERIFY(!QDir(trashFiles()).entryList({QStringLiteral("same*.txt")}).isEmpty());

    // Redo copies again what undo took away.
    s.Actions->Redo();
    QTRY_VERIFY(QFile::exists(s.Path(QStringLiteral("dst/same.txt"))));
    QCOMPARE(readAll(s.Path(QStringLiteral("dst/edit.txt"))), QByteArray("edited after the copy"));
  }

  void undoMove() {
    TScene s;
    QDir().mkdir(s.Path(QStringLiteral("sub")));
    writeText(s.Path(QStringLiteral("a.txt")), "a");
    s.Open();
    s.Actions->Run(tasks::TOpKind::Move, {s.Path(QStringLiteral("a.txt"))},
                   s.Path(QStringLiteral("sub")));
    QTRY_VERIFY(s.Actions->CanUndo());
    QVERIFY(QFile::exists(s.Path(QStringLiteral("sub/a.txt"))));
    s.Actions->Undo();
    QTRY_COMPARE(s.Actions->Undos().RedoCount(), size_t(1));
    QCOMPARE(readAll(s.Path(QStringLiteral("a.txt"))), QByteArray("a"));
    QVERIFY(!QFile::exists(s.Path(QStringLiteral("sub/a.txt"))));
    s.Actions->Redo();
    QTRY_COMPARE(s.Actions->Undos().UndoCount(), size_t(1));
    QCOMPARE(readAll(s.Path(QStringLiteral("sub/a.txt"))), QByteArray("a"));
  }

  // A new folder the user filled is not removed without asking.
  void undoFilledNewFolder() {
    TScene s;
    s.Open();
    s.Actions->NewFolder();
    QTRY_VERIFY(s.Actions->CanUndo());
    QTRY_VERIFY(s.Actions->Renaming());
    s.Actions->RenameEditor()->Cancel();
    writeText(s.Path(QStringLiteral("New Folder/kept.txt")), "k");
    TAnswering keep(QStringLiteral("Keep"));
    s.Actions->Undo();
    QTRY_COMPARE(keep.Asked.size(), 1);
    QVERIFY(keep.Asked[0].contains(QStringLiteral("not empty")));
    QCOMPARE(readAll(s.Path(QStringLiteral("New Folder/kept.txt"))), QByteArray("k"));
  }

  void nothingToUndo() {
    TScene s;
    s.Open();
    s.Actions->Undo();
    QCOMPARE(toolkit::NoticeHistory().last(), QStringLiteral("Nothing to undo."));
    s.Actions->Redo();
    QCOMPARE(toolkit::NoticeHistory().last(), QStringLiteral("Nothing to redo."));
  }
};

DIZAD_TEST(TestUndo)
#include "tst_undo.moc"
