#include "Platform/Sim/SimEnvironment.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>

namespace palewick {
namespace {

// The contract every environment keeps, run against the process's own and a simulated client's.
struct Implementation {
  const char* name;
  // Sets (or with null unsets) a variable, then gives the environment.
  std::function<const Environment&(const char* name, const char* value)> make;
  friend void PrintTo(const Implementation& implementation, std::ostream* out) {
    *out << implementation.name;
  }
};

// Saves HOME and puts it back, as the process's environment is changed.
class SavedHome {
 public:
  SavedHome() {
    if (const char* home = ::getenv("HOME")) saved_ = home;
  }
  ~SavedHome() { saved_ ? ::setenv("HOME", saved_->c_str(), 1) : ::unsetenv("HOME"); }

 private:
  std::optional<std::string> saved_;
};

class EnvironmentContractTest : public ::testing::TestWithParam<Implementation> {
  SavedHome home_;
};

TEST_P(EnvironmentContractTest, VariablesAndHomeFolder) {
  EXPECT_EQ(GetParam().make("PALEWICK_CONTRACT", "").variable("PALEWICK_CONTRACT"), "");
  EXPECT_EQ(GetParam().make("PALEWICK_CONTRACT", nullptr).variable("PALEWICK_CONTRACT"),
            std::nullopt);
  EXPECT_EQ(GetParam().make("HOME", "/Users/someone").homeFolder(), "/Users/someone");
  const auto fallback = GetParam().make("HOME", "").homeFolder();  // the user database's entry
  ASSERT_TRUE(fallback.has_value());
  EXPECT_FALSE(fallback->empty());
  EXPECT_GE(GetParam().make("HOME", nullptr).secondsSinceBoot(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Implementations, EnvironmentContractTest,
    ::testing::Values(Implementation{"system",
                                     [](const char* name, const char* value) -> const Environment& {
                                       static SystemEnvironment system;
                                       value ? ::setenv(name, value, 1) : ::unsetenv(name);
                                       return system;
                                     }},
                      Implementation{"simulated",
                                     [](const char* name, const char* value) -> const Environment& {
                                       static SimClocks clocks;
                                       static SimEnvironment environment(clocks, 501, {});
                                       value ? environment.set(name, value)
                                             : environment.unset(name);
                                       return environment;
                                     }}),
    [](const auto& parameter) { return std::string(parameter.param.name); });

}  // namespace
}  // namespace palewick
