#pragma once

// The automation objects of the simulated SolidWorks. Each call is journaled in the session,
// may fail by an injected fault, and then acts on the session's documents. The session must
// outlive every object handed out. What each member does where SolidWorks leaves room
// (unknown configurations, closing referenced documents, ...) is listed in
// docs/session-format.md, "How the simulated SolidWorks behaves".

#include <memory>

#include "core/platform/cad.h"
#include "sim/session.h"

namespace bk::sim {

class Connector : public cad::Connector {
 public:
  explicit Connector(Session& session) : session_(session) {}
  // Journaled as "SldWorks: attach()"; fails while the session is unreachable.
  std::shared_ptr<cad::Application> attach() override;

 private:
  Session& session_;
};

// The automation object of one document, as ActiveDoc or OpenDoc would give it.
std::shared_ptr<cad::Document> documentObject(Session& session, DocumentPtr doc);

}  // namespace bk::sim
