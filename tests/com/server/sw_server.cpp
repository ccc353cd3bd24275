// Test server "SldWorks.Application": the simulated SolidWorks behind IDispatch, out of
// process. Options: --session <json> (the documents), --log <file> (every member called),
// --busy <n> (reject the first n calls), --fail <member> (every call of it fails in the
// simulation), --refuse <member> (every call of it answers false and does nothing, as
// SolidWorks does with a value it will not take), --odd <member> (it answers with a date
// instead of its type), --busy-ms <ms> (reject calls for that long), --latency-ms <ms> (every
// call takes that long), --fit-text (fit values as one text instead of the array of two texts
// SolidWorks gives), --no-list (documents offer no Extension, so no GetAll3, as before its
// version).

#include <windows.h>

#include <cstdio>
#include <memory>
#include <string>

#include "server/automation.h"
#include "server/ids.h"
#include "sim/automation.h"
#include "sim/session_file.h"

namespace bk::testserver {
namespace {

// Shared by the whole process: wWinMain fills it before serving, SldWorks::invoke attaches to it
// anew on each call, and modelDocMembers reads it whenever a ModelDoc is wrapped. So options that
// change it must be applied before serve().
sim::Session session;
// Compared with the bare member name, whatever the class: "Visible" matches reads on Layer,
// ModelDoc and SldWorks alike. Property puts return before answer() and so are not affected.
std::string oddMember;
bool fitText = false;

// A member that was told to answer with the wrong type does so, after doing its work.
Variant answer(const Call& call, Variant value) {
  // The caller evaluates the value argument first, so the simulation has already been asked, and
  // changed if the member changes it, when the result is swapped.
  if (call.member() != oddMember) return value;
  Variant odd;
  // The tag and the union field must agree: VT_DATE makes the receiver read the date field. It is
  // plain data, so the returned variant owns nothing that needs freeing.
  odd.get()->vt = VT_DATE;
  odd.get()->date = 46000;
  return odd;
}

// Each call creates a fresh COM wrapper around the same simulated object, so asking twice for the
// active document gives two wrappers sharing one state. A null inner pointer, such as the end of a
// view chain, becomes a null object instead of a wrapper that would dereference nothing. T must be
// a complete type wherever this is instantiated.
template <typename T, typename Inner>
Variant wrap(const std::shared_ptr<Inner>& inner) {
  return objectValue(inner ? new T(inner) : nullptr);
}

class Configuration final : public Automation {
 public:
  explicit Configuration(std::shared_ptr<cad::Configuration> c)
      : Automation("Configuration", {"Name"}), c_(std::move(c)) {}
  // With a single name in the list given to Automation, the member is not checked here. A second
  // name would need a branch first.
  Variant invoke(const Call& call) override { return answer(call, textValue(c_->Name())); }

 private:
  std::shared_ptr<cad::Configuration> c_;
};

class Layer final : public Automation {
 public:
  explicit Layer(std::shared_ptr<cad::Layer> l)
      : Automation("Layer", {"Visible"}), l_(std::move(l)) {}
  Variant invoke(const Call& call) override {
    // Put and get arrive under the same name, so the kind of call decides. The put returns an
    // empty variant.
    if (call.isPut()) {
      l_->visible(call.valueBoolean());
      return {};
    }
    return answer(call, boolValue(l_->visible()));
  }

 private:
  std::shared_ptr<cad::Layer> l_;
};

class LayerMgr final : public Automation {
 public:
  explicit LayerMgr(std::shared_ptr<cad::LayerManager> m)
      : Automation("LayerMgr", {"GetLayer"}), m_(std::move(m)) {}
  Variant invoke(const Call& call) override {
    // A layer the manager answers with null reaches the client as a null object through wrap.
    return answer(call, wrap<Layer>(m_->GetLayer(call.text(0))));
  }

 private:
  std::shared_ptr<cad::LayerManager> m_;
};

class Sheet final : public Automation {
 public:
  explicit Sheet(std::shared_ptr<cad::Sheet> s)
      : Automation("Sheet", {"GetProperties"}), s_(std::move(s)) {}
  Variant invoke(const Call& call) override {
    return answer(call, doublesValue(s_->GetProperties()));
  }

