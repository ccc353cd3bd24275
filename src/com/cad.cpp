#include "com/cad.h"

#include "com/dispatch.h"

namespace bk::com {

namespace {

// Each object keeps its IDispatch and names itself in messages by what the caller knows of
// it, without a call to ask.
class ComConfiguration final : public cad::Configuration {
 public:
  explicit ComConfiguration(Object o) : o_(std::move(o)) {}
  std::string Name() override {
    BK_INTERFACE_MEMBER("cad::Configuration::Name");
    return textOf(o_.call("Name"), "Name", o_.target());
  }

 private:
  Object o_;
};

class ComLayer final : public cad::Layer {
 public:
  explicit ComLayer(Object o) : o_(std::move(o)) {}
  bool visible() override {
    BK_INTERFACE_MEMBER("cad::Layer::visible");
    return boolOf(o_.call("Visible"), "Visible", o_.target());
  }
  void visible(bool value) override {
    BK_INTERFACE_MEMBER("cad::Layer::visible");
    o_.put("Visible", {}, Variant::boolean(value));
  }

 private:
  Object o_;
};

class ComLayerManager final : public cad::LayerManager {
 public:
  explicit ComLayerManager(Object o) : o_(std::move(o)) {}
  std::shared_ptr<cad::Layer> GetLayer(const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::LayerManager::GetLayer");
    auto layer = objectOf(o_.call("GetLayer", Args().text(name)), "GetLayer", o_.target(),
                          o_.target() + "/" + name, "SldWorks.Layer");
    return layer ? std::make_shared<ComLayer>(std::move(layer)) : nullptr;
  }

 private:
  Object o_;
};

class ComSheet final : public cad::Sheet {
 public:
  explicit ComSheet(Object o) : o_(std::move(o)) {}
  std::vector<double> GetProperties() override {
    BK_INTERFACE_MEMBER("cad::Sheet::GetProperties");
    return numbersOf(o_.call("GetProperties"), "GetProperties", o_.target());
  }

 private:
  Object o_;
};

class ComDimension final : public cad::Dimension {
 public:
  explicit ComDimension(Object o) : o_(std::move(o)) {}
  long GetToleranceType() override {
    BK_INTERFACE_MEMBER("cad::Dimension::GetToleranceType");
    return longOf(o_.call("GetToleranceType"), "GetToleranceType", o_.target());
  }
  double GetValue2(const std::string& configurationNames) override {
    BK_INTERFACE_MEMBER("cad::Dimension::GetValue2");
    return doubleOf(o_.call("GetValue2", Args().text(configurationNames)), "GetValue2",
                    o_.target());
  }
  std::string GetToleranceFitValues() override {
    BK_INTERFACE_MEMBER("cad::Dimension::GetToleranceFitValues");
    // The hole's and the shaft's fit: an array of two texts, or one text holding both.
    return joinedTextOf(o_.call("GetToleranceFitValues"), "GetToleranceFitValues", o_.target(),
                        ",");
  }

 private:
  Object o_;
};

class ComDisplayDimension final : public cad::DisplayDimension {
 public:
  explicit ComDisplayDimension(Object o) : o_(std::move(o)) {}
  std::shared_ptr<cad::DisplayDimension> GetNext3() override {
    BK_INTERFACE_MEMBER("cad::DisplayDimension::GetNext3");
    auto next = objectOf(o_.call("GetNext3"), "GetNext3", o_.target(), o_.target(),
                         "SldWorks.DisplayDimension");
    return next ? std::make_shared<ComDisplayDimension>(std::move(next)) : nullptr;
  }
  std::shared_ptr<cad::Dimension> GetDimension() override {
    BK_INTERFACE_MEMBER("cad::DisplayDimension::GetDimension");
    auto d = objectOf(o_.call("GetDimension"), "GetDimension", o_.target(), o_.target(),
                      "SldWorks.Dimension");
    return d ? std::make_shared<ComDimension>(std::move(d)) : nullptr;
  }

