#include "folderdouble.h"
#include "pointer.h"
#include "skinscope.h"
#include "testregistry.h"

#include "chrome/noticearea.h"
#include "controls/smartctrl.h"
#include "toolkit/host.h"

#include <QFontMetricsF>
#include <QTest>
#include <memory>

using namespace dizad;
using chrome::TNoticeArea;
using chrome::TNoticeCard;
using toolkit::TNotice;
using toolkit::TNoticeKind;

using test::TFolderDouble;

namespace {

// A window with a folder double and the notice area over it, as the main
// window lays them out, on a clock the test steps.
struct TWindow {
  TWindow() {
    Host.SetClientSize(800, 500);
    Folder = new TFolderDouble;
    Folder->SetParent(Host.Root());
    Folder->SetAlign(toolkit::TAlign::Client);
    Area = new TNoticeArea;
    Area->SetParent(Host.Root());
    Area->SetAlign(toolkit::TAlign::Client);
    Area->SetClock([this] { return Now; });
    Area->SetFadeTime(0);
    Area->SetTimeouts(1000, 3000);
  }
  // The centre of a card in window coordinates.
  QPointF CentreOf(const TNoticeCard* Card) const {
    return Card->LocalToAbsolute(Card->LocalRect()).center();
  }
  QStringList ShownTexts() const {
    QStringList texts;
    for (const TNoticeCard* card : Area->Shown()) texts << card->Text();
    return texts;
  }
  void At(qint64 Ms) {
    Now = Ms;
    Area->Tick();
  }

  toolkit::THostForm Host;
  TFolderDouble* Folder;
  TNoticeArea* Area;
  qint64 Now = 0;
};

TNotice notice(const QString& Text, TNoticeKind Kind = TNoticeKind::Warning) {
  return TNotice{Text, Kind};
}

}  // namespace

