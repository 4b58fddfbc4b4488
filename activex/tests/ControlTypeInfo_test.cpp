// A control's members read from its type library alone.
#include <gtest/gtest.h>

#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ControlTypeInfo.h"
#include "TestCtlDescription.h"

namespace {

using namespace tolq::ax;
using namespace tolq::testing;
using tolq::ComPtr;

// The own functions of an interface, described with the task allocator.
std::vector<OcxMemberDesc> OwnFunctions(ITypeInfo* info) {
  std::vector<OcxMemberDesc> functions;
  USHORT count = 0;
  // The null pointer leaves out the count of variables, which is not needed here.
  EXPECT_TRUE(CountMembers(info, &count, nullptr));
  for (USHORT i = 0; i < count; ++i) {
    OcxMemberDesc desc;
    EXPECT_TRUE(DescribeFunction(info, i, &desc, ParamMemory::kTaskAllocator)) << "function " << i;
    if (IsInheritedMember(desc.memberId)) {
      // A skipped record never reaches the caller, so its parameter array has to be freed here.
      CoTaskMemFree(desc.params);
      continue;
    }
    // Copies the record with its params pointer; from here the array is released through FreeAll.
    functions.push_back(desc);
  }
  return functions;
}

// The freed pointers stay in the records, so neither the parameters may be read nor this called
// again afterwards.
void FreeAll(std::vector<OcxMemberDesc>& functions) {
  for (OcxMemberDesc& f : functions)
    CoTaskMemFree(f.params);
}

// Loads the test control's staged library afresh for each test and collects its interfaces. A
// fatal failure in SetUp keeps the test body from running, so the tests use both interfaces
// without checking them again.
class TestCtlLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    library_ = LoadStagedLibrary(kTestCtlPath);
    ASSERT_TRUE(library_);
    found_ = CollectControlInterfaces(library_.get(), kTestCtlClsid);
    ASSERT_TRUE(found_.defaultInterface);
    ASSERT_TRUE(found_.eventInterface);
  }
  ComPtr<ITypeLib> library_;
  ControlInterfaces found_;
};

TEST_F(TestCtlLibrary, FindsTheDefaultAndTheEventInterface) {
  EXPECT_TRUE(IsEqualIID(found_.defaultIid, kTestCtlIid));
  EXPECT_TRUE(IsEqualIID(found_.eventIid, kTestCtlEventsIid));
}

TEST_F(TestCtlLibrary, DescribesEveryMethodAndEvent) {
  struct {
    const char* what;
    ITypeInfo* info;
    const std::vector<ExpectedFunction>& expected;
  } interfaces[] = {{"methods", found_.defaultInterface.get(), TestCtlMethods()},
                    {"events", found_.eventInterface.get(), TestCtlEvents()}};
  for (const auto& i : interfaces) {
    SCOPED_TRACE(i.what);
    std::vector<OcxMemberDesc> functions = OwnFunctions(i.info);
    // Fatal on purpose: the loop below indexes both lists with the same number and would run past
    // the shorter one.
    ASSERT_EQ(functions.size(), i.expected.size());
    for (std::size_t f = 0; f < functions.size(); ++f)
      ExpectFunction(functions[f], i.expected[f]);
    FreeAll(functions);
  }
}

TEST_F(TestCtlLibrary, DescribesTheVariables) {
  USHORT count = 0;
  ASSERT_TRUE(CountMembers(found_.defaultInterface.get(), nullptr, &count));
  ASSERT_EQ(count, 2);
  // Listed in the order of the library's variables, because the loop matches them by index.
  struct {
    const char* name;
    int memberId;
    USHORT vt;
  } expected[] = {{"Level", 10, VT_I4}, {"Title", 11, VT_BSTR}};
  for (USHORT v = 0; v < count; ++v) {
    OcxPropertyDesc desc;
    ASSERT_TRUE(DescribeVariable(found_.defaultInterface.get(), v, &desc));
    EXPECT_STREQ(desc.name, expected[v].name);
    EXPECT_EQ(desc.memberId, expected[v].memberId);
    EXPECT_EQ(desc.vt, expected[v].vt);
    EXPECT_EQ(desc.modifier, 0);
  }
  // With two variables the valid indexes are 0 and 1, so count itself is the first one out of
  // range. The 77 is merely a marker that shows whether the failed call wrote to the record.
  OcxPropertyDesc untouched;
  untouched.memberId = 77;
  EXPECT_FALSE(DescribeVariable(found_.defaultInterface.get(), count, &untouched));
  EXPECT_EQ(untouched.memberId, 77) << "a variable that is not there leaves the record";
}