 private:
  Object o_;
};

class ComView final : public cad::View {
 public:
  explicit ComView(Object o) : o_(std::move(o)) {}
  std::shared_ptr<cad::View> GetNextView() override {
    BK_INTERFACE_MEMBER("cad::View::GetNextView");
    auto next =
        objectOf(o_.call("GetNextView"), "GetNextView", o_.target(), o_.target(), "SldWorks.View");
    return next ? std::make_shared<ComView>(std::move(next)) : nullptr;
  }
  std::string GetReferencedModelName() override {
    BK_INTERFACE_MEMBER("cad::View::GetReferencedModelName");
    return textOf(o_.call("GetReferencedModelName"), "GetReferencedModelName", o_.target());
  }
  std::string ReferencedConfiguration() override {
    BK_INTERFACE_MEMBER("cad::View::ReferencedConfiguration");
    return textOf(o_.call("ReferencedConfiguration"), "ReferencedConfiguration", o_.target());
  }
  std::shared_ptr<cad::DisplayDimension> GetFirstDisplayDimension3() override {
    BK_INTERFACE_MEMBER("cad::View::GetFirstDisplayDimension3");
    auto d = objectOf(o_.call("GetFirstDisplayDimension3"), "GetFirstDisplayDimension3",
                      o_.target(), o_.target() + "/Bemaßung", "SldWorks.DisplayDimension");
    return d ? std::make_shared<ComDisplayDimension>(std::move(d)) : nullptr;
  }
  std::shared_ptr<cad::Document> ReferencedDocument() override;

 private:
  Object o_;
};

constexpr const char* kExtension = "SldWorks.ModelDocExtension";
constexpr const char* kManager = "SldWorks.CustomPropertyManager";

class ComDocument final : public cad::Document, public cad::CustomPropertyList {
 public:
  explicit ComDocument(Object o) : o_(std::move(o)) {}

  // Extension.CustomPropertyManager(configuration).GetAll3(names, types, values, resolved,
  // links): the count, and the arrays written into the arguments.
  std::vector<cad::CustomProperty> GetAll3(const std::string& configuration) override {
    BK_INTERFACE_MEMBER("cad::CustomPropertyList::GetAll3");
    const std::string what =
        o_.target() + (configuration.empty() ? std::string(", Eigenschaften")
                                             : ", Konfiguration »" + configuration + "«");
    for (const auto& [cls, member] : {std::pair{o_.serverClass(), "Extension"},
                                      std::pair{std::string(kExtension), "CustomPropertyManager"},
                                      std::pair{std::string(kManager), "GetAll3"}}) {
      if (lacks(cls, member)) {
        throw AutomationError(member, o_.target(), "diese SolidWorks-Version kennt es nicht");
      }
    }
    if (!extension_) {
      extension_ = objectOf(step(o_, "Extension", {}), "Extension", o_.target(),
                            o_.target() + "/Erweiterung", kExtension);
      if (!extension_) throw AutomationError("Extension", o_.target(), "keine Erweiterung");
    }
    Object manager = objectOf(step(extension_, "CustomPropertyManager", Args().text(configuration)),
                              "CustomPropertyManager", o_.target(), what, kManager);
    if (!manager)
      throw AutomationError("CustomPropertyManager", what, "kein Eigenschaftsverwalter");
    Variant names, types, values, resolved, links;
    const long count = longOf(step(manager, "GetAll3",
                                   Args()
                                       .add(Variant::outVariant(names.get()))
                                       .add(Variant::outVariant(types.get()))
                                       .add(Variant::outVariant(values.get()))
                                       .add(Variant::outVariant(resolved.get()))
                                       .add(Variant::outVariant(links.get()))),
                              "GetAll3", what);
    std::vector<cad::CustomProperty> all;
    if (count == 0) return all;
    const auto n = textsOf(names, "GetAll3", what);
    const auto t = longsOf(types, "GetAll3", what);
    const auto v = textsOf(values, "GetAll3", what);
    const auto r = textsOf(resolved, "GetAll3", what);
    const auto size = static_cast<std::size_t>(count);
    if (count < 0 || n.size() != size || t.size() != size || v.size() != size || r.size() != size) {
      throw AutomationError("GetAll3", what,
                            what + ": " + std::to_string(count) +
                                " Eigenschaften gemeldet, aber Listen anderer Länge geliefert");
    }
    for (std::size_t i = 0; i < size; ++i) all.push_back({n[i], t[i], v[i], r[i]});
    return all;
  }

