#include "com/cad.h"

#include "com/dispatch.h"

namespace bk::com {

namespace {

// Each object keeps its IDispatch and names itself in messages by what the caller knows of
// it, without a call to ask.
class ComConfiguration final : public cad::Configuration {
 public:
  explicit ComConfiguration(Object o) : o_(std::move(o)) {}
  std::string Name() override { return textOf(o_.call("Name"), "Name", o_.target()); }

 private:
  Object o_;
};

class ComLayer final : public cad::Layer {
 public:
  explicit ComLayer(Object o) : o_(std::move(o)) {}
  bool visible() override { return boolOf(o_.call("Visible"), "Visible", o_.target()); }
  void visible(bool value) override { o_.put("Visible", {}, Variant::boolean(value)); }

 private:
  Object o_;
};

class ComLayerManager final : public cad::LayerManager {
 public:
  explicit ComLayerManager(Object o) : o_(std::move(o)) {}
  std::shared_ptr<cad::Layer> GetLayer(const std::string& name) override {
    auto layer = objectOf(o_.call("GetLayer", Args().text(name)), "GetLayer", o_.target(),
                          o_.target() + "/" + name);
    return layer ? std::make_shared<ComLayer>(std::move(layer)) : nullptr;
  }

 private:
  Object o_;
};

class ComSheet final : public cad::Sheet {
 public:
  explicit ComSheet(Object o) : o_(std::move(o)) {}
  std::vector<double> GetProperties() override {
    return numbersOf(o_.call("GetProperties"), "GetProperties", o_.target());
  }

 private:
  Object o_;
};

class ComDimension final : public cad::Dimension {
 public:
  explicit ComDimension(Object o) : o_(std::move(o)) {}
  long GetToleranceType() override {
    return longOf(o_.call("GetToleranceType"), "GetToleranceType", o_.target());
  }
  double GetValue2(const std::string& configurationNames) override {
    return doubleOf(o_.call("GetValue2", Args().text(configurationNames)), "GetValue2",
                    o_.target());
  }
  std::string GetToleranceFitValues() override {
    return textOf(o_.call("GetToleranceFitValues"), "GetToleranceFitValues", o_.target());
  }

 private:
  Object o_;
};

class ComDisplayDimension final : public cad::DisplayDimension {
 public:
  explicit ComDisplayDimension(Object o) : o_(std::move(o)) {}
  std::shared_ptr<cad::DisplayDimension> GetNext3() override {
    auto next = objectOf(o_.call("GetNext3"), "GetNext3", o_.target(), o_.target());
    return next ? std::make_shared<ComDisplayDimension>(std::move(next)) : nullptr;
  }
  std::shared_ptr<cad::Dimension> GetDimension() override {
    auto d = objectOf(o_.call("GetDimension"), "GetDimension", o_.target(), o_.target());
    return d ? std::make_shared<ComDimension>(std::move(d)) : nullptr;
  }

 private:
  Object o_;
};

class ComView final : public cad::View {
 public:
  explicit ComView(Object o) : o_(std::move(o)) {}
  std::shared_ptr<cad::View> GetNextView() override {
    auto next = objectOf(o_.call("GetNextView"), "GetNextView", o_.target(), o_.target());
    return next ? std::make_shared<ComView>(std::move(next)) : nullptr;
  }
  std::string GetReferencedModelName() override {
    return textOf(o_.call("GetReferencedModelName"), "GetReferencedModelName", o_.target());
  }
  std::string ReferencedConfiguration() override {
    return textOf(o_.call("ReferencedConfiguration"), "ReferencedConfiguration", o_.target());
  }
  std::shared_ptr<cad::DisplayDimension> GetFirstDisplayDimension3() override {
    auto d = objectOf(o_.call("GetFirstDisplayDimension3"), "GetFirstDisplayDimension3",
                      o_.target(), o_.target() + "/Bemaßung");
    return d ? std::make_shared<ComDisplayDimension>(std::move(d)) : nullptr;
  }
  std::shared_ptr<cad::Document> ReferencedDocument() override;

