// One engine instance: a loaded diagram with its levels, the level cursor, the run state,
// what the hosts last delivered, and the log. Implements every EngineInstance slot; the
// editing slots that copy model parts live in SubInstances.cpp, those on records the editors
// read in place in EditingOps.cpp.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "EngineLog.h"
#include "FormatCatalog.h"
#include "GenericPins.h"
#include "Model.h"
#include "TolqEngine.h"

namespace tolq::engine {

// How AddElement treats a library that cannot make the element.
enum class LibraryUse {
  kRequired,         // the addition fails
  kOrPlaceholder,    // the element becomes a placeholder: no deliveries, stored state kept
  kPlaceholderOnly,  // no library is created (tools that only write files)
};

// How Instance::AddElement makes an element.
struct ElementOptions {
  const PinLayout* pins = nullptr;  // null: the default pins of its class
  LibraryUse library = LibraryUse::kRequired;
  // Link its node and make its generic pins and wires, as the editor places an element.
  // Loaders restore all of that from the file instead.
  bool place = true;
  // Set to the library's own result when it refused the type (AddElement then gives
  // ENGINE_E_LIBRARY, as for a missing library).
  HRESULT* refusal = nullptr;
};

class Instance final : public EngineInstance {
 public:
  // A new empty instance (top level with its boundary only), registered under a new id,
  // holding one reference for the caller.
  static Instance* Create(const char* fileName);

  // Model operations used by the slots, the loaders and the tests.
  Diagram& top() { return *top_; }
  Diagram& cursor() { return *cursor_.back(); }
  unsigned wiringVersion() const { return wiringVersion_; }
  void ModelChanged();  // wiring or elements changed: fan-out tables are rebuilt, modified
  void MarkSaved() { modified_ = false; }  // the model is as its file holds it
  // A loaded file's formats as this instance's (FormatCatalog::TakeUserFormats).
  bool TakeUserFormats(const FormatCatalog& saved) { return formats_.TakeUserFormats(saved); }
  // A kind-2 component with an empty diagram in `level`.
  int AddComponent(Diagram& level, int* outId, int* outIdentity);
  // An elementary element in `level`.
  int AddElement(Diagram& level, const GUID& clsid, int type, int* outId, int* outIdentity,
                 const ElementOptions& options = {});
  // Appends a pin to a level's boundary (table A: diagram output, B: diagram input).
  int AddBoundaryPin(Diagram& level, bool tableA, int format);
  int RemoveElementOf(Diagram& level, int elementId);
  int AddWire(Diagram& level, int srcId, int srcPin, int dstId, int dstPin, const int* order);
  Element* ResolvePath(const int* path, Diagram** level);
  // Diagram `number` / elementary element `identity` of the instance, or null.
  Diagram* DiagramAt(int number) const;
  Element* ElementaryAt(int identity) const;
  void MarkModified() { modified_ = true; }
  // A symbol record was edited through the system service: its instance is modified.
  static void NoteSymbolEdited(const SymbolRecord* symbol);
  EngineLog& log() { return log_; }
  bool running() const { return running_; }
  bool accepting() const { return !closed_ && !dying_; }
  // Non-zero while the deliveries of the instance must take the full path: closed, dying,
  // or a log option that records deliveries; kept by the setters of those states.
  unsigned slowPath() const { return slowPath_; }
  // A standard message the engine watches passed the instance (std 3, 4, 7, 8, 10, 15).
  void NoteStandardMessage(const BSTMESSAGE& m);
  void NoteGuiMessage(const GUIMESSAGE& m);
  // A flow left the top level through diagram output `pin`.
  void LeaveTopLevel(int pin, void* data, int size);
  void Destroy();  // called when the last reference is gone and no call is running

