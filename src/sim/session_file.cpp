#include "sim/session_file.h"

#include <fcntl.h>
#ifndef _WIN32
#include <sys/file.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <unordered_map>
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

// What the parser calls a kind of token, as a designer editing the file would call it.
std::string tokenText(std::string_view name) {
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"end of input", "das Dateiende"},
      {"string literal", "ein Text in Anführungszeichen"},
      {"number literal", "eine Zahl"},
      {"true literal", "»true«"},
      {"false literal", "»false«"},
      {"null literal", "»null«"},
      {"'[', '{', or a literal",
       "ein Wert (Text in Anführungszeichen, Zahl, true, false, [ oder {)"},
      {"'['", "»[«"},
      {"']'", "»]«"},
      {"'{'", "»{«"},
      {"'}'", "»}«"},
      {"':'", "»:«"},
      {"','", "»,«"},
  };
  for (const auto& [english, german] : names) {
    if (name == english) return std::string(german);
  }
  return "ein unbekanntes Zeichen";
}

// The parser's explanation (English, from the library) told in German: what stands at the place
// and what belongs there. `last` is the character the parser stopped at.
std::string syntaxReason(const std::string& what, char last) {
  const auto dash = what.find(" - ");
  const std::string detail = dash == std::string::npos ? what : what.substr(dash + 3);
  const bool inKey = what.find("while parsing object key") != std::string::npos;
  const auto starts = [&](std::string_view prefix) { return detail.rfind(prefix, 0) == 0; };
  if (starts("unexpected ")) {
    const auto semicolon = detail.find("; expected ");
    const std::string found =
        detail.substr(11, semicolon == std::string::npos ? std::string::npos : semicolon - 11);
    if (found == "end of input") {
      return "die Datei endet mitten in den Daten (fehlt eine schließende Klammer »]« oder »}«?)";
    }
    const std::string expected =
        semicolon == std::string::npos ? std::string() : detail.substr(semicolon + 11);
    std::string reason = "hier steht " + tokenText(found);
    if (!expected.empty()) {
      reason += ", erwartet wird " + (inKey && expected == "string literal"
                                          ? std::string("ein Feldname in Anführungszeichen")
                                          : tokenText(expected));
    }
    // The slips of a hand edit that lead here most often.
    const bool closes = found == "']'" || found == "'}'";
    if (found == "','" || (closes && expected != "']'" && expected != "'}'")) {
      reason += " – ein Komma zu viel?";
    } else if (expected == "']'" || expected == "'}'") {
      reason += " – fehlt davor ein Komma?";
    } else if (inKey && (found == "'{'" || found == "'['")) {
      reason += " – fehlt davor ein »}«?";
    }
    return reason;
  }
  if (starts("invalid literal")) {
    if (last == '\'')
      return "Texte und Feldnamen stehen in doppelten Anführungszeichen \"…\", nicht in '…'";
    if (last == '/' || last == '#') return "Kommentare sind in der Sitzungsdatei nicht erlaubt";
    return "ein Wort ohne Anführungszeichen: ohne sie sind nur true, false und null erlaubt";
  }
  if (starts("invalid string: ill-formed UTF-8")) {
    return "die Datei ist nicht in UTF-8 gespeichert (ein Zeichen wie ä, ö, ü oder ß ist anders "
           "kodiert); bitte als UTF-8 speichern";
  }
  if (starts("invalid string: control character U+000A") ||
      starts("invalid string: control character U+000D") || starts("invalid string: missing")) {
    return "ein Text endet nicht mit »\"« in derselben Zeile";
  }
  if (starts("invalid string: control character")) {
    return "ein Text enthält ein Steuerzeichen (etwa einen Tabulator); in einem Text schreibt man "
           "es als \\t";
  }
  if (starts("invalid string: forbidden character after backslash")) {
    return "nach »\\« steht ein Zeichen, das dort nicht stehen darf; ein »\\« im Text, etwa in "
           "einem Windows-Pfad, wird doppelt geschrieben: »C:\\\\Konstruktion«";
  }
  if (starts("invalid string")) {
    return "ein Zeichen nach »\\u« ist ungültig (erwartet werden vier Hexadezimalziffern eines "
           "gültigen Zeichens)";
  }
  if (starts("invalid number")) return "eine Zahl ist unvollständig";
  if (starts("invalid BOM")) return "der Anfang der Datei ist beschädigt";
  return "die Daten sind hier nicht lesbar";
}

