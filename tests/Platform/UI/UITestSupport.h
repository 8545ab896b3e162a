#pragma once

// A main queue the tests run by hand: work posted waits until `runUntilIdle()`.

#include <functional>
#include <vector>

#include "Platform/UI/Observable.h"

namespace palewick::ui::testing {

class ManualQueue {
 public:
  MainQueue queue() {
    return [this](std::function<void()> work) { pending_.push_back(std::move(work)); };
  }
  size_t pending() const { return pending_.size(); }
  void runUntilIdle() {
    while (!pending_.empty()) {
      auto work = std::move(pending_.front());
      pending_.erase(pending_.begin());
      work();
    }
  }

 private:
  std::vector<std::function<void()>> pending_;
};

}  // namespace palewick::ui::testing
