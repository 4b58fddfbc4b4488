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
#include "engine/include/TolqEngine.h"

namespace tolq::testing {

class FakeEngineInstance;

// -------------------------------------------------------------------------------------
// FakeSystemService
// -------------------------------------------------------------------------------------
class FakeSystemService : public FakeComObject<SystemService> {
 public:
  // The first argument is the kind that FakeCallLog::Describe prints before the slot number. The
  // second is the one IID that QueryInterface accepts besides IID_IUnknown. The reference count
  // starts at 0, not 1, so a balanced test ends at 0 again.
  FakeSystemService() : FakeComObject("SystemService", IID_SystemService) {}

  // GetObjectById hands out a registered instance with one added reference.
  void RegisterInstance(int instanceId, EngineInstance* instance) { instances_[instanceId] = instance; }
  // Removes only the map entry. RegisterInstance took no reference, so none is released here, and
  // references already handed out by GetObjectById stay counted on the instance. Later lookups of
  // the id write null; an id that was never registered is ignored.
  void UnregisterInstance(int instanceId) { instances_.erase(instanceId); }
  // The instance that OpenDiagram, LoadApplication, LoadDiagram and NewDiagram (the slot) write
  // to their out parameter (with one added reference); null (the default) writes null.
  void SetOutInstance(int slot, EngineInstance* instance) { outInstances_[slot] = instance; }