// Input quoted in a message is cut to its first few characters: a message stays readable
// however long the text in the file is.
std::string excerpt(std::string_view text, std::size_t characters = 40) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
    if (count++ == characters) return std::string(text.substr(0, i)) + "…";
  }
  return std::string(text);
}

std::string inQuotes(std::string_view text) {
  return "»" + excerpt(text) + "«";
}

// Deeper than any session file needs; it keeps a hostile file from exhausting the stack.
constexpr int kMaxDepth = 64;

// Where a value begins in the text, and whether it was written as a whole number.
struct ValueInfo {
  std::size_t offset = 0;
  bool wholeSyntax = false;
};
using Positions = std::unordered_map<const Json*, ValueInfo>;

// Counts what the parser has read, so that each value's place in the text is known.
class CountingIterator {
 public:
  using iterator_category = std::input_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator(const char* at, const char* begin, std::size_t* read)
      : at_(at), begin_(begin), read_(read) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    *read_ = static_cast<std::size_t>(at_ - begin_);
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_;
  const char* begin_;
  std::size_t* read_;
};

[[noreturn]] void failAtOffset(const std::string& file, std::string_view text, std::size_t offset,
                               const std::string& what) {
  const Position p = positionOf(text, offset);
  throw SessionFileError(file,
                         "Sitzungsdatei »" + file + "«, Zeile " + std::to_string(p.line) +
                             ", Spalte " + std::to_string(p.column) + ": " + what,
                         p.line, p.column);
}

