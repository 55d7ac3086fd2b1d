// The serving side of COM automation: automation objects of ours (dispatch_value.h) behind
// IDispatch for other processes, the class factory and running-object entry of a local server,
// and its per-user registration.
#pragma once

#include <oaidl.h>
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "cad/dispatch/dispatch_value.h"

namespace vorn::cad::com {

// IDispatch over an automation object. Names get their DISPIDs as clients ask for them; a
// name the object does not have is refused there with DISP_E_UNKNOWNNAME, as AutoCAD's objects
// do (one it cannot tell fails in Invoke with DISP_E_MEMBERNOTFOUND), a failed call with
// DISP_E_EXCEPTION and the object's text as the exception's description. Objects in results
// and out arguments are served the same way. Created with one reference.
class ComServedObject final : public IDispatch {
 public:
  explicit ComServedObject(dispatch::DispatchObjectPtr object);
  ComServedObject(const ComServedObject&) = delete;
  ComServedObject& operator=(const ComServedObject&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale,
                                          DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID iid, LCID locale, WORD flags,
                                   DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argumentError) override;

 private:
  ~ComServedObject() = default;
  HRESULT InvokeMember(const std::string& member, WORD flags, DISPPARAMS& params, VARIANT* result);

  std::atomic<ULONG> references_{1};
  dispatch::DispatchObjectPtr object_;
  std::vector<std::string> names_;  // DISPID n is names_[n - 1]
};

// The class factory of a local server whose every instance is its one running application.
class SingleObjectFactory final : public IClassFactory {
 public:
  // Takes a reference of its own on `object`.
  explicit SingleObjectFactory(IUnknown* object);
  SingleObjectFactory(const SingleObjectFactory&) = delete;
  SingleObjectFactory& operator=(const SingleObjectFactory&) = delete;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

 private:
  ~SingleObjectFactory();
  std::atomic<ULONG> references_{1};
  IUnknown* object_;
};

// An object published for the life of this value: its class object for activation and the
// running-object-table entry that GetActiveObject finds. Throws CadError when either fails.
class PublishedObject {
 public:
  PublishedObject(const CLSID& classId, IDispatch* object);
  ~PublishedObject();
  PublishedObject(const PublishedObject&) = delete;
  PublishedObject& operator=(const PublishedObject&) = delete;

 private:
  DWORD classCookie_ = 0;
  DWORD runningCookie_ = 0;
};

// The ProgID and CLSID keys of a LocalServer32 server under Software\Classes of the current
// user (no administrator rights needed) or of the machine. Throw CadError naming the key that
// could not be written.
enum class RegistryScope { kUser, kMachine };
void RegisterLocalServer(RegistryScope scope, const CLSID& classId, const std::string& progId,
                         const std::string& description, const std::filesystem::path& program);
// Removes them; keys that are not there are no error.
void UnregisterLocalServer(RegistryScope scope, const CLSID& classId, const std::string& progId);

}  // namespace vorn::cad::com
