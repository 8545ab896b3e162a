#include "Application/DiskPlatform.h"

#include <set>

#include "PalewickCore/RuleStore.h"

namespace palewick {

// The process's variables and home folder, the copy's own variables first; the rest from the
// simulated desktop.
class DiskPlatform::Environment final : public palewick::Environment {
 public:
  Environment(const palewick::Environment& host,
              std::map<std::string, std::string, std::less<>> variables)
      : host_(host), variables_(std::move(variables)) {}

  void attach(const palewick::Environment& simulated) { simulated_ = &simulated; }

  std::optional<std::string> variable(std::string_view name) const override {
    if (const auto found = variables_.find(name); found != variables_.end()) return found->second;
    return host_.variable(name);
  }
  // A home folder that does not exist is none: the data folder is never made by making a home.
  std::optional<std::filesystem::path> homeFolder() const override {
    auto home = host_.homeFolder();
    std::error_code error;
    if (home && !std::filesystem::is_directory(*home, error)) return std::nullopt;
    return home;
  }
  int processId() const override { return simulated_ ? simulated_->processId() : 0; }
  std::optional<Date> bootTime() const override {
    return simulated_ ? simulated_->bootTime() : std::nullopt;
  }
  double secondsSinceBoot() const override {
    return simulated_ ? simulated_->secondsSinceBoot() : 0;
  }

 private:
  const palewick::Environment& host_;
  std::map<std::string, std::string, std::less<>> variables_;
  const palewick::Environment* simulated_ = nullptr;
};

// This machine's locks; the descriptors the copy still holds are closed when it ends.
class DiskPlatform::Locks final : public FileLocks {
 public:
  ~Locks() override {
    for (const int fd : open_) system_.close(fd);
  }
  int createFolder(const std::filesystem::path& folder) override {
    return system_.createFolder(folder);
  }
  int openForLocking(const std::filesystem::path& path, int& error) override {
    const int fd = system_.openForLocking(path, error);
    if (fd >= 0) open_.insert(fd);
    return fd;
  }
  int lockExclusiveNonBlocking(int fd) override { return system_.lockExclusiveNonBlocking(fd); }
  void close(int fd) override {
    open_.erase(fd);
    system_.close(fd);
  }

 private:
  SystemFileLocks system_;
  std::set<int> open_;
};

DiskPlatform::DiskPlatform(const palewick::Environment& host,
                           std::map<std::string, std::string, std::less<>> variables,
                           FileSystem& simulatedFiles)
    : environment_(std::make_unique<Environment>(host, std::move(variables))),
      locks_(std::make_unique<Locks>()) {
  if (auto custom = RuleStore::customDirectory(*environment_)) {
    folders_.push_back(std::move(*custom));
  } else if (const auto support = RuleStore::applicationSupportFolder(*environment_)) {
    folders_.push_back(*support / RuleStore::dataFolderName);
    folders_.push_back(*support / RuleStore::legacyFolderName);
  } else {
    missingHome_ = host.homeFolder();
  }
  files_ = std::make_unique<SplitFileSystem>(disk_, folders_, simulatedFiles);
}

DiskPlatform::~DiskPlatform() = default;

void DiskPlatform::fill(SimClient::Options& options) {
  options.files = files_.get();
  options.fileLocks = locks_.get();
  options.environment = environment_.get();
}

void DiskPlatform::attach(SimClient& client) {
  environment_->attach(client.environment());
  // Said before the application says it has no folder for its data.
  if (missingHome_) {
    client.services().log.line("the home folder " + missingHome_->string() + " does not exist");
  }
}

}  // namespace palewick
