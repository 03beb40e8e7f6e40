#include "toolkit/startwarmup.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>
#include <QBuffer>
#include <QByteArray>
#include <QFontDatabase>
#include <QImageReader>

namespace dizad::toolkit {

TStartWarmUp::TStartWarmUp() {
  swThread = std::thread([this] { Run(); });
}

TStartWarmUp::~TStartWarmUp() {
  {
    const std::lock_guard<std::mutex> hold(swLock);
    if (swState == TState::Waiting) swState = TState::Stop;
  }
  swChanged.notify_one();
  swThread.join();
}

void TStartWarmUp::ApplicationMade() {
  {
    const std::lock_guard<std::mutex> hold(swLock);
    if (swState == TState::Waiting) swState = TState::Go;
  }
  swChanged.notify_one();
}

void TStartWarmUp::Run() {
  pthread_setname_np(pthread_self(), "dizad-warmup");
  // The configuration Qt's database reads later: once loaded it is the
  // process's current one, and FcInit there returns at once.
  FcInit();
  {
    std::unique_lock<std::mutex> hold(swLock);
    swChanged.wait(hold, [this] { return swState != TState::Waiting; });
    if (swState == TState::Stop) return;
  }
  QFontDatabase::families();
  // Reading one tiny picture loads the reader plugin and its library.
  QByteArray picture("<svg xmlns='http://www.w3.org/2000/svg' width='1' height='1'/>");
  QBuffer device(&picture);
  QImageReader reader(&device, "svg");
  (void)reader.read();
}

}  // namespace dizad::toolkit
