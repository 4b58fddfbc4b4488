// The control-information server, created through COM from its staged, registered DLL,
// describing the test control, Wine's script control, and controls that are not there.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "testing/framework/HostWindow.h"
#include "OcxInterfaces.h"
#include "TestCtlDescription.h"
#include "TestCtlState.h"
#include "testing/framework/TypeLibraryReadBack.h"

namespace {

using namespace tolq::testing;
using tolq::ComPtr;

// Relative to the staged tree. StagedPath makes it absolute, both for loading the DLL directly and
// for comparing it with the path in the registry.
constexpr char kInfoPath[] = "system/TolqAxc/TolqOcxInfo.dll";
// {4F1B2C3D-5E6F-4A8B-9C0D-1E2F3A4B5C6D}: registered nowhere.
constexpr CLSID kNowhere = {0x4F1B2C3D, 0x5E6F, 0x4A8B, {0x9C, 0x0D, 0x1E, 0x2F, 0x3A, 0x4B, 0x5C, 0x6D}};

// A failed creation is recorded by EXPECT and leaves the pointer empty, because ASSERT cannot be
// used in a function that returns a value. A caller therefore tests the pointer before using it.
ComPtr<IOcxControlInfo2> CreateInfo() {
  ComPtr<IOcxControlInfo2> info;
  EXPECT_EQ(CoCreateInstance(CLSID_OcxControlInfo, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxControlInfo2,
                             info.put_void()),
            S_OK);
  return info;
}

// The interface takes a CLSID as four DWORDs in memory order, so the bytes are copied rather than
// the fields passed. On little-endian x86 kNowhere becomes 0x4F1B2C3D, 0x4A8B5E6F, 0x2F1E0D9C,
// 0x6D5C4B3A: the second word holds Data3 above Data2, and the last two hold the Data4 bytes
// reversed.
HRESULT LoadByClsid(IOcxControlInfo* info, const CLSID& clsid) {
  DWORD words[4];
  static_assert(sizeof words == sizeof clsid);
  std::memcpy(words, &clsid, sizeof words);
  return info->LoadByClsid(words[0], words[1], words[2], words[3]);
}

// The test control's module in this process and its record of switches and calls.
tolq::testctl::State* TestCtlState(const char* relative) {
  // The reference taken here is not given back, so the module stays loaded and the returned state
  // pointer stays valid between calls. COM loading the same path gets this same module, which is
  // how a switch set by a test reaches the control.
  const HMODULE module = LoadLibraryA(StagedPath(relative).c_str());
  EXPECT_NE(module, nullptr) << relative;
  const auto accessor = reinterpret_cast<tolq::testctl::StateAccessor>(
      reinterpret_cast<void*>(GetProcAddress(module, tolq::testctl::kStateExport)));
  EXPECT_NE(accessor, nullptr);
  // Null when the export was not found; the callers assert on it before touching a switch.
  return accessor ? accessor() : nullptr;
}

// Returns the records of the functions that are the interface's own, in index order. Each record
// kept still owns its params block, which the caller frees with CoTaskMemFree.
std::vector<OcxMemberDesc> Describe(IOcxControlInfo2* info, ITypeInfo* type) {
  std::vector<OcxMemberDesc> functions;
  USHORT count = 0;
  // These methods answer 1 for success and 0 for failure, not an HRESULT, so comparing with S_OK
  // would turn the meaning round.
  EXPECT_EQ(info->GetFunctionCount(type, &count), 1);
  for (USHORT i = 0; i < count; ++i) {
    OcxMemberDesc desc{};
    EXPECT_EQ(info->DescribeFunction(type, i, &desc), 1);
    // An inherited member is dropped here, so its params block has to be freed here too; nobody
    // sees the record afterwards.
    if (IsInheritedMember(desc.memberId))
      CoTaskMemFree(desc.params);
    else
      functions.push_back(desc);
  }
  return functions;
}

TEST(OcxControlInfo, DescribesTheTestControl) {
  ComPtr<IOcxControlInfo2> info = CreateInfo();
  ASSERT_TRUE(info);
  ASSERT_EQ(info->LoadByProgId(kTestCtlProgId), S_OK);
  // Loading comes first and collecting second; the default and event interfaces are asked for
  // after both steps.
  EXPECT_EQ(info->CollectTypeInfo(), S_OK);
  ITypeInfo* methods = info->GetDefaultInterface();
  ITypeInfo* events = info->GetEventInterface();
  ASSERT_NE(methods, nullptr);
  ASSERT_NE(events, nullptr);
  struct {
    ITypeInfo* type;
    const std::vector<ExpectedFunction>& expected;
  } interfaces[] = {{methods, TestCtlMethods()}, {events, TestCtlEvents()}};
  for (const auto& i : interfaces) {
    std::vector<OcxMemberDesc> functions = Describe(info.get(), i.type);
    // The sizes must match before the loop, which uses one index for both vectors.
    ASSERT_EQ(functions.size(), i.expected.size());
    for (std::size_t f = 0; f < functions.size(); ++f)
      ExpectFunction(functions[f], i.expected[f]);
    for (OcxMemberDesc& f : functions)
      CoTaskMemFree(f.params);
  }
  USHORT variables = 0;
  EXPECT_EQ(info->GetVariableCount(methods, &variables), 1);
  // Level and one more property. They are counted as variables of the dispinterface, apart from
  // its functions.
  ASSERT_EQ(variables, 2);
  OcxPropertyDesc level{};
  ASSERT_EQ(info->DescribeVariable(methods, 0, &level), 1);
  EXPECT_STREQ(level.name, "Level");
  EXPECT_EQ(level.memberId, 10);
  EXPECT_EQ(info->DescribeFunction(nullptr, 0, nullptr), 0) << "no type information, no record";

  // The list holds both interfaces in one array: record 0 is the control's own with flags 0,
  // record 1 the event interface with flags 1.
  const OcxInterfaceList* list = info->ListInterfaces();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->count, 2);
  EXPECT_STREQ(list->records[1].name, "DTolqTestCtlEvents");
  EXPECT_EQ(list->records[1].flags, 1);
  EXPECT_EQ(list->records[0].flags, 0);
}