 private:
  std::shared_ptr<cad::Sheet> s_;
};

class Dimension final : public Automation {
 public:
  explicit Dimension(std::shared_ptr<cad::Dimension> d)
      : Automation("Dimension", {"GetToleranceType", "GetValue2", "GetToleranceFitValues"}),
        d_(std::move(d)) {}
  Variant invoke(const Call& call) override {
    const std::string& m = call.member();
    if (m == "GetToleranceType") return answer(call, longValue(d_->GetToleranceType()));
    if (m == "GetValue2") return answer(call, doubleValue(d_->GetValue2(call.text(0))));
    // The hole's and the shaft's fit designation.
    const std::string both = d_->GetToleranceFitValues();
    // By default the combined text is split at the first comma: "H7,g6" gives "H7" and "g6".
    // Without a comma, find gives npos, so substr(0, npos) keeps the whole text as the first entry
    // and the second stays empty; the array has two entries either way.
    if (fitText) return answer(call, textValue(both));
    const auto comma = both.find(',');
    return answer(call, textsValue({both.substr(0, comma),
                                    comma == std::string::npos ? "" : both.substr(comma + 1)}));
  }

 private:
  std::shared_ptr<cad::Dimension> d_;
};

// A link in a chain: the client gets the first one from View and follows GetNext3 until it
// receives a null object.
class DisplayDimension final : public Automation {
 public:
  explicit DisplayDimension(std::shared_ptr<cad::DisplayDimension> d)
      : Automation("DisplayDimension", {"GetNext3", "GetDimension"}), d_(std::move(d)) {}
  Variant invoke(const Call& call) override {
    if (call.member() == "GetNext3") return answer(call, wrap<DisplayDimension>(d_->GetNext3()));
    return answer(call, wrap<Dimension>(d_->GetDimension()));
  }

 private:
  std::shared_ptr<cad::DisplayDimension> d_;
};

// View and ModelDoc hand out each other: a document gives its first view, a view gives its
// referenced document. This declaration and the late definition of View::invoke break that circle.
class ModelDoc;

class View final : public Automation {
 public:
  explicit View(std::shared_ptr<cad::View> v)
      : Automation("View", {"GetNextView", "GetReferencedModelName", "ReferencedConfiguration",
                            "GetFirstDisplayDimension3", "ReferencedDocument"}),
        v_(std::move(v)) {}
  Variant invoke(const Call& call) override;

 private:
  std::shared_ptr<cad::View> v_;
};

// Extension.CustomPropertyManager(configuration).GetAll3: every property in one call.
class PropertyManager final : public Automation {
 public:
  // The configuration is fixed when the manager is made, since GetAll3 has no argument for it;
  // each CustomPropertyManager call creates a manager of its own.
  PropertyManager(std::shared_ptr<cad::Document> d, std::string configuration)
      : Automation("CustomPropertyManager", {"GetAll3"}),
        d_(std::move(d)),
        configuration_(std::move(configuration)) {}
  // GetAll3(names, types, values, resolved, links): the count; the lists through the
  // arguments, left empty when there are no properties.
  Variant invoke(const Call& call) override {
    // The count must match exactly, because the loops below address positions 0 to 4 without
    // further checks.
    if (call.count() != 5) throw BadArgument{DISP_E_BADPARAMCOUNT, 0};
    // All five arguments are fetched before the simulation is asked, so an argument that cannot
    // serve as output stops the call early, and the path without properties goes through the same
    // step.
    for (std::size_t i = 0; i < 5; ++i) call.outVariant(i);
    // Listing is a separate interface that a document may not implement; the cast then gives null
    // and the call ends as an automation error.
    auto* list = dynamic_cast<cad::CustomPropertyList*>(d_.get());
    if (!list) throw AutomationError("GetAll3", configuration_, "keine Liste");
    const auto all = list->GetAll3(configuration_);
    if (!all.empty()) {
      std::vector<std::string> names, values, resolved;
      std::vector<long> types, links;
      // The five vectors run in parallel: index i describes the same property in each, so every
      // pass must append to all of them.
      for (const cad::CustomProperty& p : all) {
        names.push_back(p.name);
        types.push_back(p.type);
        values.push_back(p.value);
        resolved.push_back(p.resolved);
        links.push_back(0);
      }
      // The order here is the order of the client's arguments; swapping two entries would hand
      // over the wrong lists without any error.
      Variant lists[] = {textsValue(names), longsValue(types), textsValue(values),
                         textsValue(resolved), longsValue(links)};
      // The assignment copies the variant structure, not the array behind it, so ownership passes
      // to the client's argument. Marking the local one empty keeps its destructor from freeing
      // that same array.
      for (std::size_t i = 0; i < 5; ++i) {
        call.outVariant(i) = *lists[i];
        lists[i].get()->vt = VT_EMPTY;
      }
    }
    return answer(call, longValue(static_cast<long>(all.size())));
  }

