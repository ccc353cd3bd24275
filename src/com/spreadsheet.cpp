#include "com/spreadsheet.h"

#include <objbase.h>

#include <map>
#include <optional>
#include <vector>

#include "com/dispatch.h"
#include "core/platform/used_range.h"

namespace bk::com {

namespace {

constexpr const char* kProgId = "Excel.Application";

std::string workbookText(const std::string& path) {
  return "Die Arbeitsmappe »" + path + "«";
}

// Range(...).Value2 as the callers know it. Dates and currency come as the numbers they
// are, as the file reader gives them.
sheet::CellValue cellOf(const VARIANT& value, const std::string& target) {
  switch (value.vt) {
    case VT_EMPTY:
      return {};
    case VT_BSTR:
      return sheet::CellValue{narrow(value.bstrVal)};
    case VT_R8:
      return sheet::CellValue{value.dblVal};
    case VT_R4:
      return sheet::CellValue{static_cast<double>(value.fltVal)};
    case VT_I4:
      return sheet::CellValue{static_cast<double>(value.lVal)};
    case VT_I2:
      return sheet::CellValue{static_cast<double>(value.iVal)};
    case VT_DATE:
      return sheet::CellValue{value.date};
    case VT_CY:
      return sheet::CellValue{static_cast<double>(value.cyVal.int64) / 10000.0};
    case VT_BOOL:
      return sheet::CellValue::boolean(value.boolVal != VARIANT_FALSE);
    case VT_ERROR:
      // CVErr values: 0x800A0000 + the error number (2042 #NV, 2007 #DIV/0! ...).
      return sheet::CellValue::error(static_cast<int>(value.scode & 0xFFFF));
    default:
      break;
  }
  throw AutomationError("Value2", target,
                        target + ": der Zellwert hat einen unerwarteten Typ (VARIANT-Typ " +
                            std::to_string(value.vt) + ")");
}

// The server behind a reference has ended: every further call on it fails.
bool gone(HRESULT hr) {
  return hr == HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE) ||
         hr == HRESULT_FROM_WIN32(RPC_S_CALL_FAILED) || hr == RPC_E_DISCONNECTED ||
         hr == CO_E_OBJNOTCONNECTED || hr == RPC_E_SERVER_DIED || hr == RPC_E_SERVER_DIED_DNE;
}

// Windows compares paths without regard to case.
std::string keyOf(const std::string& path) {
  std::wstring w = wide(path);
  CharLowerBuffW(w.data(), static_cast<DWORD>(w.size()));
  return narrow(w.data(), w.size());
}

}  // namespace

// An instance of the spreadsheet application that the tool started.
struct Instance {
  Object app;
  Object books;  // its Workbooks, asked for once
  bool alertsOff = false;
  bool quit = false;

  Object& workbooks() {
    if (!books) {
      books = objectOf(app.call("Workbooks"), "Workbooks", app.target(), "Excel/Workbooks",
                       "Excel.Workbooks");
      if (!books) throw AutomationError("Workbooks", app.target(), "keine Arbeitsmappensammlung");
    }
    return books;
  }
};

namespace {

// One workbook the tool reached, shared by every handle bound to it.
struct Book {
  Object book;
  std::string path;
  // Opened by the tool: closed by it, without saving. Otherwise the user's copy.
  bool ours = false;
  bool closed = false;
  std::shared_ptr<Instance> instance;
  // Its worksheets as enumerated at the first one asked for, shared by every bind to it (a
  // refresh binds once per worksheet it reads); none: asked for one by one.
  bool enumerated = false;
  std::optional<std::vector<Object>> sheets;

  void close() {
    if (!ours || closed) return;
    closed = true;
    // SaveChanges False: a workbook recalculated on opening counts as changed, and a
    // close that asks whether to save would wait for an answer nobody gives.
    book.call("Close", Args().boolean(false).omitted(2));
  }
  ~Book() {
    if (instance && instance->quit) closed = true;
    if (!ours || closed) return;
    try {
      InterfaceMember member("sheet::Workbook (losgelassen)");
      close();
    } catch (const AutomationError&) {
      // Its instance is quit later and takes the workbook with it.
    }
  }
};

}  // namespace

struct ComSpreadsheet::State {
  // The newest instance the tool drives (alerts off, not quit): a batch's.
  std::weak_ptr<Instance> driven;
  // The hidden instance for reads outside a batch, started at the first of them.
  std::shared_ptr<Instance> reader;
  std::map<std::string, std::weak_ptr<Book>> books;