 private:
  Object o_;
};

class ComDocument final : public cad::Document {
 public:
  explicit ComDocument(Object o) : o_(std::move(o)) {}

  long GetType() override { return longOf(o_.call("GetType"), "GetType", o_.target()); }
  std::string GetPathName() override {
    return textOf(o_.call("GetPathName"), "GetPathName", o_.target());
  }
  std::string GetTitle() override { return textOf(o_.call("GetTitle"), "GetTitle", o_.target()); }
  bool visible() override { return boolOf(o_.call("Visible"), "Visible", o_.target()); }
  void visible(bool value) override { o_.put("Visible", {}, Variant::boolean(value)); }

  long GetConfigurationCount() override {
    return longOf(o_.call("GetConfigurationCount"), "GetConfigurationCount", o_.target());
  }
  std::shared_ptr<cad::Configuration> GetActiveConfiguration() override {
    auto c = objectOf(o_.call("GetActiveConfiguration"), "GetActiveConfiguration", o_.target(),
                      o_.target() + "/Konfiguration");
    return c ? std::make_shared<ComConfiguration>(std::move(c)) : nullptr;
  }
  bool ShowConfiguration(const std::string& name) override {
    return boolOf(o_.call("ShowConfiguration", Args().text(name)), "ShowConfiguration",
                  o_.target());
  }
  std::vector<std::string> GetConfigurationNames() override {
    return textsOf(o_.call("GetConfigurationNames"), "GetConfigurationNames", o_.target());
  }

  std::string CustomInfo(const std::string& name) override {
    return textOf(o_.call("CustomInfo", Args().text(name)), "CustomInfo", o_.target());
  }
  void CustomInfo(const std::string& name, const std::string& value) override {
    o_.put("CustomInfo", Args().text(name), Variant::text(value));
  }
  std::string CustomInfo2(const std::string& configuration, const std::string& name) override {
    return textOf(o_.call("CustomInfo2", Args().text(configuration).text(name)), "CustomInfo2",
                  o_.target());
  }
  void CustomInfo2(const std::string& configuration, const std::string& name,
                   const std::string& value) override {
    o_.put("CustomInfo2", Args().text(configuration).text(name), Variant::text(value));
  }
  bool AddCustomInfo(const std::string& name, const std::string& type,
                     const std::string& value) override {
    return boolOf(o_.call("AddCustomInfo", Args().text(name).text(type).text(value)),
                  "AddCustomInfo", o_.target());
  }
  bool AddCustomInfo3(const std::string& configuration, const std::string& name, long type,
                      const std::string& value) override {
    return boolOf(
        o_.call("AddCustomInfo3", Args().text(configuration).text(name).i4(type).text(value)),
        "AddCustomInfo3", o_.target());
  }
  bool DeleteCustomInfo(const std::string& name) override {
    return boolOf(o_.call("DeleteCustomInfo", Args().text(name)), "DeleteCustomInfo", o_.target());
  }
  bool DeleteCustomInfo2(const std::string& configuration, const std::string& name) override {
    return boolOf(o_.call("DeleteCustomInfo2", Args().text(configuration).text(name)),
                  "DeleteCustomInfo2", o_.target());
  }

  std::vector<std::string> GetCustomInfoNames2(const std::string& configuration) override {
    return textsOf(o_.call("GetCustomInfoNames2", Args().text(configuration)),
                   "GetCustomInfoNames2", o_.target());
  }
  long GetCustomInfoType3(const std::string& configuration, const std::string& name) override {
    return longOf(o_.call("GetCustomInfoType3", Args().text(configuration).text(name)),
                  "GetCustomInfoType3", o_.target());
  }

