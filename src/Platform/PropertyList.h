#pragma once

// Reading of property lists, the XML and binary files in which application bundles describe
// themselves (Info.plist), into a plain value tree. Only reading; any thread.

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "Platform/Date.h"

namespace palewick::plist {

struct Value;

using Array = std::vector<Value>;
// Property-list keys are texts; a file whose dictionaries have keys of another type is refused
// when it is read.
using Dictionary = std::map<std::string, Value, std::less<>>;

// The bytes of a data element.
struct Data {
  std::string bytes;
  bool operator==(const Data&) const = default;
};

// An object reference of a keyed archive.
struct Uid {
  std::uint64_t value = 0;
  bool operator==(const Uid&) const = default;
};

// One element. Integers are 64-bit: a file's unsigned integers above the signed range read
// as their two's-complement value. Dates read to the millisecond, within the 32-bit range of
// seconds from 2001 on (1932 to 2069).
struct Value {
  std::variant<std::string, bool, std::int64_t, double, Date, Data, Uid, Array, Dictionary> content;

  const std::string* string() const { return std::get_if<std::string>(&content); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&content); }
  const Array* array() const { return std::get_if<Array>(&content); }

  bool operator==(const Value&) const = default;
};

class PropertyListError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An XML or binary property list (told apart by the binary signature "bplist00"). Throws
// PropertyListError when the bytes are neither; for a key or text that is not UTF-8 or holds a
// NUL character, which no writer would give back as it was read; for a document of more than
// `maxContainers` arrays and dictionaries, as the parser descends recursively and a hostile
// file could otherwise nest deep enough to exhaust the stack; and for one that expands to more than
// `maxValues` values, counting an object of a binary document once for every reference to it,
// as a few hundred bytes of shared references could otherwise stand for more values than
// memory holds.
Value parse(std::string_view bytes);

// `parse` for a document whose top level must be a dictionary.
Dictionary parseDictionary(std::string_view bytes);

inline constexpr std::size_t maxContainers = 4096;
// Far above the few hundred values of an application's Info.plist.
inline constexpr std::size_t maxValues = 262144;

}  // namespace palewick::plist
