#include "testregistry.h"

#include "toolkit/startwarmup.h"

#include <QFile>
#include <QTest>

using namespace dizad::toolkit;

namespace {

bool svgReaderLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libqsvg");
}

}  // namespace

class TestStartWarmUp : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A start that hands over never tells it the application exists: it must
  // still end, without waiting for a word that never comes.
  void endsWhenNeverTold() {
    { TStartWarmUp warmUp; }
    QVERIFY(true);
  }

  // Told, it leaves the SVG reader loaded for the first skin picture.
  void toldItLoadsTheSvgReader() {
    {
      TStartWarmUp warmUp;
      warmUp.ApplicationMade();
      warmUp.ApplicationMade();  // a second word changes nothing
    }
    QVERIFY(svgReaderLoaded());
  }
};

DIZAD_TEST(TestStartWarmUp)
#include "tst_startwarmup.moc"
