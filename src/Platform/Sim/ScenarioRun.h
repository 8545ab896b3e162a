#pragma once

// The state of one scenario while it runs: the desktop it drives, what its aliases name, the
// failed checks so far, the caption in force, per-extension state and where the report and the
// text pictures go. Commands' actions get it; single thread.

#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <typeindex>
#include <unordered_map>

#include "Platform/Sim/SimDesktop.h"

namespace palewick {

class ScenarioRun {
 public:
  ScenarioRun(SimDesktop& desktop, std::ostream& report) : desktop_(desktop), report_(report) {}
  ScenarioRun(const ScenarioRun&) = delete;
  ScenarioRun& operator=(const ScenarioRun&) = delete;
  ~ScenarioRun();

  SimDesktop& desktop() { return desktop_; }
  std::ostream& report() { return report_; }
  // Where the text pictures of the screen go (`show`): the report unless set; `pictures`
  // outlives the run.
  std::ostream& pictures() { return pictures_ ? *pictures_ : report_; }
  void setPictures(std::ostream* pictures) { pictures_ = pictures; }

  // What the scenario says is happening now (`caption "TEXT"`), shown with the local time
  // "HH:MM" it began at; empty: none. Setting a caption writes it where the text pictures go,
  // before whatever it explains; the listener hears each change (with the caption's line, or ""
  // when it ends).
  struct Caption {
    std::string time;  // "HH:MM"
    std::string text;
    std::string line() const { return text.empty() ? std::string() : time + " " + text; }
  };
  void setCaption(std::string text);
  const Caption& caption() const { return caption_; }
  // Every caption the run showed, in order.
  const std::vector<Caption>& captions() const { return captions_; }
  void onCaption(std::function<void(const std::string& line)> listener) {
    captionListener_ = std::move(listener);
  }
  // The local time "HH:MM:SS" of the world now.
  std::string localTime() const;

  // What an alias names: a pid for an app, a client id for a client.
  void bind(const std::string& alias, std::int64_t value) { aliases_[alias] = value; }
  std::int64_t operator[](const std::string& alias) const { return aliases_.at(alias); }

  // A failed check of the running command; `seen` says what was found instead.
  void fail(const std::string& seen);
  int failures() const { return failures_; }

  // Where the running command stands, for reports.
  void at(std::string file, int line, std::string command) {
    file_ = std::move(file);
    line_ = line;
    command_ = std::move(command);
  }

  // State an extension keeps for the run, made on first use; destroyed with the run, before
  // the desktop, in the reverse order of first use.
  template <class State>
  State& state() {
    const std::type_index key(typeid(State));
    if (const auto found = states_.find(key); found != states_.end()) {
      return *static_cast<State*>(found->second.get());
    }
    auto made = std::make_shared<State>();
    State& result = *made;
    states_.emplace(key, made);
    order_.push_back(std::move(made));
    return result;
  }

 private:
  SimDesktop& desktop_;
  std::ostream& report_;
  std::ostream* pictures_ = nullptr;
  Caption caption_;
  std::vector<Caption> captions_;
  std::function<void(const std::string&)> captionListener_;
  std::map<std::string, std::int64_t> aliases_;
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
  std::vector<std::shared_ptr<void>> order_;
  int failures_ = 0;
  std::string file_;
  int line_ = 0;
  std::string command_;
};

}  // namespace palewick
