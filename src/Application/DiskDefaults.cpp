#include "Application/DiskDefaults.h"

#include <string>
#include <system_error>

#include "Platform/Sim/SimMainBundle.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

// The application's own domain, as every copy of it has.
const std::string domain(SimMainBundle::defaultIdentifier);

}  // namespace

std::optional<fs::path> DiskDefaults::folder(const Environment& host) {
  if (const auto value = host.variable(folderVariable); value && !value->empty()) {
    std::error_code error;
    fs::path absolute = fs::absolute(fs::path(*value), error);
    return error ? fs::path(*value) : absolute;
  }
  const auto file = FileUserDefaults::standardFile(host, domain);
  if (!file) return std::nullopt;
  // Without a configuration folder of its own the file lies in the home folder.
  const auto configuration = host.variable("XDG_CONFIG_HOME");
  const bool inHome = !configuration || !fs::path(*configuration).is_absolute();
  std::error_code error;
  if (inHome && !fs::is_directory(*host.homeFolder(), error)) return std::nullopt;
  return file->parent_path();
}

DiskDefaults::DiskDefaults(const Environment& host, SimShellServices& world)
    : world_(world), folder_(folder(host)) {
  if (!folder_) return;
  defaults_.emplace(*folder_ / (domain + ".plist"));
  loginItems_.emplace(*folder_ / loginItemsFileName);
  world_.defaults().keepInFile(domain, &*defaults_);
  world_.keepLoginItemsInFile(&*loginItems_);
}

DiskDefaults::~DiskDefaults() {
  if (!folder_) return;
  world_.keepLoginItemsInFile(nullptr);
  world_.defaults().keepInFile(domain, nullptr);
}

}  // namespace palewick
