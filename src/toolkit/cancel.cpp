#include "toolkit/cancel.h"

namespace dizad::toolkit {

namespace {
thread_local GCancellable* tCurrent = nullptr;
}  // namespace

TCancel::TCancel() : FCancellable(g_cancellable_new()) {}

TCancel::~TCancel() {
  g_object_unref(FCancellable);
}

void TCancel::Cancel() {
  g_cancellable_cancel(FCancellable);
}

bool TCancel::Cancelled() const {
  return g_cancellable_is_cancelled(FCancellable);
}

void TCancel::Reset() {
  g_cancellable_reset(FCancellable);
}

TCancelScope::TCancelScope(const TCancel& Cancel) : FPrevious(tCurrent) {
  tCurrent = Cancel.Get();
}

TCancelScope::~TCancelScope() {
  tCurrent = FPrevious;
}

GCancellable* CurrentCancellable() {
  return tCurrent;
}

}  // namespace dizad::toolkit
