// Test server "Excel.Application": the workbook reader behind IDispatch, out of process.
// Workbooks open in it stand in the running object table under their file moniker, as a
// running spreadsheet application's do; a file moniker of a workbook not open binds to a new
// workbook object that loads the file (IPersistFile). Options: --log <file>, --busy <n>.

#include <windows.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "server/automation.h"
#include "server/ids.h"
#include "xls/address.h"
#include "xls/workbook_data.h"

namespace bk::testserver {
namespace {

std::string workbookText(const std::string& path) {
  return "Die Arbeitsmappe »" + path + "«";
}

std::shared_ptr<const xls::WorkbookData> readWorkbook(const std::string& path) {
  std::ifstream in(com::wide(path).c_str(), std::ios::binary);
  if (!in) throw AutomationError("GetObject", path, workbookText(path) + " wurde nicht gefunden");
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                         std::istreambuf_iterator<char>()};
  return std::make_shared<const xls::WorkbookData>(xls::parseWorkbook(bytes, path));
}

Variant cellValue(const sheet::CellValue& cell) {
  struct Visitor {
    Variant operator()(std::monostate) const { return {}; }
    Variant operator()(const std::string& t) const { return textValue(t); }
    Variant operator()(double d) const { return doubleValue(d); }
    Variant operator()(bool b) const { return boolValue(b); }
    Variant operator()(const sheet::ErrorValue& e) const {
      Variant v;
      v.get()->vt = VT_ERROR;
      v.get()->scode = static_cast<SCODE>(0x800A0000u | static_cast<unsigned>(e.code));
      return v;
    }
  };
  return std::visit(Visitor{}, cell.value);
}

class Range final : public Automation {
 public:
  Range(std::shared_ptr<const xls::WorkbookData> data, std::size_t sheet, xls::CellAddress cell)
      : Automation("Range", {"Value"}), data_(std::move(data)), sheet_(sheet), cell_(cell) {}
  Variant invoke(const Call& call) override {
    call.expectAtMost(0);
    return cellValue(data_->sheets[sheet_].cell(cell_.row, cell_.column));
  }

 private:
  std::shared_ptr<const xls::WorkbookData> data_;
  std::size_t sheet_;
  xls::CellAddress cell_;
};

// The rows of a range: their count is all the tool asks.
class Rows final : public Automation {
 public:
  explicit Rows(long count) : Automation("Range", {"Count"}), count_(count) {}
  Variant invoke(const Call& call) override {
    call.expectAtMost(0);
    return longValue(count_);
  }

 private:
  long count_;
};

// A worksheet's used range as far as the tool reads it: its first row and its rows.
class UsedRows final : public Automation {
 public:
  UsedRows(long first, long count)
      : Automation("Range", {"Row", "Rows"}), first_(first), count_(count) {}
  Variant invoke(const Call& call) override {
    call.expectAtMost(0);
    if (call.member() == "Row") return longValue(first_);
    return objectValue(new Rows(count_));
  }

 private:
  long first_;
  long count_;
};

class Worksheet final : public Automation {
 public:
  Worksheet(std::shared_ptr<const xls::WorkbookData> data, std::size_t sheet, std::string path)
      : Automation("Worksheet", {"Range", "Name", "UsedRange"}),
        data_(std::move(data)),
        sheet_(sheet),
        path_(std::move(path)) {}

  Variant invoke(const Call& call) override {
    if (call.member() == "Name") return textValue(data_->sheets[sheet_].name());
    if (call.member() == "UsedRange") {
      call.expectAtMost(0);
      // As the spreadsheet application: an empty worksheet's used range is A1.
      const auto& sheet = data_->sheets[sheet_];
      const long first = sheet.firstRow() == 0 ? 1 : static_cast<long>(sheet.firstRow());
      const long last = sheet.lastRow() == 0 ? 1 : static_cast<long>(sheet.lastRow());
      return objectValue(new UsedRows(first, last - first + 1));
    }
    call.expectAtMost(1);
    const std::string address = call.text(0);
    xls::CellAddress cell;
    switch (xls::parseAddress(address, cell)) {
      case xls::AddressFault::none:
        return objectValue(new Range(data_, sheet_, cell));
      case xls::AddressFault::malformed:
        throw AutomationError("Range", where(),
                              where() + ": »" + address + "« ist keine Zelladresse");
      case xls::AddressFault::outside:
        break;
    }
    throw AutomationError(
        "Range", where(),
        where() + ": die Zelle »" + address + "« liegt außerhalb des Arbeitsblatts");
  }

 private:
  std::string where() const {
    return "Arbeitsmappe »" + path_ + "«, Arbeitsblatt " + std::to_string(sheet_ + 1);
  }
  std::shared_ptr<const xls::WorkbookData> data_;
  std::size_t sheet_;
  std::string path_;
};

class Workbook;

class Sheets final : public Automation {
 public:
  explicit Sheets(Workbook* book);
  ~Sheets() override;
  Variant invoke(const Call& call) override;

 private:
  Workbook* book_;
};

class Workbook final : public Automation, public IPersistFile {
 public:
  Workbook() : Automation("Workbook", {"Worksheets", "Close", "FullName"}) {}
  ~Workbook() override { revoke(); }

  // IUnknown for both interfaces.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    return Automation::QueryInterface(iid, out);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return Automation::AddRef(); }
  ULONG STDMETHODCALLTYPE Release() override { return Automation::Release(); }

