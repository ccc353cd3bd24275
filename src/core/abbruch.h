#pragma once

// A command stopped by a failed call, together with what the tool did after the failure so
// that SolidWorks is left as the user would want to find it (properties put back, the start
// document active again). The one failure path shows these sentences with the failure.

#include <functional>
#include <string>
#include <vector>

#include "core/notices.h"
#include "core/platform/error.h"
#include "core/platform/toolkit.h"

namespace bk {

class Abbruch : public AutomationError {
 public:
  Abbruch(const AutomationError& ursache, std::vector<std::string> folgen)
      : AutomationError(ursache), folgen_(std::move(folgen)) {}

  // Whole German sentences, in the order the steps were taken.
  const std::vector<std::string>& folgen() const { return folgen_; }

 private:
  std::vector<std::string> folgen_;
};

// Throws the failure on with one more sentence on what was done after it; an empty
// sentence adds nothing.
[[noreturn]] void mitFolgeWeiter(const AutomationError& fehler, const std::string& folge);

// The sentences a failure carries; none for a plain one.
std::vector<std::string> folgenVon(const std::exception& fehler);

// Runs one command as every button does: a failure ends it with one "Fehler" box telling
// what failed and what the tool did about it, and the tool goes on. True when it finished.
bool ausführen(Toolkit& toolkit, const std::function<void()>& befehl,
               Wirkung wirkung = Wirkung::schreibt);

}  // namespace bk
