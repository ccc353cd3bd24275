#include "sim/automation.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/platform/error.h"

namespace bk::sim {
namespace {

constexpr const char* kApplication = "SldWorks";

Call received(const char* member, std::string target, std::vector<std::string> args = {},
              std::optional<std::string> assigned = std::nullopt) {
  Call call;
  call.member = member;
  call.target = std::move(target);
  call.args = std::move(args);
  call.assigned = std::move(assigned);
  return call;
}

std::string yesNo(bool value) {
  return value ? "true" : "false";
}

std::string number(double value) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, r.ptr);
}

// The property types the automation knows by code, with the names the session stores.
struct PropertyType {
  long code;
  const char* name;
};
constexpr PropertyType kPropertyTypes[] = {{cad::swCustomInfoText, kTextType},
                                           {cad::swCustomInfoNumber, "Number"},
                                           {cad::swCustomInfoDouble, "Double"},
                                           {cad::swCustomInfoYesOrNo, "Yes or no"},
                                           {cad::swCustomInfoDate, "Date"}};

const char* typeNameOf(long code) {
  for (const auto& t : kPropertyTypes) {
    if (t.code == code) return t.name;
  }
  return nullptr;
}

long typeCodeOf(const std::string& name) {
  for (const auto& t : kPropertyTypes) {
    if (name == t.name) return t.code;
  }
  return cad::swCustomInfoUnknown;
}

// What every object inside a document shares: the journal entry and the check that the
// document is still open, as a real automation object goes stale when its document closes.
class Handle {
 protected:
  Handle(Session& session, DocumentPtr doc) : session_(session), doc_(std::move(doc)) {}

  void call(const char* member, const std::string& target, std::vector<std::string> args = {},
            std::optional<std::string> assigned = std::nullopt) {
    session_.receive(received(member, target, std::move(args), std::move(assigned)));
    if (!session_.contains(*doc_) || !doc_->loaded) {
      throw AutomationError(member, target, "Das Dokument ist nicht mehr geöffnet");
    }
  }

  // The call of a member that answers whether it succeeded: true when it is to refuse.
  bool ask(const char* member, const std::string& target, std::vector<std::string> args = {}) {
    const bool refuses = session_.receive(received(member, target, std::move(args)), true);
    if (!session_.contains(*doc_) || !doc_->loaded) {
      throw AutomationError(member, target, "Das Dokument ist nicht mehr geöffnet");
    }
    return refuses;
  }
  bool answer(bool value) { return session_.answered(value); }

  void requireDrawing(const char* member, const std::string& target) {
    if (!doc_->isDrawing()) {
      throw AutomationError(member, target, "Das Dokument ist keine Zeichnung");
    }
  }

  std::string inside(const std::string& name) const { return doc_->title + "/" + name; }

  Session& session_;
  DocumentPtr doc_;
};

class ConfigurationObject : public cad::Configuration, Handle {
 public:
  ConfigurationObject(Session& s, DocumentPtr d, std::string name)
      : Handle(s, std::move(d)), name_(std::move(name)) {}

  std::string Name() override {
    call("Name", inside(name_));
    return name_;
  }

 private:
  std::string name_;
};

class LayerObject : public cad::Layer, Handle {
 public:
  LayerObject(Session& s, DocumentPtr d, std::string name)
      : Handle(s, std::move(d)), name_(std::move(name)) {}

  bool visible() override {
    call("visible", inside(name_));
    return layer().visible;
  }
  void visible(bool value) override {
    call("visible", inside(name_), {}, yesNo(value));
    layer().visible = value;
  }

 private:
  LayerData& layer() {
    LayerData* l = doc_->layer(name_);
    if (!l) throw AutomationError("visible", inside(name_), "Den Layer gibt es nicht mehr");
    return *l;
  }
  std::string name_;
};

class LayerManagerObject : public cad::LayerManager, Handle {
 public:
  LayerManagerObject(Session& s, DocumentPtr d) : Handle(s, std::move(d)) {}

