#include "Platform/Sim/ScenarioReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace palewick {

namespace {

std::string describe(std::string_view file, int line, int column, std::string_view expected,
                     std::string_view found) {
  std::string text = std::string(file) + ":" + std::to_string(line) + ":" + std::to_string(column) +
                     ": expected " + std::string(expected);
  text += found.empty() ? ", found the end of the command" : ", found `" + std::string(found) + "`";
  return text;
}

std::optional<double> parseNumber(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

// "HH:MM:SS", "HH:MM" (when `hoursFirst`) into its parts.
std::optional<std::vector<double>> clockParts(std::string_view text) {
  std::vector<double> parts;
  std::size_t start = 0;
  while (true) {
    const auto colon = text.find(':', start);
    const auto part = text.substr(start, colon == std::string_view::npos ? colon : colon - start);
    if (part.empty() || part.find_first_not_of("0123456789.") != std::string_view::npos) {
      return std::nullopt;
    }
    const auto value = parseNumber(part);
    if (!value) return std::nullopt;
    parts.push_back(*value);
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  if (parts.size() < 2 || parts.size() > 3) return std::nullopt;
  return parts;
}

std::optional<double> parseDuration(std::string_view text) {
  if (text.find(':') != std::string_view::npos) {
    const auto parts = clockParts(text);
    if (!parts) return std::nullopt;
    double seconds = 0;
    for (const double part : *parts) seconds = seconds * 60 + part;
    return seconds;
  }
  double total = 0;
  std::size_t at = 0;
  if (text.empty()) return std::nullopt;
  while (at < text.size()) {
    const auto digits = text.find_first_not_of("0123456789.", at);
    if (digits == at || digits == std::string_view::npos) return std::nullopt;
    const auto value = parseNumber(text.substr(at, digits - at));
    if (!value) return std::nullopt;
    auto unitEnd = text.find_first_of("0123456789.", digits);
    if (unitEnd == std::string_view::npos) unitEnd = text.size();
    const auto unit = text.substr(digits, unitEnd - digits);
    double scale = 0;
    if (unit == "ms")
      scale = 0.001;
    else if (unit == "s")
      scale = 1;
    else if (unit == "m")
      scale = 60;
    else if (unit == "h")
      scale = 3600;
    else if (unit == "d")
      scale = 86400;
    else
      return std::nullopt;
    total += *value * scale;
    at = unitEnd;
  }
  return total;
}

}  // namespace

ScenarioError::ScenarioError(std::string file, int line, int column, std::string expected,
                             std::string found)
    : std::runtime_error(describe(file, line, column, expected, found)),
      file_(std::move(file)),
      line_(line),
      column_(column),
      expected_(std::move(expected)),
      found_(std::move(found)) {}

std::optional<Date> LocalDateTime::in(const Calendar& calendar) const {
  const auto start = calendar.date(year, month, day);
  if (!start) return std::nullopt;
  const auto time = calendar.date(hour, minute, *start);
  if (!time) return std::nullopt;
  return *time + second;
}

const ScenarioAliases::Entry* ScenarioAliases::find(std::string_view name) const {
  const auto found = entries_.find(name);
  return found == entries_.end() ? nullptr : &found->second;
}

ScenarioReader::ScenarioReader(const std::filesystem::path& file, int line, int index,
                               std::vector<ScenarioToken> tokens, int endColumn,
                               ScenarioAliases& aliases)
    : file_(file),
      line_(line),
      index_(index),
      tokens_(std::move(tokens)),
      endColumn_(endColumn),
      aliases_(aliases) {}

void ScenarioReader::fail(std::string_view expected) const { failAt(peek(), expected); }

void ScenarioReader::failAt(const ScenarioToken* at, std::string_view expected) const {
  throw ScenarioError(file_.string(), line_, at ? at->column : endColumn_, std::string(expected),
                      at ? at->text : std::string());
}

const ScenarioToken& ScenarioReader::take(std::string_view expected) {
  if (atEnd()) fail(expected);
  return tokens_[next_++];
}

std::string ScenarioReader::word(std::string_view expected) {
  if (const auto* next = peek(); next && next->quoted) fail(expected);
  return take(expected).text;
}

bool ScenarioReader::accept(std::string_view keyword) {
  const auto* next = peek();
  if (!next || next->quoted || next->text != keyword) return false;
  ++next_;
  return true;
}

void ScenarioReader::keyword(std::string_view keyword) {
  if (!accept(keyword)) fail("`" + std::string(keyword) + "`");
}

std::string ScenarioReader::choice(std::initializer_list<std::string_view> keywords) {
  for (const auto keyword : keywords) {
    if (accept(keyword)) return std::string(keyword);
  }
  std::string expected;
  for (const auto keyword : keywords) {
    expected += expected.empty() ? "" : " or ";
    expected += "`" + std::string(keyword) + "`";
  }
  fail(expected);
}

std::string ScenarioReader::text(std::string_view expected) {
  if (const auto* next = peek(); !next || !next->quoted) fail(expected);
  return take(expected).text;
}

std::int64_t ScenarioReader::integer(std::string_view expected) {
  const auto* at = peek();
  const std::string& text = word(expected);
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) failAt(at, expected);
  return value;
}

double ScenarioReader::number(std::string_view expected) {
  const auto* at = peek();
  const auto value = parseNumber(word(expected));
  if (!value) failAt(at, expected);
  return *value;
}

double ScenarioReader::duration(std::string_view expected, bool allowSign) {
  const auto* at = peek();
  const std::string whole = word(expected);
  std::string_view text = whole;
  double sign = 1;
  if (allowSign && !text.empty() && (text[0] == '-' || text[0] == '+')) {
    sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
  }
  const auto value = parseDuration(text);
  if (!value) failAt(at, expected);
  return sign * *value;
}

LocalDateTime ScenarioReader::dateTime() {
  const auto* at = peek();
  const std::string text = word("a date YYYY-MM-DD");
  LocalDateTime result;
  // Digits only, in their places: a sign or a blank inside a field is no date.
  const auto field = [&text](std::size_t from, std::size_t length) -> std::optional<int> {
    int value = 0;
    const char* first = text.data() + from;
    const char* last = first + length;
    if (std::any_of(first, last, [](char c) { return c < '0' || c > '9'; })) return std::nullopt;
    std::from_chars(first, last, value);
    return value;
  };
  const bool shaped = text.size() == 10 && text[4] == '-' && text[7] == '-';
  const auto year = shaped ? field(0, 4) : std::nullopt;
  const auto month = shaped ? field(5, 2) : std::nullopt;
  const auto day = shaped ? field(8, 2) : std::nullopt;
  if (!year || !month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31) {
    failAt(at, "a date YYYY-MM-DD");
  }
  const LocalDateTime time = timeOfDay();
  result = time;
  result.year = *year;
  result.month = *month;
  result.day = *day;
  return result;
}

LocalDateTime ScenarioReader::timeOfDay() {
  const auto* at = peek();
  const auto parts = clockParts(word("a time HH:MM:SS"));
  if (!parts || (*parts)[0] != std::floor((*parts)[0]) || (*parts)[1] != std::floor((*parts)[1]) ||
      (*parts)[0] > 23 || (*parts)[1] > 59 || (parts->size() == 3 && (*parts)[2] >= 60)) {
    failAt(at, "a time HH:MM:SS");
  }
  LocalDateTime result;
  result.hour = static_cast<int>((*parts)[0]);
  result.minute = static_cast<int>((*parts)[1]);
  result.second = parts->size() == 3 ? (*parts)[2] : 0;
  return result;
}

std::string ScenarioReader::timeZone() {
  const auto* at = peek();
  std::string zone = word("a time zone");
  try {
    Calendar::make(zone, "en_US_POSIX");
  } catch (const CalendarError&) {
    failAt(at, "a time zone");
  }
  return zone;
}

std::string ScenarioReader::newAlias(std::string_view kind) {
  const auto* at = peek();
  const std::string expected = "a new name for the " + std::string(kind);
  std::string name = word(expected);
  if (const auto* known = aliases_.find(name)) {
    failAt(at, expected + " (`" + name + "` names the " + known->kind + " of line " +
                   std::to_string(known->line) + ")");
  }
  aliases_.define(name, std::string(kind), line_);
  return name;
}

std::string ScenarioReader::alias(std::string_view kind) {
  const auto* at = peek();
  const std::string expected = "the name of " + std::string(kind == "app" ? "an " : "a ") +
                               std::string(kind) + " given earlier";
  std::string name = word(expected);
  const auto* known = aliases_.find(name);
  if (!known || known->kind != kind) failAt(at, expected);
  return name;
}

void ScenarioReader::nameObject(const std::string& name, std::string_view kind) {
  if (const auto* known = aliases_.find(name); known && known->kind != kind) {
    fail("no other object named `" + name + "` (it names the " + known->kind + " of line " +
         std::to_string(known->line) + ")");
  }
  aliases_.define(name, std::string(kind), line_);
}

std::string ScenarioReader::fixture() {
  const auto* at = peek();
  const std::string expected = "a fixture @PATH beside the scenario";
  const std::string name = word(expected);
  if (name.size() < 2 || name[0] != '@') failAt(at, expected);
  const auto path = file_.parent_path() / name.substr(1);
  // Only a file: a device or a pipe may never end, a folder reads as nothing.
  std::error_code error;
  std::ifstream in;
  if (std::filesystem::is_regular_file(path, error)) in.open(path, std::ios::binary);
  if (!in.is_open() || !in) failAt(at, "a readable fixture (" + path.string() + ")");
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void ScenarioReader::end() {
  if (!atEnd()) fail("the end of the command");
}

}  // namespace palewick
