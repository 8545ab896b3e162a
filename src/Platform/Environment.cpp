#include "Platform/Environment.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

namespace palewick {

std::optional<std::string> SystemEnvironment::variable(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

int SystemEnvironment::processId() const { return static_cast<int>(::getpid()); }

std::optional<std::filesystem::path> SystemEnvironment::homeFolder() const {
  if (auto home = variable("HOME"); home && !home->empty()) return std::filesystem::path(*home);
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &result) != 0 ||
      result == nullptr || result->pw_dir == nullptr || result->pw_dir[0] == '\0') {
    return std::nullopt;
  }
  return std::filesystem::path(result->pw_dir);
}

std::optional<Date> SystemEnvironment::bootTime() const {
  // Linux states the boot time, in whole seconds since 1970, as the "btime" line of /proc/stat.
  std::ifstream stat("/proc/stat");
  std::string key;
  while (stat >> key) {
    if (key == "btime") {
      long long seconds = 0;
      if (stat >> seconds) return Date::fromUnixSeconds(static_cast<double>(seconds));
      return std::nullopt;
    }
    stat.ignore(1 << 20, '\n');
  }
  return std::nullopt;
}

double SystemEnvironment::secondsSinceBoot() const {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace palewick
