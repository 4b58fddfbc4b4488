// Slot conformance of the binding engine header (TolqEngine.h): every slot of every binding
// class sits where the engine and its callers expect it, with the declared convention.
//
// The tables below restate every named slot of the engine contract: position, name,
// calling convention, result and argument types. For each entry
//   * at compile time, the header's declaration must have exactly that type
//     (static_assert on the member-function type, convention included);
//   * at run time, the header's vtable position of the method must be that slot (read from
//     the member-function pointer), for every binding class;
//   * for SystemService, EngineInstance, MessageEngine and WindowRegistry, the recording fake
//     is called through the RAW vtable entry at that index, cast to a plain function pointer
//     of the same signature and convention, with distinct argument values: the fake must log
//     that slot with exactly those arguments, hand back the scripted result, and the stack
//     pointer must be unchanged after the call (all conventions are callee-clean, so a wrong
//     argument count or convention shifts it).
#include <windows.h>
#include <objbase.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "testing/framework/FakeEngine.h"
#include "TolqEngine.h"
#include "TypeLibraryMaker.h"

using tolq::testing::FakeCall;
using tolq::testing::FakeEngineInstance;
using tolq::testing::FakeMessageEngine;
using tolq::testing::FakeObject;
using tolq::testing::FakeScpuContext;
using tolq::testing::FakeSystemService;
using tolq::testing::FakeWindowRegistry;
using tolq::testing::ScopedClassRegistration;

// X(class, slot, method, convention, result, argument types...)
#define SYSTEM_SERVICE_SLOTS(X) \
  X(SystemService, 4, SetLoopWarningCallback, __thiscall, void, LoopWarningProc) \
  X(SystemService, 5, SetLoopThresholds, __thiscall, void, int, int) \
  X(SystemService, 8, SetTextEditor, __thiscall, void, const char*) \
  X(SystemService, 9, EditInfoText, __thiscall, int, ComponentNode*, int) \
  X(SystemService, 10, GetInfoText, __thiscall, int, ComponentNode*, char**) \
  X(SystemService, 11, SetIconEditor, __thiscall, void, const char*) \
  X(SystemService, 12, EditSymbol, __thiscall, int, ComponentNode*, int) \
  X(SystemService, 13, LoadSymbol, __thiscall, void, ComponentNode*) \
  X(SystemService, 15, ImportSymbol, __thiscall, int, const char*, ComponentNode*) \
  X(SystemService, 16, PrepareReopen, __thiscall, void, const char*) \
  X(SystemService, 20, GetCopyCount, __thiscall, int) \
  X(SystemService, 21, GetCopyEntries, __thiscall, int, int*, int*) \
  X(SystemService, 22, GetSingleCopy, __thiscall, int, int*, int*) \
  X(SystemService, 23, GetCopyCommentCount, __thiscall, int) \
  X(SystemService, 24, SetSettingsRoot, __thiscall, void, const char*) \
  X(SystemService, 25, ReadSetting, __thiscall, BOOL, const char*, const char*, int*, void*, int*) \
  X(SystemService, 26, WriteSetting, __thiscall, BOOL, const char*, const char*, int, const void*, int) \
  X(SystemService, 27, DeleteSetting, __thiscall, BOOL, const char*, const char*) \
  X(SystemService, 28, EnumSettings, __thiscall, BOOL, const char*, int, char*, int, int*) \
  X(SystemService, 29, SetCopyPositions, __thiscall, void, const RECT*, int) \
  X(SystemService, 30, GetCopyPositions, __thiscall, int, const RECT**) \
  X(SystemService, 31, SetNamedValue, __thiscall, void, const char*, const void*, int) \
  X(SystemService, 32, GetNamedValue, __thiscall, const void*, const char*, int*) \
  X(SystemService, 33, SetSystemDirectory, __thiscall, void, const char*) \
  X(SystemService, 34, GetProgramDirectory, __thiscall, int, char*, int) \
  X(SystemService, 35, SetProgramDirectory, __thiscall, void, const char*) \
  X(SystemService, 36, SetProgressCallback, __thiscall, void, ProgressProc, int, int) \
  X(SystemService, 37, SetColorIntensity, __thiscall, void, int) \
  X(SystemService, 38, NewComponentNode, __thiscall, ComponentNode*, int, int) \
  X(SystemService, 40, NewConnectionNode, __thiscall, ConnectionNode*, int) \
  X(SystemService, 41, FinishComponentNode, __thiscall, void, ComponentNode*) \
  X(SystemService, 42, GrowTableA, __thiscall, void, ComponentNode*, int) \
  X(SystemService, 43, GrowTableB, __thiscall, void, ComponentNode*, int) \
  X(SystemService, 45, ResizeConnection, __thiscall, void, ConnectionNode*, int) \
  X(SystemService, 46, FreeNode, __thiscall, void, ComponentNode*, int) \
  X(SystemService, 47, FreeConnectionNode, __thiscall, void, ConnectionNode*) \
  X(SystemService, 48, FreeText, __thiscall, void, char*) \
  X(SystemService, 49, SetTableAPinName, __thiscall, void, NameRecord*, int, const char*) \
  X(SystemService, 50, SetTableBPinName, __thiscall, void, NameRecord*, int, const char*) \
  X(SystemService, 51, SetSymbolName, __thiscall, void, NameRecord*, const char*) \
  X(SystemService, 52, SetFunctionName, __thiscall, void, NameRecord*, int, const char*) \
  X(SystemService, 53, ShowAboutBox, __thiscall, void, HWND) \
  X(SystemService, 54, CreateDiagramFile, __thiscall, int, const char*) \
  X(SystemService, 55, PrepareReopenInDesigner, __thiscall, void, const char*) \
  X(SystemService, 56, OpenDiagram, __thiscall, int, const char*, EngineInstance**) \
  X(SystemService, 57, LoadApplication, __thiscall, int, const char*, const int*, EngineInstance**) \
  X(SystemService, 58, LoadDiagram, __thiscall, int, const char*, EngineInstance**) \
  X(SystemService, 60, GetObjectById, __thiscall, void, int, EngineInstance**) \
  X(SystemService, 61, NewDiagram, __thiscall, int, const char*, EngineInstance**) \
  X(SystemService, 64, SetProgramKeyList, __thiscall, void, const char* const*, int) \
  X(SystemService, 65, SetApplicationKey, __thiscall, void, const char*) \
  X(SystemService, 66, IsApplicationKey, __thiscall, int, const char*)

