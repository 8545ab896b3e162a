#pragma once

// What the process knows about itself and its machine: environment variables, its id, the
// user's home folder and when the system booted. Main thread.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Date.h"

namespace palewick {

class Environment {
 public:
  virtual ~Environment() = default;

  // The variable's value; absent when it is not set (an empty value is returned as it is).
  virtual std::optional<std::string> variable(std::string_view name) const = 0;

  virtual int processId() const = 0;

  // HOME when set and not empty, else the user database's entry; absent when neither has one.
  virtual std::optional<std::filesystem::path> homeFolder() const = 0;

  // When the system last booted; absent when the system does not say.
  virtual std::optional<Date> bootTime() const = 0;

  // Seconds since the system booted, from a clock that does not jump with the wall clock.
  virtual double secondsSinceBoot() const = 0;
};

class SystemEnvironment final : public Environment {
 public:
  std::optional<std::string> variable(std::string_view name) const override;
  int processId() const override;
  std::optional<std::filesystem::path> homeFolder() const override;
  std::optional<Date> bootTime() const override;
  double secondsSinceBoot() const override;
};

}  // namespace palewick