  long GetType() override {
    BK_INTERFACE_MEMBER("cad::Document::GetType");
    return longOf(o_.call("GetType"), "GetType", o_.target());
  }
  std::string GetPathName() override {
    BK_INTERFACE_MEMBER("cad::Document::GetPathName");
    return textOf(o_.call("GetPathName"), "GetPathName", o_.target());
  }
  std::string GetTitle() override {
    BK_INTERFACE_MEMBER("cad::Document::GetTitle");
    return textOf(o_.call("GetTitle"), "GetTitle", o_.target());
  }
  bool visible() override {
    BK_INTERFACE_MEMBER("cad::Document::visible");
    return boolOf(o_.call("Visible"), "Visible", o_.target());
  }
  void visible(bool value) override {
    BK_INTERFACE_MEMBER("cad::Document::visible");
    o_.put("Visible", {}, Variant::boolean(value));
  }

  long GetConfigurationCount() override {
    BK_INTERFACE_MEMBER("cad::Document::GetConfigurationCount");
    return longOf(o_.call("GetConfigurationCount"), "GetConfigurationCount", o_.target());
  }
  std::shared_ptr<cad::Configuration> GetActiveConfiguration() override {
    BK_INTERFACE_MEMBER("cad::Document::GetActiveConfiguration");
    auto c = objectOf(o_.call("GetActiveConfiguration"), "GetActiveConfiguration", o_.target(),
                      o_.target() + "/Konfiguration", "SldWorks.Configuration");
    return c ? std::make_shared<ComConfiguration>(std::move(c)) : nullptr;
  }
  bool ShowConfiguration(const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::Document::ShowConfiguration");
    return boolOf(o_.call("ShowConfiguration", Args().text(name)), "ShowConfiguration",
                  o_.target());
  }
  std::vector<std::string> GetConfigurationNames() override {
    BK_INTERFACE_MEMBER("cad::Document::GetConfigurationNames");
    return textsOf(o_.call("GetConfigurationNames"), "GetConfigurationNames", o_.target());
  }

  std::string CustomInfo(const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::Document::CustomInfo");
    return textOf(o_.call("CustomInfo", Args().text(name)), "CustomInfo", o_.target());
  }
  void CustomInfo(const std::string& name, const std::string& value) override {
    BK_INTERFACE_MEMBER("cad::Document::CustomInfo");
    o_.put("CustomInfo", Args().text(name), Variant::text(value));
  }
  std::string CustomInfo2(const std::string& configuration, const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::Document::CustomInfo2");
    return textOf(o_.call("CustomInfo2", Args().text(configuration).text(name)), "CustomInfo2",
                  o_.target());
  }
  void CustomInfo2(const std::string& configuration, const std::string& name,
                   const std::string& value) override {
    BK_INTERFACE_MEMBER("cad::Document::CustomInfo2");
    o_.put("CustomInfo2", Args().text(configuration).text(name), Variant::text(value));
  }
  bool AddCustomInfo(const std::string& name, const std::string& type,
                     const std::string& value) override {
    BK_INTERFACE_MEMBER("cad::Document::AddCustomInfo");
    return boolOf(o_.call("AddCustomInfo", Args().text(name).text(type).text(value)),
                  "AddCustomInfo", o_.target());
  }
  bool AddCustomInfo3(const std::string& configuration, const std::string& name, long type,
                      const std::string& value) override {
    BK_INTERFACE_MEMBER("cad::Document::AddCustomInfo3");
    return boolOf(
        o_.call("AddCustomInfo3", Args().text(configuration).text(name).i4(type).text(value)),
        "AddCustomInfo3", o_.target());
  }
  bool DeleteCustomInfo(const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::Document::DeleteCustomInfo");
    return boolOf(o_.call("DeleteCustomInfo", Args().text(name)), "DeleteCustomInfo", o_.target());
  }
  bool DeleteCustomInfo2(const std::string& configuration, const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::Document::DeleteCustomInfo2");
    return boolOf(o_.call("DeleteCustomInfo2", Args().text(configuration).text(name)),
                  "DeleteCustomInfo2", o_.target());
  }

