// The type-information server, created through COM from its staged, registered DLL: both
// services describe the test control from its registered type library without creating it,
// and answer classes without a readable library with a failure.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "base/Handles.h"
#include "testing/framework/Registration.h"
#include "activex/tests/TestCtlDescription.h"
#include "activex/tests/TestCtl/TestCtlState.h"
#include "engine/include/TolqEngine.h"

namespace {

using tolq::ComPtr;
using namespace tolq::testing;

// The tests create a service, load a class id and follow integer handles from interfaces to
// members. The control service runs LoadByClsid, then CollectTypeInfo, and then hands out its
// method and event handles directly. The class service lists interface records straight after
// loading, and GetTypeInfoAt turns a record's handle into one that can be queried. Handles from
// both services go through OwnMembers, and ExpectMembers compares the result with the same
// expected tables and frees it.
constexpr char kTypeInfoServerPath[] = "system/TolqTypeInfo/TolqTypeInfo.dll";
// {7A0C2E11-5B3D-4F60-8E21-9C4D3B2A1F08}: registered nowhere.
constexpr CLSID kUnregisteredClass = {0x7A0C2E11, 0x5B3D, 0x4F60, {0x8E, 0x21, 0x9C, 0x4D, 0x3B, 0x2A, 0x1F, 0x08}};

// Uses EXPECT because gtest's ASSERT macros cannot return from a function with a result. A failed
// creation therefore yields an empty pointer, which callers must check before use.
template <class Service>
ComPtr<Service> CreateTypeInfoService(const CLSID& clsid) {
  ComPtr<Service> service;
  EXPECT_EQ(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(Service), service.put_void()), S_OK);
  return service;
}

// The test control's record of calls, through the module COM loads when it creates it.
tolq::testctl::State* TestControlRecord() {
  // Loading a module that is already in the process returns that same module, so the record is the
  // one COM-created controls write to. The reference is not released, which keeps the returned
  // pointer valid after this function ends.
  const HMODULE module = LoadLibraryA(StagedPath(kTestCtlPath).c_str());
  const auto accessor = reinterpret_cast<tolq::testctl::StateAccessor>(
      reinterpret_cast<void*>(GetProcAddress(module, tolq::testctl::kStateExport)));
  return accessor ? accessor() : nullptr;
}

// The own members of an interface (not those of IUnknown and IDispatch), parameters freed by
// the caller.
template <class Service>
std::vector<OcxMemberDesc> OwnMembers(Service* service, int handle) {
  std::vector<OcxMemberDesc> members;
  // Starts at 0 so that a failed count call leaves the loop with nothing to do.
  USHORT count = 0;
  EXPECT_EQ(service->GetFunctionCount(handle, &count), S_OK);
  for (USHORT i = 0; i < count; ++i) {
    OcxMemberDesc desc{};
    EXPECT_EQ(service->DescribeFunction(handle, i, &desc), S_OK);
    // The count includes inherited members. Their descriptions are dropped here, so their
    // parameter memory must be freed here too; kept entries pass that duty to the caller.
    if (IsInheritedMember(desc.memberId))
      CoTaskMemFree(desc.params);
    else
      members.push_back(desc);
  }
  return members;
}

// The vector is copied but the params pointers are not, so the caller must not use or free them
// afterwards. The size check comes first because the loop indexes both lists together; its ASSERT
// leaves only this function, and the calling test carries on.
void ExpectMembers(std::vector<OcxMemberDesc> got, const std::vector<ExpectedFunction>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i)
    ExpectFunction(got[i], want[i]);
  for (OcxMemberDesc& member : got)
    CoTaskMemFree(member.params);
}

TEST(TypeInfoServer, ControlServiceDescribesTheTestControlWithoutCreatingIt) {
  tolq::testctl::State* control = TestControlRecord();
  ASSERT_NE(control, nullptr);
  // Taken before the service does any work and compared at the end, so controls created earlier do
  // not affect the result.
  const int created = control->recorded.created;
  ComPtr<OcxTypeInfoService> service = CreateTypeInfoService<OcxTypeInfoService>(CLSID_OcxTypeInfoService);
  ASSERT_TRUE(service);
  ASSERT_EQ(service->LoadByClsid(kTestCtlClsid), S_OK);
  ASSERT_EQ(service->CollectTypeInfo(), S_OK);
  // A handle of 0 means there is no such interface, hence the checks before use.
  const int methods = service->GetDefaultInterface();
  const int events = service->GetEventInterface();
  ASSERT_NE(methods, 0);
  ASSERT_NE(events, 0);
  EXPECT_NE(methods, events);
  EXPECT_EQ(service->GetDefaultInterface(), methods) << "one handle per interface";
  ExpectMembers(OwnMembers(service.get(), methods), TestCtlMethods());
  ExpectMembers(OwnMembers(service.get(), events), TestCtlEvents());

  USHORT properties = 0;
  ASSERT_EQ(service->GetVariableCount(methods, &properties), S_OK);
  // Must stop the test on a mismatch, since the loop below indexes a table of two entries.
  ASSERT_EQ(properties, 2);
  struct {
    const char* name;
    int memberId;
    USHORT vt;
  } expected[] = {{"Level", 10, VT_I4}, {"Title", 11, VT_BSTR}};
  for (int i = 0; i < properties; ++i) {
    OcxPropertyDesc property{};
    ASSERT_EQ(service->DescribeVariable(methods, i, &property), S_OK);
    EXPECT_STREQ(property.name, expected[i].name);
    EXPECT_EQ(property.memberId, expected[i].memberId);
    EXPECT_EQ(property.vt, expected[i].vt);
  }
  EXPECT_EQ(control->recorded.created, created) << "the control itself is never created";
}

