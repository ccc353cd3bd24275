#include "sim/session.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/platform/error.h"

namespace bk::sim {

std::string Call::text() const {
  std::string out = target.empty() ? member : target + ": " + member;
  // A property put without arguments reads as an assignment: "visible = true".
  if (assigned && args.empty()) return out + " = " + *assigned;
  out += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i) out += ", ";
    out += args[i];
  }
  out += ')';
  if (assigned) out += " = " + *assigned;
  return out;
}

DocumentPtr Session::add(DocumentData doc) {
  if (doc.title.empty()) doc.title = fileName(doc.path);
  if (doc.title.empty()) throw std::invalid_argument("Dokument ohne Pfad und Titel");
  if (!doc.path.empty() && findByPath(doc.path)) {
    throw std::invalid_argument("Pfad »" + doc.path + "« kommt zweimal vor");
  }
  if (findByTitle(doc.title)) {
    throw std::invalid_argument("Titel »" + doc.title + "« kommt zweimal vor");
  }
  documents_.push_back(std::make_shared<DocumentData>(std::move(doc)));
  return documents_.back();
}

void Session::clearDocuments() {
  documents_.clear();
  active_.reset();
  activations_.clear();
}

bool Session::contains(const DocumentData& doc) const {
  return std::any_of(documents_.begin(), documents_.end(),
                     [&](const DocumentPtr& d) { return d.get() == &doc; });
}

DocumentPtr Session::findByPath(std::string_view path) const {
  if (path.empty()) return nullptr;
  for (const auto& d : documents_) {
    if (samePath(d->path, path)) return d;
  }
  return nullptr;
}

DocumentPtr Session::findByTitle(std::string_view title) const {
  for (const auto& d : documents_) {
    if (samePath(d->title, title)) return d;
  }
  return nullptr;
}

void Session::load(const DocumentPtr& doc) {
  doc->loaded = true;
  doc->visible = false;
  // SolidWorks keeps what a drawing shows and what an assembly holds in memory with it.
  for (const auto& path : doc->references()) {
    if (auto ref = findByPath(path); ref && !ref->loaded) load(ref);
  }
}

DocumentPtr Session::open(std::string_view path, std::optional<long> kind) {
  auto doc = findByPath(path);
  if (!doc || (kind && doc->kind != *kind)) return nullptr;
  if (!doc->loaded) load(doc);
  return doc;
}

void Session::activate(const DocumentPtr& doc) {
  if (!doc->loaded) load(doc);
  doc->visible = true;
  active_ = doc;
  std::erase(activations_, doc.get());
  activations_.push_back(doc.get());
}

bool Session::referencedByLoaded(const DocumentData& doc) const {
  if (doc.path.empty()) return false;
  for (const auto& other : documents_) {
    if (other.get() == &doc || !other->loaded) continue;
    for (const auto& path : other->references()) {
      if (samePath(path, doc.path)) return true;
    }
  }
  return false;
}

void Session::saveAs(const DocumentPtr& doc, std::string_view path) {
  const std::string title = fileName(path);
  if (title.empty()) {
    throw std::invalid_argument("Pfad »" + std::string(path) + "« nennt keine Datei");
  }
  if (auto other = findByPath(path); other && other != doc) {
    throw std::invalid_argument("Pfad »" + std::string(path) + "« gehört schon »" + other->title +
                                "«");
  }
  if (auto other = findByTitle(title); other && other != doc) {
    throw std::invalid_argument("Titel »" + title + "« gehört schon einem anderen Dokument");
  }
  const std::string old = doc->path;
  if (!old.empty()) {
    // Documents in memory are redirected to the new file; those on disk keep the old name.
    for (const auto& other : documents_) {
      if (other == doc || !other->loaded) continue;
      for (auto& view : other->views) {
        if (samePath(view.model, old)) view.model = path;
      }
      for (auto& component : other->components) {
        if (samePath(component, old)) component = path;
      }
    }
  }
  doc->path = path;
  doc->title = title;
}

void Session::forget(const DocumentPtr& doc) {
  std::erase(activations_, doc.get());
  std::erase(documents_, doc);
}

void Session::unload(const DocumentPtr& doc) {
  doc->loaded = false;
  doc->visible = false;
  if (active_ == doc) active_.reset();
  for (const auto& path : doc->references()) {
    auto ref = findByPath(path);
    if (ref && ref->loaded && !ref->visible && !referencedByLoaded(*ref)) unload(ref);
  }
  // Nothing on disk to load it from again.
  if (doc->path.empty()) forget(doc);
}

