// The view tests run with a home folder of their own, set before main() and
// so before GLib reads it: volumes they mount there (as a user's stick) are
// seen by them alone, and they do not follow volumes other programs mount in
// the home folder of the machine.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace {

struct TPrivateHome {
  QTemporaryDir Dir;
  TPrivateHome() {
    if (!Dir.isValid()) return;
    qputenv("HOME", QFile::encodeName(Dir.path()));
    // The trash the tests fill is the private home's.
    qputenv("XDG_DATA_HOME", QFile::encodeName(Dir.path() + QStringLiteral("/.local/share")));
  }
};

const TPrivateHome privateHome;

}  // namespace
