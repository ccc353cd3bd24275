#include <benchmark/benchmark.h>

#include "core/fits/frm_bk_passung.h"
#include "core/titleblock/frm_bk_info.h"
#include "integration/demo.h"

namespace bk {
namespace {

struct Demo : test::Demo {
  FrmBkInfo w{platform};
};

// SolidWorks calls of the command's last run, a figure beside its time.
void aufrufe(benchmark::State& state, const sim::Session& session) {
  state.counters["sw_calls"] =
      static_cast<double>(session.journal().size() + session.journalDropped());
}

// The start-up refresh: lists, sheet scale and reading the drawing. The workbook's parsed
// copy is cached across iterations, as it is across refreshes while the file is unchanged.
void StartupRefresh(benchmark::State& state) {
  Demo d;
  for (auto _ : state) {
    d.session.clearJournal();
    d.w.barBkTabAktual();
  }
  aufrufe(state, d.session);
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
    d.session.clearJournal();
    d.w.cmdBkAuslesen_Click();
    d.toolkit.shown.clear();
  }
  aufrufe(state, d.session);
}
BENCHMARK(ReadCommand)->Unit(benchmark::kMicrosecond);

void DrawingAndModelWrite(benchmark::State& state) {
  Demo d;
  d.w.barBkTabAktual();
  for (auto _ : state) {
    d.session.clearJournal();
    d.w.cmdBkEintragenBeenden_Click();
    d.toolkit.shown.clear();
  }
  aufrufe(state, d.session);
}

// Writing the active document alone (the drawing, after the write above).
void ActiveDocumentWrite(benchmark::State& state) {
  Demo d;
  d.w.barBkTabAktual();
  d.w.cmdBkEintragenBeenden_Click();
  for (auto _ : state) {
    d.session.clearJournal();
    d.w.cmdBkEintragen_Click();
    d.toolkit.shown.clear();
  }
  aufrufe(state, d.session);
}
BENCHMARK(ActiveDocumentWrite)->Unit(benchmark::kMicrosecond);

void UndoAfterWrite(benchmark::State& state) {
  Demo d;
  d.w.barBkTabAktual();
  for (auto _ : state) {
    state.PauseTiming();
    d.w.cmdBkEintragenBeenden_Click();
    d.session.clearJournal();
    state.ResumeTiming();
    d.w.cmdBkRückgängig_Click();
    d.toolkit.shown.clear();
  }
  aufrufe(state, d.session);
}
BENCHMARK(UndoAfterWrite)->Unit(benchmark::kMicrosecond);
BENCHMARK(DrawingAndModelWrite)->Unit(benchmark::kMicrosecond);

// The worst case of one row's lookup: a fit of the largest block that no row holds, so all
// 229 rows are read before the message.
void DeviationLookupWholeBlock(benchmark::State& state) {
  test::Demo d;
  FrmBkPassung f{d.platform};
  f.txtBkPaßmaß[0].text = "25";
  f.cmbBkPassung[0].text = "H99";
  for (auto _ : state) {
    f.cmdBkAktual_Click(1);
    d.toolkit.shown.clear();
  }
}
BENCHMARK(DeviationLookupWholeBlock)->Unit(benchmark::kMicrosecond);

// The fit search over a drawing with 1,000 fit dimensions.
void FitSearchThousandFits(benchmark::State& state) {
  test::Demo d;
  sim::DocumentData zeichnung;
  zeichnung.kind = cad::swDocDRAWING;
  zeichnung.path = R"(C:\Konstruktion\Viele.SLDDRW)";
  zeichnung.views.push_back({"Ansicht1", R"(C:\Konstruktion\Welle.SLDPRT)", "Standard", {}});
  const char* fits[] = {"H7,", "h6,", "H7,g6", ",js6"};
  for (int i = 0; i < 1000; ++i) {
    zeichnung.views[0].dimensions.push_back(
        {"D" + std::to_string(i), 7, 10.0 + i % 400, fits[i % 4]});
  }
  d.session.activate(d.session.add(std::move(zeichnung)));
  FrmBkPassung f{d.platform};
  for (auto _ : state) {
    f.Passung_suchen();
    d.toolkit.shown.clear();
    d.session.clearJournal();
  }
}
BENCHMARK(FitSearchThousandFits)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace bk

BENCHMARK_MAIN();