  std::shared_ptr<Instance> own() {
    if (auto batch = driven.lock(); batch && !batch->quit) return batch;
    if (!reader || reader->quit) {
      auto started = std::make_shared<Instance>();
      started->app = Object(start(kProgId), "Excel", "Excel.Application");
      started->app.put("DisplayAlerts", {}, Variant::boolean(false));
      started->alertsOff = true;
      reader = std::move(started);
    }
    return reader;
  }
};

namespace {

class ComWorksheet final : public sheet::Worksheet,
                           public sheet::UsedRange,
                           public sheet::CellBlock {
 public:
  explicit ComWorksheet(Object o) : o_(std::move(o)) {}

  sheet::CellValue Range(const std::string& address) override {
    BK_INTERFACE_MEMBER("sheet::Worksheet::Range");
    const std::string cell = o_.target() + ", Zelle " + address;
    Object range =
        objectOf(o_.call("Range", Args().text(address)), "Range", o_.target(), cell, "Excel.Range");
    if (!range) throw AutomationError("Range", o_.target(), cell + ": kein Bereich");
    return cellOf(*range.call("Value2"), cell);
  }

  // Range("A2:E80").Value2 in one call: a two-dimensional array counted from 1, or the value
  // itself for a single cell.
  std::vector<sheet::CellValue> Values(char von, char bis, std::int32_t erste,
                                       std::int32_t letzte) override {
    BK_INTERFACE_MEMBER("sheet::CellBlock::Values");
    const std::string first = std::string(1, von) + std::to_string(erste);
    const std::string last = std::string(1, bis) + std::to_string(letzte);
    const std::string address = first == last ? first : first + ":" + last;
    const std::string cells = o_.target() + ", Zellen " + address;
    if (von < 'A' || bis > 'Z' || von > bis || erste < 1 || erste > letzte ||
        letzte > sheet::kZeilenJeBlatt) {
      throw AutomationError("Range", o_.target(), cells + ": kein Bereich des Arbeitsblatts");
    }
    Object range = objectOf(o_.call("Range", Args().text(address)), "Range", o_.target(), cells,
                            "Excel.Range");
    if (!range) throw AutomationError("Range", o_.target(), cells + ": kein Bereich");
    const Variant values = range.call("Value2");
    const auto rows = static_cast<std::size_t>(letzte - erste + 1);
    const auto columns = static_cast<std::size_t>(bis - von + 1);
    std::vector<sheet::CellValue> out;
    out.reserve(rows * columns);
    if (!(values.type() & VT_ARRAY)) {
      if (rows != 1 || columns != 1) unexpectedShape(cells, values.type());
      out.push_back(cellOf(*values, cells));
      return out;
    }
    SAFEARRAY* array = (*values).parray;
    LONG rowLow = 0, rowHigh = -1, columnLow = 0, columnHigh = -1;
    if (values.type() != (VT_ARRAY | VT_VARIANT) || !array || SafeArrayGetDim(array) != 2 ||
        FAILED(SafeArrayGetLBound(array, 1, &rowLow)) ||
        FAILED(SafeArrayGetUBound(array, 1, &rowHigh)) ||
        FAILED(SafeArrayGetLBound(array, 2, &columnLow)) ||
        FAILED(SafeArrayGetUBound(array, 2, &columnHigh)) ||
        static_cast<std::size_t>(rowHigh - rowLow + 1) != rows ||
        static_cast<std::size_t>(columnHigh - columnLow + 1) != columns) {
      unexpectedShape(cells, values.type());
    }
    for (std::size_t r = 0; r < rows; ++r) {
      for (std::size_t c = 0; c < columns; ++c) {
        LONG index[2] = {rowLow + static_cast<LONG>(r), columnLow + static_cast<LONG>(c)};
        VARIANT cell;
        VariantInit(&cell);
        if (FAILED(SafeArrayGetElement(array, index, &cell))) unexpectedShape(cells, values.type());
        const std::string where = o_.target() + ", Zelle " +
                                  std::string(1, static_cast<char>(von + static_cast<char>(c))) +
                                  std::to_string(erste + static_cast<std::int32_t>(r));
        try {
          out.push_back(cellOf(cell, where));
        } catch (...) {
          VariantClear(&cell);
          throw;
        }
        VariantClear(&cell);
      }
    }
    return out;
  }

  // UsedRange.Row + UsedRange.Rows.Count - 1: the used range's last row. An empty worksheet
  // answers A1, so it says 1, which only costs one row more to read.
  std::int32_t LastUsedRow() override {
    BK_INTERFACE_MEMBER("sheet::UsedRange::LastUsedRow");
    const std::string what = o_.target() + ", benutzter Bereich";
    Object used = objectOf(o_.call("UsedRange"), "UsedRange", o_.target(), what, "Excel.Range");
    if (!used) throw AutomationError("UsedRange", o_.target(), what + ": kein Bereich");
    const long first = longOf(used.call("Row"), "Row", what);
    Object rows = objectOf(used.call("Rows"), "Rows", o_.target(), what, "Excel.Range");
    if (!rows) throw AutomationError("Rows", o_.target(), what + ": keine Zeilen");
    const long count = longOf(rows.call("Count"), "Count", what);
    if (first < 1 || count < 1 || first + count - 1 > sheet::kZeilenJeBlatt) {
      throw AutomationError("UsedRange", o_.target(),
                            what + ": Zeile " + std::to_string(first) + " und " +
                                std::to_string(count) + " Zeilen passen zu keinem Arbeitsblatt");
    }
    return static_cast<std::int32_t>(first + count - 1);
  }

 private:
  [[noreturn]] static void unexpectedShape(const std::string& cells, VARTYPE type) {
    throw AutomationError("Value2", cells,
                          cells +
                              ": der Bereich lieferte keine Tabelle seiner Größe (VARIANT-Typ " +
                              std::to_string(type) + ")");
  }
  Object o_;
};

class ComWorkbook final : public sheet::Workbook {
 public:
  explicit ComWorkbook(std::shared_ptr<Book> book) : b_(std::move(book)) {}