  std::shared_ptr<cad::Layer> GetLayer(const std::string& name) override {
    call("GetLayer", doc_->title, {name});
    if (!doc_->layer(name)) return nullptr;
    return std::make_shared<LayerObject>(session_, doc_, name);
  }
};

class SheetObject : public cad::Sheet, Handle {
 public:
  SheetObject(Session& s, DocumentPtr d) : Handle(s, std::move(d)) {}

  std::vector<double> GetProperties() override {
    call("GetProperties", inside(doc_->sheet.name));
    const SheetData& s = doc_->sheet;
    return {s.format, 0, s.scaleNumerator, s.scaleDenominator};
  }
};

// Views are addressed by position: 0 is the sheet's own view, 1.. the model views.
class ViewHandle : protected Handle {
 protected:
  ViewHandle(Session& s, DocumentPtr d, std::size_t view) : Handle(s, std::move(d)), view_(view) {}

  std::string viewTarget() const {
    if (view_ == 0) return inside(doc_->sheet.name);
    if (view_ <= doc_->views.size()) return inside(doc_->views[view_ - 1].name);
    return inside("?");
  }
  const ViewData* modelView() const {
    return view_ >= 1 && view_ <= doc_->views.size() ? &doc_->views[view_ - 1] : nullptr;
  }
  std::string dimensionTarget(std::size_t index) const {
    const std::vector<DimensionData>* dims = view_ == 0    ? &doc_->sheet.dimensions
                                             : modelView() ? &modelView()->dimensions
                                                           : nullptr;
    const bool named = dims && index < dims->size() && !(*dims)[index].name.empty();
    return viewTarget() + "/" + (named ? (*dims)[index].name : "#" + std::to_string(index + 1));
  }
  const std::vector<DimensionData>& dimensions(const char* member) const {
    if (view_ == 0) return doc_->sheet.dimensions;
    if (const ViewData* v = modelView()) return v->dimensions;
    throw AutomationError(member, viewTarget(), "Die Ansicht gibt es nicht mehr");
  }

  std::size_t view_;
};

class DimensionObject : public cad::Dimension, ViewHandle {
 public:
  DimensionObject(Session& s, DocumentPtr d, std::size_t view, std::size_t index)
      : ViewHandle(s, std::move(d), view), index_(index) {}

  long GetToleranceType() override {
    call("GetToleranceType", target());
    return dimension("GetToleranceType").toleranceType;
  }
  double GetValue2(const std::string& configurationNames) override {
    call("GetValue2", target(), {configurationNames});
    return dimension("GetValue2").value;
  }
  std::string GetToleranceFitValues() override {
    call("GetToleranceFitValues", target());
    return dimension("GetToleranceFitValues").fitValues;
  }

 private:
  std::string target() const { return dimensionTarget(index_); }
  const DimensionData& dimension(const char* member) const {
    const auto& dims = dimensions(member);
    if (index_ >= dims.size()) {
      throw AutomationError(member, target(), "Die Bemaßung gibt es nicht mehr");
    }
    return dims[index_];
  }

  std::size_t index_;
};

class DisplayDimensionObject : public cad::DisplayDimension, ViewHandle {
 public:
  DisplayDimensionObject(Session& s, DocumentPtr d, std::size_t view, std::size_t index)
      : ViewHandle(s, std::move(d), view), index_(index) {}

  std::shared_ptr<cad::DisplayDimension> GetNext3() override {
    call("GetNext3", dimensionTarget(index_));
    if (index_ + 1 >= dimensions("GetNext3").size()) return nullptr;
    return std::make_shared<DisplayDimensionObject>(session_, doc_, view_, index_ + 1);
  }
  std::shared_ptr<cad::Dimension> GetDimension() override {
    call("GetDimension", dimensionTarget(index_));
    if (index_ >= dimensions("GetDimension").size()) {
      throw AutomationError("GetDimension", dimensionTarget(index_),
                            "Die Bemaßung gibt es nicht mehr");
    }
    return std::make_shared<DimensionObject>(session_, doc_, view_, index_);
  }

 private:
  std::size_t index_;
};

