#include "core/swx.h"

#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "core/abbruch.h"

namespace bk {

namespace {

std::map<const Platform*, Anbindung*>& anbindungen() {
  static std::map<const Platform*, Anbindung*> laufende;
  return laufende;
}

// What one command knows of the active document: none until asked, forgotten at every call
// that may make another document active. And a count of the calls that may have changed any
// document's properties: a value read before the last of them is read again.
struct Aktiv {
  bool bekannt = false;
  std::shared_ptr<cad::Document> doc;
  unsigned long änderungen = 0;
  void vergessen() {
    bekannt = false;
    doc.reset();
    ++änderungen;
  }
};

class BlattImBefehl final : public cad::Sheet {
 public:
  explicit BlattImBefehl(std::shared_ptr<cad::Sheet> s) : s_(std::move(s)) {}
  std::vector<double> GetProperties() override {
    if (!eigenschaften_) eigenschaften_ = s_->GetProperties();
    return *eigenschaften_;
  }

 private:
  std::shared_ptr<cad::Sheet> s_;
  std::optional<std::vector<double>> eigenschaften_;
};

std::shared_ptr<cad::Document> dokumentImBefehl(std::shared_ptr<cad::Document> d,
                                                const std::weak_ptr<Aktiv>& aktiv);

class AnsichtImBefehl final : public cad::View {
 public:
  AnsichtImBefehl(std::shared_ptr<cad::View> v, std::weak_ptr<Aktiv> aktiv)
      : v_(std::move(v)), aktiv_(std::move(aktiv)) {}
  std::shared_ptr<cad::View> GetNextView() override {
    auto next = v_->GetNextView();
    return next ? std::make_shared<AnsichtImBefehl>(std::move(next), aktiv_) : nullptr;
  }
  std::string GetReferencedModelName() override { return v_->GetReferencedModelName(); }
  std::string ReferencedConfiguration() override { return v_->ReferencedConfiguration(); }
  std::shared_ptr<cad::DisplayDimension> GetFirstDisplayDimension3() override {
    return v_->GetFirstDisplayDimension3();
  }
  std::shared_ptr<cad::Document> ReferencedDocument() override {
    return dokumentImBefehl(v_->ReferencedDocument(), aktiv_);
  }

 private:
  std::shared_ptr<cad::View> v_;
  std::weak_ptr<Aktiv> aktiv_;
};

class DokumentImBefehl final : public cad::Document {
 public:
  DokumentImBefehl(std::shared_ptr<cad::Document> d, std::weak_ptr<Aktiv> aktiv)
      : d_(std::move(d)), aktiv_(std::move(aktiv)) {}

  long GetType() override {
    if (!art_) art_ = d_->GetType();
    return *art_;
  }
  std::string GetPathName() override {
    if (!pfad_) pfad_ = d_->GetPathName();
    return *pfad_;
  }
  std::string GetTitle() override {
    if (!titel_) titel_ = d_->GetTitle();
    return *titel_;
  }
  bool visible() override { return d_->visible(); }
  void visible(bool value) override {
    // A document given a window may become the active one.
    if (auto aktiv = aktiv_.lock()) aktiv->vergessen();
    d_->visible(value);
  }

  long GetConfigurationCount() override { return d_->GetConfigurationCount(); }
  std::shared_ptr<cad::Configuration> GetActiveConfiguration() override {
    return d_->GetActiveConfiguration();
  }
  bool ShowConfiguration(const std::string& name) override {
    geändert();
    return d_->ShowConfiguration(name);
  }
  std::vector<std::string> GetConfigurationNames() override { return d_->GetConfigurationNames(); }

  std::string CustomInfo(const std::string& name) override {
    return wert({true, {}, name}, [&] { return d_->CustomInfo(name); });
  }
  void CustomInfo(const std::string& name, const std::string& value) override {
    geändert();
    d_->CustomInfo(name, value);
  }
  std::string CustomInfo2(const std::string& configuration, const std::string& name) override {
    return wert({false, configuration, name}, [&] { return d_->CustomInfo2(configuration, name); });
  }
  void CustomInfo2(const std::string& configuration, const std::string& name,
                   const std::string& value) override {
    geändert();
    d_->CustomInfo2(configuration, name, value);
  }
  bool AddCustomInfo(const std::string& name, const std::string& type,
                     const std::string& value) override {
    geändert();
    return d_->AddCustomInfo(name, type, value);
  }
  bool AddCustomInfo3(const std::string& configuration, const std::string& name, long type,
                      const std::string& value) override {
    geändert();
    return d_->AddCustomInfo3(configuration, name, type, value);
  }
  bool DeleteCustomInfo(const std::string& name) override {
    geändert();
    return d_->DeleteCustomInfo(name);
  }
  bool DeleteCustomInfo2(const std::string& configuration, const std::string& name) override {
    geändert();
    return d_->DeleteCustomInfo2(configuration, name);
  }
  std::vector<std::string> GetCustomInfoNames2(const std::string& configuration) override {
    if (const auto* alle = liste(configuration)) {
      std::vector<std::string> namen;
      for (const cad::CustomProperty& e : *alle) namen.push_back(e.name);
      return namen;
    }
    return d_->GetCustomInfoNames2(configuration);
  }
  long GetCustomInfoType3(const std::string& configuration, const std::string& name) override {
    if (const auto* alle = liste(configuration)) {
      if (const auto gefunden = eintrag(*alle, name)) {
        if (!*gefunden) return cad::swCustomInfoUnknown;
        return (*gefunden)->type;
      }
    }
    return d_->GetCustomInfoType3(configuration, name);
  }

