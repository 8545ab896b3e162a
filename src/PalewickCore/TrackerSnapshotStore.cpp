#include "PalewickCore/TrackerSnapshotStore.h"

#include <cmath>
#include <exception>
#include <utility>

#include "Platform/Json.h"

namespace palewick {

namespace {

// Dates and seconds must be finite: a number too large for a double is no usable count, and a
// tracker holding one could never save again.
double finiteNumber(const json::Value& value, std::string_view what) {
  const double number = json::asNumber(value, what);
  if (!std::isfinite(number)) throw json::JsonError("\"" + std::string(what) + "\" is not finite");
  return number;
}

double requiredFinite(const json::Value& object, std::string_view key) {
  return finiteNumber(json::required(object, key), key);
}

json::Value encodeCounts(const TrackerSnapshot::SiteCounts& counts) {
  json::Value opens = json::Value::array();
  for (const Date open : counts.opens) opens.push_back(open.secondsSinceReferenceDate());
  json::Value onScreen = json::Value::array();
  for (const DateInterval& interval : counts.onScreen) {
    onScreen.push_back(json::Value{{"start", interval.start.secondsSinceReferenceDate()},
                                   {"duration", interval.duration()}});
  }
  json::Value object = json::Value::object();
  object["opens"] = std::move(opens);
  object["onScreen"] = std::move(onScreen);
  object["sessionOpens"] = counts.sessionOpens;
  object["sessionSeconds"] = counts.sessionSeconds;
  return object;
}

TrackerSnapshot::SiteCounts decodeCounts(const json::Value& value, std::string_view key) {
  json::asObject(value, key);
  TrackerSnapshot::SiteCounts counts;
  for (const json::Value& open : json::requiredArray(value, "opens")) {
    counts.opens.emplace_back(finiteNumber(open, "opens"));
  }
  for (const json::Value& interval : json::requiredArray(value, "onScreen")) {
    json::asObject(interval, "onScreen");
    const Date start(requiredFinite(interval, "start"));
    const Date end = start + requiredFinite(interval, "duration");
    // A start and a duration near the largest doubles can add up to no finite end. Such an
    // interval is no on-screen time anyone spent, and a tracker holding it could never save
    // again: it is passed over, as a restore passes over one of negative duration.
    const DateInterval kept{start, end};
    if (!std::isfinite(kept.duration())) continue;
    counts.onScreen.push_back(kept);
  }
  counts.sessionOpens = json::requiredInteger(value, "sessionOpens");
  counts.sessionSeconds = requiredFinite(value, "sessionSeconds");
  return counts;
}

}  // namespace

TrackerSnapshotStore::TrackerSnapshotStore(std::filesystem::path directory, FileSystem& fileSystem)
    : directory_(std::move(directory)), fileSystem_(&fileSystem) {}

std::filesystem::path TrackerSnapshotStore::fileURL() const { return directory_ / "running.json"; }

std::string TrackerSnapshotStore::encode(const TrackerSnapshot& snapshot) {
  json::Value sites = json::Value::object();
  for (const auto& [key, counts] : snapshot.sites) sites[key] = encodeCounts(counts);
  json::Value document = json::Value::object();
  document["schemaVersion"] = snapshot.schemaVersion;
  document["savedAt"] = snapshot.savedAt.secondsSinceReferenceDate();
  if (snapshot.sessionStart) {
    document["sessionStart"] = snapshot.sessionStart->secondsSinceReferenceDate();
  }
  document["sites"] = std::move(sites);
  return json::write(document);
}

std::optional<TrackerSnapshot> TrackerSnapshotStore::decode(std::string_view bytes) {
  try {
    const json::Value document = json::parse(bytes);
    json::asObject(document, "document");
    TrackerSnapshot snapshot;
    snapshot.schemaVersion = json::requiredInteger(document, "schemaVersion");
    snapshot.savedAt = Date(requiredFinite(document, "savedAt"));
    if (const json::Value* start = json::member(document, "sessionStart")) {
      snapshot.sessionStart = Date(finiteNumber(*start, "sessionStart"));
    }
    for (const auto& [key, value] : json::requiredObject(document, "sites").items()) {
      snapshot.sites.insert_or_assign(key, decodeCounts(value, key));
    }
    if (snapshot.schemaVersion != TrackerSnapshot::currentSchemaVersion) return std::nullopt;
    return snapshot;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

void TrackerSnapshotStore::save(const TrackerSnapshot& snapshot) const {
  fileSystem_->createFolder(directory_);
  const std::string bytes = encode(snapshot);
  fileSystem_->writeFileAtomically(fileURL(), bytes);
}

std::optional<TrackerSnapshot> TrackerSnapshotStore::load() const {
  try {
    return decode(fileSystem_->readFile(fileURL()));
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace palewick