TEST(OcxControlInfo, DescribesWinesScriptControl) {
  ComPtr<IOcxControlInfo2> info = CreateInfo();
  ASSERT_TRUE(info);
  ASSERT_EQ(info->LoadByProgId("MSScriptControl.ScriptControl"), S_OK);
  // The result is not compared here; the two interface pointers that follow show whether
  // collecting worked.
  info->CollectTypeInfo();
  ITypeInfo* methods = info->GetDefaultInterface();
  ITypeInfo* events = info->GetEventInterface();
  ASSERT_NE(methods, nullptr);
  ASSERT_NE(events, nullptr);
  USHORT count = 0;
  info->GetFunctionCount(methods, &count);
  // The count includes inherited members: 3 of IUnknown, 4 of IDispatch and 23 of the control's
  // own make 30. Describe filters such members out, but this test reads the raw numbering, so
  // index 0 is QueryInterface.
  EXPECT_EQ(count, 30) << "IScriptControl with the seven members of IUnknown and IDispatch";
  OcxMemberDesc first{};
  ASSERT_EQ(info->DescribeFunction(methods, 0, &first), 1);
  EXPECT_STREQ(first.name, "QueryInterface");
  CoTaskMemFree(first.params);
  BSTR name = nullptr;
  // MEMBERID_NIL asks for the name of the type itself instead of one of its members. The returned
  // BSTR belongs to the caller.
  events->GetDocumentation(MEMBERID_NIL, &name, nullptr, nullptr, nullptr);
  EXPECT_EQ(Narrow(name), "DScriptControlSource");
  SysFreeString(name);
}