  // Each line names the result type, the method, its parameter list in parentheses and then the
  // arguments to record. The arguments are listed in parameter order because handlers fetch them
  // by position: FakeSettings reads the size pointer of ReadSetting as Arg 4, after section, name,
  // type and buf. The list follows the slot numbers, with the three IUnknown methods as 0 to 2.
  // The Reserved names carry their own number and so serve as checkpoints: the three methods
  // between Reserved3 and Reserved6 would otherwise not fit, as 4 and 5 leave room for two.
  TOLQ_FAKE_THISCALL(void, Reserved3, ())
  TOLQ_FAKE_THISCALL(void, SetLoopWarningCallback, (LoopWarningProc cb), cb)
  TOLQ_FAKE_THISCALL(void, SetLoopThresholds, (int a, int b), a, b)
  TOLQ_FAKE_THISCALL(void, Reserved6, ())
  TOLQ_FAKE_THISCALL(void, Reserved7, ())
  TOLQ_FAKE_THISCALL(void, SetTextEditor, (const char* programCmd), programCmd)
  TOLQ_FAKE_THISCALL(int, EditInfoText, (ComponentNode* node, int flag), node, flag)
  TOLQ_FAKE_THISCALL(int, GetInfoText, (ComponentNode* node, char** outText), node, outText)
  TOLQ_FAKE_THISCALL(void, SetIconEditor, (const char* programCmd), programCmd)
  TOLQ_FAKE_THISCALL(int, EditSymbol, (ComponentNode* node, int flag), node, flag)
  TOLQ_FAKE_THISCALL(void, LoadSymbol, (ComponentNode* node), node)
  TOLQ_FAKE_THISCALL(void, Reserved14, ())
  TOLQ_FAKE_THISCALL(int, ImportSymbol, (const char* bmpPath, ComponentNode* node), bmpPath, node)
  TOLQ_FAKE_THISCALL(void, PrepareReopen, (const char* path), path)
  TOLQ_FAKE_THISCALL(void, Reserved17, ())
  TOLQ_FAKE_THISCALL(void, Reserved18, ())
  TOLQ_FAKE_THISCALL(void, Reserved19, ())
  TOLQ_FAKE_THISCALL(int, GetCopyCount, ())
  TOLQ_FAKE_THISCALL(int, GetCopyEntries, (int* kinds, int* indexes), kinds, indexes)
  TOLQ_FAKE_THISCALL(int, GetSingleCopy, (int* kind, int* index), kind, index)
  TOLQ_FAKE_THISCALL(int, GetCopyCommentCount, ())
  TOLQ_FAKE_THISCALL(void, SetSettingsRoot, (const char* key), key)
  TOLQ_FAKE_THISCALL(BOOL, ReadSetting,
                     (const char* section, const char* name, int* type, void* buf, int* size),
                     section, name, type, buf, size)
  TOLQ_FAKE_THISCALL(BOOL, WriteSetting,
                     (const char* section, const char* name, int type, const void* data, int size),
                     section, name, type, data, size)
  TOLQ_FAKE_THISCALL(BOOL, DeleteSetting, (const char* section, const char* name), section, name)
  TOLQ_FAKE_THISCALL(BOOL, EnumSettings,
                     (const char* section, int index, char* nameBuf, int size, int* outType),
                     section, index, nameBuf, size, outType)
  TOLQ_FAKE_THISCALL(void, SetCopyPositions, (const RECT* positions, int n), positions, n)
  TOLQ_FAKE_THISCALL(int, GetCopyPositions, (const RECT** out), out)
  TOLQ_FAKE_THISCALL(void, SetNamedValue, (const char* name, const void* data, int size), name, data, size)
  TOLQ_FAKE_THISCALL(const void*, GetNamedValue, (const char* name, int* outSize), name, outSize)
  TOLQ_FAKE_THISCALL(void, SetSystemDirectory, (const char* dir), dir)
  TOLQ_FAKE_THISCALL(int, GetProgramDirectory, (char* buf, int size), buf, size)
  TOLQ_FAKE_THISCALL(void, SetProgramDirectory, (const char* dir), dir)
  TOLQ_FAKE_THISCALL(void, SetProgressCallback, (ProgressProc cb, int from, int to), cb, from, to)
  TOLQ_FAKE_THISCALL(void, SetColorIntensity, (int v), v)
  TOLQ_FAKE_THISCALL(ComponentNode*, NewComponentNode, (int a, int b), a, b)
  TOLQ_FAKE_THISCALL(void, Reserved39, ())
  TOLQ_FAKE_THISCALL(ConnectionNode*, NewConnectionNode, (int pointCount), pointCount)
  TOLQ_FAKE_THISCALL(void, FinishComponentNode, (ComponentNode* node), node)
  TOLQ_FAKE_THISCALL(void, GrowTableA, (ComponentNode* node, int newCapacity), node, newCapacity)
  TOLQ_FAKE_THISCALL(void, GrowTableB, (ComponentNode* node, int newCapacity), node, newCapacity)
  TOLQ_FAKE_THISCALL(void, Reserved44, ())
  TOLQ_FAKE_THISCALL(void, ResizeConnection, (ConnectionNode* c, int newCount), c, newCount)
  TOLQ_FAKE_THISCALL(void, FreeNode, (ComponentNode* node, int flag), node, flag)
  TOLQ_FAKE_THISCALL(void, FreeConnectionNode, (ConnectionNode* c), c)
  TOLQ_FAKE_THISCALL(void, FreeText, (char* text), text)
  TOLQ_FAKE_THISCALL(void, SetTableAPinName, (NameRecord* rec, int pin, const char* text), rec, pin, text)
  TOLQ_FAKE_THISCALL(void, SetTableBPinName, (NameRecord* rec, int pin, const char* text), rec, pin, text)
  TOLQ_FAKE_THISCALL(void, SetSymbolName, (NameRecord* rec, const char* text), rec, text)
  TOLQ_FAKE_THISCALL(void, SetFunctionName, (NameRecord* rec, int index, const char* text), rec, index, text)
  TOLQ_FAKE_THISCALL(void, ShowAboutBox, (HWND owner), owner)
  TOLQ_FAKE_THISCALL(int, CreateDiagramFile, (const char* path), path)
  TOLQ_FAKE_THISCALL(void, PrepareReopenInDesigner, (const char* path), path)
  TOLQ_FAKE_SLOT(OpenDiagram)
  int __thiscall OpenDiagram(const char* path, EngineInstance** out) override;
  // Methods with a hand-written body use TOLQ_FAKE_SLOT for the slot constant and declare the
  // override themselves. The same constant selects the instance to write and identifies the call
  // in the log, so SetOutInstance(kLoadApplication, &instance) affects this method alone.
  // startArgs is recorded as a pointer; the body does not read the values behind it.
  TOLQ_FAKE_SLOT(LoadApplication)
  int __thiscall LoadApplication(const char* exePath, const int* startArgs,
                                 EngineInstance** out) override;
  // Takes its instance from its own entry, even though the signature equals that of OpenDiagram.
  // An instance set for kOpenDiagram leaves this method writing null until kLoadDiagram is set as
  // well.
  TOLQ_FAKE_SLOT(LoadDiagram)
  int __thiscall LoadDiagram(const char* path, EngineInstance** out) override;
  // Keeps the numbering unbroken between LoadDiagram at 58 and GetObjectById at 60. GetObjectById
  // returns nothing, so the caller can tell a missing instance only by the null in its out
  // parameter. SetOutInstance has no effect on it, because it searches the instances registered by
  // id.
  TOLQ_FAKE_THISCALL(void, Reserved59, ())
  TOLQ_FAKE_SLOT(GetObjectById)
  void __thiscall GetObjectById(int instanceId, EngineInstance** out) override;
  // Creates nothing and touches no file at path: the caller receives whatever instance was set for
  // kNewDiagram. The same instance can be set for several slots, and each successful hand-out adds
  // one more reference to it, which the code under test has to release.
  TOLQ_FAKE_SLOT(NewDiagram)
  int __thiscall NewDiagram(const char* path, EngineInstance** out) override;
  // Back to methods that only record and answer. For SetProgramKeyList the log holds the array
  // pointer and n, so a test that wants the single keys has to read them through that pointer
  // while the caller's array still exists.
  TOLQ_FAKE_THISCALL(void, Reserved62, ())
  TOLQ_FAKE_THISCALL(void, Reserved63, ())
  TOLQ_FAKE_THISCALL(void, SetProgramKeyList, (const char* const* keys, int n), keys, n)
  TOLQ_FAKE_THISCALL(void, SetApplicationKey, (const char* key), key)
  TOLQ_FAKE_THISCALL(int, IsApplicationKey, (const char* key), key)

