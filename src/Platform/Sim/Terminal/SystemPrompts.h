#pragma once

// The system's prompts on the simulated desktop as the person meets them, one at a time, on top
// of everything and without holding up the main thread: the automation prompt of each browser
// the simulated scripting asks about ("Allow" or "Don't Allow", answered to SimBrowsers; it goes
// when a scenario answers it first), and the accessibility prompt each time an application asks
// to be trusted while it is not ("Allow", standing in for the person turning the switch on in the
// system's settings: trust is granted; or "Deny", as Escape). Main thread.

#include <memory>
#include <string>
#include <vector>

#include "Platform/Sim/SimDesktop.h"
#include "Platform/Sim/Terminal/TerminalModal.h"

namespace palewick {

class SystemPrompts {
 public:
  struct Prompt {
    enum class Kind { automation, accessibility };
    Kind kind = Kind::automation;
    std::string bundleID;  // automation: the browser's
  };

  explicit SystemPrompts(SimDesktop& desktop);

  // Takes in the prompts the desktop shows now, and drops those answered meanwhile; `asking` is
  // the name of the application that asks.
  void update(const std::string& asking);
  // The prompts waiting for the person, the one showing first.
  std::vector<Prompt> list() const;
  bool empty() const { return shown_.empty(); }
  // The one showing; null when none.
  const TerminalModal* front() const { return shown_.empty() ? nullptr : &shown_.front()->modal; }
  // A key for the prompt showing; false when nothing took it (or none shows).
  bool handle(const ui::KeyAction& key);

 private:
  struct Shown {
    Prompt prompt;
    TerminalModal modal;
  };
  void add(Prompt prompt, const std::string& message, const std::string& informative,
           const std::vector<std::string>& buttons);
  void answer(bool allow);

  SimDesktop& desktop_;
  std::vector<std::unique_ptr<Shown>> shown_;
  int accessibilityPromptsSeen_ = 0;
};

}  // namespace palewick