// The slots run from 0 to 107 with 16 numbers left out, which gives 92 rows. A new row needs the
// expected count in EngineInstanceRawSlots and the total in the position test raised with it.
#define ENGINE_INSTANCE_SLOTS(X) \
  X(EngineInstance, 0, AddRef, __thiscall, ULONG) \
  X(EngineInstance, 1, Release, __thiscall, ULONG) \
  X(EngineInstance, 2, GetInfo, __thiscall, InfoRecord*) \
  X(EngineInstance, 3, GetComponent, __thiscall, ComponentRecord*, int) \
  X(EngineInstance, 4, GetId, __thiscall, int) \
  X(EngineInstance, 5, WriteToFile, __thiscall, int, const char*, int) \
  X(EngineInstance, 6, Save, __thiscall, int, const char*) \
  X(EngineInstance, 7, SaveCopy, __thiscall, int, const char*) \
  X(EngineInstance, 8, TakeAsUnchanged, __thiscall, void) \
  X(EngineInstance, 9, SetSymbolBitmap, __thiscall, void, HBITMAP) \
  X(EngineInstance, 10, IsModified, __thiscall, int) \
  X(EngineInstance, 11, Refresh, __thiscall, void) \
  X(EngineInstance, 12, OpenSubInstance, __thiscall, int, int, const char*, EngineInstance**) \
  X(EngineInstance, 13, CopyComponents, __thiscall, int, const int*, int, const char*, EngineInstance**, int*) \
  X(EngineInstance, 14, SetCopyComponents, __thiscall, void, const int*, int) \
  X(EngineInstance, 15, BeginTransfer, __thiscall, void, int) \
  X(EngineInstance, 16, PrepareSource, __thiscall, void) \
  X(EngineInstance, 17, InsertCopies, __thiscall, void, int*, int*, const int*, int) \
  X(EngineInstance, 18, InsertComponent, __thiscall, int, int*, int*) \
  X(EngineInstance, 19, LoadElementFile, __thiscall, int, const char*, int*, int*) \
  X(EngineInstance, 20, CreateElement, __thiscall, int, DWORD, DWORD, DWORD, DWORD, int, int*, int*) \
  X(EngineInstance, 21, RemoveElement, __thiscall, int, int) \
  X(EngineInstance, 22, PrepareReplacement, __thiscall, int, int*, int*) \
  X(EngineInstance, 23, PrepareNestedReplacement, __thiscall, int, int*, const int*, int, int*, int*, int*) \
  X(EngineInstance, 24, PasteConnections, __thiscall, void, ComponentNode**, const POINT*) \
  X(EngineInstance, 25, SetCopyConnections, __thiscall, void, ConnectionNode**, int) \
  X(EngineInstance, 26, SetCopyComments, __thiscall, void, CommentRecord**, int) \
  X(EngineInstance, 27, PasteComments, __thiscall, void, const POINT*) \
  X(EngineInstance, 28, SetComment, __thiscall, void, CommentRecord*, const char*, const void*, const RECT*, int) \
  X(EngineInstance, 29, GetElementMemorySize, __thiscall, int, int) \
  X(EngineInstance, 30, GetMemorySize, __thiscall, int) \
  X(EngineInstance, 32, GetDataSize, __thiscall, int) \
  X(EngineInstance, 33, OutputPinAdded, __thiscall, void, int) \
  X(EngineInstance, 34, OutputPinRemoved, __thiscall, void, int) \
  X(EngineInstance, 35, InputPinAdded, __thiscall, void, int) \
  X(EngineInstance, 36, InputPinRemoved, __thiscall, void, int) \
  X(EngineInstance, 37, GetOutputFormat, __thiscall, int, int, int, int) \
  X(EngineInstance, 38, GetInputFormat, __thiscall, int, int, int, int) \
  X(EngineInstance, 40, GetInputCount, __thiscall, int, int, int) \
  X(EngineInstance, 41, GetOutputCount, __thiscall, int, int, int) \
  X(EngineInstance, 42, Connect, __thiscall, int, int, int, int, int) \
  X(EngineInstance, 43, ConnectWithInfo, __thiscall, int, int, int, int, int, int) \
  X(EngineInstance, 44, Disconnect, __thiscall, int, int, int, int, int) \
  X(EngineInstance, 46, GetConnectionInfo, __thiscall, int, int, int, int, int, int*) \
  X(EngineInstance, 47, SetTabPosition, __thiscall, void, int, int, int, int, int) \
  X(EngineInstance, 48, SetElementTransform, __thiscall, void, int, int, const ViewTransform*) \
  X(EngineInstance, 49, SetTransform, __thiscall, void, const ViewTransform*) \
  X(EngineInstance, 50, GetFormatList, __thiscall, void, int*, FormatListEntry8**) \
  X(EngineInstance, 52, GetFormatDescription, __thiscall, const FormatDescA*, int) \
  X(EngineInstance, 53, GetFormatName, __thiscall, const char*, int) \
  X(EngineInstance, 54, CreateStructFormat, __thiscall, int, const FormatDescB*) \
  X(EngineInstance, 55, CopyConnectionFormat, __thiscall, int, int, EngineInstance*) \
  X(EngineInstance, 56, GetFormatLineWidth, __thiscall, int, int, int*) \
  X(EngineInstance, 57, GetFormatBrush, __thiscall, FormatStyle*, int, int*, int) \
  X(EngineInstance, 59, EnterElement, __thiscall, int, int) \
  X(EngineInstance, 60, LeaveElement, __thiscall, int) \
  X(EngineInstance, 63, ProcessCycle, __thiscall, int) \
  X(EngineInstance, 64, Reset, __thiscall, int) \
  X(EngineInstance, 66, ViewCommand, __thiscall, void, const struct ViewCommand*) \
  X(EngineInstance, 67, SendToElement, __thiscall, void, int, const void*) \
  X(EngineInstance, 69, SendToRoot, __thiscall, void, BSTMESSAGE*) \
  X(EngineInstance, 70, SendToNode, __thiscall, void, int, BSTMESSAGE*) \
  X(EngineInstance, 71, DeliverMessage, __thiscall, void, const int*, BSTMESSAGE*) \
  X(EngineInstance, 72, SendGuiMessage, __thiscall, int, GUIMESSAGE*) \
  X(EngineInstance, 73, SendGuiToNode, __thiscall, void, int, GUIMESSAGE*) \
  X(EngineInstance, 76, GetComponentAt, __thiscall, ComponentNode*, int, int) \
  X(EngineInstance, 77, SetVendorData, __thiscall, void, const char* const*) \
  X(EngineInstance, 78, FindComponent, __thiscall, int, const GUID*) \
  X(EngineInstance, 79, GetComponentClsid, __thiscall, void, DWORD*, int, int) \
  X(EngineInstance, 80, GetComponentNumber, __thiscall, int, int) \
  X(EngineInstance, 82, GetTableSizes, __thiscall, void, int*, int*) \
  X(EngineInstance, 83, BeginModification, __thiscall, void) \
  X(EngineInstance, 84, StampVendorData, __thiscall, void, const char* const*) \
  X(EngineInstance, 85, EndModification, __thiscall, void) \
  X(EngineInstance, 88, PinTablesChanged, __thiscall, void, int) \
  X(EngineInstance, 89, LinkSubInstance, __thiscall, void, EngineInstance*) \
  X(EngineInstance, 90, SubInstanceClosed, __thiscall, void) \
  X(EngineInstance, 91, SetLogOptions, __thiscall, void, int) \
  X(EngineInstance, 92, GetLogOptions, __thiscall, int) \
  X(EngineInstance, 93, GetLog, __thiscall, const LogRecord*) \
  X(EngineInstance, 94, ClearLog, __thiscall, void) \
  X(EngineInstance, 95, TableAPinAdded, __thiscall, void, int, int) \
  X(EngineInstance, 96, TableAPinRemoved, __thiscall, void, int, int) \
  X(EngineInstance, 97, TableBPinAdded, __thiscall, void, int, int) \
  X(EngineInstance, 98, TableBPinRemoved, __thiscall, void, int, int) \
  X(EngineInstance, 99, SetInfoText, __thiscall, void, const char*) \
  X(EngineInstance, 100, LoadSymbolState, __thiscall, void, const void*, int) \
  X(EngineInstance, 101, SetSourceFormat, __thiscall, void, ComponentNode*, int, int) \
  X(EngineInstance, 102, SetSinkFormat, __thiscall, void, ComponentNode*, int, int) \
  X(EngineInstance, 104, RegisterFormat, __thiscall, int, const FormatDescB*) \
  X(EngineInstance, 106, SetComponentClass, __thiscall, void, ComponentNode*, int, const GUID*) \
  X(EngineInstance, 107, CreateComponentFile, __thiscall, int, const char*, EngineInstance**)

// The first slot after the three of IUnknown. Its five arguments take 20 bytes, and as __stdcall
// also pushes the object, the callee has to remove 24.
#define MESSAGE_ENGINE_SLOTS(X) \
  X(MessageEngine, 3, RouteOutput, __stdcall, HRESULT, SCPU*, int, int, void*, int)

// GetLastError is the one row that returns a plain int instead of an HRESULT.
#define WINDOW_REGISTRY_SLOTS(X) \
  X(WindowRegistry, 3, AddWindow, __stdcall, HRESULT, HWND) \
  X(WindowRegistry, 4, SetPickAperture, __stdcall, HRESULT, const float*, HWND) \
  X(WindowRegistry, 5, SetPickId, __stdcall, HRESULT, int, HWND) \
  X(WindowRegistry, 8, SetSegmentTransform, __stdcall, HRESULT, int, const double*, HWND) \
  X(WindowRegistry, 11, DeleteSegment, __stdcall, HRESULT, int, HWND) \
  X(WindowRegistry, 18, OpenSegment, __stdcall, HRESULT, int, HWND) \
  X(WindowRegistry, 19, CreateSegment, __stdcall, HRESULT, int*, HWND) \
  X(WindowRegistry, 20, SetSegmentFlag, __stdcall, HRESULT, int, int, HWND) \
  X(WindowRegistry, 21, SetSegmentMode, __stdcall, HRESULT, int, int, HWND) \
  X(WindowRegistry, 22, CloseSegment, __stdcall, HRESULT, HWND) \
  X(WindowRegistry, 23, Polyline, __stdcall, HRESULT, const int*, const float*, HWND) \
  X(WindowRegistry, 24, Polygon, __stdcall, HRESULT, const int*, const float*, HWND) \
  X(WindowRegistry, 25, BeginSegment, __stdcall, HRESULT, int, HWND) \
  X(WindowRegistry, 26, RemoveWindow, __stdcall, HRESULT, HWND) \
  X(WindowRegistry, 27, Pick, __stdcall, HRESULT, const float*, HWND, int*, int) \
  X(WindowRegistry, 30, Init, __stdcall, HRESULT, int) \
  X(WindowRegistry, 32, GetLastError, __stdcall, int)

