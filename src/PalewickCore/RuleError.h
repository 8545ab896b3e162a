#pragma once

// The one error of rule validation and of every rule change. A value: a case and, for
// `invalidSettings`, the sentence shown to the user unchanged. Any thread.

#include <exception>
#include <string>

namespace palewick {

class RuleError : public std::exception {
 public:
  enum class Kind {
    invalidSettings,
    invalidHost,
    duplicateHost,
    invalidApp,
    duplicateApp,
    unknownSite
  };

  static RuleError invalidSettings(std::string sentence);
  static RuleError invalidHost();
  static RuleError duplicateHost();
  static RuleError invalidApp();
  static RuleError duplicateApp();
  static RuleError unknownSite();

  Kind kind() const { return kind_; }
  // The sentence for the user; empty for every case but `invalidSettings`.
  const std::string& sentence() const { return sentence_; }

  // The sentence for `invalidSettings`, the case's name otherwise.
  const char* what() const noexcept override;

  bool operator==(const RuleError& other) const {
    return kind_ == other.kind_ && sentence_ == other.sentence_;
  }

 private:
  RuleError(Kind kind, std::string sentence);
  Kind kind_;
  std::string sentence_;
};

}  // namespace palewick
