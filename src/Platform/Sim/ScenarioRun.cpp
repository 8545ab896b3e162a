#include "Platform/Sim/ScenarioRun.h"

namespace palewick {

ScenarioRun::~ScenarioRun() {
  states_.clear();
  while (!order_.empty()) order_.pop_back();
}

void ScenarioRun::fail(const std::string& seen) {
  ++failures_;
  report_ << file_ << ":" << line_ << ": check failed: " << command_ << "\n  saw " << seen << "\n";
}

}  // namespace palewick
