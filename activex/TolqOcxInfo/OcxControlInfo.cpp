/*
 * Creates an installed COM control and answers questions about its type information. Both load
 * calls drop the previous control and end in Load, which keeps either the control's IDispatch or,
 * failing that, its IUnknown; the later lookups take their path from which of the two is set. The
 * type library is fetched on first need, and CollectTypeInfo has to run after a load before the
 * default and event interfaces can be asked for. Attributes, interface list and type info handed
 * out stay owned by the object, and a later query of the same kind or a new load replaces them.
 */
#include "OcxControlInfo.h"

#include <ocidl.h>
#include <oleauto.h>

#include <cstring>

#include "base/GuardedCall.h"

namespace tolq::ax {
namespace {

// CreateInstance for IUnknown; false when the control raised an access violation.
bool CreateGuarded(IClassFactory* factory, IUnknown** out, HRESULT* result) {
  // When the call faults, *result is never assigned, so the caller must test the return value
  // before reading it.
  return CallGuarded([&] { *result = factory->CreateInstance(nullptr, IID_IUnknown, reinterpret_cast<void**>(out)); });
}

}  // namespace

HRESULT STDMETHODCALLTYPE OcxControlInfo::QueryInterface(REFIID iid, void** out) {
  // IOcxControlInfo is a base of the interface this class implements and is answered here; other
  // ids go to ComObject.
  if (out && IsEqualIID(iid, IID_IOcxControlInfo)) {
    *out = static_cast<IOcxControlInfo*>(this);
    AddRef();
    return S_OK;
  }
  return ComObject::QueryInterface(iid, out);
}

OcxControlInfo::~OcxControlInfo() {
  ReleaseAttributes();
  Unload();
}

// A TYPEATTR must go back to the very ITypeInfo that supplied it, which is why that owner is held
// alongside. Repeated calls do no harm.
void OcxControlInfo::ReleaseAttributes() {
  if (attributes_ && attributeOwner_)
    attributeOwner_->ReleaseTypeAttr(attributes_);
  attributes_ = nullptr;
  attributeOwner_.reset();
}

// What came from the type library is released before the control, and the class factory goes last.
// list_ is reset because it points into records_.
void OcxControlInfo::Unload() {
  ReleaseAttributes();
  handedOut_.reset();
  interfaces_ = {};
  records_.clear();
  list_ = {};
  library_.reset();
  dispatch_.reset();
  unknown_.reset();
  factory_.reset();
}

HRESULT OcxControlInfo::Load(REFCLSID clsid, HRESULT* dispatchResult) {
  Unload();
  *dispatchResult = E_FAIL;
  clsid_ = clsid;
  // A class that answers success without a factory or an object has made nothing.
  HRESULT hr = CoGetClassObject(clsid, CLSCTX_SERVER, nullptr, IID_IClassFactory, factory_.put_void());
  if (FAILED(hr))
    return hr;
  if (!factory_)
    return E_NOINTERFACE;
  IUnknown* unknown = nullptr;
  // An access violation in the control ends as S_FALSE, with *dispatchResult still E_FAIL.
  if (!CreateGuarded(factory_.get(), &unknown, &hr))
    return S_FALSE;
  if (FAILED(hr))
    return hr;
  if (!unknown)
    return E_NOINTERFACE;
  unknown_ = ComPtr<IUnknown>::Adopt(unknown);
  *dispatchResult = unknown_->QueryInterface(IID_IDispatch, dispatch_.put_void());
  if (SUCCEEDED(*dispatchResult) && !dispatch_)
    *dispatchResult = E_NOINTERFACE;
  // Only one of dispatch_ and unknown_ stays set. S_OK follows even without IDispatch; the caller
  // learns of that from *dispatchResult.
  if (SUCCEEDED(*dispatchResult))
    unknown_.reset();
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OcxControlInfo::LoadByClsid(DWORD w0, DWORD w1, DWORD w2, DWORD w3) {
  const DWORD words[4] = {w0, w1, w2, w3};
  CLSID clsid;
  static_assert(sizeof clsid == sizeof words);
  // The words are the CLSID's memory image. On little-endian Windows a w1 of 0x11D04321 gives
  // Data2 = 0x4321 and Data3 = 0x11D0.
  std::memcpy(&clsid, words, sizeof clsid);
  HRESULT dispatch;
  return Load(clsid, &dispatch);
}

HRESULT STDMETHODCALLTYPE OcxControlInfo::LoadByProgId(const char* progId) {
  if (!progId)
    return E_POINTER;
  // Cuts the name to 255 characters plus terminator, so its wide form fits the 256 elements below.
  lstrcpynA(progId_, progId, sizeof progId_);
  wchar_t wide[256] = {};
  MultiByteToWideChar(CP_ACP, 0, progId_, -1, wide, 256);
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(wide, &clsid);
  if (FAILED(hr))
    return hr;
  HRESULT dispatch;
  hr = Load(clsid, &dispatch);
  // Unlike LoadByClsid, this reports a control without IDispatch as a failure; S_FALSE and load
  // errors pass through unchanged.
  return hr == S_OK ? dispatch : hr;
}

ITypeLib* OcxControlInfo::Library() {
  // Only a library that was found is remembered; after a failure the next call tries again.
  if (library_)
    return library_.get();
  if (dispatch_) {
    ComPtr<ITypeInfo> info;
    UINT index = 0;
    if (SUCCEEDED(dispatch_->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put())) && info)
      info->GetContainingTypeLib(library_.put(), &index);
  } else if (unknown_) {
    unknown_->QueryInterface(IID_ITypeLib, library_.put_void());
  }
  return library_.get();
}

HRESULT STDMETHODCALLTYPE OcxControlInfo::CollectTypeInfo() {
  interfaces_ = CollectControlInterfaces(Library(), clsid_);
  return S_OK;
}

ComPtr<ITypeInfo> OcxControlInfo::TypeInfoAt(int index) {
  ComPtr<ITypeInfo> info;
  if (index < 0)
    return info;
  // A control with class information answers it for every index.
  ComPtr<IProvideClassInfo> classInfo;
  IUnknown* control = dispatch_ ? static_cast<IUnknown*>(dispatch_.get()) : unknown_.get();
  if (control && SUCCEEDED(control->QueryInterface(IID_IProvideClassInfo, classInfo.put_void())) && classInfo) {
    // The answer stands even if it is empty: there is no fallback to the library once the control
    // offers IProvideClassInfo.
    classInfo->GetClassInfo(info.put());
    return info;
  }
  if (ITypeLib* library = Library()) {
    if (static_cast<UINT>(index) < library->GetTypeInfoCount())
      library->GetTypeInfo(static_cast<UINT>(index), info.put());
  } else if (dispatch_ && index == 0) {
    // Without a library, the dispatch interface's own description is all there is, as index 0.
    dispatch_->GetTypeInfo(0, LOCALE_SYSTEM_DEFAULT, info.put());
  }
  return info;
}

int STDMETHODCALLTYPE OcxControlInfo::GetTypeAttributes(int index, TYPEATTR** out) {
  if (out)
    *out = nullptr;
  // The attributes from the previous call become invalid here, even if this call fails.
  ReleaseAttributes();
  ComPtr<ITypeInfo> info = TypeInfoAt(index);
  if (!info || FAILED(info->GetTypeAttr(&attributes_)) || !attributes_) {
    attributes_ = nullptr;
    return 0;
  }
  attributeOwner_ = info;
  if (out)
    *out = attributes_;
  return 1;
}

int STDMETHODCALLTYPE OcxControlInfo::GetFunctionCount(ITypeInfo* info, USHORT* count) {
  if (count)
    *count = 0;
  USHORT functions = 0;
  if (info && CountMembers(info, &functions, nullptr) && count)
    *count = functions;
  // Returns 1 in every case; a count of 0 also stands for a null or unreadable type info.
  return 1;
}

int STDMETHODCALLTYPE OcxControlInfo::GetVariableCount(ITypeInfo* info, USHORT* count) {
  if (count)
    *count = 0;
  USHORT variables = 0;
  if (info && CountMembers(info, nullptr, &variables) && count)
    *count = variables;
  return 1;
}

int STDMETHODCALLTYPE OcxControlInfo::GetFunctionCountAt(int index, USHORT* count) {
  if (count)
    *count = 0;
  // Goes through GetTypeAttributes and so replaces the attributes handed out before.
  TYPEATTR* attributes = nullptr;
  if (GetTypeAttributes(index, &attributes) && count)
    *count = attributes->cFuncs;
  return 1;
}

int STDMETHODCALLTYPE OcxControlInfo::GetVariableCountAt(int index, USHORT* count) {
  if (count)
    *count = 0;
  TYPEATTR* attributes = nullptr;
  if (GetTypeAttributes(index, &attributes) && count)
    *count = attributes->cVars;
  return 1;
}

int STDMETHODCALLTYPE OcxControlInfo::DescribeFunction(ITypeInfo* info, int index, OcxMemberDesc* out) {
  // A negative index is refused before the cast, which would turn -1 into 4294967295.
  return index >= 0 && tolq::ax::DescribeFunction(info, static_cast<UINT>(index), out, ParamMemory::kTaskAllocator);
}

int STDMETHODCALLTYPE OcxControlInfo::DescribeFunctionText(ITypeInfo* info, int index, OcxMemberDesc* out) {
  // Differs from DescribeFunction only in the allocator of the parameter memory, so the caller
  // must free it to match.
  return index >= 0 && tolq::ax::DescribeFunction(info, static_cast<UINT>(index), out, ParamMemory::kCHeap);
}

int STDMETHODCALLTYPE OcxControlInfo::DescribeVariable(ITypeInfo* info, int index, OcxPropertyDesc* out) {
  return index >= 0 && tolq::ax::DescribeVariable(info, static_cast<UINT>(index), out);
}

const OcxInterfaceList* STDMETHODCALLTYPE OcxControlInfo::ListInterfaces() {
  records_ = ListDispInterfaces(Library());
  list_.count = static_cast<int>(records_.size());
  // Points into records_, so the list holds until the next call or load.
  list_.records = records_.empty() ? nullptr : records_.data();
  return &list_;
}

ITypeInfo* STDMETHODCALLTYPE OcxControlInfo::GetTypeInfoAt(int index) {
  // The caller gets no reference of its own and must AddRef to keep the type info beyond the next
  // call.
  handedOut_ = TypeInfoAt(index);
  return handedOut_.get();
}

void STDMETHODCALLTYPE OcxControlInfo::DeleteThis(unsigned flags) {
  // Bit 0 asks for the memory to be freed; the reference count is not consulted.
  if (flags & 1)
    delete this;
}

}  // namespace tolq::ax
