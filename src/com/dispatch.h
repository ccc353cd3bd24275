#pragma once

// Late binding: an automation object's members called by name through IDispatch, with the
// VARIANT, BSTR and SAFEARRAY conversions and the one error type for every failure.

#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/platform/error.h"

namespace bk::com {

std::wstring wide(const std::string& utf8);
std::string narrow(const wchar_t* text, std::size_t length);
std::string narrow(BSTR text);

// An owned VARIANT.
class Variant {
 public:
  Variant() { VariantInit(&v_); }
  ~Variant() { VariantClear(&v_); }
  Variant(Variant&& other) noexcept : v_(other.v_) { other.v_.vt = VT_EMPTY; }
  Variant& operator=(Variant&& other) noexcept {
    if (this != &other) {
      VariantClear(&v_);
      v_ = other.v_;
      other.v_.vt = VT_EMPTY;
    }
    return *this;
  }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;

  static Variant text(const std::string& utf8);
  static Variant i2(std::int16_t value);
  static Variant i4(long value);
  static Variant r8(double value);
  static Variant boolean(bool value);
  // An optional argument left out: VT_ERROR with DISP_E_PARAMNOTFOUND.
  static Variant omitted();
  // A long the server writes into (VT_BYREF | VT_I4); `target` must outlive the call.
  static Variant outLong(long* target);
  // A VARIANT the server fills (VT_BYREF | VT_VARIANT); `target` must outlive the call.
  static Variant outVariant(VARIANT* target);

  VARIANT* get() { return &v_; }
  const VARIANT& operator*() const { return v_; }
  VARTYPE type() const { return v_.vt; }

 private:
  VARIANT v_;
};

// Arguments in call order.
class Args {
 public:
  Args() = default;
  Args&& text(const std::string& value) && { return std::move(*this).add(Variant::text(value)); }
  Args&& i2(std::int16_t value) && { return std::move(*this).add(Variant::i2(value)); }
  Args&& i4(long value) && { return std::move(*this).add(Variant::i4(value)); }
  Args&& r8(double value) && { return std::move(*this).add(Variant::r8(value)); }
  Args&& boolean(bool value) && { return std::move(*this).add(Variant::boolean(value)); }
  Args&& omitted(int count = 1) && {
    for (int i = 0; i < count; ++i) values_.push_back(Variant::omitted());
    return std::move(*this);
  }
  Args&& add(Variant value) && {
    values_.push_back(std::move(value));
    return std::move(*this);
  }
  std::vector<Variant>& values() { return values_; }

 private:
  std::vector<Variant> values_;
};

// Calls that crossed to the server: GetIDsOfNames and Invoke, counted for the whole process.
struct CallCounts {
  long names = 0;
  long invokes = 0;
  // A collection's enumerator asked for its interface, and each batch fetched from it: they
  // cross to the server as a member call does.
  long enumerations = 0;
  // Workbook binds through a file moniker; each asks the running object table besides.
  long binds = 0;
  long total() const { return names + invokes + enumerations; }
};
CallCounts& callCounts();

// Which interface member of the tool is running: every COM call made meanwhile is recorded
// under it (RAII, innermost wins).
class InterfaceMember {
 public:
  explicit InterfaceMember(const char* name);
  ~InterfaceMember();
  InterfaceMember(const InterfaceMember&) = delete;
  InterfaceMember& operator=(const InterfaceMember&) = delete;

 private:
  const char* previous_;
};

#define BK_INTERFACE_MEMBER(name) ::bk::com::InterfaceMember interfaceMember_(name)

// The calls that succeeded, each as the interface member that made it and the server
// member called ("Range.Value2", "ModelDoc2.CustomInfo =" for a put), with how often.
using CallRecord = std::map<std::pair<std::string, std::string>, long>;
const CallRecord& callRecord();

// Member numbers found through GetIDsOfNames, shared by every object of one server class.
// Also forgets what a server class was found to lack.
void forgetMemberIds();
// A member an optional path needs and the server class turned out not to have (an older
// version): that path is then not tried again.
bool lacks(const std::string& serverClass, const std::string& member);
void noteLacking(const std::string& serverClass, const std::string& member);

// A failed COM call: the one error, with the HRESULT for the adapter's own checks.
class ComFailure : public AutomationError {
 public:
  ComFailure(std::string member, std::string target, std::string reason, HRESULT code)
      : AutomationError(std::move(member), std::move(target), std::move(reason)), code_(code) {}
  HRESULT code() const { return code_; }

 private:
  HRESULT code_;
};

// An IDispatch reference, the server class it belongs to ("Excel.Range", "SldWorks.ModelDoc2":
// member numbers are looked up once per class and member name) and what it stands for in
// messages ("SolidWorks", a document's name, a workbook's path). Copies share the reference.
class Object {
 public:
  Object() = default;
  // Takes over one reference.
  Object(IDispatch* dispatch, std::string target, std::string serverClass);

  explicit operator bool() const { return state_ && state_->dispatch; }
  const std::string& target() const { return state_->target; }
  const std::string& serverClass() const { return state_->serverClass; }
  IDispatch* dispatch() const { return state_ ? state_->dispatch : nullptr; }