// Feeds the signature and position checks only. The raw calls to this class are written out by
// hand in TypeLibraryMakerRawSlots, because they go to the engine's real object, which keeps no
// call log.
#define TYPE_LIBRARY_MAKER_SLOTS(X) \
  X(TypeLibraryMaker, 6, SetVersion, __stdcall, HRESULT, int, int) \
  X(TypeLibraryMaker, 14, CreateTypeLibrary, __stdcall, HRESULT, int, const char*, const char*, int) \
  X(TypeLibraryMaker, 15, SetModel, __stdcall, HRESULT, const void*)

// This table and those below it serve the two header checks; no raw calls are generated from them.
#define GENERATION_SERVICE_SLOTS(X) \
  X(GenerationService, 4, LoadElement, __stdcall, HRESULT, int, const char*, int, int*, int*, int*) \
  X(GenerationService, 6, AddInputPin, __stdcall, HRESULT, int, int, int*, IUnknown*) \
  X(GenerationService, 7, AddOutputPin, __stdcall, HRESULT, int, int, int*, IUnknown*) \
  X(GenerationService, 8, DeleteInputPin, __stdcall, HRESULT, int, int) \
  X(GenerationService, 9, DeleteOutputPin, __stdcall, HRESULT, int, int) \
  X(GenerationService, 10, CountInputPins, __stdcall, HRESULT, int, int*) \
  X(GenerationService, 11, CountOutputPins, __stdcall, HRESULT, int, int*) \
  X(GenerationService, 12, SetInputPinName, __stdcall, HRESULT, int, const char*, int) \
  X(GenerationService, 13, SetOutputPinName, __stdcall, HRESULT, int, const char*, int) \
  X(GenerationService, 15, Connect, __stdcall, HRESULT, int, int, int, int, int) \
  X(GenerationService, 17, SetFaceBitmap, __stdcall, HRESULT, int, HBITMAP) \
  X(GenerationService, 18, PresetElementInput, __stdcall, HRESULT, int, int, int, int, const void*) \
  X(GenerationService, 22, ImportFormat, __stdcall, HRESULT, int, int, int, int*) \
  X(GenerationService, 23, SetElementData, __stdcall, HRESULT, int, int, const void*) \
  X(GenerationService, 27, SetCaption, __stdcall, HRESULT, int, const char*) \
  X(GenerationService, 28, CreateFormat, __stdcall, HRESULT, int, IFormatDescription*, int*) \
  X(GenerationService, 29, GetFormat, __stdcall, HRESULT, int, int, IFormatDescription**) \
  X(GenerationService, 30, GetFormatAppearance, __stdcall, HRESULT, int, int, const int**, int*) \
  X(GenerationService, 31, GetInputPinPosition, __stdcall, HRESULT, int, int, PinPosition*) \
  X(GenerationService, 32, GetOutputPinPosition, __stdcall, HRESULT, int, int, PinPosition*) \
  X(GenerationService, 33, GetInputPinFormat, __stdcall, HRESULT, int, int, int, int*) \
  X(GenerationService, 34, GetOutputPinFormat, __stdcall, HRESULT, int, int, int, int*) \
  X(GenerationService, 35, ListFormats, __stdcall, HRESULT, int, IFormatList**) \
  X(GenerationService, 36, DefineStructFormat, __stdcall, HRESULT, int, const char*, int, int, SAFEARRAY*, int*)

// The rows follow the vtable, not the order of use: Commit sits before Begin. Both have the same
// signature, so swapping them would pass the static_assert and be caught by the position test
// alone.
#define GENERATION_TRANSACTION_SLOTS(X) \
  X(GenerationTransaction, 3, Commit, __stdcall, HRESULT, int, int, int*) \
  X(GenerationTransaction, 4, Begin, __stdcall, HRESULT, int, int, int*)

#define GENERATION_CANCEL_SLOTS(X) \
  X(GenerationCancel, 5, Cancel, __stdcall, HRESULT, int)

// Slots 4 to 12 share one signature, and so do 13 to 16. The compiler cannot tell such methods
// apart, so their order rests on the position test.
#define PIN_PLACEMENT_SLOTS(X) \
  X(PinPlacement, 4, Reset, __stdcall, HRESULT) \
  X(PinPlacement, 5, NextPinTop, __stdcall, HRESULT) \
  X(PinPlacement, 6, NextPinBottom, __stdcall, HRESULT) \
  X(PinPlacement, 7, NextPinLeft, __stdcall, HRESULT) \
  X(PinPlacement, 8, NextPinRight, __stdcall, HRESULT) \
  X(PinPlacement, 9, GapTop, __stdcall, HRESULT) \
  X(PinPlacement, 10, GapBottom, __stdcall, HRESULT) \
  X(PinPlacement, 11, GapLeft, __stdcall, HRESULT) \
  X(PinPlacement, 12, GapRight, __stdcall, HRESULT) \
  X(PinPlacement, 13, SetTopCount, __stdcall, HRESULT, int) \
  X(PinPlacement, 14, SetBottomCount, __stdcall, HRESULT, int) \
  X(PinPlacement, 15, SetLeftCount, __stdcall, HRESULT, int) \
  X(PinPlacement, 16, SetRightCount, __stdcall, HRESULT, int)

#define PIN_DEFINITION_SLOTS(X) \
  X(PinDefinition, 4, SetPosition, __stdcall, HRESULT, const PinPosition*)

#define I_FORMAT_DESCRIPTION_SLOTS(X) \
  X(IFormatDescription, 3, GetFlags, __stdcall, HRESULT, int*) \
  X(IFormatDescription, 4, GetDimensions, __stdcall, HRESULT, int*) \
  X(IFormatDescription, 5, GetName, __stdcall, HRESULT, char**) \
  X(IFormatDescription, 6, GetMemberCount, __stdcall, HRESULT, int*) \
  X(IFormatDescription, 7, GetMembers, __stdcall, HRESULT, int**) \
  X(IFormatDescription, 8, Define, __stdcall, HRESULT, int, const char*, int, int, int, const int*) \
  X(IFormatDescription, 9, GetId, __stdcall, HRESULT, int*)

#define I_FORMAT_LIST_SLOTS(X) \
  X(IFormatList, 3, GetCount, __stdcall, HRESULT, int*) \
  X(IFormatList, 6, GetItem, __stdcall, HRESULT, int, IFormatDescription**)

// LoadByClsid takes the 16-byte CLSID by value. MakeArg accepts pointers and integers only, so
// this table could not be turned into raw calls without a new generator. The last two rows return
// a plain int.
#define OCX_TYPE_INFO_SERVICE_SLOTS(X) \
  X(OcxTypeInfoService, 3, LoadByClsid, __stdcall, HRESULT, CLSID) \
  X(OcxTypeInfoService, 5, CollectTypeInfo, __stdcall, HRESULT) \
  X(OcxTypeInfoService, 7, GetFunctionCount, __stdcall, HRESULT, int, USHORT*) \
  X(OcxTypeInfoService, 9, GetVariableCount, __stdcall, HRESULT, int, USHORT*) \
  X(OcxTypeInfoService, 12, DescribeFunction, __stdcall, HRESULT, int, int, OcxMemberDesc*) \
  X(OcxTypeInfoService, 14, DescribeVariable, __stdcall, HRESULT, int, int, OcxPropertyDesc*) \
  X(OcxTypeInfoService, 16, GetDefaultInterface, __stdcall, int) \
  X(OcxTypeInfoService, 17, GetEventInterface, __stdcall, int)

// Agrees with the table above in slots 3, 7 and 12, signatures included.
#define COM_TYPE_INFO_SERVICE_SLOTS(X) \
  X(ComTypeInfoService, 3, LoadByClsid, __stdcall, HRESULT, CLSID) \
  X(ComTypeInfoService, 7, GetFunctionCount, __stdcall, HRESULT, int, USHORT*) \
  X(ComTypeInfoService, 12, DescribeFunction, __stdcall, HRESULT, int, int, OcxMemberDesc*) \
  X(ComTypeInfoService, 18, ListInterfaces, __stdcall, const OcxInterfaceList*) \
  X(ComTypeInfoService, 19, GetTypeInfoAt, __stdcall, int, int)

