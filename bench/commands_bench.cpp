#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/fakes.h"
#include "core/titleblock/frm_bk_info.h"
#include "sim/automation.h"
#include "sim/session_file.h"
#include "xls/spreadsheet.h"

namespace bk {
namespace {

// The demo session on the sample workbook, as the tool starts on Linux.
struct Demo {
  sim::Session session;
  sim::Connector connector{session};
  xls::Spreadsheet workbooks;
  test::RecordingToolkit toolkit;
  test::FixedSystem system;
  Platform platform{connector, workbooks, toolkit, system};
  FrmBkInfo w{platform};

  Demo() {
    sim::loadSession(session, BK_DEMO_SESSION_FILE);
    system.directory = std::filesystem::path(BK_WORKBOOK_FILE).parent_path().string();
  }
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
