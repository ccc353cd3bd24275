/*
 * Calls automation servers by member name and turns results, failures and long waits into C++
 * values and exceptions with German messages. connect or start supplies the dispatch pointer that
 * an Object owns; call, put and callById all run through invoke, and the functions at the end
 * convert the Variant it returns. While a call waits, a Wait publishes its start and bound in
 * process-wide atomics, from which the watchdog thread and the message filter decide on
 * cancelling. Apartment installs both, so it has to exist on the calling thread first. The member
 * caches and the call record are static maps without a lock.
 */
#include "com/dispatch.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>

namespace bk::com {

// The first conversion only measures, the second writes. Empty input returns early because the API
// treats a length of 0 as an error.
std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

// The length is explicit, so the text need not end in a null and embedded nulls are kept. A single
// UTF-16 unit can need several bytes ("ß" becomes two), hence the measuring call.
std::string narrow(const wchar_t* text, std::size_t length) {
  if (!text || length == 0) return {};
  const int n =
      WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(length), out.data(), n, nullptr, nullptr);
  return out;
}

// A null BSTR is a valid empty text in COM. SysStringLen reads the stored length instead of
// searching for a null.
std::string narrow(BSTR text) {
  return text ? narrow(text, SysStringLen(text)) : std::string{};
}

Variant Variant::text(const std::string& utf8) {
  Variant v;
  const std::wstring w = wide(utf8);
  v.v_.vt = VT_BSTR;
  v.v_.bstrVal = SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
  return v;
}

Variant Variant::i2(std::int16_t value) {
  Variant v;
  v.v_.vt = VT_I2;
  v.v_.iVal = value;
  return v;
}

Variant Variant::i4(long value) {
  Variant v;
  v.v_.vt = VT_I4;
  v.v_.lVal = value;
  return v;
}

Variant Variant::r8(double value) {
  Variant v;
  v.v_.vt = VT_R8;
  v.v_.dblVal = value;
  return v;
}

// VARIANT_TRUE is -1, not 1, so the bool must not be assigned directly.
Variant Variant::boolean(bool value) {
  Variant v;
  v.v_.vt = VT_BOOL;
  v.v_.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

// This pair of type and code is the automation convention for an optional argument that the caller
// leaves out while still filling its position.
Variant Variant::omitted() {
  Variant v;
  v.v_.vt = VT_ERROR;
  v.v_.scode = DISP_E_PARAMNOTFOUND;
  return v;
}

// The server writes through the pointer during the call, so the target must live until the call
// has returned.
Variant Variant::outLong(long* target) {
  Variant v;
  v.v_.vt = VT_BYREF | VT_I4;
  v.v_.plVal = target;
  return v;
}

// As with outLong, the target must outlive the call. It must also be an initialised VARIANT, and
// what the server puts there is the caller's to clear.
Variant Variant::outVariant(VARIANT* target) {
  Variant v;
  v.v_.vt = VT_BYREF | VT_VARIANT;
  v.v_.pvarVal = target;
  return v;
}

CallCounts& callCounts() {
  static CallCounts counts;
  return counts;
}

namespace {
// The interface member at work on this thread, or null outside of one; record entries are filed
// under it. Only the pointer is kept, so the name given to InterfaceMember must outlive that
// object.
thread_local const char* currentMember = nullptr;
CallRecord& record() {
  static CallRecord calls;
  return calls;
}
void recordCall(const std::string& serverClass, const std::string& member, bool put) {
  // The record names the class as the server does, without the server's prefix.
  const auto dot = serverClass.find('.');
  // Cuts at the first dot: "SldWorks.Application" becomes "Application", and a name without a dot
  // stays whole.
  const std::string cls = dot == std::string::npos ? serverClass : serverClass.substr(dot + 1);
  ++record()[{currentMember ? currentMember : "", cls + "." + member + (put ? " =" : "")}];
}
}  // namespace

// Remembers the name set before, so that nested interface members give it back in reverse order
// when they are destroyed.
InterfaceMember::InterfaceMember(const char* name) : previous_(currentMember) {
  currentMember = name;
}
InterfaceMember::~InterfaceMember() {
  currentMember = previous_;
}

const CallRecord& callRecord() {
  return record();
}

// ---- errors

namespace {

// Eight hex digits with leading zeros: DISP_E_EXCEPTION gives " (Fehlercode 0x80020009)". The
// leading blank lets callers append it directly.
std::string codeOf(HRESULT hr) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
  return std::string(" (Fehlercode ") + code + ")";
}

}  // namespace

