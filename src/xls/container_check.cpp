#include <cstring>

#include "core/platform/error.h"
#include "xls/workbook_data.h"

namespace bk::xls {

namespace {
constexpr unsigned char kOle2Signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
}  // namespace

void containerFault(const std::string& name, const std::string& what) {
  throw AutomationError("GetObject", name, "Die Arbeitsmappe »" + name + "« " + what);
}

void requireOle2(const std::vector<unsigned char>& bytes, const std::string& name) {
  if (bytes.empty()) containerFault(name, "ist leer");
  if (bytes.size() >= sizeof kOle2Signature &&
      std::memcmp(bytes.data(), kOle2Signature, sizeof kOle2Signature) == 0) {
    return;
  }
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "PK\x03\x04", 4) == 0) {
    containerFault(name,
                   "ist im Format Excel 2007 oder neuer (.xlsx) gespeichert; gelesen wird nur das "
                   "Format Excel 97–2003 (.xls)");
  }
  containerFault(name, "ist keine Excel-Arbeitsmappe im Format Excel 97–2003 (.xls)");
}

}  // namespace bk::xls