  std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
    BK_INTERFACE_MEMBER("sheet::Workbook::Worksheets");
    const std::string& path = b_->path;
    // A closed workbook is asked again, so that it fails as it always did.
    if (b_->closed || (b_->instance && b_->instance->quit)) {
      b_->sheets.reset();
      b_->enumerated = true;
    }
    if (!b_->enumerated) {
      b_->enumerated = true;
      b_->sheets = allSheets();
    }
    if (const auto& sheets = b_->sheets) {
      if (position < 1 || static_cast<std::size_t>(position) > sheets->size()) {
        throw AutomationError("Worksheets", path,
                              missingSheet(position, static_cast<long>(sheets->size())));
      }
      return std::make_shared<ComWorksheet>((*sheets)[static_cast<std::size_t>(position - 1)]);
    }
    const std::string sheetText = sheetTextOf(position);
    Object sheet;
    try {
      sheet = objectOf(b_->book.call("Worksheets", Args().i2(position)), "Worksheets", path,
                       sheetText, "Excel.Worksheet");
    } catch (const ComFailure& e) {
      // The spreadsheet application answers a position beyond its worksheets so.
      if (e.code() != DISP_E_BADINDEX) throw;
      throw AutomationError("Worksheets", path, missingSheet(position, askCount()));
    }
    if (!sheet) throw AutomationError("Worksheets", path, missingSheet(position, askCount()));
    return std::make_shared<ComWorksheet>(std::move(sheet));
  }

  // Save choice False, file name and routing left out; the user's own copy stays open.
  void Close() override {
    BK_INTERFACE_MEMBER("sheet::Workbook::Close");
    b_->close();
  }

 private:
  std::string sheetTextOf(long position) const {
    return "Arbeitsmappe »" + b_->path + "«, Arbeitsblatt " + std::to_string(position);
  }

  // Every worksheet in tab order in four calls: a refresh reads eight of them, each a call of
  // its own otherwise. None where the workbook does not enumerate them.
  std::optional<std::vector<Object>> allSheets() {
    Object all;
    try {
      all = objectOf(b_->book.call("Worksheets"), "Worksheets", b_->path, b_->path, "Excel.Sheets");
    } catch (const AutomationError&) {
      return std::nullopt;
    }
    return elementsOf(all, "Excel.Worksheet",
                      [this](std::size_t i) { return sheetTextOf(static_cast<long>(i) + 1); });
  }

  // How many there are, if the workbook says.
  std::optional<long> askCount() {
    try {
      Object all =
          objectOf(b_->book.call("Worksheets"), "Worksheets", b_->path, b_->path, "Excel.Sheets");
      if (all) return longOf(all.call("Count"), "Count", b_->path);
    } catch (const AutomationError&) {
      // The count only adds to the message.
    }
    return std::nullopt;
  }
  std::string missingSheet(std::int16_t position, std::optional<long> count) {
    std::string text =
        workbookText(b_->path) + " hat kein Arbeitsblatt Nr. " + std::to_string(position);
    if (count) text += " (sie hat " + std::to_string(*count) + ")";
    return text;
  }
  std::shared_ptr<Book> b_;
};

class ComApplication final : public sheet::Application {
 public:
  ComApplication(std::shared_ptr<Instance> i, std::weak_ptr<ComSpreadsheet::State> s)
      : i_(std::move(i)), s_(std::move(s)) {}