// DeliverMessage takes the same argument list as MessageEngine::RouteOutput.
#define I_TOLQ_DLL_SLOTS(X) \
  X(ITolqDll, 3, CreateElement, __stdcall, HRESULT, int) \
  X(ITolqDll, 4, LoadElement, __stdcall, HRESULT, void*, int) \
  X(ITolqDll, 5, SaveElement, __stdcall, HRESULT, void**, int*) \
  X(ITolqDll, 6, DeliverMessage, __stdcall, HRESULT, SCPU*, int, int, void*, int)

namespace {

// ---------------------------------------------------------------------------------------
// 1. Compile time: the header declares every slot with exactly the contract's type.
// ---------------------------------------------------------------------------------------
#define CHECK_SIGNATURE(C, slot, name, CONV, R, ...)                                    \
  static_assert(std::is_same_v<decltype(&C::name), R (CONV C::*)(__VA_ARGS__)>,         \
                #C "::" #name " (slot " #slot ") differs from the contract's signature");

// Each row turns into one static_assert, so a mismatch stops the build with class, method and slot
// in the message. Taking &C::name also requires that a listed name is not overloaded, otherwise
// the expression is ambiguous.
SYSTEM_SERVICE_SLOTS(CHECK_SIGNATURE)
ENGINE_INSTANCE_SLOTS(CHECK_SIGNATURE)
MESSAGE_ENGINE_SLOTS(CHECK_SIGNATURE)
WINDOW_REGISTRY_SLOTS(CHECK_SIGNATURE)
TYPE_LIBRARY_MAKER_SLOTS(CHECK_SIGNATURE)
GENERATION_SERVICE_SLOTS(CHECK_SIGNATURE)
GENERATION_TRANSACTION_SLOTS(CHECK_SIGNATURE)
GENERATION_CANCEL_SLOTS(CHECK_SIGNATURE)
PIN_PLACEMENT_SLOTS(CHECK_SIGNATURE)
PIN_DEFINITION_SLOTS(CHECK_SIGNATURE)
I_FORMAT_DESCRIPTION_SLOTS(CHECK_SIGNATURE)
I_FORMAT_LIST_SLOTS(CHECK_SIGNATURE)
OCX_TYPE_INFO_SERVICE_SLOTS(CHECK_SIGNATURE)
COM_TYPE_INFO_SERVICE_SLOTS(CHECK_SIGNATURE)
I_TOLQ_DLL_SLOTS(CHECK_SIGNATURE)

// No binding class may grow a virtual destructor (two slots under MinGW's ABI).
static_assert(!std::has_virtual_destructor_v<SystemService> &&
              !std::has_virtual_destructor_v<EngineInstance> &&
              !std::has_virtual_destructor_v<MessageEngine> &&
              !std::has_virtual_destructor_v<WindowRegistry> &&
              !std::has_virtual_destructor_v<TypeLibraryMaker> &&
              !std::has_virtual_destructor_v<GenerationService> &&
              !std::has_virtual_destructor_v<ITolqDll>);
// EngineInstance is not IUnknown: its slot 0 is its own AddRef.
static_assert(!std::is_base_of_v<IUnknown, EngineInstance>);

// The callbacks are __stdcall (a plain MinGW function would be cdecl).
static_assert(std::is_same_v<LoopWarningProc, int(__stdcall*)(void)>);
// With cdecl the callback would leave its 4-byte argument on the stack, and an engine that expects
// the callee to remove it would go on with a shifted stack pointer.
static_assert(std::is_same_v<ProgressProc, int(__stdcall*)(int)>);

// ---------------------------------------------------------------------------------------
// 2. Vtable position of every named method, read from its member-function pointer (for a
//    virtual method it holds 1 + the byte offset of its vtable entry).
// ---------------------------------------------------------------------------------------
using tolq::testing::VtableSlotOf;

// Pairs the slot written in the table with the one the compiler gave the method in the header; the
// two names only serve the failure message.
struct PositionEntry {
  const char* cls;
  const char* name;
  int slot;
  int headerSlot;
};

// The closing comma lets the expansions of several tables stand next to each other in one
// initializer. As a worked case, a method in slot 4 has the member pointer value 1 + 4 * 4 = 17,
// from which the slot is read back as (17 - 1) / 4.
#define POSITION_ENTRY(C, slot, name, CONV, R, ...) {#C, #name, slot, VtableSlotOf(&C::name)},

TEST(SlotConformance, EveryNamedSlotOfEveryBindingClassIsAtItsPosition) {
  const PositionEntry entries[] = {
      SYSTEM_SERVICE_SLOTS(POSITION_ENTRY) ENGINE_INSTANCE_SLOTS(POSITION_ENTRY)
      MESSAGE_ENGINE_SLOTS(POSITION_ENTRY) WINDOW_REGISTRY_SLOTS(POSITION_ENTRY)
      TYPE_LIBRARY_MAKER_SLOTS(POSITION_ENTRY) GENERATION_SERVICE_SLOTS(POSITION_ENTRY)
      GENERATION_TRANSACTION_SLOTS(POSITION_ENTRY) GENERATION_CANCEL_SLOTS(POSITION_ENTRY)
      PIN_PLACEMENT_SLOTS(POSITION_ENTRY) PIN_DEFINITION_SLOTS(POSITION_ENTRY)
      I_FORMAT_DESCRIPTION_SLOTS(POSITION_ENTRY) I_FORMAT_LIST_SLOTS(POSITION_ENTRY)
      OCX_TYPE_INFO_SERVICE_SLOTS(POSITION_ENTRY) COM_TYPE_INFO_SERVICE_SLOTS(POSITION_ENTRY)
      I_TOLQ_DLL_SLOTS(POSITION_ENTRY)};
  // Guards against a row dropped from a table, which the loop could not notice. The sum in table
  // order is 52 + 92 + 1 + 17 + 3 + 24 + 2 + 1 + 13 + 1 + 7 + 2 + 8 + 5 + 4 = 232.
  EXPECT_EQ(std::size(entries), 232u);
  for (const PositionEntry& e : entries)
    EXPECT_EQ(e.headerSlot, e.slot) << e.cls << "::" << e.name;
  // The IUnknown slots of the COM classes.
  EXPECT_EQ(VtableSlotOf(static_cast<HRESULT (STDMETHODCALLTYPE IUnknown::*)(REFIID, void**)>(
                &IUnknown::QueryInterface)),
            0);
  // AddRef and Release are not in the SystemService table, so their positions are checked here.
  // They confirm that its own methods begin behind the IUnknown part.
  EXPECT_EQ(VtableSlotOf(&SystemService::AddRef), 1);
  EXPECT_EQ(VtableSlotOf(&SystemService::Release), 2);
  EXPECT_EQ(VtableSlotOf(&WindowRegistry::Release), 2);
}

// The last slot of each class is the last declared one (no stray virtual after it).
TEST(SlotConformance, ClassesEndAtTheirLastSlot) {
  // A virtual inserted anywhere earlier would push these up by one, so the last named slot is a
  // quick test for the length of the whole class.
  EXPECT_EQ(VtableSlotOf(&SystemService::IsApplicationKey), 66);
  EXPECT_EQ(VtableSlotOf(&EngineInstance::CreateComponentFile), 107);
  EXPECT_EQ(VtableSlotOf(&WindowRegistry::GetLastError), 32);
  EXPECT_EQ(VtableSlotOf(&GenerationService::DefineStructFormat), 36);
  EXPECT_EQ(VtableSlotOf(&ITolqDll::DeliverMessage), 6);
  // Reserved placeholders carry their slot number in their name.
  EXPECT_EQ(VtableSlotOf(&SystemService::Reserved63), 63);
  // A placeholder found at its own number shows that the gap around it has the right length. Here
  // 105 is the single slot between RegisterFormat at 104 and SetComponentClass at 106.
  EXPECT_EQ(VtableSlotOf(&EngineInstance::Reserved105), 105);
  EXPECT_EQ(VtableSlotOf(&WindowRegistry::Reserved31), 31);
  EXPECT_EQ(VtableSlotOf(&OcxTypeInfoService::Reserved15), 15);
  EXPECT_EQ(VtableSlotOf(&ComTypeInfoService::Reserved17), 17);
  EXPECT_EQ(VtableSlotOf(&TypeLibraryMaker::Reserved13), 13);
}

// ---------------------------------------------------------------------------------------
// 3. Raw vtable calls into the recording fakes.
// ---------------------------------------------------------------------------------------

// Valid, writable memory for pointer arguments (fakes write out-instances through them).
alignas(16) unsigned char g_scratch[12][64];

// A distinct value for argument i of a call to `slot`.
template <class T>
T MakeArg(int slot, int i) {
  // Function pointers get a bare number, such as 0x00C0DE40 for slot 4, argument 0. There is no
  // code behind it, so a fake may record the value but must not call it.
  if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
    return reinterpret_cast<T>(static_cast<uintptr_t>(0x00C0DE00 + slot * 16 + i));
  } else if constexpr (std::is_pointer_v<T>) {
    // Each argument position has its own row, so two pointers of one call differ and a swap shows.
    // Clearing it removes what the previous call wrote. The longest raw signature has seven
    // arguments, well within the twelve rows. Handles such as HWND are pointer types and come from
    // here too.
    std::memset(g_scratch[i], 0, sizeof g_scratch[i]);
    return reinterpret_cast<T>(&g_scratch[i][0]);
  } else {
    static_assert(std::is_integral_v<T>, "add a generator for this argument type");
    // The upper half tells the slot and the lower half the position. For EngineInstance::Connect
    // in slot 42 the first two arguments are 0x002B0101 and 0x002B0202, so exchanged or shifted
    // arguments cannot look equal.
    return static_cast<T>(0x10000 * (slot + 1) + 0x101 * (i + 1));
  }
}

// Stack-pointer probe. A call through a pointer to tolq_esp_probe_enter (cast to the
// signature under test) records ESP at entry, swaps the return address, jumps to the target
// (tolq_probe_target) and records ESP when the target returns. The bytes the target removed
// from the stack are (return ESP - entry ESP - 4); they must equal the bytes the caller
// pushed under the signature, else the convention or argument count is wrong.
extern "C" {
// The probe keeps its state in globals because it may not disturb the stack it measures. There is
// one set of them, so a probed call must not run inside another: the inner one would overwrite the
// saved return address. The C linkage gives the plain names that the assembly refers to with a
// leading underscore.
uintptr_t tolq_probe_target, tolq_probe_entry_esp, tolq_probe_return_esp, tolq_probe_return_addr;
void tolq_esp_probe_enter();
}
// Only EDX is used on the way in, since ECX may carry the object of a __thiscall. The return
// address is replaced in place, so the target finds its arguments at the usual offsets. On the way
// back no register is changed, which leaves the result in EAX intact. The final jump goes through
// memory because the target's ret has already popped the stack slot.
asm(R"(
    .text
    .globl _tolq_esp_probe_enter
_tolq_esp_probe_enter:
    movl %esp, _tolq_probe_entry_esp
    movl (%esp), %edx
    movl %edx, _tolq_probe_return_addr
    movl $_tolq_esp_probe_return, (%esp)
    jmp *_tolq_probe_target
_tolq_esp_probe_return:
    movl %esp, _tolq_probe_return_esp
    jmp *_tolq_probe_return_addr
)");

// Bytes a caller pushes for these arguments (each rounded up to 4).
template <class... A>
constexpr int StackBytes() {
  // The leading 0 covers an empty argument list. A short counts as 4 bytes, as it does on the
  // stack.
  return (0 + ... + static_cast<int>((sizeof(A) + 3) & ~size_t{3}));
}

// Calls target through the probe with the signature Fn; returns (bytes the target removed)
// minus pushedBytes: 0 when caller and callee agree. alloca forces a frame pointer, so this
// function still returns correctly when the stack pointer moved.
template <class R, class Fn, class... A>
__attribute__((noinline)) int CallMeasuringEsp(R* result, int pushedBytes, void* target, A... args) {
  // The volatile write keeps the compiler from dropping the unused block, and with it the frame
  // pointer.
  volatile char* keepFrame = static_cast<volatile char*>(__builtin_alloca(16));
  keepFrame[0] = 0;
  tolq_probe_target = reinterpret_cast<uintptr_t>(target);
  // Cleared so that numbers from an earlier call cannot pass for this one. If the probe were never
  // reached, removed would come out as -4, which matches no valid pushedBytes.
  tolq_probe_entry_esp = tolq_probe_return_esp = 0;
  // Fn decides what the caller pushes and the target decides what is removed; the probe in between
  // has no signature of its own. That separation makes a disagreement measurable.
  Fn probe = reinterpret_cast<Fn>(reinterpret_cast<void*>(&tolq_esp_probe_enter));
  // A void call has no value to assign, so result stays untouched in that case.
  if constexpr (std::is_void_v<R>) {
    probe(args...);
  } else {
    *result = probe(args...);
  }
  // The 4 stands for the return address popped by ret. Two int arguments under __stdcall raise ESP
  // by 12 between the two readings, which leaves 8 removed.
  int removed = static_cast<int>(tolq_probe_return_esp - tolq_probe_entry_esp) - 4;
  return removed - pushedBytes;
}

// Run only collects these numbers; CheckRawSlots judges them. This keeps test assertions out of
// the code that is instantiated once per signature.
struct RawOutcome {
  int espDelta = 0;
  std::vector<int32_t> args;   // the argument words passed
  // Stays false for void methods and for slots the caller excludes from scripting.
  bool checkResult = false;
  int32_t expected = 0;        // scripted result
  int32_t returned = 0;        // result of the raw call
};

// Declared without a body: only the specialization below is usable. It takes Sig apart into result
// and argument types, while Fn carries the convention and the object pointer.
template <class C, class Fn, class Sig>
struct RawCaller;

template <class C, class Fn, class R, class... A>
struct RawCaller<C, Fn, R(A...)> {
  template <size_t... I>
  static RawOutcome Run(C* object, FakeObject& fake, int slot, bool scriptResult,
                        std::index_sequence<I...>) {
    RawOutcome out;
    // The arguments are made once and used both for the expected log and for the call. The braces
    // fix the order from left to right.
    std::tuple<A...> args{MakeArg<A>(slot, static_cast<int>(I))...};
    // Taken before the call and as plain words, so what the fake writes through a pointer later
    // does not alter the expectation.
    out.args = {tolq::testing::ToWord(std::get<I>(args))...};
    if constexpr (!std::is_void_v<R>) {
      if (scriptResult) {
        out.checkResult = true;
        // Contains the slot, for example 0x5A000038 for slot 56, so a result scripted for another
        // slot is recognised. For methods that return a pointer it is just a number to compare and
        // must not be dereferenced.
        out.expected = static_cast<int32_t>(0x5A000000 + slot);
        fake.SetResult(slot, out.expected);
      }
    }
    // The first word of an object with virtual methods is the address of its vtable. Indexing it
    // directly bypasses the header's declaration, which is the point of the raw call.
    void** vtable = *reinterpret_cast<void***>(object);
    // __thiscall passes the object in ECX; __stdcall pushes it first.
    constexpr bool thiscall = std::is_same_v<Fn, R(__thiscall*)(C*, A...)>;
    // Admits exactly these two conventions, because the byte count below knows no third.
    static_assert(thiscall || std::is_same_v<Fn, R(__stdcall*)(C*, A...)>);
    // Connect on EngineInstance, a __thiscall with four ints, gives 16; RouteOutput, a __stdcall
    // with five arguments, gives 20 + 4 = 24.
    constexpr int pushed = StackBytes<A...>() + (thiscall ? 0 : 4);
    using Result = std::conditional_t<std::is_void_v<R>, int, R>;
    // For a void method this is an int that merely provides an address to pass and is never read.
    Result result{};
    out.espDelta = CallMeasuringEsp<std::conditional_t<std::is_void_v<R>, void, Result>, Fn>(
        &result, pushed, vtable[slot], object, std::get<I>(args)...);
    if constexpr (!std::is_void_v<R>)
      out.returned = tolq::testing::ToWord(result);
    // Takes the script back, so later calls to this slot get the fake's ordinary answer again.
    fake.ClearResult(slot);
    return out;
  }
  static RawOutcome Call(void* object, FakeObject& fake, int slot, bool scriptResult) {
    // The void pointer must have been made from a C*, as CheckRawSlots does. Had it been made from
    // the fake's own type, this cast could miss the C part, and the vtable with it, if that part
    // does not lie at the start.
    return Run(static_cast<C*>(object), fake, slot, scriptResult, std::index_sequence_for<A...>{});
  }
};

// The common function pointer type lets methods with quite different signatures share one array.
struct RawEntry {
  int slot;
  const char* name;
  RawOutcome (*call)(void* object, FakeObject& fake, int slot, bool scriptResult);
};

// __VA_OPT__ drops the comma after the object pointer when a method has no arguments, as with
// GetId.
#define RAW_ENTRY(C, slot, name, CONV, R, ...) \
  {slot, #name, &RawCaller<C, R (CONV*)(C* __VA_OPT__(, ) __VA_ARGS__), R(__VA_ARGS__)>::Call},

// Joins the words to one line, so a failed comparison shows both lists in full. The words 3 and
// 0x002B0101 become "00000003 002B0101".
std::string Hex(const std::vector<int32_t>& words) {
  std::string s;
  char buf[16];
  for (int32_t w : words) {
    std::snprintf(buf, sizeof buf, "%s%08X", s.empty() ? "" : " ", static_cast<unsigned>(w));
    s += buf;
  }
  return s;
}

// Calls every entry through the raw vtable of `object` and checks the fake's log.
template <class C, size_t N>
void CheckRawSlots(C* object, FakeObject& fake, const RawEntry (&entries)[N],
                   bool (*scriptable)(int slot) = nullptr) {
  for (const RawEntry& e : entries) {
    SCOPED_TRACE(std::string(fake.Kind()) + "::" + e.name + " slot " + std::to_string(e.slot));
    // Emptied for each entry, so that exactly one logged call can be demanded below.
    fake.ClearCalls();
    // Without a filter function each slot gets a scripted result.
    RawOutcome out = e.call(object, fake, e.slot, !scriptable || scriptable(e.slot));
    EXPECT_EQ(out.espDelta, 0) << "stack pointer moved: wrong argument count or convention";
    // Must be an ASSERT, since front() on an empty log is undefined. It leaves the function, so
    // one entry that fails here also ends the check of those after it.
    ASSERT_EQ(fake.Calls().size(), 1u) << fake.CallLog().Describe();
    const FakeCall& call = fake.Calls().front();
    // Slot and arguments are compared separately: a wrong slot means that the vtable order is off,
    // wrong words mean that the parameters are.
    EXPECT_EQ(call.slot, e.slot) << "the raw index reached another operation";
    EXPECT_EQ(Hex(call.args), Hex(out.args));
    if (out.checkResult) {
      EXPECT_EQ(out.returned, out.expected) << "scripted result not handed back";
    }
  }
}

// These four arrays instantiate one RawCaller per signature, each taken from the same rows that
// the static_asserts and the position test use.
const RawEntry kSystemServiceEntries[] = {SYSTEM_SERVICE_SLOTS(RAW_ENTRY)};
const RawEntry kEngineInstanceEntries[] = {ENGINE_INSTANCE_SLOTS(RAW_ENTRY)};
const RawEntry kMessageEngineEntries[] = {MESSAGE_ENGINE_SLOTS(RAW_ENTRY)};
const RawEntry kWindowRegistryEntries[] = {WINDOW_REGISTRY_SLOTS(RAW_ENTRY)};

TEST(SlotConformance, SystemServiceRawSlots) {
  FakeSystemService fake;
  // Counts the rows, because a method left out of the table would otherwise go untested without a
  // sign.
  EXPECT_EQ(std::size(kSystemServiceEntries), 52u);
  // The cast selects the interface whose vtable is to be read, and it also lets the template
  // deduce C as SystemService instead of the fake's type.
  CheckRawSlots(static_cast<SystemService*>(&fake), fake, kSystemServiceEntries);
}

TEST(SlotConformance, EngineInstanceRawSlots) {
  FakeEngineInstance fake(7);
  EXPECT_EQ(std::size(kEngineInstanceEntries), 92u);
  // AddRef and Release answer the reference count rather than a scripted result.
  CheckRawSlots(static_cast<EngineInstance*>(&fake), fake, kEngineInstanceEntries,
                [](int slot) { return slot > 1; });
  // The table calls slots 0 and 1 once each, so the two counters end at 1 and the references
  // balance.
  EXPECT_EQ(fake.AddRefCount(), 1);
  EXPECT_EQ(fake.ReleaseCount(), 1);
}

TEST(SlotConformance, MessageEngineRawSlots) {
  FakeMessageEngine fake;
  CheckRawSlots(static_cast<MessageEngine*>(&fake), fake, kMessageEngineEntries);
}

TEST(SlotConformance, WindowRegistryRawSlots) {
  FakeWindowRegistry fake;
  EXPECT_EQ(std::size(kWindowRegistryEntries), 17u);
  CheckRawSlots(static_cast<WindowRegistry*>(&fake), fake, kWindowRegistryEntries);
}

// Slots 0-2 of the three COM objects, through the raw vtable.
template <class I>
void CheckRawIUnknown(I* object, long (*refCount)(I*), const IID& iid) {
  // The count starts at 0 and is followed through the whole life of a reference: QueryInterface
  // makes it 1, AddRef 2, and the two releases bring it back to 1 and 0.
  void** vtable = *reinterpret_cast<void***>(object);
  using QI = HRESULT(__stdcall*)(I*, const IID*, void**);
  using Counter = ULONG(__stdcall*)(I*);
  void* out = nullptr;
  HRESULT hr = E_FAIL;
  // 12 bytes are the object, the address of the IID and the out pointer; the two counting methods
  // below push only the object, hence 4.
  EXPECT_EQ((CallMeasuringEsp<HRESULT, QI>(&hr, 12, vtable[0], object, &iid, &out)), 0);
  EXPECT_EQ(hr, S_OK);
  // The pointer handed out has to be the very interface asked for, not another part of the fake.
  EXPECT_EQ(out, static_cast<void*>(object));
  EXPECT_EQ(refCount(object), 1);
  ULONG n = 0;
  EXPECT_EQ((CallMeasuringEsp<ULONG, Counter>(&n, 4, vtable[1], object)), 0);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ((CallMeasuringEsp<ULONG, Counter>(&n, 4, vtable[2], object)), 0);
  EXPECT_EQ(n, 1u);
  EXPECT_EQ((CallMeasuringEsp<ULONG, Counter>(&n, 4, vtable[2], object)), 0);
  // The fakes are local variables of the test, so reaching 0 must not make them delete themselves.
  EXPECT_EQ(refCount(object), 0);
}

TEST(SlotConformance, IUnknownSlotsOfTheComFakes) {
  FakeSystemService service;
  FakeMessageEngine engine;
  FakeWindowRegistry registry;
  // The interface type is spelled out because a lambda is not converted to a function pointer
  // while template arguments are still being deduced. Each lambda casts down to the fake, as the
  // interface itself has no RefCount.
  CheckRawIUnknown<SystemService>(
      &service, [](SystemService* p) { return static_cast<FakeSystemService*>(p)->RefCount(); },
      IID_SystemService);
  CheckRawIUnknown<MessageEngine>(
      &engine, [](MessageEngine* p) { return static_cast<FakeMessageEngine*>(p)->RefCount(); },
      IID_MessageEngine);
  CheckRawIUnknown<WindowRegistry>(
      &registry, [](WindowRegistry* p) { return static_cast<FakeWindowRegistry*>(p)->RefCount(); },
      IID_WindowRegistry);
}

// The engine's own type-library maker, through its raw vtable at slots 6, 14 and 15: each
// call leaves the stack pointer where it was, and the result tells that the arguments arrived
// in their places (a refused value, a missing path, a call before its turn).
TEST(SlotConformance, TypeLibraryMakerRawSlots) {
  TypeLibraryMaker* maker = nullptr;
  ASSERT_EQ(tolq::engine::CreateTypeLibraryMaker(IID_TypeLibraryMaker, reinterpret_cast<void**>(&maker)), S_OK);
  void** vtable = *reinterpret_cast<void***>(maker);
  using SetVersionFn = HRESULT(__stdcall*)(TypeLibraryMaker*, int, int);
  using CreateFn = HRESULT(__stdcall*)(TypeLibraryMaker*, int, const char*, const char*, int);
  using SetModelFn = HRESULT(__stdcall*)(TypeLibraryMaker*, const void*);
  const ActiveXGenModelLayout model{};
  HRESULT hr = S_OK;
  // The model is valid here, so the refusal can only come from the order: CreateTypeLibrary has to
  // precede SetModel.
  EXPECT_EQ((CallMeasuringEsp<HRESULT, SetModelFn>(&hr, 8, vtable[15], maker, &model)), 0);
  EXPECT_EQ(hr, E_UNEXPECTED);
  // Only the second number is wrong, and the next call with 2 and 5 succeeds. The refusal
  // therefore shows that this argument arrived in its place.
  EXPECT_EQ((CallMeasuringEsp<HRESULT, SetVersionFn>(&hr, 12, vtable[6], maker, 2, -5)), 0);
  EXPECT_EQ(hr, E_INVALIDARG);
  EXPECT_EQ((CallMeasuringEsp<HRESULT, SetVersionFn>(&hr, 12, vtable[6], maker, 2, 5)), 0);
  EXPECT_EQ(hr, S_OK);
  // 20 bytes are the object and four arguments. The null path stands in the second of them and is
  // what gets refused.
  EXPECT_EQ((CallMeasuringEsp<HRESULT, CreateFn>(&hr, 20, vtable[14], maker, 7, nullptr, "Lib", 0)), 0);
  EXPECT_EQ(hr, E_INVALIDARG);
  // Instance -1 is accepted at this point; the number is looked up only when the model is set.
  EXPECT_EQ((CallMeasuringEsp<HRESULT, CreateFn>(&hr, 20, vtable[14], maker, -1, "x.dll", "Lib", 1)), 0);
  EXPECT_EQ(hr, S_OK);
  // The null model is reported before the instance is looked at: with the same instance -1, a
  // valid model gets E_INVALIDARG in the next call.
  EXPECT_EQ((CallMeasuringEsp<HRESULT, SetModelFn>(&hr, 8, vtable[15], maker, nullptr)), 0);
  EXPECT_EQ(hr, E_POINTER);
  EXPECT_EQ((CallMeasuringEsp<HRESULT, SetModelFn>(&hr, 8, vtable[15], maker, &model)), 0);
  EXPECT_EQ(hr, E_INVALIDARG);  // no instance -1
  maker->Release();
}

// The measurement itself: a callee that removes fewer bytes than the caller pushed, or a
// thiscall callee reached as stdcall, is detected.
int __stdcall TakesTwo(int a, int b) { return a + b; }
// The result depends on the member base, so the expected 42 can only come out if the object really
// arrived in ECX.
struct Thiscall {
  int base = 40;
  int __thiscall Add(int a) { return base + a; }
};
TEST(SlotConformance, EspMeasurementDetectsAWrongArgumentCount) {
  using Two = int(__stdcall*)(int, int);
  using Three = int(__stdcall*)(int, int, int);
  void* target = reinterpret_cast<void*>(&TakesTwo);
  int r = 0;
  // The matching case: two ints push 8 bytes and the callee removes 8.
  EXPECT_EQ((CallMeasuringEsp<int, Two>(&r, 8, target, 1, 2)), 0);
  EXPECT_EQ(r, 3);
  // Three ints push 12 bytes but TakesTwo removes only 8, so the difference is 8 - 12 = -4.
  EXPECT_EQ((CallMeasuringEsp<int, Three>(&r, 12, target, 1, 2, 3)), -4);

  Thiscall object;
  int (__thiscall Thiscall::*method)(int) = &Thiscall::Add;
  void* add;
  // A member-function pointer cannot be cast to void*. In this ABI it is a pair whose first word
  // holds the address, and copying 4 bytes takes just that word.
  std::memcpy(&add, &method, sizeof add);  // non-virtual: the function address
  using AsThis = int(__thiscall*)(Thiscall*, int);
  // Only the int is pushed, the object travels in ECX, so 4 bytes are expected and 40 + 2 is
  // returned.
  EXPECT_EQ((CallMeasuringEsp<int, AsThis>(&r, 4, add, &object, 2)), 0);
  EXPECT_EQ(r, 42);
  // A stdcall callee reached as thiscall: the first argument goes to ECX, one word less is
  // pushed than the callee removes.
  using StdAsThis = int(__thiscall*)(int, int);
  // 1 goes to ECX and 2 is pushed, but TakesTwo removes 8 bytes: 8 - 4 = 4. The result is not
  // checked, since the callee reads its second parameter from whatever lies above on the stack.
  EXPECT_EQ((CallMeasuringEsp<int, StdAsThis>(&r, 4, target, 1, 2)), 4);
}

// ---------------------------------------------------------------------------------------
// 4. Code under test finds the fakes through COM under the real CLSIDs.
// ---------------------------------------------------------------------------------------
TEST(FakeRegistration, CoCreateInstanceFindsTheRegisteredFakes) {
  // Declared outside the block so that the fakes outlive their registrations, and the reference
  // counts can be read once those are gone.
  FakeSystemService service;
  FakeMessageEngine engine;
  {
    ScopedClassRegistration regService(CLSID_SystemService, &service);
    ScopedClassRegistration regEngine(CLSID_MessageEngine, &engine);
    ASSERT_TRUE(regService.Registered()) << std::hex << regService.Result();
    ASSERT_TRUE(regEngine.Registered()) << std::hex << regEngine.Result();

    SystemService* s = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService,
                               reinterpret_cast<void**>(&s)),
              S_OK);
    EXPECT_EQ(s, static_cast<SystemService*>(&service));
    // The call goes through the pointer that COM returned and is then looked for in the local
    // fake, which shows that no proxy or second object stands in between.
    s->SetLoopThresholds(0, 0);
    ASSERT_NE(service.LastCall(FakeSystemService::kSetLoopThresholds), nullptr);
    EXPECT_EQ(service.LastCall(FakeSystemService::kSetLoopThresholds)->args, (std::vector<int32_t>{0, 0}));
    s->Release();

    MessageEngine* m = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_MessageEngine, nullptr, CLSCTX_INPROC_SERVER,
                               __uuidof(MessageEngine), reinterpret_cast<void**>(&m)),
              S_OK);
    EXPECT_EQ(m, static_cast<MessageEngine*>(&engine));
    int value = 42;
    SCPU* ctx = engine.MakeContext({7, 9});
    m->RouteOutput(ctx, 3, 2, &value, 4);
    ASSERT_EQ(engine.CallCount(FakeMessageEngine::kRouteOutput), 1);
    // Logged arguments do not include the object, so index 3 is the data pointer, behind context,
    // element id and output. The address itself is passed on, not a copy of the data.
    EXPECT_EQ(engine.LastCall(FakeMessageEngine::kRouteOutput)->Arg<int*>(3), &value);
    m->Release();
    // One creation each: both pointers came through the registered class objects.
    EXPECT_EQ(regService.CreateCount(), 1);
    EXPECT_EQ(regEngine.CreateCount(), 1);
  }
  // Zero here also means that the registration keeps no reference to the fake once it has ended.
  EXPECT_EQ(service.RefCount(), 0);
  EXPECT_EQ(engine.RefCount(), 0);
  // After revocation the fake is no longer handed out (a registered real server may be).
  SystemService* s = nullptr;
  // Whether this succeeds depends on the machine, so failure is fine too. The test only demands
  // that the pointer is not the fake, and releases what it was given.
  if (SUCCEEDED(CoCreateInstance(CLSID_SystemService, nullptr, CLSCTX_INPROC_SERVER, IID_SystemService,
                                 reinterpret_cast<void**>(&s)))) {
    EXPECT_NE(s, static_cast<SystemService*>(&service));
    s->Release();
  }
}

