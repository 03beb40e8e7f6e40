#include "testregistry.h"

#include "toolkit/filehandle.h"

#include <fcntl.h>
#include <unistd.h>

#include <QTest>
#include <utility>

using dizad::toolkit::TFileHandle;

namespace {

// Whether fd is an open descriptor of this process.
bool isOpen(int fd) {
  return fd >= 0 && ::fcntl(fd, F_GETFD) != -1;
}

int openNull() {
  return ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

}  // namespace

// The descriptor holder closes what it owns exactly once, on real descriptors.
class TestFileHandle : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void closesOnDestroy() {
    const int fd = openNull();
    QVERIFY(isOpen(fd));
    {
      const TFileHandle h(fd);
      QVERIFY(h.valid());
      QCOMPARE(h.get(), fd);
    }
    QVERIFY(!isOpen(fd));
  }

  void emptyHolders() {
    const TFileHandle none;
    QVERIFY(!none.valid());
    QCOMPARE(none.get(), -1);
    // A failed open (-1) gives an empty holder, so "if (!h)" is the whole check.
    const TFileHandle failed(::open("/nonexistent/dizad", O_RDONLY));
    QVERIFY(!failed);
    QCOMPARE(failed.get(), -1);
  }

  // Moving hands the descriptor on: the source is empty and closes nothing,
  // the target closes it once.
  void moveLeavesSourceEmpty() {
    const int fd = openNull();
    TFileHandle a(fd);
    {
      TFileHandle b(std::move(a));
      QVERIFY(!a.valid());
      QCOMPARE(a.get(), -1);
      QCOMPARE(b.get(), fd);
      a.reset();  // the empty source closes nothing
      QVERIFY(isOpen(fd));
      TFileHandle c;
      c = std::move(b);
      QVERIFY(!b);
      QCOMPARE(c.get(), fd);
    }
    QVERIFY(!isOpen(fd));
  }

  // Assigning over a holder closes the descriptor it had.
  void moveAssignClosesPrevious() {
    const int first = openNull();
    const int second = openNull();
    TFileHandle target(first);
    TFileHandle source(second);
    target = std::move(source);
    QVERIFY(!isOpen(first));
    QVERIFY(isOpen(second));
    QCOMPARE(target.get(), second);
  }

  void releaseGivesUpOwnership() {
    const int fd = openNull();
    int taken = -1;
    {
      TFileHandle h(fd);
      taken = h.release();
      QVERIFY(!h.valid());
    }
    QCOMPARE(taken, fd);
    QVERIFY(isOpen(fd));
    ::close(fd);
  }

  void resetClosesAndTakesNew() {
    const int first = openNull();
    const int second = openNull();
    TFileHandle h(first);
    h.reset(second);
    QVERIFY(!isOpen(first));
    QCOMPARE(h.get(), second);
    h.reset(second);  // the same descriptor again is kept, not closed
    QVERIFY(isOpen(second));
    h.reset();
    QVERIFY(!isOpen(second));
    QVERIFY(!h.valid());
  }
};

DIZAD_TEST(TestFileHandle)
#include "tst_filehandle.moc"