 private:
  // Shared by the four methods that open, load or create a diagram or application. It does nothing
  // for a null out. Otherwise it writes the slot's instance or null, and calls AddRef on the
  // instance before storing it. That AddRef is itself a logged call when the instance is a
  // FakeEngineInstance, so it appears in that fake's log ahead of the service call that caused it.
  void WriteOutInstance(int slot, EngineInstance** out);

  // Keyed by instance id, for GetObjectById. The pointers are borrowed: neither storing nor
  // erasing one touches its reference count, so an instance has to live until it is unregistered
  // or no further lookup can happen. Registering an id again replaces the earlier pointer.
  std::map<int, EngineInstance*> instances_;
  // Keyed by slot constant and borrowed in the same way. One entry serves every later call of its
  // slot, because handing an instance out does not use the entry up: three OpenDiagram calls
  // return the same instance and add three references.
  std::map<int, EngineInstance*> outInstances_;
};

// -------------------------------------------------------------------------------------
// FakeEngineInstance
// -------------------------------------------------------------------------------------
class FakeEngineInstance : public EngineInstance, public FakeObject {
 public:
  using Interface = EngineInstance;  // the interface whose slots the fake's constants name

  // The id is what GetId reports while no script is set for it. It is not tied to the key used in
  // RegisterInstance, and nothing compares the two, so a test that needs them to agree passes the
  // same number to both. Two fakes built with the default both report 1.
  explicit FakeEngineInstance(int id = 1) : FakeObject("EngineInstance"), id_(id) {}

