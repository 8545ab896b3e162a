#include "Platform/Sim/SimAppBundles.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <memory>

#include <nlohmann/json.hpp>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

namespace fs = std::filesystem;

namespace {

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

plist_t node(const plist::Value& value);

plist_t dictionaryNode(const plist::Dictionary& dictionary) {
  plist_t result = plist_new_dict();
  for (const auto& [key, value] : dictionary) plist_dict_set_item(result, key.c_str(), node(value));
  return result;
}

plist_t node(const plist::Value& value) {
  struct Make {
    plist_t operator()(const std::string& text) const { return plist_new_string(text.c_str()); }
    plist_t operator()(bool truth) const { return plist_new_bool(truth ? 1 : 0); }
    plist_t operator()(std::int64_t number) const {
      return plist_new_uint(static_cast<std::uint64_t>(number));
    }
    plist_t operator()(double number) const { return plist_new_real(number); }
    plist_t operator()(const Date& date) const {
      const double seconds = date.secondsSinceReferenceDate();
      const double whole = std::floor(seconds);
      return plist_new_date(static_cast<std::int32_t>(whole),
                            static_cast<std::int32_t>((seconds - whole) * 1e6));
    }
    plist_t operator()(const plist::Data& data) const {
      return plist_new_data(data.bytes.data(), data.bytes.size());
    }
    plist_t operator()(const plist::Uid& uid) const { return plist_new_uint(uid.value); }
    plist_t operator()(const plist::Array& array) const {
      plist_t result = plist_new_array();
      for (const auto& item : array) plist_array_append_item(result, node(item));
      return result;
    }
    plist_t operator()(const plist::Dictionary& dictionary) const {
      return dictionaryNode(dictionary);
    }
  };
  return std::visit(Make{}, value.content);
}

std::string document(const plist::Dictionary& dictionary, bool binary) {
  const Node root(dictionaryNode(dictionary));
  char* bytes = nullptr;
  std::uint32_t length = 0;
  if (binary) {
    plist_to_bin(root.get(), &bytes, &length);
  } else {
    plist_to_xml(root.get(), &bytes, &length);
  }
  std::string result(bytes == nullptr ? "" : std::string(bytes, length));
  std::free(bytes);
  return result;
}

}  // namespace

AppBundle AppBundle::plain(const std::string& bundleIdentifier, const std::string& name,
                           fs::path location) {
  AppBundle bundle;
  bundle.location = std::move(location);
  bundle.info["CFBundleIdentifier"] = plist::Value{bundleIdentifier};
  bundle.info["CFBundleName"] = plist::Value{name};
  return bundle;
}

AppBundle AppBundle::webApp(const std::string& bundleIdentifier, const std::string& name,
                            fs::path location, const std::string& start, Via via) {
  AppBundle bundle = plain(bundleIdentifier, name, std::move(location));
  switch (via) {
    case Via::plist:
      bundle.info["StartURL"] = plist::Value{start};
      break;
    case Via::crapp:
      bundle.info["CrAppModeShortcutURL"] = plist::Value{start};
      break;
    case Via::manifest: {
      nlohmann::json manifest = {{"name", name}, {"start_url", start}};
      bundle.resources.emplace_back("manifest.json", manifest.dump());
      break;
    }
  }
  return bundle;
}

std::string xmlPropertyList(const plist::Dictionary& dictionary) {
  return document(dictionary, false);
}

std::string binaryPropertyList(const plist::Dictionary& dictionary) {
  return document(dictionary, true);
}

void writeBundle(FileSystem& files, const AppBundle& bundle) {
  const fs::path contents = bundle.location / "Contents";
  files.createFolder(contents);
  const fs::path info = contents / "Info.plist";
  switch (bundle.format) {
    case AppBundle::InfoFormat::xml:
      files.writeFileAtomically(info, xmlPropertyList(bundle.info));
      break;
    case AppBundle::InfoFormat::binary:
      files.writeFileAtomically(info, binaryPropertyList(bundle.info));
      break;
    case AppBundle::InfoFormat::unreadable:
      files.writeFileAtomically(info, "not a property list");
      break;
    case AppBundle::InfoFormat::none:
      if (files.exists(info)) files.removeFile(info);
      break;
  }
  const fs::path resources = contents / "Resources";
  if (bundle.resourcesUnlistable) {
    files.writeFileAtomically(resources, "");
    return;
  }
  if (bundle.resources.empty()) return;
  files.createFolder(resources);
  for (const auto& [name, bytes] : bundle.resources)
    files.writeFileAtomically(resources / name, bytes);
}

void installBundle(SimDesktop& desktop, const AppBundle& bundle) {
  writeBundle(desktop.files(), bundle);
  const auto text = [&](const char* key) {
    const auto found = bundle.info.find(key);
    const std::string* value = found == bundle.info.end() ? nullptr : found->second.string();
    return value ? *value : std::string();
  };
  desktop.install(text("CFBundleIdentifier"), text("CFBundleName"), bundle.location);
}

}  // namespace palewick
