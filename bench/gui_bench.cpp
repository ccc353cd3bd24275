// Timings of the Qt side, offscreen:
//   gui_bench simwindow          the simulated SolidWorks' window refreshing a drawing of 24,
//                                80, 160 and 1,000 properties
//   gui_bench commands DIR       the tool's commands clicked in its windows as a user does,
//                                on the workbook DIR/Blattkopf.xls
// Each figure is printed as one line "name key=value ...", median milliseconds.

#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/fakes.h"
#include "gui/form_widget.h"
#include "gui/shell.h"
#include "sim/automation.h"
#include "sim/gui/simulator_window.h"
#include "sim/session_file.h"
#include "xls/spreadsheet.h"

namespace {

using Clock = std::chrono::steady_clock;

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Runs `step` until `repeats` timings or about two seconds are in, at least three times.
// `untimed` runs after each turn, outside the timing.
double medianMillis(const std::function<void()>& step, int repeats = 15,
                    const std::function<void()>& untimed = {}) {
  std::vector<double> times;
  const auto begin = Clock::now();
  while (int(times.size()) < repeats &&
         (times.size() < 3 || Clock::now() - begin < std::chrono::seconds(2))) {
    const auto start = Clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (untimed) untimed();
  }
  return median(times);
}

// Lets the window lay itself out and paint what changed, as the event loop would next.
void settle() {
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

class NoMessages : public bk::Toolkit {
 public:
  void messageBox(const std::string&, const std::string&) override {}
};

struct World {
  bk::sim::Session session;
  bk::sim::Connector connector{session};
  bk::xls::Spreadsheet workbooks;
  NoMessages toolkit;
  bk::test::FixedSystem system;

  explicit World(const std::string& workbookDirectory) {
    bk::sim::loadSession(session, BK_DEMO_SESSION_FILE);
    system.directory = workbookDirectory;
  }
};

int simWindow() {
  for (const int count : {24, 80, 160, 1000}) {
    World w(std::filesystem::path(BK_WORKBOOK_FILE).parent_path().string());
    auto drawing = w.session.active();
    auto& items = drawing->properties.items;
    for (int i = 0; int(items.size()) < count; ++i) {
      items.push_back(
          {"Zusatz" + std::to_string(i), bk::sim::kTextType, "Wert " + std::to_string(i)});
    }
    items.resize(std::size_t(count));
    bk::sim::SimulatorWindow window(w.session, BK_DEMO_SESSION_FILE);
    window.show();
    settle();

    int round = 0;
    const double one = medianMillis([&] {
      ++round;
      items[std::size_t(round) % items.size()].value = "geändert " + std::to_string(round);
      window.refresh();
      settle();
    });
    const double all = medianMillis([&] {
      ++round;
      for (auto& p : items) p.value = "neu " + std::to_string(round);
      window.refresh();
      settle();
    });
    const double none = medianMillis([&] {
      window.refresh();
      settle();
    });
    std::printf("simwindow properties=%d one_ms=%.3f all_ms=%.3f unchanged_ms=%.3f\n", count, one,
                all, none);
    std::fflush(stdout);
  }
  return 0;
}

QPushButton* button(QWidget* window, const char* name) {
  auto* b = window->findChild<QPushButton*>(QString::fromUtf8(name));
  if (!b) {
    std::fprintf(stderr, "no button %s\n", name);
    std::exit(2);
  }
  return b;
}

int commands(const std::string& directory) {
  World w(directory);
  bk::gui::Shell shell(bk::Platform{w.connector, w.workbooks, w.toolkit, w.system}, [] {});
  shell.start();
  settle();
  QWidget* main = &shell.infoWindow();
  auto time = [&](const char* name, const std::function<void()>& click,
                  const std::function<void()>& after = {}) {
    const double ms = medianMillis(click, 15, [&] {
      if (after) after();
      w.session.clearJournal();
    });
    std::printf("command name=%s ms=%.3f\n", name, ms);
    std::fflush(stdout);
  };
  for (const char* name : {"cmdBkAuslesen", "cmdBkTabAktual", "cmdBkEintragen",
                           "cmdBkEintragenBeenden", "cmdBkDichte", "cmdBkVolumen", "cmdAutoDate"}) {
    QPushButton* b = button(main, name);
    time(name, [b] { b->click(); });
  }
  // The fits window: its rows written and back, then shown again for the next turn.
  button(main, "Passungen")->click();
  settle();
  QWidget* fits = shell.fitsWindow();
  time(
      "cmdBkPasEintrag", [&] { button(fits, "cmdBkPasEintrag")->click(); },
      [&] { button(main, "Passungen")->click(); });
  time("cmdBkPassuchen", [&] { button(fits, "cmdBkPassuchen")->click(); });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "simwindow") return simWindow();
  if (mode == "commands" && argc > 2) return commands(argv[2]);
  std::fprintf(stderr, "usage: %s simwindow | commands DIR\n", argv[0]);
  return 1;
}
