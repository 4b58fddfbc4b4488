// The two type-information services of the binding header on one registered type library:
// OcxTypeInfoService describes a control's default and event interfaces with their methods,
// events and properties; ComTypeInfoService lists the dispinterfaces of a class's library
// with their members. Neither creates the class it describes.
#pragma once
#include <windows.h>
#include <oaidl.h>

#include <vector>

#include "base/ComObject.h"
#include "activex/typeinfo/ControlTypeInfo.h"
#include "RegisteredTypes.h"
#include "engine/include/TolqEngine.h"

namespace tolq::typeinfo {

class OcxTypeInfo final : public ComObject<OcxTypeInfoService> {
 public:
  HRESULT STDMETHODCALLTYPE LoadByClsid(CLSID clsid) override;
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE CollectTypeInfo() override;
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFunctionCount(int handle, USHORT* count) override;
  HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetVariableCount(int handle, USHORT* count) override;
  HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DescribeFunction(int handle, int index, OcxMemberDesc* out) override;
  HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DescribeVariable(int handle, int index, OcxPropertyDesc* out) override;
  HRESULT STDMETHODCALLTYPE Reserved15() override { return E_NOTIMPL; }
  int STDMETHODCALLTYPE GetDefaultInterface() override;
  int STDMETHODCALLTYPE GetEventInterface() override;

 private:
  RegisteredTypes types_;
  ax::ControlInterfaces interfaces_;
};

class ComTypeInfo final : public ComObject<ComTypeInfoService> {
 public:
  HRESULT STDMETHODCALLTYPE LoadByClsid(CLSID clsid) override;
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetFunctionCount(int handle, USHORT* count) override;
  HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE DescribeFunction(int handle, int index, OcxMemberDesc* out) override;
  HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved14() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved15() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved16() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved17() override { return E_NOTIMPL; }
  // Null before a load and for a library without dispinterfaces.
  const OcxInterfaceList* STDMETHODCALLTYPE ListInterfaces() override;
  // The record's first field is the interface's index in the library.
  int STDMETHODCALLTYPE GetTypeInfoAt(int recordHandle) override;

 private:
  RegisteredTypes types_;
  std::vector<OcxInterfaceRecord> records_;
  OcxInterfaceList list_ = {};
};

}  // namespace tolq::typeinfo
