#include "Platform/PropertyList.h"

#include <plist/plist.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/Utf8Text.h"

namespace palewick::plist {
namespace {

constexpr std::string_view binarySignature = "bplist00";

struct NodeDeleter {
  void operator()(plist_t node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct TextDeleter {
  void operator()(char* text) const { std::free(text); }
};

// Big-endian unsigned integer of `width` bytes at `at`; false when it does not fit the bytes.
bool readUnsigned(std::string_view bytes, std::uint64_t at, std::uint64_t width,
                  std::uint64_t& result) {
  if (width == 0 || width > 8 || at > bytes.size() || width > bytes.size() - at) return false;
  result = 0;
  for (std::uint64_t i = 0; i < width; ++i) {
    result = (result << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return true;
}

// Whether the text object at `at` (ASCII or UTF-16) holds a NUL character; absent when its
// length does not fit the bytes. The parser hands such a text out as a key that its own key
// reader then aborts the process on.
std::optional<bool> textHoldsNul(std::string_view bytes, std::uint64_t at) {
  const auto marker = static_cast<unsigned char>(bytes[at]);
  const unsigned unitSize = (marker >> 4) == 0x6 ? 2 : 1;
  std::uint64_t length = marker & 0x0F;
  std::uint64_t start = at + 1;
  if (length == 0x0F) {
    if (start >= bytes.size()) return std::nullopt;
    const auto lengthMarker = static_cast<unsigned char>(bytes[start]);
    const std::uint64_t width = std::uint64_t{1} << (lengthMarker & 0x0F);
    if ((lengthMarker >> 4) != 0x1 || !readUnsigned(bytes, start + 1, width, length)) {
      return std::nullopt;
    }
    start += 1 + width;
  }
  if (start > bytes.size() || length > (bytes.size() - start) / unitSize) return std::nullopt;
  for (std::uint64_t unit = 0; unit < length; ++unit) {
    bool zero = true;
    for (unsigned i = 0; i < unitSize; ++i) zero = zero && bytes[start + unit * unitSize + i] == 0;
    if (zero) return true;
  }
  return false;
}

// Checks a binary document from the marker byte of each object of its offset table before the
// parser sees it. Gives how many arrays, sets and dictionaries (and objects of the markers
// reserved between them) it holds; absent when the trailer, the table or a text does not fit
// the bytes, or a text holds a NUL character.
std::optional<std::size_t> binaryContainers(std::string_view bytes) {
  constexpr std::uint64_t trailerSize = 32;
  const std::uint64_t size = bytes.size();
  if (size < binarySignature.size() + trailerSize) return std::nullopt;
  const std::uint64_t trailer = size - trailerSize;
  const auto offsetWidth = static_cast<unsigned char>(bytes[trailer + 6]);
  std::uint64_t objects = 0;
  std::uint64_t table = 0;
  if (!readUnsigned(bytes, trailer + 8, 8, objects) ||
      !readUnsigned(bytes, trailer + 24, 8, table) || offsetWidth == 0 || offsetWidth > 8 ||
      table > trailer || objects > (trailer - table) / offsetWidth) {
    return std::nullopt;
  }
  std::size_t containers = 0;
  for (std::uint64_t i = 0; i < objects; ++i) {
    std::uint64_t offset = 0;
    if (!readUnsigned(bytes, table + i * offsetWidth, offsetWidth, offset) || offset >= size) {
      return std::nullopt;
    }
    const unsigned kind = static_cast<unsigned char>(bytes[offset]) >> 4;
    if (kind >= 0xA && kind <= 0xD) ++containers;
    if (kind == 0x5 || kind == 0x6) {
      const std::optional<bool> nul = textHoldsNul(bytes, offset);
      if (!nul || *nul) return std::nullopt;
    }
  }
  return containers;
}

// The object references of the object at `offset`: `count` references of `width` bytes from
// `first` on (none for an object that is no array, set or dictionary). False when they do not
// fit before the offset table.
bool referencesOf(std::string_view bytes, std::uint64_t offset, std::uint64_t width,
                  std::uint64_t table, std::uint64_t& first, std::uint64_t& count) {
  const auto marker = static_cast<unsigned char>(bytes[offset]);
  const unsigned kind = marker >> 4;
  count = 0;
  first = offset + 1;
  if (kind != 0xA && kind != 0xC && kind != 0xD) return true;
  count = marker & 0x0F;
  if (count == 0x0F) {
    if (first >= bytes.size()) return false;
    const auto lengthMarker = static_cast<unsigned char>(bytes[first]);
    const std::uint64_t lengthWidth = std::uint64_t{1} << (lengthMarker & 0x0F);
    if ((lengthMarker >> 4) != 0x1 || !readUnsigned(bytes, first + 1, lengthWidth, count)) {
      return false;
    }
    first += 1 + lengthWidth;
  }
  // A dictionary holds its keys' references, then its values'.
  if (kind == 0xD) {
    if (count > std::numeric_limits<std::uint64_t>::max() / 2) return false;
    count *= 2;
  }
  return first <= table && count <= (table - first) / width;
}

// How many values the parser builds from a binary document: every object counted once for each
// path from the top object to it, as the parser makes a copy of an object at each reference.
// Saturates at maxValues + 1. Absent when a reference points outside the document or back into
// an object that holds it.
std::optional<std::uint64_t> binaryExpandedValues(std::string_view bytes) {
  constexpr std::uint64_t trailerSize = 32;
  const std::uint64_t trailer = bytes.size() - trailerSize;
  const auto offsetWidth = static_cast<unsigned char>(bytes[trailer + 6]);
  const auto referenceWidth = static_cast<unsigned char>(bytes[trailer + 7]);
  std::uint64_t objects = 0;
  std::uint64_t top = 0;
  std::uint64_t table = 0;
  readUnsigned(bytes, trailer + 8, 8, objects);
  readUnsigned(bytes, trailer + 16, 8, top);
  readUnsigned(bytes, trailer + 24, 8, table);
  if (referenceWidth == 0 || referenceWidth > 8 || top >= objects) return std::nullopt;
  const auto offsetOf = [&](std::uint64_t object) {
    std::uint64_t offset = 0;
    readUnsigned(bytes, table + object * offsetWidth, offsetWidth, offset);
    return offset;
  };

  constexpr std::uint64_t saturated = maxValues + 1;
  std::vector<std::uint64_t> values(objects, 0);  // 0 until counted
  std::vector<bool> open(objects, false);
  struct Frame {
    std::uint64_t object, first, count, next, values;
  };
  std::vector<Frame> path;
  const auto enter = [&](std::uint64_t object) {
    Frame frame{object, 0, 0, 0, 1};
    if (!referencesOf(bytes, offsetOf(object), referenceWidth, table, frame.first, frame.count)) {
      return false;
    }
    open[object] = true;
    path.push_back(frame);
    return true;
  };
  if (!enter(top)) return std::nullopt;
  while (true) {
    Frame& frame = path.back();
    if (frame.next == frame.count) {
      const std::uint64_t done = std::min(frame.values, saturated);
      values[frame.object] = done;
      open[frame.object] = false;
      path.pop_back();
      if (path.empty()) return done;
      path.back().values = std::min(path.back().values + done, saturated);
      if (path.back().values == saturated) return saturated;
      continue;
    }
    std::uint64_t child = 0;
    readUnsigned(bytes, frame.first + frame.next * referenceWidth, referenceWidth, child);
    ++frame.next;
    if (child >= objects || open[child]) return std::nullopt;
    if (values[child] != 0) {
      frame.values = std::min(frame.values + values[child], saturated);
    } else if (!enter(child)) {
      return std::nullopt;
    }
    if (path.back().values == saturated) return saturated;
  }
}

// Every array or dictionary of an XML document opens with one of these tags, so their count
// bounds its nesting whatever comments or malformed parts it holds.
std::size_t xmlContainers(std::string_view bytes) {
  std::size_t containers = 0;
  for (std::string_view tag : {std::string_view("<array"), std::string_view("<dict")}) {
    for (std::size_t at = bytes.find(tag); at != std::string_view::npos;
         at = bytes.find(tag, at + tag.size())) {
      ++containers;
    }
  }
  return containers;
}

// Every element of an XML document opens with "<" and a letter, so their count bounds the
// values it holds (keys and the plist element included).
std::size_t xmlElements(std::string_view bytes) {
  std::size_t elements = 0;
  for (std::size_t at = bytes.find('<'); at != std::string_view::npos && at + 1 < bytes.size();
       at = bytes.find('<', at + 1)) {
    const char next = bytes[at + 1];
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) ++elements;
  }
  return elements;
}

// A property list's texts are Unicode without NUL characters. The parser hands out a malformed
// one as it is (an ASCII text with bytes above 127, an XML text holding NUL bytes), which no
// writer gives back unchanged, so such a document is refused, as the system refuses it.
std::string checkedText(const char* text, std::size_t length) {
  std::string result(text, length);
  if (!Utf8Text::isWellFormed(result) || result.find('\0') != std::string::npos) {
    throw PropertyListError("property list holds a text that is not UTF-8 or holds a NUL");
  }
  return result;
}

Value convert(plist_t node);

Dictionary convertDictionary(plist_t node) {
  Dictionary result;
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(node, &iterator);
  std::unique_ptr<void, decltype(&std::free)> ownIterator(iterator, &std::free);
  while (true) {
    char* rawKey = nullptr;
    plist_t item = nullptr;
    plist_dict_next_item(node, iterator, &rawKey, &item);
    std::unique_ptr<char, TextDeleter> key(rawKey);
    if (item == nullptr) break;
    if (key == nullptr) throw PropertyListError("dictionary key is not a text");
    result.insert_or_assign(checkedText(key.get(), std::strlen(key.get())), convert(item));
  }
  return result;
}

// Recursive like the parser; the container limit of `parse` bounds the depth.
Value convert(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return {value != 0};
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      return {static_cast<std::int64_t>(value)};
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return {value};
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (text == nullptr) return {std::string()};
      return {checkedText(text, static_cast<std::size_t>(length))};
    }
    case PLIST_DATE: {
      std::int32_t seconds = 0;
      std::int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      // The parser cuts a binary date's fraction to the microsecond, at times one short of the
      // fraction written, and gives it without its sign for a date before 2001. Read to the
      // millisecond, every date written to the millisecond reads back as written.
      const double fraction = std::round(std::abs(microseconds % 1000000) / 1000.0) / 1000.0;
      const double date = seconds < 0 ? seconds - fraction : seconds + fraction;
      return {Date(std::clamp(date, double{std::numeric_limits<std::int32_t>::min()},
                              double{std::numeric_limits<std::int32_t>::max()}))};
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      return {Data{bytes == nullptr ? std::string() : std::string(bytes, length)}};
    }
    case PLIST_UID: {
      std::uint64_t value = 0;
      plist_get_uid_val(node, &value);
      return {Uid{value}};
    }
    case PLIST_ARRAY: {
      Array result;
      const std::uint32_t count = plist_array_get_size(node);
      result.reserve(count);
      for (std::uint32_t i = 0; i < count; ++i) {
        result.push_back(convert(plist_array_get_item(node, i)));
      }
      return {std::move(result)};
    }
    case PLIST_DICT:
      return {convertDictionary(node)};
    default:
      throw PropertyListError("property list holds an element of unknown type");
  }
}

}  // namespace

Value parse(std::string_view bytes) {
  if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) {
    throw PropertyListError("property list too large");
  }
  const bool binary = bytes.substr(0, binarySignature.size()) == binarySignature;
  const std::optional<std::size_t> containers =
      binary ? binaryContainers(bytes) : std::optional(xmlContainers(bytes));
  if (!containers) throw PropertyListError("not a usable binary property list");
  if (*containers > maxContainers) throw PropertyListError("property list nests too deeply");
  // A binary document may refer to one object from many places, and the parser copies it for
  // each: a few hundred bytes can stand for more values than memory holds.
  const std::optional<std::uint64_t> values =
      binary ? binaryExpandedValues(bytes) : std::optional<std::uint64_t>(xmlElements(bytes));
  if (!values) throw PropertyListError("not a usable binary property list");
  if (*values > maxValues) throw PropertyListError("property list holds too many values");

  plist_t raw = nullptr;
  const auto length = static_cast<std::uint32_t>(bytes.size());
  if (binary) {
    plist_from_bin(bytes.data(), length, &raw);
  } else {
    plist_from_xml(bytes.data(), length, &raw);
  }
  const Node root(raw);
  if (root == nullptr) throw PropertyListError("not a property list");
  return convert(root.get());
}

Dictionary parseDictionary(std::string_view bytes) {
  Value value = parse(bytes);
  Dictionary* dictionary = std::get_if<Dictionary>(&value.content);
  if (dictionary == nullptr) throw PropertyListError("property list is not a dictionary");
  return std::move(*dictionary);
}

}  // namespace palewick::plist