// Codes with a known meaning for automation get a fixed sentence; the rest fall through to the
// system's own German text. The code is appended in both cases, so sentences shared by several
// codes remain distinguishable.
std::string reasonOf(HRESULT hr) {
  const std::string suffix = codeOf(hr);
  switch (hr) {
    case REGDB_E_CLASSNOTREG:
    case CO_E_CLASSSTRING:
      return "Der Automatisierungsserver ist auf diesem Rechner nicht registriert" + suffix;
    case MK_E_UNAVAILABLE:
      return "Der Automatisierungsserver läuft nicht" + suffix;
    case CO_E_SERVER_EXEC_FAILURE:
    case CO_E_APPNOTFOUND:
      return "Der Automatisierungsserver ließ sich nicht starten" + suffix;
    case RPC_E_CALL_CANCELED:
      return "Der Automatisierungsserver hat nicht geantwortet; er wartet vielleicht auf eine "
             "Eingabe in einem Fenster, das niemand sieht, und der Aufruf wurde abgebrochen" +
             suffix;
    case DISP_E_BADINDEX:
      return "Die Nummer liegt außerhalb der Sammlung" + suffix;
    case RPC_E_CALL_REJECTED:
    case RPC_E_SERVERCALL_RETRYLATER:
      return "Der Automatisierungsserver ist beschäftigt und nahm den Aufruf auch nach " +
             std::to_string(Apartment::retryBound()) + " ms wiederholter Versuche nicht an" +
             suffix;
    case RPC_E_DISCONNECTED:
    case RPC_E_SERVERFAULT:
    case CO_E_OBJNOTCONNECTED:
    case HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE):
    case HRESULT_FROM_WIN32(RPC_S_CALL_FAILED):
      return "Die Verbindung zum Automatisierungsserver ist abgebrochen" + suffix;
    case DISP_E_UNKNOWNNAME:
    case DISP_E_MEMBERNOTFOUND:
      return "Der Automatisierungsserver kennt dieses Element nicht" + suffix;
    case DISP_E_BADPARAMCOUNT:
    case DISP_E_PARAMNOTFOUND:
    case DISP_E_PARAMNOTOPTIONAL:
      return "Die Anzahl der Argumente passt nicht zum Element" + suffix;
    case DISP_E_TYPEMISMATCH:
    case DISP_E_BADVARTYPE:
      return "Ein Argument hat nicht den Typ, den das Element erwartet" + suffix;
    case DISP_E_EXCEPTION:
      return "Der Automatisierungsserver meldet einen Fehler" + suffix;
    case E_NOINTERFACE:
      return "Das Objekt ist kein Automatisierungsobjekt" + suffix;
    case MK_E_CANTOPENFILE:
    case STG_E_FILENOTFOUND:
    case HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND):
    case HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND):
      return "Die Datei wurde nicht gefunden" + suffix;
    default:
      break;
  }
  wchar_t* text = nullptr;
  // With ALLOCATE_BUFFER the function stores a pointer of its own in text, hence the cast of its
  // address and the LocalFree below. IGNORE_INSERTS is needed because no values for placeholders
  // are passed. Without a German system text the result is 0 and the general sentence is used.
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(hr), MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
      reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string system = n ? narrow(text, n) : std::string{};
  if (text) LocalFree(text);
  // System texts end in a full stop and a line break, which would otherwise stand between the
  // sentence and the code in parentheses.
  while (!system.empty() && (system.back() == '\n' || system.back() == '\r' ||
                             system.back() == ' ' || system.back() == '.')) {
    system.pop_back();
  }
  return (system.empty() ? "Der Aufruf ist fehlgeschlagen" : system) + suffix;
}

// Prefers the server's description and adds whichever number is present: wCode 1004 with the
// description "X" gives "X (Fehler Nr. 1004)". Without a description, the number alone has to
// explain the failure.
std::string exceptionReason(const EXCEPINFO& info) {
  std::string description = narrow(info.bstrDescription);
  while (!description.empty() &&
         (description.back() == '\n' || description.back() == '\r' || description.back() == ' ')) {
    description.pop_back();
  }
  // wCode is the server's own error number and then scode is 0; otherwise scode is an HRESULT.
  if (info.wCode != 0) {
    const std::string number = "Fehler Nr. " + std::to_string(info.wCode);
    return description.empty() ? "Der Automatisierungsserver meldet den " + number
                               : description + " (" + number + ")";
  }
  if (info.scode == 0) {
    return description.empty() ? reasonOf(DISP_E_EXCEPTION) : description;
  }
  if (!description.empty()) return description + codeOf(info.scode);
  // Application-defined codes (FACILITY_CONTROL, as VBA's "Laufzeitfehler 1004") by number.
  if (HRESULT_FACILITY(info.scode) == FACILITY_CONTROL) {
    // The low 16 bits are the application's number: 0x800A03EC gives 0x03EC, which is 1004.
    return "Der Automatisierungsserver meldet den Fehler Nr. " +
           std::to_string(HRESULT_CODE(info.scode)) + codeOf(info.scode);
  }
  return reasonOf(info.scode);
}

