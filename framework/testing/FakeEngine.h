// Recording fakes of the outside engine's objects (TolqEngine.h), for the tests of every
// deliverable: FakeSystemService and FakeEngineInstance here, FakeMessageEngine and
// FakeWindowRegistry in their own headers (included below).
//
// Every slot of every class is implemented: the call is logged as {slot, arguments as int32
// words} (FakeCallLog.h) and answered with the scripted result (default 0 / S_OK / null).
// The fakes never delete themselves: the test owns them; COM reference counts are only
// counted (RefCount) so that a test can check that the code under test balances them.
//
// Making the fakes reachable through COM (ScopedClassRegistration, FakeClassRegistration.h):
//   FakeSystemService service;
//   ScopedClassRegistration reg(CLSID_SystemService, &service);
//   // code under test: CoCreateInstance(CLSID_SystemService, ..., IID_SystemService, ...)
#pragma once
#include <windows.h>

#include <map>

#include "FakeCallLog.h"
#include "FakeClassRegistration.h"
#include "FakeComObject.h"
#include "TolqEngine.h"

namespace tolq::testing {

class FakeEngineInstance;

// -------------------------------------------------------------------------------------
// FakeSystemService
// -------------------------------------------------------------------------------------
class FakeSystemService : public FakeComObject<SystemService> {
 public:
  // Hands the base the interface id under which code under test asks for the service, the same one
  // that the CoCreateInstance call in the example above passes.
  FakeSystemService() : FakeComObject("SystemService", IID_SystemService) {}

  // GetObjectById (slot 60) hands out a registered instance with one added reference.
  void RegisterInstance(int instanceId, EngineInstance* instance) { instances_[instanceId] = instance; }
  // An id that was not registered is ignored. The instance itself is not touched or released,
  // since registering it took no reference either; registering an id again replaces the earlier
  // pointer.
  void UnregisterInstance(int instanceId) { instances_.erase(instanceId); }
  // The instance that slots 56, 57, 58 and 61 write to their out parameter (with one added
  // reference); null (the default) writes null.
  void SetOutInstance(int slot, EngineInstance* instance) { outInstances_[slot] = instance; }

