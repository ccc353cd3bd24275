#pragma once

#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "core/platform/spreadsheet.h"

namespace bk::sheet {
// Readable failures: which kind of value, and what.
inline void PrintTo(const CellValue& cell, std::ostream* os) {
  struct Visitor {
    std::ostream& os;
    void operator()(std::monostate) const { os << "(leer)"; }
    void operator()(const std::string& t) const { os << "Text \"" << t << "\""; }
    void operator()(double d) const { os << "Zahl " << d; }
    void operator()(bool b) const { os << "Wahrheitswert " << (b ? "wahr" : "falsch"); }
    void operator()(const ErrorValue& e) const { os << "Fehlerwert " << e.code; }
  };
  std::visit(Visitor{*os}, cell.value);
}
}  // namespace bk::sheet

namespace bk::xls::test {

inline std::string fixture(const std::string& name) {
  return std::string(BK_XLS_FIXTURES) + "/" + name;
}

inline std::vector<unsigned char> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// A fresh directory removed at the end of the test, for files a test modifies.
class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "bk_xls_XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string file(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Waits for a condition the way a UI test waits for a signal: polling up to a limit far above
// what a loaded machine needs, so that only a condition that never comes ends the wait.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace bk::xls::test
