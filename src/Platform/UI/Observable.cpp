#include "Platform/UI/Observable.h"

#include <algorithm>

namespace palewick::ui {

Subscription ObservableObject::onWillChange(std::function<void()> sink) {
  auto active = std::make_shared<bool>(true);
  sinks_.push_back({active, std::make_shared<std::function<void()>>(std::move(sink)), {}});
  return Subscription(active);
}

Subscription ObservableObject::onChange(MainQueue mainQueue, std::function<void()> sink) {
  auto active = std::make_shared<bool>(true);
  sinks_.push_back(
      {active, std::make_shared<std::function<void()>>(std::move(sink)), std::move(mainQueue)});
  return Subscription(active);
}

void ObservableObject::sendChange() {
  ++changeCount_;
  std::erase_if(sinks_, [](const Sink& sink) { return !*sink.active; });
  // A sink may subscribe or unsubscribe others while it runs: walk a copy.
  const std::vector<Sink> sinks = sinks_;
  for (const Sink& sink : sinks) {
    if (!*sink.active) continue;
    if (sink.mainQueue) {
      sink.mainQueue([active = sink.active, work = sink.work] {
        if (*active) (*work)();
      });
    } else {
      (*sink.work)();
    }
  }
}

}  // namespace palewick::ui
