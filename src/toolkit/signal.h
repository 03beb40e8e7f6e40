#pragma once
// TSignal: an event that several listeners can hear. A lower piece raises it
// with Emit; each higher piece that cares connects a callable and keeps the
// TConnection it gets back: the listener stays connected until that
// connection is dropped (or disconnected), so a listener that goes away
// simply lets its connections go with it.
//
// Safe against change while it is raised: a listener may connect or
// disconnect listeners (itself included) or free the object that owns the
// signal during Emit; listeners disconnected during Emit are not called
// after that, listeners connected during Emit are called from the next Emit
// on. A connection may outlive its signal. Single-threaded: use it on one
// thread (the GUI thread for every event of the program's controls).

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace dizad::toolkit {

namespace detail {
struct TSlotBase {
  bool Connected = true;
};
struct TSignalCore {
  virtual ~TSignalCore() = default;
  virtual void Drop(TSlotBase* Slot) = 0;
};
}  // namespace detail

// A listener's hold on one connection; move-only, disconnects when dropped.
class TConnection {
 public:
  TConnection() = default;
  TConnection(std::weak_ptr<detail::TSignalCore> Core, std::weak_ptr<detail::TSlotBase> Slot)
      : FCore(std::move(Core)), FSlot(std::move(Slot)) {}
  TConnection(TConnection&& Other) noexcept = default;
  TConnection& operator=(TConnection&& Other) noexcept {
    if (this != &Other) {
      Disconnect();
      FCore = std::move(Other.FCore);
      FSlot = std::move(Other.FSlot);
    }
    return *this;
  }
  TConnection(const TConnection&) = delete;
  TConnection& operator=(const TConnection&) = delete;
  ~TConnection() { Disconnect(); }

  void Disconnect() {
    auto slot = FSlot.lock();
    auto core = FCore.lock();
    FSlot.reset();
    FCore.reset();
    if (!slot) return;
    slot->Connected = false;
    if (core) core->Drop(slot.get());
  }
  bool Connected() const {
    auto slot = FSlot.lock();
    return slot && slot->Connected && !FCore.expired();
  }

 private:
  std::weak_ptr<detail::TSignalCore> FCore;
  std::weak_ptr<detail::TSlotBase> FSlot;
};

// The connections of one listener, dropped together.
using TConnections = std::vector<TConnection>;

template <typename... Args>
class TSignal {
 public:
  using TSlot = std::function<void(Args...)>;

  TSignal() : FCore(std::make_shared<TCore>()) {}
  TSignal(const TSignal&) = delete;
  TSignal& operator=(const TSignal&) = delete;

  [[nodiscard]] TConnection Connect(TSlot Slot) {
    auto slot = std::make_shared<TSlotImpl>();
    slot->Call = std::move(Slot);
    FCore->Slots.push_back(slot);
    return TConnection(std::weak_ptr<detail::TSignalCore>(FCore),
                       std::weak_ptr<detail::TSlotBase>(slot));
  }

  // Calls every listener connected now, in the order they connected.
  void Emit(Args... Values) const {
    if (FCore->Slots.empty()) return;
    // A copy, so listeners may change the list; the core is held so that a
    // listener may free the signal's owner.
    const std::shared_ptr<TCore> core = FCore;
    const std::vector<std::shared_ptr<TSlotImpl>> slots = core->Slots;
    for (const auto& slot : slots)
      if (slot->Connected) slot->Call(Values...);
  }

  bool HasListeners() const { return !FCore->Slots.empty(); }
  // Disconnects every listener (their connections then hold nothing).
  void DisconnectAll() {
    for (auto& slot : FCore->Slots) slot->Connected = false;
    FCore->Slots.clear();
  }

 private:
  struct TSlotImpl : detail::TSlotBase {
    TSlot Call;
  };
  struct TCore : detail::TSignalCore {
    std::vector<std::shared_ptr<TSlotImpl>> Slots;
    void Drop(detail::TSlotBase* Slot) override {
      std::erase_if(Slots, [Slot](const auto& s) { return s.get() == Slot; });
    }
  };
  std::shared_ptr<TCore> FCore;
};

}  // namespace dizad::toolkit
