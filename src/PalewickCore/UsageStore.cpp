#include "PalewickCore/UsageStore.h"

#include <array>
#include <utility>

#include "Platform/Json.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

constexpr std::array<json::Word<UsageHistory::StopReason>, 2> stopReasons{{
    {"userQuit", UsageHistory::StopReason::userQuit},
    {"shutdown", UsageHistory::StopReason::shutdown},
}};

json::Value encodeTotals(const UsageHistory::Totals& totals) {
  json::Value object = json::Value::object();
  if (totals.seconds != 0) object["seconds"] = totals.seconds;
  if (totals.graySeconds != 0) object["graySeconds"] = totals.graySeconds;
  if (totals.visits != 0) object["visits"] = totals.visits;
  if (totals.grayLeft != 0) object["grayLeft"] = totals.grayLeft;
  if (totals.grayStayed != 0) object["grayStayed"] = totals.grayStayed;
  return object;
}

json::Value encodeDay(const UsageHistory::Day& day) {
  json::Value object = json::Value::object();
  json::Value sites = json::Value::object();
  for (const auto& [ruleKey, totals] : day.sites) {
    if (!totals.isZero()) sites[ruleKey] = encodeTotals(totals);
  }
  if (!sites.empty()) object["sites"] = std::move(sites);
  if (day.unobservedSeconds != 0) object["unobservedSeconds"] = day.unobservedSeconds;
  return object;
}

json::Value encodeRun(const UsageHistory::Run& run) {
  json::Value object = json::Value::object();
  object["lastAlive"] = run.lastAlive.secondsSinceReferenceDate();
  if (run.stop) {
    object["stop"] = json::Value{
        {"time", run.stop->time.secondsSinceReferenceDate()},
        {"reason", std::string(json::wordText(run.stop->reason, stopReasons))},
    };
  }
  return object;
}

UsageHistory::Totals decodeTotals(const json::Value& value, std::string_view ruleKey) {
  json::asObject(value, ruleKey);
  UsageHistory::Totals totals;
  totals.seconds = json::optionalNumber(value, "seconds").value_or(0);
  totals.graySeconds = json::optionalNumber(value, "graySeconds").value_or(0);
  totals.visits = json::optionalInteger(value, "visits").value_or(0);
  totals.grayLeft = json::optionalInteger(value, "grayLeft").value_or(0);
  totals.grayStayed = json::optionalInteger(value, "grayStayed").value_or(0);
  return totals;
}

UsageHistory::Day decodeDay(const json::Value& value, std::string_view dayKey) {
  json::asObject(value, dayKey);
  UsageHistory::Day day;
  if (const json::Value* sites = json::optionalObject(value, "sites")) {
    day.sites.reserve(sites->size());
    for (const auto& [ruleKey, totals] : sites->items()) {
      day.sites.emplace(ruleKey, decodeTotals(totals, ruleKey));
    }
  }
  day.unobservedSeconds = json::optionalNumber(value, "unobservedSeconds").value_or(0);
  return day;
}

UsageHistory::Run decodeRun(const json::Value& value) {
  UsageHistory::Run run;
  run.lastAlive = Date(json::requiredNumber(value, "lastAlive"));
  if (const json::Value* stop = json::optionalObject(value, "stop")) {
    run.stop =
        UsageHistory::Stop{Date(json::requiredNumber(*stop, "time")),
                           json::asWord(json::required(*stop, "reason"), stopReasons, "reason")};
  }
  return run;
}

}  // namespace

UsageStore::UsageStore(fs::path directory, FileSystem& fileSystem)
    : directory_(std::move(directory)), fileSystem_(&fileSystem) {}

fs::path UsageStore::fileURL() const { return directory_ / "history.json"; }

fs::path UsageStore::brokenFileURL() const { return directory_ / "history.json.broken"; }

std::string UsageStore::encode(const UsageHistory& history) {
  json::Value top = json::Value::object();
  top["schemaVersion"] = history.schemaVersion;
  if (history.began) top["began"] = history.began->secondsSinceReferenceDate();
  if (history.lastRun) top["lastRun"] = encodeRun(*history.lastRun);
  json::Value days = json::Value::object();
  for (const auto& [dayKey, day] : history.days) days[dayKey] = encodeDay(day);
  top["days"] = std::move(days);
  return json::write(top);
}

UsageHistory UsageStore::decode(std::string_view bytes) {
  return decodeDocument(json::parse(bytes));
}

UsageHistory UsageStore::decodeDocument(const json::Value& top) {
  json::asObject(top, "history");
  UsageHistory history;
  history.schemaVersion = json::requiredInteger(top, "schemaVersion");
  if (const auto began = json::optionalNumber(top, "began")) history.began = Date(*began);
  if (const json::Value* lastRun = json::optionalObject(top, "lastRun")) {
    history.lastRun = decodeRun(*lastRun);
  }
  const json::Value& days = json::requiredObject(top, "days");
  history.days.reserve(days.size());
  for (const auto& [dayKey, day] : days.items())
    history.days.emplace(dayKey, decodeDay(day, dayKey));
  return history;
}

std::optional<std::int64_t> UsageStore::schemaVersion(const json::Value& document) {
  try {
    return json::requiredInteger(json::asObject(document, "history"), "schemaVersion");
  } catch (const json::JsonError&) {
    return std::nullopt;
  }
}

UsageStore::Loaded UsageStore::load() const {
  const fs::path file = fileURL();
  if (!fileSystem_->exists(file)) return {};
  const std::string bytes = fileSystem_->readFile(file);
  // Parsed once: the version probe and the decoding both read the same document.
  std::optional<json::Value> document;
  try {
    document = json::parse(bytes);
  } catch (const json::JsonError&) {
    // No JSON: set aside below.
  }
  if (document) {
    if (const auto version = schemaVersion(*document);
        version && *version > UsageHistory::currentSchemaVersion) {
      throw UsageStoreError::newerSchema(*version);
    }
    try {
      UsageHistory history = decodeDocument(*document);
      if (history.schemaVersion == UsageHistory::currentSchemaVersion) return {std::move(history)};
    } catch (const json::JsonError&) {
      // Not the history's form: set aside below.
    }
  }
  const fs::path broken = brokenFileURL();
  if (fileSystem_->exists(broken)) fileSystem_->removeFile(broken);
  fileSystem_->moveFile(file, broken);
  return {UsageHistory(), true};
}

void UsageStore::save(const UsageHistory& history) const {
  fileSystem_->createFolder(directory_);
  const std::string bytes = encode(history);
  fileSystem_->writeFileAtomically(fileURL(), bytes);
}

void UsageStore::clear() const {
  for (const fs::path& file : {fileURL(), brokenFileURL()}) {
    if (fileSystem_->exists(file)) fileSystem_->removeFile(file);
  }
}

}  // namespace palewick
