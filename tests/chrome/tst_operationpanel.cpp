#include "folderdouble.h"
#include "pointer.h"
#include "skinscope.h"
#include "testregistry.h"

#include "chrome/operationpanel.h"
#include "controls/smartctrl.h"
#include "tasks/fileoperation.h"
#include "toolkit/host.h"
#include "toolkit/notice.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <thread>
#include <vector>

using namespace dizad;
using chrome::TOperationCard;
using chrome::TOperationPanel;
using tasks::TFileOperation;
using tasks::TOpKind;
using tasks::TOpProgress;
using tasks::TOpState;
using toolkit::TAnswer;
using toolkit::TQuestion;

Q_DECLARE_METATYPE(TOpState)

using test::TFolderDouble;

namespace {

// A window with a folder double and the panel over it, following a queue
// of the test's own whose events the test raises, on a clock the test steps.
struct TWindow {
  TWindow() {
    Host.SetClientSize(900, 500);
    Folder = new TFolderDouble;
    Folder->SetParent(Host.Root());
    Folder->SetAlign(toolkit::TAlign::Client);
    Panel = new TOperationPanel(Queue);
    Panel->SetParent(Host.Root());
    Panel->SetAlign(toolkit::TAlign::Client);
    Panel->SetClock([this] { return Now; });
    Panel->SetFadeTime(0);
  }
  ~TWindow() { Host.DestroyTree(); }

  TFileOperation* Add(QStringList Sources = {QStringLiteral("/nowhere/a.txt")}) {
    Ops.push_back(std::make_unique<TFileOperation>(TOpKind::Copy, std::move(Sources),
                                                   QStringLiteral("/nowhere/target")));
    Queue.OnAdded.Emit(Ops.back().get());
    return Ops.back().get();
  }
  void At(qint64 Ms) {
    Now = Ms;
    Panel->Tick();
  }
  void Click(TOperationCard* Card, int Hit) {
    const QPointF at = Card->LocalToAbsolute(Card->HitRect(Hit)).center();
    test::pressAt(&Host, at);
    test::releaseAt(&Host, at);
  }

