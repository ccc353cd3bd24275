#include "sim/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <vector>

namespace bk::sim {
namespace {

using Json = nlohmann::ordered_json;

// ---------------------------------------------------------------- reading

struct Position {
  int line = 1;
  int column = 1;
};

// Line and column (in characters, not bytes) of the character at a byte offset.
Position positionOf(std::string_view text, std::size_t offset) {
  offset = std::min(offset, text.size());
  Position p;
  for (std::size_t i = 0; i < offset; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      ++p.line;
      p.column = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++p.column;
    }
  }
  return p;
}

// nlohmann's own text after its "[json.exception...] parse error at line L, column C: ".
std::string parseDetail(const std::string& what) {
  const auto colon = what.find(": ");
  return colon == std::string::npos ? what : what.substr(colon + 2);
}

class Reader {
 public:
  explicit Reader(std::string file) : file_(std::move(file)) {}

  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    throw SessionFileError(file_, "Sitzungsdatei »" + file_ + "«: " + where + ": " + what);
  }

  // An object with no keys beyond the allowed ones; a mistyped key would else be ignored.
  void object(const Json& j, const std::string& where,
              const std::vector<std::string>& allowed) const {
    if (!j.is_object()) fail(where, "erwartet ein Objekt {…}");
    for (const auto& [key, value] : j.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        std::string list;
        for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
        fail(where, "unbekanntes Feld »" + key + "« (erlaubt: " + list + ")");
      }
    }
  }

  const Json* field(const Json& obj, const char* key, const std::string& where,
                    bool required) const {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) fail(where, "Feld »" + std::string(key) + "« fehlt");
      return nullptr;
    }
    return &*it;
  }

  std::string text(const Json& obj, const char* key, const std::string& where,
                   std::optional<std::string> fallback = std::nullopt) const {
    const Json* j = field(obj, key, where, !fallback);
    if (!j) return *fallback;
    if (!j->is_string()) fail(where + "." + key, "erwartet einen Text \"…\"");
    return j->get<std::string>();
  }

  bool flag(const Json& obj, const char* key, const std::string& where, bool fallback) const {
    const Json* j = field(obj, key, where, false);
    if (!j) return fallback;
    if (!j->is_boolean()) fail(where + "." + key, "erwartet true oder false");
    return j->get<bool>();
  }

  double number(const Json& j, const std::string& where) const {
    if (!j.is_number()) fail(where, "erwartet eine Zahl");
    return j.get<double>();
  }

  std::optional<double> number(const Json& obj, const char* key, const std::string& where) const {
    const Json* j = field(obj, key, where, false);
    if (!j) return std::nullopt;
    return number(*j, where + "." + key);
  }

  std::optional<long> whole(const Json& obj, const char* key, const std::string& where) const {
    const Json* j = field(obj, key, where, false);
    if (!j) return std::nullopt;
    if (!j->is_number_integer()) fail(where + "." + key, "erwartet eine ganze Zahl");
    return j->get<long>();
  }

  const Json& array(const Json& j, const std::string& where) const {
    if (!j.is_array()) fail(where, "erwartet eine Liste […]");
    return j;
  }

  const Json* array(const Json& obj, const char* key, const std::string& where) const {
    const Json* j = field(obj, key, where, false);
    if (j) array(*j, where + "." + key);
    return j;
  }

  Properties properties(const Json& obj, const char* key, const std::string& where) const {
    Properties out;
    const Json* list = array(obj, key, where);
    if (!list) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string at = where + "." + key + "[" + std::to_string(i) + "]";
      const Json& p = (*list)[i];
      object(p, at, {"name", "type", "value"});
      const std::string name = text(p, "name", at);
      if (name.empty()) fail(at + ".name", "ein Eigenschaftsname darf nicht leer sein");
      const std::string type = text(p, "type", at, kTextType);
      if (type.empty()) fail(at + ".type", "ein Eigenschaftstyp darf nicht leer sein");
      if (!out.add(name, type, text(p, "value", at, ""))) {
        fail(at, "die Eigenschaft »" + name + "« kommt zweimal vor");
      }
    }
    return out;
  }

  std::vector<DimensionData> dimensions(const Json& obj, const std::string& where) const {
    std::vector<DimensionData> out;
    const Json* list = array(obj, "dimensions", where);
    if (!list) return out;
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string at = where + ".dimensions[" + std::to_string(i) + "]";
      const Json& d = (*list)[i];
      object(d, at, {"name", "tolerance", "value", "fit"});
      DimensionData dim;
      dim.name = text(d, "name", at, "");
      dim.toleranceType = whole(d, "tolerance", at).value_or(0);
      dim.value = number(*field(d, "value", at, true), at + ".value");
      dim.fitValues = text(d, "fit", at, "");
      out.push_back(std::move(dim));
    }
    return out;
  }

  void nonNegative(double value, const std::string& where) const {
    if (!(value >= 0) || !std::isfinite(value)) fail(where, "darf nicht negativ sein");
  }

  std::vector<ConfigurationData> configurations(const Json& doc, const std::string& where,
                                                bool part, std::string& active) const {
    const Json* list = array(doc, "configurations", where);
    // SolidWorks gives every model its "Standard" configuration.
    if (!list) {
      active = "Standard";
      return {ConfigurationData{"Standard", {}, std::nullopt}};
    }
    if (list->empty()) fail(where + ".configurations", "mindestens eine Konfiguration nötig");
    std::vector<ConfigurationData> out;
    active.clear();
    for (std::size_t i = 0; i < list->size(); ++i) {
      const std::string at = where + ".configurations[" + std::to_string(i) + "]";
      const Json& c = (*list)[i];
      if (part) {
        object(c, at, {"name", "active", "volume", "properties"});
      } else {
        object(c, at, {"name", "active", "properties"});
      }
      ConfigurationData cfg;
      cfg.name = text(c, "name", at);
      if (cfg.name.empty()) fail(at + ".name", "ein Konfigurationsname darf nicht leer sein");
      for (const auto& other : out) {
        if (other.name == cfg.name)
          fail(at, "die Konfiguration »" + cfg.name + "« gibt es zweimal");
      }
      cfg.volume = number(c, "volume", at);
      if (cfg.volume) nonNegative(*cfg.volume, at + ".volume");
      cfg.properties = properties(c, "properties", at);
      if (flag(c, "active", at, false)) {
        if (!active.empty()) fail(at, "nur eine Konfiguration kann aktiv sein");
        active = cfg.name;
      }
      out.push_back(std::move(cfg));
    }
    if (active.empty()) active = out.front().name;
    return out;
  }

  void drawing(const Json& doc, const std::string& where, DocumentData& d) const {
    if (const Json* sheet = field(doc, "sheet", where, false)) {
      const std::string at = where + ".sheet";
      object(*sheet, at, {"name", "format", "scale", "dimensions"});
      d.sheet.name = text(*sheet, "name", at, d.sheet.name);
      d.sheet.format = number(*sheet, "format", at).value_or(d.sheet.format);
      if (const Json* scale = array(*sheet, "scale", at)) {
        if (scale->size() != 2) fail(at + ".scale", "erwartet [Zähler, Nenner]");
        d.sheet.scaleNumerator = number((*scale)[0], at + ".scale[0]");
        d.sheet.scaleDenominator = number((*scale)[1], at + ".scale[1]");
        if (!(d.sheet.scaleNumerator > 0) || !(d.sheet.scaleDenominator > 0)) {
          fail(at + ".scale", "Zähler und Nenner müssen größer als 0 sein");
        }
      }
      d.sheet.dimensions = dimensions(*sheet, at);
    }
    if (const Json* layers = array(doc, "layers", where)) {
      for (std::size_t i = 0; i < layers->size(); ++i) {
        const std::string at = where + ".layers[" + std::to_string(i) + "]";
        const Json& l = (*layers)[i];
        object(l, at, {"name", "visible"});
        LayerData layer{text(l, "name", at), flag(l, "visible", at, true)};
        if (d.layer(layer.name)) fail(at, "den Layer »" + layer.name + "« gibt es zweimal");
        d.layers.push_back(std::move(layer));
      }
    }
    if (const Json* views = array(doc, "views", where)) {
      for (std::size_t i = 0; i < views->size(); ++i) {
        const std::string at = where + ".views[" + std::to_string(i) + "]";
        const Json& v = (*views)[i];
        object(v, at, {"name", "model", "configuration", "dimensions"});
        ViewData view;
        view.name = text(v, "name", at, "Zeichenansicht" + std::to_string(i + 1));
        view.model = text(v, "model", at);
        view.configuration = text(v, "configuration", at, "");
        view.dimensions = dimensions(v, at);
        d.views.push_back(std::move(view));
      }
    }
  }

  struct Read {
    DocumentData doc;
    bool active = false;
  };

  Read document(const Json& j, std::size_t index) const {
    std::string where = "documents[" + std::to_string(index) + "]";
    if (!j.is_object()) fail(where, "erwartet ein Objekt {…}");
    const std::string kindText = text(j, "kind", where);
    const std::optional<long> kind = kindFromName(kindText);
    if (!kind) {
      fail(where + ".kind",
           "erwartet \"part\", \"assembly\" oder \"drawing\", nicht \"" + kindText + "\"");
    }
    std::vector<std::string> allowed = {"kind",       "path",     "title",
                                        "loaded",     "visible",  "active",
                                        "properties", "rebuilds", "rebuiltProperties"};
    const std::vector<std::string> specific =
        *kind == cad::swDocPART ? std::vector<std::string>{"configurations", "density", "volume"}
        : *kind == cad::swDocASSEMBLY
            ? std::vector<std::string>{"configurations", "components", "volume", "mass"}
            : std::vector<std::string>{"sheet", "layers", "views"};
    allowed.insert(allowed.end(), specific.begin(), specific.end());

    Read r;
    DocumentData& d = r.doc;
    d.kind = *kind;
    d.path = text(j, "path", where, "");
    d.title = text(j, "title", where, fileName(d.path));
    if (d.title.empty()) fail(where, "ein nie gespeichertes Dokument braucht einen »title«");
    where += " (" + d.title + ")";
    object(j, where, allowed);

    d.loaded = flag(j, "loaded", where, true);
    d.visible = flag(j, "visible", where, d.loaded);
    r.active = flag(j, "active", where, false);
    if (d.visible && !d.loaded) fail(where, "ein nicht geladenes Dokument hat kein Fenster");
    if (r.active && !d.visible) fail(where, "das aktive Dokument muss geladen und sichtbar sein");
    if (d.path.empty() && !d.loaded) {
      fail(where, "ein nie gespeichertes Dokument gibt es nur geladen");
    }

    d.properties = properties(j, "properties", where);
    const long rebuilds = whole(j, "rebuilds", where).value_or(0);
    if (rebuilds < 0) fail(where + ".rebuilds", "darf nicht negativ sein");
    d.rebuilds = static_cast<int>(rebuilds);
    // A saved document shows what it holds.
    d.rebuiltProperties =
        j.contains("rebuiltProperties") ? properties(j, "rebuiltProperties", where) : d.properties;

    if (!d.isDrawing()) {
      d.configurations = configurations(j, where, d.isPart(), d.activeConfiguration);
      if (auto v = number(j, "volume", where)) {
        nonNegative(*v, where + ".volume");
        d.volume = *v;
      }
    }
    if (d.isPart()) {
      if (auto density = number(j, "density", where)) {
        if (!(*density > 0)) fail(where + ".density", "muss größer als 0 sein");
        d.density = *density;
      }
    }
    if (d.isAssembly()) {
      if (auto m = number(j, "mass", where)) {
        nonNegative(*m, where + ".mass");
        d.mass = *m;
      }
      if (const Json* components = array(j, "components", where)) {
        for (std::size_t i = 0; i < components->size(); ++i) {
          const Json& c = (*components)[i];
          if (!c.is_string()) {
            fail(where + ".components[" + std::to_string(i) + "]", "erwartet einen Pfad \"…\"");
          }
          d.components.push_back(c.get<std::string>());
        }
      }
    }
    if (d.isDrawing()) drawing(j, where, d);
    return r;
  }

  void session(const Json& root, Session& into) const {
    object(root, "Datei", {"format", "version", "application", "documents"});
    if (root.contains("version")) {
      const Json& v = root["version"];
      if (!v.is_number_integer() || v.get<long>() != 1) fail("version", "nur Version 1 bekannt");
    }
    bool applicationVisible = true;
    if (const Json* app = field(root, "application", "Datei", false)) {
      object(*app, "application", {"visible"});
      applicationVisible = flag(*app, "visible", "application", true);
    }
    const Json& list = array(*field(root, "documents", "Datei", true), "documents");

    // Checked in a scratch session first, so a bad file leaves the target untouched.
    std::vector<Read> docs;
    Session check;
    std::optional<std::size_t> active;
    for (std::size_t i = 0; i < list.size(); ++i) {
      docs.push_back(document(list[i], i));
      try {
        check.add(docs.back().doc);
      } catch (const std::invalid_argument& e) {
        fail("documents[" + std::to_string(i) + "]", e.what());
      }
      if (docs.back().active) {
        if (active)
          fail("documents[" + std::to_string(i) + "]", "nur ein Dokument kann aktiv sein");
        active = i;
      }
    }

    into.clearDocuments();
    into.setApplicationVisible(applicationVisible);
    for (auto& r : docs) {
      auto doc = into.add(std::move(r.doc));
      if (r.active) into.activate(doc);
    }
  }

 private:
  std::string file_;
};

