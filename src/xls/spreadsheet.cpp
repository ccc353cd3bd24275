#include "xls/spreadsheet.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "core/platform/used_range.h"
#include "xls/address.h"

extern char** environ;

namespace bk::xls {

namespace {

std::string workbookText(const std::string& path) {
  return "Die Arbeitsmappe »" + path + "«";
}

class Sheet final : public sheet::Worksheet, public sheet::UsedRange, public sheet::CellBlock {
 public:
  Sheet(std::shared_ptr<const WorkbookData> data, std::size_t index, std::string path)
      : data_(std::move(data)), index_(index), path_(std::move(path)) {}

  sheet::CellValue Range(const std::string& address) override {
    CellAddress cell;
    switch (parseAddress(address, cell)) {
      case AddressFault::none:
        return data_->sheets[index_].cell(cell.row, cell.column);
      case AddressFault::malformed:
        throw AutomationError("Range", where(),
                              where() + ": »" + address +
                                  "« ist keine Zelladresse (Spaltenbuchstaben und Zeilennummer "
                                  "ab 1, wie »A2«)");
      case AddressFault::outside:
        break;
    }
    throw AutomationError("Range", where(),
                          where() + ": die Zelle »" + address +
                              "« liegt außerhalb des Arbeitsblatts (höchstens Spalte IV und "
                              "Zeile 65536)");
  }

  std::int32_t LastUsedRow() override {
    return static_cast<std::int32_t>(data_->sheets[index_].lastRow());
  }

  std::vector<sheet::CellValue> Values(char firstColumn, char lastColumn, std::int32_t firstRow,
                                       std::int32_t lastRow) override {
    if (firstColumn < 'A' || lastColumn > 'Z' || firstColumn > lastColumn || firstRow < 1 ||
        lastRow > sheet::kZeilenJeBlatt || firstRow > lastRow) {
      throw AutomationError("Range", where(),
                            where() + ": »" + std::string(1, firstColumn) +
                                std::to_string(firstRow) + ":" + std::string(1, lastColumn) +
                                std::to_string(lastRow) + "« ist kein Bereich des Arbeitsblatts");
    }
    std::vector<sheet::CellValue> values;
    values.reserve(static_cast<std::size_t>(lastRow - firstRow + 1) *
                   static_cast<std::size_t>(lastColumn - firstColumn + 1));
    const auto& cells = data_->sheets[index_];
    for (std::int32_t row = firstRow; row <= lastRow; ++row) {
      for (char column = firstColumn; column <= lastColumn; ++column) {
        values.push_back(cells.cell(static_cast<std::uint16_t>(row - 1),
                                    static_cast<std::uint16_t>(column - 'A')));
      }
    }
    return values;
  }

 private:
  std::string where() const {
    return "Arbeitsmappe »" + path_ + "«, Arbeitsblatt " + std::to_string(index_ + 1);
  }

  std::shared_ptr<const WorkbookData> data_;
  std::size_t index_;
  std::string path_;
};

std::string key(const std::string& path) {
  std::error_code ec;
  const auto absolute = std::filesystem::absolute(path, ec);
  return ec ? path : absolute.lexically_normal().string();
}

}  // namespace

class Spreadsheet::Book final : public sheet::Workbook {
 public:
  Book(std::shared_ptr<const WorkbookData> data, std::string path)
      : data_(std::move(data)), path_(std::move(path)) {}

  std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
    if (closed_) {
      throw AutomationError("Worksheets", path_, workbookText(path_) + " ist bereits geschlossen");
    }
    if (position < 1 || static_cast<std::size_t>(position) > data_->sheets.size()) {
      throw AutomationError("Worksheets", path_,
                            workbookText(path_) + " hat kein Arbeitsblatt Nr. " +
                                std::to_string(position) + " (sie hat " +
                                std::to_string(data_->sheets.size()) + ")");
    }
    return std::make_shared<Sheet>(data_, static_cast<std::size_t>(position - 1), path_);
  }

  // Nothing to save and nothing to release but the claim on this copy.
  void Close() override { closed_ = true; }
  bool closed() const { return closed_; }

 private:
  std::shared_ptr<const WorkbookData> data_;
  std::string path_;
  bool closed_ = false;
};

Spreadsheet::Spreadsheet(std::string opener) : opener_(std::move(opener)) {}

std::shared_ptr<sheet::Application> Spreadsheet::startInstance() {
  return std::make_shared<Application>(opener_);
}

std::shared_ptr<sheet::Workbook> Spreadsheet::bind(const std::string& path) {
  const std::string k = key(path);
  if (auto it = open_.find(k); it != open_.end()) {
    if (auto book = it->second.lock(); book && !book->closed()) return book;
    open_.erase(it);
  }

  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      throw AutomationError("GetObject", path, workbookText(path) + " wurde nicht gefunden");
    }
    throw AutomationError("GetObject", path,
                          workbookText(path) + " ließ sich nicht öffnen: " + std::strerror(err));
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    throw AutomationError("GetObject", path, workbookText(path) + " ist keine Datei");
  }
  const auto size = static_cast<std::uint64_t>(st.st_size);

  std::shared_ptr<const WorkbookData> data;
  if (auto it = parsed_.find(k); it != parsed_.end() && it->second.size == size &&
                                 it->second.modified.tv_sec == st.st_mtim.tv_sec &&
                                 it->second.modified.tv_nsec == st.st_mtim.tv_nsec) {
    data = it->second.data;
  } else {
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<std::size_t>(size));
    unsigned char buffer[64 * 1024];
    while (true) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n == 0) break;
      if (n < 0) {
        if (errno == EINTR) continue;
        throw AutomationError(
            "GetObject", path,
            workbookText(path) + " ließ sich nicht lesen: " + std::strerror(errno));
      }
      bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ++parses_;
    data = std::make_shared<const WorkbookData>(parseWorkbook(bytes, path));
    parsed_[k] = Parsed{size, st.st_mtim, data};
  }

  auto book = std::make_shared<Book>(std::move(data), path);
  open_[k] = book;
  return book;
}

Application::Application(std::string opener) : opener_(std::move(opener)) {}

void Application::WorkbooksOpen(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw AutomationError("Workbooks.Open", path, workbookText(path) + " wurde nicht gefunden");
  }
  std::string program = opener_;
  std::string argument = path;
  char* argv[] = {program.data(), argument.data(), nullptr};

  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  // Its own session, so the editor outlives the tool and its terminal.
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, program.c_str(), nullptr, &attr, argv, environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    throw AutomationError(
        "Workbooks.Open", path,
        "Das Programm »" + opener_ + "«, das die Arbeitsmappe »" + path +
            "« in der Tabellenkalkulation öffnen soll, ließ sich nicht starten: " +
            std::strerror(rc));
  }
  // The opener may run as long as the editor does; reap it aside so no zombie is left.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace bk::xls
