/*
 * Implements the COM plumbing the test servers stand on. A client's call comes in through the
 * message loop in serve, where the busy filter can turn it away, and then reaches
 * Automation::Invoke. That maps the member number back to a name, wraps the arguments in a Call
 * and passes both to the derived class's invoke; the Variant or exception that comes back becomes
 * the COM answer. The log path, delays, busy settings and dialog state are process-wide, so the
 * setters belong before serve. A dialog takes over the message loop and ends the process itself.
 */
#include "server/automation.h"

#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace bk::testserver {

using com::narrow;
using com::wide;

// ---- the log

namespace {

// An empty path turns logging off.
std::string logPath;
std::atomic<long> busyCalls{0};
long busyMs = 0;
DWORD firstCall = 0;
// Tells whether firstCall holds a time yet; the tick value cannot show that itself, since 0 is a
// valid tick count.
bool called = false;
long latencyMs = 0;
// Set by dialog and not reset, because the process ends from there. Both the message filter and
// Invoke read it.
bool inDialog = false;
std::function<void()> beforeExit;

}  // namespace

// Sleeps on the calling thread, so on a single-threaded apartment other incoming calls wait as
// well.
void delay() {
  if (latencyMs > 0) Sleep(static_cast<DWORD>(latencyMs));
}

void setLog(const std::string& path) {
  logPath = path;
}

// Binary append keeps the line end a bare "\n". A file that cannot be opened costs the line but
// does not disturb the call being logged.
void logCall(const std::string& line) {
  if (logPath.empty()) return;
  // Opened per line so that the log is complete even when the server is ended hard.
  if (FILE* f = _wfopen(wide(logPath).c_str(), L"ab")) {
    std::fputs((line + "\n").c_str(), f);
    std::fclose(f);
  }
}

void setBusy(long count) {
  busyCalls.store(count);
}
void setBusyFor(long milliseconds) {
  busyMs = milliseconds;
}
void setBeforeExit(std::function<void()> f) {
  beforeExit = std::move(f);
}
void setLatency(long milliseconds) {
  latencyMs = milliseconds;
}

// Runs a message loop of its own inside the call that opened it. The apartment needs the pumping
// for other calls to arrive and be rejected; without it their callers would simply hang. Messages
// posted to the thread are taken here too and do not reach the callback given to serve.
void dialog(const std::string& text) {
  logCall("dialog: " + text);
  inDialog = true;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // Ended while the dialog was up: the process goes without answering the call.
  logCall("server: ended in a dialog");
  // Has to come first: ExitProcess does not unwind the stack, so no destructor of a local object
  // and no cleanup after serve will run.
  if (beforeExit) beforeExit();
  ExitProcess(3);
}

// ---- arguments

Call::Call(std::string member, WORD flags, DISPPARAMS* params) : member_(std::move(member)) {
  const UINT named = params ? params->cNamedArgs : 0;
  const UINT total = params ? params->cArgs : 0;
  // A property put carries its new value as the one named argument, DISPID_PROPERTYPUT, which sits
  // at rgvarg[0]. With params null, named is 0 and the check throws before params is read.
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    if (named != 1 || params->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || total < 1) {
      throw BadArgument{DISP_E_PARAMNOTFOUND, 0};
    }
    put_ = &params->rgvarg[0];
  } else if (named != 0) {
    throw BadArgument{DISP_E_NONAMEDARGS, 0};
  }
  // Positional arguments come last to first, after the named ones.
  for (UINT i = total; i > named; --i) args_.push_back(&params->rgvarg[i - 1]);
}

// Converts into a fresh VARIANT and leaves the caller's argument as it was. The result belongs to
// the calling method, which must clear it if the type owns memory, as text does for its BSTR.
VARIANT Call::converted(std::size_t i, VARTYPE type) const {
  if (i >= args_.size() || omitted(i)) throw BadArgument{DISP_E_BADPARAMCOUNT, 0};
  VARIANT out;
  VariantInit(&out);
  if (FAILED(VariantChangeType(&out, args_[i], 0, type))) {
    // Turns the call order back into the rgvarg index COM reports: with three positional arguments
    // and no named one, i = 0 gives 2.
    throw BadArgument{DISP_E_TYPEMISMATCH, static_cast<UINT>(args_.size() - 1 - i)};
  }
  return out;
}

std::string Call::text(std::size_t i) const {
  VARIANT v = converted(i, VT_BSTR);
  std::string s = narrow(v.bstrVal);
  VariantClear(&v);
  return s;
}

// VT_I4 owns no memory, so nothing needs clearing; the same goes for VT_R8 and VT_BOOL below.
long Call::integer(std::size_t i) const {
  return converted(i, VT_I4).lVal;
}
double Call::number(std::size_t i) const {
  return converted(i, VT_R8).dblVal;
}
bool Call::boolean(std::size_t i) const {
  return converted(i, VT_BOOL).boolVal != VARIANT_FALSE;
}