// Does not return: both paths throw. Details in info are used only with DISP_E_EXCEPTION; for
// other codes reasonOf explains the HRESULT itself.
void fail(const std::string& member, const std::string& target, HRESULT hr, EXCEPINFO* info) {
  if (hr == DISP_E_EXCEPTION && info) {
    // A server may postpone filling in the texts, so this must run before the description is read.
    if (info->pfnDeferredFillIn) info->pfnDeferredFillIn(info);
    const std::string reason = exceptionReason(*info);
    // The server's own scode is more telling than the general DISP_E_EXCEPTION, which remains only
    // where scode is 0.
    const HRESULT code = info->scode ? info->scode : hr;
    // The caller of Invoke owns these three strings. They are freed after the reason has been
    // copied and before the throw, and info is then emptied so that no freed pointer stays in it.
    SysFreeString(info->bstrDescription);
    SysFreeString(info->bstrSource);
    SysFreeString(info->bstrHelpFile);
    *info = EXCEPINFO{};
    throw ComFailure(member, target, reason, code);
  }
  throw ComFailure(member, target, reasonOf(hr), hr);
}

// ---- the busy server and the bound of every call

namespace {

// The defaults in milliseconds: 10 seconds of retrying a rejected call, 15 minutes for one
// SolidWorks call and 60 seconds for a call to another server.
std::atomic<DWORD> retryBoundMs{10000};
std::atomic<DWORD> solidWorksBoundMs{15 * 60 * 1000};
std::atomic<DWORD> spreadsheetBoundMs{60 * 1000};

bool rejected(HRESULT hr) {
  return hr == RPC_E_CALL_REJECTED || hr == RPC_E_SERVERCALL_RETRYLATER;
}

// The call the apartment's thread is waiting for: when it started and how long it may take.
// A watchdog thread wakes the waiting thread with a message once the bound has passed, so
// that COM asks the message filter, which then cancels the call.
std::atomic<bool> callWaiting{false};
std::atomic<DWORD> callStarted{0};
std::atomic<DWORD> callBoundMs{0};
// Goes up when a wait begins and when it ends, so the watchdog and the filter can tell one wait
// from the next.
std::atomic<unsigned long> callSerial{0};
std::atomic<DWORD> callThread{0};

// Marks the time during which the thread waits for the server. Calls can nest, because COM serves
// incoming calls while an outgoing one waits; the values of the outer call are therefore saved and
// restored. Its start time is kept, so time spent in the inner call counts towards the outer
// bound.
class Wait {
 public:
  explicit Wait(DWORD bound)
      : previous_{callWaiting.load(), callStarted.load(), callBoundMs.load()} {
    callThread = GetCurrentThreadId();
    callStarted = GetTickCount();
    callBoundMs = bound;
    ++callSerial;
    // Set after the other values, so that for a call that is not nested the watchdog cannot
    // combine the new waiting state with an old start or bound.
    callWaiting = true;
  }
  ~Wait() {
    callWaiting = previous_.waiting;
    callStarted = previous_.started;
    callBoundMs = previous_.bound;
    // A resumed outer call gets a fresh number, so the watchdog can wake it even if it was already
    // woken before the inner call.
    ++callSerial;
  }
  Wait(const Wait&) = delete;
  Wait& operator=(const Wait&) = delete;

