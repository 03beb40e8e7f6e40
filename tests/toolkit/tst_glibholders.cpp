#include "testregistry.h"

#include "toolkit/cancel.h"
#include "toolkit/glibholders.h"

#include <gio/gio.h>

#include <QTest>
#include <thread>
#include <utility>

using dizad::toolkit::TGError;
using dizad::toolkit::TGString;

namespace {

// Collects the warnings GLib writes while it lives, such as the one for an
// error written over an error that was never freed.
class TGLibWarnings {
 public:
  TGLibWarnings() {
    FPrevious = g_log_set_default_handler(
        [](const gchar*, GLogLevelFlags level, const gchar* message, gpointer self) {
          if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL))
            static_cast<TGLibWarnings*>(self)->Lines << QString::fromUtf8(message);
        },
        this);
  }
  ~TGLibWarnings() { g_log_set_default_handler(FPrevious, nullptr); }
  TGLibWarnings(const TGLibWarnings&) = delete;
  TGLibWarnings& operator=(const TGLibWarnings&) = delete;

  QStringList Lines;

 private:
  GLogFunc FPrevious = nullptr;
};

// A GIO call that fails for real: querying a file that is not there.
bool queryMissing(GError** error) {
  GFile* file = g_file_new_for_path("/nonexistent/dizad/missing");
  GFileInfo* info = g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_TYPE, G_FILE_QUERY_INFO_NONE,
                                      nullptr, error);
  g_object_unref(file);
  if (info) g_object_unref(info);
  return info != nullptr;
}

}  // namespace

// The GLib string and error holders on values GLib really hands out.
class TestGLibHolders : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // A cancel scope installs its cancellable for the calling thread only and
  // gives the one before back; a cancel can be reset for the next work.
  void cancelScopes() {
    using dizad::toolkit::CurrentCancellable;
    dizad::toolkit::TCancel outer, inner;
    QVERIFY(CurrentCancellable() == nullptr);
    {
      const dizad::toolkit::TCancelScope a(outer);
      QCOMPARE(CurrentCancellable(), outer.Get());
      {
        const dizad::toolkit::TCancelScope b(inner);
        QCOMPARE(CurrentCancellable(), inner.Get());
        GCancellable* elsewhere = outer.Get();
        std::thread([&] { elsewhere = CurrentCancellable(); }).join();
        QVERIFY(elsewhere == nullptr);
      }
      QCOMPARE(CurrentCancellable(), outer.Get());
    }
    QVERIFY(CurrentCancellable() == nullptr);
    QVERIFY(!outer.Cancelled());
    outer.Cancel();
    QVERIFY(outer.Cancelled() && g_cancellable_is_cancelled(outer.Get()));
    outer.Reset();
    QVERIFY(!outer.Cancelled());
  }

  void stringTexts_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fileName");
    QTest::newRow("ascii") << QByteArray("notes.txt") << QStringLiteral("notes.txt")
                           << QStringLiteral("notes.txt");
    QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9") << QStringLiteral("café")
                           << QStringLiteral("café");
    // Latin-1 bytes are no UTF-8: as text they are lost, as a file name kept.
    QTest::newRow("latin-1") << QByteArray("caf\xe9") << QStringLiteral("caf\uFFFD")
                             << QStringLiteral("caf") + QChar(0xDCE9);
  }
  void stringTexts() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(QString, fileName);
    const TGString s(g_strdup(bytes.constData()));
    QVERIFY(s);
    QCOMPARE(QByteArray(s.get()), bytes);
    QCOMPARE(s.Text(), text);
    QCOMPARE(s.FileName(), fileName);
  }

  void nullString() {
    const TGString none(nullptr);
    QVERIFY(!none);
    QCOMPARE(none.Text(), QString());
    QCOMPARE(none.FileName(), QString());
  }

  void stringOwnership() {
    TGString a(g_strdup("first"));
    const gchar* raw = a.get();
    TGString b(std::move(a));
    QVERIFY(!a);
    QCOMPARE(b.get(), raw);
    gchar* taken = b.release();
    QVERIFY(!b);
    QCOMPARE(taken, raw);
    b.reset(taken);  // adopted again, freed by b
    QCOMPARE(b.Text(), QStringLiteral("first"));
    // out() frees what was held and lets GLib fill the holder.
    GFile* file = g_file_new_for_path("/tmp/x y");
    *b.out() = g_file_get_uri(file);
    g_object_unref(file);
    QCOMPARE(b.Text(), QStringLiteral("file:///tmp/x%20y"));
  }

  void errorFromRealFailure() {
    TGError error;
    QVERIFY(!error);
    QCOMPARE(error.Message(), QString());
    QVERIFY(!queryMissing(error.out()));
    QVERIFY(error);
    QVERIFY(error.Matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND));
    QVERIFY(!error.Matches(G_IO_ERROR, G_IO_ERROR_PERMISSION_DENIED));
    QVERIFY(error.Message().contains(QStringLiteral("/nonexistent/dizad/missing")));
    error.reset();
    QVERIFY(!error);
  }

  // One holder serves calls in a row: each out() frees the error before, so
  // GLib never sees an error written over another.
  void errorHolderServesSeveralCalls() {
    {
      // What the holder prevents: GLib warns about a second error written
      // into an unfreed one.
      TGLibWarnings unsound;
      GError* raw = nullptr;
      queryMissing(&raw);
      queryMissing(&raw);
      g_clear_error(&raw);
      QVERIFY(!unsound.Lines.isEmpty());
    }
    TGLibWarnings warnings;
    TGError error;
    QVERIFY(!queryMissing(error.out()));
    QVERIFY(!queryMissing(error.out()));
    QVERIFY(error.Matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND));
    QCOMPARE(warnings.Lines, QStringList());

    TGError moved(std::move(error));
    QVERIFY(!error);
    QVERIFY(moved.Matches(G_IO_ERROR, G_IO_ERROR_NOT_FOUND));
    TGError target;
    QVERIFY(!queryMissing(target.out()));
    target = std::move(moved);  // the error target had is freed
    QVERIFY(!moved);
    QVERIFY(target);
  }
};

DIZAD_TEST(TestGLibHolders)
#include "tst_glibholders.moc"