class ViewObject : public cad::View, ViewHandle {
 public:
  ViewObject(Session& s, DocumentPtr d, std::size_t view) : ViewHandle(s, std::move(d), view) {}

  std::shared_ptr<cad::View> GetNextView() override {
    call("GetNextView", viewTarget());
    if (view_ >= doc_->views.size()) return nullptr;
    return std::make_shared<ViewObject>(session_, doc_, view_ + 1);
  }
  std::string GetReferencedModelName() override {
    call("GetReferencedModelName", viewTarget());
    const ViewData* v = modelView();
    return v ? v->model : std::string{};
  }
  std::string ReferencedConfiguration() override {
    call("ReferencedConfiguration", viewTarget());
    const ViewData* v = modelView();
    return v ? v->configuration : std::string{};
  }
  std::shared_ptr<cad::DisplayDimension> GetFirstDisplayDimension3() override {
    call("GetFirstDisplayDimension3", viewTarget());
    if (dimensions("GetFirstDisplayDimension3").empty()) return nullptr;
    return std::make_shared<DisplayDimensionObject>(session_, doc_, view_, 0);
  }
  std::shared_ptr<cad::Document> ReferencedDocument() override {
    call("ReferencedDocument", viewTarget());
    const ViewData* v = modelView();
    auto model = v ? session_.findByPath(v->model) : nullptr;
    return model && model->loaded ? documentObject(session_, model) : nullptr;
  }
};

class DocumentObject : public cad::Document, protected Handle {
 public:
  DocumentObject(Session& s, DocumentPtr d) : Handle(s, std::move(d)) {}

  long GetType() override {
    call("GetType", title());
    return doc_->kind;
  }
  std::string GetPathName() override {
    call("GetPathName", title());
    return doc_->path;
  }
  std::string GetTitle() override {
    call("GetTitle", title());
    return doc_->title;
  }
  bool visible() override {
    call("visible", title());
    return doc_->visible;
  }
  void visible(bool value) override {
    call("visible", title(), {}, yesNo(value));
    doc_->visible = value;
  }

  long GetConfigurationCount() override {
    call("GetConfigurationCount", title());
    return static_cast<long>(doc_->configurations.size());
  }
  std::vector<std::string> GetConfigurationNames() override {
    call("GetConfigurationNames", title());
    std::vector<std::string> names;
    for (const auto& c : doc_->configurations) names.push_back(c.name);
    return names;
  }
  std::shared_ptr<cad::Configuration> GetActiveConfiguration() override {
    call("GetActiveConfiguration", title());
    const ConfigurationData* c = doc_->currentConfiguration();
    if (!c) return nullptr;
    return std::make_shared<ConfigurationObject>(session_, doc_, c->name);
  }
  bool ShowConfiguration(const std::string& name) override {
    if (ask("ShowConfiguration", title(), {name})) return false;
    if (!doc_->configuration(name)) return answer(false);
    doc_->activeConfiguration = name;
    return answer(true);
  }

  std::string CustomInfo(const std::string& name) override {
    call("CustomInfo", title(), {name});
    return doc_->properties.value(name);
  }
  void CustomInfo(const std::string& name, const std::string& value) override {
    call("CustomInfo", title(), {name}, value);
    doc_->properties.set(name, value);
  }
  std::string CustomInfo2(const std::string& configuration, const std::string& name) override {
    call("CustomInfo2", title(), {configuration, name});
    const Properties* p = properties(configuration);
    return p ? p->value(name) : std::string{};
  }
  void CustomInfo2(const std::string& configuration, const std::string& name,
                   const std::string& value) override {
    call("CustomInfo2", title(), {configuration, name}, value);
    existingProperties("CustomInfo2", configuration).set(name, value);
  }
  bool AddCustomInfo(const std::string& name, const std::string& type,
                     const std::string& value) override {
    if (ask("AddCustomInfo", title(), {name, type, value})) return false;
    if (type.empty()) return answer(false);
    return answer(doc_->properties.add(name, type, value));
  }
  bool AddCustomInfo3(const std::string& configuration, const std::string& name, long type,
                      const std::string& value) override {
    if (ask("AddCustomInfo3", title(), {configuration, name, std::to_string(type), value})) {
      return false;
    }
    Properties& p = existingProperties("AddCustomInfo3", configuration);
    const char* typeName = typeNameOf(type);
    if (!typeName) return answer(false);
    return answer(p.add(name, typeName, value));
  }
  bool DeleteCustomInfo(const std::string& name) override {
    if (ask("DeleteCustomInfo", title(), {name})) return false;
    return answer(doc_->properties.remove(name));
  }
  bool DeleteCustomInfo2(const std::string& configuration, const std::string& name) override {
    if (ask("DeleteCustomInfo2", title(), {configuration, name})) return false;
    Properties* p = properties(configuration);
    return answer(p && p->remove(name));
  }