  std::vector<std::string> GetCustomInfoNames2(const std::string& configuration) override {
    BK_INTERFACE_MEMBER("cad::Document::GetCustomInfoNames2");
    return textsOf(o_.call("GetCustomInfoNames2", Args().text(configuration)),
                   "GetCustomInfoNames2", o_.target());
  }
  long GetCustomInfoType3(const std::string& configuration, const std::string& name) override {
    BK_INTERFACE_MEMBER("cad::Document::GetCustomInfoType3");
    return longOf(o_.call("GetCustomInfoType3", Args().text(configuration).text(name)),
                  "GetCustomInfoType3", o_.target());
  }

  bool EditRebuild() override {
    BK_INTERFACE_MEMBER("cad::Document::EditRebuild");
    // The tool does not use its result; older versions of the member return none.
    const Variant done = o_.call("EditRebuild");
    return done.type() == VT_BOOL ? (*done).boolVal != VARIANT_FALSE : true;
  }
  std::vector<double> GetMassProperties() override {
    BK_INTERFACE_MEMBER("cad::Document::GetMassProperties");
    return numbersOf(o_.call("GetMassProperties"), "GetMassProperties", o_.target());
  }
  long ResolveAllLightWeightComponents(bool warnUser) override {
    BK_INTERFACE_MEMBER("cad::Document::ResolveAllLightWeightComponents");
    // Its status is not used: any answer will do.
    const Variant status = o_.call("ResolveAllLightWeightComponents", Args().boolean(warnUser));
    VARIANT number;
    VariantInit(&number);
    if (SUCCEEDED(VariantChangeType(&number, const_cast<VARIANT*>(&*status), 0, VT_I4))) {
      return number.lVal;
    }
    return 0;
  }
  double GetUserPreferenceDoubleValue(long preference) override {
    BK_INTERFACE_MEMBER("cad::Document::GetUserPreferenceDoubleValue");
    return doubleOf(o_.call("GetUserPreferenceDoubleValue", Args().i4(preference)),
                    "GetUserPreferenceDoubleValue", o_.target());
  }
  bool SetUserPreferenceDoubleValue(long preference, double value) override {
    BK_INTERFACE_MEMBER("cad::Document::SetUserPreferenceDoubleValue");
    return boolOf(o_.call("SetUserPreferenceDoubleValue", Args().i4(preference).r8(value)),
                  "SetUserPreferenceDoubleValue", o_.target());
  }

  std::shared_ptr<cad::LayerManager> GetLayerManager() override {
    BK_INTERFACE_MEMBER("cad::Document::GetLayerManager");
    auto m = objectOf(o_.call("GetLayerManager"), "GetLayerManager", o_.target(), o_.target(),
                      "SldWorks.LayerMgr");
    return m ? std::make_shared<ComLayerManager>(std::move(m)) : nullptr;
  }
  std::shared_ptr<cad::View> GetFirstView() override {
    BK_INTERFACE_MEMBER("cad::Document::GetFirstView");
    auto v = objectOf(o_.call("GetFirstView"), "GetFirstView", o_.target(),
                      o_.target() + "/Ansicht", "SldWorks.View");
    return v ? std::make_shared<ComView>(std::move(v)) : nullptr;
  }
  std::shared_ptr<cad::Sheet> GetCurrentSheet() override {
    BK_INTERFACE_MEMBER("cad::Document::GetCurrentSheet");
    auto s = objectOf(o_.call("GetCurrentSheet"), "GetCurrentSheet", o_.target(),
                      o_.target() + "/Blatt", "SldWorks.Sheet");
    return s ? std::make_shared<ComSheet>(std::move(s)) : nullptr;
  }