TEST_F(TestCtlLibrary, ListsTheDispInterfacesWithTheEventsFlagged) {
  const std::vector<OcxInterfaceRecord> records = ListDispInterfaces(library_.get());
  ASSERT_EQ(records.size(), 2u);
  EXPECT_STREQ(records[0].name, "DTolqTestCtl");
  EXPECT_TRUE(IsEqualIID(records[0].iid, kTestCtlIid));
  EXPECT_EQ(records[0].flags, 0);
  EXPECT_STREQ(records[1].name, "DTolqTestCtlEvents");
  EXPECT_EQ(records[1].flags, kEventInterface);
  // A record's handle has to work as a type info index in the same library.
  for (const OcxInterfaceRecord& r : records) {
    ComPtr<ITypeInfo> info;
    ASSERT_EQ(library_->GetTypeInfo(static_cast<UINT>(r.handle), info.put()), S_OK);
  }
}

// Inherited functions are not filtered out here, so they are compared as well.
TEST_F(TestCtlLibrary, TheCHeapCopyMatchesTheTaskAllocatorOne) {
  OcxMemberDesc task, heap;
  USHORT count = 0;
  CountMembers(found_.defaultInterface.get(), &count, nullptr);
  for (USHORT i = 0; i < count; ++i) {
    ASSERT_TRUE(DescribeFunction(found_.defaultInterface.get(), i, &task, ParamMemory::kTaskAllocator));
    ASSERT_TRUE(DescribeFunction(found_.defaultInterface.get(), i, &heap, ParamMemory::kCHeap));
    EXPECT_STREQ(task.name, heap.name);
    // Compares raw bytes, so padding and unused name characters must match too, which requires the
    // reader to fill the arrays completely. A function without parameters still has one record to
    // compare, hence the lower bound of 1.
    EXPECT_EQ(std::memcmp(task.params, heap.params, sizeof(OcxParamDesc) * std::max(task.paramCount, 1)), 0);
    // Each array goes back to the allocator that made it; mixing up the two calls would corrupt a
    // heap.
    CoTaskMemFree(task.params);
    std::free(heap.params);
  }
  OcxMemberDesc none;
  none.memberId = 5;
  EXPECT_FALSE(DescribeFunction(found_.defaultInterface.get(), count, &none, ParamMemory::kTaskAllocator));
  EXPECT_EQ(none.memberId, 5);
}

TEST(ControlTypeInfo, ALibraryOfTwoControlsDescribesTheOneAskedFor) {
  // The second build's library holds another coclass; asked for a class id it does not hold,
  // the reader still walks the coclasses it has.
  ComPtr<ITypeLib> gone = LoadStagedLibrary(kTestCtlGonePath);
  ASSERT_TRUE(gone);
  const ControlInterfaces other = CollectControlInterfaces(gone.get(), kTestCtlClsid);
  EXPECT_TRUE(other.defaultInterface) << "the other coclasses after the control's own";
  EXPECT_FALSE(IsEqualIID(other.defaultIid, kTestCtlIid));
  // A null library has to give an empty result, not a crash.
  const ControlInterfaces none = CollectControlInterfaces(nullptr, kTestCtlClsid);
  EXPECT_FALSE(none.defaultInterface);
  EXPECT_FALSE(none.eventInterface);
}

// A library made in memory with what a reader must survive: a type that aliases itself, a
// dispinterface and a function whose names are longer than their fields, a function with
// 300 parameters (more names than GetNames hands out), and a coclass without a default
// interface.
class OddLibrary : public ::testing::Test {
 protected:
  static constexpr int kParams = 300;
  static std::wstring Long(wchar_t letter, std::size_t length) { return std::wstring(length, letter); }

