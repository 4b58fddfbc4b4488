/*
 * Answers queries about a registered type library through two COM services that share the same
 * pattern: a load by class id fills types_, and later calls turn integer handles into ITypeInfo
 * pointers through it. Counting and describing functions is the same for both and sits in two
 * helpers. The control service also needs CollectTypeInfo after the load before it can name its
 * default and event interfaces. The other service builds its list of dispinterfaces on request and
 * keeps the memory itself.
 */
#include "TypeInfoServices.h"

namespace tolq::typeinfo {
namespace {

// What both services answer for the members of an interface they handed out.
HRESULT CountFunctions(const RegisteredTypes& types, int handle, USHORT* count) {
  if (!count)
    return E_POINTER;
  *count = 0;
  ITypeInfo* info = types.InfoOf(handle);
  if (!info)
    return E_INVALIDARG;
  return ax::CountMembers(info, count, nullptr) ? S_OK : E_FAIL;
}

// The negative index is refused before the cast, since -1 would turn into 4294967295 as a UINT.
// The upper bound is left to ax::DescribeFunction, whose failure becomes E_FAIL.
HRESULT DescribeFunctionOf(const RegisteredTypes& types, int handle, int index, OcxMemberDesc* out) {
  if (!out)
    return E_POINTER;
  ITypeInfo* info = types.InfoOf(handle);
  if (!info || index < 0)
    return E_INVALIDARG;
  return ax::DescribeFunction(info, static_cast<UINT>(index), out, ax::ParamMemory::kTaskAllocator) ? S_OK : E_FAIL;
}

}  // namespace

HRESULT STDMETHODCALLTYPE OcxTypeInfo::LoadByClsid(CLSID clsid) {
  // Dropped before the load, so interfaces of the previous library are gone even when the new load
  // fails.
  interfaces_ = {};
  return types_.Load(clsid);
}

HRESULT STDMETHODCALLTYPE OcxTypeInfo::CollectTypeInfo() {
  if (!types_.Library())
    return E_UNEXPECTED;
  interfaces_ = ax::CollectControlInterfaces(types_.Library(), types_.Clsid());
  return S_OK;
}

HRESULT STDMETHODCALLTYPE OcxTypeInfo::GetFunctionCount(int handle, USHORT* count) {
  return CountFunctions(types_, handle, count);
}

HRESULT STDMETHODCALLTYPE OcxTypeInfo::GetVariableCount(int handle, USHORT* count) {
  if (!count)
    return E_POINTER;
  *count = 0;
  ITypeInfo* info = types_.InfoOf(handle);
  if (!info)
    return E_INVALIDARG;
  return ax::CountMembers(info, nullptr, count) ? S_OK : E_FAIL;
}

HRESULT STDMETHODCALLTYPE OcxTypeInfo::DescribeFunction(int handle, int index, OcxMemberDesc* out) {
  return DescribeFunctionOf(types_, handle, index, out);
}

HRESULT STDMETHODCALLTYPE OcxTypeInfo::DescribeVariable(int handle, int index, OcxPropertyDesc* out) {
  if (!out)
    return E_POINTER;
  ITypeInfo* info = types_.InfoOf(handle);
  if (!info || index < 0)
    return E_INVALIDARG;
  return ax::DescribeVariable(info, static_cast<UINT>(index), out) ? S_OK : E_FAIL;
}

int STDMETHODCALLTYPE OcxTypeInfo::GetDefaultInterface() { return types_.HandleOf(interfaces_.defaultInterface.get()); }

int STDMETHODCALLTYPE OcxTypeInfo::GetEventInterface() { return types_.HandleOf(interfaces_.eventInterface.get()); }

HRESULT STDMETHODCALLTYPE ComTypeInfo::LoadByClsid(CLSID clsid) {
  // list_.records points into records_, so both are reset together.
  records_.clear();
  list_ = {};
  return types_.Load(clsid);
}

HRESULT STDMETHODCALLTYPE ComTypeInfo::GetFunctionCount(int handle, USHORT* count) {
  return CountFunctions(types_, handle, count);
}

HRESULT STDMETHODCALLTYPE ComTypeInfo::DescribeFunction(int handle, int index, OcxMemberDesc* out) {
  return DescribeFunctionOf(types_, handle, index, out);
}

const OcxInterfaceList* STDMETHODCALLTYPE ComTypeInfo::ListInterfaces() {
  if (!types_.Library())
    return nullptr;
  // Each call rebuilds the vector and thereby ends the life of the records returned before. The
  // caller gets a pointer into this object, good until the next ListInterfaces or LoadByClsid or
  // the object's end.
  records_ = ax::ListDispInterfaces(types_.Library());
  list_.count = static_cast<int>(records_.size());
  list_.records = records_.empty() ? nullptr : records_.data();
  return records_.empty() ? nullptr : &list_;
}

int STDMETHODCALLTYPE ComTypeInfo::GetTypeInfoAt(int recordHandle) { return types_.HandleAt(recordHandle); }

}  // namespace tolq::typeinfo
