// Any bytes as a workbook stream: either a workbook or our error, never a crash.

#include <cstddef>
#include <cstdint>
#include <span>

#include "xls/workbook_data.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  try {
    const auto workbook =
        bk::xls::parseBiff(std::span<const unsigned char>(data, size), "fuzz.xls");
    for (const auto& sheet : workbook.sheets) {
      sheet.cell(0, 0);
      sheet.cell(1, 0);
    }
  } catch (const bk::AutomationError&) {
  }
  return 0;
}