long& Call::outLong(std::size_t i) const {
  // The type must match exactly. A conversion would yield a copy, and what the server writes would
  // not reach the caller.
  if (i >= args_.size() || args_[i]->vt != (VT_BYREF | VT_I4)) {
    throw BadArgument{DISP_E_TYPEMISMATCH, static_cast<UINT>(args_.size() - 1 - i)};
  }
  return *args_[i]->plVal;
}

VARIANT& Call::outVariant(std::size_t i) const {
  if (i >= args_.size() || args_[i]->vt != (VT_BYREF | VT_VARIANT) || !args_[i]->pvarVal) {
    throw BadArgument{DISP_E_TYPEMISMATCH, static_cast<UINT>(args_.size() - 1 - i)};
  }
  // Frees the old content before it is overwritten and leaves VT_EMPTY, which the caller gets if
  // the member writes nothing.
  VariantClear(args_[i]->pvarVal);
  return *args_[i]->pvarVal;
}

// Valid only for a put: put_ is null otherwise, so isPut has to be checked first. Position 0 in
// the error is where the value stands in rgvarg.
bool Call::valueBoolean() const {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(VariantChangeType(&v, put_, 0, VT_BOOL))) throw BadArgument{DISP_E_TYPEMISMATCH, 0};
  return v.boolVal != VARIANT_FALSE;
}

std::string Call::valueText() const {
  VARIANT v;
  VariantInit(&v);
  if (FAILED(VariantChangeType(&v, put_, 0, VT_BSTR))) throw BadArgument{DISP_E_TYPEMISMATCH, 0};
  std::string s = narrow(v.bstrVal);
  VariantClear(&v);
  return s;
}

bool Call::omitted(std::size_t i) const {
  // The size test must come first, since it guards the access to args_[i].
  return i >= args_.size() || (args_[i]->vt == VT_ERROR && args_[i]->scode == DISP_E_PARAMNOTFOUND);
}

// Lets callers fill up with omitted optional arguments: with used = 1, (path, missing, missing)
// passes, while (path, missing, 5) throws.
void Call::expectAtMost(std::size_t used) const {
  for (std::size_t i = used; i < args_.size(); ++i) {
    if (!omitted(i)) throw BadArgument{DISP_E_BADPARAMCOUNT, 0};
  }
}

// ---- the object

Automation::Automation(std::string className, std::vector<std::string> members)
    : className_(std::move(className)), members_(std::move(members)) {}

HRESULT Automation::QueryInterface(REFIID iid, void** out) {
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (void* other = queryOther(iid)) {
    *out = other;
  } else {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Counts for a pointer from queryOther too, so an override must return it without adding a
  // reference, and it must share this object's count.
  AddRef();
  return S_OK;
}

ULONG Automation::Release() {
  // The count is kept in a local because refs_ is gone once the object has deleted itself.
  const ULONG n = --refs_;
  if (n == 0) delete this;
  return n;
}

HRESULT Automation::GetTypeInfoCount(UINT* count) {
  *count = 0;
  return S_OK;
}

HRESULT Automation::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  *info = nullptr;
  return E_NOTIMPL;
}

// A member's number is its table index plus one. With {"Item", "Count", "_NewEnum"}, "count" gives
// 2 and "_NewEnum" gives DISPID_NEWENUM. Reordering a table therefore changes the numbers clients
// may have stored.
HRESULT Automation::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  delay();
  HRESULT hr = S_OK;
  for (UINT n = 0; n < count; ++n) ids[n] = DISPID_UNKNOWN;
  // Must precede the reads of names[0] and ids[0], which do not exist for a count of 0.
  if (count == 0) return S_OK;
  const std::string wanted = narrow(names[0], wcslen(names[0]));
  for (std::size_t i = 0; i < members_.size(); ++i) {
    // Automation names are matched without regard to case.
    if (CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, wanted.c_str(), -1, members_[i].c_str(),
                       -1) == CSTR_EQUAL) {
      ids[0] = members_[i] == kNewEnum ? DISPID_NEWENUM : static_cast<DISPID>(i + 1);
    }
  }
  if (ids[0] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  // Named arguments are not part of any member here.
  if (count > 1) hr = DISP_E_UNKNOWNNAME;
  return hr;
}