TEST(FakeRegistration, WindowRegistryThroughItsClassObject) {
  FakeWindowRegistry registry;
  ScopedClassRegistration reg(CLSID_WindowRegistry, &registry);
  ASSERT_TRUE(reg.Registered());
  IClassFactory* factory = nullptr;
  // Takes the two steps that CoCreateInstance does in one, for callers that hold the class object
  // themselves.
  ASSERT_EQ(CoGetClassObject(CLSID_WindowRegistry, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                             reinterpret_cast<void**>(&factory)),
            S_OK);
  WindowRegistry* w = nullptr;
  ASSERT_EQ(factory->CreateInstance(nullptr, IID_WindowRegistry, reinterpret_cast<void**>(&w)), S_OK);
  // Released before the first use of w: the created object must stay usable on its own reference,
  // without the factory.
  factory->Release();
  EXPECT_EQ(w, static_cast<WindowRegistry*>(&registry));
  EXPECT_EQ(w->Init(0), S_OK);
  EXPECT_EQ(w->GetLastError(), 0);
  ASSERT_NE(registry.LastCall(FakeWindowRegistry::kInit), nullptr);
  EXPECT_EQ(registry.LastCall(FakeWindowRegistry::kInit)->args, (std::vector<int32_t>{0}));
  w->Release();
  EXPECT_EQ(registry.RefCount(), 0);
}