// ---------------------------------------------------------------- writing

// Whole numbers as integers, so that the file reads 7850 rather than 7850.0.
Json number(double value) {
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) < 9.0e15) {
    return static_cast<std::int64_t>(value);
  }
  return value;
}

Json properties(const Properties& props) {
  Json out = Json::array();
  for (const auto& p : props.items) {
    out.push_back(Json{{"name", p.name}, {"type", p.type}, {"value", p.value}});
  }
  return out;
}

Json dimensions(const std::vector<DimensionData>& dims) {
  Json out = Json::array();
  for (const auto& d : dims) {
    out.push_back(Json{{"name", d.name},
                       {"tolerance", d.toleranceType},
                       {"value", number(d.value)},
                       {"fit", d.fitValues}});
  }
  return out;
}

Json document(const DocumentData& d, bool active) {
  Json j;
  j["kind"] = kindName(d.kind);
  j["path"] = d.path;
  j["title"] = d.title;
  j["loaded"] = d.loaded;
  j["visible"] = d.visible;
  if (active) j["active"] = true;
  j["properties"] = properties(d.properties);
  if (!d.isDrawing()) {
    Json configs = Json::array();
    for (const auto& c : d.configurations) {
      Json cj;
      cj["name"] = c.name;
      if (c.name == d.activeConfiguration) cj["active"] = true;
      if (c.volume) cj["volume"] = number(*c.volume);
      cj["properties"] = properties(c.properties);
      configs.push_back(std::move(cj));
    }
    j["configurations"] = std::move(configs);
  }
  if (d.isPart()) {
    j["density"] = number(d.density);
    j["volume"] = number(d.volume);
  }
  if (d.isAssembly()) {
    j["components"] = d.components;
    j["volume"] = number(d.volume);
    j["mass"] = number(d.mass);
  }
  if (d.isDrawing()) {
    Json sheet;
    sheet["name"] = d.sheet.name;
    sheet["format"] = number(d.sheet.format);
    sheet["scale"] =
        Json::array({number(d.sheet.scaleNumerator), number(d.sheet.scaleDenominator)});
    if (!d.sheet.dimensions.empty()) sheet["dimensions"] = dimensions(d.sheet.dimensions);
    j["sheet"] = std::move(sheet);
    Json layers = Json::array();
    for (const auto& l : d.layers) layers.push_back(Json{{"name", l.name}, {"visible", l.visible}});
    j["layers"] = std::move(layers);
    Json views = Json::array();
    for (const auto& v : d.views) {
      views.push_back(Json{{"name", v.name},
                           {"model", v.model},
                           {"configuration", v.configuration},
                           {"dimensions", dimensions(v.dimensions)}});
    }
    j["views"] = std::move(views);
  }
  j["rebuilds"] = d.rebuilds;
  if (d.rebuiltProperties != d.properties) j["rebuiltProperties"] = properties(d.rebuiltProperties);
  return j;
}