  std::vector<std::string> GetCustomInfoNames2(const std::string& configuration) override {
    call("GetCustomInfoNames2", title(), {configuration});
    const Properties* p = properties(configuration);
    return p ? p->names() : std::vector<std::string>{};
  }
  long GetCustomInfoType3(const std::string& configuration, const std::string& name) override {
    call("GetCustomInfoType3", title(), {configuration, name});
    const Properties* p = properties(configuration);
    const Property* property = p ? p->find(name) : nullptr;
    return property ? typeCodeOf(property->type) : cad::swCustomInfoUnknown;
  }

  bool EditRebuild() override {
    if (ask("EditRebuild", title())) return false;
    // The count stops at its largest value rather than wrap.
    if (doc_->rebuilds < std::numeric_limits<int>::max()) ++doc_->rebuilds;
    doc_->rebuiltProperties = doc_->properties;
    return answer(true);
  }
  std::vector<double> GetMassProperties() override {
    call("GetMassProperties", title());
    const Session::Mass m = session_.massProperties(*doc_);
    std::vector<double> out(13, 0.0);
    out[3] = m.volume;
    out[5] = m.mass;
    return out;
  }
  long ResolveAllLightWeightComponents(bool warnUser) override {
    call("ResolveAllLightWeightComponents", title(), {yesNo(warnUser)});
    if (!doc_->isAssembly()) {
      throw AutomationError("ResolveAllLightWeightComponents", title(),
                            "Das Dokument ist keine Baugruppe");
    }
    return 0;
  }
  double GetUserPreferenceDoubleValue(long preference) override {
    call("GetUserPreferenceDoubleValue", title(), {std::to_string(preference)});
    if (preference != cad::swMaterialPropertyDensity || !doc_->isPart()) return 0;
    return doc_->density;
  }
  bool SetUserPreferenceDoubleValue(long preference, double value) override {
    if (ask("SetUserPreferenceDoubleValue", title(), {std::to_string(preference), number(value)})) {
      return false;
    }
    if (preference != cad::swMaterialPropertyDensity || !doc_->isPart() || !(value > 0)) {
      return answer(false);
    }
    doc_->density = value;
    return answer(true);
  }

  std::shared_ptr<cad::LayerManager> GetLayerManager() override {
    call("GetLayerManager", title());
    // Models have no drawing layers: no manager, as the fit rows' writer may ask any document.
    if (!doc_->isDrawing()) return nullptr;
    return std::make_shared<LayerManagerObject>(session_, doc_);
  }
  std::shared_ptr<cad::View> GetFirstView() override {
    call("GetFirstView", title());
    requireDrawing("GetFirstView", title());
    return std::make_shared<ViewObject>(session_, doc_, 0);
  }
  std::shared_ptr<cad::Sheet> GetCurrentSheet() override {
    call("GetCurrentSheet", title());
    requireDrawing("GetCurrentSheet", title());
    return std::make_shared<SheetObject>(session_, doc_);
  }

 protected:
  const std::string& title() const { return doc_->title; }

