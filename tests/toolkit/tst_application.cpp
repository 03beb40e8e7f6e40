#include "testregistry.h"

#include "toolkit/application.h"
#include "toolkit/memo.h"
#include "toolkit/notice.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QTest>
#include <stdexcept>
#include <vector>

using namespace dizad::toolkit;

// Process-wide set-up of the application.
class TestApplication : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // Without a free descriptor the socket pair for termination signals cannot
  // be made; that must be written to the log, not pass in silence.
  void signalPairFailureIsLogged() {
    rlimit saved{};
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // open gives the lowest free descriptor: every one below it is taken, so
    // a limit of that number leaves no room for two more.
    const int lowestFree = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    QVERIFY(lowestFree >= 0);
    ::close(lowestFree);
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(lowestFree);
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    LogMemo().Clear();
    quitOnTerminationSignals();
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);
    QVERIFY2(LogMemo().Contains(QStringLiteral("Cannot watch for termination signals")),
             qPrintable(LogMemo().Lines().join(QLatin1Char('\n'))));
  }

  // An error that escaped a handler and a plain message reach the user as
  // notices and return at once: no box with a loop of its own waits for a
  // click inside the handler.
  void errorsAndMessagesBecomeNotices() {
    std::vector<TNotice> got;
    SetNoticeSink([&got](const TNotice& n) { got.push_back(n); });
    HandleException(std::make_exception_ptr(std::runtime_error("the disk is on fire")));
    ShowMessage(QStringLiteral("Not yet there"));
    SetNoticeSink({});
    QCOMPARE(got.size(), size_t(2));
    QVERIFY2(got[0].Text.contains(QStringLiteral("the disk is on fire")), qPrintable(got[0].Text));
    QCOMPARE(got[0].Kind, TNoticeKind::Error);
    QCOMPARE(got[1].Text, QStringLiteral("Not yet there"));
    QCOMPARE(got[1].Kind, TNoticeKind::Info);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QVERIFY(LogMemo().Contains(QStringLiteral("the disk is on fire")));
  }
};

DIZAD_TEST(TestApplication)
#include "tst_application.moc"