  // Numbering starts at 3 because slots 0 to 2 of a COM interface are QueryInterface, AddRef and
  // Release, which the FakeComObject base has to supply. The number given to the macro identifies
  // the call in the log, while the place in the vtable comes from the declaration order in the
  // engine interface. A wrong number here would therefore log the call under another slot. The
  // parameter list stands in parentheses so that the preprocessor does not split it at its commas;
  // the bare names after it are the arguments.
  TOLQ_FAKE_THISCALL(3, void, Reserved3, ())
  TOLQ_FAKE_THISCALL(4, void, SetLoopWarningCallback, (LoopWarningProc cb), cb)
  TOLQ_FAKE_THISCALL(5, void, SetLoopThresholds, (int a, int b), a, b)
  TOLQ_FAKE_THISCALL(6, void, Reserved6, ())
  TOLQ_FAKE_THISCALL(7, void, Reserved7, ())
  TOLQ_FAKE_THISCALL(8, void, SetTextEditor, (const char* programCmd), programCmd)
  TOLQ_FAKE_THISCALL(9, int, EditInfoText, (ComponentNode* node, int flag), node, flag)
  TOLQ_FAKE_THISCALL(10, int, GetInfoText, (ComponentNode* node, char** outText), node, outText)
  TOLQ_FAKE_THISCALL(11, void, SetIconEditor, (const char* programCmd), programCmd)
  TOLQ_FAKE_THISCALL(12, int, EditSymbol, (ComponentNode* node, int flag), node, flag)
  TOLQ_FAKE_THISCALL(13, void, LoadSymbol, (ComponentNode* node), node)
  TOLQ_FAKE_THISCALL(14, void, Reserved14, ())
  TOLQ_FAKE_THISCALL(15, int, ImportSymbol, (const char* bmpPath, ComponentNode* node), bmpPath, node)
  TOLQ_FAKE_THISCALL(16, void, PrepareReopen, (const char* path), path)
  TOLQ_FAKE_THISCALL(17, void, Reserved17, ())
  TOLQ_FAKE_THISCALL(18, void, Reserved18, ())
  TOLQ_FAKE_THISCALL(19, void, Reserved19, ())
  TOLQ_FAKE_THISCALL(20, int, GetCopyCount, ())
  TOLQ_FAKE_THISCALL(21, int, GetCopyEntries, (int* kinds, int* indexes), kinds, indexes)
  TOLQ_FAKE_THISCALL(22, int, GetSingleCopy, (int* kind, int* index), kind, index)
  TOLQ_FAKE_THISCALL(23, int, GetCopyCommentCount, ())
  TOLQ_FAKE_THISCALL(24, void, SetSettingsRoot, (const char* key), key)
  TOLQ_FAKE_THISCALL(25, BOOL, ReadSetting,
                     (const char* section, const char* name, int* type, void* buf, int* size),
                     section, name, type, buf, size)
  TOLQ_FAKE_THISCALL(26, BOOL, WriteSetting,
                     (const char* section, const char* name, int type, const void* data, int size),
                     section, name, type, data, size)
  TOLQ_FAKE_THISCALL(27, BOOL, DeleteSetting, (const char* section, const char* name), section, name)
  TOLQ_FAKE_THISCALL(28, BOOL, EnumSettings,
                     (const char* section, int index, char* nameBuf, int size, int* outType),
                     section, index, nameBuf, size, outType)
  TOLQ_FAKE_THISCALL(29, void, SetCopyPositions, (const RECT* positions, int n), positions, n)
  TOLQ_FAKE_THISCALL(30, int, GetCopyPositions, (const RECT** out), out)
  TOLQ_FAKE_THISCALL(31, void, SetNamedValue, (const char* name, const void* data, int size), name, data, size)
  TOLQ_FAKE_THISCALL(32, const void*, GetNamedValue, (const char* name, int* outSize), name, outSize)
  TOLQ_FAKE_THISCALL(33, void, SetSystemDirectory, (const char* dir), dir)
  TOLQ_FAKE_THISCALL(34, int, GetProgramDirectory, (char* buf, int size), buf, size)
  TOLQ_FAKE_THISCALL(35, void, SetProgramDirectory, (const char* dir), dir)
  TOLQ_FAKE_THISCALL(36, void, SetProgressCallback, (ProgressProc cb, int from, int to), cb, from, to)
  TOLQ_FAKE_THISCALL(37, void, SetColorIntensity, (int v), v)
  TOLQ_FAKE_THISCALL(38, ComponentNode*, NewComponentNode, (int a, int b), a, b)
  TOLQ_FAKE_THISCALL(39, void, Reserved39, ())
  TOLQ_FAKE_THISCALL(40, ConnectionNode*, NewConnectionNode, (int pointCount), pointCount)
  TOLQ_FAKE_THISCALL(41, void, FinishComponentNode, (ComponentNode* node), node)
  TOLQ_FAKE_THISCALL(42, void, GrowTableA, (ComponentNode* node, int newCapacity), node, newCapacity)
  TOLQ_FAKE_THISCALL(43, void, GrowTableB, (ComponentNode* node, int newCapacity), node, newCapacity)
  TOLQ_FAKE_THISCALL(44, void, Reserved44, ())
  TOLQ_FAKE_THISCALL(45, void, ResizeConnection, (ConnectionNode* c, int newCount), c, newCount)
  TOLQ_FAKE_THISCALL(46, void, FreeNode, (ComponentNode* node, int flag), node, flag)
  TOLQ_FAKE_THISCALL(47, void, FreeConnectionNode, (ConnectionNode* c), c)
  TOLQ_FAKE_THISCALL(48, void, FreeText, (char* text), text)
  TOLQ_FAKE_THISCALL(49, void, SetTableAPinName, (NameRecord* rec, int pin, const char* text), rec, pin, text)
  TOLQ_FAKE_THISCALL(50, void, SetTableBPinName, (NameRecord* rec, int pin, const char* text), rec, pin, text)
  TOLQ_FAKE_THISCALL(51, void, SetSymbolName, (NameRecord* rec, const char* text), rec, text)
  TOLQ_FAKE_THISCALL(52, void, SetFunctionName, (NameRecord* rec, int index, const char* text), rec, index, text)
  TOLQ_FAKE_THISCALL(53, void, ShowAboutBox, (HWND owner), owner)
  TOLQ_FAKE_THISCALL(54, int, CreateDiagramFile, (const char* path), path)
  TOLQ_FAKE_THISCALL(55, void, PrepareReopenInDesigner, (const char* path), path)
  int __thiscall OpenDiagram(const char* path, EngineInstance** out) override;           // 56
  // Slots 56 to 58 are declared by hand because they also fill an out parameter with an instance,
  // and the macro's argument list does not mark which arguments are outputs. The calling
  // convention has to be repeated as in the engine interface, or the override does not compile.
  int __thiscall LoadApplication(const char* exePath, const int* startArgs,
                                 EngineInstance** out) override;                          // 57
  // Has the same parameters as slot 56 but is scripted apart from it: an instance set with
  // SetOutInstance(56, ...) does not answer a call of slot 58.
  int __thiscall LoadDiagram(const char* path, EngineInstance** out) override;           // 58
  // Reserved slots are logged like the others, so a call that lands in one by mistake can be seen
  // in the log.
  TOLQ_FAKE_THISCALL(59, void, Reserved59, ())
  void __thiscall GetObjectById(int instanceId, EngineInstance** out) override;           // 60
  // The number in the trailing comment is also the key that SetOutInstance expects for this slot,
  // here 61.
  int __thiscall NewDiagram(const char* path, EngineInstance** out) override;            // 61
  // From here to the end of the interface no slot hands out an instance, so the macro serves
  // again.
  TOLQ_FAKE_THISCALL(62, void, Reserved62, ())
  TOLQ_FAKE_THISCALL(63, void, Reserved63, ())
  TOLQ_FAKE_THISCALL(64, void, SetProgramKeyList, (const char* const* keys, int n), keys, n)
  TOLQ_FAKE_THISCALL(65, void, SetApplicationKey, (const char* key), key)
  TOLQ_FAKE_THISCALL(66, int, IsApplicationKey, (const char* key), key)

