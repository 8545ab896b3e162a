#pragma once

// Reading one scenario command's arguments: words, quoted texts, numbers, durations, local dates
// and times, aliases and fixtures. Every failure is a ScenarioError naming the file, line and
// column and what was expected there; parsing stops at the first one, before anything runs.
// Used by the parsers that commands register (ScenarioCommands); single thread.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Calendar.h"

namespace palewick {

class ScenarioError : public std::runtime_error {
 public:
  ScenarioError(std::string file, int line, int column, std::string expected, std::string found);
  const std::string& file() const { return file_; }
  int line() const { return line_; }
  int column() const { return column_; }
  const std::string& expected() const { return expected_; }
  const std::string& found() const { return found_; }  // empty at the end of the command

 private:
  std::string file_;
  int line_;
  int column_;
  std::string expected_;
  std::string found_;
};

struct ScenarioToken {
  std::string text;
  int column = 0;  // 1-based, in bytes
  bool quoted = false;
};

// A date and time on the local wall clock, placed in the calendar in force when the command runs.
struct LocalDateTime {
  long year = 0, month = 0, day = 0;
  int hour = 0, minute = 0;
  double second = 0;
  // Absent when the calendar cannot place it.
  std::optional<Date> in(const Calendar& calendar) const;
};

// Names given in a scenario to simulated objects, by kind ("app", "client", later "window"),
// with the line that named them.
class ScenarioAliases {
 public:
  struct Entry {
    std::string kind;
    int line = 0;
  };
  const Entry* find(std::string_view name) const;
  void define(std::string name, std::string kind, int line) {
    entries_[std::move(name)] = {std::move(kind), line};
  }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

class ScenarioReader {
 public:
  // `index` counts the scenario's commands from 0.
  ScenarioReader(const std::filesystem::path& file, int line, int index,
                 std::vector<ScenarioToken> tokens, int endColumn, ScenarioAliases& aliases);

  bool atEnd() const { return next_ >= tokens_.size(); }
  // The next argument, or null at the end.
  const ScenarioToken* peek() const { return atEnd() ? nullptr : &tokens_[next_]; }

  std::string word(std::string_view expected);
  // Consumes the next argument when it is this unquoted keyword.
  bool accept(std::string_view keyword);
  void keyword(std::string_view keyword);
  // One of the given keywords.
  std::string choice(std::initializer_list<std::string_view> keywords);
  std::string text(std::string_view expected);  // a quoted text
  std::int64_t integer(std::string_view expected);
  double number(std::string_view expected);
  // "90s", "250ms", "5m", "1h30m", "2d", "HH:MM:SS" or "MM:SS"; a leading "-" or "+" when
  // `signed` is true.
  double duration(std::string_view expected, bool allowSign = false);
  // "YYYY-MM-DD" then "HH:MM[:SS]".
  LocalDateTime dateTime();
  // "HH:MM[:SS]".
  LocalDateTime timeOfDay();
  // A time zone ICU knows ("Europe/Berlin", "UTC").
  std::string timeZone();
  // A name not yet given, for an object of `kind`.
  std::string newAlias(std::string_view kind);
  // A name given earlier to an object of `kind`.
  std::string alias(std::string_view kind);
  // A fixed name a command gives to the object it makes (the application's copies are
  // "palewick" and "copy2"); giving it again to the same kind is no mistake.
  void nameObject(const std::string& name, std::string_view kind);
  // "@relative/path": a file beside the scenario file, which must exist and be a regular file
  // (no folder, device or pipe); its bytes.
  std::string fixture();
  // Nothing may follow.
  void end();

  [[noreturn]] void fail(std::string_view expected) const;
  [[noreturn]] void failAt(const ScenarioToken* at, std::string_view expected) const;

  int line() const { return line_; }
  int index() const { return index_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  const ScenarioToken& take(std::string_view expected);

  const std::filesystem::path& file_;
  int line_;
  int index_;
  std::vector<ScenarioToken> tokens_;
  std::size_t next_ = 0;
  int endColumn_;
  ScenarioAliases& aliases_;
};

}  // namespace palewick
