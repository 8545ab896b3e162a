#include "Platform/Sim/ScenarioRun.h"

#include "Platform/TimestampedLog.h"

namespace palewick {

ScenarioRun::~ScenarioRun() {
  states_.clear();
  while (!order_.empty()) order_.pop_back();
}

void ScenarioRun::fail(const std::string& seen) {
  ++failures_;
  report_ << file_ << ":" << line_ << ": check failed: " << command_ << "\n  saw " << seen << "\n";
}

std::string ScenarioRun::localTime() const {
  auto& clocks = desktop_.clocks();
  std::string time = TimestampedLog::prefix(clocks.now(), clocks.current());
  if (!time.empty() && time.back() == ' ') time.pop_back();
  return time;
}

void ScenarioRun::setCaption(std::string text) {
  caption_ = {localTime().substr(0, 5), std::move(text)};
  if (!caption_.text.empty()) {
    captions_.push_back(caption_);
    pictures() << "\n== " << caption_.line() << "\n";
  }
  if (captionListener_) captionListener_(caption_.line());
}

}  // namespace palewick
