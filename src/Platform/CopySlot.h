#pragma once

// A slot for what a C callback without context must reach (the controller behind the
// window-server callback), one per copy of the application. On the platform a process is one
// copy; the simulated desktop runs several copies in one process and answers, through
// `setCurrentCopySource`, which copy the running code belongs to. Main thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace palewick {

// The copy the running code belongs to: 0 unless a source is set.
std::int64_t currentCopy();
// Replaces the source and returns the one it replaces; empty for none.
std::function<std::int64_t()> setCurrentCopySource(std::function<std::int64_t()> source);

template <class T>
class CopySlot {
 public:
  // Holds `value` (weakly) for the running copy.
  void set(std::weak_ptr<T> value) { values_[currentCopy()] = std::move(value); }
  // The running copy's value, null when none or gone.
  std::shared_ptr<T> get() const {
    const auto found = values_.find(currentCopy());
    return found == values_.end() ? nullptr : found->second.lock();
  }

 private:
  std::map<std::int64_t, std::weak_ptr<T>> values_;
};

}  // namespace palewick