  // "" addresses the general properties, as SolidWorks does; nullptr for an unknown name.
  Properties* properties(const std::string& configuration) {
    if (configuration.empty()) return &doc_->properties;
    ConfigurationData* c = doc_->configuration(configuration);
    return c ? &c->properties : nullptr;
  }
  // Writing to a configuration that does not exist must not drop the value silently.
  Properties& existingProperties(const char* member, const std::string& configuration) {
    Properties* p = properties(configuration);
    if (!p) {
      throw AutomationError(member, title(),
                            "Die Konfiguration »" + configuration + "« gibt es nicht");
    }
    return *p;
  }
};

// A document that also lists all its properties of one kind at once.
class ListingDocumentObject final : public DocumentObject, public cad::CustomPropertyList {
 public:
  using DocumentObject::DocumentObject;

  std::vector<cad::CustomProperty> GetAll3(const std::string& configuration) override {
    call("GetAll3", title(), {configuration});
    const Properties* p = properties(configuration);
    // A configuration it does not have lists nothing, as its per-name getter reads "".
    std::vector<cad::CustomProperty> all;
    if (!p) return all;
    for (const Property& e : p->items) {
      all.push_back({e.name, typeCodeOf(e.type), e.value, e.evaluated.value_or(e.value)});
    }
    return all;
  }
};

class ApplicationObject : public cad::Application {
 public:
  explicit ApplicationObject(Session& session) : session_(session) {}

  bool visible() override {
    session_.receive(received("visible", kApplication));
    return session_.applicationVisible();
  }
  void visible(bool value) override {
    session_.receive(received("visible", kApplication, {}, yesNo(value)));
    session_.setApplicationVisible(value);
  }
  std::shared_ptr<cad::Document> ActiveDoc() override {
    session_.receive(received("ActiveDoc", kApplication));
    return object(session_.active());
  }
  std::shared_ptr<cad::Document> ActivateDoc2(const std::string& name, bool silent,
                                              long& errors) override {
    session_.receive(received("ActivateDoc2", kApplication, {name, yesNo(silent)}));
    auto doc = session_.findByPath(name);
    if (!doc) doc = session_.findByTitle(name);
    if (!doc || !doc->loaded) {
      errors = kActivateNotLoaded;
      return nullptr;
    }
    session_.activate(doc);
    errors = 0;
    return object(doc);
  }
  std::shared_ptr<cad::Document> OpenDoc(const std::string& path, long type) override {
    session_.receive(received("OpenDoc", kApplication, {path, std::to_string(type)}));
    return object(session_.open(path, type));
  }
  std::shared_ptr<cad::Document> ActivateDoc(const std::string& title) override {
    session_.receive(received("ActivateDoc", kApplication, {title}));
    auto doc = loadedByTitle(title);
    if (!doc) return nullptr;
    session_.activate(doc);
    return object(doc);
  }
  void CloseDoc(const std::string& title) override {
    session_.receive(received("CloseDoc", kApplication, {title}));
    if (auto doc = loadedByTitle(title)) session_.close(doc);
  }
  std::shared_ptr<cad::Document> GetOpenDocumentByName(const std::string& path) override {
    session_.receive(received("GetOpenDocumentByName", kApplication, {path}));
    // Only by full path, and only a document in a window of its own, as SolidWorks promises.
    auto doc = session_.findByPath(path);
    return doc && doc->loaded && doc->visible ? object(doc) : nullptr;
  }

 private:
  DocumentPtr loadedByTitle(const std::string& title) const {
    auto doc = session_.findByTitle(title);
    return doc && doc->loaded ? doc : nullptr;
  }
  std::shared_ptr<cad::Document> object(DocumentPtr doc) {
    return doc ? documentObject(session_, std::move(doc)) : nullptr;
  }

  Session& session_;
};

}  // namespace

std::shared_ptr<cad::Application> Connector::attach() {
  session_.receive(received("attach", kApplication));
  return std::make_shared<ApplicationObject>(session_);
}

std::shared_ptr<cad::Document> documentObject(Session& session, DocumentPtr doc) {
  if (session.listsProperties())
    return std::make_shared<ListingDocumentObject>(session, std::move(doc));
  return std::make_shared<DocumentObject>(session, std::move(doc));
}

}  // namespace bk::sim
