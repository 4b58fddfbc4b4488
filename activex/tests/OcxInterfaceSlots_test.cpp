// Slot conformance of the servers' binding interfaces: every slot sits at its position with
// its declared signature and convention, and the real object answers through the raw
// vtable entry with the stack pointer unchanged (a wrong convention or argument count
// shifts it).
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <type_traits>

#include "testing/framework/FakeCallLog.h"
#include "base/Handles.h"
#include "OcxInterfaces.h"

namespace {

using tolq::testing::VtableSlotOf;

// X(class, slot, method, convention, result, argument types...); the first interface's slots
// are inherited unchanged by the extended one.
#define OCX_CONTROL_INFO_SLOTS(X)                                                             \
  X(IOcxControlInfo, 3, LoadByClsid, STDMETHODCALLTYPE, HRESULT, DWORD, DWORD, DWORD, DWORD)  \
  X(IOcxControlInfo, 4, LoadByProgId, STDMETHODCALLTYPE, HRESULT, const char*)                \
  X(IOcxControlInfo, 5, CollectTypeInfo, STDMETHODCALLTYPE, HRESULT)                          \
  X(IOcxControlInfo, 6, GetTypeAttributes, STDMETHODCALLTYPE, int, int, TYPEATTR**)           \
  X(IOcxControlInfo, 7, GetFunctionCount, STDMETHODCALLTYPE, int, ITypeInfo*, USHORT*)        \
  X(IOcxControlInfo, 8, GetFunctionCountAt, STDMETHODCALLTYPE, int, int, USHORT*)             \
  X(IOcxControlInfo, 9, GetVariableCount, STDMETHODCALLTYPE, int, ITypeInfo*, USHORT*)        \
  X(IOcxControlInfo, 10, GetVariableCountAt, STDMETHODCALLTYPE, int, int, USHORT*)            \
  X(IOcxControlInfo, 11, Reserved11, STDMETHODCALLTYPE, int)                                  \
  X(IOcxControlInfo, 12, DescribeFunction, STDMETHODCALLTYPE, int, ITypeInfo*, int, OcxMemberDesc*)     \
  X(IOcxControlInfo, 13, DescribeFunctionText, STDMETHODCALLTYPE, int, ITypeInfo*, int, OcxMemberDesc*) \
  X(IOcxControlInfo, 14, DescribeVariable, STDMETHODCALLTYPE, int, ITypeInfo*, int, OcxPropertyDesc*)   \
  X(IOcxControlInfo, 15, Reserved15, STDMETHODCALLTYPE, int)                                  \
  X(IOcxControlInfo, 16, GetDefaultInterface, STDMETHODCALLTYPE, ITypeInfo*)                  \
  X(IOcxControlInfo, 17, GetEventInterface, STDMETHODCALLTYPE, ITypeInfo*)                    \
  X(IOcxControlInfo2, 18, ListInterfaces, STDMETHODCALLTYPE, const OcxInterfaceList*)          \
  X(IOcxControlInfo2, 19, GetTypeInfoAt, STDMETHODCALLTYPE, ITypeInfo*, int)                   \
  X(IOcxControlInfo2, 20, DeleteThis, STDMETHODCALLTYPE, void, unsigned)

// Numbering starts at 3 because IUnknown takes slots 0 to 2. It runs on across the derived
// interfaces: 3 to 19 in the first, 20 in the second, 21 to 23 in the third. A method inserted in
// an earlier interface would move the slots of the later ones. The two create calls differ in
// their result: HRESULT by ProgID, int by CLSID.
#define OCX_CONTAINER_SLOTS(X)                                                                            \
  X(IOcxContainer, 3, CreateControlByProgId, STDMETHODCALLTYPE, HRESULT, const char*, const RECT*, HWND, OcxContext) \
  X(IOcxContainer, 4, CreateControlByClsid, STDMETHODCALLTYPE, int, DWORD, DWORD, DWORD, DWORD, const RECT*, HWND,  \
    OcxContext)                                                                                                     \
  X(IOcxContainer, 5, InvokeMethodByName, STDMETHODCALLTYPE, HRESULT, const char*, int, VARIANT*, VARIANT*)         \
  X(IOcxContainer, 6, GetPropertyByName, STDMETHODCALLTYPE, HRESULT, const char*, int, VARIANT*, VARIANT*)          \
  X(IOcxContainer, 7, PutPropertyByName, STDMETHODCALLTYPE, HRESULT, const char*, int, VARIANT*, VARIANT*)          \
  X(IOcxContainer, 8, SetEventHandlers, STDMETHODCALLTYPE, int, const OcxEventHandlerTable*)                        \
  X(IOcxContainer, 9, SetControlRects, STDMETHODCALLTYPE, int, const RECT*, const RECT*)                            \
  X(IOcxContainer, 10, ShowControlPropertyFrame, STDMETHODCALLTYPE, int, HWND, const char*)                         \
  X(IOcxContainer, 11, GetControlWindow, STDMETHODCALLTYPE, HWND)                                                   \
  X(IOcxContainer, 12, GetControlDispatch, STDMETHODCALLTYPE, IDispatch*)                                           \
  X(IOcxContainer, 13, LoadControlProperties, STDMETHODCALLTYPE, HRESULT)                                           \
  X(IOcxContainer, 14, SaveControlProperties, STDMETHODCALLTYPE, HRESULT)                                           \
  X(IOcxContainer, 15, SetPropertyReadHandler, STDMETHODCALLTYPE, void, OcxPropertyHandler)                         \
  X(IOcxContainer, 16, SetPropertyWriteHandler, STDMETHODCALLTYPE, void, OcxPropertyHandler)                        \
  X(IOcxContainer, 17, SetUserMode, STDMETHODCALLTYPE, void, BOOL)                                                  \
  X(IOcxContainer, 18, DeleteThis, STDMETHODCALLTYPE, void, unsigned)                                               \
  X(IOcxContainer, 19, ConnectEvents, STDMETHODCALLTYPE, int)                                                       \
  X(IOcxContainer2, 20, SetCallback, STDMETHODCALLTYPE, int, IOcxCallback*)                                         \
  X(IOcxContainer3, 21, Reserved21, STDMETHODCALLTYPE, HRESULT, DWORD, DWORD)                                       \
  X(IOcxContainer3, 22, Reserved22, STDMETHODCALLTYPE, HRESULT, DWORD)                                              \
  X(IOcxContainer3, 23, Reserved23, STDMETHODCALLTYPE, HRESULT, DWORD, DWORD, DWORD)

// A separate interface derived from IUnknown, so its numbering starts again at 3.
#define OCX_CALLBACK_SLOTS(X)                                                                \
  X(IOcxCallback, 3, WriteProperty, STDMETHODCALLTYPE, HRESULT, LPCOLESTR, VARIANT*)           \
  X(IOcxCallback, 4, ReadProperty, STDMETHODCALLTYPE, HRESULT, LPCOLESTR, VARIANT*)            \
  X(IOcxCallback, 5, FireEvent, STDMETHODCALLTYPE, HRESULT, DISPID, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)

// Compares the exact member pointer type, convention included. A row must name the interface that
// declares the method: a pointer to an inherited method has the base class in its type, so a row
// giving LoadByClsid under IOcxControlInfo2 would not compile. For a method without arguments the
// variadic part is empty and leaves an empty parameter list.
#define CHECK_SIGNATURE(C, slot, name, CONV, R, ...)                            \
  static_assert(std::is_same_v<decltype(&C::name), R (CONV C::*)(__VA_ARGS__)>, \
                #C "::" #name " (slot " #slot ") differs from its binding signature");
// The tables expand to static_asserts at namespace scope, so a changed signature stops the build.
// The positions are compared when the test runs.
OCX_CONTROL_INFO_SLOTS(CHECK_SIGNATURE)
OCX_CONTAINER_SLOTS(CHECK_SIGNATURE)
OCX_CALLBACK_SLOTS(CHECK_SIGNATURE)

struct Position {
  const char* name;
  // The position written in the table.
  int slot;
  // The position VtableSlotOf finds for the declared method.
  int actual;
};
// The trailing comma lets the three tables follow one another inside a single array initializer.
#define POSITION_ENTRY(C, slot, name, CONV, R, ...) {#name, slot, VtableSlotOf(&C::name)},

TEST(OcxInterfaceSlots, EveryNamedSlotIsAtItsPosition) {
  const Position positions[] = {OCX_CONTROL_INFO_SLOTS(POSITION_ENTRY) OCX_CONTAINER_SLOTS(POSITION_ENTRY)
                                    OCX_CALLBACK_SLOTS(POSITION_ENTRY)};
  for (const Position& p : positions)
    EXPECT_EQ(p.actual, p.slot) << p.name;
  // These two ends are checked by name as well, because the derived interfaces continue right
  // after them, at 18 and 20.
  EXPECT_EQ(VtableSlotOf(&IOcxControlInfo::GetEventInterface), 17) << "the first interface ends at slot 17";
  EXPECT_EQ(VtableSlotOf(&IOcxContainer::ConnectEvents), 19) << "the first version ends at slot 19";
}

// The raw vtable entry of slot, as a plain stdcall function of the object and the arguments.
template <class R, class... Args>
R CallSlot(void* object, int slot, Args... args) {
  using Raw = R(__stdcall*)(void*, Args...);
  // A COM interface pointer points at the object's vtable pointer, so two reads lead to the table
  // of entries.
  void** vtable = *static_cast<void***>(object);
  // Under stdcall the object is passed on the stack as the first argument, so a plain function
  // with a leading void* has the same call layout as the method. The types in Args decide what is
  // pushed and must match the slot's real parameters.
  return reinterpret_cast<Raw>(vtable[slot])(object, args...);
}

// esp before and after one call through a raw slot.
template <class R, class... Args>
bool StackKept(R* result, void* object, int slot, Args... args) {
  // The check relies on stdcall making the callee remove its arguments. For slot 3 the object and
  // four DWORDs are 5 times 4, or 20 bytes; a callee that removed 16 would leave the stack pointer
  // 4 bytes lower than expected.
  void* before;
  void* after;
  // Reads the 32-bit stack pointer, so this helper builds for x86 alone. The volatile keeps the
  // compiler from merging this read with the one after the call.
  asm volatile("movl %%esp, %0" : "=r"(before));
  *result = CallSlot<R>(object, slot, args...);
  // The result is stored through a pointer because the return value is taken by the comparison. A
  // slot returning void, such as DeleteThis, cannot be called through this helper.
  asm volatile("movl %%esp, %0" : "=r"(after));
  return before == after;
}

TEST(OcxInterfaceSlots, TheServerAnswersThroughItsRawSlots) {
  tolq::ComPtr<IOcxControlInfo2> info;
  ASSERT_EQ(CoCreateInstance(CLSID_OcxControlInfo, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxControlInfo2,
                             info.put_void()),
            S_OK);
  // Starts at -1, which neither reserved slot answers: slot 11 gives 0 and slot 15 gives 1.
  int reserved = -1;
  EXPECT_TRUE(StackKept(&reserved, info.get(), 11));
  EXPECT_EQ(reserved, 0);
  EXPECT_TRUE(StackKept(&reserved, info.get(), 15));
  EXPECT_EQ(reserved, 1);
  // Starts at 7 to show that the call writes the 0. With nothing loaded, slot 8 still answers 1
  // for success and reports no functions.
  USHORT count = 7;
  int answered = 0;
  EXPECT_TRUE(StackKept(&answered, info.get(), 8, 0, &count));
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(count, 0) << "nothing loaded";
  HRESULT hr = S_OK;
  // The braces make each argument a DWORD, as the slot declares, where a bare literal would be
  // deduced as int. The four words form {00000001-0002-0000-0300-000004000000}, for which no class
  // is expected in the registry.
  EXPECT_TRUE(StackKept(&hr, info.get(), 3, DWORD{1}, DWORD{2}, DWORD{3}, DWORD{4}));
  EXPECT_EQ(hr, REGDB_E_CLASSNOTREG);
  // A non-null start value, so the null below has to come from the slot's own return.
  ITypeInfo* none = reinterpret_cast<ITypeInfo*>(1);
  EXPECT_TRUE(StackKept(&none, info.get(), 19, 0));
  EXPECT_EQ(none, nullptr);
}

}  // namespace
