#pragma once

// One client's view of its process and machine on the simulated desktop: its own variables and
// pid, the world's boot time, and uptime from the awake clock, so it stops while the system
// sleeps. Main thread.
//
// Simulator's choice: without HOME the user database gives "/Users/user".

#include <map>
#include <string>

#include "Platform/Environment.h"
#include "Platform/Sim/SimClocks.h"

namespace palewick {

class SimEnvironment final : public Environment {
 public:
  SimEnvironment(const SimClocks& clocks, int processId,
                 std::map<std::string, std::string, std::less<>> variables)
      : clocks_(clocks), processId_(processId), variables_(std::move(variables)) {}

  std::optional<std::string> variable(std::string_view name) const override;
  int processId() const override { return processId_; }
  std::optional<std::filesystem::path> homeFolder() const override;
  std::optional<Date> bootTime() const override { return clocks_.bootTime(); }
  double secondsSinceBoot() const override { return clocks_.uptime(); }

  void set(std::string name, std::string value) { variables_[std::move(name)] = std::move(value); }
  void unset(std::string_view name);

 private:
  const SimClocks& clocks_;
  int processId_;
  std::map<std::string, std::string, std::less<>> variables_;
};

}  // namespace palewick
