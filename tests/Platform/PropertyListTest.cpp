#include "Platform/PropertyList.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "Support/Sandbox.h"

namespace palewick::plist {
namespace {

using palewick::testing::readFixture;

Value text(std::string value) { return {std::move(value)}; }
Value integer(std::int64_t value) { return {value}; }

TEST(PropertyListTest, XmlAndBinaryFormsReadAsTheSameValues) {
  const Dictionary expected{
      {"", text("empty key")},
      {"bytes", {Data{std::string("\x00\x01\xfe", 3)}}},
      {"count", integer(42)},
      {"list", {Array{text("a"), integer(1), {Dictionary{{"inner", text("b")}}}}}},
      {"negative", integer(-7)},
      {"nested", {Dictionary{{"deeper", {Dictionary{{"deepest", text("c")}}}}}}},
      {"no", {false}},
      {"ratio", {0.25}},
      {"text", text("caf\xc3\xa9")},
      {"when", {Date::fromUnixSeconds(1709296200)}},
      {"yes", {true}},
  };
  EXPECT_EQ(parseDictionary(readFixture("WebApps/EveryType.plist")), expected);
  EXPECT_EQ(parseDictionary(readFixture("WebApps/EveryType.bplist")), expected);
}

TEST(PropertyListTest, TopLevelOtherThanADictionaryIsNoDictionary) {
  const std::string array =
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><array><string>a</string></array></plist>";
  EXPECT_EQ(parse(array), (Value{Array{text("a")}}));
  EXPECT_THROW(parseDictionary(array), PropertyListError);
}

// A binary document of one dictionary with one entry, key object 1 and value object 2.
std::string binaryDictionary(std::string keyObject, std::string valueObject =
                                                        "\x51"
                                                        "a") {
  std::string bytes = "bplist00";
  bytes += std::string("\xD1\x01\x02", 3);
  const auto keyOffset = static_cast<char>(bytes.size());
  bytes += keyObject;
  const auto valueOffset = static_cast<char>(bytes.size());
  bytes += valueObject;
  const auto table = static_cast<char>(bytes.size());
  bytes += std::string{'\x08', keyOffset, valueOffset};
  bytes += std::string(6, '\0') + "\x01\x01";
  bytes += std::string(7, '\0') + "\x03" + std::string(8, '\0') + std::string(7, '\0') + table;
  return bytes;
}

TEST(PropertyListTest, ReadsHandMadeBinaryDictionaries) {
  EXPECT_EQ(parseDictionary(binaryDictionary("\x51k")), (Dictionary{{"k", text("a")}}));
  // The key's length in a following integer object, and a key in UTF-16.
  EXPECT_EQ(parseDictionary(binaryDictionary(std::string("\x5F\x10\x03key", 6))),
            (Dictionary{{"key", text("a")}}));
  EXPECT_EQ(parseDictionary(binaryDictionary(std::string("\x61\x00k", 3))),
            (Dictionary{{"k", text("a")}}));
}

// A binary date object: seconds from 2001 as a big-endian double.
std::string binaryDate(double seconds) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &seconds, sizeof bits);
  std::string bytes = "\x33";
  for (int shift = 56; shift >= 0; shift -= 8) bytes += static_cast<char>(bits >> shift);
  return bytes;
}

TEST(PropertyListTest, BinaryDatesReadToTheMillisecondBeforeAndAfter2001) {
  struct Case {
    double stored;
    double read;
  };
  const Case cases[] = {
      {681088.445, 681088.445},  // its fraction parses as 444999 microseconds
      {-1.5, -1.5},
      {-347155200.25, -347155200.25},
      {730989000.0000009, 730989000.0},
  };
  for (const Case& c : cases) {
    const Dictionary read = parseDictionary(binaryDictionary("\x51k", binaryDate(c.stored)));
    EXPECT_EQ(read, (Dictionary{{"k", {Date(c.read)}}})) << c.stored;
  }
}

TEST(PropertyListTest, RefusesWhatIsNoPropertyList) {
  struct Case {
    const char* name;
    std::string bytes;
  };
  const std::string good = binaryDictionary("\x51k");
  const Case cases[] = {
      {"empty", ""},
      {"text", "just some words"},
      {"json", "{\"start_url\": \"https://example.com/\"}"},
      {"unclosed xml", "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a</key>"},
      {"signature only", "bplist00"},
      {"truncated binary", good.substr(0, good.size() - 5)},
      {"integer key", binaryDictionary(std::string("\x10\x01", 2))},
      // The parser's own key reader would abort the process on these.
      {"key holding a nul", binaryDictionary(std::string("\x53"
                                                         "a\0b",
                                                         4))},
      {"utf-16 key holding a nul", binaryDictionary(std::string("\x61\x00\x00", 3))},
      {"key longer than the document", binaryDictionary(std::string("\x5F\x10\x7Fk", 4))},
      {"binary trailer pointing outside", good.substr(0, good.size() - 1) + "\x7F"},
      // Texts that are not Unicode: no writer gives them back as they were read.
      {"ascii key beyond ascii", binaryDictionary("\x51\x87")},
      {"xml text not in utf-8",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>caf\xE9</string>"
       "</dict></plist>"},
      {"xml text holding a nul",
       std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key><string>a\0b"
                   "</string></dict></plist>",
                   95)},
      {"xml key not in utf-8",
       "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>\xC3</key><string>a</string>"
       "</dict></plist>"},
  };
  for (const Case& c : cases) {
    EXPECT_THROW(parse(c.bytes), PropertyListError) << c.name;
  }
}