  void Visible(bool value) override {
    BK_INTERFACE_MEMBER("sheet::Application::Visible");
    i_->app.put("Visible", {}, Variant::boolean(value));
  }

  void DisplayAlerts(bool value) override {
    BK_INTERFACE_MEMBER("sheet::Application::DisplayAlerts");
    i_->app.put("DisplayAlerts", {}, Variant::boolean(value));
    i_->alertsOff = !value;
    if (auto s = s_.lock(); s && !value) s->driven = i_;
  }

  void WorkbooksOpen(const std::string& path) override {
    BK_INTERFACE_MEMBER("sheet::Application::WorkbooksOpen");
    // Everything after the file name left out; the workbook opens for editing.
    try {
      i_->workbooks().call("Open", Args().text(path).omitted(12));
    } catch (const AutomationError& e) {
      throw AutomationError("Workbooks.Open", path, e.reason());
    }
  }

  void Quit() override {
    BK_INTERFACE_MEMBER("sheet::Application::Quit");
    if (i_->quit) return;
    i_->quit = true;
    i_->app.call("Quit");
  }

 private:
  std::shared_ptr<Instance> i_;
  std::weak_ptr<ComSpreadsheet::State> s_;
};

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

// The workbook as the running object table holds it under its file moniker, or null.
IDispatch* running(const std::wstring& file) {
  Released<IRunningObjectTable> table;
  Released<IMoniker> moniker;
  Released<IUnknown> object;
  if (FAILED(GetRunningObjectTable(0, &table.p)) ||
      FAILED(CreateFileMoniker(file.c_str(), &moniker.p)) ||
      table.p->GetObject(moniker.p, &object.p) != S_OK || !object.p) {
    return nullptr;
  }
  IDispatch* d = nullptr;
  if (FAILED(object.p->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) return nullptr;
  return d;
}

}  // namespace

ComSpreadsheet::ComSpreadsheet() : state_(std::make_shared<State>()) {}

ComSpreadsheet::~ComSpreadsheet() {
  auto reader = std::move(state_->reader);
  if (!reader || reader->quit) return;
  try {
    InterfaceMember member("sheet::Spreadsheet (Ende)");
    reader->quit = true;
    reader->app.call("Quit");
  } catch (const AutomationError&) {
    // Nothing is left to tell at the end; a hidden instance ends with its last reference.
  }
}

std::shared_ptr<sheet::Application> ComSpreadsheet::startInstance() {
  BK_INTERFACE_MEMBER("sheet::Spreadsheet::startInstance");
  auto instance = std::make_shared<Instance>();
  instance->app = Object(start(kProgId), "Excel", "Excel.Application");
  return std::make_shared<ComApplication>(std::move(instance), state_);
}

std::shared_ptr<sheet::Workbook> ComSpreadsheet::bind(const std::string& path) {
  BK_INTERFACE_MEMBER("sheet::Spreadsheet::bind");
  ++callCounts().binds;
  const std::string key = keyOf(path);
  if (auto it = state_->books.find(key); it != state_->books.end()) {
    if (auto held = it->second.lock();
        held && !held->closed && !(held->instance && held->instance->quit)) {
      return std::make_shared<ComWorkbook>(std::move(held));
    }
    state_->books.erase(it);
  }

  auto book = std::make_shared<Book>();
  book->path = path;
  const std::wstring file = wide(path);
  if (IDispatch* open = running(file)) {
    // Open in an instance of the user's: read as it is and left open.
    book->book = Object(open, path, "Excel.Workbook");
  } else {
    if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
      throw AutomationError("GetObject", path, workbookText(path) + " wurde nicht gefunden");
    }
    auto instance = state_->own();
    Object opened;
    for (bool again = true;; again = false) {
      try {
        opened = objectOf(instance->workbooks().call("Open", Args().text(path).omitted(12)),
                          "GetObject", path, path, "Excel.Workbook");
        break;
      } catch (const ComFailure& e) {
        // The hidden reader is gone (ended by the user, or crashed): a new one, once. A
        // batch's instance is not replaced; its batch fails.
        if (again && gone(e.code()) && instance == state_->reader) {
          instance->quit = true;
          instance = state_->own();
          continue;
        }
        throw AutomationError("GetObject", path, e.reason());
      } catch (const AutomationError& e) {
        throw AutomationError("GetObject", path, e.reason());
      }
    }
    if (!opened)
      throw AutomationError("GetObject", path, workbookText(path) + " ließ sich nicht öffnen");
    book->book = std::move(opened);
    book->ours = true;
    book->instance = std::move(instance);
  }
  state_->books[key] = book;
  return std::make_shared<ComWorkbook>(std::move(book));
}

}  // namespace bk::com
