#include "PalewickCore/RuleStore.h"

#include <string>
#include <system_error>
#include <vector>

#include "PalewickCore/RuleError.h"
#include "PalewickCore/RuleSetV1.h"
#include "PalewickCore/RuleStoreError.h"
#include "PalewickCore/RulesJson.h"
#include "Platform/Json.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

// The version a file claims, read before anything else of it.
struct Probe {
  std::int64_t schemaVersion;
};

Probe schemaVersion(const std::string& bytes) {
  try {
    const json::Value document = json::parse(bytes);
    json::asObject(document, "rules");
    return Probe{json::requiredInteger(document, "schemaVersion")};
  } catch (const json::JsonError&) {
    throw RuleStoreError::unreadable();
  }
}

void validateOrUnreadable(const RuleSet& rules) {
  try {
    rules.validate();
  } catch (const RuleError&) {
    throw RuleStoreError::unreadable();
  }
}

}  // namespace

RuleStore::RuleStore(fs::path directory, FileSystem& fileSystem, Log& log)
    : directory_(std::move(directory)), fileSystem_(&fileSystem), log_(&log) {}

fs::path RuleStore::fileURL() const { return directory_ / "rules.json"; }

fs::path RuleStore::backupURL() const { return directory_ / "rules.json.bak"; }

RuleSet RuleStore::loadOrCreate() {
  if (fileSystem_->exists(fileURL())) return load();
  RuleSet rules = RuleSet::fresh();
  save(rules);
  return rules;
}

RuleSet RuleStore::load() {
  std::string bytes;
  try {
    bytes = fileSystem_->readFile(fileURL());
  } catch (const FileError&) {
    throw RuleStoreError::unreadable();
  }
  const std::int64_t version = schemaVersion(bytes).schemaVersion;
  if (version > RuleSet::currentSchemaVersion) throw RuleStoreError::newerSchema(version);
  if (version == RuleSet::currentSchemaVersion) {
    RuleSet rules;
    try {
      rules = RulesJson::decodeRuleSet(json::parse(bytes));
    } catch (const json::JsonError&) {
      throw RuleStoreError::unreadable();
    }
    validateOrUnreadable(rules);
    return rules;
  }
  if (version == 2) return convertVersion2(bytes);
  if (version == 1) return convertVersion1(bytes);
  // Too old to read: set the bytes aside so that nothing of them is lost when fresh rules
  // are written later.
  fileSystem_->writeFileAtomically(backupURL(), bytes);
  throw RuleStoreError::unsupportedSchema(version);
}

RuleSet RuleStore::convertVersion2(const std::string& bytes) {
  RuleSet rules;
  try {
    rules = RulesJson::decodeRuleSet(json::parse(bytes));
  } catch (const json::JsonError&) {
    throw RuleStoreError::unreadable();
  }
  rules.schemaVersion = RuleSet::currentSchemaVersion;
  validateOrUnreadable(rules);
  fileSystem_->writeFileAtomically(backupURL(), bytes);
  save(rules);
  return rules;
}

RuleSet RuleStore::convertVersion1(const std::string& bytes) {
  RuleSetV1::Converted conversion;
  try {
    conversion = RuleSetV1::fromJson(json::parse(bytes)).converted();
  } catch (const json::JsonError&) {
    throw RuleStoreError::unreadable();
  }
  validateOrUnreadable(conversion.rules);
  fileSystem_->writeFileAtomically(backupURL(), bytes);
  save(conversion.rules);
  for (const std::string& note : conversion.notes) log_->line("Converted rules: " + note);
  return conversion.rules;
}

void RuleStore::save(const RuleSet& rules) {
  const RuleSet snapshot = rules.savingSnapshot();
  snapshot.validate();
  fileSystem_->createFolder(directory_);
  // A name that is not UTF-8 cannot be written as JSON: the encoder's error goes to the caller
  // and the old file stays.
  std::string bytes = json::write(RulesJson::encode(snapshot));
  bytes += '\n';
  fileSystem_->writeFileAtomically(fileURL(), bytes);
}

RuleStore RuleStore::applicationSupport(const Environment& environment, FileSystem& fileSystem,
                                        Log& log) {
  if (auto custom = customDirectory(environment)) return RuleStore(*custom, fileSystem, log);
  const auto folder = applicationSupportFolder(environment);
  if (!folder) throw RuleStoreError::noDataFolder();
  return RuleStore(*folder / dataFolderName, fileSystem, log);
}

std::optional<fs::path> RuleStore::customDirectory(const Environment& environment) {
  const auto value = environment.variable(dataFolderVariable);
  if (!value || value->empty()) return std::nullopt;
  std::error_code error;
  fs::path absolute = fs::absolute(fs::path(*value), error);
  if (error) return fs::path(*value);
  return absolute;
}

std::optional<fs::path> RuleStore::applicationSupportFolder(const Environment& environment) {
  // Relative values are to be ignored, as the XDG base directory rules say.
  if (const auto dataHome = environment.variable("XDG_DATA_HOME");
      dataHome && !dataHome->empty() && fs::path(*dataHome).is_absolute()) {
    return fs::path(*dataHome);
  }
  if (const auto home = environment.homeFolder()) return *home / ".local" / "share";
  return std::nullopt;
}

std::optional<fs::path> RuleStore::legacyDirectory(const Environment& environment) {
  const auto folder = applicationSupportFolder(environment);
  if (!folder) return std::nullopt;
  return *folder / legacyFolderName;
}

RuleStore::FolderMove RuleStore::moveLegacyFolder(const fs::path& from, const fs::path& to,
                                                  FileSystem& fileSystem) {
  if (fileSystem.exists(to)) return FolderMove::newFolderExists;
  if (!fileSystem.isFolder(from)) return FolderMove::noOldFolder;
  try {
    fileSystem.moveFile(from, to);
    return FolderMove::moved;
  } catch (...) {
    return FolderMove::failed;
  }
}

}  // namespace palewick
