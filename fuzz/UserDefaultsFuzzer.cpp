// Any bytes as the user defaults file, loaded by FileUserDefaults: a file that does not read as
// a dictionary loads as an empty domain, one that does loads its values as they are, which the
// typed reads convert or answer false and absent for. A change saves the whole domain, and the
// file then holds, and a second load gives, exactly the values of the first load and the change.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>

#include "Platform/PropertyList.h"
#include "Platform/UserDefaults.h"

namespace palewick {
namespace {

namespace fs = std::filesystem;

// Values equal as the file keeps them: a real that is not a number equals another one.
bool same(const plist::Value& a, const plist::Value& b);

bool same(const plist::Dictionary& a, const plist::Dictionary& b) {
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
    if (i->first != j->first || !same(i->second, j->second)) return false;
  }
  return true;
}

bool sameReal(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same(const plist::Value& a, const plist::Value& b) {
  if (a.content.index() != b.content.index()) return false;
  if (const auto* x = std::get_if<double>(&a.content)) {
    return sameReal(*x, std::get<double>(b.content));
  }
  if (const auto* x = std::get_if<Date>(&a.content)) {
    return sameReal(x->secondsSinceReferenceDate(),
                    std::get<Date>(b.content).secondsSinceReferenceDate());
  }
  if (const auto* x = a.array()) {
    const auto& y = *b.array();
    if (x->size() != y.size()) return false;
    for (std::size_t i = 0; i < x->size(); ++i) {
      if (!same((*x)[i], y[i])) return false;
    }
    return true;
  }
  if (const auto* x = a.dictionary()) return same(*x, *b.dictionary());
  return a == b;
}

// The domain answers every value of `expected` as it is.
bool holds(const UserDefaults& defaults, const plist::Dictionary& expected) {
  for (const auto& [key, value] : expected) {
    const auto found = defaults.object(key);
    if (!found || !same(*found, value)) return false;
  }
  return true;
}

void checkTypedReads(const UserDefaults& defaults, const std::string& key,
                     const plist::Value& value) {
  const bool flag = defaults.boolForKey(key);
  const auto text = defaults.stringForKey(key);
  if (const bool* b = std::get_if<bool>(&value.content)) {
    if (flag != *b || text) std::abort();
  } else if (const auto* n = std::get_if<std::int64_t>(&value.content)) {
    if (flag != (*n != 0) || text != std::to_string(*n)) std::abort();
  } else if (const auto* s = value.string()) {
    if (text != *s) std::abort();
  } else if (const auto* real = std::get_if<double>(&value.content)) {
    if (flag != (*real != 0.0)) std::abort();
  } else {
    if (flag || text) std::abort();
  }
}

std::string fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A folder of its own for one input, in memory where the machine has it; removed when the input
// is done (libFuzzer ends without running exit handlers).
class ScratchFolder {
 public:
  ScratchFolder() {
    const fs::path memory = "/dev/shm";
    const fs::path base = fs::is_directory(memory) ? memory : fs::temp_directory_path();
    std::string name = (base / "palewick-defaults-XXXXXX").string();
    if (::mkdtemp(name.data()) == nullptr) std::abort();
    path = name;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  fs::path path;
};

}  // namespace
}  // namespace palewick

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace palewick;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const ScratchFolder scratch;
  const fs::path file = scratch.path / "Palewick" / "defaults.plist";
  fs::create_directories(file.parent_path());
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  plist::Dictionary expected;
  try {
    expected = plist::parseDictionary(bytes);
  } catch (const plist::PropertyListError&) {
  }

  FileUserDefaults first(file);
  if (!holds(first, expected)) std::abort();
  for (const auto& [key, value] : expected) checkTypedReads(first, key, value);

  // A key the file does not hold: setting it saves the domain, removing it saves it again.
  std::string probe = "probe";
  while (expected.contains(probe)) probe += "+";
  if (first.object(probe)) std::abort();
  first.set(probe, plist::Value{std::string("set")});
  if (first.stringForKey(probe) != "set") std::abort();
  first.remove(probe);
  if (first.object(probe)) std::abort();

  plist::Dictionary written;
  try {
    written = plist::parseDictionary(fileBytes(file));
  } catch (const plist::PropertyListError&) {
    std::abort();  // what was saved must load
  }
  if (!same(written, expected)) std::abort();
  FileUserDefaults second(file);
  if (!holds(second, expected) || second.object(probe)) std::abort();
  return 0;
}
