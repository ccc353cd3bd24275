#pragma once

// What the two test servers share: IDispatch by hand over a table of member names, the log
// of every member called, the class factory, the busy mode and the server's message loop.

#include <windows.h>
// After windows.h, which it needs.
#include <oleauto.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "com/dispatch.h"

namespace bk::testserver {

using com::Variant;

// One call as the server receives it: arguments in call order.
class Call {
 public:
  Call(std::string member, WORD flags, DISPPARAMS* params);

  const std::string& member() const { return member_; }
  bool isPut() const { return put_ != nullptr; }
  std::size_t count() const { return args_.size(); }

  std::string text(std::size_t i) const;
  long integer(std::size_t i) const;
  double number(std::size_t i) const;
  bool boolean(std::size_t i) const;
  // A VT_BYREF long the caller gets back.
  long& outLong(std::size_t i) const;
  // A VT_BYREF VARIANT the caller gets back; what it held is cleared.
  VARIANT& outVariant(std::size_t i) const;
  // The value of a property put.
  VARIANT& value() const { return *put_; }
  const VARIANT& arg(std::size_t i) const { return *args_.at(i); }
  bool valueBoolean() const;
  std::string valueText() const;
  // Whether argument i was left out (VT_ERROR DISP_E_PARAMNOTFOUND) or not given at all.
  bool omitted(std::size_t i) const;
  // Arguments past the first `used` that are given and not omitted.
  void expectAtMost(std::size_t used) const;

 private:
  VARIANT converted(std::size_t i, VARTYPE type) const;
  std::string member_;
  std::vector<VARIANT*> args_;
  VARIANT* put_ = nullptr;
};

// An argument of the wrong type or number; Invoke answers DISP_E_TYPEMISMATCH or
// DISP_E_BADPARAMCOUNT.
struct BadArgument {
  HRESULT hr;
  UINT position;
};

// An exception as a server reports it in EXCEPINFO: its own error number (wCode) or an
// HRESULT (scode), with or without a description.
struct ComException {
  unsigned short wCode = 0;
  HRESULT scode = 0;
  std::string description;
};

// A call refused with an HRESULT of its own (DISP_E_BADINDEX ...).
struct Refusal {
  HRESULT hr;
};

// Appends "<class>.<member>" for every call to the log file named by setLog.
void setLog(const std::string& path);
void logCall(const std::string& line);

// The first `count` Invoke calls a server receives are rejected as by a busy server.
void setBusy(long count);
// Every call is rejected until `milliseconds` have passed since the first one arrived.
void setBusyFor(long milliseconds);
// Every GetIDsOfNames and Invoke takes this long before it answers, as across a slow machine.
void setLatency(long milliseconds);
// Waits that long, for the calls of other interfaces than IDispatch.
void delay();

// A modal dialog nobody answers: the call that opened it does not return and every other
// call is rejected as by a busy server, until the process is ended (WM_QUIT).
[[noreturn]] void dialog(const std::string& text);
// What the process does before it ends in a dialog (as Windows would clean up after it).
void setBeforeExit(std::function<void()> f);

// The member a collection hands out its enumerator by: GetIDsOfNames and Invoke know it as
// DISPID_NEWENUM, as every automation collection does.
inline const std::string kNewEnum = "_NewEnum";

// An automation object: GetIDsOfNames over its name table, Invoke by member name.
class Automation : public IDispatch {
 public:
  Automation(std::string className, std::vector<std::string> members);
  virtual ~Automation() = default;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs_; }
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* exception, UINT* argError) override;

  ULONG refs() const { return refs_.load(); }

 protected:
  // Throws bk::AutomationError for a failure the server reports, BadArgument for arguments
  // it cannot take.
  virtual Variant invoke(const Call& call) = 0;
  // Other interfaces the object answers QueryInterface for.
  virtual void* queryOther(REFIID) { return nullptr; }

 private:
  std::string className_;
  std::vector<std::string> members_;
  std::atomic<ULONG> refs_{1};
};

// Results.
Variant textValue(const std::string& text);
Variant longValue(long value);
Variant boolValue(bool value);
Variant doubleValue(double value);
Variant doublesValue(const std::vector<double>& values);
Variant textsValue(const std::vector<std::string>& values);
Variant longsValue(const std::vector<long>& values);
// Takes over one reference of the object; none: VT_DISPATCH null.
Variant objectValue(Automation* object);
// Takes over one reference of an object that is no automation object (an enumerator).
Variant unknownValue(IUnknown* object);

// Hands out instances through CreateInstance.
class Factory final : public IClassFactory {
 public:
  explicit Factory(std::function<Automation*()> make) : make_(std::move(make)) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 private:
  std::function<Automation*()> make_;
};

// The command line as the server got it, "-Embedding" from COM dropped: "--name value" pairs.
std::string option(const std::string& name, const std::string& fallback = {});

// Registers an out-of-process class in the registry (HKEY_CLASSES_ROOT): each ProgID names
// the class, whose LocalServer32 is this program with `arguments`.
void registerClass(const CLSID& clsid, const std::vector<std::string>& progIds,
                   const std::string& arguments);
// Sets the default value of a key under HKEY_CLASSES_ROOT.
void setClassesValue(const std::string& key, const std::string& value);

// Registers the message filter of the busy mode, then runs the message loop until WM_QUIT;
// `thread` sees the messages posted to the thread itself.
void serve(const std::function<void(const MSG&)>& thread = {});

}  // namespace bk::testserver