  void SetUp() override {
    ComPtr<ICreateTypeLib2> create;
    // The path only names the library: no file is written unless SaveAllChanges is called, and
    // this fixture does not call it.
    ASSERT_EQ(CreateTypeLib2(SYS_WIN32, L"C:\\odd.tlb", create.put()), S_OK);
    const GUID libraryId = {0x1A2B3C4D, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x66}};
    create->SetGuid(libraryId);
    create->SetName(const_cast<LPOLESTR>(L"OddLib"));
    create->SetVersion(1, 0);

    ComPtr<ICreateTypeInfo> loop;
    ASSERT_EQ(create->CreateTypeInfo(const_cast<LPOLESTR>(L"Loop"), TKIND_ALIAS, loop.put()), S_OK);
    ComPtr<ITypeInfo> loopInfo;
    // The object under construction also offers ITypeInfo, the form in which AddRefTypeInfo takes
    // a type to refer to.
    ASSERT_EQ(loop->QueryInterface(IID_ITypeInfo, loopInfo.put_void()), S_OK);
    HREFTYPE self = 0;
    // Makes a reference from the alias to itself; used as its target below, it closes a loop that
    // a reader following aliases would never leave without a limit.
    ASSERT_EQ(loop->AddRefTypeInfo(loopInfo.get(), &self), S_OK);
    TYPEDESC alias{};
    alias.vt = VT_USERDEFINED;
    alias.hreftype = self;
    ASSERT_EQ(loop->SetTypeDescAlias(&alias), S_OK);

    const std::wstring interfaceName = Long(L'I', 200);
    ComPtr<ICreateTypeInfo> dispatch;
    ASSERT_EQ(create->CreateTypeInfo(const_cast<LPOLESTR>(interfaceName.c_str()), TKIND_DISPATCH, dispatch.put()), S_OK);
    const GUID dispatchId = {0x1A2B3C4D, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x67}};
    dispatch->SetGuid(dispatchId);
    // A reference handle belongs to the type info that issued it, so the dispinterface needs its
    // own and cannot reuse self.
    HREFTYPE loopRef = 0;
    ASSERT_EQ(dispatch->AddRefTypeInfo(loopInfo.get(), &loopRef), S_OK);
    std::vector<ELEMDESC> params(kParams);
    for (ELEMDESC& p : params) {
      p = {};
      p.tdesc.vt = VT_I4;
      p.paramdesc.wParamFlags = PARAMFLAG_FIN;
    }
    // Only the first parameter has the looping type. The others stay plain integers, so a test can
    // tell whether the reader carried on after it.
    params[0].tdesc.vt = VT_USERDEFINED;
    params[0].tdesc.hreftype = loopRef;
    FUNCDESC function{};
    function.memid = 1;
    function.funckind = FUNC_DISPATCH;
    function.invkind = INVOKE_FUNC;
    function.callconv = CC_STDCALL;
    function.cParams = kParams;
    function.lprgelemdescParam = params.data();
    function.elemdescFunc.tdesc.vt = VT_VOID;
    ASSERT_EQ(dispatch->AddFuncDesc(0, &function), S_OK);
    const std::wstring memberName = Long(L'M', 300);
    const std::wstring paramName = Long(L'p', 80);
    // The function's own name comes first and the parameter names follow, 301 entries in all.
    std::vector<std::wstring> names = {memberName};
    for (int p = 0; p < kParams; ++p)
      names.push_back(paramName + std::to_wstring(p));
    // Collected only once names is complete, since a growing vector may move its strings and leave
    // these pointers dangling.
    std::vector<LPOLESTR> raw;
    for (std::wstring& n : names)
      raw.push_back(n.data());
    ASSERT_EQ(dispatch->SetFuncAndParamNames(0, raw.data(), static_cast<UINT>(raw.size())), S_OK);
    // The temporary string lives until the end of this statement, and so through the call.
    dispatch->SetFuncDocString(0, const_cast<LPOLESTR>(Long(L'd', 400).c_str()));

    ComPtr<ICreateTypeInfo> coclass;
    ASSERT_EQ(create->CreateTypeInfo(const_cast<LPOLESTR>(L"NoDefault"), TKIND_COCLASS, coclass.put()), S_OK);
    ComPtr<ITypeInfo> dispatchInfo;
    ASSERT_EQ(dispatch->QueryInterface(IID_ITypeInfo, dispatchInfo.put_void()), S_OK);
    HREFTYPE implemented = 0;
    ASSERT_EQ(coclass->AddRefTypeInfo(dispatchInfo.get(), &implemented), S_OK);
    ASSERT_EQ(coclass->AddImplType(0, implemented), S_OK);
    // With no flags set the interface is neither the default nor an event source, so a reader that
    // goes by these flags has nothing to choose.
    ASSERT_EQ(coclass->SetImplTypeFlags(0, 0), S_OK);

    // The tests read the same object through ITypeLib, with no saving or loading in between.
    ASSERT_EQ(create->QueryInterface(IID_ITypeLib, library_.put_void()), S_OK);
    dispatch_ = dispatchInfo;
  }

  ComPtr<ITypeLib> library_;
  ComPtr<ITypeInfo> dispatch_;
};

