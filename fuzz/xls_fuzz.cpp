// Any bytes as an .xls file: either a workbook or our error, never a crash.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "xls/workbook_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<unsigned char> bytes(data, data + size);
  try {
    const auto workbook = bk::xls::parseWorkbook(bytes, "fuzz.xls");
    for (const auto& sheet : workbook.sheets) {
      sheet.cell(0, 0);
      sheet.cell(1, 0);
      sheet.cell(65535, 255);
    }
  } catch (const bk::AutomationError&) {
  }
  return 0;
}
