#include "cad/com/com_server.h"

#include <oleauto.h>

#include <utility>

#include "cad/com/com_dispatch.h"
#include "cad/com/com_text.h"
#include "cad/com/com_variant.h"
#include "dxf/ascii_case.h"

namespace vorn::cad::com {
namespace {

using dispatch::DispatchArgument;
using dispatch::DispatchFailure;
using dispatch::DispatchObjectPtr;
using dispatch::DispatchValue;
using dispatch::InvokeKind;

// Our objects in a value become COM objects (served), so that ToVariant can pass them on.
void ExportObjects(DispatchValue& value) {
  if (auto* items = std::get_if<std::vector<DispatchValue>>(&value.value)) {
    for (DispatchValue& item : *items) ExportObjects(item);
    return;
  }
  auto* object = std::get_if<DispatchObjectPtr>(&value.value);
  if (object == nullptr || !*object || dynamic_cast<ComDispatchObject*>(object->get())) return;
  auto* served = new ComServedObject(std::move(*object));
  *object = std::make_shared<ComDispatchObject>(served);
  served->Release();  // the wrapper holds its own reference
}

void ExportedToVariant(DispatchValue value, VARIANT& out) {
  ExportObjects(value);
  ToVariant(value, out);
}

InvokeKind KindOf(WORD flags) {
  if ((flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0) {
    return InvokeKind::kPropertyPut;
  }
  if ((flags & DISPATCH_METHOD) != 0) return InvokeKind::kMethod;
  return InvokeKind::kPropertyGet;
}

// An out argument written back into the caller's slot.
void WriteBack(const DispatchValue& value, VARIANT& slot) {
  if (slot.vt == (VT_BYREF | VT_DISPATCH)) {
    OwnedVariant converted;
    ExportedToVariant(value, *converted.get());
    if ((*converted).vt != VT_DISPATCH && (*converted).vt != VT_EMPTY) {
      throw CadError("an object was expected for an object argument");
    }
    if (*slot.ppdispVal != nullptr) (*slot.ppdispVal)->Release();
    *slot.ppdispVal = (*converted).vt == VT_DISPATCH ? (*converted).pdispVal : nullptr;
    if (*slot.ppdispVal != nullptr) (*slot.ppdispVal)->AddRef();
  } else if (slot.vt == (VT_BYREF | VT_VARIANT)) {
    VariantClear(slot.pvarVal);
    ExportedToVariant(value, *slot.pvarVal);
  } else {
    throw CadError("an out argument of VARIANT type " + std::to_string(slot.vt) +
                   " is not supported");
  }
}

HRESULT Raise(EXCEPINFO* exception, const std::string& text) {
  if (exception != nullptr) {
    *exception = EXCEPINFO{};
    exception->bstrSource = SysAllocString(L"Vorn drawing host");
    std::wstring wide;
    try {
      wide = Utf8ToWide(text);
    } catch (const CadError&) {
      wide = L"the call failed";
    }
    exception->bstrDescription = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    exception->scode = DISP_E_EXCEPTION;
  }
  return DISP_E_EXCEPTION;
}

HKEY RootOf(RegistryScope scope) {
  return scope == RegistryScope::kUser ? HKEY_CURRENT_USER : HKEY_LOCAL_MACHINE;
}

[[noreturn]] void RegistryFailure(const char* what, RegistryScope scope, const std::wstring& path,
                                  LSTATUS status) {
  const char* root = scope == RegistryScope::kUser ? "HKEY_CURRENT_USER" : "HKEY_LOCAL_MACHINE";
  throw CadError(std::string("cannot ") + what + " the registry key " + root + "\\" +
                 WideToUtf8(path) + ": " + SystemMessage(HRESULT_FROM_WIN32(status)));
}

void SetDefaultValue(RegistryScope scope, const std::wstring& path, const std::wstring& value) {
  HKEY key = nullptr;
  LSTATUS status = RegCreateKeyExW(RootOf(scope), path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr,
                                   &key, nullptr);
  if (status != ERROR_SUCCESS) RegistryFailure("write", scope, path, status);
  status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) RegistryFailure("set", scope, path, status);
}

void DeleteTree(RegistryScope scope, const std::wstring& path) {
  const LSTATUS status = RegDeleteTreeW(RootOf(scope), path.c_str());
  if (status != ERROR_SUCCESS && status != ERROR_FILE_NOT_FOUND) {
    RegistryFailure("delete", scope, path, status);
  }
}

std::wstring ClassIdText(const CLSID& classId) {
  wchar_t text[40] = {};
  StringFromGUID2(classId, text, 40);
  return text;
}

const std::wstring kClasses = L"Software\\Classes\\";

void Check(HRESULT hresult, const char* what) {
  if (FAILED(hresult)) {
    throw CadError(std::string(what) + ": " + SystemMessage(hresult) + " (HRESULT " +
                   dispatch::HresultText(hresult) + ")");
  }
}

}  // namespace

ComServedObject::ComServedObject(DispatchObjectPtr object) : object_(std::move(object)) {}

HRESULT ComServedObject::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
    *out = static_cast<IDispatch*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG ComServedObject::AddRef() { return ++references_; }

ULONG ComServedObject::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT ComServedObject::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT ComServedObject::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return DISP_E_BADINDEX;
}

