#include "testregistry.h"

#include "toolkit/sync.h"

#include <QImage>
#include <QTest>
#include <QThread>
#include <atomic>

using namespace dizad;

// Pool work that waits for the GUI thread (an icon drawn there) must not
// starve Qt's own helpers: smooth scaling splits its rows over Qt's global
// pool and waits for them on the GUI thread.
class TestPoolPaint : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void scalingWhilePoolWaitsForGuiThread() {
    std::atomic<int> handedOver{0};
    const int tasks = 2 * std::max(2, QThread::idealThreadCount()) + 2;
    for (int i = 0; i < tasks; ++i)
      toolkit::PoolRun([&handedOver] { toolkit::Synchronize([&handedOver] { ++handedOver; }); });
    // Give the pool's threads time to block in Synchronize before the GUI
    // thread scales (the scaling itself does not serve hand-overs).
    QTRY_VERIFY(toolkit::PoolTasksPending() == tasks || handedOver.load() > 0);
    QImage big(3000, 3000, QImage::Format_ARGB32_Premultiplied);
    big.fill(Qt::red);
    const QImage small = big.scaled(700, 700, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    QCOMPARE(small.size(), QSize(700, 700));
    toolkit::WaitForPool();
    QCOMPARE(handedOver.load(), tasks);
  }
};

DIZAD_TEST(TestPoolPaint)
#include "tst_poolpaint.moc"