 private:
  // Shared by the four slots with an instance out parameter; slot selects the entry of
  // outInstances_. The added reference belongs to the caller, who has to release it as with the
  // real engine, and this is what makes a reference count check in a test meaningful.
  void WriteOutInstance(int slot, EngineInstance** out);

  // Keyed by the id given to RegisterInstance, which is not compared with the instance's own id; a
  // test that wants both to agree has to pass the same number twice. Slot 60 returns nothing, so
  // its out parameter is the only way the code under test learns the answer. The pointers are not
  // owned, so a registered instance has to outlive its use through the service or be unregistered
  // first.
  std::map<int, EngineInstance*> instances_;
  // Keyed by slot number, not by path, so successive calls of one slot get the same instance until
  // the test sets another. Each such call adds a further reference to it. These pointers are not
  // owned either.
  std::map<int, EngineInstance*> outInstances_;
};

// -------------------------------------------------------------------------------------
// FakeEngineInstance
// -------------------------------------------------------------------------------------
class FakeEngineInstance : public EngineInstance, public FakeObject {
 public:
  // Unlike the service, this class derives from the engine interface directly and does its own
  // reference counting. Instances built with the default argument share the id 1, so a test with
  // several of them should number them if the code under test tells them apart by id.
  explicit FakeEngineInstance(int id = 1) : FakeObject("EngineInstance"), id_(id) {}

  // AddRef (slot 0) and Release (slot 1) are logged and counted; the object is never deleted.
  int AddRefCount() const { return addRefs_; }
  // Counts calls, not references still held: after one hand-out and one release AddRefCount and
  // ReleaseCount are both 1 and RefBalance is 0. The counts are not reset, so a test that looks at
  // a single step has to compare values from before and after it.
  int ReleaseCount() const { return releases_; }
  // AddRef calls minus Release calls since construction.
  int RefBalance() const { return addRefs_ - releases_; }
  // For the test itself: it reads the field without going through slot 4, so it leaves no call in
  // the log.
  int Id() const { return id_; }
  // The instance that slots 12, 13 and 107 write to their out parameter (one added reference).
  void SetOutInstance(int slot, EngineInstance* instance) { outInstances_[slot] = instance; }

