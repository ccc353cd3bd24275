#include "xls/spreadsheet.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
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
        return data_->sheets[index_].cell(cell.row, cell.column, hint_);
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
    return data_->sheets[index_].block(static_cast<std::uint16_t>(firstRow - 1),
                                       static_cast<std::uint16_t>(lastRow - 1),
                                       static_cast<std::uint16_t>(firstColumn - 'A'),
                                       static_cast<std::uint16_t>(lastColumn - 'A'));
  }

 private:
  std::string where() const {
    return "Arbeitsmappe »" + path_ + "«, Arbeitsblatt " + std::to_string(index_ + 1);
  }

  std::shared_ptr<const WorkbookData> data_;
  std::size_t index_;
  std::size_t hint_ = 0;  // where the last read found its cell: lists are read downwards
  std::string path_;
};

// How often a workbook that changes while it is read is read again before giving up.
constexpr int kReadAttempts = 5;
// How long a file must have been left alone before its bytes count as one saved state: longer
// than a clock tick, the steps its change time moves in.
constexpr std::chrono::milliseconds kQuiet{30};
// Far beyond any lookup workbook: a larger file is refused before it is read into memory.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kLargestFile = 1024 * kMiB;

bool sameTime(const std::timespec& a, const std::timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// The same file in the same state: inode, size and both times.
bool sameState(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
         sameTime(a.st_mtim, b.st_mtim) && sameTime(a.st_ctim, b.st_ctim);
}

// 64 bits over the whole content, eight bytes a step; it tells copies apart, no more.
std::uint64_t contentHash(const std::vector<unsigned char>& bytes) {
  std::uint64_t h = 0x9E3779B97F4A7C15u ^ bytes.size();
  std::size_t i = 0;
  const auto mix = [&h](std::uint64_t w) {
    w *= 0xFF51AFD7ED558CCDu;
    w ^= w >> 32;
    h = (h ^ w) * 0xC4CEB9FE1A85EC53u;
    h ^= h >> 29;
  };
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t w;
    std::memcpy(&w, bytes.data() + i, 8);
    mix(w);
  }
  std::uint64_t tail = 0;
  if (i < bytes.size()) std::memcpy(&tail, bytes.data() + i, bytes.size() - i);
  mix(tail ^ 0xA5);
  return h;
}

// Why the system refused, in German; the library's own texts are English.
std::string systemReason(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case ELOOP:
      return "der Pfad führt über zu viele symbolische Verknüpfungen (wohl im Kreis)";
    case ENAMETOOLONG:
      return "der Pfad oder ein Name darin ist zu lang";
    case EMFILE:
    case ENFILE:
      return "zu viele Dateien sind gerade geöffnet";
    case EIO:
      return "Ein-/Ausgabefehler des Datenträgers oder der Netzfreigabe";
    case ESTALE:
      return "die Datei auf der Netzfreigabe gilt nicht mehr (sie wurde wohl ersetzt)";
    case ETIMEDOUT:
    case EHOSTDOWN:
    case EHOSTUNREACH:
      return "die Netzfreigabe antwortet nicht";
    case ENOMEM:
      return "zu wenig Arbeitsspeicher";
    case ENXIO:
    case ENODEV:
      return "das Gerät dahinter ist nicht vorhanden";
    default: {
      const char* name = ::strerrorname_np(err);
      return "Systemfehler " + std::to_string(err) + (name ? std::string(" (") + name + ")" : "");
    }
  }
}

class File {
 public:
  explicit File(const std::string& path) : path_(path) {
    // Not blocking: a named pipe in the workbook's place is refused, not waited on.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ >= 0) return;
    const int err = errno;
    if (err == ENOENT || err == ENOTDIR) {
      throw AutomationError("GetObject", path, workbookText(path) + " wurde nicht gefunden");
    }
    throw AutomationError("GetObject", path,
                          workbookText(path) + " ließ sich nicht öffnen: " + systemReason(err));
  }
  ~File() { ::close(fd_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  struct stat state() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
      throw AutomationError("GetObject", path_, workbookText(path_) + " ist keine Datei");
    }
    return st;
  }

  // Up to `size` bytes from `offset`; fewer only at the end of the file.
  std::size_t read(unsigned char* into, std::size_t size, std::size_t offset) const {
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = ::pread(fd_, into + done, size - done, static_cast<off_t>(offset + done));
      if (n == 0) break;
      if (n < 0) {
        const int err = errno;
        if (err == EINTR) continue;
        throw AutomationError("GetObject", path_,
                              workbookText(path_) + " ließ sich nicht lesen: " + systemReason(err));
      }
      done += static_cast<std::size_t>(n);
    }
    return done;
  }

 private:
  const std::string& path_;
  int fd_ = -1;
};

struct Snapshot {
  std::vector<unsigned char> bytes;
  std::timespec modified{};
  std::uint64_t hash = 0;
  struct stat state {};
  bool stable = false;  // nothing about the file changed while it was read
};

// The whole file in one go, and whether it held still meanwhile: the same size and times
// before and after, no byte beyond the size, and the path still naming this file.
Snapshot readFile(const std::string& path, const std::function<void(int)>& during) {
  const File file(path);
  Snapshot snap;
  const struct stat before = file.state();
  if (static_cast<std::uint64_t>(before.st_size) > kLargestFile) {
    throw AutomationError(
        "GetObject", path,
        workbookText(path) + " ist mit " +
            std::to_string((static_cast<std::uint64_t>(before.st_size) + kMiB - 1) / kMiB) +
            " MB zu groß für eine Arbeitsmappe im Format Excel 97–2003 "
            "(gelesen werden höchstens " +
            std::to_string(kLargestFile / kMiB) + " MB)");
  }
  const auto size = static_cast<std::size_t>(before.st_size);
  snap.bytes.resize(size + 1);
  snap.bytes.resize(file.read(snap.bytes.data(), size + 1, 0));
  if (during) during(1);
  const struct stat after = file.state();
  struct stat named {};
  snap.stable = snap.bytes.size() == size && sameState(before, after) &&
                ::stat(path.c_str(), &named) == 0 && sameState(after, named);
  snap.modified = after.st_mtim;
  snap.state = after;
  if (snap.stable) snap.hash = contentHash(snap.bytes);
  return snap;
}