HRESULT Automation::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                           EXCEPINFO* exception, UINT* argError) {
  delay();
  // A collection's enumerator answers only to its fixed number, wherever its table lists it.
  const auto newEnum = std::find(members_.begin(), members_.end(), kNewEnum);
  // Undoes the plus one of GetIDsOfNames: id 2 gives index 1. For id 0 the subtraction wraps to a
  // huge value, which the id < 1 test below rejects before it is used.
  std::size_t index = static_cast<std::size_t>(id) - 1;
  if (id == DISPID_NEWENUM) {
    if (newEnum == members_.end()) return DISP_E_MEMBERNOTFOUND;
    index = static_cast<std::size_t>(newEnum - members_.begin());
  } else if (id < 1 || index >= members_.size() || members_[index] == kNewEnum) {
    return DISP_E_MEMBERNOTFOUND;
  }
  const std::string& member = members_[index];
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  // Logged before the arguments are looked at, so calls that fail afterwards appear in the log
  // too.
  logCall(className_ + "." + member + (put ? " =" : ""));
  if (inDialog) return RPC_E_CALL_REJECTED;
  try {
    // Built inside the try because the constructor itself throws BadArgument.
    Call call(member, flags, params);
    Variant value = invoke(call);
    if (result) {
      // The caller's result is pure output and may hold garbage, so it is initialized rather than
      // cleared.
      VariantInit(result);
      *result = *value;
      // The VARIANT now belongs to the caller.
      *value.get() = VARIANT{};
      value.get()->vt = VT_EMPTY;
    }
    return S_OK;
  } catch (const ComException& e) {
    if (exception) {
      *exception = EXCEPINFO{};
      exception->wCode = e.wCode;
      // EXCEPINFO allows only one of the two codes to be set: a wCode of 1004 goes out with scode
      // 0, and scode counts only when wCode is 0.
      exception->scode = e.wCode ? 0 : e.scode;
      if (!e.description.empty()) {
        exception->bstrDescription = SysAllocString(wide(e.description).c_str());
      }
    }
    return DISP_E_EXCEPTION;
  } catch (const Refusal& e) {
    // The HRESULT is itself the answer, so EXCEPINFO stays untouched.
    return e.hr;
  } catch (const AutomationError& e) {
    if (exception) {
      *exception = EXCEPINFO{};
      exception->scode = E_FAIL;
      const std::wstring source = wide(className_);
      const std::wstring description = wide(e.reason());
      exception->bstrSource = SysAllocString(source.c_str());
      exception->bstrDescription = SysAllocString(description.c_str());
    }
    return DISP_E_EXCEPTION;
  } catch (const BadArgument& e) {
    if (argError) *argError = e.position;
    return e.hr;
  }
}

// ---- results

Variant textValue(const std::string& text) {
  return Variant::text(text);
}
Variant longValue(long value) {
  return Variant::i4(value);
}
Variant boolValue(bool value) {
  return Variant::boolean(value);
}
Variant doubleValue(double value) {
  return Variant::r8(value);
}