std::string systemError(const std::string& what) {
  return what + ": " + std::strerror(errno);
}

}  // namespace

void loadSessionText(Session& session, std::string_view text, const std::string& fileName) {
  Json root;
  try {
    root = Json::parse(text.begin(), text.end());
  } catch (const Json::parse_error& e) {
    const Position p = positionOf(text, e.byte == 0 ? 0 : e.byte - 1);
    throw SessionFileError(fileName,
                           "Sitzungsdatei »" + fileName + "«, Zeile " + std::to_string(p.line) +
                               ", Spalte " + std::to_string(p.column) + ": kein gültiges JSON (" +
                               parseDetail(e.what()) + ")",
                           p.line, p.column);
  }
  Reader(fileName).session(root, session);
}

void loadSession(Session& session, const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string content;
  if (in) content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (!in.is_open() || in.bad()) {
    throw SessionFileError(file.string(), "Die Sitzungsdatei »" + file.string() +
                                              "« lässt sich nicht lesen: " + std::strerror(errno));
  }
  // A byte order mark would shift the columns of line 1.
  if (content.starts_with("\xEF\xBB\xBF")) content.erase(0, 3);
  loadSessionText(session, content, file.string());
}

std::string sessionText(const Session& session) {
  Json root;
  root["format"] = "blattkopf-session";
  root["version"] = 1;
  root["application"] = Json{{"visible", session.applicationVisible()}};
  Json docs = Json::array();
  for (const auto& d : session.documents()) docs.push_back(document(*d, d == session.active()));
  root["documents"] = std::move(docs);
  return root.dump(2) + "\n";
}

