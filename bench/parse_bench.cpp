// The workbook reader against FreeXL on the same file, in the same process, taking turns.
//
//   parse_bench time FILE [REPEATS]   median milliseconds of a whole parse by each reader
//   parse_bench peak ours|freexl FILE peak memory of one parse in this fresh process, in KiB
//
// A parse is from the path to every cell in memory: for our reader the parsed workbook that
// binding by path hands out, for FreeXL every cell of every worksheet asked for once.
// Output is one line of key=value pairs for scripts/bench.sh.

#include <freexl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "xls/spreadsheet.h"

namespace {

double parseOurs(const std::string& path) {
  // A fresh reader each time: nothing cached from the turn before.
  bk::xls::Spreadsheet workbooks;
  auto book = workbooks.bind(path);
  // Touch one cell, so nothing of the parse is left undone.
  return book->Worksheets(1)->Range("A2").isEmpty() ? 0.0 : 1.0;
}

double parseFreexl(const std::string& path) {
  const void* handle = nullptr;
  if (freexl_open(path.c_str(), &handle) != FREEXL_OK) {
    std::fprintf(stderr, "FreeXL could not open %s\n", path.c_str());
    std::exit(2);
  }
  unsigned int sheets = 0;
  freexl_get_info(handle, FREEXL_BIFF_SHEET_COUNT, &sheets);
  double sum = 0;
  for (unsigned int s = 0; s < sheets; ++s) {
    freexl_select_active_worksheet(handle, static_cast<unsigned short>(s));
    unsigned int rows = 0;
    unsigned short columns = 0;
    freexl_worksheet_dimensions(handle, &rows, &columns);
    for (unsigned int r = 0; r < rows; ++r) {
      for (unsigned short c = 0; c < columns; ++c) {
        FreeXL_CellValue value;
        if (freexl_get_cell_value(handle, r, c, &value) == FREEXL_OK &&
            value.type == FREEXL_CELL_DOUBLE) {
          sum += value.value.double_value;
        }
      }
    }
  }
  freexl_close(handle);
  return sum;
}

double millis(const std::function<double(const std::string&)>& parse, const std::string& path,
              double& sink) {
  const auto start = std::chrono::steady_clock::now();
  sink += parse(path);
  const auto end = std::chrono::steady_clock::now();
  return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Resident and peak resident size of this process, KiB.
long statusKib(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string wanted = std::string(field) + ":";
  while (std::getline(in, line)) {
    if (line.rfind(wanted, 0) == 0) return std::strtol(line.c_str() + wanted.size(), nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "time" && argc >= 3) {
    const std::string path = argv[2];
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 21;
    std::vector<double> ours, freexl;
    double sink = 0;
    // One warm-up turn each, then alternate, so that a busy moment hits both alike.
    millis(parseOurs, path, sink);
    millis(parseFreexl, path, sink);
    for (int i = 0; i < repeats; ++i) {
      ours.push_back(millis(parseOurs, path, sink));
      freexl.push_back(millis(parseFreexl, path, sink));
    }
    std::printf("ours_ms=%.4f freexl_ms=%.4f sink=%g\n", median(ours), median(freexl), sink);
    return 0;
  }
  if (mode == "peak" && argc >= 4) {
    const std::string reader = argv[2];
    const std::string path = argv[3];
    const long before = statusKib("VmRSS");
    double sink = 0;
    try {
      sink = reader == "freexl" ? parseFreexl(path) : parseOurs(path);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return 2;
    }
    const long peak = statusKib("VmHWM");
    std::printf("peak_kib=%ld sink=%g\n", peak - before, sink);
    return 0;
  }
  std::fprintf(stderr, "usage: %s time FILE [REPEATS] | peak ours|freexl FILE\n", argv[0]);
  return 1;
}