  // A method call or a property read (as Basic's late binding does both).
  Variant call(const std::string& member, Args args = {}) const;
  // A property assignment: DISPATCH_PROPERTYPUT, the value as the named argument
  // DISPID_PROPERTYPUT after the indices.
  void put(const std::string& member, Args indices, Variant value) const;
  // A member by the number every server gives it (DISPID_NEWENUM), read without asking for
  // it by name; `member` names it in messages and in the call record.
  Variant callById(DISPID id, const std::string& member) const;

 private:
  struct State {
    IDispatch* dispatch = nullptr;
    std::string target;
    std::string serverClass;
    // Numbers this object answered differently from its class, if any.
    std::map<std::string, DISPID> own;
    ~State();
  };
  DISPID member(const std::string& name, bool ownOnly) const;
  Variant invoke(const std::string& name, WORD flags, std::vector<Variant>& args, bool put,
                 DISPID fixed = DISPID_UNKNOWN) const;

  std::shared_ptr<State> state_;
};

// The result of `member` on `target` as the type the caller needs; any other VARIANT type is
// the one error, with the member's name.
std::string textOf(const Variant& v, const std::string& member, const std::string& target);
long longOf(const Variant& v, const std::string& member, const std::string& target);
bool boolOf(const Variant& v, const std::string& member, const std::string& target);
double doubleOf(const Variant& v, const std::string& member, const std::string& target);
std::vector<double> numbersOf(const Variant& v, const std::string& member,
                              const std::string& target);
std::vector<std::string> textsOf(const Variant& v, const std::string& member,
                                 const std::string& target);
// Whole numbers of an array (VT_I4, or VARIANTs holding whole numbers).
std::vector<long> longsOf(const Variant& v, const std::string& member, const std::string& target);
// The texts of an array joined by `separator`, or the one text a VARIANT holds.
std::string joinedTextOf(const Variant& v, const std::string& member, const std::string& target,
                         const std::string& separator);
// An object, or none (VT_EMPTY, VT_NULL, a null VT_DISPATCH); `objectTarget` names it.
Object objectOf(Variant v, const std::string& member, const std::string& target,
                std::string objectTarget, std::string serverClass);

// The elements of a collection in its own order, through its enumerator: _NewEnum, its
// IEnumVARIANT, then Next for up to 256 at a time, instead of one call per element. None if
// any step fails or an element is no object: the caller asks element by element then, and so
// fails where and as it always did. Element i (from 0) is named `targets(i)`.
std::optional<std::vector<Object>> elementsOf(
    const Object& collection, const std::string& elementClass,
    const std::function<std::string(std::size_t)>& targets);

// A failed COM call as the one error (ComFailure): the HRESULT, or the server's exception.
[[noreturn]] void fail(const std::string& member, const std::string& target, HRESULT hr,
                       EXCEPINFO* info = nullptr);
// A German reason for an HRESULT, with its code.
std::string reasonOf(HRESULT hr);
// A German reason for a server's exception (EXCEPINFO): its own description if it gives
// one, else its error number (wCode) or its code (scode).
std::string exceptionReason(const EXCEPINFO& info);

// The running instance of the server registered under progId, else a new one (what Basic's
// CreateObject does for a single-instance server). Throws the one error ("CreateObject").
IDispatch* connect(const std::string& progId);
// Always a new instance of the server.
IDispatch* start(const std::string& progId);

// COM for this thread: a single-threaded apartment with a message filter that retries calls
// a busy server rejects, after a delay and for a bounded time, and cancels a call that a
// server does not answer within its bound (a dialog nobody sees, a hung server).
class Apartment {
 public:
  explicit Apartment(DWORD retryMilliseconds = 10000);
  ~Apartment();
  Apartment(const Apartment&) = delete;
  Apartment& operator=(const Apartment&) = delete;

  // How long a rejected call is retried, for this process.
  static DWORD retryBound();
  static void setRetryBound(DWORD milliseconds);
  // How long one call may wait for its answer: SolidWorks may rebuild a large assembly for
  // minutes; the spreadsheet application answers at once unless a dialog holds it.
  static DWORD callBound(const std::string& serverClass);
  static void setCallBound(const std::string& server, DWORD milliseconds);
  // How often the message filter has cancelled a call over its bound, and after how long the
  // last one had waited: COM fails a cancelled call at once where it honours the answer.
  static unsigned long cancelledCalls();
  static DWORD lastCancelAfter();

 private:
  bool initialized_ = false;
  IMessageFilter* previous_ = nullptr;
  IMessageFilter* filter_ = nullptr;
  HANDLE watchdog_ = nullptr;
};

// The delay before the next try of a call rejected `elapsed` milliseconds after its first
// try; -1: give up. The message filter and the call loop share it.
long retryDelay(DWORD elapsed);
// The least delay between two tries: COM takes an answer below 100 as "retry at once".
inline constexpr long kRetryDelayMs = 100;

// The message filter the apartment registers, for its tests (one reference).
IMessageFilter* newMessageFilter();

}  // namespace bk::com