TEST(OcxControlInfo, TypeInformationByIndex) {
  tolq::testctl::State* state = TestCtlState(kTestCtlPath);
  ASSERT_NE(state, nullptr);
  // Index 0 of the library is an enumeration and index 4 the coclass. With class information both
  // indexes answer the coclass; without it the index selects the library entry, so 0 gives
  // TKIND_ENUM. The last index gives TKIND_COCLASS either way, so index 0 is what tells the two
  // cases apart.
  struct Case {
    const char* what;
    int noClassInfo;
    TYPEKIND atZero;   // what index 0 answers
    TYPEKIND atLast;   // and the library's last index
  } cases[] = {
      // A control with class information answers it for every index.
      {"with class information", 0, TKIND_COCLASS, TKIND_COCLASS},
      {"without class information", 1, TKIND_ENUM, TKIND_COCLASS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before the control is loaded, since the load is where the control gets asked for its
    // class information.
    state->switches.noClassInfo = c.noClassInfo;
    ComPtr<IOcxControlInfo2> info = CreateInfo();
    ASSERT_TRUE(info);
    ASSERT_EQ(LoadByClsid(info.get(), kTestCtlClsid), S_OK);
    TYPEATTR* attributes = nullptr;
    ASSERT_EQ(info->GetTypeAttributes(0, &attributes), 1);
    EXPECT_EQ(attributes->typekind, c.atZero);
    const int last = 4;  // enumeration, ITestPart, the two dispinterfaces, the coclass
    ASSERT_NE(info->GetTypeInfoAt(last), nullptr);
    ASSERT_EQ(info->GetTypeAttributes(last, &attributes), 1);
    EXPECT_EQ(attributes->typekind, c.atLast);
    // The pointer still holds the result of the call before, so finding null proves that a refused
    // index clears it.
    EXPECT_EQ(info->GetTypeAttributes(-1, &attributes), 0);
    EXPECT_EQ(attributes, nullptr);
    // Starts at 9 so that the 0 checked below must have been written by the call.
    USHORT functions = 9;
    EXPECT_EQ(info->GetFunctionCountAt(last, &functions), 1);
    EXPECT_EQ(functions, 0) << "a coclass has no functions";
  }
  state->switches.noClassInfo = 0;
  ComPtr<IOcxControlInfo2> info = CreateInfo();
  // The switch goes on after the information object exists but before the load, and stays on while
  // the entries are read by index. The answers are kept in locals and compared once the switch is
  // off again.
  state->switches.noClassInfo = 1;
  ASSERT_EQ(LoadByClsid(info.get(), kTestCtlClsid), S_OK);
  USHORT functions = 0, variables = 0;
  // The library order is enumeration 0, ITestPart 1, control interface 2, event interface 3,
  // coclass 4, so 5 is the first index past the end. CollectTypeInfo is not needed for access by
  // index.
  info->GetFunctionCountAt(3, &functions);
  info->GetVariableCountAt(2, &variables);
  ITypeInfo* past = info->GetTypeInfoAt(5);
  state->switches.noClassInfo = 0;
  EXPECT_EQ(functions, 3) << "the event interface";
  EXPECT_EQ(variables, 2) << "the control's interface";
  EXPECT_EQ(past, nullptr) << "past the library";
}

TEST(OcxControlInfo, Failures) {
  // One object serves all the blocks below, so each later block also shows that the failures
  // before it did no lasting harm.
  ComPtr<IOcxControlInfo2> info = CreateInfo();
  ASSERT_TRUE(info);
  {
    SCOPED_TRACE("a control that is not installed");
    // The two routes fail at different steps: an unknown ProgID does not resolve to a CLSID, while
    // an unknown CLSID fails when the class is looked up for creation.
    EXPECT_EQ(info->LoadByProgId("TolqTest.NichtDa"), CO_E_CLASSSTRING);
    EXPECT_EQ(LoadByClsid(info.get(), kNowhere), REGDB_E_CLASSNOTREG);
    info->CollectTypeInfo();
    EXPECT_EQ(info->GetDefaultInterface(), nullptr);
    EXPECT_EQ(info->GetEventInterface(), nullptr);
    // After a failed load the list is still a valid pointer, with no records in it, unlike the two
    // interface pointers, which are null.
    EXPECT_EQ(info->ListInterfaces()->count, 0);
  }
  {
    SCOPED_TRACE("an access violation inside the control's creation");
    tolq::testctl::State* state = TestCtlState(kTestCtlPath);
    ASSERT_NE(state, nullptr);
    state->switches.crashInCreate = 1;
    const HRESULT hr = LoadByClsid(info.get(), kTestCtlClsid);
    state->switches.crashInCreate = 0;
    // S_FALSE counts as success for SUCCEEDED, so a caller has to compare with S_OK to notice that
    // the control crashed.
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(LoadByClsid(info.get(), kTestCtlClsid), S_OK) << "the object stays usable";
  }
  {
    SCOPED_TRACE("a class that answers success without a factory or an object");
    tolq::testctl::State* state = TestCtlState(kTestCtlPath);
    ASSERT_NE(state, nullptr);
    // Pointers to members let one loop run both switches. In each pass a control is still loaded
    // from the step before, so the null interface below also shows that a failed load does not
    // leave the earlier control to be described.
    for (int tolq::testctl::Switches::*answer : {&tolq::testctl::Switches::nullFactory,
                                                 &tolq::testctl::Switches::nullObject}) {
      state->switches.*answer = 1;
      // The result is kept and the switch cleared before anything is checked, so the reload at the
      // end of the pass meets a control that behaves normally.
      const HRESULT hr = LoadByClsid(info.get(), kTestCtlClsid);
      state->switches.*answer = 0;
      EXPECT_TRUE(FAILED(hr)) << std::hex << hr;
      info->CollectTypeInfo();
      EXPECT_EQ(info->GetDefaultInterface(), nullptr);
      EXPECT_EQ(LoadByClsid(info.get(), kTestCtlClsid), S_OK) << "the object stays usable";
    }
  }
  {
    SCOPED_TRACE("the server's own answers");
    // Calling the exports directly shows the server's own result codes and output pointers, with
    // no COM runtime in between.
    const HMODULE module = LoadLibraryA(StagedPath(kInfoPath).c_str());
    ASSERT_NE(module, nullptr);
    using GetClassObject = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
    const auto get = reinterpret_cast<GetClassObject>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    ASSERT_NE(get, nullptr);
    // A non-null start value tells a cleared output from one that was left alone. It is set again
    // before each refused call below.
    void* out = reinterpret_cast<void*>(1);
    EXPECT_EQ(get(kNowhere, IID_IClassFactory, &out), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(out, nullptr);
    out = reinterpret_cast<void*>(1);
    // The class object refuses an unsupported interface with E_INVALIDARG, whereas CreateInstance
    // below answers E_NOINTERFACE.
    EXPECT_EQ(get(CLSID_OcxControlInfo, IID_IDispatch, &out), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    ComPtr<IClassFactory> factory;
    // The factory comes from the second CLSID yet creates an object for the first interface, and
    // that object answers for the extended one as well.
    ASSERT_EQ(get(CLSID_OcxControlInfo2, IID_IClassFactory, factory.put_void()), S_OK);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(info.get(), IID_IUnknown, &out), CLASS_E_NOAGGREGATION);
    out = reinterpret_cast<void*>(1);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IDispatch, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    ComPtr<IOcxControlInfo> first;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IOcxControlInfo, first.put_void()), S_OK);
    ComPtr<IOcxControlInfo2> second;
    EXPECT_EQ(first->QueryInterface(IID_IOcxControlInfo2, second.put_void()), S_OK);
    using CanUnloadNow = HRESULT(STDAPICALLTYPE*)();
    const auto canUnload = reinterpret_cast<CanUnloadNow>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_FALSE) << "objects are held";
    // Drops this block's own reference. The smart pointers are released after it, while COM's load
    // of the same DLL keeps the code mapped.
    FreeLibrary(module);
  }
}

