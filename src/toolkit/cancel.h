#pragma once
// Cancelling blocking GIO calls. A thread that runs a piece of work (a task
// run, a worker) installs its TCancel for the time of the work with a
// TCancelScope; the shell passes CurrentCancellable() to every GIO call that
// may wait on a device or a network; any thread may Cancel. A call waiting on
// a slow or hung backend (a share that went away, a phone that stopped
// answering) then returns at once with "Operation was cancelled", so closing
// its folder never waits for GIO to give up.
//
// TCancel: any thread. TCancelScope and CurrentCancellable: the calling
// thread only.

#include "toolkit/gobjectptr.h"

#include <gio/gio.h>

namespace dizad::toolkit {

class TCancel {
 public:
  TCancel();
  TCancel(const TCancel&) = delete;
  TCancel& operator=(const TCancel&) = delete;

  void Cancel();
  bool Cancelled() const;
  // Makes it usable again for the next piece of work; call it only while no
  // call uses it (between two runs of the thread that installed it).
  void Reset();
  GCancellable* Get() const { return FCancellable.get(); }

 private:
  const TGObjectPtr<GCancellable> FCancellable;
};

// Installs a cancel as the calling thread's current one while it lives; the
// one installed before comes back afterwards.
class TCancelScope {
 public:
  explicit TCancelScope(const TCancel& Cancel);
  ~TCancelScope();
  TCancelScope(const TCancelScope&) = delete;
  TCancelScope& operator=(const TCancelScope&) = delete;

 private:
  GCancellable* FPrevious;
};

// The calling thread's current cancellable for GIO calls, or nullptr (the
// GUI thread and threads that installed none).
GCancellable* CurrentCancellable();

}  // namespace dizad::toolkit
