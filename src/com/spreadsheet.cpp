#include "com/spreadsheet.h"

#include <objbase.h>

#include "com/dispatch.h"
#include "core/platform/used_range.h"

namespace bk::com {

namespace {

std::string workbookText(const std::string& path) {
  return "Die Arbeitsmappe »" + path + "«";
}

// Range(...).Value as the callers know it. Excel hands dates and currency as their own
// types; like the file reader, the tool takes them as the numbers they are.
sheet::CellValue cellOf(const Variant& v, const std::string& target) {
  const VARIANT& value = *v;
  switch (value.vt) {
    case VT_EMPTY:
      return {};
    case VT_BSTR:
      return sheet::CellValue{narrow(value.bstrVal)};
    case VT_R8:
    case VT_R4:
    case VT_I4:
    case VT_I2:
      return sheet::CellValue{doubleOf(v, "Value", target)};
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
  throw AutomationError("Value", target,
                        target + ": der Zellwert hat einen unerwarteten Typ (VARIANT-Typ " +
                            std::to_string(value.vt) + ")");
}

class ComWorksheet final : public sheet::Worksheet, public sheet::UsedRange {
 public:
  explicit ComWorksheet(Object o) : o_(std::move(o)) {}

  sheet::CellValue Range(const std::string& address) override {
    const std::string cell = o_.target() + ", Zelle " + address;
    Object range = objectOf(o_.call("Range", Args().text(address)), "Range", o_.target(), cell);
    if (!range) throw AutomationError("Range", o_.target(), cell + ": kein Bereich");
    return cellOf(range.call("Value"), cell);
  }

  // UsedRange.Row + UsedRange.Rows.Count - 1: the used range's last row. An empty worksheet
  // answers A1, so it says 1, which only costs one row more to read.
  std::int32_t LastUsedRow() override {
    const std::string what = o_.target() + ", benutzter Bereich";
    Object used = objectOf(o_.call("UsedRange"), "UsedRange", o_.target(), what);
    if (!used) throw AutomationError("UsedRange", o_.target(), what + ": kein Bereich");
    const long first = longOf(used.call("Row"), "Row", what);
    Object rows = objectOf(used.call("Rows"), "Rows", o_.target(), what);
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
  Object o_;
};

class ComWorkbook final : public sheet::Workbook {
 public:
  ComWorkbook(Object o, std::string path) : o_(std::move(o)), path_(std::move(path)) {}

  std::shared_ptr<sheet::Worksheet> Worksheets(std::int16_t position) override {
    Object sheet =
        objectOf(o_.call("Worksheets", Args().i2(position)), "Worksheets", path_,
                 "Arbeitsmappe »" + path_ + "«, Arbeitsblatt " + std::to_string(position));
    if (!sheet) {
      throw AutomationError(
          "Worksheets", path_,
          workbookText(path_) + " hat kein Arbeitsblatt Nr. " + std::to_string(position));
    }
    return std::make_shared<ComWorksheet>(std::move(sheet));
  }

  // Save choice, file name and routing left out: closed without saving.
  void Close() override { o_.call("Close", Args().omitted(3)); }

 private:
  Object o_;
  std::string path_;
};

class ComApplication final : public sheet::Application {
 public:
  explicit ComApplication(Object o) : o_(std::move(o)) {}

  void Visible(bool value) override { o_.put("Visible", {}, Variant::boolean(value)); }

  void WorkbooksOpen(const std::string& path) override {
    Object books = objectOf(o_.call("Workbooks"), "Workbooks", o_.target(), "Excel/Workbooks");
    if (!books) throw AutomationError("Workbooks", o_.target(), "keine Arbeitsmappensammlung");
    // Everything after the file name left out; the workbook opens for editing.
    try {
      books.call("Open", Args().text(path).omitted(12));
    } catch (const AutomationError& e) {
      throw AutomationError("Workbooks.Open", path, e.reason());
    }
  }

 private:
  Object o_;
};

template <typename T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

}  // namespace

std::shared_ptr<sheet::Application> ComSpreadsheet::startInstance() {
  return std::make_shared<ComApplication>(Object(start("Excel.Application"), "Excel"));
}

std::shared_ptr<sheet::Workbook> ComSpreadsheet::bind(const std::string& path) {
  const std::wstring file = wide(path);
  ++callCounts().binds;
  Released<IBindCtx> context;
  HRESULT hr = CreateBindCtx(0, &context.p);
  Released<IMoniker> moniker;
  if (SUCCEEDED(hr)) hr = CreateFileMoniker(file.c_str(), &moniker.p);
  IDispatch* book = nullptr;
  if (SUCCEEDED(hr)) {
    hr =
        moniker.p->BindToObject(context.p, nullptr, IID_IDispatch, reinterpret_cast<void**>(&book));
  }
  if (SUCCEEDED(hr) && book) return std::make_shared<ComWorkbook>(Object(book, path), path);

  if (GetFileAttributesW(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    throw AutomationError("GetObject", path, workbookText(path) + " wurde nicht gefunden");
  }
  // A workbook open nowhere whose file the moniker cannot bind: files not saved by the
  // spreadsheet application name no class, damaged ones no storage. Opened, as GetObject
  // would, in an instance of its own, whose spreadsheet application then says what is wrong.
  Object app(start("Excel.Application"), "Excel");
  Object books = objectOf(app.call("Workbooks"), "Workbooks", app.target(), "Excel/Workbooks");
  if (!books) throw AutomationError("GetObject", path, "keine Arbeitsmappensammlung");
  Object opened;
  try {
    opened = objectOf(books.call("Open", Args().text(path).omitted(12)), "GetObject", path, path);
  } catch (const AutomationError& e) {
    throw AutomationError("GetObject", path, e.reason());
  }
  if (!opened)
    throw AutomationError("GetObject", path, workbookText(path) + " ließ sich nicht öffnen");
  return std::make_shared<ComWorkbook>(std::move(opened), path);
}

}  // namespace bk::com