void saveSession(const Session& session, const std::filesystem::path& file) {
  const std::string name = file.string();
  auto fail = [&](const std::string& why) -> SessionFileError {
    return SessionFileError(name,
                            "Die Sitzungsdatei »" + name + "« lässt sich nicht speichern: " + why);
  };

  std::string text;
  try {
    text = sessionText(session);
  } catch (const Json::exception& e) {
    throw fail(std::string("ein Text ist kein gültiges UTF-8 (") + e.what() + ")");
  }

  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw fail(systemError("temporäre Datei in »" + dir.string() + "«"));

  auto abandon = [&](const std::string& why) {
    const SessionFileError error = fail(systemError(why));
    ::close(fd);
    ::unlink(temp.c_str());
    return error;
  };

  // Keep the permissions of the file we replace; a new one gets the usual 0644.
  struct stat existing {};
  const mode_t mode = ::stat(name.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;
  if (::fchmod(fd, mode) != 0) throw abandon("Rechte setzen");

  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw abandon("schreiben");
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) throw abandon("auf die Platte bringen");
  if (::close(fd) != 0) {
    const SessionFileError error = fail(systemError("schließen"));
    ::unlink(temp.c_str());
    throw error;
  }
  if (::rename(temp.c_str(), name.c_str()) != 0) {
    const SessionFileError error = fail(systemError("umbenennen"));
    ::unlink(temp.c_str());
    throw error;
  }
  // The rename itself is durable only once the directory is.
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
}

}  // namespace bk::sim