// Describes the one oversized function and checks the bytes behind the record before looking at
// its contents, as an overrun would make those meaningless.
TEST_F(OddLibrary, RecordsStayWithinTheirFields) {
  // Records in a guarded frame: nothing may be written past them.
  struct Guarded {
    OcxMemberDesc desc;
    char canary[16];
  } guarded;
  std::memset(guarded.canary, 0x5A, sizeof guarded.canary);
  ASSERT_TRUE(DescribeFunction(dispatch_.get(), 0, &guarded.desc, ParamMemory::kTaskAllocator));
  for (char c : guarded.canary)
    ASSERT_EQ(c, 0x5A);
  const OcxMemberDesc& desc = guarded.desc;
  // The name has 300 letters and the help text 400; both end at 255 characters and a zero.
  EXPECT_EQ(std::strlen(desc.name), 255u) << "cut to the field";
  EXPECT_EQ(std::strlen(desc.doc), 255u);
  ASSERT_EQ(desc.paramCount, kParams);
  EXPECT_EQ(desc.params[0].vt, VT_EMPTY) << "a type that aliases itself resolves to nothing";
  EXPECT_STREQ(desc.params[0].typeName, "Loop");
  // The full name is 80 letters and the digit 0, so 81 characters are cut to 63 and the number is
  // lost.
  EXPECT_EQ(std::strlen(desc.params[0].name), 63u) << "parameter names are cut to 63 characters";
  // Entry 0 of the names is the function's own, so params[98] gets entry 99, the last of the
  // hundred, and params[99] stays empty.
  EXPECT_NE(desc.params[98].name[0], '\0') << "names 1 to 99 of the hundred GetNames hands out";
  EXPECT_EQ(desc.params[99].name[0], '\0');
  // Type and flags come from the function description, not from the names, so they must be right
  // even for parameter 299, which has no name.
  EXPECT_EQ(desc.params[kParams - 1].vt, VT_I4);
  EXPECT_EQ(desc.params[kParams - 1].flags, PARAMFLAG_FIN);
  CoTaskMemFree(desc.params);
}

TEST_F(OddLibrary, NoDefaultInterfaceAndCutInterfaceNames) {
  // The null id matches no class here, and the only coclass marks no default, so both interfaces
  // must stay empty.
  const ControlInterfaces found = CollectControlInterfaces(library_.get(), GUID_NULL);
  EXPECT_FALSE(found.defaultInterface);
  EXPECT_FALSE(found.eventInterface);
  const std::vector<OcxInterfaceRecord> records = ListDispInterfaces(library_.get());
  // The alias and the coclass are not dispinterfaces, so only the one with the long name is
  // listed.
  ASSERT_EQ(records.size(), 1u);
  // The name was made 200 letters long and is cut to 127.
  EXPECT_EQ(std::strlen(records[0].name), 127u);
  EXPECT_EQ(records[0].flags, 0);
}

}  // namespace
