// Memory of the tool over many writes on the demo session: the drawing-and-model write,
// 10,000 times, with the resident size after the first 1,000 and after all of them.
// Prints "memory writes=N rss_kib_1000=... rss_kib_end=... journal=..." for scripts/bench.sh.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "core/titleblock/frm_bk_info.h"
#include "integration/demo.h"

namespace {

long rssKib() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const int writes = argc > 1 ? std::atoi(argv[1]) : 10000;
  bk::test::Demo d;
  bk::FrmBkInfo w{d.platform};
  w.barBkTabAktual();
  long after1000 = 0;
  for (int i = 1; i <= writes; ++i) {
    w.txtBkBenennung.text = "Welle " + std::to_string(i);
    w.cmdBkEintragenBeenden_Click();
    // The recording message boxes are the benchmark's, not the tool's.
    d.toolkit.shown.clear();
    if (i == 1000) after1000 = rssKib();
  }
  std::printf("memory writes=%d rss_kib_1000=%ld rss_kib_end=%ld journal=%zu\n", writes, after1000,
              rssKib(), d.session.journal().size());
  return 0;
}