HRESULT ComServedObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  std::string name;
  try {
    name = UpperAscii(WideToUtf8(names[0]));
  } catch (const std::exception&) {
    return DISP_E_UNKNOWNNAME;
  }
  // AutoCAD's objects refuse a name they do not have here, before any call.
  if (!object_->HasMember(name)) {
    ids[0] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  DISPID id = 0;
  for (std::size_t i = 0; i < names_.size() && id == 0; ++i) {
    if (names_[i] == name) id = static_cast<DISPID>(i + 1);
  }
  if (id == 0) {
    names_.push_back(name);
    id = static_cast<DISPID>(names_.size());
  }
  ids[0] = id;
  // The members take no named arguments.
  for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
}

HRESULT ComServedObject::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                                VARIANT* result, EXCEPINFO* exception, UINT* argumentError) {
  if (argumentError != nullptr) *argumentError = 0;
  if (id < 1 || static_cast<std::size_t>(id) > names_.size()) return DISP_E_MEMBERNOTFOUND;
  if (params == nullptr) return E_INVALIDARG;
  try {
    return InvokeMember(names_[static_cast<std::size_t>(id) - 1], flags, *params, result);
  } catch (const DispatchFailure& failure) {
    if (failure.hresult() == dispatch::kDispUnknownName) return DISP_E_MEMBERNOTFOUND;
    return Raise(exception, failure.text());
  } catch (const std::exception& failure) {
    return Raise(exception, failure.what());
  } catch (...) {
    return E_UNEXPECTED;
  }
}

HRESULT ComServedObject::InvokeMember(const std::string& member, WORD flags, DISPPARAMS& params,
                                      VARIANT* result) {
  // Invoke passes the arguments last first.
  const UINT n = params.cArgs;
  std::vector<DispatchArgument> args(n);
  for (UINT i = 0; i < n; ++i) {
    const VARIANT& passed = params.rgvarg[n - 1 - i];
    args[i].byRef = (passed.vt & VT_BYREF) != 0;
    args[i].value = FromVariant(passed);
  }
  DispatchValue answer = object_->Invoke(KindOf(flags), member, args);
  for (UINT i = 0; i < n; ++i) {
    if (args[i].byRef) WriteBack(args[i].value, params.rgvarg[n - 1 - i]);
  }
  if (result != nullptr) {
    VariantInit(result);
    ExportedToVariant(std::move(answer), *result);
  }
  return S_OK;
}

SingleObjectFactory::SingleObjectFactory(IUnknown* object) : object_(object) { object_->AddRef(); }

SingleObjectFactory::~SingleObjectFactory() { object_->Release(); }

HRESULT SingleObjectFactory::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IClassFactory)) {
    *out = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

ULONG SingleObjectFactory::AddRef() { return ++references_; }

ULONG SingleObjectFactory::Release() {
  const ULONG left = --references_;
  if (left == 0) delete this;
  return left;
}

HRESULT SingleObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  return object_->QueryInterface(iid, out);
}

HRESULT SingleObjectFactory::LockServer(BOOL) { return S_OK; }

PublishedObject::PublishedObject(const CLSID& classId, IDispatch* object) {
  auto* factory = new SingleObjectFactory(object);
  const HRESULT registered = CoRegisterClassObject(classId, factory, CLSCTX_LOCAL_SERVER,
                                                   REGCLS_MULTIPLEUSE, &classCookie_);
  factory->Release();  // COM holds its own reference while registered
  Check(registered, "CoRegisterClassObject");
  // The running object table lives in the system's COM service, which may still be starting
  // when the first program of a session (or of a fresh Wine prefix) asks for it.
  HRESULT running = E_FAIL;
  for (int attempt = 0; attempt < 100; ++attempt) {
    running = RegisterActiveObject(object, classId, ACTIVEOBJECT_STRONG, &runningCookie_);
    if (running != HRESULT_FROM_WIN32(RPC_S_SERVER_UNAVAILABLE)) break;
    Sleep(100);
  }
  if (FAILED(running)) {
    CoRevokeClassObject(classCookie_);
    Check(running, "RegisterActiveObject");
  }
}

PublishedObject::~PublishedObject() {
  RevokeActiveObject(runningCookie_, nullptr);
  CoRevokeClassObject(classCookie_);
}

void RegisterLocalServer(RegistryScope scope, const CLSID& classId, const std::string& progId,
                         const std::string& description, const std::filesystem::path& program) {
  const std::wstring id = ClassIdText(classId);
  const std::wstring name = Utf8ToWide(progId);
  const std::wstring text = Utf8ToWide(description);
  SetDefaultValue(scope, kClasses + name, text);
  SetDefaultValue(scope, kClasses + name + L"\\CLSID", id);
  const std::wstring classKey = kClasses + L"CLSID\\" + id;
  SetDefaultValue(scope, classKey, text);
  SetDefaultValue(scope, classKey + L"\\ProgID", name);
  SetDefaultValue(scope, classKey + L"\\LocalServer32", L"\"" + program.wstring() + L"\"");
}

void UnregisterLocalServer(RegistryScope scope, const CLSID& classId, const std::string& progId) {
  DeleteTree(scope, kClasses + Utf8ToWide(progId));
  DeleteTree(scope, kClasses + L"CLSID\\" + ClassIdText(classId));
}

}  // namespace vorn::cad::com
