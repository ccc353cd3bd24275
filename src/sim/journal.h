#pragma once

// What the simulated CAD application was asked, in order, and the calls a test wants to fail.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bk::sim {

// One call an automation object received.
struct Call {
  std::string member;
  // The document's title, "SldWorks" for the application, or "<title>/<name>" for an object
  // inside a document (view, layer, sheet, configuration, dimension).
  std::string target;
  std::vector<std::string> args;
  // A property put ("visible = true", "CustomInfo(Benennung) = Welle"): the value assigned.
  std::optional<std::string> assigned;
  bool failed = false;  // an injected fault made it throw
  // What a member that tells whether it succeeded answered; an injected refusal gives false.
  std::optional<bool> answer;
  bool refused = false;  // an injected refusal made it answer false without acting

  // "Welle.SLDDRW: DeleteCustomInfo(Benennung)", "Welle.SLDDRW: CustomInfo(Datum) = 22.12.2026",
  // "SldWorks: visible = true"
  std::string text() const;

  bool operator==(const Call&) const = default;
};

// A call that is to throw bk::AutomationError(member, target, reason), or, as a refusal, to
// answer false and do nothing, as SolidWorks does with a value it will not take. A refusal
// applies only to the members that answer whether they succeeded (AddCustomInfo,
// AddCustomInfo3, DeleteCustomInfo, DeleteCustomInfo2, EditRebuild, ShowConfiguration,
// SetUserPreferenceDoubleValue); on any other member it does not match.
struct Fault {
  Fault(std::string member, std::string target = {}, int occurrence = 1, std::string reason = {},
        std::function<bool(const Call&)> when = {})
      : member(std::move(member)),
        target(std::move(target)),
        occurrence(occurrence),
        reason(std::move(reason)),
        when(std::move(when)) {}

  std::string member;
  std::string target;  // empty: any target
  // The n-th matching call after the fault was injected fails, once; 0: every matching call.
  int occurrence = 1;
  // Empty: a standard German reason ("SolidWorks ist nicht erreichbar" for attach).
  std::string reason;
  // Narrows the match further, e.g. to property puts or to certain arguments.
  std::function<bool(const Call&)> when;
  bool refusal = false;

  static Fault refusing(std::string member, std::string target = {}, int occurrence = 1,
                        std::function<bool(const Call&)> when = {}) {
    Fault f(std::move(member), std::move(target), occurrence, {}, std::move(when));
    f.refusal = true;
    return f;
  }
};

}  // namespace bk::sim