 private:
  struct {
    bool waiting;
    DWORD started;
    DWORD bound;
  } previous_;
};

std::atomic<unsigned long> cancels{0};
std::atomic<unsigned long> cancelledSerial{0};
std::atomic<DWORD> cancelAfterMs{0};

bool overBound() {
  // Unsigned subtraction stays right when the tick counter wraps: a start of 0xFFFFFF00 and a
  // present count of 0x100 give 0x200, or 512 ms.
  return callWaiting.load() && GetTickCount() - callStarted.load() >= callBoundMs.load();
}

std::atomic<bool> watchdogStop{false};

// Looks every 50 ms, so a wait is noticed about that long after its bound at the latest, and
// stopping the thread takes about as long. woken holds the last serial handled, which limits the
// thread to one message per serial. Its starting value 0 matches no wait, since Wait counts up
// first.
DWORD WINAPI watchdog(void*) {
  unsigned long woken = 0;
  while (!watchdogStop.load()) {
    Sleep(50);
    const unsigned long serial = callSerial.load();
    if (overBound() && serial != woken) {
      woken = serial;
      // WM_NULL asks for nothing. Its arrival alone makes COM's waiting loop call MessagePending,
      // which would not be asked while the queue stays silent.
      PostThreadMessageW(callThread.load(), WM_NULL, 0, 0);
    }
  }
  return 0;
}

// Created with one reference, which belongs to whoever called new; COM takes its own when the
// filter is registered.
class MessageFilter final : public IMessageFilter {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IMessageFilter) {
      *out = static_cast<IMessageFilter*>(this);
      AddRef();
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
  DWORD STDMETHODCALLTYPE HandleInComingCall(DWORD, HTASK, DWORD, LPINTERFACEINFO) override {
    // Incoming calls are accepted even while this thread waits for one of its own, so a server
    // calling back is not held up.
    return SERVERCALL_ISHANDLED;
  }
  // 100 ms or more: try again after that long; -1: give up.
  DWORD STDMETHODCALLTYPE RetryRejectedCall(HTASK, DWORD elapsed, DWORD type) override {
    if (type != SERVERCALL_RETRYLATER && type != SERVERCALL_REJECTED) return static_cast<DWORD>(-1);
    return static_cast<DWORD>(retryDelay(elapsed));
  }
  // A call that has waited beyond its bound is cancelled: it then fails with
  // RPC_E_CALL_CANCELED, the one error with the member's name.
  DWORD STDMETHODCALLTYPE MessagePending(HTASK, DWORD, DWORD) override {
    if (!overBound()) return PENDINGMSG_WAITDEFPROCESS;
    const unsigned long serial = callSerial.load();
    // COM may ask again for the same call. exchange returns the serial stored before, so cancels
    // and the measured time change only at the first question for a serial.
    if (cancelledSerial.exchange(serial) != serial) {
      ++cancels;
      cancelAfterMs = GetTickCount() - callStarted.load();
    }
    return PENDINGMSG_CANCELCALL;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

}  // namespace

// Shared by the message filter and the loop in Object::invoke, so both give up at the same point.
// With a bound of 10000, an elapsed time of 9999 still yields the delay and 10000 yields -1; a
// bound of 0 means no retry.
long retryDelay(DWORD elapsed) {
  return elapsed < retryBoundMs.load() ? kRetryDelayMs : -1;
}

// The caller receives the filter's first reference and must release it.
IMessageFilter* newMessageFilter() {
  return new MessageFilter;
}

DWORD Apartment::retryBound() {
  return retryBoundMs.load();
}
void Apartment::setRetryBound(DWORD milliseconds) {
  retryBoundMs.store(milliseconds);
}

DWORD Apartment::callBound(const std::string& serverClass) {
  // rfind from position 0 is a test for the prefix: "SldWorks.Application" gets the long bound,
  // and a class name without that prefix gets the spreadsheet bound.
  return serverClass.rfind("SldWorks", 0) == 0 ? solidWorksBoundMs.load()
                                               : spreadsheetBoundMs.load();
}
unsigned long Apartment::cancelledCalls() {
  return cancels.load();
}
DWORD Apartment::lastCancelAfter() {
  return cancelAfterMs.load();
}

void Apartment::setCallBound(const std::string& server, DWORD milliseconds) {
  (server.rfind("SldWorks", 0) == 0 ? solidWorksBoundMs : spreadsheetBoundMs).store(milliseconds);
}

// The retry bound is process-wide and stays in force after this object is gone. COM must be
// initialised before the filter is registered, as a filter belongs to a single-threaded apartment.
Apartment::Apartment(DWORD retryMilliseconds) {
  setRetryBound(retryMilliseconds);
  const HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  // Fails, for example, when the thread was already set up for the other threading model. An
  // S_FALSE for a repeated initialisation passes and is balanced by the destructor like any
  // success.
  if (FAILED(hr)) throw AutomationError("CoInitializeEx", "", reasonOf(hr));
  initialized_ = true;
  filter_ = new MessageFilter;
  CoRegisterMessageFilter(filter_, &previous_);
  // The destructor of an earlier Apartment leaves this true, which would end the new thread at
  // once.
  watchdogStop = false;
  watchdog_ = CreateThread(nullptr, 0, watchdog, nullptr, 0, nullptr);
}

// Undoes the constructor in reverse. The watchdog is joined first, so it posts no more messages to
// this thread, and CoUninitialize comes last because the filter calls need the apartment.
Apartment::~Apartment() {
  if (watchdog_) {
    watchdogStop = true;
    WaitForSingleObject(watchdog_, INFINITE);
    CloseHandle(watchdog_);
  }
  // Restoring the previous filter hands ours back with the reference COM held. Together with the
  // constructor's own reference, that makes two releases for ours and one for the previous filter.
  IMessageFilter* ours = nullptr;
  CoRegisterMessageFilter(previous_, &ours);
  if (ours) ours->Release();
  if (previous_) previous_->Release();
  if (filter_) filter_->Release();
  if (initialized_) CoUninitialize();
}

// ---- servers

namespace {

CLSID classOf(const std::string& progId) {
  CLSID clsid{};
  const HRESULT hr = CLSIDFromProgID(wide(progId).c_str(), &clsid);
  if (FAILED(hr)) {
    throw AutomationError("CreateObject", progId,
                          "»" + progId + "« ist auf diesem Rechner nicht registriert" + codeOf(hr));
  }
  return clsid;
}

IDispatch* create(const CLSID& clsid, const std::string& progId) {
  IDispatch* d = nullptr;
  // CLSCTX_LOCAL_SERVER asks for a server in a process of its own, not a library loaded into this
  // one.
  const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch,
                                      reinterpret_cast<void**>(&d));
  if (FAILED(hr) || !d) {
    throw AutomationError("CreateObject", progId,
                          "»" + progId + "« ließ sich nicht starten: " + reasonOf(hr));
  }
  return d;
}

}  // namespace

namespace {
// Prefers the instance registered as running and creates one only if there is none. A running
// instance without IDispatch is an error, not a reason to start a second.
IDispatch* reach(const std::string& progId) {
  const CLSID clsid = classOf(progId);
  IUnknown* running = nullptr;
  if (SUCCEEDED(GetActiveObject(clsid, nullptr, &running)) && running) {
    IDispatch* d = nullptr;
    const HRESULT hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d));
    // The query gave d a reference of its own, so the one from GetActiveObject can go.
    running->Release();
    if (FAILED(hr) || !d) fail("CreateObject", progId, hr);
    return d;
  }
  return create(clsid, progId);
}
}  // namespace