// ---------------------------------------------------------------------------------------
// 5. Behaviour of the fakes that other tests rely on.
// ---------------------------------------------------------------------------------------
TEST(FakeEngine, GetObjectByIdHandsOutARegisteredInstanceWithAReference) {
  FakeSystemService service;
  FakeEngineInstance instance(12);
  // Registering takes no reference; the balance of 1 below comes from GetObjectById alone. The
  // test keeps ownership of the instance.
  service.RegisterInstance(12, &instance);
  EngineInstance* got = nullptr;
  service.GetObjectById(12, &got);
  EXPECT_EQ(got, &instance);
  EXPECT_EQ(instance.RefBalance(), 1);
  EXPECT_EQ(got->GetId(), 12);
  got->Release();
  EXPECT_EQ(instance.RefBalance(), 0);
  EXPECT_EQ(instance.AddRefCount(), 1);
  EXPECT_EQ(instance.ReleaseCount(), 1);
  // got still holds the old address here, so the null expected below proves that an unknown id
  // overwrites the out pointer and does not just leave it alone.
  service.GetObjectById(13, &got);
  EXPECT_EQ(got, nullptr);
  // The unsuccessful request is logged like the successful one.
  EXPECT_EQ(service.CallCount(FakeSystemService::kGetObjectById), 2);
}