  // A rebuild, a resolve or a new density may change what linked values evaluate to.
  bool EditRebuild() override {
    geändert();
    return d_->EditRebuild();
  }
  std::vector<double> GetMassProperties() override { return d_->GetMassProperties(); }
  long ResolveAllLightWeightComponents(bool warnUser) override {
    geändert();
    return d_->ResolveAllLightWeightComponents(warnUser);
  }
  bool SetUserPreferenceDoubleValue(long preference, double value) override {
    geändert();
    return d_->SetUserPreferenceDoubleValue(preference, value);
  }
  double GetUserPreferenceDoubleValue(long preference) override {
    return d_->GetUserPreferenceDoubleValue(preference);
  }

  std::shared_ptr<cad::LayerManager> GetLayerManager() override { return d_->GetLayerManager(); }
  std::shared_ptr<cad::View> GetFirstView() override {
    auto v = d_->GetFirstView();
    return v ? std::make_shared<AnsichtImBefehl>(std::move(v), aktiv_) : nullptr;
  }
  std::shared_ptr<cad::Sheet> GetCurrentSheet() override {
    if (!blatt_) {
      auto s = d_->GetCurrentSheet();
      blatt_ = s ? std::make_shared<BlattImBefehl>(std::move(s)) : nullptr;
    }
    return *blatt_;
  }

 private:
  using Schlüssel = std::tuple<bool, std::string, std::string>;  // general?, configuration, name

  // Counted before the call: one that fails may still have changed something.
  void geändert() {
    if (auto aktiv = aktiv_.lock()) ++aktiv->änderungen;
  }
  // Values and lists read before the last call that may have changed them are forgotten.
  void aufStand(const Aktiv& aktiv) {
    if (stand_ == aktiv.änderungen) return;
    werte_.clear();
    listen_.clear();
    stand_ = aktiv.änderungen;
  }
  // A property's value as this object read it, while nothing can have changed it since.
  template <typename F>
  std::string wert(const Schlüssel& schlüssel, F&& lesen) {
    auto aktiv = aktiv_.lock();
    if (!aktiv) return lesen();
    aufStand(*aktiv);
    if (auto it = werte_.find(schlüssel); it != werte_.end()) return it->second;
    std::optional<std::string> ausListe;
    const auto& [allgemein, konfiguration, name] = schlüssel;
    // A configuration's list only by its name: what "" means to the per-configuration getter
    // is left to SolidWorks.
    if (allgemein || !konfiguration.empty()) {
      if (const auto* alle = liste(allgemein ? std::string{} : konfiguration)) {
        if (const auto gefunden = eintrag(*alle, name);
            gefunden && (!*gefunden || (*gefunden)->value == (*gefunden)->resolved)) {
          ausListe = *gefunden ? (*gefunden)->value : std::string{};
        }
      }
    }
    std::string w = ausListe ? *ausListe : lesen();
    werte_.emplace(schlüssel, w);
    return w;
  }

  // All properties of the document ("") or of one configuration in one call, if SolidWorks
  // offers that, while nothing can have changed them since; nullptr: ask name by name.
  const std::vector<cad::CustomProperty>* liste(const std::string& konfiguration) {
    auto* quelle = dynamic_cast<cad::CustomPropertyList*>(d_.get());
    auto aktiv = aktiv_.lock();
    if (!quelle || !aktiv || listeVersagt_) return nullptr;
    aufStand(*aktiv);
    if (auto it = listen_.find(konfiguration); it != listen_.end()) return &it->second;
    try {
      return &listen_.emplace(konfiguration, quelle->GetAll3(konfiguration)).first->second;
    } catch (const AutomationError&) {
      // Each property is then read by its own call, which fails where and as it would have.
      listeVersagt_ = true;
      return nullptr;
    }
  }

  // The entry of a name in a list: the one of exactly that name, or none (nullptr) when no
  // name in it matches even ignoring case. Without answer (nullopt) when it cannot tell what
  // SolidWorks would give for the name: names that differ from it in case only, or two
  // entries of the name.
  static std::optional<const cad::CustomProperty*> eintrag(
      const std::vector<cad::CustomProperty>& alle, const std::string& name) {
    const cad::CustomProperty* gleich = nullptr;
    bool ähnlich = false;
    for (const cad::CustomProperty& e : alle) {
      if (e.name == name) {
        if (gleich) return std::nullopt;
        gleich = &e;
      } else if (ohneGroßschreibung(e.name) == ohneGroßschreibung(name)) {
        ähnlich = true;
      }
    }
    if (ähnlich) return std::nullopt;
    return gleich;
  }