// The caller owns the returned reference. The record says "verbunden" even if reach had to start
// the server.
IDispatch* connect(const std::string& progId) {
  IDispatch* d = reach(progId);
  ++record()[{currentMember ? currentMember : "", progId + " verbunden"}];
  return d;
}

// Skips the look for a running instance and goes straight to the class. The caller owns the
// returned reference here too.
IDispatch* start(const std::string& progId) {
  IDispatch* d = create(classOf(progId), progId);
  ++record()[{currentMember ? currentMember : "", progId + " gestartet"}];
  return d;
}

// ---- calls by name

namespace {
// Member numbers by server class and member name: a class's numbers are the same for every
// object of it, so each name crosses to the server once per session.
std::map<std::string, std::map<std::string, DISPID>>& classMembers() {
  static std::map<std::string, std::map<std::string, DISPID>> members;
  return members;
}
}  // namespace

namespace {
// Members noted as missing, by server class. Only noteLacking adds to it, and invoke does not
// consult it, so callers must ask lacks themselves.
std::set<std::pair<std::string, std::string>>& lacking() {
  static std::set<std::pair<std::string, std::string>> members;
  return members;
}
}  // namespace

// Numbers that a single Object keeps in its own map are not touched.
void forgetMemberIds() {
  classMembers().clear();
  lacking().clear();
}

bool lacks(const std::string& serverClass, const std::string& member) {
  return lacking().count({serverClass, member}) > 0;
}

void noteLacking(const std::string& serverClass, const std::string& member) {
  lacking().insert({serverClass, member});
}

// Takes over the caller's reference without AddRef. The State releases it when the last shared_ptr
// to that State goes.
Object::Object(IDispatch* dispatch, std::string target, std::string serverClass)
    : state_(std::make_shared<State>()) {
  state_->dispatch = dispatch;
  state_->target = std::move(target);
  state_->serverClass = std::move(serverClass);
}

Object::State::~State() {
  if (dispatch) dispatch->Release();
}

// Looks first in the object's own numbers, then in those of its class, and asks the server last.
// With ownOnly the class's numbers are passed over and the answer is kept for this object alone. A
// failed query throws and is not cached, so the next use asks again.
DISPID Object::member(const std::string& name, bool ownOnly) const {
  if (auto it = state_->own.find(name); it != state_->own.end()) return it->second;
  auto& shared = classMembers()[state_->serverClass];
  if (!ownOnly) {
    if (auto it = shared.find(name); it != shared.end()) return it->second;
  }
  std::wstring w = wide(name);
  LPOLESTR names[] = {w.data()};
  DISPID id = DISPID_UNKNOWN;
  ++callCounts().names;
  HRESULT hr;
  {
    Wait wait(Apartment::callBound(state_->serverClass));
    hr = state_->dispatch->GetIDsOfNames(IID_NULL, names, 1, 1033, &id);
  }
  if (FAILED(hr)) fail(name, state_->target, hr);
  (ownOnly ? state_->own : shared)[name] = id;
  return id;
}

