// The control-information object: loads an installed control by CLSID or ProgID, finds its
// type library and describes the control's default and event interfaces as fixed records.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "base/ComObject.h"
#include "ControlTypeInfo.h"
#include "base/Handles.h"
#include "OcxInterfaces.h"

namespace tolq::ax {

class OcxControlInfo final : public ComObject<IOcxControlInfo2> {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ~OcxControlInfo() override;

  HRESULT STDMETHODCALLTYPE LoadByClsid(DWORD w0, DWORD w1, DWORD w2, DWORD w3) override;
  HRESULT STDMETHODCALLTYPE LoadByProgId(const char* progId) override;
  HRESULT STDMETHODCALLTYPE CollectTypeInfo() override;
  int STDMETHODCALLTYPE GetTypeAttributes(int index, TYPEATTR** out) override;
  int STDMETHODCALLTYPE GetFunctionCount(ITypeInfo* info, USHORT* count) override;
  int STDMETHODCALLTYPE GetFunctionCountAt(int index, USHORT* count) override;
  int STDMETHODCALLTYPE GetVariableCount(ITypeInfo* info, USHORT* count) override;
  int STDMETHODCALLTYPE GetVariableCountAt(int index, USHORT* count) override;
  int STDMETHODCALLTYPE Reserved11() override { return 0; }
  int STDMETHODCALLTYPE DescribeFunction(ITypeInfo* info, int index, OcxMemberDesc* out) override;
  int STDMETHODCALLTYPE DescribeFunctionText(ITypeInfo* info, int index, OcxMemberDesc* out) override;
  int STDMETHODCALLTYPE DescribeVariable(ITypeInfo* info, int index, OcxPropertyDesc* out) override;
  int STDMETHODCALLTYPE Reserved15() override { return 1; }
  ITypeInfo* STDMETHODCALLTYPE GetDefaultInterface() override { return interfaces_.defaultInterface.get(); }
  ITypeInfo* STDMETHODCALLTYPE GetEventInterface() override { return interfaces_.eventInterface.get(); }
  const OcxInterfaceList* STDMETHODCALLTYPE ListInterfaces() override;
  ITypeInfo* STDMETHODCALLTYPE GetTypeInfoAt(int index) override;
  void STDMETHODCALLTYPE DeleteThis(unsigned flags) override;

 private:
  // S_OK when created (*dispatchResult: the IDispatch query), S_FALSE when the control
  // raised an access violation, else the failure.
  HRESULT Load(REFCLSID clsid, HRESULT* dispatchResult);
  void Unload();
  // The control's type library, found once through its dispatch interface (or, without
  // one, by asking the control for ITypeLib).
  ITypeLib* Library();
  ComPtr<ITypeInfo> TypeInfoAt(int index);
  void ReleaseAttributes();

  CLSID clsid_ = {};
  ComPtr<ITypeLib> library_;
  ComPtr<IDispatch> dispatch_;
  ComPtr<IUnknown> unknown_;  // kept only when the control has no IDispatch
  ComPtr<IClassFactory> factory_;
  ControlInterfaces interfaces_;
  std::vector<OcxInterfaceRecord> records_;
  OcxInterfaceList list_ = {};
  ComPtr<ITypeInfo> attributeOwner_;
  TYPEATTR* attributes_ = nullptr;
  ComPtr<ITypeInfo> handedOut_;  // the last answer of GetTypeInfoAt
  char progId_[256] = {};
};

}  // namespace tolq::ax