TEST(OcxControlInfo, TheSecondBuildRegisteredThenGone) {
  const HMODULE module = LoadLibraryA(StagedPath(kTestCtlGonePath).c_str());
  ASSERT_NE(module, nullptr);
  using Entry = HRESULT(STDAPICALLTYPE*)();
  const auto registerServer = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllRegisterServer")));
  const auto unregisterServer = reinterpret_cast<Entry>(reinterpret_cast<void*>(GetProcAddress(module, "DllUnregisterServer")));
  ASSERT_TRUE(registerServer && unregisterServer);
  ASSERT_EQ(registerServer(), S_OK);
  const std::string key = ClassKey(kTestCtlGoneClsid);
  EXPECT_EQ(ReadClassesRootText(key, nullptr), "TolqTestCtlGone");
  EXPECT_EQ(ReadClassesRootText(key + "\\ProgID", nullptr), kTestCtlGoneProgId);
  EXPECT_EQ(ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), "Apartment");
  EXPECT_NE(ReadClassesRootText(key + "\\Control", nullptr), "<missing>");
  // Read while the class is registered, because the library's identifier is needed again after
  // unregistering has removed the key that names it.
  const std::string library = ReadClassesRootText(key + "\\TypeLib", nullptr);
  EXPECT_NE(ReadClassesRootText("TypeLib\\" + library + "\\1.0\\0\\win32", nullptr), "<missing>");
  {
    ComPtr<IOcxControlInfo2> info = CreateInfo();
    ASSERT_TRUE(info);
    ASSERT_EQ(info->LoadByProgId(kTestCtlGoneProgId), S_OK);
    info->CollectTypeInfo();
    EXPECT_NE(info->GetDefaultInterface(), nullptr);
    EXPECT_NE(info->GetEventInterface(), nullptr);
  }
  RECT rect = {0, 0, 50, 30};
  HostWindow window;
  // The creation result is ignored on purpose: the same lambda serves the registered and the
  // unregistered state, and the callers judge by whether a control window exists.
  auto host = [&](bool byProgId) {
    ComPtr<IOcxContainer3> container;
    EXPECT_EQ(CoCreateInstance(CLSID_OcxContainer3, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxContainer3,
                               container.put_void()),
              S_OK);
    if (byProgId) {
      container->CreateControlByProgId(kTestCtlGoneProgId, &rect, window.hwnd(), 1);
    } else {
      DWORD w[4];
      std::memcpy(w, &kTestCtlGoneClsid, sizeof w);
      container->CreateControlByClsid(w[0], w[1], w[2], w[3], &rect, window.hwnd(), 1);
    }
    return container;
  };
  for (bool byProgId : {true, false}) {
    ComPtr<IOcxContainer3> hosted = host(byProgId);
    EXPECT_NE(hosted->GetControlWindow(), nullptr) << "registered: hosted";
  }
  // The module is still loaded at this point, so the hosting failures that follow come from the
  // missing registration and not from a missing DLL.
  ASSERT_EQ(unregisterServer(), S_OK);
  for (bool byProgId : {true, false}) {
    ComPtr<IOcxContainer3> hosted = host(byProgId);
    EXPECT_EQ(hosted->GetControlWindow(), nullptr) << "gone: nothing hosted";
    EXPECT_EQ(hosted->GetControlDispatch(), nullptr);
  }
  EXPECT_EQ(ReadClassesRootText(key, nullptr), "<missing>");
  EXPECT_EQ(ReadClassesRootText("TypeLib\\" + library + "\\1.0\\0\\win32", nullptr), "<missing>");
  ComPtr<IOcxControlInfo2> info = CreateInfo();
  ASSERT_TRUE(info);
  EXPECT_EQ(info->LoadByProgId(kTestCtlGoneProgId), CO_E_CLASSSTRING);
  EXPECT_EQ(LoadByClsid(info.get(), kTestCtlGoneClsid), REGDB_E_CLASSNOTREG);
  FreeLibrary(module);
}