 private:
  // A call of the list's path; a member the server class does not know is noted, so that
  // the next command reads name by name at once.
  static Variant step(const Object& on, const char* member, Args args) {
    try {
      return on.call(member, std::move(args));
    } catch (const ComFailure& e) {
      if (e.code() == DISP_E_UNKNOWNNAME || e.code() == DISP_E_MEMBERNOTFOUND) {
        noteLacking(on.serverClass(), member);
      }
      throw;
    }
  }

  Object o_;
  Object extension_;
};

std::shared_ptr<cad::Document> document(Object o) {
  return o ? std::make_shared<ComDocument>(std::move(o)) : nullptr;
}

std::shared_ptr<cad::Document> ComView::ReferencedDocument() {
  BK_INTERFACE_MEMBER("cad::View::ReferencedDocument");
  return document(objectOf(o_.call("ReferencedDocument"), "ReferencedDocument", o_.target(),
                           o_.target() + "/Modell", "SldWorks.ModelDoc2"));
}

class ComApplication final : public cad::Application {
 public:
  explicit ComApplication(Object o) : o_(std::move(o)) {}

  bool visible() override {
    BK_INTERFACE_MEMBER("cad::Application::visible");
    return boolOf(o_.call("Visible"), "Visible", o_.target());
  }
  void visible(bool value) override {
    BK_INTERFACE_MEMBER("cad::Application::visible");
    o_.put("Visible", {}, Variant::boolean(value));
  }
  std::shared_ptr<cad::Document> ActiveDoc() override {
    BK_INTERFACE_MEMBER("cad::Application::ActiveDoc");
    return document(objectOf(o_.call("ActiveDoc"), "ActiveDoc", o_.target(), "aktives Dokument",
                             "SldWorks.ModelDoc2"));
  }
  std::shared_ptr<cad::Document> ActivateDoc2(const std::string& name, bool silent,
                                              long& errors) override {
    BK_INTERFACE_MEMBER("cad::Application::ActivateDoc2");
    long code = 0;
    auto result =
        o_.call("ActivateDoc2", Args().text(name).boolean(silent).add(Variant::outLong(&code)));
    errors = code;
    return document(
        objectOf(std::move(result), "ActivateDoc2", o_.target(), name, "SldWorks.ModelDoc2"));
  }
  std::shared_ptr<cad::Document> OpenDoc(const std::string& path, long type) override {
    BK_INTERFACE_MEMBER("cad::Application::OpenDoc");
    return document(objectOf(o_.call("OpenDoc", Args().text(path).i4(type)), "OpenDoc", o_.target(),
                             path, "SldWorks.ModelDoc2"));
  }
  std::shared_ptr<cad::Document> ActivateDoc(const std::string& title) override {
    BK_INTERFACE_MEMBER("cad::Application::ActivateDoc");
    return document(objectOf(o_.call("ActivateDoc", Args().text(title)), "ActivateDoc", o_.target(),
                             title, "SldWorks.ModelDoc2"));
  }
  void CloseDoc(const std::string& title) override {
    BK_INTERFACE_MEMBER("cad::Application::CloseDoc");
    o_.call("CloseDoc", Args().text(title));
  }
  std::shared_ptr<cad::Document> GetOpenDocumentByName(const std::string& path) override {
    BK_INTERFACE_MEMBER("cad::Application::GetOpenDocumentByName");
    return document(objectOf(o_.call("GetOpenDocumentByName", Args().text(path)),
                             "GetOpenDocumentByName", o_.target(), path, "SldWorks.ModelDoc2"));
  }

 private:
  Object o_;
};

}  // namespace

std::shared_ptr<cad::Application> CadConnector::attach() {
  BK_INTERFACE_MEMBER("cad::Connector::attach");
  return std::make_shared<ComApplication>(
      Object(connect("SldWorks.Application"), "SolidWorks", "SldWorks.SldWorks"));
}

}  // namespace bk::com