Variant Object::invoke(const std::string& name, WORD flags, std::vector<Variant>& args, bool put,
                       DISPID fixed) const {
  if (!*this)
    throw AutomationError(name, "", "Kein Objekt, auf dem das Element aufgerufen werden kann");
  // A fixed number is the same on every object: there is no own number to ask for.
  DISPID id = fixed != DISPID_UNKNOWN ? fixed : member(name, false);
  // True when no second lookup can help: the number is fixed or is already the object's own.
  bool ownTried = fixed != DISPID_UNKNOWN || state_->own.count(name) > 0;
  // Invoke takes the arguments last to first.
  std::vector<VARIANT> reversed;
  reversed.reserve(args.size());
  // These are bitwise copies: args still owns the strings and objects, must outlive the call, and
  // is the only one to clear them. The arguments a, b, c go out as c, b, a.
  for (auto it = args.rbegin(); it != args.rend(); ++it) reversed.push_back(**it);
  // A property put must name its new value with this id. The name refers to the first element of
  // the reversed array, which is why put appends the value after the indices.
  DISPID namedPut = DISPID_PROPERTYPUT;
  DISPPARAMS params{reversed.data(), put ? &namedPut : nullptr, static_cast<UINT>(reversed.size()),
                    put ? 1u : 0u};

  const DWORD bound = Apartment::callBound(state_->serverClass);
  // Taken once before the loop, so the retry bound covers all attempts together, whereas each
  // attempt gets a new Wait with the full call bound.
  const DWORD start = GetTickCount();
  while (true) {
    Variant result;
    EXCEPINFO info{};
    UINT argError = 0;
    ++callCounts().invokes;
    HRESULT hr;
    {
      Wait wait(bound);
      hr = state_->dispatch->Invoke(id, IID_NULL, 1033, flags, &params,
                                    put ? nullptr : result.get(), &info, &argError);
    }
    if (SUCCEEDED(hr)) {
      // Only successful calls enter the record; callCounts above also counts rejected and failed
      // attempts.
      recordCall(state_->serverClass, name, put);
      return result;
    }
    // An object that numbers this member otherwise than its class: asked once for its own.
    if ((hr == DISP_E_MEMBERNOTFOUND || hr == DISP_E_UNKNOWNNAME) && !ownTried) {
      ownTried = true;
      const DISPID own = member(name, true);
      // An equal number would only repeat the error, so the original failure is then reported
      // below. If the object does not know the name either, member has already thrown.
      if (own != id) {
        id = own;
        continue;
      }
    }
    // Where the COM runtime does not consult the message filter itself, this loop does.
    if (rejected(hr)) {
      const long delay = retryDelay(GetTickCount() - start);
      if (delay >= 0) {
        // Waits with the messages of this thread served, as COM's own retry does.
        const DWORD until = GetTickCount() + static_cast<DWORD>(delay);
        // The wait can end early when a message arrives, so the remainder is worked out again. The
        // signed difference survives a wrap of the counter: until 0x10 and now 0xFFFFFFF0 leave 32
        // ms.
        for (DWORD now = GetTickCount(); static_cast<LONG>(until - now) > 0; now = GetTickCount()) {
          MsgWaitForMultipleObjects(0, nullptr, FALSE, until - now, QS_SENDMESSAGE);
        }
        continue;
      }
    }
    // Throws, which ends the loop for rejected calls that used up their time as well.
    fail(name, state_->target, hr, &info);
  }
}

Variant Object::call(const std::string& member, Args args) const {
  // A call by name does not reveal whether the member is a method or a property, so both are
  // offered and the server chooses.
  return invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args.values(), false);
}

void Object::put(const std::string& member, Args indices, Variant value) const {
  auto& values = indices.values();
  values.push_back(std::move(value));
  invoke(member, DISPATCH_PROPERTYPUT, values, true);
}

// The name serves only the record and error messages; the number decides what is called.
Variant Object::callById(DISPID id, const std::string& member) const {
  std::vector<Variant> none;
  return invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, none, false, id);
}

namespace {
// Batches of this many elements: one Next for a workbook's worksheets, and little memory
// for a collection of thousands.
constexpr ULONG kElementsPerNext = 256;
// No collection the tool reads has more; an enumerator that never ends is not followed.
constexpr std::size_t kMostElements = 32767;
}  // namespace

