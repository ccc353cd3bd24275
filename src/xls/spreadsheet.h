#pragma once

// The lookup workbook on Linux: read from its .xls file, opened for editing in the desktop's
// spreadsheet application.

#include <chrono>
#include <cstdint>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "core/platform/spreadsheet.h"
#include "xls/workbook_data.h"

namespace bk::xls {

// How long the opener is given to tell that it found no program for the file: it ends with an
// error at once then, while one that found it hands the file over or keeps running.
inline constexpr std::chrono::milliseconds kOpenerVerdict{2000};

class Application final : public sheet::Application {
 public:
  explicit Application(std::string opener,
                       std::chrono::milliseconds openerVerdict = kOpenerVerdict);
  // There is no hidden instance to show; the state is kept for the callers' sake.
  void Visible(bool value) override { visible_ = value; }
  bool visible() const { return visible_; }
  // Nothing here asks the user anything; the desktop's application runs on its own.
  void DisplayAlerts(bool) override {}
  void Quit() override {}
  // Hands the file to the opener (an argument vector, no shell). Throws when the opener cannot
  // start or ends with an error within its verdict time; returns once it ended well or still
  // runs then.
  void WorkbooksOpen(const std::string& path) override;

 private:
  std::string opener_;
  std::chrono::milliseconds openerVerdict_;
  bool visible_ = false;
};

class Spreadsheet final : public sheet::Spreadsheet {
 public:
  // `opener` is the program that opens a workbook for editing; tests put a script there.
  explicit Spreadsheet(std::string opener = "xdg-open",
                       std::chrono::milliseconds openerVerdict = kOpenerVerdict);

  std::shared_ptr<sheet::Application> startInstance() override;
  // The workbook bound and not yet closed, else the parsed copy while the file is unchanged
  // (same size, modification time and content hash), else the file parsed anew. The file is
  // read whole and read again while it changes meanwhile, a few times, then refused.
  std::shared_ptr<sheet::Workbook> bind(const std::string& path) override;

  // How often a file has been parsed, successfully or not.
  int parseCount() const { return parses_; }
  // Called where a save over the file while it is read must be caught: with 1 after the first
  // read of a workbook file, with 2 before the read that confirms it. Tests save there.
  void duringReads(std::function<void(int)> hook) { duringReads_ = std::move(hook); }

 private:
  class Book;

  struct Parsed {
    std::uint64_t size = 0;
    std::timespec modified{};
    std::uint64_t hash = 0;
    std::shared_ptr<const WorkbookData> data;
  };

  std::string opener_;
  std::chrono::milliseconds openerVerdict_;
  std::map<std::string, std::weak_ptr<Book>> open_;  // by normalised absolute path
  std::map<std::string, Parsed> parsed_;
  int parses_ = 0;
  std::function<void(int)> duringReads_;
};

}  // namespace bk::xls
