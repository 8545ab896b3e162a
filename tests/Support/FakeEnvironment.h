#pragma once

// An environment a test fills in: variables, process id, home folder and boot time.

#include <map>

#include "Platform/Environment.h"

namespace palewick {

class FakeEnvironment final : public Environment {
 public:
  std::optional<std::string> variable(std::string_view name) const override;
  int processId() const override { return processId_; }
  std::optional<std::filesystem::path> homeFolder() const override { return home_; }
  std::optional<Date> bootTime() const override { return bootTime_; }
  double secondsSinceBoot() const override { return secondsSinceBoot_; }

  void set(std::string name, std::string value) { variables_[std::move(name)] = std::move(value); }
  void unset(const std::string& name) { variables_.erase(name); }
  void setProcessId(int id) { processId_ = id; }
  void setHomeFolder(std::optional<std::filesystem::path> home) { home_ = std::move(home); }
  void setBootTime(std::optional<Date> time) { bootTime_ = time; }
  void setSecondsSinceBoot(double seconds) { secondsSinceBoot_ = seconds; }

 private:
  std::map<std::string, std::string, std::less<>> variables_;
  int processId_ = 4242;
  std::optional<std::filesystem::path> home_;
  std::optional<Date> bootTime_;
  double secondsSinceBoot_ = 0;
};

}  // namespace palewick