TEST(FakeEngine, ScriptedResultsHandlersAndOutInstances) {
  FakeSystemService service;
  FakeEngineInstance opened(3);
  // The instance handed out and the result code are set separately, so a call can deliver an
  // instance together with a warning such as ENGINE_W_REPLACED.
  service.SetOutInstance(FakeSystemService::kOpenDiagram, &opened);
  service.SetResult(FakeSystemService::kOpenDiagram, ENGINE_W_REPLACED);
  EngineInstance* out = nullptr;
  EXPECT_EQ(service.OpenDiagram("a.wvr", &out), ENGINE_W_REPLACED);
  EXPECT_EQ(out, &opened);
  // The fake adds a reference for the caller, who therefore has to release the instance as with
  // the real call.
  EXPECT_EQ(opened.RefBalance(), 1);
  out->Release();

  // A handler sees the logged arguments and can write through their pointers, which a fixed result
  // cannot do. What it returns becomes the result of the call.
  service.SetHandler(FakeSystemService::kGetProgramDirectory, [](const FakeCall& c) {
    std::strcpy(c.Arg<char*>(0), "C:\\Tolq\\");
    return intptr_t{1};
  });
  char dir[MAX_PATH] = {};
  EXPECT_EQ(service.GetProgramDirectory(dir, MAX_PATH), 1);
  EXPECT_STREQ(dir, "C:\\Tolq\\");
  // The arguments are still recorded when a handler gives the answer.
  EXPECT_EQ(service.LastCall(FakeSystemService::kGetProgramDirectory)->args[1], MAX_PATH);

  FakeEngineInstance instance;
  EXPECT_EQ(instance.IsModified(), 0);
  // A scripted result replaces the default answer and stays in force for the calls that follow.
  instance.SetResult(FakeEngineInstance::kIsModified, 1);
  EXPECT_EQ(instance.IsModified(), 1);
  instance.SetResult(FakeEngineInstance::kGetId, 99);
  EXPECT_EQ(instance.GetId(), 99);
}