 private:
  std::shared_ptr<cad::Document> d_;
  std::string configuration_;
};

class Extension final : public Automation {
 public:
  explicit Extension(std::shared_ptr<cad::Document> d)
      : Automation("ModelDocExtension", {"CustomPropertyManager"}), d_(std::move(d)) {}
  Variant invoke(const Call& call) override {
    return answer(call, objectValue(new PropertyManager(d_, call.text(0))));
  }

 private:
  std::shared_ptr<cad::Document> d_;
};

// The document's members; with all-in-one listing, also its extension.
std::vector<std::string> modelDocMembers() {
  std::vector<std::string> members = {"GetType",
                                      "GetPathName",
                                      "GetTitle",
                                      "Visible",
                                      "GetConfigurationCount",
                                      "GetActiveConfiguration",
                                      "ShowConfiguration",
                                      "GetConfigurationNames",
                                      "CustomInfo",
                                      "CustomInfo2",
                                      "AddCustomInfo",
                                      "AddCustomInfo3",
                                      "DeleteCustomInfo",
                                      "DeleteCustomInfo2",
                                      "GetCustomInfoNames2",
                                      "GetCustomInfoType3",
                                      "EditRebuild",
                                      "GetMassProperties",
                                      "ResolveAllLightWeightComponents",
                                      "SetUserPreferenceDoubleValue",
                                      "GetUserPreferenceDoubleValue",
                                      "GetLayerManager",
                                      "GetFirstView",
                                      "GetCurrentSheet"};
  // The list is built for each ModelDoc, so whether the client can find Extension by name depends
  // on the session setting at the moment of wrapping.
  if (session.listsProperties()) members.push_back("Extension");
  return members;
}

// Dispatch goes by comparing names in turn, and the last return takes whatever is left as
// GetCurrentSheet. A name added to modelDocMembers without a branch here would therefore answer
// with a sheet.
class ModelDoc final : public Automation {
 public:
  explicit ModelDoc(std::shared_ptr<cad::Document> d)
      : Automation("ModelDoc2", modelDocMembers()), d_(std::move(d)) {}