Variant doublesValue(const std::vector<double>& values) {
  Variant v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_R8, 0, static_cast<ULONG>(values.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  for (std::size_t i = 0; i < values.size(); ++i) static_cast<double*>(data)[i] = values[i];
  // Ends the lock taken by SafeArrayAccessData; a locked array cannot be destroyed by whoever ends
  // up owning it.
  SafeArrayUnaccessData(array);
  v.get()->vt = VT_ARRAY | VT_R8;
  v.get()->parray = array;
  return v;
}

Variant textsValue(const std::vector<std::string>& values) {
  Variant v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(values.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const std::wstring w = wide(values[i]);
    // The length is passed along, so embedded zero characters survive. Each BSTR belongs to the
    // array and is freed with it.
    static_cast<BSTR*>(data)[i] = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  }
  SafeArrayUnaccessData(array);
  v.get()->vt = VT_ARRAY | VT_BSTR;
  v.get()->parray = array;
  return v;
}

Variant longsValue(const std::vector<long>& values) {
  Variant v;
  SAFEARRAY* array = SafeArrayCreateVector(VT_I4, 0, static_cast<ULONG>(values.size()));
  void* data = nullptr;
  SafeArrayAccessData(array, &data);
  for (std::size_t i = 0; i < values.size(); ++i) static_cast<LONG*>(data)[i] = values[i];
  SafeArrayUnaccessData(array);
  v.get()->vt = VT_ARRAY | VT_I4;
  v.get()->parray = array;
  return v;
}

Variant objectValue(Automation* object) {
  Variant v;
  v.get()->vt = VT_DISPATCH;
  // No AddRef: a new object starts with one reference, and that is the one handed over. An object
  // also kept elsewhere needs an AddRef before it is passed in.
  v.get()->pdispVal = object;
  return v;
}

Variant unknownValue(IUnknown* object) {
  Variant v;
  v.get()->vt = VT_UNKNOWN;
  v.get()->punkVal = object;
  return v;
}

// ---- the factory

HRESULT Factory::QueryInterface(REFIID iid, void** out) {
  // Adds no reference, because the factory's AddRef and Release do not count: its owner must keep
  // it alive while COM can reach it.
  if (iid == IID_IUnknown || iid == IID_IClassFactory) {
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT Factory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  *out = nullptr;
  if (outer) return CLASS_E_NOAGGREGATION;
  // make_ delivers a reference that the Release below drops again. For a shared object held once,
  // the count goes 1, 2 from make_, 3 from QueryInterface, then 2. If the interface is refused, no
  // reference is left over.
  Automation* object = make_();
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// ---- the command line and the loop

std::string option(const std::string& name, const std::string& fallback) {
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  std::string found = fallback;
  // Goes one argument at a time, so a lone switch such as "-Embedding" does not upset the pairs.
  // The first match wins, and a name in last place has no value and yields the fallback.
  for (int i = 1; i + 1 < argc; ++i) {
    if (narrow(argv[i], wcslen(argv[i])) == "--" + name) {
      found = narrow(argv[i + 1], wcslen(argv[i + 1]));
      break;
    }
  }
  LocalFree(argv);
  return found;
}

void setClassesValue(const std::string& key, const std::string& value) {
  HKEY k = nullptr;
  if (RegCreateKeyExW(HKEY_CLASSES_ROOT, wide(key).c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &k,
                      nullptr) != ERROR_SUCCESS) {
    throw AutomationError("RegCreateKeyEx", key, "Schlüssel lässt sich nicht anlegen");
  }
  const std::wstring w = wide(value);
  // The null name addresses the key's default value. The size is in bytes and includes the
  // terminator: "abc" takes (3 + 1) * 2 = 8.
  RegSetValueExW(k, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(w.c_str()),
                 static_cast<DWORD>((w.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(k);
}

void registerClass(const CLSID& clsid, const std::vector<std::string>& progIds,
                   const std::string& arguments) {
  wchar_t text[64];
  StringFromGUID2(clsid, text, 64);
  const std::string id = narrow(text, wcslen(text));
  wchar_t exe[MAX_PATH];
  const DWORD n = GetModuleFileNameW(nullptr, exe, MAX_PATH);
  // The quotes keep a program path with spaces in one piece when COM starts the command line.
  setClassesValue("CLSID\\" + id + "\\LocalServer32", "\"" + narrow(exe, n) + "\" " + arguments);
  for (const auto& progId : progIds) {
    setClassesValue(progId + "\\CLSID", id);
    // Written anew for each name, so with several ProgIDs the last one is what the class leads
    // back to.
    setClassesValue("CLSID\\" + id + "\\ProgID", progId);
  }
}

namespace {

// The busy mode: the COM runtime answers the caller RPC_E_CALL_REJECTED for the first calls.
class BusyFilter final : public IMessageFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
      *out = static_cast<IMessageFilter*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Constant counts, since the only instance is static and must not be deleted by a Release.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO info) override {
    // Only member calls: reference counting and activation go through.
    const bool invoke = info && info->iid == IID_IDispatch && info->wMethod == 6;
    if (!invoke) return SERVERCALL_ISHANDLED;
    if (inDialog) {
      logCall("dialog: call rejected");
      return SERVERCALL_REJECTED;
    }
    const DWORD now = GetTickCount();
    if (!called) {
      called = true;
      firstCall = now;
    }
    // The count is used up before the time limit is looked at, but the clock already runs from the
    // first call.
    if (busyCalls.load() > 0) {
      --busyCalls;
      logCall("busy: call rejected");
      return SERVERCALL_REJECTED;
    }
    // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFFFB to 5 it gives 10
    // ms.
    if (busyMs > 0 && static_cast<long>(now - firstCall) < busyMs) {
      logCall("busy: call rejected");
      logCall("busy: at " + std::to_string(now - firstCall) + " ms");
      return SERVERCALL_REJECTED;
    }
    return SERVERCALL_ISHANDLED;
  }
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD, DWORD) override {
    // Cancels the server's own outgoing call when it is rejected, instead of trying again.
    return static_cast<DWORD>(-1);
  }
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
    return PENDINGMSG_WAITDEFPROCESS;
  }
};

}  // namespace

void serve(const std::function<void(const MSG&)>& thread) {
  static BusyFilter filter;
  IMessageFilter* previous = nullptr;
  // Comes before the ready event, so that the first call of a waiting test already meets the
  // filter.
  CoRegisterMessageFilter(&filter, &previous);
  // The test that started the server waits for this.
  if (const std::string ready = option("ready"); !ready.empty()) {
    if (HANDLE event = OpenEventW(EVENT_MODIFY_STATE, FALSE, wide(ready).c_str())) {
      SetEvent(event);
      CloseHandle(event);
    }
  }
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    // Messages without a window, including those of a timer set without one, go nowhere in
    // DispatchMessageW, so the callback is their only receiver.
    if (!msg.hwnd && thread) thread(msg);
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  CoRegisterMessageFilter(previous, nullptr);
}

}  // namespace bk::testserver