  // Latin letters and those of Latin-1 (UTF-8 C3 80 to C3 9E) in lower case.
  static std::string ohneGroßschreibung(std::string text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
      auto& c = reinterpret_cast<unsigned char&>(text[i]);
      if (c >= 'A' && c <= 'Z') {
        c = static_cast<unsigned char>(c + 32);
      } else if (c == 0xC3 && i + 1 < text.size()) {
        auto& n = reinterpret_cast<unsigned char&>(text[++i]);
        if (n >= 0x80 && n <= 0x9E && n != 0x97) n = static_cast<unsigned char>(n + 32);
      }
    }
    return text;
  }

  std::shared_ptr<cad::Document> d_;
  std::weak_ptr<Aktiv> aktiv_;  // weak: the active document it records may be this one
  std::map<std::string, std::vector<cad::CustomProperty>> listen_;
  bool listeVersagt_ = false;
  std::map<Schlüssel, std::string> werte_;
  unsigned long stand_ = 0;  // aktiv->änderungen when werte_ and listen_ were last valid
  std::optional<long> art_;
  std::optional<std::string> pfad_, titel_;
  std::optional<std::shared_ptr<cad::Sheet>> blatt_;
};

std::shared_ptr<cad::Document> dokumentImBefehl(std::shared_ptr<cad::Document> d,
                                                const std::weak_ptr<Aktiv>& aktiv) {
  return d ? std::make_shared<DokumentImBefehl>(std::move(d), aktiv) : nullptr;
}

class AnwendungImBefehl final : public cad::Application {
 public:
  explicit AnwendungImBefehl(std::shared_ptr<cad::Application> a)
      : a_(std::move(a)), aktiv_(std::make_shared<Aktiv>()) {}

  bool visible() override { return a_->visible(); }
  void visible(bool value) override { a_->visible(value); }
  std::shared_ptr<cad::Document> ActiveDoc() override {
    if (!aktiv_->bekannt) {
      aktiv_->doc = dokumentImBefehl(a_->ActiveDoc(), aktiv_);
      aktiv_->bekannt = true;
    }
    return aktiv_->doc;
  }
  // Each of these may leave another document active, also when it fails.
  std::shared_ptr<cad::Document> ActivateDoc2(const std::string& name, bool silent,
                                              long& errors) override {
    aktiv_->vergessen();
    return dokumentImBefehl(a_->ActivateDoc2(name, silent, errors), aktiv_);
  }
  std::shared_ptr<cad::Document> OpenDoc(const std::string& path, long type) override {
    aktiv_->vergessen();
    return dokumentImBefehl(a_->OpenDoc(path, type), aktiv_);
  }
  std::shared_ptr<cad::Document> ActivateDoc(const std::string& title) override {
    aktiv_->vergessen();
    return dokumentImBefehl(a_->ActivateDoc(title), aktiv_);
  }
  void CloseDoc(const std::string& title) override {
    aktiv_->vergessen();
    a_->CloseDoc(title);
  }
  std::shared_ptr<cad::Document> GetOpenDocumentByName(const std::string& path) override {
    return dokumentImBefehl(a_->GetOpenDocumentByName(path), aktiv_);
  }

 private:
  std::shared_ptr<cad::Application> a_;
  std::shared_ptr<Aktiv> aktiv_;
};

}  // namespace

std::shared_ptr<cad::Application> fürEinenBefehl(std::shared_ptr<cad::Application> swApp) {
  return swApp ? std::make_shared<AnwendungImBefehl>(std::move(swApp)) : nullptr;
}

Anbindung::Anbindung(Platform& platform) : p_(&platform) {
  äußere_ = anbindungen().emplace(p_, this).second;
}

Anbindung::~Anbindung() {
  if (äußere_) anbindungen().erase(p_);
}

Anbindung* Anbindung::aktive(const Platform& platform) {
  auto it = anbindungen().find(&platform);
  return it == anbindungen().end() ? nullptr : it->second;
}

void neuAufbauen(cad::Document& doc) {
  // The answer is not looked at: the properties are written either way, and the rebuild
  // member of older SolidWorks versions answers nothing at all.
  doc.EditRebuild();
}

void startdokumentZurück(cad::Application& swApp, const std::string& name,
                         const AutomationError& fehler,
                         const std::function<std::shared_ptr<cad::Document>()>& aktivieren) {
  bool aktiv = false;
  try {
    if (auto doc = aktivieren()) {
      aktiv = true;
      doc->visible(true);
    }
  } catch (const AutomationError&) {
    // Told below: which document SolidWorks shows now.
  }
  if (aktiv) mitFolgeWeiter(fehler, "»" + name + "« ist wieder das aktive Dokument.");
  std::string jetzt;
  try {
    auto doc = swApp.ActiveDoc();
    jetzt = doc ? "aktiv ist jetzt »" + doc->GetTitle() + "«." : "es ist kein Dokument aktiv.";
  } catch (const AutomationError&) {
    jetzt = "welches Dokument jetzt aktiv ist, ließ sich nicht feststellen.";
  }
  mitFolgeWeiter(fehler, "»" + name + "« ließ sich nicht wieder aktivieren; " + jetzt);
}

}  // namespace bk
