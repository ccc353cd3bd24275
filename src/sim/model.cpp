#include "sim/model.h"

#include <algorithm>
#include <utility>

namespace bk::sim {

const Property* Properties::find(std::string_view name) const {
  auto it =
      std::find_if(items.begin(), items.end(), [&](const Property& p) { return p.name == name; });
  return it == items.end() ? nullptr : &*it;
}

Property* Properties::find(std::string_view name) {
  return const_cast<Property*>(std::as_const(*this).find(name));
}

std::string Properties::value(std::string_view name) const {
  const Property* p = find(name);
  return p ? p->value : std::string{};
}

void Properties::set(std::string_view name, std::string_view value) {
  if (Property* p = find(name)) {
    p->value = value;
    p->evaluated.reset();
  } else {
    items.push_back({std::string(name), kTextType, std::string(value)});
  }
}

bool Properties::add(std::string_view name, std::string_view type, std::string_view value) {
  if (find(name)) return false;
  items.push_back({std::string(name), std::string(type), std::string(value)});
  return true;
}

bool Properties::remove(std::string_view name) {
  auto it =
      std::find_if(items.begin(), items.end(), [&](const Property& p) { return p.name == name; });
  if (it == items.end()) return false;
  items.erase(it);
  return true;
}

std::vector<std::string> Properties::names() const {
  std::vector<std::string> out;
  for (const auto& p : items) out.push_back(p.name);
  return out;
}

const ConfigurationData* DocumentData::configuration(std::string_view name) const {
  for (const auto& c : configurations) {
    if (c.name == name) return &c;
  }
  return nullptr;
}

ConfigurationData* DocumentData::configuration(std::string_view name) {
  return const_cast<ConfigurationData*>(std::as_const(*this).configuration(name));
}

const ConfigurationData* DocumentData::currentConfiguration() const {
  return configuration(activeConfiguration);
}

ConfigurationData* DocumentData::currentConfiguration() {
  return configuration(activeConfiguration);
}

LayerData* DocumentData::layer(std::string_view name) {
  for (auto& l : layers) {
    if (l.name == name) return &l;
  }
  return nullptr;
}

std::vector<std::string> DocumentData::references() const {
  std::vector<std::string> out;
  for (const auto& v : views) {
    if (!v.model.empty()) out.push_back(v.model);
  }
  out.insert(out.end(), components.begin(), components.end());
  return out;
}

std::optional<long> kindFromName(std::string_view name) {
  if (name == "part") return cad::swDocPART;
  if (name == "assembly") return cad::swDocASSEMBLY;
  if (name == "drawing") return cad::swDocDRAWING;
  return std::nullopt;
}

std::string kindName(long kind) {
  switch (kind) {
    case cad::swDocPART:
      return "part";
    case cad::swDocASSEMBLY:
      return "assembly";
    case cad::swDocDRAWING:
      return "drawing";
  }
  return std::to_string(kind);
}

std::string fileName(std::string_view path) {
  const auto slash = path.find_last_of("\\/");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

namespace {

// Next code point of UTF-8 text; a stray byte stands for itself.
char32_t nextCodePoint(std::string_view s, std::size_t& i) {
  const auto b = static_cast<unsigned char>(s[i]);
  if (b >= 0xC0 && b < 0xE0 && i + 1 < s.size() &&
      (static_cast<unsigned char>(s[i + 1]) & 0xC0) == 0x80) {
    char32_t cp = ((b & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
    i += 2;
    return cp;
  }
  ++i;
  return b;
}

char32_t folded(char32_t c) {
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;  // À..Þ, not ×
  if (c == '/') return '\\';
  return c;
}

}  // namespace

bool samePath(std::string_view a, std::string_view b) {
  std::size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (folded(nextCodePoint(a, i)) != folded(nextCodePoint(b, j))) return false;
  }
  return i == a.size() && j == b.size();
}

}  // namespace bk::sim
