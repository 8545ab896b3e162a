#include "Platform/UserDefaults.h"

#include <plist/plist.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <memory>

#include "Platform/Environment.h"
#include "Platform/FileSystem.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

bool equalsIgnoringCase(std::string_view text, std::string_view lowerCase) {
  if (text.size() != lowerCase.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != lowerCase[i]) return false;
  }
  return true;
}

std::optional<std::int64_t> wholeNumber(std::string_view text) {
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [next, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || next != end || text.empty()) return std::nullopt;
  return value;
}

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

plist_t toNode(const plist::Value& value);

struct NodeMaker {
  plist_t operator()(const std::string& text) const { return plist_new_string(text.c_str()); }
  plist_t operator()(bool flag) const { return plist_new_bool(flag ? 1 : 0); }
  plist_t operator()(std::int64_t number) const {
    return plist_new_uint(static_cast<std::uint64_t>(number));
  }
  plist_t operator()(double number) const { return plist_new_real(number); }
  plist_t operator()(Date date) const {
    // The file keeps whole seconds from 2001 in 32 bits; a date beyond is kept as the nearest
    // one it holds.
    const double exact = std::isnan(date.secondsSinceReferenceDate())
                             ? 0.0
                             : std::clamp(date.secondsSinceReferenceDate(),
                                          double{std::numeric_limits<std::int32_t>::min()},
                                          double{std::numeric_limits<std::int32_t>::max()});
    const double seconds = std::floor(exact);
    const double micro = std::round((exact - seconds) * 1e6);
    return plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(micro));
  }
  plist_t operator()(const plist::Data& data) const {
    return plist_new_data(data.bytes.data(), data.bytes.size());
  }
  plist_t operator()(const plist::Uid& uid) const { return plist_new_uid(uid.value); }
  plist_t operator()(const plist::Array& array) const {
    plist_t node = plist_new_array();
    for (const plist::Value& item : array) plist_array_append_item(node, toNode(item));
    return node;
  }
  plist_t operator()(const plist::Dictionary& dictionary) const {
    plist_t node = plist_new_dict();
    for (const auto& [key, item] : dictionary) plist_dict_set_item(node, key.c_str(), toNode(item));
    return node;
  }
};

plist_t toNode(const plist::Value& value) { return std::visit(NodeMaker{}, value.content); }

std::string binaryPropertyList(const plist::Dictionary& dictionary) {
  Node root(NodeMaker{}(dictionary));
  char* bytes = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root.get(), &bytes, &length);
  std::string result = bytes == nullptr ? std::string() : std::string(bytes, length);
  plist_to_bin_free(bytes);
  return result;
}

}  // namespace

bool UserDefaults::boolForKey(std::string_view key) const {
  const std::optional<plist::Value> value = object(key);
  if (!value) return false;
  if (const bool* flag = std::get_if<bool>(&value->content)) return *flag;
  if (const std::int64_t* number = std::get_if<std::int64_t>(&value->content)) return *number != 0;
  if (const double* real = std::get_if<double>(&value->content)) return *real != 0.0;
  if (const std::string* text = value->string()) {
    if (equalsIgnoringCase(*text, "yes") || equalsIgnoringCase(*text, "true")) return true;
    const std::optional<std::int64_t> number = wholeNumber(*text);
    return number && *number != 0;
  }
  return false;
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  const std::optional<plist::Value> value = object(key);
  if (!value) return std::nullopt;
  if (const std::string* text = value->string()) return *text;
  if (const std::int64_t* number = std::get_if<std::int64_t>(&value->content)) {
    return std::to_string(*number);
  }
  if (const double* real = std::get_if<double>(&value->content)) {
    std::string text(32, '\0');
    const auto [end, error] = std::to_chars(text.data(), text.data() + text.size(), *real);
    if (error != std::errc()) return std::nullopt;
    text.resize(static_cast<std::size_t>(end - text.data()));
    return text;
  }
  return std::nullopt;
}

FileUserDefaults::FileUserDefaults(fs::path file) : file_(std::move(file)) {
  LocalFileSystem files;
  if (!files.exists(file_)) return;
  try {
    values_ = plist::parseDictionary(files.readFile(file_));
  } catch (const FileError&) {
    // An unreadable file reads as an empty domain; the next change replaces it.
  } catch (const plist::PropertyListError&) {
  }
}

std::optional<fs::path> FileUserDefaults::standardFile(const Environment& environment,
                                                       std::string_view domain) {
  fs::path folder;
  if (auto configuration = environment.variable("XDG_CONFIG_HOME");
      configuration && fs::path(*configuration).is_absolute()) {
    folder = *configuration;
  } else if (auto home = environment.homeFolder()) {
    folder = *home / ".config";
  } else {
    return std::nullopt;
  }
  return folder / "Palewick" / (std::string(domain) + ".plist");
}

std::optional<plist::Value> FileUserDefaults::object(std::string_view key) const {
  const auto found = values_.find(key);
  if (found == values_.end()) return std::nullopt;
  return found->second;
}

void FileUserDefaults::set(std::string_view key, plist::Value value) {
  values_.insert_or_assign(std::string(key), std::move(value));
  save();
}

void FileUserDefaults::remove(std::string_view key) {
  const auto found = values_.find(key);
  if (found == values_.end()) return;
  values_.erase(found);
  save();
}

void FileUserDefaults::save() {
  // The file system makes missing folders owner-only and writes the file owner read-write.
  LocalFileSystem files;
  try {
    files.createFolder(file_.parent_path().empty() ? fs::path(".") : file_.parent_path());
    files.writeFileAtomically(file_, binaryPropertyList(values_));
  } catch (const FileError&) {
    // Kept in memory; the next change writes the whole domain again.
  }
}

}  // namespace palewick
