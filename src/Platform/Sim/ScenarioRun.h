#pragma once

// The state of one scenario while it runs: the desktop it drives, what its aliases name, the
// failed checks so far, per-extension state and where the report goes. Commands' actions get it;
// single thread.

#include <any>
#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

class ScenarioRun {
 public:
  ScenarioRun(SimDesktop& desktop, std::ostream& report) : desktop_(desktop), report_(report) {}
  ScenarioRun(const ScenarioRun&) = delete;
  ScenarioRun& operator=(const ScenarioRun&) = delete;
  ~ScenarioRun();

  SimDesktop& desktop() { return desktop_; }
  std::ostream& report() { return report_; }

  // What an alias names: a pid for an app, a client id for a client.
  void bind(const std::string& alias, std::int64_t value) { aliases_[alias] = value; }
  std::int64_t operator[](const std::string& alias) const { return aliases_.at(alias); }

  // A failed check of the running command; `seen` says what was found instead.
  void fail(const std::string& seen);
  int failures() const { return failures_; }

  // Where the running command stands, for reports.
  void at(std::string file, int line, std::string command) {
    file_ = std::move(file);
    line_ = line;
    command_ = std::move(command);
  }

  // State an extension keeps for the run, made on first use; destroyed with the run, before
  // the desktop, in the reverse order of first use.
  template <class State>
  State& state() {
    const std::type_index key(typeid(State));
    if (const auto found = states_.find(key); found != states_.end()) {
      return *static_cast<State*>(found->second.get());
    }
    auto made = std::make_shared<State>();
    State& result = *made;
    states_.emplace(key, made);
    order_.push_back(std::move(made));
    return result;
  }

 private:
  SimDesktop& desktop_;
  std::ostream& report_;
  std::map<std::string, std::int64_t> aliases_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<std::shared_ptr<void>> order_;
  int failures_ = 0;
  std::string file_;
  int line_ = 0;
  std::string command_;
};

}  // namespace palewick