  tasks::TOperationQueue Queue;
  std::vector<std::unique_ptr<TFileOperation>> Ops;
  toolkit::THostForm Host;
  TFolderDouble* Folder;
  TOperationPanel* Panel;
  qint64 Now = 0;
};

TQuestion conflict(quint64 Operation, const QString& Name = QStringLiteral("a.txt")) {
  TQuestion question;
  question.Text = QStringLiteral("\u201C%1\u201D already exists in target.").arg(Name);
  question.Choices = {QStringLiteral("Replace"), QStringLiteral("Skip"),
                      QStringLiteral("Keep Both"), QStringLiteral("Cancel")};
  question.CancelChoice = 3;
  question.DefaultChoice = 2;
  question.OfferForAll = true;
  question.Operation = Operation;
  return question;
}

// Collects answers in the order given. The list outlives the collector: a
// window made before it answers what is left with cancel when it goes,
// after the collector went.
struct TAnswers {
  toolkit::TAnswerCall Call(const QString& Tag) {
    return [got = fGot, Tag](const TAnswer& Answer) {
      *got << QStringLiteral("%1:%2%3")
                  .arg(Tag)
                  .arg(Answer.Choice)
                  .arg(Answer.ForAll ? QStringLiteral("*") : QString());
    };
  }
  std::shared_ptr<QStringList> fGot = std::make_shared<QStringList>();
  QStringList& Got = *fGot;
};

void writeFile(const QString& Path, const QByteArray& Data) {
  QFile file(Path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(Data), Data.size());
}

QByteArray readFile(const QString& Path) {
  QFile file(Path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The panel hears every question while it lives, as in the window.
struct TSinkScope {
  explicit TSinkScope(TOperationPanel* Panel) {
    toolkit::SetQuestionSink([Panel](const TQuestion& Question, toolkit::TAnswerCall OnAnswer) {
      Panel->Ask(Question, std::move(OnAnswer));
    });
  }
  ~TSinkScope() { toolkit::SetQuestionSink(nullptr); }
};

}  // namespace

// The window's operations panel: cards that show only for operations that
// take a while, what they say, and the questions asked in them.
class TestOperationPanel : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void formatsBytes_data() {
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << QStringLiteral("0 bytes");
    QTest::newRow("one") << qint64(1) << QStringLiteral("1 byte");
    QTest::newRow("below a kB") << qint64(999) << QStringLiteral("999 bytes");
    QTest::newRow("a kB") << qint64(1000) << QStringLiteral("1.0 kB");
    QTest::newRow("one decimal below ten") << qint64(1234) << QStringLiteral("1.2 kB");
    QTest::newRow("rounds to ten") << qint64(9960) << QStringLiteral("10 kB");
    QTest::newRow("whole above ten") << qint64(85'300'000) << QStringLiteral("85 MB");
    QTest::newRow("rounds into the next unit") << qint64(999'700) << QStringLiteral("1.0 MB");
    QTest::newRow("GB") << qint64(3'000'000'000) << QStringLiteral("3.0 GB");
    QTest::newRow("TB") << qint64(12'500'000'000'000) << QStringLiteral("13 TB");
    QTest::newRow("largest") << std::numeric_limits<qint64>::max() << QStringLiteral("9.2 EB");
    QTest::newRow("negative is none") << qint64(-5) << QStringLiteral("0 bytes");
  }
  void formatsBytes() {
    QFETCH(qint64, bytes);
    QFETCH(QString, text);
    QCOMPARE(chrome::FormatBytes(bytes), text);
  }

  void formatsTimeLeft_data() {
    QTest::addColumn<qint64>("ms");
    QTest::addColumn<QString>("text");
    QTest::newRow("under a second") << qint64(200) << QStringLiteral("about 1 s left");
    QTest::newRow("seconds round up") << qint64(19'100) << QStringLiteral("about 20 s left");
    QTest::newRow("a minute") << qint64(59'500) << QStringLiteral("about 1 min left");
    QTest::newRow("minutes") << qint64(200'000) << QStringLiteral("about 3 min left");
    QTest::newRow("an hour") << qint64(3'600'000) << QStringLiteral("about 1 h left");
    QTest::newRow("hours and minutes")
        << qint64(3'900'000) << QStringLiteral("about 1 h 5 min left");
  }
  void formatsTimeLeft() {
    QFETCH(qint64, ms);
    QFETCH(QString, text);
    QCOMPARE(chrome::FormatTimeLeft(ms), text);
  }

  void saysWhereAnOperationStands_data() {
    QTest::addColumn<TOpState>("state");
    QTest::addColumn<qint64>("filesDone");
    QTest::addColumn<qint64>("filesTotal");
    QTest::addColumn<qint64>("bytesDone");
    QTest::addColumn<qint64>("bytesTotal");
    QTest::addColumn<double>("speed");
    QTest::addColumn<qint64>("msLeft");
    QTest::addColumn<QString>("text");
    QTest::newRow("running") << TOpState::Running << qint64(12) << qint64(40)
                             << qint64(1'200'000'000) << qint64(3'000'000'000) << 85e6
                             << qint64(20'000)
                             << QStringLiteral(
                                    "12 of 40 files \u00B7 1.2 GB of 3.0 GB \u00B7 85 MB/s \u00B7 "
                                    "about 20 s left");
    QTest::newRow("counting") << TOpState::Running << qint64(3) << qint64(-1) << qint64(10)
                              << qint64(-1) << 5e6 << qint64(-1)
                              << QStringLiteral("Counting\u2026");
    QTest::newRow("waiting") << TOpState::Waiting << qint64(0) << qint64(-1) << qint64(0)
                             << qint64(-1) << 0.0 << qint64(-1)
                             << QStringLiteral("Waiting for another operation on this disk");
    QTest::newRow("paused") << TOpState::Paused << qint64(1) << qint64(1) << qint64(500)
                            << qint64(2000) << 1e6 << qint64(9000)
                            << QStringLiteral(
                                   "1 of 1 file \u00B7 500 bytes of 2.0 kB \u00B7 Paused");
    // Trashing and deleting count no bytes; speed and time come when known.
    QTest::newRow("no bytes, no estimate yet")
        << TOpState::Running << qint64(1500) << qint64(12000) << qint64(0) << qint64(0) << 0.0
        << qint64(-1) << QStringLiteral("1,500 of 12,000 files");
  }
  void saysWhereAnOperationStands() {
    QFETCH(TOpState, state);
    TOpProgress progress;
    QFETCH(qint64, filesDone);
    QFETCH(qint64, filesTotal);
    QFETCH(qint64, bytesDone);
    QFETCH(qint64, bytesTotal);
    QFETCH(double, speed);
    QFETCH(qint64, msLeft);
    QFETCH(QString, text);
    progress.FilesDone = filesDone;
    progress.FilesTotal = filesTotal;
    progress.BytesDone = bytesDone;
    progress.BytesTotal = bytesTotal;
    progress.BytesPerSecond = speed;
    progress.MsLeft = msLeft;
    QCOMPARE(chrome::OperationDetail(state, progress), text);
  }

  // A card shows only for an operation still going after the delay; one
  // that ends sooner never shows. Several stack at the bottom left, the
  // newest lowest.
  void showsOnlyWhatTakesAWhile() {
    TWindow w;
    TFileOperation* quick = w.Add();
    TFileOperation* slow = w.Add();
    w.At(TOperationPanel::ShowDelayMs - 1);
    QVERIFY(w.Panel->Shown().empty());
    quick->OnFinished.Emit(quick);
    w.At(TOperationPanel::ShowDelayMs);
    QCOMPARE(w.Panel->Shown().size(), size_t(1));
    QCOMPARE(w.Panel->Shown().front()->Operation(), slow);
    QCOMPARE(w.Panel->Cards().size(), size_t(1));

    TFileOperation* later = w.Add();
    w.At(2 * TOperationPanel::ShowDelayMs + 1);
    const std::vector<TOperationCard*> shown = w.Panel->Shown();
    QCOMPARE(shown.size(), size_t(2));
    QCOMPARE(shown.back()->Operation(), later);
    const QRectF area = w.Panel->LocalRect();
    QCOMPARE(shown.back()->BoundsRect().bottom(), area.bottom() - TOperationPanel::Margin);
    for (const TOperationCard* card : shown) {
      QCOMPARE(card->BoundsRect().left(), TOperationPanel::Margin);
      QVERIFY(card->BoundsRect().right() < area.width() / 2);
    }
    QVERIFY(shown.front()->BoundsRect().bottom() < shown.back()->BoundsRect().top());

    // Finished: the card goes; removed from the queue, it forgets the
    // operation before it is freed.
    slow->OnFinished.Emit(slow);
    w.Queue.OnRemoved.Emit(slow);
    QCOMPARE(w.Panel->Shown().size(), size_t(1));
    QCOMPARE(w.Panel->Shown().front()->Operation(), later);
    w.Queue.OnRemoved.Emit(later);
    QVERIFY(w.Panel->Cards().empty());
  }

  // Fades in once due and out once finished, on the panel's clock.
  void fadesInAndOut() {
    TWindow w;
    w.Panel->SetFadeTime(200);
    TFileOperation* op = w.Add();
    w.At(TOperationPanel::ShowDelayMs);
    TOperationCard* card = w.Panel->Shown().front();
    QCOMPARE(card->Opacity(), 0.0f);
    w.At(TOperationPanel::ShowDelayMs + 100);
    QVERIFY(card->Opacity() > 0.3f && card->Opacity() < 0.7f);
    w.At(TOperationPanel::ShowDelayMs + 300);
    QCOMPARE(card->Opacity(), 1.0f);
    op->OnFinished.Emit(op);
    QVERIFY(card->Going());
    QVERIFY(w.Panel->Shown().empty());
    w.At(TOperationPanel::ShowDelayMs + 400);
    QVERIFY(card->Opacity() > 0.3f && card->Opacity() < 0.7f);
    w.At(TOperationPanel::ShowDelayMs + 600);
    QVERIFY(w.Panel->Cards().empty());
  }

  // A question of an operation shows at once in its card (before the
  // delay): a click on a choice answers, with the "For all" check; the card
  // then shows the next question, then its progress again.
  void asksInTheOperationsCard() {
    TWindow w;
    TFileOperation* op = w.Add();
    TAnswers answers;
    QVERIFY(!w.Panel->QuestionShowing());
    QList<bool> raised;
    toolkit::TConnection link =
        w.Panel->OnQuestionShowing.Connect([&raised](bool Showing) { raised << Showing; });
    w.Panel->Ask(conflict(op->Id(), QStringLiteral("a.txt")), answers.Call(QStringLiteral("a")));
    w.Panel->Ask(conflict(op->Id(), QStringLiteral("b.txt")), answers.Call(QStringLiteral("b")));
    QCOMPARE(w.Panel->Shown().size(), size_t(1));
    TOperationCard* card = w.Panel->Shown().front();
    QCOMPARE(card->Operation(), op);
    QVERIFY(w.Panel->QuestionShowing());
    QCOMPARE(raised, QList<bool>{true});
    QCOMPARE(card->QuestionsWaiting(), 2);
    QVERIFY(card->Question()->Text.contains(QStringLiteral("a.txt")));
    QVERIFY(card->HitRect(TOperationCard::hForAll).isValid());
    // Every choice has a button inside the card, none overlapping.
    for (int i = 0; i < 4; ++i) {
      const QRectF rect = card->HitRect(i);
      QVERIFY(card->LocalRect().contains(rect));
      for (int j = 0; j < i; ++j) QVERIFY(!rect.intersects(card->HitRect(j)));
    }

    w.Click(card, TOperationCard::hForAll);
    QVERIFY(card->ForAll());
    w.Click(card, 2);  // Keep Both
    QCOMPARE(answers.Got, QStringList{QStringLiteral("a:2*")});
    // The next question, its check cleared.
    QVERIFY(card->Question()->Text.contains(QStringLiteral("b.txt")));
    QVERIFY(!card->ForAll());
    w.Click(card, 1);  // Skip
    QCOMPARE(answers.Got, (QStringList{QStringLiteral("a:2*"), QStringLiteral("b:1")}));
    QVERIFY(!card->Question());
    QVERIFY(card->HitRect(TOperationCard::hForAll).isEmpty());
    QVERIFY(!w.Panel->QuestionShowing());
    QCOMPARE(raised, (QList<bool>{true, false}));
    QCOMPARE(w.Folder->Clicks, 0);
  }

  // A question of its own (or of an operation not shown here) gets a card
  // of its own at the bottom centre; several show one after another.
  void asksOnItsOwn() {
    TWindow w;
    TAnswers answers;
    TQuestion erase;
    erase.Text = QStringLiteral("Delete \u201Ca.txt\u201D for good?");
    erase.Choices = {QStringLiteral("Delete"), QStringLiteral("Cancel")};
    erase.CancelChoice = 1;
    w.Panel->Ask(erase, answers.Call(QStringLiteral("own")));
    w.Panel->Ask(conflict(12345), answers.Call(QStringLiteral("stray")));
    TOperationCard* own = w.Panel->OwnQuestions();
    QVERIFY(own);
    QVERIFY(w.Panel->Shown().empty());
    QVERIFY(!own->Operation());
    QVERIFY(own->HitRect(TOperationCard::hCancel).isEmpty());  // nothing to cancel but the question
    QCOMPARE(own->QuestionsWaiting(), 2);
    QCOMPARE(own->BoundsRect().center().x(), w.Panel->Width() / 2);
    QCOMPARE(own->BoundsRect().bottom(), w.Panel->Height() - TOperationPanel::Margin);

    w.Click(own, 0);
    QCOMPARE(answers.Got, QStringList{QStringLiteral("own:0")});
    QCOMPARE(w.Panel->OwnQuestions(), own);
    w.Click(own, 3);
    QCOMPARE(answers.Got, (QStringList{QStringLiteral("own:0"), QStringLiteral("stray:3")}));
    QVERIFY(!w.Panel->OwnQuestions());
    QVERIFY(!w.Panel->QuestionShowing());
  }

  // Enter and Escape answer the question in front: the own card's first,
  // then the operations' from the top; without such a choice nothing is
  // answered.
  void defaultAndCancelAnswerTheFront() {
    TWindow w;
    TAnswers answers;
    QVERIFY(!w.Panel->AnswerDefault());
    QVERIFY(!w.Panel->AnswerCancel());
    TFileOperation* op = w.Add();
    w.Panel->Ask(conflict(op->Id()), answers.Call(QStringLiteral("op")));
    TQuestion plain;
    plain.Text = QStringLiteral("Go on?");
    plain.Choices = {QStringLiteral("Go On"), QStringLiteral("Stop")};
    plain.CancelChoice = 1;  // no default
    w.Panel->Ask(plain, answers.Call(QStringLiteral("own")));
    QVERIFY(!w.Panel->AnswerDefault());
    QVERIFY(answers.Got.isEmpty());
    QVERIFY(w.Panel->AnswerCancel());
    QVERIFY(w.Panel->AnswerDefault());
    QCOMPARE(answers.Got, (QStringList{QStringLiteral("own:1"), QStringLiteral("op:2")}));
    QVERIFY(!w.Panel->QuestionShowing());
  }

  // An answer may ask the next question at once (the operation's next
  // conflict): it shows, and nothing is answered twice.
  void anAnswerThatAsksAgain() {
    TWindow w;
    TFileOperation* op = w.Add();
    int answered = 0;
    std::function<void(const TAnswer&)> again = [&](const TAnswer&) {
      if (++answered < 3) w.Panel->Ask(conflict(op->Id()), again);
    };
    w.Panel->Ask(conflict(op->Id()), again);
    QVERIFY(w.Panel->AnswerDefault());
    QVERIFY(w.Panel->AnswerDefault());
    QVERIFY(w.Panel->QuestionShowing());
    QVERIFY(w.Panel->AnswerDefault());
    QCOMPARE(answered, 3);
    QVERIFY(!w.Panel->QuestionShowing());
  }

  // An operation that ends takes its unanswered questions with it: nothing
  // waits for them any more, and the keys are free again.
  void endingOperationDropsItsQuestions() {
    TWindow w;
    TFileOperation* op = w.Add();
    TAnswers answers;
    w.Panel->Ask(conflict(op->Id()), answers.Call(QStringLiteral("op")));
    QVERIFY(w.Panel->QuestionShowing());
    op->OnFinished.Emit(op);
    w.Queue.OnRemoved.Emit(op);
    QVERIFY(!w.Panel->QuestionShowing());
    QVERIFY(w.Panel->Cards().empty());
    QVERIFY(answers.Got.isEmpty());
  }

  // The panel goes with questions unanswered (the window closes): each
  // gets its cancel choice, so no worker waits for ever.
  void goingAnswersWhatIsLeftWithCancel() {
    TAnswers answers;
    {
      TWindow w;
      TFileOperation* op = w.Add();
      w.Panel->Ask(conflict(op->Id()), answers.Call(QStringLiteral("op")));
    }
    QCOMPARE(answers.Got, QStringList{QStringLiteral("op:3")});
  }

  // Clicks beside the cards reach the folder; a press that slides off a
  // choice answers nothing.
  void passesClicksThroughBesideTheCards() {
    TWindow w;
    TFileOperation* op = w.Add();
    TAnswers answers;
    w.Panel->Ask(conflict(op->Id()), answers.Call(QStringLiteral("op")));
    TOperationCard* card = w.Panel->Shown().front();
    test::pressAt(&w.Host, QPointF(600, 100));
    test::releaseAt(&w.Host, QPointF(600, 100));
    QCOMPARE(w.Folder->Clicks, 1);
    const QPointF onSkip = card->LocalToAbsolute(card->HitRect(1)).center();
    test::pressAt(&w.Host, onSkip);
    test::moveTo(&w.Host, QPointF(600, 100), Qt::LeftButton);
    test::releaseAt(&w.Host, QPointF(600, 100));
    QVERIFY(answers.Got.isEmpty());
    QCOMPARE(w.Folder->Clicks, 1);
  }

  // Real copies: a name that exists asks in the copy's card; "Keep Both"
  // clicked there keeps the old file and adds the copy beside it. A second
  // copy's question, answered by the card's cancel button, ends it: the
  // file there is untouched and the summary reaches the notice area.
  void realConflictsAreAnsweredInTheCard() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("from/a.txt"));
    const QString target = dir.filePath(QStringLiteral("to"));
    QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("from"))) && QDir().mkpath(target));
    writeFile(source, "new");
    writeFile(target + QStringLiteral("/a.txt"), "old");
    TWindow w;
    TSinkScope sink(w.Panel);

    TFileOperation* op =
        w.Queue.Add(std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{source}, target));
    QTRY_VERIFY(w.Panel->QuestionShowing());
    TOperationCard* card = w.Panel->CardOf(op->Id());
    QVERIFY(card && card->Showing() && card->Question());
    QCOMPARE(card->Title(), op->Title());
    const int keepBoth = card->Question()->Choices.indexOf(QStringLiteral("Keep Both"));
    QVERIFY(keepBoth >= 0);
    w.Click(card, keepBoth);
    QTRY_VERIFY(w.Panel->Cards().empty());
    QCOMPARE(readFile(target + QStringLiteral("/a.txt")), QByteArray("old"));
    const QStringList names = QDir(target).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(names.size(), 2);
    for (const QString& name : names)
      if (name != QStringLiteral("a.txt"))
        QCOMPARE(readFile(target + u'/' + name), QByteArray("new"));

    const int noticesBefore = int(toolkit::NoticeHistory().size());
    op = w.Queue.Add(std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{source}, target));
    QTRY_VERIFY(w.Panel->QuestionShowing());
    card = w.Panel->CardOf(op->Id());
    w.Click(card, TOperationCard::hCancel);
    QTRY_VERIFY(w.Panel->Cards().empty());
    QVERIFY(!w.Panel->QuestionShowing());
    QCOMPARE(QDir(target).entryList(QDir::Files | QDir::Hidden), names);
    QCOMPARE(readFile(target + QStringLiteral("/a.txt")), QByteArray("old"));
    QTRY_VERIFY(toolkit::NoticeHistory().size() > noticesBefore);
    QVERIFY(toolkit::NoticeHistory().last().startsWith(QStringLiteral("Cancelled")));
  }

