#pragma once

// SolidWorks reached through its automation server ("SldWorks.Application") by late binding.

#include <memory>

#include "core/platform/cad.h"

namespace bk::com {

class CadConnector final : public cad::Connector {
 public:
  // The running application, or one started when none runs. The calling thread must be in a
  // COM apartment (com::Apartment).
  std::shared_ptr<cad::Application> attach() override;
};

}  // namespace bk::com