TEST(OcxControlInfo, RegisteredInThePrefix) {
  for (const CLSID* clsid : {&CLSID_OcxControlInfo, &CLSID_OcxControlInfo2}) {
    const std::string key = ClassKey(*clsid);
    SCOPED_TRACE(key);
    EXPECT_EQ(ReadClassesRootText(key, nullptr), "OCX ControlInfo Dll");
    // Compared without regard to case, as Windows paths are.
    EXPECT_STRCASEEQ(ReadClassesRootText(key + "\\InprocServer32", nullptr).c_str(), StagedPath(kInfoPath).c_str());
    // Without a ThreadingModel value COM treats the class as single-threaded and creates its
    // objects in the main apartment.
    EXPECT_EQ(ReadClassesRootText(key + "\\InprocServer32", "ThreadingModel"), "<missing>");
  }
  const std::string control = ClassKey(kTestCtlClsid);
  EXPECT_EQ(ReadClassesRootText(control, nullptr), "TolqTestCtl");
  // ClassKey begins with the six characters "CLSID\", while the ProgID's value holds the bare
  // identifier in braces; substr(6) cuts the prefix off.
  EXPECT_EQ(ReadClassesRootText("TolqTest.TestCtl\\CLSID", nullptr), tolq::testing::ClassKey(kTestCtlClsid).substr(6));
  EXPECT_EQ(ReadClassesRootText(control + "\\Version", nullptr), "1.0");
  EXPECT_NE(ReadClassesRootText(control + "\\ToolboxBitmap32", nullptr), "<missing>");
}

}  // namespace