DocumentPtr Session::mostRecentVisible() const {
  for (auto it = activations_.rbegin(); it != activations_.rend(); ++it) {
    if ((*it)->loaded && (*it)->visible) {
      for (const auto& d : documents_) {
        if (d.get() == *it) return d;
      }
    }
  }
  for (const auto& d : documents_) {
    if (d->loaded && d->visible) return d;
  }
  return nullptr;
}

void Session::close(const DocumentPtr& doc) {
  const bool wasActive = active_ == doc;
  doc->visible = false;
  if (!referencedByLoaded(*doc)) unload(doc);
  if (wasActive) active_ = mostRecentVisible();
}

Session::Mass Session::massProperties(const DocumentData& doc) const {
  std::vector<const DocumentData*> within;
  return massOf(doc, within);
}

Session::Mass Session::massOf(const DocumentData& doc,
                              std::vector<const DocumentData*>& within) const {
  const char* member = "GetMassProperties";
  if (doc.isPart()) {
    const ConfigurationData* c = doc.currentConfiguration();
    const double volume = c && c->volume ? *c->volume : doc.volume;
    return {volume, volume * doc.density};
  }
  if (doc.isDrawing()) {
    throw AutomationError(member, doc.title, "Eine Zeichnung hat keine Masseeigenschaften");
  }
  if (doc.components.empty()) return {doc.volume, doc.mass};
  if (std::find(within.begin(), within.end(), &doc) != within.end()) {
    throw AutomationError(member, doc.title, "Die Baugruppe enthält sich selbst");
  }
  within.push_back(&doc);
  Mass sum;
  for (const auto& path : doc.components) {
    auto component = findByPath(path);
    if (!component) {
      throw AutomationError(member, doc.title, "Die Komponente »" + path + "« fehlt");
    }
    const Mass m = massOf(*component, within);
    sum.volume += m.volume;
    sum.mass += m.mass;
  }
  within.pop_back();
  return sum;
}

std::vector<std::string> Session::journalText(const std::vector<std::string>& members) const {
  std::vector<std::string> out;
  for (const auto& call : journal_) {
    if (members.empty() ||
        std::find(members.begin(), members.end(), call.member) != members.end()) {
      out.push_back(call.text());
    }
  }
  return out;
}

void Session::inject(Fault fault) {
  if (fault.occurrence < 0) throw std::invalid_argument("Fault::occurrence < 0");
  faults_.push_back({std::move(fault), 0});
}

void Session::setJournalLimit(std::size_t limit) {
  journalLimit_ = std::max<std::size_t>(limit, 1);
  while (journal_.size() > journalLimit_) {
    journal_.pop_front();
    ++dropped_;
  }
}

bool Session::answered(bool value) {
  if (!journal_.empty()) journal_.back().answer = value;
  return value;
}

bool Session::receive(Call call, bool answers) {
  if (journal_.size() >= journalLimit_) {
    journal_.pop_front();
    ++dropped_;
  }
  journal_.push_back(std::move(call));
  Call& received = journal_.back();

  std::string reason;
  bool fails = false;
  bool refuses = false;
  if (received.member == "attach" && !reachable_) {
    fails = true;
    reason = "SolidWorks ist nicht erreichbar";
  }
  // Every matching fault counts the call; the first one due fires.
  for (auto it = faults_.begin(); it != faults_.end();) {
    const Fault& f = it->fault;
    const bool matches = f.member == received.member &&
                         (f.target.empty() || f.target == received.target) &&
                         (!f.when || f.when(received)) && (!f.refusal || answers);
    if (matches && it->seen < std::numeric_limits<int>::max()) ++it->seen;
    if (matches && !fails && !refuses && (f.occurrence == 0 || it->seen >= f.occurrence)) {
      (f.refusal ? refuses : fails) = true;
      reason = !f.reason.empty()             ? f.reason
               : received.member == "attach" ? "SolidWorks ist nicht erreichbar"
                                             : "Simulierter Fehler";
      if (f.occurrence != 0) {
        it = faults_.erase(it);
        continue;
      }
    }
    ++it;
  }
  if (fails) {
    received.failed = true;
    throw AutomationError(received.member, received.target, reason);
  }
  if (refuses) {
    received.refused = true;
    received.answer = false;
  }
  return refuses;
}

}  // namespace bk::sim