// Waits until the file's last change lies kQuiet back, if it does not already.
void settle(const Snapshot& snap) {
  std::timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  const auto ns = [](const std::timespec& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
  };
  const auto since = ns(now) - ns(snap.state.st_ctim);
  if (since >= kQuiet) return;
  // A change time ahead of the clock (a share's clock running fast) waits no longer.
  std::this_thread::sleep_for(since < std::chrono::nanoseconds(0) ? kQuiet : kQuiet - since);
}

// Reads the file once more and compares it with the snapshot, a block at a time.
bool readsTheSame(const std::string& path, const Snapshot& snap,
                  const std::function<void(int)>& during) {
  if (during) during(2);
  const File file(path);
  if (!sameState(file.state(), snap.state)) return false;
  std::vector<unsigned char> block(64 * 1024);
  const std::size_t size = snap.bytes.size();
  for (std::size_t at = 0; at <= size; at += block.size()) {
    const std::size_t want = std::min(block.size(), size + 1 - at);
    const std::size_t got = file.read(block.data(), want, at);
    const std::size_t expected = std::min(want, size - at);
    if (got != expected) return false;
    if (got > 0 && std::memcmp(block.data(), snap.bytes.data() + at, got) != 0) return false;
  }
  return sameState(file.state(), snap.state);
}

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

Spreadsheet::Spreadsheet(std::string opener, std::chrono::milliseconds openerVerdict)
    : opener_(std::move(opener)), openerVerdict_(openerVerdict) {}

std::shared_ptr<sheet::Application> Spreadsheet::startInstance() {
  return std::make_shared<Application>(opener_, openerVerdict_);
}

std::shared_ptr<sheet::Workbook> Spreadsheet::bind(const std::string& path) {
  const std::string k = key(path);
  if (auto it = open_.find(k); it != open_.end()) {
    if (auto book = it->second.lock(); book && !book->closed()) return book;
    open_.erase(it);
  }

  std::shared_ptr<const WorkbookData> data;
  for (int attempt = 1;; ++attempt) {
    Snapshot snap = readFile(path, duringReads_);
    if (snap.stable) {
      const auto it = parsed_.find(k);
      if (it != parsed_.end() && it->second.size == snap.bytes.size() &&
          sameTime(it->second.modified, snap.modified) && it->second.hash == snap.hash) {
        data = it->second.data;
        break;
      }
      // A parse goes by a second read with the same bytes, once the file has been still for a
      // while: a file's times move in steps of a clock tick (a share's only when the writer
      // closes it), so the first read may have met a save midway without any time changing.
      settle(snap);
      if (readsTheSame(path, snap, duringReads_)) {
        ++parses_;
        data = std::make_shared<const WorkbookData>(parseWorkbook(snap.bytes, path));
        parsed_[k] = Parsed{snap.bytes.size(), snap.modified, snap.hash, data};
        break;
      }
    }
    if (attempt == kReadAttempts) {
      throw AutomationError("GetObject", path,
                            workbookText(path) +
                                " änderte sich bei jedem Lesen (sie wird wohl gerade gespeichert); "
                                "bitte versuchen Sie es gleich noch einmal");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20 << (attempt - 1)));
  }

  auto book = std::make_shared<Book>(std::move(data), path);
  open_[k] = book;
  return book;
}

Application::Application(std::string opener, std::chrono::milliseconds openerVerdict)
    : opener_(std::move(opener)), openerVerdict_(openerVerdict) {}

void Application::WorkbooksOpen(const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    throw AutomationError("Workbooks.Open", path, workbookText(path) + " wurde nicht gefunden");
  }
  const std::string keinProgramm = workbookText(path) + " ließ sich mit keinem Programm öffnen: ";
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
    const std::string why = rc == ENOENT   ? "es ist nicht installiert"
                            : rc == EACCES ? "es darf nicht ausgeführt werden"
                                           : "Systemfehler " + std::to_string(rc);
    throw AutomationError("Workbooks.Open", path,
                          keinProgramm + "das Programm »" + opener_ +
                              "«, das sie der Tabellenkalkulation übergibt, ließ sich nicht "
                              "starten (" +
                              why + ")");
  }

  // An opener that finds no program for the file ends at once with an error; one that found
  // it has handed the file over by then or keeps running beside the editor.
  int status = 0;
  pid_t ended = 0;
  const auto deadline = std::chrono::steady_clock::now() + openerVerdict_;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (ended == pid) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
    const std::string how =
        WIFEXITED(status) ? "endete mit dem Rückgabewert " + std::to_string(WEXITSTATUS(status))
                          : "wurde mit dem Signal " + std::to_string(WTERMSIG(status)) + " beendet";
    throw AutomationError("Workbooks.Open", path,
                          keinProgramm +
                              "für .xls-Dateien ist kein Programm eingerichtet, oder "
                              "es ließ sich nicht starten (»" +
                              opener_ + "« " + how + ")");
  }
  if (ended < 0) return;  // reaped elsewhere; nothing to tell
  // Still running: reap it aside so no zombie is left.
  std::thread([pid] {
    int rest = 0;
    while (::waitpid(pid, &rest, 0) < 0 && errno == EINTR) {
    }
  }).detach();
}

}  // namespace bk::xls