bool numberCharacter(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Builds the tree as nlohmann's own parser does, and on the way refuses what it would take
// silently: nesting beyond kMaxDepth, a key twice in one object. Notes where each value begins.
class Parser {
 public:
  Parser(std::string_view text, std::string file, Json& root)
      : text_(text), file_(std::move(file)), dom_(root, true) {}

  void parse() {
    const CountingIterator first(text_.data(), text_.data(), &read_);
    const CountingIterator last(text_.data() + text_.size(), text_.data(), &read_);
    Json::sax_parse(first, last, this);
  }

  // The values' places, in the order a walk through the finished tree meets them.
  const std::vector<ValueInfo>& values() const { return values_; }

  bool null() {
    note(read_ - 4);
    return dom_.null();
  }
  bool boolean(bool value) {
    note(read_ - (value ? 4 : 5));
    return dom_.boolean(value);
  }
  bool number_integer(Json::number_integer_t value) {
    note(numberStart(read_), true);
    return dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) {
    note(numberStart(read_), true);
    return dom_.number_unsigned(value);
  }
  bool number_float(Json::number_float_t value, const std::string& token) {
    note(numberStart(read_), token.find_first_of(".eE") == std::string::npos);
    return dom_.number_float(value, token);
  }
  bool string(std::string& value) {
    note(stringStart(read_));
    return dom_.string(value);
  }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t elements) {
    deeper();
    keys_.emplace_back();
    return dom_.start_object(elements);
  }
  bool key(std::string& key) {
    if (!keys_.back().insert(key).second) {
      failAtOffset(file_, text_, stringStart(read_),
                   "das Feld " + inQuotes(key) + " steht zweimal im selben Objekt");
    }
    return dom_.key(key);
  }
  bool end_object() {
    --depth_;
    keys_.pop_back();
    return dom_.end_object();
  }
  bool start_array(std::size_t elements) {
    deeper();
    return dom_.start_array(elements);
  }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }
  bool parse_error(std::size_t position, const std::string& token,
                   const nlohmann::detail::exception& error) {
    if (error.id == 406) {  // a number beyond the range of a double
      failAtOffset(file_, text_, numberStart(position),
                   "die Zahl " + inQuotes(token) +
                       (token.starts_with('-') ? " ist zu klein (mindestens etwa -1,8e308)"
                                               : " ist zu groß (höchstens etwa 1,8e308)"));
    }
    const std::size_t at = position == 0 ? 0 : position - 1;
    const bool blank = std::all_of(text_.begin(), text_.end(), [](char c) {
      return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    failAtOffset(file_, text_, at,
                 blank ? std::string("die Datei ist leer")
                       : "kein gültiges JSON: " +
                             syntaxReason(error.what(), text_[std::min(at, text_.size() - 1)]));
  }

 private:
  void note(std::size_t offset, bool wholeSyntax = false) {
    values_.push_back({offset, wholeSyntax});
  }

  void deeper() {
    note(read_ - 1);
    if (++depth_ > kMaxDepth) {
      failAtOffset(
          file_, text_, read_ - 1,
          "die Daten sind tiefer als " + std::to_string(kMaxDepth) + " Ebenen verschachtelt");
    }
  }

  // The parser has read one character past a number unless the text ended there.
  std::size_t numberStart(std::size_t end) const {
    end = std::min(end, text_.size());
    if (end > 0 && !numberCharacter(text_[end - 1])) --end;
    while (end > 0 && numberCharacter(text_[end - 1])) --end;
    return end;
  }

  // The opening quote of the string that ends just before `end`.
  std::size_t stringStart(std::size_t end) const {
    for (std::size_t i = end >= 2 ? end - 2 : 0; i > 0; --i) {
      if (text_[i] != '"') continue;
      std::size_t backslashes = 0;
      while (backslashes < i && text_[i - 1 - backslashes] == '\\') ++backslashes;
      if (backslashes % 2 == 0) return i;
    }
    return 0;
  }

  std::string_view text_;
  std::string file_;
  nlohmann::detail::json_sax_dom_parser<Json> dom_;
  std::size_t read_ = 0;
  int depth_ = 0;
  std::vector<std::set<std::string>> keys_;
  std::vector<ValueInfo> values_;
};

// Pairs each value of the finished tree with its place in the text.
void assign(const Json& j, const std::vector<ValueInfo>& values, std::size_t& next,
            Positions& out) {
  if (next < values.size()) out[&j] = values[next];
  ++next;
  if (j.is_object() || j.is_array()) {
    for (const auto& child : j) assign(child, values, next, out);
  }
}

class Reader {
 public:
  Reader(std::string file, std::string_view text, const Positions& positions)
      : file_(std::move(file)), text_(text), positions_(positions) {}

  [[noreturn]] void fail(const std::string& where, const std::string& what) const {
    throw SessionFileError(file_, "Sitzungsdatei »" + file_ + "«: " + where + ": " + what);
  }

  // A value outside its field's range: told with its place in the file.
  [[noreturn]] void failAt(const Json& j, const std::string& where, const std::string& what) const {
    const auto it = positions_.find(&j);
    if (it == positions_.end()) fail(where, what);
    failAtOffset(file_, text_, it->second.offset, where + ": " + what);
  }

  bool wholeSyntax(const Json& j) const {
    const auto it = positions_.find(&j);
    return it != positions_.end() && it->second.wholeSyntax;
  }

  // A number as the file writes it.
  std::string numberText(const Json& j) const {
    const auto it = positions_.find(&j);
    if (it == positions_.end()) return j.dump();
    std::size_t end = it->second.offset;
    while (end < text_.size() && numberCharacter(text_[end])) ++end;
    return excerpt(text_.substr(it->second.offset, end - it->second.offset));
  }

  // An object with no keys beyond the allowed ones; a mistyped key would else be ignored.
  void object(const Json& j, const std::string& where,
              const std::vector<std::string>& allowed) const {
    if (!j.is_object()) failAt(j, where, "erwartet ein Objekt {…}");
    for (const auto& [key, value] : j.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
        std::string list;
        for (const auto& a : allowed) list += (list.empty() ? "" : ", ") + a;
        failAt(value, where, "unbekanntes Feld " + inQuotes(key) + " (erlaubt: " + list + ")");
      }
    }
  }

  const Json* field(const Json& obj, const char* key, const std::string& where,
                    bool required) const {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) failAt(obj, where, "Feld »" + std::string(key) + "« fehlt");
      return nullptr;
    }
    return &*it;
  }

  std::string text(const Json& obj, const char* key, const std::string& where,
                   std::optional<std::string> fallback = std::nullopt) const {
    const Json* j = field(obj, key, where, !fallback);
    if (!j) return *fallback;
    if (!j->is_string()) failAt(*j, where + "." + key, "erwartet einen Text \"…\"");
    return j->get<std::string>();
  }

  bool flag(const Json& obj, const char* key, const std::string& where, bool fallback) const {
    const Json* j = field(obj, key, where, false);
    if (!j) return fallback;
    if (!j->is_boolean()) failAt(*j, where + "." + key, "erwartet true oder false");
    return j->get<bool>();
  }

  double number(const Json& j, const std::string& where) const {
    if (!j.is_number()) failAt(j, where, "erwartet eine Zahl");
    return j.get<double>();
  }

  std::optional<double> number(const Json& obj, const char* key, const std::string& where) const {
    const Json* j = field(obj, key, where, false);
    if (!j) return std::nullopt;
    return number(*j, where + "." + key);
  }

  // A whole number within [min, max]; the file may write it in any size or form.
  std::optional<long long> whole(const Json& obj, const char* key, const std::string& where,
                                 long long min, long long max) const {
    const Json* j = field(obj, key, where, false);
    if (!j) return std::nullopt;
    const std::string at = where + "." + key;
    if (!j->is_number()) failAt(*j, at, "erwartet eine ganze Zahl");
    const auto tooSmall = [&] {
      failAt(*j, at, numberText(*j) + " ist zu klein (mindestens " + std::to_string(min) + ")");
    };
    const auto tooLarge = [&] {
      failAt(*j, at, numberText(*j) + " ist zu groß (höchstens " + std::to_string(max) + ")");
    };
    if (j->is_number_float()) {
      // Written whole but beyond 64 bits, the parser kept it as a double.
      if (!wholeSyntax(*j)) failAt(*j, at, "erwartet eine ganze Zahl, nicht " + numberText(*j));
      if (j->get<double>() < 0) tooSmall();
      tooLarge();
    }
    if (j->is_number_unsigned() &&
        j->get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
      tooLarge();
    }
    const long long value = j->get<long long>();
    if (value < min) tooSmall();
    if (value > max) tooLarge();
    return value;
  }

  const Json& array(const Json& j, const std::string& where) const {
    if (!j.is_array()) failAt(j, where, "erwartet eine Liste […]");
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
      if (name.empty())
        failAt(p.at("name"), at + ".name", "ein Eigenschaftsname darf nicht leer sein");
      const std::string type = text(p, "type", at, kTextType);
      if (type.empty()) fail(at + ".type", "ein Eigenschaftstyp darf nicht leer sein");
      if (!out.add(name, type, text(p, "value", at, ""))) {
        failAt(p, at, "die Eigenschaft " + inQuotes(name) + " kommt zweimal vor");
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
      // The automation interface passes it as a 32-bit long.
      dim.toleranceType =
          static_cast<long>(whole(d, "tolerance", at, std::numeric_limits<std::int32_t>::min(),
                                  std::numeric_limits<std::int32_t>::max())
                                .value_or(0));
      dim.value = number(*field(d, "value", at, true), at + ".value");
      dim.fitValues = text(d, "fit", at, "");
      out.push_back(std::move(dim));
    }
    return out;
  }

  void nonNegative(const Json& j, double value, const std::string& where) const {
    if (!(value >= 0) || !std::isfinite(value)) failAt(j, where, "darf nicht negativ sein");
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
          fail(at, "die Konfiguration " + inQuotes(cfg.name) + " gibt es zweimal");
      }
      cfg.volume = number(c, "volume", at);
      if (cfg.volume) nonNegative(c["volume"], *cfg.volume, at + ".volume");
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
          failAt((*scale)[d.sheet.scaleNumerator > 0 ? 1 : 0], at + ".scale",
                 "Zähler und Nenner müssen größer als 0 sein");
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
        if (d.layer(layer.name)) fail(at, "den Layer " + inQuotes(layer.name) + " gibt es zweimal");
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
    if (!j.is_object()) failAt(j, where, "erwartet ein Objekt {…}");
    Read r;
    DocumentData& d = r.doc;
    // The title first: every later message names the document by it.
    d.path = text(j, "path", where, "");
    d.title = text(j, "title", where, fileName(d.path));
    if (d.title.empty()) fail(where, "ein nie gespeichertes Dokument braucht einen »title«");
    where += " (" + excerpt(d.title) + ")";
    const std::string kindText = text(j, "kind", where);
    const std::optional<long> kind = kindFromName(kindText);
    if (!kind) {
      failAt(
          j.at("kind"), where + ".kind",
          "erwartet \"part\", \"assembly\" oder \"drawing\", nicht \"" + excerpt(kindText) + "\"");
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

    d.kind = *kind;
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
    d.rebuilds = static_cast<int>(
        whole(j, "rebuilds", where, 0, std::numeric_limits<int>::max()).value_or(0));
    // A saved document shows what it holds.
    d.rebuiltProperties =
        j.contains("rebuiltProperties") ? properties(j, "rebuiltProperties", where) : d.properties;

    if (!d.isDrawing()) {
      d.configurations = configurations(j, where, d.isPart(), d.activeConfiguration);
      if (auto v = number(j, "volume", where)) {
        nonNegative(j["volume"], *v, where + ".volume");
        d.volume = *v;
      }
    }
    if (d.isPart()) {
      if (auto density = number(j, "density", where)) {
        if (!(*density > 0)) failAt(j["density"], where + ".density", "muss größer als 0 sein");
        d.density = *density;
      }
    }
    if (d.isAssembly()) {
      if (auto m = number(j, "mass", where)) {
        nonNegative(j["mass"], *m, where + ".mass");
        d.mass = *m;
      }
      if (const Json* components = array(j, "components", where)) {
        for (std::size_t i = 0; i < components->size(); ++i) {
          const Json& c = (*components)[i];
          if (!c.is_string()) {
            failAt(c, where + ".components[" + std::to_string(i) + "]",
                   "erwartet einen Pfad \"…\"");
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
      if (!v.is_number()) fail("version", "nur Version 1 bekannt");
      if (!v.is_number_integer() || v.get<long long>() != 1) {
        failAt(v, "version", "nur Version 1 bekannt, nicht " + numberText(v));
      }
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
    auto place = [&](std::size_t i) {
      return "documents[" + std::to_string(i) + "] (" + excerpt(docs[i].doc.title) + ")";
    };
    for (std::size_t i = 0; i < list.size(); ++i) {
      docs.push_back(document(list[i], i));
      try {
        check.add(docs.back().doc);
      } catch (const std::invalid_argument& e) {
        fail(place(i), excerpt(e.what(), 200));
      }
      if (docs.back().active) {
        if (active) {
          fail(place(i), "nur ein Dokument kann aktiv sein; aktiv ist schon " + place(*active));
        }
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
  std::string_view text_;
  const Positions& positions_;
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

// Younger than this, a temporary file may be a save between creating and locking it.
constexpr auto kLeftoverAge = std::chrono::seconds(10);

// A save that was killed leaves its temporary file ("." + name + "." and six characters from
// mkstemp) behind; the next save of the same file clears such leftovers away. A file that a
// running save holds, or that is only seconds old (a save between creating and locking it),
// stays.
void removeLeftovers(const std::filesystem::path& dir, const std::string& name) {
  const std::string prefix = "." + name + ".";
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(dir, ec);
       !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.size() != prefix.size() + 6 || !entry.starts_with(prefix)) continue;
    if (!std::all_of(entry.end() - 6, entry.end(),
                     [](unsigned char c) { return std::isalnum(c) != 0; })) {
      continue;
    }
    std::error_code kind;
    if (it->is_symlink(kind) || !it->is_regular_file(kind)) continue;
    const auto written = std::filesystem::last_write_time(it->path(), kind);
    if (kind || std::filesystem::file_time_type::clock::now() - written < kLeftoverAge) continue;
#ifdef _WIN32
    // Windows refuses to remove a file that a running save holds open.
    std::filesystem::remove(it->path(), kind);
#else
    const int fd = ::open(it->path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(it->path().c_str());
    ::close(fd);
#endif
  }
}

// The system's reason in German: the library's own text is English and names no file.
std::string grund(int err) {
  switch (err) {
    case ENOENT:
      return "die Datei oder ihr Ordner fehlt";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EISDIR:
      return "das ist ein Ordner, keine Datei";
    case ENOTDIR:
      return "ein Teil des Pfads ist kein Ordner";
    case ENOSPC:
      return "kein Platz mehr auf dem Datenträger";
    case EROFS:
      return "der Datenträger ist schreibgeschützt";
    default:
      return "Systemfehler " + std::to_string(err) + " (" + std::strerror(err) + ")";
  }
}

std::string systemError(const std::string& what) {
  return what + ": " + grund(errno);
}

bool isFolder(const std::filesystem::path& file) {
  std::error_code ec;
  return std::filesystem::is_directory(file, ec);
}

}  // namespace

void loadSessionText(Session& session, std::string_view text, const std::string& fileName) {
  Json root;
  Parser parser(text, fileName, root);
  parser.parse();
  Positions positions;
  std::size_t next = 0;
  assign(root, parser.values(), next, positions);
  Reader(fileName, text, positions).session(root, session);
}

void loadSession(Session& session, const std::filesystem::path& file) {
  auto unreadable = [&](const std::string& why) {
    return SessionFileError(
        file.string(), "Die Sitzungsdatei »" + file.string() + "« lässt sich nicht lesen: " + why);
  };
  // A folder opens as a stream, and its first read throws the library's own English text.
  if (isFolder(file)) throw unreadable(grund(EISDIR));
  std::ifstream in(file, std::ios::binary);
  std::string content;
  try {
    if (in) content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    throw unreadable(grund(errno));
  }
  if (!in.is_open() || in.bad()) throw unreadable(grund(errno));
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

  if (isFolder(file)) throw fail(grund(EISDIR));

  std::string text;
  try {
    text = sessionText(session);
  } catch (const Json::exception& e) {
    throw fail(std::string("ein Text ist kein gültiges UTF-8 (") + e.what() + ")");
  }

  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
  removeLeftovers(dir, file.filename().string());
  std::string temp = (dir / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) throw fail(systemError("temporäre Datei in »" + dir.string() + "«"));
#ifndef _WIN32
  // Locked until it has its final name, so that another save clearing leftovers leaves it;
  // held through an open file of its own, so that closing fd before the rename keeps it.
  // (Windows could not rename a file held open; there the age of a leftover has to do.)
  const int lockFd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
  if (lockFd >= 0) ::flock(lockFd, LOCK_EX);
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);
    }
  } unlock{lockFd};
#endif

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
