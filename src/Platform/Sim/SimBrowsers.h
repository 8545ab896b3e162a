#pragma once

// The simulated desktop's scriptable browsers and the automation permissions of the world: the
// Apple-event scripting every client sees. A browser answers the source text it is sent, read
// as the program's window-listing script (the bundle identifier on lines 1 and 3, the time
// limit on line 2, the tab phrase on line 8, every other character fixed); the windows it
// reports are the window server's ordinary windows of its process, front-most first, with the
// script id and tab address the window server keeps for each. Tests and scenario commands set each
// browser's behaviour, per-window faults and permissions, and read back how often scripts were
// compiled and run. Owned by SimDesktop; main thread. The desktop outlives every script object
// made.
//
// Simulator's choices, where the platform leaves it open:
// - A text that is not of the script's shape does not compile; its runs fail with -2741.
// - The target is the earliest-launched live process with the bundle identifier (the first
//   listed on a tie or without launch dates); none: the script's first line is false and the
//   answer is the empty list, without any permission.
// - Permissions are kept per target bundle identifier for every client alike. A run without
//   permission (denied, or never asked) fails with -1743 and asks nobody. Asking the user shows
//   a prompt and does not block on the main thread: the query answers -1744 until the prompt is
//   answered. Off the main thread (run-loop background work) the asking query blocks until the
//   user answers, then answers 0 or -1743.
// - A responsive browser answers at once; a slow one after its delay for the whole run (a delay
//   at or beyond the script's limit times out like a hung one); a hung one holds the main thread
//   for the script's limit and fails with -1712. An application without a known tab phrase does
//   not understand the script (-1708).
// - Bounds are reported as whole points (rounded); a window without a tab reports the missing
//   value for its address.
// - Compilations count every attempt, also the one a run makes for a script not yet compiled.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/AppleEvents.h"
#include "Platform/Sim/DesktopComponent.h"
#include "Platform/Sim/SimWindowServer.h"

namespace palewick {

class SimDesktop;

class SimBrowsers final : public DesktopComponent {
 public:
  using WindowNumber = SimWindowServer::WindowNumber;

  struct Behaviour {
    enum class Mode { responsive, slow, hung, failing, noScript, noCompile };
    Mode mode = Mode::responsive;
    double delay = 0;                         // slow
    std::optional<std::int64_t> errorNumber;  // failing: absent for an error without a number
    bool operator==(const Behaviour&) const = default;
  };
  static Behaviour responsive() { return {}; }
  static Behaviour slow(double seconds) { return {Behaviour::Mode::slow, seconds, std::nullopt}; }
  static Behaviour hung() { return {Behaviour::Mode::hung, 0, std::nullopt}; }
  static Behaviour failing(std::optional<std::int64_t> number) {
    return {Behaviour::Mode::failing, 0, number};
  }
  static Behaviour noScript() { return {Behaviour::Mode::noScript, 0, std::nullopt}; }
  static Behaviour noCompile() { return {Behaviour::Mode::noCompile, 0, std::nullopt}; }

  enum class Permission { allowed, denied, notAsked };

  // What goes wrong when a browser reads one window.
  struct WindowFault {
    enum class Kind {
      unreadable,  // the window is left out
      timeout,     // reading it times out, which ends the script with -1712
      items,       // its row has `items` items (fewer drop the address, more add texts)
      idText,      // its id is the decimal text of its script id
      idBig,       // its id is its script id plus 2^32
      urlMissing,  // its tab address is the missing value
      offset,      // its four edges are reported `offset` points further right and down
    };
    Kind kind = Kind::unreadable;
    std::int64_t items = 6;
    double offset = 0;
  };

  // The parts of a text of the script's shape.
  struct ParsedScript {
    std::string bundleID;
    std::int64_t limit = 0;  // seconds
    std::string tabPhrase;
  };
  static std::optional<ParsedScript> parse(std::string_view source);

  // Reads the desktop's window server, which must exist already.
  explicit SimBrowsers(SimDesktop& desktop);
  ~SimBrowsers() override;

  // The scripting of one client: the browsers of `desktop` (found at each call, so it may be
  // made before they are added; with none, no application is scriptable).
  static std::unique_ptr<AppleEvents> eventsFor(SimDesktop& desktop, ClientId client);

  // Behaviour per browser bundle identifier; responsive unless set.
  void setBehaviour(const std::string& bundleID, Behaviour behaviour);
  Behaviour behaviour(std::string_view bundleID) const;
  // The phrase a browser's vocabulary names a window's visible tab with ("active tab" for the
  // Chromium family, "current tab" for Safari's); known for the common browsers.
  void setTabPhrase(const std::string& bundleID, std::string phrase);

  void setWindowFault(WindowNumber window, WindowFault fault);
  void clearWindowFaults(WindowNumber window);

  // Permission to automate; `notAsked` unless set.
  void setPermission(const std::string& bundleID, Permission permission);
  Permission permission(std::string_view bundleID) const;
  // Every permission set or answered, by target bundle identifier.
  const std::map<std::string, Permission, std::less<>>& permissions() const { return permissions_; }
  bool isPromptShowing(std::string_view bundleID) const { return prompts_.contains(bundleID); }
  // The browsers whose prompt shows now, by bundle identifier in order.
  std::vector<std::string> promptsShowing() const { return {prompts_.begin(), prompts_.end()}; }
  // The user answers the prompt for `bundleID`. Throws std::invalid_argument when none shows.
  void answerPrompt(const std::string& bundleID, bool allow);

  // Counts per bundle identifier named by the text ("" for texts not of the script's shape).
  std::int64_t compilations(std::string_view bundleID) const;
  std::int64_t scriptRuns(std::string_view bundleID) const;
  // How often any client asked whether it may automate the browser, asking the user or not.
  std::int64_t permissionQueries(std::string_view bundleID) const;

  // Used by the clients' scripting.
  std::shared_ptr<AppleScript> makeScript(const std::string& source);
  std::int32_t determinePermission(ClientId client, std::string_view bundleID, bool ask);
  static std::string promptReason(std::string_view bundleID);

 private:
  class Script;
  bool compile(const std::optional<ParsedScript>& parsed);
  ScriptRun run(const ParsedScript& script);
  // One window's row; `phraseKnown` tells whether the browser knows the script's tab phrase.
  std::optional<EventDescriptor> row(const SimWindowServer::Window& window, bool phraseKnown,
                                     bool& timedOut);
  std::shared_ptr<SimProcess> target(std::string_view bundleID) const;

  SimDesktop& desktop_;
  const SimWindowServer& windowServer_;
  std::map<std::string, Behaviour, std::less<>> behaviours_;
  std::map<std::string, std::string, std::less<>> tabPhrases_;
  std::map<WindowNumber, std::vector<WindowFault>> faults_;
  std::map<std::string, Permission, std::less<>> permissions_;
  std::set<std::string, std::less<>> prompts_;
  std::map<std::string, std::int64_t, std::less<>> compilations_;
  std::map<std::string, std::int64_t, std::less<>> runs_;
  std::map<std::string, std::int64_t, std::less<>> permissionQueries_;
};

}  // namespace palewick