  // 0-4
  ULONG __thiscall AddRef() override;
  ULONG __thiscall Release() override;
  InfoRecord* __thiscall GetInfo() override;
  ComponentRecord* __thiscall GetComponent(int number) override;
  int __thiscall GetId() override { return id_; }
  // 5-11
  int __thiscall WriteToFile(const char* path, int flag) override;
  int __thiscall Save(const char* path) override;
  int __thiscall SaveCopy(const char* path) override;
  void __thiscall TakeAsUnchanged() override;
  void __thiscall SetSymbolBitmap(HBITMAP bmp) override;
  int __thiscall IsModified() override;
  void __thiscall Refresh() override;
  // 12-19
  int __thiscall OpenSubInstance(int elementId, const char* name, EngineInstance** out) override;
  int __thiscall CopyComponents(const int* ids, int k, const char* name, EngineInstance** outCopy,
                                int* outCopiedIds) override;
  void __thiscall SetCopyComponents(const int* ids, int k) override;
  void __thiscall BeginTransfer(int elementId) override;
  void __thiscall PrepareSource() override;
  void __thiscall InsertCopies(int* outIds, int* outIdentity, const int* acceptedEntries, int n) override;
  int __thiscall InsertComponent(int* desc, int* outIdentity) override;
  int __thiscall LoadElementFile(const char* path, int* desc, int* outIdentity) override;
  // 20-32
  int __thiscall CreateElement(DWORD c0, DWORD c1, DWORD c2, DWORD c3, int type, int* outId,
                               int* outSecond) override;
  int __thiscall RemoveElement(int elementId) override;
  int __thiscall PrepareReplacement(int* desc, int* outCount) override;
  int __thiscall PrepareNestedReplacement(int* desc, const int* path, int depth, int* outCount,
                                          int* ids1, int* ids2) override;
  void __thiscall PasteConnections(ComponentNode** createdNodes, const POINT* offset) override;
  void __thiscall SetCopyConnections(ConnectionNode** list, int n) override;
  void __thiscall SetCopyComments(CommentRecord** list, int n) override;
  void __thiscall PasteComments(const POINT* offset) override;
  void __thiscall SetComment(CommentRecord* c, const char* text, const void* fontRec, const RECT* rect,
                             int flags) override;
  int __thiscall GetElementMemorySize(int elementId) override;
  int __thiscall GetMemorySize() override;
  void __thiscall Reserved31() override {}
  int __thiscall GetDataSize() override;
  // 33-41
  void __thiscall OutputPinAdded(int format) override;
  void __thiscall OutputPinRemoved(int index) override;
  void __thiscall InputPinAdded(int format) override;
  void __thiscall InputPinRemoved(int index) override;
  int __thiscall GetOutputFormat(int number, int index, int kind) override;
  int __thiscall GetInputFormat(int number, int index, int kind) override;
  void __thiscall Reserved39() override {}
  int __thiscall GetInputCount(int number, int kind) override;
  int __thiscall GetOutputCount(int number, int kind) override;
  // 42-49
  int __thiscall Connect(int srcId, int srcPin, int dstId, int dstPin) override;
  int __thiscall ConnectWithInfo(int srcId, int srcPin, int dstId, int dstPin, int info) override;
  int __thiscall Disconnect(int srcId, int srcPin, int dstId, int dstPin) override;
  void __thiscall Reserved45() override {}
  int __thiscall GetConnectionInfo(int srcId, int srcPin, int dstId, int dstPin, int* outInfo) override;
  void __thiscall SetTabPosition(int a, int b, int elementId, int c, int position) override;
  void __thiscall SetElementTransform(int elementId, int view, const ViewTransform* t) override;
  void __thiscall SetTransform(const ViewTransform* t) override;
  // 50-58
  void __thiscall GetFormatList(int* count, FormatListEntry8** entries) override;
  void __thiscall Reserved51() override {}
  const FormatDescA* __thiscall GetFormatDescription(int formatId) override;
  const char* __thiscall GetFormatName(int formatId) override;
  int __thiscall CreateStructFormat(const FormatDescB* d) override;
  int __thiscall CopyConnectionFormat(int formatId, EngineInstance* target) override;
  int __thiscall GetFormatLineWidth(int formatId, int* outWidth) override;
  FormatStyle* __thiscall GetFormatBrush(int formatId, int* outWidth, int flag) override;
  void __thiscall Reserved58() override {}
  // 59-68
  int __thiscall EnterElement(int elementId) override;
  int __thiscall LeaveElement() override;
  void __thiscall Reserved61() override {}
  void __thiscall Reserved62() override {}
  int __thiscall ProcessCycle() override;
  int __thiscall Reset() override;
  void __thiscall Reserved65() override {}
  void __thiscall ViewCommand(const struct ViewCommand* rec) override;
  void __thiscall SendToElement(int elementId, const void* rec16) override;
  void __thiscall Reserved68() override {}
  // 69-75
  void __thiscall SendToRoot(BSTMESSAGE* m) override;
  void __thiscall SendToNode(int elementId, BSTMESSAGE* m) override;
  void __thiscall DeliverMessage(const int* path, BSTMESSAGE* m) override;
  int __thiscall SendGuiMessage(GUIMESSAGE* g) override;
  void __thiscall SendGuiToNode(int elementId, GUIMESSAGE* g) override;
  void __thiscall Reserved74() override {}
  void __thiscall Reserved75() override {}
  // 76-90
  ComponentNode* __thiscall GetComponentAt(int identity, int kind) override;
  void __thiscall SetVendorData(const char* const* texts) override;
  int __thiscall FindComponent(const GUID* typeId) override;
  void __thiscall GetComponentClsid(DWORD* out, int identity, int kind) override;
  int __thiscall GetComponentNumber(int identity) override;
  void __thiscall Reserved81() override {}
  void __thiscall GetTableSizes(int* elementaryTableSize, int* diagramTableSize) override;
  void __thiscall BeginModification() override;
  void __thiscall StampVendorData(const char* const* texts) override;
  void __thiscall EndModification() override;
  void __thiscall Reserved86() override {}
  void __thiscall Reserved87() override {}
  void __thiscall PinTablesChanged(int identity) override;
  void __thiscall LinkSubInstance(EngineInstance* sub) override;
  void __thiscall SubInstanceClosed() override;
  // 91-107
  void __thiscall SetLogOptions(int bits) override {
    log_.set_options(bits);
    NoteSlowPath();
  }
  int __thiscall GetLogOptions() override { return log_.options(); }
  const LogRecord* __thiscall GetLog() override { return log_.Record(); }
  void __thiscall ClearLog() override { log_.Clear(); }
  void __thiscall TableAPinAdded(int elementId, int format) override;
  void __thiscall TableAPinRemoved(int elementId, int index) override;
  void __thiscall TableBPinAdded(int elementId, int format) override;
  void __thiscall TableBPinRemoved(int elementId, int index) override;
  void __thiscall SetInfoText(const char* text) override;
  void __thiscall LoadSymbolState(const void* bytes, int length) override;
  void __thiscall SetSourceFormat(ComponentNode* node, int index, int format) override;
  void __thiscall SetSinkFormat(ComponentNode* node, int index, int format) override;
  void __thiscall Reserved103() override {}
  int __thiscall RegisterFormat(const FormatDescB* d) override;
  void __thiscall Reserved105() override {}
  void __thiscall SetComponentClass(ComponentNode* node, int typeNumber, const GUID* libClsid) override;
  int __thiscall CreateComponentFile(const char* path, EngineInstance** out) override;

