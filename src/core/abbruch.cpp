#include "core/abbruch.h"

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

}  // namespace bk