  bool EditRebuild() override { return boolOf(o_.call("EditRebuild"), "EditRebuild", o_.target()); }
  std::vector<double> GetMassProperties() override {
    return numbersOf(o_.call("GetMassProperties"), "GetMassProperties", o_.target());
  }
  long ResolveAllLightWeightComponents(bool warnUser) override {
    return longOf(o_.call("ResolveAllLightWeightComponents", Args().boolean(warnUser)),
                  "ResolveAllLightWeightComponents", o_.target());
  }
  double GetUserPreferenceDoubleValue(long preference) override {
    return doubleOf(o_.call("GetUserPreferenceDoubleValue", Args().i4(preference)),
                    "GetUserPreferenceDoubleValue", o_.target());
  }
  bool SetUserPreferenceDoubleValue(long preference, double value) override {
    return boolOf(o_.call("SetUserPreferenceDoubleValue", Args().i4(preference).r8(value)),
                  "SetUserPreferenceDoubleValue", o_.target());
  }

  std::shared_ptr<cad::LayerManager> GetLayerManager() override {
    auto m = objectOf(o_.call("GetLayerManager"), "GetLayerManager", o_.target(), o_.target());
    return m ? std::make_shared<ComLayerManager>(std::move(m)) : nullptr;
  }
  std::shared_ptr<cad::View> GetFirstView() override {
    auto v =
        objectOf(o_.call("GetFirstView"), "GetFirstView", o_.target(), o_.target() + "/Ansicht");
    return v ? std::make_shared<ComView>(std::move(v)) : nullptr;
  }
  std::shared_ptr<cad::Sheet> GetCurrentSheet() override {
    auto s = objectOf(o_.call("GetCurrentSheet"), "GetCurrentSheet", o_.target(),
                      o_.target() + "/Blatt");
    return s ? std::make_shared<ComSheet>(std::move(s)) : nullptr;
  }

 private:
  Object o_;
};

std::shared_ptr<cad::Document> document(Object o) {
  return o ? std::make_shared<ComDocument>(std::move(o)) : nullptr;
}

std::shared_ptr<cad::Document> ComView::ReferencedDocument() {
  return document(objectOf(o_.call("ReferencedDocument"), "ReferencedDocument", o_.target(),
                           o_.target() + "/Modell"));
}

class ComApplication final : public cad::Application {
 public:
  explicit ComApplication(Object o) : o_(std::move(o)) {}

  bool visible() override { return boolOf(o_.call("Visible"), "Visible", o_.target()); }
  void visible(bool value) override { o_.put("Visible", {}, Variant::boolean(value)); }
  std::shared_ptr<cad::Document> ActiveDoc() override {
    return document(objectOf(o_.call("ActiveDoc"), "ActiveDoc", o_.target(), "aktives Dokument"));
  }
  std::shared_ptr<cad::Document> ActivateDoc2(const std::string& name, bool silent,
                                              long& errors) override {
    long code = 0;
    auto result =
        o_.call("ActivateDoc2", Args().text(name).boolean(silent).add(Variant::outLong(&code)));
    errors = code;
    return document(objectOf(std::move(result), "ActivateDoc2", o_.target(), name));
  }
  std::shared_ptr<cad::Document> OpenDoc(const std::string& path, long type) override {
    return document(
        objectOf(o_.call("OpenDoc", Args().text(path).i4(type)), "OpenDoc", o_.target(), path));
  }
  std::shared_ptr<cad::Document> ActivateDoc(const std::string& title) override {
    return document(
        objectOf(o_.call("ActivateDoc", Args().text(title)), "ActivateDoc", o_.target(), title));
  }
  void CloseDoc(const std::string& title) override { o_.call("CloseDoc", Args().text(title)); }
  std::shared_ptr<cad::Document> GetOpenDocumentByName(const std::string& path) override {
    return document(objectOf(o_.call("GetOpenDocumentByName", Args().text(path)),
                             "GetOpenDocumentByName", o_.target(), path));
  }

 private:
  Object o_;
};

}  // namespace

std::shared_ptr<cad::Application> CadConnector::attach() {
  return std::make_shared<ComApplication>(Object(connect("SldWorks.Application"), "SolidWorks"));
}

}  // namespace bk::com
