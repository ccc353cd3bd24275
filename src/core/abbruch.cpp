#include "core/abbruch.h"

#include <stdexcept>

#include "core/notices.h"

namespace bk {

void mitFolgeWeiter(const AutomationError& fehler, const std::string& folge) {
  auto folgen = folgenVon(fehler);
  if (!folge.empty()) folgen.push_back(folge);
  throw Abbruch(fehler, std::move(folgen));
}

std::vector<std::string> folgenVon(const std::exception& fehler) {
  if (const auto* abbruch = dynamic_cast<const Abbruch*>(&fehler)) return abbruch->folgen();
  return {};
}

namespace {

void melden(Toolkit& toolkit, const std::exception& fehler, Wirkung wirkung) {
  try {
    toolkit.messageBox(kFehlertitel, abbruchtext(fehler, wirkung));
  } catch (...) {
    // A message box that cannot show must not end the tool.
  }
}

}  // namespace

bool ausführen(Toolkit& toolkit, const std::function<void()>& befehl, Wirkung wirkung) {
  try {
    befehl();
    return true;
  } catch (const std::exception& e) {
    melden(toolkit, e, wirkung);
  } catch (...) {
    melden(toolkit, std::runtime_error("Unbekannter Fehler"), wirkung);
  }
  return false;
}

}  // namespace bk
