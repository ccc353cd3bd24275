#pragma once

// The simulated CAD documents as plain data. The session (session.h) gives them their
// behaviour across documents; the automation objects (automation.h) are thin views onto them.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/platform/cad.h"

namespace bk::sim {

inline constexpr const char* kTextType = "Text";

struct Property {
  std::string name;
  std::string type = kTextType;
  std::string value;
  // What the value evaluates to, where it is a link or an expression; the value itself else.
  std::optional<std::string> evaluated = std::nullopt;

  bool operator==(const Property&) const = default;
};

// Custom properties in the order they were added. Names compare exactly.
struct Properties {
  std::vector<Property> items;

  const Property* find(std::string_view name) const;
  Property* find(std::string_view name);
  // "" when missing.
  std::string value(std::string_view name) const;
  // Changes an existing value in place; a missing name is appended as a text property.
  void set(std::string_view name, std::string_view value);
  // False, and nothing changes, when the name exists already.
  bool add(std::string_view name, std::string_view type, std::string_view value);
  // False when the name is missing.
  bool remove(std::string_view name);
  std::vector<std::string> names() const;

  bool operator==(const Properties&) const = default;
};

struct ConfigurationData {
  std::string name;
  Properties properties;
  // m³; unset: the document's volume applies.
  std::optional<double> volume;

  bool operator==(const ConfigurationData&) const = default;
};

struct DimensionData {
  std::string name;
  long toleranceType = 0;
  double value = 0;       // in the document's length unit (mm)
  std::string fitValues;  // "H7,g6", "H7," or ",h6"

  bool operator==(const DimensionData&) const = default;
};

struct ViewData {
  std::string name;
  std::string model;  // full path of the model shown
  std::string configuration;
  std::vector<DimensionData> dimensions;

  bool operator==(const ViewData&) const = default;
};

struct SheetData {
  std::string name = "Blatt1";
  double format = 6;  // paper format code, see docs/session-format.md
  double scaleNumerator = 1;
  double scaleDenominator = 1;
  // Display dimensions on the sheet's own view.
  std::vector<DimensionData> dimensions;

  bool operator==(const SheetData&) const = default;
};

struct LayerData {
  std::string name;
  bool visible = true;

  bool operator==(const LayerData&) const = default;
};

struct DocumentData {
  long kind = cad::swDocPART;
  std::string path;   // empty: never saved
  std::string title;  // file name for a saved document
  bool loaded = true;
  bool visible = true;  // false: loaded without a window

  Properties properties;  // general custom properties

  // Parts and assemblies; drawings have none.
  std::vector<ConfigurationData> configurations;
  std::string activeConfiguration;

  double density = 1000;                // kg/m³, preference 7 of a part
  double volume = 0;                    // m³: part, or assembly without components
  double mass = 0;                      // kg: assembly without components
  std::vector<std::string> components;  // assembly: component paths, one per instance

  // Drawings.
  SheetData sheet;
  std::vector<ViewData> views;  // model views, in order
  std::vector<LayerData> layers;

  int rebuilds = 0;
  // General properties as the last rebuild drew them into the title block.
  Properties rebuiltProperties;

  bool isPart() const { return kind == cad::swDocPART; }
  bool isAssembly() const { return kind == cad::swDocASSEMBLY; }
  bool isDrawing() const { return kind == cad::swDocDRAWING; }

  ConfigurationData* configuration(std::string_view name);
  const ConfigurationData* configuration(std::string_view name) const;
  ConfigurationData* currentConfiguration();
  const ConfigurationData* currentConfiguration() const;
  LayerData* layer(std::string_view name);

  // Paths this document keeps in memory with it: the models of its views, its components.
  std::vector<std::string> references() const;

  bool operator==(const DocumentData&) const = default;
};

// "part", "assembly", "drawing"; nullopt for an unknown name.
std::optional<long> kindFromName(std::string_view name);
std::string kindName(long kind);

// The file name of a Windows or POSIX path.
std::string fileName(std::string_view path);

// Path or title equality as Windows sees it: case-insensitive (ASCII and Latin-1 letters),
// "/" and "\" alike.
bool samePath(std::string_view a, std::string_view b);

}  // namespace bk::sim