  // AddRef and Release are logged and counted; the object is never deleted.
  int AddRefCount() const { return addRefs_; }
  // Counts every Release, including those beyond the number of AddRef calls. Together with
  // AddRefCount it tells apart cases that RefBalance merges: no calls at all and two matched pairs
  // both give a balance of 0.
  int ReleaseCount() const { return releases_; }
  // AddRef calls minus Release calls since construction.
  int RefBalance() const { return addRefs_ - releases_; }
  // Reads the stored id directly, so a test can ask for it without adding a GetId call to the log
  // it is about to check. It also ignores a result scripted for kGetId.
  int Id() const { return id_; }
  // The instance that OpenSubInstance, CopyComponents and CreateComponentFile (the slot) write
  // to their out parameter (one added reference).
  void SetOutInstance(int slot, EngineInstance* instance) { outInstances_[slot] = instance; }

  // EngineInstance starts with AddRef as slot 0 and lists no QueryInterface, so this fake keeps
  // its own counts instead of building on FakeComObject. The count returned here includes an
  // initial 1, while FakeComObject starts at 0.
  TOLQ_FAKE_SLOT(AddRef)
  ULONG __thiscall AddRef() override;
  // Reaching 0 has no consequence: the fake stays usable, and further calls are still logged and
  // counted. This lets a test inspect the log and the balance after the code under test has let go
  // of its last reference.
  TOLQ_FAKE_SLOT(Release)
  ULONG __thiscall Release() override;
  // Methods that return a pointer answer null until a result is scripted. A record scripted for
  // GetInfo or GetComponent belongs to the test and has to stay alive for as long as the code
  // under test may read it. GetId is written by hand because its unscripted answer is the stored
  // id rather than 0.
  TOLQ_FAKE_THISCALL(InfoRecord*, GetInfo, ())
  TOLQ_FAKE_THISCALL(ComponentRecord*, GetComponent, (int number), number)
  TOLQ_FAKE_SLOT(GetId)
  int __thiscall GetId() override;
  // These report 0 unless scripted and have no effect on one another: Save does not change what
  // IsModified answers, and WriteToFile writes no file. A test that needs such a sequence scripts
  // each answer itself. OpenSubInstance differs only in also filling its out parameter.
  TOLQ_FAKE_THISCALL(int, WriteToFile, (const char* path, int flag), path, flag)
  TOLQ_FAKE_THISCALL(int, Save, (const char* path), path)
  TOLQ_FAKE_THISCALL(int, SaveCopy, (const char* path), path)
  TOLQ_FAKE_THISCALL(void, TakeAsUnchanged, ())
  TOLQ_FAKE_THISCALL(void, SetSymbolBitmap, (HBITMAP bmp), bmp)
  TOLQ_FAKE_THISCALL(int, IsModified, ())
  TOLQ_FAKE_THISCALL(void, Refresh, ())
  TOLQ_FAKE_SLOT(OpenSubInstance)
  int __thiscall OpenSubInstance(int elementId, const char* name, EngineInstance** out) override;
  // Has two outputs but fills only outCopy, from the entry for kCopyComponents. The array behind
  // outCopiedIds keeps whatever the caller put there unless the test writes to it. k is recorded
  // but not checked against the length of ids.
  TOLQ_FAKE_SLOT(CopyComponents)
  int __thiscall CopyComponents(const int* ids, int k, const char* name, EngineInstance** outCopy,
                                int* outCopiedIds) override;
  // From here to SetComponentClass the methods only record and answer, so output parameters such
  // as outIds, outCount or outInfo are not filled by the fake itself. The Reserved names again
  // give their slot, counted from AddRef as 0: Reserved31 follows GetMemorySize at 30. A method
  // added or dropped in between shows up as a mismatch at the next Reserved name. ViewCommand
  // writes its parameter type as struct ViewCommand because the method of the same name hides the
  // plain type name inside the class.
  TOLQ_FAKE_THISCALL(void, SetCopyComponents, (const int* ids, int k), ids, k)
  TOLQ_FAKE_THISCALL(void, BeginTransfer, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(void, PrepareSource, ())
  TOLQ_FAKE_THISCALL(void, InsertCopies,
                     (int* outIds, int* outIdentity, const int* acceptedEntries, int n),
                     outIds, outIdentity, acceptedEntries, n)
  TOLQ_FAKE_THISCALL(int, InsertComponent, (int* desc, int* outIdentity), desc, outIdentity)
  TOLQ_FAKE_THISCALL(int, LoadElementFile, (const char* path, int* desc, int* outIdentity),
                     path, desc, outIdentity)
  TOLQ_FAKE_THISCALL(int, CreateElement,
                     (DWORD c0, DWORD c1, DWORD c2, DWORD c3, int type, int* outId, int* outSecond),
                     c0, c1, c2, c3, type, outId, outSecond)
  TOLQ_FAKE_THISCALL(int, RemoveElement, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(int, PrepareReplacement, (int* desc, int* outCount), desc, outCount)
  TOLQ_FAKE_THISCALL(int, PrepareNestedReplacement,
                     (int* desc, const int* path, int depth, int* outCount, int* ids1, int* ids2),
                     desc, path, depth, outCount, ids1, ids2)
  TOLQ_FAKE_THISCALL(void, PasteConnections, (ComponentNode** createdNodes, const POINT* offset),
                     createdNodes, offset)
  TOLQ_FAKE_THISCALL(void, SetCopyConnections, (ConnectionNode** list, int n), list, n)
  TOLQ_FAKE_THISCALL(void, SetCopyComments, (CommentRecord** list, int n), list, n)
  TOLQ_FAKE_THISCALL(void, PasteComments, (const POINT* offset), offset)
  TOLQ_FAKE_THISCALL(void, SetComment,
                     (CommentRecord* c, const char* text, const void* fontRec, const RECT* rect, int flags),
                     c, text, fontRec, rect, flags)
  TOLQ_FAKE_THISCALL(int, GetElementMemorySize, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(int, GetMemorySize, ())
  TOLQ_FAKE_THISCALL(void, Reserved31, ())
  TOLQ_FAKE_THISCALL(int, GetDataSize, ())
  TOLQ_FAKE_THISCALL(void, OutputPinAdded, (int format), format)
  TOLQ_FAKE_THISCALL(void, OutputPinRemoved, (int index), index)
  TOLQ_FAKE_THISCALL(void, InputPinAdded, (int format), format)
  TOLQ_FAKE_THISCALL(void, InputPinRemoved, (int index), index)
  TOLQ_FAKE_THISCALL(int, GetOutputFormat, (int number, int index, int kind), number, index, kind)
  TOLQ_FAKE_THISCALL(int, GetInputFormat, (int number, int index, int kind), number, index, kind)
  TOLQ_FAKE_THISCALL(void, Reserved39, ())
  TOLQ_FAKE_THISCALL(int, GetInputCount, (int number, int kind), number, kind)
  TOLQ_FAKE_THISCALL(int, GetOutputCount, (int number, int kind), number, kind)
  TOLQ_FAKE_THISCALL(int, Connect, (int srcId, int srcPin, int dstId, int dstPin),
                     srcId, srcPin, dstId, dstPin)
  TOLQ_FAKE_THISCALL(int, ConnectWithInfo, (int srcId, int srcPin, int dstId, int dstPin, int info),
                     srcId, srcPin, dstId, dstPin, info)
  TOLQ_FAKE_THISCALL(int, Disconnect, (int srcId, int srcPin, int dstId, int dstPin),
                     srcId, srcPin, dstId, dstPin)
  TOLQ_FAKE_THISCALL(void, Reserved45, ())
  TOLQ_FAKE_THISCALL(int, GetConnectionInfo,
                     (int srcId, int srcPin, int dstId, int dstPin, int* outInfo),
                     srcId, srcPin, dstId, dstPin, outInfo)
  TOLQ_FAKE_THISCALL(void, SetTabPosition, (int a, int b, int elementId, int c, int position),
                     a, b, elementId, c, position)
  TOLQ_FAKE_THISCALL(void, SetElementTransform, (int elementId, int view, const ViewTransform* t),
                     elementId, view, t)
  TOLQ_FAKE_THISCALL(void, SetTransform, (const ViewTransform* t), t)
  TOLQ_FAKE_THISCALL(void, GetFormatList, (int* count, FormatListEntry8** entries), count, entries)
  TOLQ_FAKE_THISCALL(void, Reserved51, ())
  TOLQ_FAKE_THISCALL(const FormatDescA*, GetFormatDescription, (int formatId), formatId)
  TOLQ_FAKE_THISCALL(const char*, GetFormatName, (int formatId), formatId)
  TOLQ_FAKE_THISCALL(int, CreateStructFormat, (const FormatDescB* d), d)
  TOLQ_FAKE_THISCALL(int, CopyConnectionFormat, (int formatId, EngineInstance* target), formatId, target)
  TOLQ_FAKE_THISCALL(int, GetFormatLineWidth, (int formatId, int* outWidth), formatId, outWidth)
  TOLQ_FAKE_THISCALL(FormatStyle*, GetFormatBrush, (int formatId, int* outWidth, int flag),
                     formatId, outWidth, flag)
  TOLQ_FAKE_THISCALL(void, Reserved58, ())
  TOLQ_FAKE_THISCALL(int, EnterElement, (int elementId), elementId)
  TOLQ_FAKE_THISCALL(int, LeaveElement, ())
  TOLQ_FAKE_THISCALL(void, Reserved61, ())
  TOLQ_FAKE_THISCALL(void, Reserved62, ())
  TOLQ_FAKE_THISCALL(int, ProcessCycle, ())
  TOLQ_FAKE_THISCALL(int, Reset, ())
  TOLQ_FAKE_THISCALL(void, Reserved65, ())
  TOLQ_FAKE_THISCALL(void, ViewCommand, (const struct ViewCommand* rec), rec)
  TOLQ_FAKE_THISCALL(void, SendToElement, (int elementId, const void* rec16), elementId, rec16)
  TOLQ_FAKE_THISCALL(void, Reserved68, ())
  TOLQ_FAKE_THISCALL(void, SendToRoot, (BSTMESSAGE* m), m)
  TOLQ_FAKE_THISCALL(void, SendToNode, (int elementId, BSTMESSAGE* m), elementId, m)
  TOLQ_FAKE_THISCALL(void, DeliverMessage, (const int* path, BSTMESSAGE* m), path, m)
  TOLQ_FAKE_THISCALL(int, SendGuiMessage, (GUIMESSAGE* g), g)
  TOLQ_FAKE_THISCALL(void, SendGuiToNode, (int elementId, GUIMESSAGE* g), elementId, g)
  TOLQ_FAKE_THISCALL(void, Reserved74, ())
  TOLQ_FAKE_THISCALL(void, Reserved75, ())
  TOLQ_FAKE_THISCALL(ComponentNode*, GetComponentAt, (int identity, int kind), identity, kind)
  TOLQ_FAKE_THISCALL(void, SetVendorData, (const char* const* texts), texts)
  TOLQ_FAKE_THISCALL(int, FindComponent, (const GUID* typeId), typeId)
  TOLQ_FAKE_THISCALL(void, GetComponentClsid, (DWORD* out, int identity, int kind), out, identity, kind)
  TOLQ_FAKE_THISCALL(int, GetComponentNumber, (int identity), identity)
  TOLQ_FAKE_THISCALL(void, Reserved81, ())
  TOLQ_FAKE_THISCALL(void, GetTableSizes, (int* elementaryTableSize, int* diagramTableSize),
                     elementaryTableSize, diagramTableSize)
  TOLQ_FAKE_THISCALL(void, BeginModification, ())
  TOLQ_FAKE_THISCALL(void, StampVendorData, (const char* const* texts), texts)
  TOLQ_FAKE_THISCALL(void, EndModification, ())
  TOLQ_FAKE_THISCALL(void, Reserved86, ())
  TOLQ_FAKE_THISCALL(void, Reserved87, ())
  TOLQ_FAKE_THISCALL(void, PinTablesChanged, (int identity), identity)
  TOLQ_FAKE_THISCALL(void, LinkSubInstance, (EngineInstance* sub), sub)
  TOLQ_FAKE_THISCALL(void, SubInstanceClosed, ())
  TOLQ_FAKE_THISCALL(void, SetLogOptions, (int bits), bits)
  TOLQ_FAKE_THISCALL(int, GetLogOptions, ())
  TOLQ_FAKE_THISCALL(const LogRecord*, GetLog, ())
  TOLQ_FAKE_THISCALL(void, ClearLog, ())
  TOLQ_FAKE_THISCALL(void, TableAPinAdded, (int elementId, int format), elementId, format)
  TOLQ_FAKE_THISCALL(void, TableAPinRemoved, (int elementId, int index), elementId, index)
  TOLQ_FAKE_THISCALL(void, TableBPinAdded, (int elementId, int format), elementId, format)
  TOLQ_FAKE_THISCALL(void, TableBPinRemoved, (int elementId, int index), elementId, index)
  TOLQ_FAKE_THISCALL(void, SetInfoText, (const char* text), text)
  TOLQ_FAKE_THISCALL(void, LoadSymbolState, (const void* bytes, int length), bytes, length)
  TOLQ_FAKE_THISCALL(void, SetSourceFormat, (ComponentNode* node, int index, int format), node, index, format)
  TOLQ_FAKE_THISCALL(void, SetSinkFormat, (ComponentNode* node, int index, int format), node, index, format)
  TOLQ_FAKE_THISCALL(void, Reserved103, ())
  TOLQ_FAKE_THISCALL(int, RegisterFormat, (const FormatDescB* d), d)
  TOLQ_FAKE_THISCALL(void, Reserved105, ())
  TOLQ_FAKE_THISCALL(void, SetComponentClass, (ComponentNode* node, int typeNumber, const GUID* libClsid),
                     node, typeNumber, libClsid)
  TOLQ_FAKE_SLOT(CreateComponentFile)
  int __thiscall CreateComponentFile(const char* path, EngineInstance** out) override;

 private:
  // Same contract as in FakeSystemService, for the three methods here that hand out an instance.
  // The instance may be this fake itself; its own AddRef count then rises with each hand-out, and
  // RefBalance stays above 0 until the caller releases it.
  void WriteOutInstance(int slot, EngineInstance** out);

  // Set once by the constructor; no method changes it afterwards.
  int id_;
  // Raised before the call is recorded, so the count is already up to date while Invoke runs. Kept
  // apart from releases_ so that a test can check both directions. Hand-outs by another fake's out
  // parameter are included, since they go through AddRef as well.
  int addRefs_ = 0;
  // May exceed addRefs_. RefBalance then turns negative: one AddRef and two Release calls give -1,
  // which shows a test that one reference too many was returned.
  int releases_ = 0;
  // Borrowed pointers by slot constant; the fake neither owns nor releases them on destruction. A
  // slot that was never set behaves like one set to null.
  std::map<int, EngineInstance*> outInstances_;
};

}  // namespace tolq::testing

#include "FakeMessageEngine.h"
#include "FakeWindowRegistry.h"
