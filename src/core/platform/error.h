#pragma once

#include <stdexcept>
#include <string>

namespace bk {

// The one error every outside-world call raises: which member failed, on what, and why.
// Nothing below the window toolkit's command runner catches it.
class AutomationError : public std::runtime_error {
 public:
  AutomationError(std::string member, std::string target, std::string reason)
      : std::runtime_error(compose(member, target, reason)),
        member_(std::move(member)),
        target_(std::move(target)),
        reason_(std::move(reason)) {}

  // A failure told in one German sentence of its own, which names what failed: what() is that
  // sentence alone, without the member's name.
  static AutomationError gesagt(std::string member, std::string target, std::string sentence) {
    return AutomationError(std::move(member), std::move(target), std::move(sentence), Told{});
  }

  const std::string& member() const { return member_; }
  const std::string& target() const { return target_; }
  const std::string& reason() const { return reason_; }

 private:
  struct Told {};
  AutomationError(std::string member, std::string target, std::string sentence, Told)
      : std::runtime_error(sentence),
        member_(std::move(member)),
        target_(std::move(target)),
        reason_(std::move(sentence)) {}

  static std::string compose(const std::string& member, const std::string& target,
                             const std::string& reason) {
    std::string text = "»" + member + "«";
    if (!target.empty()) text += " auf »" + target + "«";
    text += " ist fehlgeschlagen";
    if (!reason.empty()) text += ": " + reason;
    return text;
  }

  std::string member_;
  std::string target_;
  std::string reason_;
};

}  // namespace bk
