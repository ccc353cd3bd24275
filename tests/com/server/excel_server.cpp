// Test server "Excel.Application": the workbook reader behind IDispatch, out of process, as
// strict as the spreadsheet application it stands for:
// - one process per instance: the class is registered for a single use, so every
//   CreateObject starts a new process; it ends on Quit, or once the last reference to it is
//   gone while it is not under the user's control (hidden and never shown);
// - a visible instance passes to the user's control (UserControl) and then stays;
// - DisplayAlerts starts true; a dialog (save changes? repair?) holds the call that opened
//   it and rejects every other call, until the process is ended;
// - a workbook stands in the running object table under its file moniker while it is open;
// - a file not saved by the spreadsheet application is recalculated on opening and so
//   counts as changed;
// - a worksheet position beyond the workbook's is DISP_E_BADINDEX;
// - the worksheets enumerate (_NewEnum, IEnumVARIANT) in tab order.
// Options: --log <file>, --busy <n>, --busy-ms <ms>, --latency-ms <ms>, --enum yes|none|names.

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "server/automation.h"
#include "server/ids.h"
#include "xls/address.h"
#include "xls/workbook_data.h"

namespace bk::testserver {
namespace {

constexpr UINT kCheckReferences = WM_APP + 1;
DWORD mainThread = 0;

std::string workbookText(const std::string& path) {
  return "Die Arbeitsmappe »" + path + "«";
}

// A file written by the spreadsheet application names its class in the root storage.
bool savedBySpreadsheet(const std::string& path) {
  IStorage* storage = nullptr;
  if (FAILED(StgOpenStorage(com::wide(path).c_str(), nullptr, STGM_READ | STGM_SHARE_DENY_WRITE,
                            nullptr, 0, &storage))) {
    return false;
  }
  STATSTG stat{};
  const bool named =
      SUCCEEDED(storage->Stat(&stat, STATFLAG_NONAME)) && stat.clsid == kWorkbookClass;
  storage->Release();
  return named;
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

// An open workbook: the file's cells and whether it changed since it was opened.
struct Document {
  std::shared_ptr<const xls::WorkbookData> data;
  std::string path;
  bool changed = false;
  bool open = true;
  DWORD rotCookie = 0;
};

class Application;
Application* theApplication = nullptr;

// Every object handed out keeps the application, as the spreadsheet application's do.
class Part : public Automation {
 public:
  Part(std::string className, std::vector<std::string> members);
  ~Part() override;
};

// Every range shares one member table, as the spreadsheet application's ranges share their
// member numbers; a range answers only the members its kind here can give.
const std::vector<std::string> kRangeMembers = {"Value2", "Value", "Row", "Rows", "Count"};

class Range final : public Part {
 public:
  Range(std::shared_ptr<const xls::WorkbookData> data, std::size_t sheet, xls::CellAddress first,
        xls::CellAddress last)
      : Part("Range", kRangeMembers),
        data_(std::move(data)),
        sheet_(sheet),
        first_(first),
        last_(last) {}
  Variant invoke(const Call& call) override {
    call.expectAtMost(0);
    if (call.isPut()) throw BadArgument{DISP_E_MEMBERNOTFOUND, 0};
    if (call.member() != "Value2" && call.member() != "Value") throw Refusal{DISP_E_MEMBERNOTFOUND};
    const auto& sheet = data_->sheets[sheet_];
    if (first_ == last_) return cellValue(sheet.cell(first_.row, first_.column));
    // A block: rows by columns, both counted from 1.
    const ULONG rows = last_.row - first_.row + 1u, columns = last_.column - first_.column + 1u;
    SAFEARRAYBOUND bounds[2] = {{rows, 1}, {columns, 1}};
    SAFEARRAY* array = SafeArrayCreate(VT_VARIANT, 2, bounds);
    for (ULONG r = 0; r < rows; ++r) {
      for (ULONG c = 0; c < columns; ++c) {
        Variant v = cellValue(sheet.cell(static_cast<std::uint16_t>(first_.row + r),
                                         static_cast<std::uint16_t>(first_.column + c)));
        LONG index[2] = {static_cast<LONG>(r + 1), static_cast<LONG>(c + 1)};
        SafeArrayPutElement(array, index, v.get());
      }
    }
    Variant out;
    out.get()->vt = VT_ARRAY | VT_VARIANT;
    out.get()->parray = array;
    return out;
  }

 private:
  std::shared_ptr<const xls::WorkbookData> data_;
  std::size_t sheet_;
  xls::CellAddress first_, last_;
};

// The rows of a range: their count is all the tool asks.
class Rows final : public Part {
 public:
  explicit Rows(long count) : Part("Range", kRangeMembers), count_(count) {}
  Variant invoke(const Call& call) override {
    call.expectAtMost(0);
    if (call.member() != "Count") throw Refusal{DISP_E_MEMBERNOTFOUND};
    return longValue(count_);
  }

 private:
  long count_;
};

// A worksheet's used range as far as the tool reads it: its first row and its rows.
class UsedRows final : public Part {
 public:
  UsedRows(long first, long count) : Part("Range", kRangeMembers), first_(first), count_(count) {}
  Variant invoke(const Call& call) override {
    call.expectAtMost(0);
    if (call.member() == "Row") return longValue(first_);
    if (call.member() != "Rows") throw Refusal{DISP_E_MEMBERNOTFOUND};
    return objectValue(new Rows(count_));
  }

 private:
  long first_;
  long count_;
};

class Worksheet final : public Part {
 public:
  Worksheet(std::shared_ptr<const xls::WorkbookData> data, std::size_t sheet, std::string path)
      : Part("Worksheet", {"Range", "Name", "UsedRange"}),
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
    const auto colon = address.find(':');
    xls::CellAddress first, last;
    const auto a = xls::parseAddress(address.substr(0, colon), first);
    const auto b =
        colon == std::string::npos ? a : xls::parseAddress(address.substr(colon + 1), last);
    if (colon == std::string::npos) last = first;
    if (a == xls::AddressFault::malformed || b == xls::AddressFault::malformed ||
        (colon != std::string::npos && (last.row < first.row || last.column < first.column))) {
      throw AutomationError("Range", where(),
                            where() + ": »" + address + "« ist keine Zelladresse");
    }
    if (a == xls::AddressFault::none && b == xls::AddressFault::none) {
      return objectValue(new Range(data_, sheet_, first, last));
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

// How the worksheets enumerate (--enum): "yes"; "none", a collection without _NewEnum; "names",
// an enumerator that hands out the worksheets' names where objects belong.
std::string enumeration = "yes";

class Sheets final : public Part {
 public:
  explicit Sheets(std::shared_ptr<Document> doc)
      : Part("Sheets", enumeration == "none" ? std::vector<std::string>{"Item", "Count"}
                                             : std::vector<std::string>{"Item", "Count", kNewEnum}),
        doc_(doc) {}
  Variant invoke(const Call& call) override;

 private:
  std::shared_ptr<Document> doc_;
};

std::shared_ptr<const xls::WorkbookData> dataOf(const Document& doc) {
  if (!doc.open) {
    throw AutomationError("Worksheets", doc.path,
                          workbookText(doc.path) + " ist bereits geschlossen");
  }
  return doc.data;
}

// The worksheets in tab order from `next` on. It keeps the application, as every object
// handed out does, and fails once its workbook has been closed.
class SheetEnumerator final : public IEnumVARIANT {
 public:
  SheetEnumerator(std::shared_ptr<Document> doc, ULONG next);
  ~SheetEnumerator();

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Not logged: COM asks for the interface itself as well, as it builds the stub.
    if (iid != IID_IUnknown && iid != IID_IEnumVARIANT) {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    *out = static_cast<IEnumVARIANT*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }

  // Up to `celt` worksheets, each with a reference of its own for the caller; S_FALSE when
  // fewer were left.
  HRESULT STDMETHODCALLTYPE Next(ULONG celt, VARIANT* items, ULONG* fetched) override {
    delay();
    logCall("IEnumVARIANT.Next");
    if (fetched) *fetched = 0;
    if (!items || (!fetched && celt != 1)) return E_POINTER;
    if (!doc_->open) return E_FAIL;
    const auto& sheets = doc_->data->sheets;
    ULONG n = 0;
    for (; n < celt && next_ < sheets.size(); ++n, ++next_) {
      VariantInit(&items[n]);
      if (enumeration == "names") {
        items[n].vt = VT_BSTR;
        items[n].bstrVal = SysAllocString(com::wide(sheets[next_].name()).c_str());
      } else {
        items[n].vt = VT_DISPATCH;
        items[n].pdispVal = newWorksheet(next_);
      }
    }
    if (fetched) *fetched = n;
    return n == celt ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG celt) override {
    delay();
    logCall("IEnumVARIANT.Skip");
    if (!doc_->open) return E_FAIL;
    const std::size_t count = doc_->data->sheets.size();
    const bool all = celt <= count - std::min<std::size_t>(next_, count);
    next_ = all ? next_ + celt : static_cast<ULONG>(count);
    return all ? S_OK : S_FALSE;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    delay();
    logCall("IEnumVARIANT.Reset");
    next_ = 0;
    return S_OK;
  }
  // Another enumerator at the same place, going on by itself.
  HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT** copy) override {
    delay();
    logCall("IEnumVARIANT.Clone");
    if (!copy) return E_POINTER;
    *copy = nullptr;
    if (!doc_->open) return E_FAIL;
    *copy = new SheetEnumerator(doc_, next_);
    return S_OK;
  }

 private:
  IDispatch* newWorksheet(std::size_t i) const;
  std::shared_ptr<Document> doc_;
  ULONG next_;
  std::atomic<ULONG> refs_{1};
};

Variant worksheet(const Document& doc, long position) {
  const auto book = dataOf(doc);
  if (position < 1 || static_cast<std::size_t>(position) > book->sheets.size()) {
    throw Refusal{DISP_E_BADINDEX};
  }
  return objectValue(new Worksheet(book, static_cast<std::size_t>(position - 1), doc.path));
}

Variant Sheets::invoke(const Call& call) {
  if (call.member() == "Count") return longValue(static_cast<long>(dataOf(*doc_)->sheets.size()));
  if (call.member() == kNewEnum) {
    call.expectAtMost(0);
    dataOf(*doc_);
    return unknownValue(new SheetEnumerator(doc_, 0));
  }
  return worksheet(*doc_, call.integer(0));
}

IDispatch* SheetEnumerator::newWorksheet(std::size_t i) const {
  return new Worksheet(doc_->data, i, doc_->path);
}

void closeDocument(Document& doc);

// A handle to an open workbook; the running object table holds one of its own.
class Workbook final : public Part {
 public:
  explicit Workbook(std::shared_ptr<Document> doc)
      : Part("Workbook", {"Worksheets", "Close", "FullName", "Saved"}), doc_(std::move(doc)) {}

  Variant invoke(const Call& call) override {
    const std::string& m = call.member();
    if (m == "Worksheets") {
      call.expectAtMost(1);
      if (call.omitted(0)) {
        dataOf(*doc_);
        return objectValue(new Sheets(doc_));
      }
      // Positions only: a name would be text.
      if (call.arg(0).vt != VT_I2) throw BadArgument{DISP_E_TYPEMISMATCH, 0};
      return worksheet(*doc_, call.integer(0));
    }
    if (m == "FullName") return textValue(doc_->path);
    if (m == "Saved") {
      if (call.isPut()) {
        doc_->changed = !call.valueBoolean();
        return {};
      }
      return boolValue(!doc_->changed);
    }
    // Close(SaveChanges, Filename, RouteWorkbook); nothing is ever saved here.
    call.expectAtMost(1);
    if (!doc_->open) return {};
    if (call.omitted(0)) {
      if (doc_->changed) askToSave();
    } else if (call.boolean(0)) {
      throw AutomationError("Close", doc_->path, "Dieser Testserver speichert keine Arbeitsmappen");
    }
    closeDocument(*doc_);
    return {};
  }

 private:
  void askToSave();
  std::shared_ptr<Document> doc_;
};

// The handle the running object table holds: it does not keep the application alive.
class RotHandle final : public IDispatch {
 public:
  explicit RotHandle(std::shared_ptr<Document> doc) : doc_(std::move(doc)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(new Workbook(doc_));
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) override {
    return E_NOTIMPL;
  }

 private:
  std::shared_ptr<Document> doc_;
  std::atomic<ULONG> refs_{1};
};

class Workbooks final : public Part {
 public:
  Workbooks() : Part("Workbooks", {"Open", "Count"}) {}
  Variant invoke(const Call& call) override;
};

class Application final : public Automation {
 public:
  Application()
      : Automation("Application",
                   {"Visible", "Workbooks", "Quit", "DisplayAlerts", "UserControl"}) {}

  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG n = Automation::Release();
    // One reference is the server's own: with the last other one gone, see whether to end.
    if (n == 1) PostThreadMessageW(mainThread, kCheckReferences, 0, 0);
    return n;
  }

  Variant invoke(const Call& call) override {
    const std::string& m = call.member();
    if (m == "Visible" || m == "DisplayAlerts" || m == "UserControl") {
      bool& flag = m == "Visible" ? visible : m == "DisplayAlerts" ? displayAlerts : userControl;
      if (call.isPut()) {
        flag = call.valueBoolean();
        logCall("state: " + m + " " + (flag ? "True" : "False"));
        // A visible instance is the user's from then on.
        if (m == "Visible" && flag && !userControl) {
          userControl = true;
          logCall("state: UserControl True");
        }
        return {};
      }
      return boolValue(flag);
    }
    if (m == "Workbooks") return objectValue(new Workbooks);
    // Quit: a changed workbook makes it ask first, unless alerts are off.
    for (const auto& doc : documents) {
      if (doc->open && doc->changed && displayAlerts) {
        dialog("Möchten Sie die Änderungen in »" + doc->path + "« speichern?");
      }
    }
    // Closes what is open and ends once the caller has let go (or shortly after).
    quitting = true;
    logCall("server: quitting");
    for (const auto& doc : documents) closeDocument(*doc);
    SetTimer(nullptr, 0, 5000, nullptr);
    return {};
  }

  std::shared_ptr<Document> open(const std::string& path) {
    for (const auto& doc : documents) {
      if (doc->open && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, doc->path.c_str(), -1,
                                      path.c_str(), -1) == CSTR_EQUAL) {
        return doc;
      }
    }
    std::ifstream in(com::wide(path).c_str(), std::ios::binary);
    if (!in) throw AutomationError("Open", path, workbookText(path) + " wurde nicht gefunden");
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    auto doc = std::make_shared<Document>();
    doc->path = path;
    try {
      doc->data = std::make_shared<const xls::WorkbookData>(xls::parseWorkbook(bytes, path));
    } catch (const AutomationError&) {
      // A damaged file: with alerts on, the offer to repair it waits for an answer.
      if (displayAlerts)
        dialog("»" + path + "« ist beschädigt. Soll versucht werden, sie zu reparieren?");
      throw;
    }
    doc->changed = !savedBySpreadsheet(path);
    if (doc->changed) logCall("state: recalculated on opening, counts as changed");
    IRunningObjectTable* rot = nullptr;
    IMoniker* moniker = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot)) &&
        SUCCEEDED(CreateFileMoniker(com::wide(path).c_str(), &moniker))) {
      auto* handle = new RotHandle(doc);
      // Kept alive by the table as long as it is registered: every lookup reaches it.
      rot->Register(ROTFLAGS_REGISTRATIONKEEPSALIVE, handle, moniker, &doc->rotCookie);
      handle->Release();
    }
    if (moniker) moniker->Release();
    if (rot) rot->Release();
    documents.push_back(doc);
    return doc;
  }

  // Ends the process; what is open goes with it.
  void end(const char* why) {
    if (ended) return;
    ended = true;
    logCall(std::string("server: ending (") + why + ")");
    for (const auto& doc : documents) closeDocument(*doc);
    PostQuitMessage(0);
  }

  void checkReferences() {
    // Only the server's own reference is left: hidden and not the user's, it ends, as the
    // spreadsheet application does when its last object is released.
    if (refs() == 1 && (quitting || !userControl)) end("last reference released");
  }

  bool visible = false;
  bool displayAlerts = true;
  bool userControl = false;
  bool ended = false;
  bool quitting = false;
  std::vector<std::shared_ptr<Document>> documents;
};