  Variant invoke(const Call& call) override {
    const std::string& m = call.member();
    cad::Document& d = *d_;
    if (m == "Visible") {
      if (call.isPut()) {
        d.visible(call.valueBoolean());
        return {};
      }
      return answer(call, boolValue(d.visible()));
    }
    // A property with a parameter: the name is argument 0 for both put and get, while the assigned
    // value comes separately through valueText.
    if (m == "CustomInfo") {
      if (call.isPut()) {
        d.CustomInfo(call.text(0), call.valueText());
        return {};
      }
      return answer(call, textValue(d.CustomInfo(call.text(0))));
    }
    if (m == "CustomInfo2") {
      if (call.isPut()) {
        d.CustomInfo2(call.text(0), call.text(1), call.valueText());
        return {};
      }
      return answer(call, textValue(d.CustomInfo2(call.text(0), call.text(1))));
    }
    if (m == "Extension") return answer(call, objectValue(new Extension(d_)));
    if (m == "GetType") return answer(call, longValue(d.GetType()));
    if (m == "GetPathName") return answer(call, textValue(d.GetPathName()));
    if (m == "GetTitle") return answer(call, textValue(d.GetTitle()));
    if (m == "GetConfigurationCount") return answer(call, longValue(d.GetConfigurationCount()));
    if (m == "GetActiveConfiguration") {
      return answer(call, wrap<Configuration>(d.GetActiveConfiguration()));
    }
    if (m == "ShowConfiguration") return answer(call, boolValue(d.ShowConfiguration(call.text(0))));
    if (m == "GetConfigurationNames") return answer(call, textsValue(d.GetConfigurationNames()));
    if (m == "AddCustomInfo") {
      return answer(call, boolValue(d.AddCustomInfo(call.text(0), call.text(1), call.text(2))));
    }
    // Unlike AddCustomInfo, which takes text in all its positions, this one expects a number at
    // position 2 and has a fourth argument.
    if (m == "AddCustomInfo3") {
      return answer(call, boolValue(d.AddCustomInfo3(call.text(0), call.text(1), call.integer(2),
                                                     call.text(3))));
    }
    if (m == "DeleteCustomInfo") return answer(call, boolValue(d.DeleteCustomInfo(call.text(0))));
    if (m == "DeleteCustomInfo2") {
      return answer(call, boolValue(d.DeleteCustomInfo2(call.text(0), call.text(1))));
    }
    if (m == "GetCustomInfoNames2") {
      return answer(call, textsValue(d.GetCustomInfoNames2(call.text(0))));
    }
    if (m == "GetCustomInfoType3") {
      return answer(call, longValue(d.GetCustomInfoType3(call.text(0), call.text(1))));
    }
    // The rebuild member of this generation gives no result.
    if (m == "EditRebuild") {
      d.EditRebuild();
      // Going through answer() with an empty variant still lets --odd replace the missing result.
      return answer(call, {});
    }
    if (m == "GetMassProperties") return answer(call, doublesValue(d.GetMassProperties()));
    if (m == "ResolveAllLightWeightComponents") {
      return answer(call, longValue(d.ResolveAllLightWeightComponents(call.boolean(0))));
    }
    if (m == "SetUserPreferenceDoubleValue") {
      return answer(call,
                    boolValue(d.SetUserPreferenceDoubleValue(call.integer(0), call.number(1))));
    }
    if (m == "GetUserPreferenceDoubleValue") {
      return answer(call, doubleValue(d.GetUserPreferenceDoubleValue(call.integer(0))));
    }
    if (m == "GetLayerManager") return answer(call, wrap<LayerMgr>(d.GetLayerManager()));
    if (m == "GetFirstView") return answer(call, wrap<View>(d.GetFirstView()));
    return answer(call, wrap<Sheet>(d.GetCurrentSheet()));
  }

 private:
  std::shared_ptr<cad::Document> d_;
};

// Defined only here because wrap<ModelDoc> constructs a ModelDoc and needs the complete class.
Variant View::invoke(const Call& call) {
  const std::string& m = call.member();
  if (m == "GetNextView") return answer(call, wrap<View>(v_->GetNextView()));
  if (m == "GetReferencedModelName") return answer(call, textValue(v_->GetReferencedModelName()));
  if (m == "ReferencedConfiguration") {
    return answer(call, textValue(v_->ReferencedConfiguration()));
  }
  if (m == "ReferencedDocument") return answer(call, wrap<ModelDoc>(v_->ReferencedDocument()));
  return answer(call, wrap<DisplayDimension>(v_->GetFirstDisplayDimension3()));
}

// The root object: clients reach documents through it, and everything else through those. It keeps
// no state of its own; that lives in the session.
class SldWorks final : public Automation {
 public:
  SldWorks()
      : Automation("SldWorks", {"Visible", "ActiveDoc", "ActivateDoc2", "OpenDoc", "ActivateDoc",
                                "CloseDoc", "GetOpenDocumentByName", "ExitApp"}) {}