TEST(TypeInfoServer, ClassServiceListsTheLibrarysInterfacesWithTheirMembers) {
  ComPtr<ComTypeInfoService> service = CreateTypeInfoService<ComTypeInfoService>(CLSID_ComTypeInfoService);
  ASSERT_TRUE(service);
  EXPECT_EQ(service->ListInterfaces(), nullptr) << "nothing loaded";
  ASSERT_EQ(service->LoadByClsid(kTestCtlClsid), S_OK);
  const OcxInterfaceList* list = service->ListInterfaces();
  ASSERT_NE(list, nullptr);
  // Guards the two-entry table below, which also fixes the order: methods interface first with
  // flags 0, then events with flags 1.
  ASSERT_EQ(list->count, 2);
  struct {
    const char* name;
    const IID* iid;
    int flags;
    const std::vector<ExpectedFunction>& members;
  } expected[] = {{"DTolqTestCtl", &kTestCtlIid, 0, TestCtlMethods()},
                  {"DTolqTestCtlEvents", &kTestCtlEventsIid, 1, TestCtlEvents()}};
  for (int i = 0; i < list->count; ++i) {
    const OcxInterfaceRecord& record = list->records[i];
    SCOPED_TRACE(expected[i].name);
    EXPECT_STREQ(record.name, expected[i].name);
    EXPECT_TRUE(IsEqualIID(record.iid, *expected[i].iid));
    EXPECT_EQ(record.flags, expected[i].flags);
    // The record's handle is an argument for GetTypeInfoAt, not a handle that OwnMembers can take.
    const int handle = service->GetTypeInfoAt(record.handle);
    ASSERT_NE(handle, 0);
    ExpectMembers(OwnMembers(service.get(), handle), expected[i].members);
  }
  // Out-of-range values on either side give 0, the same value as no interface.
  EXPECT_EQ(service->GetTypeInfoAt(-1), 0);
  EXPECT_EQ(service->GetTypeInfoAt(99), 0) << "past the library";
}

TEST(TypeInfoServer, ClassesWithoutARegisteredLibraryFail) {
  // The second case uses the server's own class: it is found in the registry but names no type
  // library, so the load fails later and with a different code.
  struct Case {
    const char* what;
    CLSID clsid;
    HRESULT result;
  } cases[] = {
      {"a class that is not registered", kUnregisteredClass, REGDB_E_CLASSNOTREG},
      {"a registered class without a type library", CLSID_ComTypeInfoService, TYPE_E_LIBNOTREGISTERED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ComPtr<OcxTypeInfoService> control = CreateTypeInfoService<OcxTypeInfoService>(CLSID_OcxTypeInfoService);
    ComPtr<ComTypeInfoService> classes = CreateTypeInfoService<ComTypeInfoService>(CLSID_ComTypeInfoService);
    ASSERT_TRUE(control && classes);
    // A successful load comes first, so the failing one has collected state and a live handle to
    // invalidate.
    ASSERT_EQ(control->LoadByClsid(kTestCtlClsid), S_OK);
    ASSERT_EQ(control->CollectTypeInfo(), S_OK);
    const int before = control->GetDefaultInterface();
    EXPECT_EQ(control->LoadByClsid(c.clsid), c.result);
    EXPECT_EQ(classes->LoadByClsid(c.clsid), c.result);
    EXPECT_EQ(control->CollectTypeInfo(), E_UNEXPECTED);
    EXPECT_EQ(control->GetDefaultInterface(), 0);
    EXPECT_EQ(control->GetEventInterface(), 0);
    // Preset to a nonzero value so that the 0 expected below proves the failing call wrote its
    // output.
    USHORT count = 7;
    EXPECT_EQ(control->GetFunctionCount(before, &count), E_INVALIDARG) << "handles end with a new load";
    EXPECT_EQ(count, 0);
    OcxMemberDesc member{};
    EXPECT_EQ(control->DescribeFunction(before, 0, &member), E_INVALIDARG);
    EXPECT_EQ(member.params, nullptr);
    EXPECT_EQ(classes->ListInterfaces(), nullptr);
  }
}

TEST(TypeInfoServer, BothClassesRegisteredAndServedByTheirFactories) {
  for (const CLSID* clsid : {&CLSID_OcxTypeInfoService, &CLSID_ComTypeInfoService}) {
    const std::string key = ClassKey(*clsid);
    SCOPED_TRACE(key);
    // Compared without regard to case, as Windows paths are case-insensitive.
    EXPECT_STRCASEEQ(ReadClassesRootText(key + "\\InprocServer32", nullptr).c_str(),
                     StagedPath(kTypeInfoServerPath).c_str());
  }
  ComPtr<IUnknown> object;
  // Asks for one class by its id but with the other's interface; the class exists, so the failure
  // comes from the interface query.
  EXPECT_EQ(CoCreateInstance(CLSID_OcxTypeInfoService, nullptr, CLSCTX_INPROC_SERVER, IID_ComTypeInfoService,
                             object.put_void()),
            E_NOINTERFACE)
      << "each class serves its own interface";
  ComPtr<ComTypeInfoService> classes = CreateTypeInfoService<ComTypeInfoService>(CLSID_ComTypeInfoService);
  ASSERT_TRUE(classes);
  ComPtr<IUnknown> unknown;
  EXPECT_EQ(classes->QueryInterface(IID_IUnknown, unknown.put_void()), S_OK);
}

}  // namespace