Part::Part(std::string className, std::vector<std::string> members)
    : Automation(std::move(className), std::move(members)) {
  theApplication->AddRef();
}
Part::~Part() {
  theApplication->Release();
}
SheetEnumerator::SheetEnumerator(std::shared_ptr<Document> doc, ULONG next)
    : doc_(std::move(doc)), next_(next) {
  theApplication->AddRef();
}
SheetEnumerator::~SheetEnumerator() {
  theApplication->Release();
}

void closeDocument(Document& doc) {
  if (!doc.open) return;
  doc.open = false;
  if (doc.rotCookie) {
    IRunningObjectTable* rot = nullptr;
    if (SUCCEEDED(GetRunningObjectTable(0, &rot))) {
      rot->Revoke(doc.rotCookie);
      rot->Release();
    }
    doc.rotCookie = 0;
  }
  logCall("state: closed " + doc.path);
}

void Workbook::askToSave() {
  if (theApplication->displayAlerts) {
    dialog("Möchten Sie die Änderungen in »" + doc_->path + "« speichern?");
  }
  // With alerts off the default answer is taken: closed without saving.
}

Variant Workbooks::invoke(const Call& call) {
  if (call.member() == "Count") {
    long n = 0;
    for (const auto& doc : theApplication->documents) n += doc->open;
    return longValue(n);
  }
  // File name, then up to fourteen optional arguments, here all left out.
  if (call.count() > 15) throw BadArgument{DISP_E_BADPARAMCOUNT, 0};
  call.expectAtMost(1);
  return objectValue(new Workbook(theApplication->open(call.text(0))));
}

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
  mainThread = GetCurrentThreadId();
  setLog(option("log"));
  setBusy(std::stol(option("busy", "0")));
  setBusyFor(std::stol(option("busy-ms", "0")));
  setLatency(std::stol(option("latency-ms", "0")));
  enumeration = option("enum", "yes");

  // One application per process: the class object serves a single CreateInstance and is
  // withdrawn then, so that the next instance is a process of its own.
  theApplication = new Application;
  setBeforeExit([] {
    for (const auto& doc : theApplication->documents) closeDocument(*doc);
  });
  DWORD appCookie = 0;
  bool handedOut = false;
  Factory applications([&] {
    logCall("server: new Application");
    if (!handedOut) {
      handedOut = true;
      PostThreadMessageW(mainThread, WM_APP + 2, 0, 0);
    }
    theApplication->AddRef();
    return theApplication;
  });
  CoRegisterClassObject(kExcelClass, &applications, CLSCTX_LOCAL_SERVER, REGCLS_SINGLEUSE,
                        &appCookie);
  logCall("server: ready");
  logCall("server: pid " + std::to_string(GetCurrentProcessId()) + " thread " +
          std::to_string(mainThread));
  serve([&](const MSG& msg) {
    if (msg.message == kCheckReferences) theApplication->checkReferences();
    if (msg.message == WM_TIMER && theApplication->quitting) theApplication->end("Quit");
    if (msg.message == WM_APP + 2 && appCookie) {
      CoRevokeClassObject(appCookie);
      appCookie = 0;
    }
  });
  if (appCookie) CoRevokeClassObject(appCookie);
  for (const auto& doc : theApplication->documents) closeDocument(*doc);
  CoUninitialize();
  logCall("server: ended");
  return 0;
}