// Either the whole collection or nothing: nullopt means it could not be enumerated, while an empty
// vector is a collection without elements. Elements already gathered are dropped if a later step
// fails.
std::optional<std::vector<Object>> elementsOf(
    const Object& collection, const std::string& elementClass,
    const std::function<std::string(std::size_t)>& targets) {
  if (!collection) return std::nullopt;
  Variant enumerator;
  try {
    enumerator = collection.callById(DISPID_NEWENUM, "_NewEnum");
  } catch (const AutomationError&) {
    return std::nullopt;
  }
  IUnknown* unknown = nullptr;
  // The pointer is borrowed; enumerator keeps the reference and must stay alive until the query
  // below.
  if (enumerator.type() == VT_UNKNOWN) unknown = (*enumerator).punkVal;
  if (enumerator.type() == VT_DISPATCH) unknown = (*enumerator).pdispVal;
  if (!unknown) return std::nullopt;

  const DWORD bound = Apartment::callBound(collection.serverClass());
  IEnumVARIANT* items = nullptr;
  ++callCounts().enumerations;
  HRESULT hr;
  {
    Wait wait(bound);
    hr = unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
  }
  if (FAILED(hr) || !items) return std::nullopt;
  recordCall("IEnumVARIANT", "QueryInterface", false);

  std::vector<Object> out;
  bool complete = false;
  while (!complete) {
    VARIANT batch[kElementsPerNext];
    // Next may fill only part of the batch. The rest must be initialised, since VariantClear later
    // runs over all 256.
    for (VARIANT& v : batch) VariantInit(&v);
    ULONG fetched = 0;
    ++callCounts().enumerations;
    {
      Wait wait(bound);
      hr = items->Next(kElementsPerNext, batch, &fetched);
    }
    if (FAILED(hr)) break;
    recordCall("IEnumVARIANT", "Next", false);
    // S_FALSE: fewer than asked for, the last of them.
    complete = hr != S_OK || fetched < kElementsPerNext;
    // A count larger than the batch is refused before any element is read. For 600 elements the
    // batches hold 256, 256 and 88, and the third completes the loop; exactly 256 need a second,
    // empty batch.
    bool objects = fetched <= kElementsPerNext;
    for (ULONG i = 0; objects && i < fetched; ++i) {
      if (batch[i].vt != VT_DISPATCH || !batch[i].pdispVal) {
        objects = false;
        break;
      }
      // The Object takes over the reference the enumerator handed out.
      out.emplace_back(batch[i].pdispVal, targets(out.size()), elementClass);
      // The reference now belongs to the Object. Left as VT_DISPATCH, it would be released a
      // second time by VariantClear.
      batch[i].vt = VT_EMPTY;
    }
    for (VARIANT& v : batch) VariantClear(&v);
    // Checked after each batch: 127 full batches make 32512 elements and pass, while a full 128th
    // makes 32768 and gives up.
    if (!objects || out.size() > kMostElements) {
      complete = false;
      break;
    }
  }
  items->Release();
  if (!complete) return std::nullopt;
  return out;
}

// ---- results

namespace {

std::string typeName(VARTYPE vt) {
  char text[32];
  std::snprintf(text, sizeof text, "VARIANT-Typ %u", static_cast<unsigned>(vt));
  return text;
}

[[noreturn]] void unexpected(const Variant& v, const std::string& member, const std::string& target,
                             const char* wanted) {
  throw AutomationError(member, target,
                        std::string("Der Automatisierungsserver lieferte ") + typeName(v.type()) +
                            " statt " + wanted);
}

// The one-dimensional array a VARIANT holds, or null.
SAFEARRAY* vector(const Variant& v, VARTYPE element) {
  // The element type must match exactly. The returned array still belongs to v.
  if (v.type() != (VT_ARRAY | element)) return nullptr;
  SAFEARRAY* array = (*v).parray;
  return array && SafeArrayGetDim(array) == 1 ? array : nullptr;
}

// Passes f the start of the data and an index from 0, whatever the lower bound: bounds 1 to 3 give
// 0, 1, 2, and an empty array, whose upper bound lies one below the lower, gives none. f stops the
// loop by returning false, and the array is unlocked afterwards.
template <typename F>
bool eachElement(SAFEARRAY* array, F&& f) {
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return false;
  bool ok = true;
  for (LONG i = 0; ok && i <= upper - lower; ++i) ok = f(data, static_cast<std::size_t>(i));
  SafeArrayUnaccessData(array);
  return ok;
}

bool numberIn(const VARIANT& v, double& out) {
  switch (v.vt) {
    case VT_R8:
      out = v.dblVal;
      return true;
    case VT_R4:
      out = v.fltVal;
      return true;
    case VT_I4:
      out = v.lVal;
      return true;
    case VT_I2:
      out = v.iVal;
      return true;
    default:
      return false;
  }
}

}  // namespace

std::string textOf(const Variant& v, const std::string& member, const std::string& target) {
  // An empty VARIANT is not taken for an empty text; it throws like any other type.
  if (v.type() != VT_BSTR) unexpected(v, member, target, "Text");
  return narrow((*v).bstrVal);
}

// Accepts integer types only; a floating-point value throws instead of being rounded.
long longOf(const Variant& v, const std::string& member, const std::string& target) {
  switch (v.type()) {
    case VT_I4:
      return (*v).lVal;
    case VT_I2:
      return (*v).iVal;
    case VT_UI1:
      return (*v).bVal;
    case VT_UI2:
      return (*v).uiVal;
    case VT_INT:
      return (*v).intVal;
    default:
      unexpected(v, member, target, "einer ganzen Zahl");
  }
}