  // The reference counting starts at slot 0, with no QueryInterface before it, so an
  // EngineInstance is not a COM object. Code that treated the pointer as an IUnknown would reach
  // AddRef when it meant QueryInterface.
  ULONG __thiscall AddRef() override;                                                  // 0
  // One release too many does no damage to the fake: it stays usable and the surplus shows as a
  // negative RefBalance, where a real object would already be gone.
  ULONG __thiscall Release() override;                                                 // 1
  // Slots that return a pointer answer null until the test scripts a result, so code under test
  // that reads the info or component record needs one set up beforehand. Such a record has to stay
  // alive as long as that code may use it.
  TOLQ_FAKE_THISCALL(2, InfoRecord*, GetInfo, ())
  TOLQ_FAKE_THISCALL(3, ComponentRecord*, GetComponent, (int number), number)
  int __thiscall GetId() override;                                                     // 4
  // The slots that write or save are only recorded: no file appears at path. Their default answer
  // is 0, like that of the other slots returning int.
  TOLQ_FAKE_THISCALL(5, int, WriteToFile, (const char* path, int flag), path, flag)
  TOLQ_FAKE_THISCALL(6, int, Save, (const char* path), path)
  TOLQ_FAKE_THISCALL(7, int, SaveCopy, (const char* path), path)
  TOLQ_FAKE_THISCALL(8, void, Reserved8, ())
  TOLQ_FAKE_THISCALL(9, void, SetSymbolBitmap, (HBITMAP bmp), bmp)
  TOLQ_FAKE_THISCALL(10, int, IsModified, ())
  TOLQ_FAKE_THISCALL(11, void, Refresh, ())
  int __thiscall OpenSubInstance(int elementId, const char* name, EngineInstance** out) override;  // 12
  // SetOutInstance(13, ...) chooses what outCopy receives and says nothing about outCopiedIds, the
  // second output of this slot.
  int __thiscall CopyComponents(const int* ids, int k, const char* name, EngineInstance** outCopy,
                                int* outCopiedIds) override;                            // 13
  // The macro covers everything from here to slot 106. In slot 66 the parameter type is spelled
  // with the word struct because the method has the same name and hides the type inside the class;
  // without it the declaration would not compile. Several slots take an array together with its
  // length, such as ids and k here.
  TOLQ_FAKE_THISCALL(14, void, SetCopyComponents, (const int* ids, int k), ids, k)
  TOLQ_FAKE_THISCALL(15, void, BeginTransfer, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(16, void, PrepareSource, ())
  TOLQ_FAKE_THISCALL(17, void, InsertCopies,
                     (int* outIds, int* outIdentity, const int* acceptedEntries, int n),
                     outIds, outIdentity, acceptedEntries, n)
  TOLQ_FAKE_THISCALL(18, int, InsertComponent, (int* desc, int* outIdentity), desc, outIdentity)
  TOLQ_FAKE_THISCALL(19, int, LoadElementFile, (const char* path, int* desc, int* outIdentity),
                     path, desc, outIdentity)
  TOLQ_FAKE_THISCALL(20, int, CreateElement,
                     (DWORD c0, DWORD c1, DWORD c2, DWORD c3, int type, int* outId, int* outSecond),
                     c0, c1, c2, c3, type, outId, outSecond)
  TOLQ_FAKE_THISCALL(21, int, RemoveElement, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(22, int, PrepareReplacement, (int* desc, int* outCount), desc, outCount)
  TOLQ_FAKE_THISCALL(23, int, PrepareNestedReplacement,
                     (int* desc, const int* path, int depth, int* outCount, int* ids1, int* ids2),
                     desc, path, depth, outCount, ids1, ids2)
  TOLQ_FAKE_THISCALL(24, void, PasteConnections, (ComponentNode** createdNodes, const POINT* offset),
                     createdNodes, offset)
  TOLQ_FAKE_THISCALL(25, void, SetCopyConnections, (ConnectionNode** list, int n), list, n)
  TOLQ_FAKE_THISCALL(26, void, SetCopyComments, (CommentRecord** list, int n), list, n)
  TOLQ_FAKE_THISCALL(27, void, PasteComments, (const POINT* offset), offset)
  TOLQ_FAKE_THISCALL(28, void, SetComment,
                     (CommentRecord* c, const char* text, const void* fontRec, const RECT* rect, int flags),
                     c, text, fontRec, rect, flags)
  TOLQ_FAKE_THISCALL(29, int, GetElementMemorySize, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(30, int, GetMemorySize, ())
  TOLQ_FAKE_THISCALL(31, void, Reserved31, ())
  TOLQ_FAKE_THISCALL(32, int, GetDataSize, ())
  TOLQ_FAKE_THISCALL(33, void, OutputPinAdded, (int format), format)
  TOLQ_FAKE_THISCALL(34, void, OutputPinRemoved, (int index), index)
  TOLQ_FAKE_THISCALL(35, void, InputPinAdded, (int format), format)
  TOLQ_FAKE_THISCALL(36, void, InputPinRemoved, (int index), index)
  TOLQ_FAKE_THISCALL(37, int, GetOutputFormat, (int number, int index, int kind), number, index, kind)
  TOLQ_FAKE_THISCALL(38, int, GetInputFormat, (int number, int index, int kind), number, index, kind)
  TOLQ_FAKE_THISCALL(39, void, Reserved39, ())
  TOLQ_FAKE_THISCALL(40, int, GetInputCount, (int number, int kind), number, kind)
  TOLQ_FAKE_THISCALL(41, int, GetOutputCount, (int number, int kind), number, kind)
  TOLQ_FAKE_THISCALL(42, int, Connect, (int srcId, int srcPin, int dstId, int dstPin),
                     srcId, srcPin, dstId, dstPin)
  TOLQ_FAKE_THISCALL(43, int, ConnectWithInfo, (int srcId, int srcPin, int dstId, int dstPin, int info),
                     srcId, srcPin, dstId, dstPin, info)
  TOLQ_FAKE_THISCALL(44, int, Disconnect, (int srcId, int srcPin, int dstId, int dstPin),
                     srcId, srcPin, dstId, dstPin)
  TOLQ_FAKE_THISCALL(45, void, Reserved45, ())
  TOLQ_FAKE_THISCALL(46, int, GetConnectionInfo,
                     (int srcId, int srcPin, int dstId, int dstPin, int* outInfo),
                     srcId, srcPin, dstId, dstPin, outInfo)
  TOLQ_FAKE_THISCALL(47, void, SetTabPosition, (int a, int b, int elementId, int c, int position),
                     a, b, elementId, c, position)
  TOLQ_FAKE_THISCALL(48, void, SetElementTransform, (int elementId, int view, const ViewTransform* t),
                     elementId, view, t)
  TOLQ_FAKE_THISCALL(49, void, SetTransform, (const ViewTransform* t), t)
  TOLQ_FAKE_THISCALL(50, void, GetFormatList, (int* count, FormatListEntry8** entries), count, entries)
  TOLQ_FAKE_THISCALL(51, void, Reserved51, ())
  TOLQ_FAKE_THISCALL(52, const FormatDescA*, GetFormatDescription, (int formatId), formatId)
  TOLQ_FAKE_THISCALL(53, const char*, GetFormatName, (int formatId), formatId)
  TOLQ_FAKE_THISCALL(54, int, CreateStructFormat, (const FormatDescB* d), d)
  TOLQ_FAKE_THISCALL(55, int, CopyConnectionFormat, (int formatId, EngineInstance* target), formatId, target)
  TOLQ_FAKE_THISCALL(56, int, GetFormatLineWidth, (int formatId, int* outWidth), formatId, outWidth)
  TOLQ_FAKE_THISCALL(57, FormatStyle*, GetFormatBrush, (int formatId, int* outWidth, int flag),
                     formatId, outWidth, flag)
  TOLQ_FAKE_THISCALL(58, void, Reserved58, ())
  TOLQ_FAKE_THISCALL(59, int, EnterElement, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(60, int, LeaveElement, ())
  TOLQ_FAKE_THISCALL(61, void, Reserved61, ())
  TOLQ_FAKE_THISCALL(62, void, Reserved62, ())
  TOLQ_FAKE_THISCALL(63, int, ProcessCycle, ())
  TOLQ_FAKE_THISCALL(64, int, Reset, ())
  TOLQ_FAKE_THISCALL(65, void, Reserved65, ())
  TOLQ_FAKE_THISCALL(66, void, ViewCommand, (const struct ViewCommand* rec), rec)
  TOLQ_FAKE_THISCALL(67, void, SendToElement, (int elementId, const void* rec16), elementId, rec16)
  TOLQ_FAKE_THISCALL(68, void, Reserved68, ())
  TOLQ_FAKE_THISCALL(69, void, SendToRoot, (BSTMESSAGE* m), m)
  TOLQ_FAKE_THISCALL(70, void, SendToNode, (int elementId, BSTMESSAGE* m), elementId, m)
  TOLQ_FAKE_THISCALL(71, void, DeliverMessage, (const int* path, BSTMESSAGE* m), path, m)
  TOLQ_FAKE_THISCALL(72, int, SendGuiMessage, (GUIMESSAGE* g), g)
  TOLQ_FAKE_THISCALL(73, void, SendGuiToNode, (int elementId, GUIMESSAGE* g), elementId, g)
  TOLQ_FAKE_THISCALL(74, void, Reserved74, ())
  TOLQ_FAKE_THISCALL(75, void, Reserved75, ())
  TOLQ_FAKE_THISCALL(76, ComponentNode*, GetComponentAt, (int identity, int kind), identity, kind)
  TOLQ_FAKE_THISCALL(77, void, SetVendorData, (const char* const* texts), texts)
  TOLQ_FAKE_THISCALL(78, int, FindComponent, (const GUID* typeId), typeId)
  TOLQ_FAKE_THISCALL(79, void, GetComponentClsid, (DWORD* out, int identity, int kind), out, identity, kind)
  TOLQ_FAKE_THISCALL(80, int, GetComponentNumber, (int identity), identity)
  TOLQ_FAKE_THISCALL(81, void, Reserved81, ())
  TOLQ_FAKE_THISCALL(82, void, GetTableSizes, (int* elementaryTableSize, int* diagramTableSize),
                     elementaryTableSize, diagramTableSize)
  TOLQ_FAKE_THISCALL(83, void, BeginModification, ())
  TOLQ_FAKE_THISCALL(84, void, Reserved84, ())
  TOLQ_FAKE_THISCALL(85, void, EndModification, ())
  TOLQ_FAKE_THISCALL(86, void, Reserved86, ())
  TOLQ_FAKE_THISCALL(87, void, Reserved87, ())
  TOLQ_FAKE_THISCALL(88, void, PinTablesChanged, (int identity), identity)
  TOLQ_FAKE_THISCALL(89, void, LinkSubInstance, (EngineInstance* sub), sub)
  TOLQ_FAKE_THISCALL(90, void, SubInstanceClosed, ())
  TOLQ_FAKE_THISCALL(91, void, SetLogOptions, (int bits), bits)
  TOLQ_FAKE_THISCALL(92, int, GetLogOptions, ())
  TOLQ_FAKE_THISCALL(93, const LogRecord*, GetLog, ())
  TOLQ_FAKE_THISCALL(94, void, ClearLog, ())
  TOLQ_FAKE_THISCALL(95, void, TableAPinAdded, (int elementId, int format), elementId, format)
  TOLQ_FAKE_THISCALL(96, void, TableAPinRemoved, (int elementId, int index), elementId, index)
  TOLQ_FAKE_THISCALL(97, void, TableBPinAdded, (int elementId, int format), elementId, format)
  TOLQ_FAKE_THISCALL(98, void, TableBPinRemoved, (int elementId, int index), elementId, index)
  TOLQ_FAKE_THISCALL(99, void, SetInfoText, (const char* text), text)
  TOLQ_FAKE_THISCALL(100, void, LoadSymbolState, (const void* bytes, int length), bytes, length)
  TOLQ_FAKE_THISCALL(101, void, SetSourceFormat, (ComponentNode* node, int index, int format), node, index, format)
  TOLQ_FAKE_THISCALL(102, void, SetSinkFormat, (ComponentNode* node, int index, int format), node, index, format)
  TOLQ_FAKE_THISCALL(103, void, Reserved103, ())
  TOLQ_FAKE_THISCALL(104, int, RegisterFormat, (const FormatDescB* d), d)
  TOLQ_FAKE_THISCALL(105, void, Reserved105, ())
  TOLQ_FAKE_THISCALL(106, void, SetComponentClass, (ComponentNode* node, int typeNumber, const GUID* libClsid),
                     node, typeNumber, libClsid)
  int __thiscall CreateComponentFile(const char* path, EngineInstance** out) override;  // 107

 private:
  // Does for slots 12, 13 and 107 what the service's function of the same name does for its own
  // slots. The two classes have separate tables, so scripting an instance in one has no effect on
  // the other.
  void WriteOutInstance(int slot, EngineInstance** out);

  // Set once by the constructor, and no member declared in this class is meant to change it from
  // outside: there is a reader but no setter.
  int id_;
  // Starts at 0, not at 1 as is usual for a COM object, because the test that owns the fake holds
  // no counted reference. A balance of 0 thus means that the code under test has given back what
  // it took.
  int addRefs_ = 0;
  // Kept apart from addRefs_ so that a test can tell code that took and returned three references
  // (3 and 3) from code that never touched the object (0 and 0); the balance is 0 in both cases.
  int releases_ = 0;
  // Holds plain pointers that the test keeps alive. Setting a slot again replaces its entry, and
  // references already handed out through the old one still have to be released on the old
  // instance.
  std::map<int, EngineInstance*> outInstances_;
};

}  // namespace tolq::testing

#include "FakeMessageEngine.h"
#include "FakeWindowRegistry.h"