TEST(FakeEngine, SharedLogKeepsTheOrderAcrossObjects) {
  tolq::testing::FakeCallLog log;
  FakeSystemService service;
  FakeEngineInstance instance(5);
  // Both objects write to the one list from here on. Separate logs could not show which object was
  // called first.
  service.ShareLog(log);
  instance.ShareLog(log);
  service.RegisterInstance(5, &instance);
  EngineInstance* got = nullptr;
  service.GetObjectById(5, &got);  // logs AddRef (instance) before GetObjectById (service)
  BSTMESSAGE m{STDMSG_INSTANCEID, nullptr, 0, nullptr};
  got->SendToRoot(&m);
  got->Release();
  // Has to stop the test on a mismatch, because the lines below index the list up to 3.
  ASSERT_EQ(log.Calls().size(), 4u) << log.Describe();
  EXPECT_STREQ(log.Calls()[0].objectKind, "EngineInstance");
  EXPECT_EQ(log.Calls()[0].slot, FakeEngineInstance::kAddRef);
  EXPECT_STREQ(log.Calls()[1].objectKind, "SystemService");
  EXPECT_EQ(log.Calls()[1].slot, FakeSystemService::kGetObjectById);
  EXPECT_EQ(log.Calls()[2].slot, FakeEngineInstance::kSendToRoot);
  EXPECT_EQ(log.Calls()[2].Arg<BSTMESSAGE*>(0), &m);
  EXPECT_EQ(log.Calls()[3].slot, FakeEngineInstance::kRelease);
}

TEST(FakeEngine, MessageEngineRunsTheCallbackReentrantly) {
  FakeMessageEngine engine;
  SCPU* ctx = engine.MakeContext({7, 9}, 4);
  std::vector<int> depths;
  // The inner call uses output 2, which does not meet the condition again, so the recursion ends
  // at depth 2.
  engine.OnRouteOutput([&](SCPU* c, int elementId, int output, void* data, int size) {
    depths.push_back(engine.RouteDepth());
    if (output == 1)  // the receiver answers on output 2 from inside the delivery
      engine.RouteOutput(c, elementId, 2, ImpulsData(), IMPULS_SIZE);
  });
  int value = 5;
  engine.RouteOutput(ctx, 4, 1, &value, 4);
  EXPECT_EQ(depths, (std::vector<int>{1, 2}));
  // The outer call stands first, which shows that RouteOutput logs on entry and not after its
  // callback has returned.
  ASSERT_EQ(engine.CallCount(FakeMessageEngine::kRouteOutput), 2);
  EXPECT_EQ(engine.Calls()[0].args[2], 1);
  EXPECT_EQ(engine.Calls()[1].args[2], 2);
  // An impulse is recognised from the data pointer together with the size, so both have to come
  // through the log unchanged.
  EXPECT_TRUE(IsImpuls(engine.Calls()[1].Arg<void*>(3), engine.Calls()[1].args[4]));
  EXPECT_EQ(engine.RouteDepth(), 0);
}

TEST(FakeEngine, ScpuContextHasTheRecordRangeAtByte32And36) {
  FakeScpuContext context({7, 9}, 12);
  const auto* bytes = reinterpret_cast<const unsigned char*>(context.get());
  const unsigned char* first;
  const unsigned char* last;
  // Reads the raw bytes instead of the named fields, because code that knows only the offsets has
  // to find the range there. Copying 4 bytes fills a whole pointer in this 32-bit build.
  std::memcpy(&first, bytes + 32, 4);
  std::memcpy(&last, bytes + 36, 4);
  // Two records of 16 bytes each, with the id in the last word of a record: 7 lies at byte 12 and
  // 9 at byte 28. last points behind the final record.
  ASSERT_EQ(last - first, 2 * 16);
  int32_t id0, id1;
  std::memcpy(&id0, first + 12, 4);
  std::memcpy(&id1, first + 16 + 12, 4);
  EXPECT_EQ(id0, 7);
  EXPECT_EQ(id1, 9);
  // An empty list gives an empty range, with both pointers equal, and not a record with id 0.
  FakeScpuContext top({});
  EXPECT_EQ(top.get()->first, top.get()->last);
}

TEST(FakeEngine, WindowRegistryFailsAtTheInjectedCall) {
  FakeWindowRegistry registry;
  // A made-up handle will do, because the fake takes it as a value and needs no real window.
  HWND w = reinterpret_cast<HWND>(0x1234);
  registry.FailAtCall(3, 7);
  int seg = 0;
  registry.CreateSegment(&seg, w);
  // Asking for the error does not count as an operation. If it did, SetPickId would be the fifth
  // call and not the third.
  EXPECT_EQ(registry.GetLastError(), 0);
  registry.BeginSegment(1, w);
  EXPECT_EQ(registry.GetLastError(), 0);
  registry.SetPickId(1, w);  // operation 3
  EXPECT_EQ(registry.GetLastError(), 7);
  EXPECT_EQ(registry.GetLastError(), 7);  // asking again does not clear it
  // The next operation that succeeds sets the error back to 0, so a caller has to ask right after
  // the call it is interested in.
  registry.CloseSegment(w);
  EXPECT_EQ(registry.GetLastError(), 0);
  // Create, begin, pick id and close make four; the five GetLastError calls appear only in the
  // call log.
  EXPECT_EQ(registry.OperationCount(), 4);
  EXPECT_EQ(registry.CallCount(FakeWindowRegistry::kGetLastError), 5);
}

}  // namespace
