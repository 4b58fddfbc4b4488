// The engine DLL as the programs meet it: registered with regsvr32 in the prefix and
// created through COM by CLSID, not linked.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "base/Handles.h"
#include "testing/framework/Registration.h"
#include "TolqEngine.h"

namespace {

// A null name asks for the key's default value, which under InprocServer32 is where COM looks up
// the path of the DLL.
std::string ReadClassValue(const CLSID& clsid, const char* subkey, const char* name) {
  return tolq::testing::ReadClassesRootText(tolq::testing::ClassKey(clsid) + "\\" + subkey, name);
}

TEST(EngineRegistration, ServerIsRegisteredApartmentThreaded) {
  std::string server = ReadClassValue(CLSID_WindowRegistry, "InprocServer32", nullptr);
  // The value may be a full path that depends on the installation, so only the file name is
  // searched for in it.
  EXPECT_NE(server.find("TolqEngine.dll"), std::string::npos) << server;
  EXPECT_EQ(ReadClassValue(CLSID_WindowRegistry, "InprocServer32", "ThreadingModel"), "Apartment");
}

// Goes through the class factory by hand, the way COM does inside CoCreateInstance. COM must
// already be initialised on this thread. The creating calls use ASSERT because the lines after
// them dereference the pointers.
TEST(EngineRegistration, WindowRegistryIsCreatedFromTheRegisteredDll) {
  tolq::ComPtr<IClassFactory> factory;
  ASSERT_EQ(CoGetClassObject(CLSID_WindowRegistry, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             factory.put_void()),
            S_OK);
  tolq::ComPtr<WindowRegistry> registry;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_WindowRegistry, registry.put_void()), S_OK);
  EXPECT_EQ(registry->Init(0), S_OK);
  EXPECT_EQ(registry->AddWindow(nullptr), S_OK);
  EXPECT_EQ(registry->GetLastError(), 0);

  // The object comes from the DLL on disk, not from code linked into this program.
  HMODULE engine = GetModuleHandleA("TolqEngine.dll");
  // GetModuleHandleA finds only modules that are already loaded and loads none itself, so a handle
  // here shows that the COM call brought the DLL in.
  EXPECT_NE(engine, nullptr);
}

TEST(EngineRegistration, GenerationClassesComeFromTheEngineDll) {
  const CLSID* classes[] = {&CLSID_GenerationService, &CLSID_GenerationTransaction, &CLSID_GenerationCancel,
                            &CLSID_PinPlacement,      &CLSID_PinDefinition,         &CLSID_FormatDescription};
  // This loop reads only the registration of the six classes; of these, the service and the cancel
  // object are also created below.
  for (const CLSID* clsid : classes) {
    const std::string server = ReadClassValue(*clsid, "InprocServer32", nullptr);
    EXPECT_NE(server.find("TolqEngine.dll"), std::string::npos) << tolq::testing::ClassKey(*clsid);
  }
  tolq::ComPtr<GenerationService> service;
  ASSERT_EQ(CoCreateInstance(CLSID_GenerationService, nullptr, CLSCTX_INPROC_SERVER, IID_GenerationService,
                             service.put_void()),
            S_OK);
  // An id without a transaction must come back as an error code, as must the 0 given to Cancel
  // further down.
  int count = -1;
  EXPECT_EQ(service->CountInputPins(0x40000001, &count), E_INVALIDARG);  // no such transaction
  tolq::ComPtr<GenerationCancel> cancel;
  ASSERT_EQ(CoCreateInstance(CLSID_GenerationCancel, nullptr, CLSCTX_INPROC_SERVER, IID_GenerationCancel,
                             cancel.put_void()),
            S_OK);
  EXPECT_EQ(cancel->Cancel(0), E_INVALIDARG);
}

}  // namespace