  // IPersistFile: what binding a file moniker asks of the object it creates.
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override {
    *id = kWorkbookClass;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Load(LPCOLESTR file, DWORD) override {
    const std::string path = com::narrow(file, wcslen(file));
    logCall("Workbook.Load");
    try {
      open(path);
      return S_OK;
    } catch (const AutomationError& e) {
      logCall("Workbook.Load failed: " + e.reason());
      return E_FAIL;
    }
  }
  HRESULT STDMETHODCALLTYPE Save(LPCOLESTR, BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveCompleted(LPCOLESTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetCurFile(LPOLESTR* file) override {
    const std::wstring w = com::wide(path_);
    *file = static_cast<LPOLESTR>(CoTaskMemAlloc((w.size() + 1) * sizeof(wchar_t)));
    wcscpy(*file, w.c_str());
    return S_OK;
  }

  // Reads the file and stands in the running object table under its file moniker.
  void open(const std::string& path) {
    data_ = readWorkbook(path);
    path_ = path;
    IRunningObjectTable* rot = nullptr;
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot)) &&
        SUCCEEDED(CreateFileMoniker(com::wide(path).c_str(), &moniker))) {
      rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, static_cast<IDispatch*>(this), moniker,
                    &rotCookie_);
    }
    if (moniker) moniker->Release();
    if (rot) rot->Release();
  }

  std::shared_ptr<const xls::WorkbookData> data() const {
    if (closed_ || !data_) {
      throw AutomationError("Worksheets", path_, workbookText(path_) + " ist bereits geschlossen");
    }
    return data_;
  }
  const std::string& path() const { return path_; }

  Variant worksheet(long position) const {
    const auto book = data();
    if (position < 1 || static_cast<std::size_t>(position) > book->sheets.size()) {
      throw AutomationError("Worksheets", path_,
                            workbookText(path_) + " hat kein Arbeitsblatt Nr. " +
                                std::to_string(position) + " (sie hat " +
                                std::to_string(book->sheets.size()) + ")");
    }
    return objectValue(new Worksheet(book, static_cast<std::size_t>(position - 1), path_));
  }

  Variant invoke(const Call& call) override {
    const std::string& m = call.member();
    if (m == "Worksheets") {
      call.expectAtMost(1);
      if (call.omitted(0)) {
        data();
        return objectValue(new Sheets(this));
      }
      // Positions only: a name would be text.
      if (call.arg(0).vt != VT_I2) throw BadArgument{DISP_E_TYPEMISMATCH, 0};
      return worksheet(call.integer(0));
    }
    if (m == "FullName") return textValue(path_);
    // Close: nothing is ever saved here; a given save choice or file name is refused.
    call.expectAtMost(0);
    closed_ = true;
    revoke();
    return {};
  }

 protected:
  void* queryOther(REFIID iid) override {
    if (iid == IID_IPersistFile || iid == IID_IPersist) return static_cast<IPersistFile*>(this);
    return nullptr;
  }

 private:
  void revoke() {
    if (!rotCookie_) return;
    IRunningObjectTable* rot = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot))) {
      rot->Revoke(rotCookie_);
      rot->Release();
    }
    rotCookie_ = 0;
  }

  std::shared_ptr<const xls::WorkbookData> data_;
  std::string path_;
  bool closed_ = false;
  DWORD rotCookie_ = 0;
};

Sheets::Sheets(Workbook* book) : Automation("Sheets", {"Item", "Count"}), book_(book) {
  book_->AddRef();
}
Sheets::~Sheets() {
  book_->Release();
}
Variant Sheets::invoke(const Call& call) {
  if (call.member() == "Count") return longValue(static_cast<long>(book_->data()->sheets.size()));
  return book_->worksheet(call.integer(0));
}

class Workbooks final : public Automation {
 public:
  Workbooks() : Automation("Workbooks", {"Open"}) {}
  Variant invoke(const Call& call) override {
    // File name, then up to fourteen optional arguments, here all left out.
    if (call.count() > 15) throw BadArgument{DISP_E_BADPARAMCOUNT, 0};
    call.expectAtMost(1);
    auto* book = new Workbook;
    try {
      book->open(call.text(0));
    } catch (...) {
      book->Release();
      throw;
    }
    return objectValue(book);
  }
};

class Application final : public Automation {
 public:
  Application() : Automation("Application", {"Visible", "Workbooks", "Quit"}) {}
  Variant invoke(const Call& call) override {
    const std::string& m = call.member();
    if (m == "Visible") {
      if (call.isPut()) {
        visible_ = call.valueBoolean();
        return {};
      }
      return boolValue(visible_);
    }
    if (m == "Workbooks") return objectValue(new Workbooks);
    PostQuitMessage(0);
    return {};
  }

 private:
  bool visible_ = false;
};

}  // namespace
}  // namespace bk::testserver

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  using namespace bk::testserver;
  if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 1;
  if (const std::string args = option("register", "\x01"); args != "\x01") {
    registerClass(kExcelClass, {"Excel.Application"}, args);
    registerClass(kWorkbookClass, {"Excel.Sheet.8"}, args);
    setClassesValue(".xls", "Excel.Sheet.8");
    return 0;
  }
  setLog(option("log"));
  setBusy(std::stol(option("busy", "0")));

  // A new application for every CreateInstance; workbook objects for file monikers.
  Factory applications([] {
    logCall("server: new Application");
    return new Application;
  });
  Factory workbooks([] { return new Workbook; });
  DWORD appCookie = 0, bookCookie = 0;
  CoRegisterClassObject(kExcelClass, &applications, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                        &appCookie);
  CoRegisterClassObject(kWorkbookClass, &workbooks, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE,
                        &bookCookie);
  logCall("server: ready");
  serve();
  CoRevokeClassObject(bookCookie);
  CoRevokeClassObject(appCookie);
  CoUninitialize();
  logCall("server: ended");
  return 0;
}