  // ---- Operations of the generation service ----
  Diagram* DiagramByNumber(int number);
  // RemoveElement acting on `level` instead of the cursor level.
  int RemoveElementIn(Diagram& level, int elementId);
  // Removes boundary pin `index` of `level` with the wires on it, inside and outside.
  void RemoveBoundaryPinIn(Diagram& level, bool tableA, int index);
  // The introduction the hosts would have sent to an element the engine created itself:
  // first its level (standard message 1 once per nesting depth), then, after its creator's
  // own configuration, the instance id, the display mode with the view-0 window and, for an
  // element with a GUI input, the host windows, base transforms and the host, all as this
  // instance last saw them.
  void RaiseToItsLevel(Diagram& level, Element& element);
  void IntroduceToHosts(Diagram& level, Element& element);
  // Has the hosts' view windows repainted after the engine changed a diagram by itself.
  void InvalidateViews();
  // ---- end of the generation service's operations ----

 private:
  Instance(int id, const char* fileName);
  ~Instance();

  void NoteSlowPath();
  // The current level's vendor texts (a null entry keeps its text); false when none was kept.
  bool StoreVendorTexts(const char* const* texts);
  Diagram* NewDiagram(Diagram* parent, Element* owner);
  void ReleaseElement(std::unique_ptr<Element> element);
  void DropWiresOf(Diagram& level, int id);
  Element* ElementOrEditor(int elementId, Diagram** level);
  // Sends a standard message to every element of `level` and its components (editor first).
  void Broadcast(Diagram& level, BSTMESSAGE* m);
  void ForEachElement(Diagram& level, std::vector<std::pair<Element*, Diagram*>>& out);
  // Delivers to one element of `level`; kind 2 per `forComponent`.
  void DeliverTo(Diagram& level, Element& element, int input, void* data, int size);
  void DeliverToEditorOf(Diagram& level, int input, void* data, int size);
  void Pulse(int input, int format);
  ViewTransform* KeepTransform(const Diagram& level, int elementId, int view, const ViewTransform& t);
  // The source of a replacement: the prepared instance's top level, else the copy buffer's
  // single component.
  const Diagram* ReplacementSource(Instance** holder);
  // Puts a copy of `source` in place of element `targetId` of `level`; fills the description.
  int ReplaceInLevel(Diagram& level, int targetId, const Diagram& source, int* desc, int* outCount);
  // Inserts a copy of copy-buffer entry `entry` into the cursor level.
  int InsertCopyEntry(int entry, int* outId, int* outIdentity);

  int id_;
  ULONG refs_ = 1;
  std::string fileName_;
  std::unique_ptr<Diagram> top_;
  std::vector<Diagram*> cursor_;
  std::vector<Diagram*> diagrams_;     // diagram number -> diagram (index 0 unused)
  std::vector<Element*> elementaries_; // elementary number -> element (index 0 unused)
  unsigned wiringVersion_ = 1;
  bool modified_ = false;
  // Made by CreateComponentFile: saved in the shape of an element file (SingleElementLift.h).
  bool componentFile_ = false;
  bool editOpen_ = false;
  bool running_ = false;
  bool stepping_ = false;
  bool closed_ = false;
  bool dying_ = false;
  unsigned slowPath_ = 0;
  int displayMode_ = DISPLAYMODE_EDIT;
  HWND view0Window_ = nullptr;
  HWND viewWindows_[3] = {};
  void* framePointer_ = nullptr;
  void* graphicsHost_ = nullptr;
  ViewTransform baseTransforms_[3] = {};
  std::map<std::tuple<const Diagram*, int, int>, std::unique_ptr<ViewTransform>> elementTransforms_;
  EngineInstance* linkedSub_ = nullptr;  // one reference held while linked
  int transferSource_ = 0;               // element being dragged to another window
  EngineLog log_;
  FormatCatalog formats_;
};

// An instance held with one reference, released at the end of the hold.
struct InstanceRelease {
  void operator()(Instance* instance) const { instance->Release(); }
};
using InstanceHold = std::unique_ptr<Instance, InstanceRelease>;

}  // namespace tolq::engine