  Variant invoke(const Call& call) override {
    // Every call reaches the application as the simulation's attach gives it.
    auto app = sim::Connector(session).attach();
    // The attach above happens before the name is looked at, so if it throws, no member is carried
    // out, not even ExitApp.
    const std::string& m = call.member();
    if (m == "Visible") {
      if (call.isPut()) {
        app->visible(call.valueBoolean());
        return {};
      }
      return answer(call, boolValue(app->visible()));
    }
    if (m == "ActiveDoc") return answer(call, wrap<ModelDoc>(app->ActiveDoc()));
    if (m == "ActivateDoc2") {
      // The client's output is fetched before activating, so failing to get it leaves the active
      // document unchanged. The code goes through a local and is stored only once ActivateDoc2 has
      // returned; an exception skips that store.
      long& errors = call.outLong(2);
      long code = 0;
      auto doc = app->ActivateDoc2(call.text(0), call.boolean(1), code);
      errors = code;
      return answer(call, wrap<ModelDoc>(doc));
    }
    if (m == "OpenDoc")
      return answer(call, wrap<ModelDoc>(app->OpenDoc(call.text(0), call.integer(1))));
    if (m == "ActivateDoc") return answer(call, wrap<ModelDoc>(app->ActivateDoc(call.text(0))));
    if (m == "GetOpenDocumentByName") {
      return answer(call, wrap<ModelDoc>(app->GetOpenDocumentByName(call.text(0))));
    }
    if (m == "CloseDoc") {
      app->CloseDoc(call.text(0));
      return {};
    }
    // ExitApp: the test that started the server through COM ends it.
    PostQuitMessage(0);
    // The quit message is merely queued, so this call still returns normally to the client. Every
    // name without a branch above ends here too, so a new member needs its branch before this
    // point.
    return {};
  }
};

}  // namespace
}  // namespace bk::testserver

// Exit codes: 1 when COM cannot be initialised, 2 when the session cannot be loaded, 0 after
// registering or after a normal run.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace bk::testserver;
  // In a single-threaded apartment COM delivers calls through this thread's message queue, which
  // is why the globals above are used without a lock.
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  // The default is a marker no command line is expected to contain, so a given but empty
  // --register still counts as registering and differs from an absent one.
  if (const std::string args = option("register", "\x01"); args != "\x01") {
    registerClass(kSldWorksClass, {"SldWorks.Application"}, args);
    return 0;
  }
  // Set first, so that a session failure further down already reaches the log.
  setLog(option("log"));
  setBusy(std::stol(option("busy", "0")));
  oddMember = option("odd");
  // Any value other than "no" switches this on; leaving the option out yields "no".
  fitText = option("fit-text", "no") != "no";
  // SolidWorks lists all properties in one call since long; --no-list for a version before.
  session.setListsProperties(option("no-list", "no") == "no");
  setBusyFor(std::stol(option("busy-ms", "0")));
  setLatency(std::stol(option("latency-ms", "0")));
  try {
    // Loaded before the class is registered, so a broken session file ends the process before a
    // client can connect.
    bk::sim::loadSession(session, option("session"));
  } catch (const std::exception& e) {
    logCall(std::string("session: ") + e.what());
    return 2;
  }
  // The fault goes into the session, so the simulation raises it inside the call. Both this and
  // --refuse may be given, each adding its own fault.
  if (const std::string failing = option("fail"); !failing.empty()) {
    session.inject(bk::sim::Fault(failing, {}, 0));
  }
  if (const std::string refusing = option("refuse"); !refusing.empty()) {
    session.inject(bk::sim::Fault::refusing(refusing, {}, 0));
  }

  // One application per server, as SolidWorks runs once per desktop.
  auto* app = new SldWorks;
  // Each activation receives its own reference to the one object. The reference from new stays
  // with this function until the Release at the end, so clients dropping theirs cannot destroy the
  // object while it is served.
  Factory factory([app] {
    app->AddRef();
    return app;
  });
  DWORD classCookie = 0, rotCookie = 0;
  // REGCLS_MULTIPLEUSE lets this one process answer any number of activations instead of COM
  // starting another server. The factory lives on the stack, so it must be revoked before this
  // function returns.
  CoRegisterClassObject(kSldWorksClass, &factory, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                        &classCookie);
  // Also enters the object in the running object table, where GetActiveObject finds it. The strong
  // registration holds a reference until it is revoked.
  RegisterActiveObject(app, kSldWorksClass, ACTIVEOBJECT_STRONG, &rotCookie);
  // Written after both registration calls, so whoever waits for this line does not connect too
  // early.
  logCall("server: ready");
  serve();
  // Teardown follows a fixed order: both registrations go first so no new client gets in, then the
  // own reference, and COM is closed last because the earlier steps still need it.
  RevokeActiveObject(rotCookie, nullptr);
  CoRevokeClassObject(classCookie);
  app->Release();
  CoUninitialize();
  logCall("server: ended");
  return 0;
}
