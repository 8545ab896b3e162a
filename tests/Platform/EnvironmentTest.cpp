#include "Platform/Environment.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "Platform/Clock.h"
#include "Platform/Log.h"

namespace palewick {
namespace {

TEST(EnvironmentTest, SystemEnvironmentReadsTheProcessAndMachine) {
  ::setenv("PALEWICK_TEST_VARIABLE", "", 1);
  const SystemEnvironment environment;
  EXPECT_EQ(environment.variable("PALEWICK_TEST_VARIABLE"), "");  // set but empty is not absent
  ::unsetenv("PALEWICK_TEST_VARIABLE");
  EXPECT_EQ(environment.variable("PALEWICK_TEST_VARIABLE"), std::nullopt);
  EXPECT_EQ(environment.processId(), ::getpid());

  const Date now = SystemClock().now();
  const auto boot = environment.bootTime();
  ASSERT_TRUE(boot);
  EXPECT_LT(*boot, now);
  EXPECT_GT(environment.secondsSinceBoot(), 0);
  // Both say how long the machine has run, to within the boot time's whole seconds.
  EXPECT_NEAR(now - *boot, environment.secondsSinceBoot(), 5.0);
}

TEST(EnvironmentTest, HomeFolderPrefersHomeAndFallsBackToTheUserDatabase) {
  const char* saved = std::getenv("HOME");
  const std::string home = saved != nullptr ? saved : "";
  ::setenv("HOME", "/tmp/somewhere", 1);
  EXPECT_EQ(SystemEnvironment().homeFolder(), std::filesystem::path("/tmp/somewhere"));
  ::setenv("HOME", "", 1);
  const auto fallback = SystemEnvironment().homeFolder();
  if (saved != nullptr) {
    ::setenv("HOME", home.c_str(), 1);
  } else {
    ::unsetenv("HOME");
  }
  ASSERT_TRUE(fallback);
  EXPECT_FALSE(fallback->empty());
}

TEST(LogTest, EachLineIsOneWriteEndingInANewline) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int savedError = ::dup(STDERR_FILENO);
  ::dup2(pipeEnds[1], STDERR_FILENO);
  StandardErrorLog log;
  log.line("12:00:00 Reading \xE2\x80\xA6 done");
  log.line("");
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  ::close(pipeEnds[1]);
  char buffer[256];
  const ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
  ::close(pipeEnds[0]);
  ASSERT_GT(count, 0);
  EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(count)),
            "12:00:00 Reading \xE2\x80\xA6 done\n\n");
}

}  // namespace
}  // namespace palewick
