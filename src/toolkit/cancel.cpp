/*
 * Each TCancel wraps one GCancellable. TCancelScope keeps a per-thread current cancellable and
 * puts the previous one back when the scope ends, so nested scopes unwind in order.
 */
#include "toolkit/cancel.h"

namespace dizad::toolkit {

namespace {
thread_local GCancellable* tCurrent = nullptr;
}  // namespace

TCancel::TCancel() : FCancellable(TGObjectPtr<GCancellable>::Adopt(g_cancellable_new())) {}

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
