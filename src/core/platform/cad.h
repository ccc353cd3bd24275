#pragma once

// The CAD automation object model as this tool uses it. Members keep the automation
// server's own names so that a late-binding adapter is a thin mapping. Objects come back as
// shared pointers; "none" is nullptr. Every failed call throws bk::AutomationError.

#include <memory>
#include <string>
#include <vector>

#include "core/platform/error.h"

namespace bk::cad {

// Document kinds as GetType reports them.
inline constexpr long swDocPART = 1;
inline constexpr long swDocASSEMBLY = 2;
inline constexpr long swDocDRAWING = 3;

// Type codes of custom properties (AddCustomInfo3, GetCustomInfoType3); 0: unknown or missing.
inline constexpr long swCustomInfoUnknown = 0;
inline constexpr long swCustomInfoNumber = 3;
inline constexpr long swCustomInfoDouble = 5;
inline constexpr long swCustomInfoYesOrNo = 11;
inline constexpr long swCustomInfoText = 30;
inline constexpr long swCustomInfoDate = 64;

// User preference number of a part model's material density (kg/m³).
inline constexpr long swMaterialPropertyDensity = 7;

// Tolerance types that hold a fit (GetToleranceType).
inline constexpr long swTolFIT = 7;
inline constexpr long swTolFITWITHTOL = 8;

class Configuration {
 public:
  virtual ~Configuration() = default;
  virtual std::string Name() = 0;
};

class Layer {
 public:
  virtual ~Layer() = default;
  virtual bool visible() = 0;
  virtual void visible(bool value) = 0;
};

class LayerManager {
 public:
  virtual ~LayerManager() = default;
  virtual std::shared_ptr<Layer> GetLayer(const std::string& name) = 0;
};

class Sheet {
 public:
  virtual ~Sheet() = default;
  // [0] paper format code, [2] scale numerator, [3] scale denominator.
  virtual std::vector<double> GetProperties() = 0;
};

class Dimension {
 public:
  virtual ~Dimension() = default;
  virtual long GetToleranceType() = 0;
  virtual double GetValue2(const std::string& configurationNames) = 0;
  // Two fit designations joined by ",".
  virtual std::string GetToleranceFitValues() = 0;
};

class DisplayDimension {
 public:
  virtual ~DisplayDimension() = default;
  virtual std::shared_ptr<DisplayDimension> GetNext3() = 0;
  virtual std::shared_ptr<Dimension> GetDimension() = 0;
};

class Document;

class View {
 public:
  virtual ~View() = default;
  virtual std::shared_ptr<View> GetNextView() = 0;
  virtual std::string GetReferencedModelName() = 0;
  virtual std::string ReferencedConfiguration() = 0;
  virtual std::shared_ptr<DisplayDimension> GetFirstDisplayDimension3() = 0;
  // The loaded model the view shows, without making it active; nullptr when it is not loaded.
  virtual std::shared_ptr<Document> ReferencedDocument() = 0;
};

class Document {
 public:
  virtual ~Document() = default;

  virtual long GetType() = 0;
  virtual std::string GetPathName() = 0;  // empty when never saved
  virtual std::string GetTitle() = 0;
  virtual bool visible() = 0;
  virtual void visible(bool value) = 0;

  virtual long GetConfigurationCount() = 0;
  virtual std::shared_ptr<Configuration> GetActiveConfiguration() = 0;
  virtual bool ShowConfiguration(const std::string& name) = 0;
  virtual std::vector<std::string> GetConfigurationNames() = 0;

  // Getter and setter of a general custom property; a missing name reads as "".
  virtual std::string CustomInfo(const std::string& name) = 0;
  virtual void CustomInfo(const std::string& name, const std::string& value) = 0;
  // The same for one configuration.
  virtual std::string CustomInfo2(const std::string& configuration, const std::string& name) = 0;
  virtual void CustomInfo2(const std::string& configuration, const std::string& name,
                           const std::string& value) = 0;
  virtual bool AddCustomInfo(const std::string& name, const std::string& type,
                             const std::string& value) = 0;
  virtual bool AddCustomInfo3(const std::string& configuration, const std::string& name, long type,
                              const std::string& value) = 0;
  virtual bool DeleteCustomInfo(const std::string& name) = 0;
  virtual bool DeleteCustomInfo2(const std::string& configuration, const std::string& name) = 0;
  // The property names of one configuration, "" for the general ones, in stored order.
  virtual std::vector<std::string> GetCustomInfoNames2(const std::string& configuration) = 0;
  // A property's type code; swCustomInfoUnknown for a missing name.
  virtual long GetCustomInfoType3(const std::string& configuration, const std::string& name) = 0;

  virtual bool EditRebuild() = 0;
  // [3] volume in m³, [5] mass in kg.
  virtual std::vector<double> GetMassProperties() = 0;
  virtual long ResolveAllLightWeightComponents(bool warnUser) = 0;
  virtual bool SetUserPreferenceDoubleValue(long preference, double value) = 0;
  virtual double GetUserPreferenceDoubleValue(long preference) = 0;

  // Drawings only.
  virtual std::shared_ptr<LayerManager> GetLayerManager() = 0;
  virtual std::shared_ptr<View> GetFirstView() = 0;
  virtual std::shared_ptr<Sheet> GetCurrentSheet() = 0;
};

// One custom property as the list of all of them gives it: the value as stored and as
// evaluated (the two differ for a linked or computed value).
struct CustomProperty {
  std::string name;
  long type = swCustomInfoUnknown;
  std::string value;
  std::string resolved;
  bool operator==(const CustomProperty&) const = default;
};

// Offered beside Document by a SolidWorks that hands every custom property of the document
// ("") or of one configuration in one call: Extension.CustomPropertyManager(c).GetAll3. No
// procedure needs it; reading through it spares a round trip per property.
class CustomPropertyList {
 public:
  virtual ~CustomPropertyList() = default;
  // In stored order; empty when there are none.
  virtual std::vector<CustomProperty> GetAll3(const std::string& configuration) = 0;
};

class Application {
 public:
  virtual ~Application() = default;
  virtual bool visible() = 0;
  virtual void visible(bool value) = 0;
  virtual std::shared_ptr<Document> ActiveDoc() = 0;
  // Reaches only loaded documents; sets errors non-zero and returns nullptr otherwise.
  virtual std::shared_ptr<Document> ActivateDoc2(const std::string& name, bool silent,
                                                 long& errors) = 0;
  virtual std::shared_ptr<Document> OpenDoc(const std::string& path, long type) = 0;
  virtual std::shared_ptr<Document> ActivateDoc(const std::string& title) = 0;
  virtual void CloseDoc(const std::string& title) = 0;
  // The document open in its own window under that full path, without activating it;
  // nullptr for none.
  virtual std::shared_ptr<Document> GetOpenDocumentByName(const std::string& path) = 0;
};

// Obtains the running CAD application ("SldWorks.Application") anew for every command.
class Connector {
 public:
  virtual ~Connector() = default;
  virtual std::shared_ptr<Application> attach() = 0;
};

}  // namespace bk::cad
