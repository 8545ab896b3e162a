#pragma once

// One change of the rules in force, as the gray controller's `changeRules` takes it: the edit,
// the caller's policy, and what came of it. The status menu's actions keep a change whose
// write fails (it is written again later); the settings window's save refuses it, so what the
// window shows is always what the file holds. Values; main thread.

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "PalewickCore/RuleError.h"
#include "PalewickCore/RuleSet.h"

namespace palewick {

// Applies one change to the rules it is given. A `RuleError` (or any other exception) thrown
// here refuses the change; the rules in force are never touched by a refused edit.
using RulesEdit = std::function<void(RuleSet&)>;

struct RulesPolicy {
  enum class Kind {
    // The status menu's window and site actions: the change is in force first, its write
    // follows (a failure is kept silent and the write tried again), and a rules problem only
    // keeps the file from being written.
    action,
    // The settings window's save: refused while a rules problem stands; written first, and a
    // failed write refuses the change.
    settings,
  };
  Kind kind = Kind::action;
  // The line logged once the change is in force; empty: none.
  std::string line;

  static RulesPolicy action(std::string line = {}) { return {Kind::action, std::move(line)}; }
  static RulesPolicy settings() { return {Kind::settings, "rules changed in settings"}; }
};

struct RulesChange {
  enum class Outcome {
    changed,
    // The edit threw: `error` is the rules' own refusal when it was a `RuleError`.
    refused,
    // The edit lists an app that may not be listed: `refusal` says why.
    appRefused,
    // The settings window's save while the rules file could not be used at start.
    rulesProblem,
    // The settings window's save whose write failed.
    notWritten,
  };
  Outcome outcome = Outcome::changed;
  std::optional<RuleError> error;
  std::string refusal;

  static RulesChange with(Outcome outcome) { return {outcome, std::nullopt, {}}; }
  static RulesChange refusedBy(std::optional<RuleError> error) {
    return {Outcome::refused, std::move(error), {}};
  }
  static RulesChange appRefusedFor(std::string refusal) {
    return {Outcome::appRefused, std::nullopt, std::move(refusal)};
  }

  explicit operator bool() const { return outcome == Outcome::changed; }
};

}  // namespace palewick