std::string nestedXmlArrays(std::size_t depth) {
  std::string bytes = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
  for (std::size_t i = 0; i < depth; ++i) bytes += "<array>";
  for (std::size_t i = 0; i < depth; ++i) bytes += "</array>";
  return bytes + "</plist>";
}

// Arrays each holding the next one, 4-byte object references and offsets.
std::string nestedBinaryArrays(std::size_t depth) {
  auto bigEndian = [](std::uint64_t value, int width) {
    std::string bytes;
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
      bytes += static_cast<char>((value >> shift) & 0xFF);
    }
    return bytes;
  };
  std::string bytes = "bplist00";
  std::string table;
  for (std::size_t i = 0; i < depth; ++i) {
    table += bigEndian(bytes.size(), 4);
    bytes += i + 1 < depth ? "\xA1" + bigEndian(i + 1, 4) : std::string("\xA0");
  }
  const std::size_t tableOffset = bytes.size();
  bytes += table + std::string(6, '\0') + "\x04\x04" + bigEndian(depth, 8) + bigEndian(0, 8) +
           bigEndian(tableOffset, 8);
  return bytes;
}

TEST(PropertyListTest, DeepNestingIsReadUpToTheContainerLimitAndRefusedBeyond) {
  EXPECT_NO_THROW(parse(nestedXmlArrays(maxContainers)));
  EXPECT_NO_THROW(parse(nestedBinaryArrays(maxContainers)));
  // Deep enough to overflow the stack of a recursive parser.
  EXPECT_THROW(parse(nestedXmlArrays(200000)), PropertyListError);
  EXPECT_THROW(parse(nestedBinaryArrays(200000)), PropertyListError);
}

// Arrays each holding `references` references to the next, the last holding them to a string:
// a few hundred bytes that the parser would expand to references^arrays values.
std::string sharedBinaryArrays(int arrays, int references) {
  std::string bytes = "bplist00";
  std::string table;
  for (int i = 0; i < arrays; ++i) {
    table += static_cast<char>(bytes.size());
    bytes += static_cast<char>(0xA0 | references);
    bytes += std::string(static_cast<std::size_t>(references), static_cast<char>(i + 1));
  }
  table += static_cast<char>(bytes.size());
  bytes +=
      "\x5B"
      "example.com";
  const auto tableOffset = static_cast<char>(bytes.size());
  bytes += table + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') +
           static_cast<char>(arrays + 1) + std::string(8, '\0') + std::string(7, '\0') +
           tableOffset;
  return bytes;
}

TEST(PropertyListTest, SharedReferencesCountOnceForEveryPathToThemAndAreRefusedBeyondTheLimit) {
  // 277 bytes standing for 14^14 values.
  const std::string hostile = sharedBinaryArrays(14, 14);
  ASSERT_EQ(hostile.size(), 277u);
  EXPECT_THROW(parse(hostile), PropertyListError);
  // 14^4 = 38416 strings and 2955 arrays: within the limit, read whole.
  const Value fine = parse(sharedBinaryArrays(4, 14));
  ASSERT_NE(fine.array(), nullptr);
  EXPECT_EQ(fine.array()->size(), 14u);
  EXPECT_EQ(fine.array()->back().array()->back().array()->back().array()->back(),
            text("example.com"));
  // 14^5 = 537824 strings: beyond it.
  EXPECT_THROW(parse(sharedBinaryArrays(5, 14)), PropertyListError);
}

TEST(PropertyListTest, AReferenceBackIntoItsOwnContainerIsRefused) {
  std::string cycle = sharedBinaryArrays(2, 1);
  cycle[9] = '\x00';  // the second array refers to the first
  EXPECT_THROW(parse(cycle), PropertyListError);
}

TEST(PropertyListTest, XmlOfMoreElementsThanTheLimitIsRefused) {
  const auto strings = [](std::size_t count) {
    std::string bytes = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (std::size_t i = 0; i < count; ++i) bytes += "<string>a</string>";
    return bytes + "</array></plist>";
  };
  EXPECT_EQ(parse(strings(maxValues - 2)).array()->size(), maxValues - 2);
  EXPECT_THROW(parse(strings(maxValues - 1)), PropertyListError);
}

}  // namespace
}  // namespace palewick::plist
