#pragma once

// Observable models for the user interface: a model announces a change before a published value
// is stored, sinks hear the announcement either at once (they still read the old value) or on a
// later pass of the main run loop (they read the new one), and two-way bindings read and write
// one value for a control. Models are reference types owned by their window owner; everything
// here runs on the main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace palewick::ui {

// Posts work to the main queue, to run on a later pass of the main run loop. A window owner
// passes `[&](auto work) { runLoop.afterDelay(0, work); }`.
using MainQueue = std::function<void(std::function<void()>)>;

// Keeps a sink subscribed while it is held; destroying or resetting it removes the sink, also
// when a delivery for it is already on the main queue (that delivery then does nothing).
class Subscription {
 public:
  Subscription() = default;
  explicit Subscription(std::shared_ptr<bool> active) : active_(std::move(active)) {}
  Subscription(Subscription&&) noexcept = default;
  Subscription& operator=(Subscription&& other) noexcept {
    reset();
    active_ = std::move(other.active_);
    return *this;
  }
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  ~Subscription() { reset(); }

  void reset() {
    if (active_) *active_ = false;
    active_.reset();
  }
  bool isActive() const { return active_ && *active_; }

 private:
  std::shared_ptr<bool> active_;
};

// The change signal of one model. `sendChange()` is what every published assignment calls
// before it stores; a model may also call it on its own to have its observers read it again.
class ObservableObject {
 public:
  ObservableObject() = default;
  ObservableObject(const ObservableObject&) = delete;
  ObservableObject& operator=(const ObservableObject&) = delete;
  virtual ~ObservableObject() = default;

  // A sink that runs inside `sendChange()`, before the new value is stored.
  [[nodiscard]] Subscription onWillChange(std::function<void()> sink);
  // A sink delivered on the main run loop: each announcement posts one delivery, which runs
  // after the value has been stored.
  [[nodiscard]] Subscription onChange(MainQueue mainQueue, std::function<void()> sink);

  void sendChange();

  // Announcements so far; lets a test see a change signal without a sink.
  std::int64_t changeCount() const { return changeCount_; }

 private:
  struct Sink {
    std::shared_ptr<bool> active;
    std::shared_ptr<std::function<void()>> work;
    MainQueue mainQueue;  // empty: runs at once
  };
  std::vector<Sink> sinks_;
  std::int64_t changeCount_ = 0;
};

// A two-way binding: reading gives the value, writing hands a new one to whoever owns it.
// Stored bindings read and write a published value; computed ones run their own steps.
template <class T>
class Binding {
 public:
  Binding() = default;
  Binding(std::function<T()> get, std::function<void(T)> set)
      : get_(std::move(get)), set_(std::move(set)) {}

  // A binding that always reads the given value and ignores writes.
  static Binding constant(T value) {
    return Binding([value] { return value; }, [](T) {});
  }

  T get() const { return get_ ? get_() : T{}; }
  void set(T value) const {
    if (set_) set_(std::move(value));
  }
  explicit operator bool() const { return static_cast<bool>(get_); }

 private:
  std::function<T()> get_;
  std::function<void(T)> set_;
};

// A published value of a model: every assignment, of an equal value too, sends the model's
// change signal, then stores, then runs the did-set step (given the old value).
template <class T>
class Published {
 public:
  using DidSet = std::function<void(const T& oldValue)>;

  Published(ObservableObject& owner, T initial, DidSet didSet = {})
      : owner_(owner), value_(std::move(initial)), didSet_(std::move(didSet)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& get() const { return value_; }
  const T& operator*() const { return value_; }
  const T* operator->() const { return &value_; }

  void set(T value) {
    owner_.sendChange();
    T old = std::exchange(value_, std::move(value));
    if (didSet_) didSet_(old);
  }
  Published& operator=(T value) {
    set(std::move(value));
    return *this;
  }

  // A stored binding to this value; the model must outlive it.
  Binding<T> binding() {
    return Binding<T>([this] { return value_; }, [this](T value) { set(std::move(value)); });
  }

 private:
  ObservableObject& owner_;
  T value_;
  DidSet didSet_;
};

}  // namespace palewick::ui
