#include <benchmark/benchmark.h>

#include "core/titleblock/frm_bk_info.h"
#include "integration/demo.h"

namespace bk {
namespace {

struct Demo : test::Demo {
  FrmBkInfo w{platform};
};

// The start-up refresh: lists, sheet scale and reading the drawing. The workbook's parsed
// copy is cached across iterations, as it is across refreshes while the file is unchanged.
void StartupRefresh(benchmark::State& state) {
  Demo d;
  for (auto _ : state) {
    d.w.barBkTabAktual();
    d.session.clearJournal();
  }
}
BENCHMARK(StartupRefresh)->Unit(benchmark::kMicrosecond);

// The same with the workbook parsed afresh each time, as on the first start.
void StartupRefreshColdWorkbook(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Demo d;
    state.ResumeTiming();
    d.w.barBkTabAktual();
  }
}
BENCHMARK(StartupRefreshColdWorkbook)->Unit(benchmark::kMicrosecond);

void ReadCommand(benchmark::State& state) {
  Demo d;
  d.w.barBkTabAktual();
  for (auto _ : state) {
    d.w.cmdBkAuslesen_Click();
    d.toolkit.shown.clear();
    d.session.clearJournal();
  }
}
BENCHMARK(ReadCommand)->Unit(benchmark::kMicrosecond);

void DrawingAndModelWrite(benchmark::State& state) {
  Demo d;
  d.w.barBkTabAktual();
  for (auto _ : state) {
    d.w.cmdBkEintragenBeenden_Click();
    d.toolkit.shown.clear();
    d.session.clearJournal();
  }
}
BENCHMARK(DrawingAndModelWrite)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace bk

BENCHMARK_MAIN();