bool boolOf(const Variant& v, const std::string& member, const std::string& target) {
  if (v.type() != VT_BOOL) unexpected(v, member, target, "einem Wahrheitswert");
  // Compared with VARIANT_FALSE, so a server that sends 1 instead of -1 for true is understood.
  return (*v).boolVal != VARIANT_FALSE;
}

double doubleOf(const Variant& v, const std::string& member, const std::string& target) {
  double d = 0;
  if (!numberIn(*v, d)) unexpected(v, member, target, "einer Zahl");
  return d;
}

std::vector<double> numbersOf(const Variant& v, const std::string& member,
                              const std::string& target) {
  std::vector<double> out;
  if (SAFEARRAY* doubles = vector(v, VT_R8)) {
    eachElement(doubles, [&](void* data, std::size_t i) {
      out.push_back(static_cast<double*>(data)[i]);
      return true;
    });
    return out;
  }
  // Some arrays carry a VARIANT per element. A single element that is not a number rejects the
  // whole array, so no shortened list is returned.
  if (SAFEARRAY* variants = vector(v, VT_VARIANT)) {
    const bool all = eachElement(variants, [&](void* data, std::size_t i) {
      double d = 0;
      if (!numberIn(static_cast<VARIANT*>(data)[i], d)) return false;
      out.push_back(d);
      return true;
    });
    if (all) return out;
  }
  unexpected(v, member, target, "einer Reihe von Zahlen");
}

std::vector<long> longsOf(const Variant& v, const std::string& member, const std::string& target) {
  std::vector<long> out;
  if (SAFEARRAY* longs = vector(v, VT_I4)) {
    eachElement(longs, [&](void* data, std::size_t i) {
      out.push_back(static_cast<LONG*>(data)[i]);
      return true;
    });
    return out;
  }
  if (SAFEARRAY* variants = vector(v, VT_VARIANT)) {
    const bool all = eachElement(variants, [&](void* data, std::size_t i) {
      const VARIANT& e = static_cast<VARIANT*>(data)[i];
      switch (e.vt) {
        case VT_I4:
          out.push_back(e.lVal);
          return true;
        case VT_I2:
          out.push_back(e.iVal);
          return true;
        case VT_UI1:
          out.push_back(e.bVal);
          return true;
        default:
          return false;
      }
    });
    if (all) return out;
  }
  unexpected(v, member, target, "einer Reihe ganzer Zahlen");
}

std::vector<std::string> textsOf(const Variant& v, const std::string& member,
                                 const std::string& target) {
  std::vector<std::string> out;
  if (SAFEARRAY* texts = vector(v, VT_BSTR)) {
    eachElement(texts, [&](void* data, std::size_t i) {
      out.push_back(narrow(static_cast<BSTR*>(data)[i]));
      return true;
    });
    return out;
  }
  if (SAFEARRAY* variants = vector(v, VT_VARIANT)) {
    const bool all = eachElement(variants, [&](void* data, std::size_t i) {
      const VARIANT& e = static_cast<VARIANT*>(data)[i];
      if (e.vt != VT_BSTR) return false;
      out.push_back(narrow(e.bstrVal));
      return true;
    });
    if (all) return out;
  }
  unexpected(v, member, target, "einer Reihe von Texten");
}

// A single text comes back unchanged; the texts "a" and "b" with the separator "; " give "a; b".
// An empty array gives an empty text.
std::string joinedTextOf(const Variant& v, const std::string& member, const std::string& target,
                         const std::string& separator) {
  if (v.type() == VT_BSTR) return narrow((*v).bstrVal);
  if (!(v.type() & VT_ARRAY)) unexpected(v, member, target, "Text oder einer Reihe von Texten");
  std::string joined;
  bool first = true;
  for (const auto& text : textsOf(v, member, target)) {
    if (!first) joined += separator;
    joined += text;
    first = false;
  }
  return joined;
}

// VT_EMPTY, VT_NULL and null pointers mean "no object" and give an empty Object; other types
// throw.
Object objectOf(Variant v, const std::string& member, const std::string& target,
                std::string objectTarget, std::string serverClass) {
  switch (v.type()) {
    case VT_EMPTY:
    case VT_NULL:
      return {};
    case VT_DISPATCH: {
      IDispatch* d = (*v).pdispVal;
      if (!d) return {};
      // v releases its own reference when it goes, so the Object needs another. In the VT_UNKNOWN
      // case below QueryInterface has already added one.
      d->AddRef();
      return Object(d, std::move(objectTarget), std::move(serverClass));
    }
    case VT_UNKNOWN: {
      IUnknown* u = (*v).punkVal;
      if (!u) return {};
      IDispatch* d = nullptr;
      if (FAILED(u->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d))) || !d) break;
      return Object(d, std::move(objectTarget), std::move(serverClass));
    }
    default:
      break;
  }
  unexpected(v, member, target, "einem Objekt");
}

}  // namespace bk::com