// The window's notice area: cards that stack, count repeats, go on their
// own or when clicked, and leave the folder under them usable.
class TestNoticeArea : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void stacksNewestAtTheBottomAtMostFour_data() {
    QTest::addColumn<int>("raised");
    QTest::newRow("one") << 1;
    QTest::newRow("four") << 4;
    QTest::newRow("six: the two oldest go") << 6;
  }
  void stacksNewestAtTheBottomAtMostFour() {
    QFETCH(int, raised);
    TWindow w;
    QStringList expected;
    for (int i = 0; i < raised; ++i) {
      w.Area->Add(notice(QStringLiteral("Notice %1").arg(i)));
      expected << QStringLiteral("Notice %1").arg(i);
    }
    while (expected.size() > TNoticeArea::MaxShown) expected.removeFirst();
    QCOMPARE(w.ShownTexts(), expected);
    w.At(1);
    QCOMPARE(int(w.Area->Cards().size()), int(expected.size()));

    // Bottom right of the folder area, newest lowest, none overlapping.
    const std::vector<TNoticeCard*> cards = w.Area->Shown();
    const QRectF area = w.Area->LocalRect();
    QCOMPARE(cards.back()->BoundsRect().bottom(), area.bottom() - TNoticeArea::Margin);
    for (size_t i = 0; i < cards.size(); ++i) {
      QCOMPARE(cards[i]->BoundsRect().right(), area.right() - TNoticeArea::RightMargin);
      if (i > 0) QVERIFY(cards[i - 1]->BoundsRect().bottom() < cards[i]->BoundsRect().top());
    }
  }

  // A burst (a hundred folders that cannot be watched) leaves only the
  // newest cards; the others are never drawn.
  void aBurstKeepsOnlyTheNewest() {
    TWindow w;
    w.Area->SetFadeTime(200);
    w.Area->Add(notice(QStringLiteral("shown before")));
    w.At(300);
    for (int i = 0; i < 100; ++i) w.Area->Add(notice(QStringLiteral("burst %1").arg(i)));
    QCOMPARE(w.ShownTexts(), QStringList({QStringLiteral("burst 96"), QStringLiteral("burst 97"),
                                          QStringLiteral("burst 98"), QStringLiteral("burst 99")}));
    // The one that showed fades out; the rest of the burst is gone already.
    QCOMPARE(w.Area->Cards().size(), size_t(5));
    QCOMPARE(w.Area->Cards().front()->Text(), QStringLiteral("shown before"));
    QVERIFY(w.Area->Cards().front()->Going());
  }

  // The same message again while it shows is counted on its card, which
  // gets its full time again; one that is fading out comes back.
  void sameTextIsCountedAndRestartsItsTime() {
    TWindow w;
    w.Area->Add(notice(QStringLiteral("Cannot open \"a.txt\"")));
    w.At(700);
    w.Area->Add(notice(QStringLiteral("Cannot   open \"a.txt\"\n")));  // the same, as shown
    QCOMPARE(w.Area->Shown().size(), size_t(1));
    TNoticeCard* card = w.Area->Shown().front();
    QCOMPARE(card->Repeats(), 2);
    w.At(1200);  // past the first deadline
    QCOMPARE(w.ShownTexts(), QStringList{QStringLiteral("Cannot open \"a.txt\"")});
    w.At(1701);
    QVERIFY(w.Area->Cards().empty());

    // The same text of another kind is another message.
    w.Area->Add(notice(QStringLiteral("Disk full"), TNoticeKind::Warning));
    w.Area->Add(notice(QStringLiteral("Disk full"), TNoticeKind::Error));
    QCOMPARE(w.Area->Shown().size(), size_t(2));

    w.Area->SetFadeTime(200);
    TNoticeCard* first = w.Area->Shown().front();
    w.Area->Dismiss(first);
    w.At(1800);
    QVERIFY(first->Going() && first->Opacity() > 0);
    w.Area->Add(notice(QStringLiteral("Disk full"), TNoticeKind::Warning));
    QCOMPARE(w.Area->Shown().front(), first);
    QVERIFY(!first->Going());
    QCOMPARE(first->Repeats(), 2);
  }

  void goesAfterItsKindsTime() {
    TWindow w;
    w.Area->Add(notice(QStringLiteral("info"), TNoticeKind::Info));
    w.Area->Add(notice(QStringLiteral("warning"), TNoticeKind::Warning));
    w.Area->Add(notice(QStringLiteral("error"), TNoticeKind::Error));
    w.At(999);
    QCOMPARE(w.Area->Shown().size(), size_t(3));
    w.At(1000);
    QCOMPARE(w.ShownTexts(), QStringList{QStringLiteral("error")});
    w.At(3000);
    QVERIFY(w.Area->Cards().empty());
  }

  void fadesInAndOutOnTheClock() {
    TWindow w;
    w.Area->SetFadeTime(200);
    w.Area->Add(notice(QStringLiteral("fading")));
    TNoticeCard* card = w.Area->Shown().front();
    QCOMPARE(card->Opacity(), 0.0f);
    w.At(100);
    QVERIFY(card->Opacity() > 0.3f && card->Opacity() < 0.7f);
    w.At(300);
    QCOMPARE(card->Opacity(), 1.0f);
    w.Area->Dismiss(card);
    w.At(400);
    QVERIFY(card->Going() && card->Opacity() > 0.3f && card->Opacity() < 0.7f);
    QCOMPARE(w.Area->Cards().size(), size_t(1));
    w.At(500);
    QVERIFY(w.Area->Cards().empty());
  }

  // A click on a card dismisses it and reaches nothing else; a click beside
  // the cards reaches the folder; a press that slides off a card is no click.
  void clickDismissesAndPassesThroughBesideTheCards() {
    TWindow w;
    w.Area->Add(notice(QStringLiteral("older")));
    w.Area->Add(notice(QStringLiteral("newer")));
    const QPointF onNewer = w.CentreOf(w.Area->Shown().back());

    test::pressAt(&w.Host, onNewer);
    test::moveTo(&w.Host, QPointF(20, 20), Qt::LeftButton);
    test::releaseAt(&w.Host, QPointF(20, 20));
    QCOMPARE(w.Area->Shown().size(), size_t(2));

    test::pressAt(&w.Host, onNewer);
    test::releaseAt(&w.Host, onNewer);
    QCOMPARE(w.ShownTexts(), QStringList{QStringLiteral("older")});
    QCOMPARE(w.Folder->Clicks, 0);

    test::pressAt(&w.Host, QPointF(20, 20));
    test::releaseAt(&w.Host, QPointF(20, 20));
    QCOMPARE(w.Folder->Clicks, 1);
    QCOMPARE(w.ShownTexts(), QStringList{QStringLiteral("older")});
  }

  // The pointer resting on a card keeps it past its time; once it leaves,
  // the card stays a little longer, then goes.
  void hoverKeepsACard() {
    TWindow w;
    w.Area->Add(notice(QStringLiteral("keep me")));
    test::moveTo(&w.Host, w.CentreOf(w.Area->Shown().front()));
    w.At(5000);
    QCOMPARE(w.Area->Shown().size(), size_t(1));
    test::moveTo(&w.Host, QPointF(20, 20));
    w.At(6999);
    QCOMPARE(w.Area->Shown().size(), size_t(1));
    w.At(7000);
    QVERIFY(w.Area->Cards().empty());
  }

  void wrapsToThreeLinesAndElides_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("elided");
    QTest::newRow("short") << QStringLiteral("No application is set to open \"photo.xyz\"") << 1
                           << false;
    const QString words =
        QStringLiteral("The folder cannot be read. ").repeated(20) + QStringLiteral("Why: gone");
    QTest::newRow("long prose") << words << 3 << true;
    // A file name has no spaces to break at: it breaks inside the name.
    const QString name = QStringLiteral("\"%1.txt\" is gone").arg(QString(70, QLatin1Char('x')));
    QTest::newRow("long file name") << name << 2 << false;
  }
  void wrapsToThreeLinesAndElides() {
    QFETCH(QString, text);
    QFETCH(int, lines);
    QFETCH(bool, elided);
    TWindow w;
    w.Area->Add(notice(text));
    const TNoticeCard* card = w.Area->Shown().front();
    QCOMPARE(card->Lines().size(), lines);
    QCOMPARE(card->Lines().last().contains(QChar(0x2026)), elided);
    // Elided or not, the end of the message (why) shows.
    QVERIFY(card->Lines().last().endsWith(text.simplified().right(4)));
    if (!elided)
      QCOMPARE(card->Lines().join(QString()).remove(QLatin1Char(' ')),
               text.simplified().remove(QLatin1Char(' ')));
    const QFontMetricsF metrics(w.Area->TextFont());
    for (const QString& line : card->Lines())
      QVERIFY(metrics.horizontalAdvance(line) <= card->Width() - 40);
    // Every line fits the card's height.
    QVERIFY(card->Height() >= metrics.lineSpacing() * lines);
  }

  // Painted at scale 2, with the default skin and with a skin that lacks
  // the notice entries: the kind shows in its accent colour either way and
  // the text is drawn.
  void drawsTheKindWithOrWithoutTheSkin_data() {
    QTest::addColumn<bool>("skinned");
    QTest::newRow("default skin") << true;
    QTest::newRow("no notice entries") << false;
  }
  void drawsTheKindWithOrWithoutTheSkin() {
    QFETCH(bool, skinned);
    std::unique_ptr<test::TDefaultSkinScope> skin;
    if (skinned) skin = std::make_unique<test::TDefaultSkinScope>();
    TWindow w;
    w.Area->Add(notice(QStringLiteral("Cannot open \"photo.xyz\""), TNoticeKind::Error));
    const TNoticeCard* card = w.Area->Shown().front();
    const QImage image = w.Host.RenderToImage(QRect(), 2);
    const QPointF origin = card->LocalToAbsolute(QPointF(0, 0));
    const QColor stripe =
        image.pixelColor(((origin + QPointF(9.5, card->Height() / 2)) * 2).toPoint());
    QVERIFY2(qAbs(stripe.red() - 0xE5) < 12 && qAbs(stripe.green() - 0x48) < 12 &&
                 qAbs(stripe.blue() - 0x4D) < 12,
             qPrintable(stripe.name()));
    // Light text on the dark card: count the light pixels of the text's row.
    int light = 0;
    const int y0 = int(origin.y() * 2 + 10 * 2);
    const int y1 = int((origin.y() + card->Height() - 10) * 2);
    for (int y = y0; y < y1; ++y)
      for (int x = int((origin.x() + 40) * 2); x < int((origin.x() + 200) * 2); ++x)
        if (image.pixelColor(x, y).lightness() > 180) ++light;
    QVERIFY2(light > 50, qPrintable(QString::number(light)));
  }
};

DIZAD_TEST(TestNoticeArea)
#include "tst_noticearea.moc"
