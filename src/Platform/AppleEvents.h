#pragma once

// Apple-event scripting: script objects made from source text, compiled and run synchronously,
// the descriptors their results come back as, and the question whether this program may send
// events to another application. Running a script and asking the user block the calling thread
// for as long as the other side takes. Main thread, except the asking query (any thread).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace palewick {

// A result descriptor: a list of descriptors, an integer, a real, a text or the missing value. A
// list's items are numbered from 1 and may be unavailable (the descriptor cannot be handed out).
// A value; copies share the items of a list. Any thread.
class EventDescriptor {
 public:
  enum class Kind { list, integer, real, text, missingValue };

  static EventDescriptor list(std::vector<std::optional<EventDescriptor>> items);
  static EventDescriptor integer(std::int64_t value);
  static EventDescriptor real(double value);
  static EventDescriptor text(std::string value);
  static EventDescriptor missingValue();

  Kind kind() const { return kind_; }

  // The number of items of a list; 0 for anything else.
  std::int64_t numberOfItems() const;
  // Item `oneBased` of a list; absent outside 1...numberOfItems(), for an unavailable item, or
  // when this is no list.
  std::optional<EventDescriptor> descriptorAtIndex(std::int64_t oneBased) const;
  // Coerced to a 32-bit signed integer: an integer inside that range, a finite real rounded to
  // the nearest integer (halves to even) inside it, or a text of decimal digits with an optional
  // sign whose value lies inside it; 0 for anything else.
  std::int32_t int32Value() const;
  // The text of a text, or the decimal form of an integer; absent for the missing value, a list
  // or a real.
  std::optional<std::string> stringValue() const;

  bool operator==(const EventDescriptor& other) const;

 private:
  using Items = std::vector<std::optional<EventDescriptor>>;
  EventDescriptor() = default;

  Kind kind_ = Kind::missingValue;
  std::int64_t integer_ = 0;
  double real_ = 0;
  std::string text_;
  std::shared_ptr<const Items> items_;
};

// A failed run: the error number the script ended with, when it had one that is an integer.
struct ScriptError {
  std::optional<std::int64_t> number;
  bool operator==(const ScriptError&) const = default;
};

// What one run gives: a result, an error, or (rarely) neither.
struct ScriptRun {
  std::optional<EventDescriptor> result = std::nullopt;
  std::optional<ScriptError> error = std::nullopt;
};

// One script object, made from its source text. Main thread.
class AppleScript {
 public:
  virtual ~AppleScript() = default;

  // Compiles the source; false when it does not compile. Compiling again after a success does
  // nothing.
  virtual bool compile() = 0;
  // Runs the script, compiling it first when it is not compiled yet, and blocks until it ends.
  virtual ScriptRun execute() = 0;
};

// Well-known error numbers.
struct AppleEventError {
  static constexpr std::int32_t noError = 0;
  static constexpr std::int32_t procNotFound = -600;       // no such process runs
  static constexpr std::int32_t connectionInvalid = -609;  // the process went away
  static constexpr std::int32_t doesNotUnderstand = -1708;
  static constexpr std::int32_t timedOut = -1712;
  static constexpr std::int32_t notPermitted = -1743;  // the user has not allowed it
  static constexpr std::int32_t wouldRequireUserConsent = -1744;
  static constexpr std::int32_t syntaxError = -2741;
};

class AppleEvents {
 public:
  // Any event class or event id.
  static constexpr std::uint32_t typeWildCard = 0x2A2A2A2A;  // '****'

  virtual ~AppleEvents() = default;

  // A script object for `source`; null when none could be made. The source is not compiled.
  virtual std::shared_ptr<AppleScript> makeScript(std::string source) = 0;

  // Whether this program may send the events to the application with `bundleID`: 0 when it
  // may, else an error number (`notPermitted`, `wouldRequireUserConsent` when the user was
  // never asked, `procNotFound` when it does not run). With `askUserIfNeeded` the user is asked
  // when never asked before.
  virtual std::int32_t determinePermissionToAutomate(std::string_view bundleID,
                                                     std::uint32_t eventClass,
                                                     std::uint32_t eventID,
                                                     bool askUserIfNeeded) = 0;
};

}  // namespace palewick