  // The pause button holds a real copy before it wrote anything and the
  // card says so; the same button resumes it, and the card goes once done.
  void pauseAndResumeReachTheOperation() {
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("a.txt"));
    const QString target = dir.filePath(QStringLiteral("to"));
    QVERIFY(QDir().mkpath(target));
    writeFile(source, "data");
    TWindow w;
    auto owned = std::make_unique<TFileOperation>(TOpKind::Copy, QStringList{source}, target);
    TFileOperation* op = owned.get();
    w.Queue.OnAdded.Emit(op);
    w.At(TOperationPanel::ShowDelayMs);
    TOperationCard* card = w.Panel->CardOf(op->Id());
    QVERIFY(card && card->Showing());
    w.Click(card, TOperationCard::hPause);
    QVERIFY(card->PauseAsked());
    std::thread worker([op] { op->Run(); });
    QTRY_COMPARE(op->State(), TOpState::Paused);
    QTRY_VERIFY(card->Detail().endsWith(QStringLiteral("Paused")));
    QVERIFY(!QFile::exists(target + QStringLiteral("/a.txt")));
    w.Click(card, TOperationCard::hPause);
    QVERIFY(!card->PauseAsked());
    // The card fades out once the copy ended and may be freed while we wait.
    const quint64 id = op->Id();
    QTRY_VERIFY(!w.Panel->CardOf(id) || w.Panel->CardOf(id)->Going());
    worker.join();
    QCOMPARE(readFile(target + QStringLiteral("/a.txt")), QByteArray("data"));
    w.Queue.OnRemoved.Emit(op);
    QVERIFY(w.Panel->Cards().empty());
  }

  // Painted at scale 2, with the default skin and without the panel's
  // entries: the default choice shows in its accent and the text is light.
  void drawsWithOrWithoutTheSkin_data() {
    QTest::addColumn<bool>("skinned");
    QTest::newRow("default skin") << true;
    QTest::newRow("no operation entries") << false;
  }
  void drawsWithOrWithoutTheSkin() {
    QFETCH(bool, skinned);
    std::unique_ptr<test::TDefaultSkinScope> skin;
    if (skinned) skin = std::make_unique<test::TDefaultSkinScope>();
    TWindow w;
    TFileOperation* op = w.Add();
    w.Panel->Ask(conflict(op->Id()), [](const TAnswer&) {});
    const TOperationCard* card = w.Panel->Shown().front();
    const QImage image = w.Host.RenderToImage(QRect(), 2);
    const QRectF keepBoth = card->LocalToAbsolute(card->HitRect(2));
    const QColor accent = image.pixelColor(((keepBoth.topLeft() + QPointF(4, 3)) * 2).toPoint());
    QVERIFY2(qAbs(accent.red() - 0x2F) < 16 && qAbs(accent.green() - 0x7F) < 16 &&
                 qAbs(accent.blue() - 0xD8) < 16,
             qPrintable(accent.name()));
    // The card is dark, its question light.
    const QRectF whole = card->LocalToAbsolute(card->LocalRect());
    QVERIFY(image.pixelColor(((whole.topLeft() + QPointF(6, whole.height() / 2)) * 2).toPoint())
                .lightness() < 80);
    int light = 0;
    for (int y = int(whole.top() * 2 + 40 * 2); y < int(whole.top() * 2 + 90 * 2); ++y)
      for (int x = int(whole.left() * 2 + 24); x < int(whole.left() * 2 + 400); ++x)
        if (image.pixelColor(x, y).lightness() > 180) ++light;
    QVERIFY2(light > 50, qPrintable(QString::number(light)));
  }
};

DIZAD_TEST(TestOperationPanel)
#include "tst_operationpanel.moc"
