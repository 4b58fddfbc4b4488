#include "designer/program/ComponentFileBuilder.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/include/TolqMessages.h"
#include "designer/program/SymbolLayout.h"
#include "designer/program/SymbolPins.h"

namespace tolq::designer {

namespace {

// Engine message codes the writer sends.
constexpr int kGuiComponentFile = 12;       // GUI message: the diagram becomes a component file
constexpr int kViewRemoveInput = 9;         // view command: a root input leaves the symbol
constexpr int kViewRemoveOutput = 10;       // view command: a root output leaves the symbol
constexpr int kViewElementRecord = 12;      // view command: the element's record
constexpr int kCloseFromHost = 4;           // standard message 15's parameter from a host
constexpr int kElementRecordFlag = 1;

// The pins of the class element's level in the copy: E output 1 to N input 2 (the GUI chain),
// the level's inputs 0 and 1 to N's reset and standard inputs, N's standard output to the
// level's output 0, N's GUI output back to the editor's set-up input.
struct LevelWire {
  int sourceNode, sourcePin, targetNode, targetPin;  // nodes: 0 the level's own pins
};
constexpr LevelWire kLevelWires[] = {
    {kEditorNode, 1, kClassElementNode, 2},
    {0, 0, kClassElementNode, 0},
    {0, 1, kClassElementNode, 1},
    {kClassElementNode, 0, 0, 0},
    {kClassElementNode, 1, kEditorNode, 3},
};

int ElementIdOf(const ComponentNode* node) { return node ? node->elementId : 0; }

// The stored id of the type with `id`; false when it is missing.
bool StoredFormat(const CDllDesc& doc, std::int32_t id, std::int32_t* format) {
  const CTypDesc* type = doc.FindType(id);
  if (!type)
    return false;
  *format = type->storedId;
  return true;
}

bool HasInputSide(const CIODesc& function) {
  return function.kind == kIoInput || function.kind == kIoServer || function.kind == kIoClient;
}

// Removes the root pins of special formats through the copy's editor, in the references' order.
void RemoveSpecialPins(EngineInstance& instance, SymbolPinList& pins) {
  struct Side {
    std::vector<int>& indices;
    const std::vector<std::int32_t>& formats;
    int code;
  } sides[] = {{pins.inputs, pins.inputFormats, kViewRemoveInput},
               {pins.outputs, pins.outputFormats, kViewRemoveOutput}};
  for (Side& side : sides) {
    for (int index : SpecialPinRemovals(side.indices, side.formats)) {
      ViewCommand command{side.code, 0, 0, &index};
      instance.ViewCommand(&command);
    }
  }
}

// B, the class element's own level record, takes N's tables mirrored and N's name record,
// tables that hold as many pins on either side, then the name lists of its own side, and
// N's input count.
void MirrorIntoElementRecord(SystemService& service, ComponentNode& element, ComponentNode& record) {
  MirrorNodeTables(element, record);
  TypeDescriptor* d = record.descriptor;
  if (!d)
    return;
  if (d->names && element.descriptor && element.descriptor->names)
    *d->names = *element.descriptor->names;
  const int capacity = std::max(d->tableA.capacity, d->tableB.capacity);
  service.GrowTableA(&record, capacity);
  service.GrowTableB(&record, capacity);
  if (d->names)
    std::swap(d->names->tableANames, d->names->tableBNames);
  const int inputs = element.descriptor ? element.descriptor->tableB.count : 0;
  element.outputListCount = inputs;
  record.outputListCount = inputs;
}

NameRecord* NamesOf(const ComponentNode* node) {
  return node && node->descriptor ? node->descriptor->names : nullptr;
}

// The function and pin names of the references whose I/O function exists.
void NamePins(SystemService& service, const CDllDesc& doc, const CElemDesc& cls, const SymbolPinList& pins,
              NameRecord* elementNames, NameRecord* rootNames) {
  for (int i = 0; i < cls.GetFuncRefCount(); ++i) {
    const CFuncRef* ref = cls.FuncRefAt(i);
    const CIODesc* function = ref ? doc.FindIODescRecord(ref->classId, ref->functionId) : nullptr;
    if (!function)
      continue;
    if (HasInputSide(*function))
      service.SetFunctionName(elementNames, ref->inputConnector.first - kGenericInputs,
                              function->functionName.c_str());
    if (pins.inputs[i] >= 0)
      service.SetTableAPinName(rootNames, pins.inputs[i], ref->inputName.c_str());
    if (pins.outputs[i] >= 0)
      service.SetTableBPinName(rootNames, pins.outputs[i], ref->outputName.c_str());
  }
}

// Closes the symbol and frees the copy's record on every way out.
class SymbolSession {
 public:
  explicit SymbolSession(ClassSymbolChain& symbol) : symbol_(symbol) {}
  ~SymbolSession() {
    copy.reset();
    symbol_.CloseClassSymbol();
  }
  SymbolSession(const SymbolSession&) = delete;
  SymbolSession& operator=(const SymbolSession&) = delete;

  DocumentRecordPtr copy;

 private:
  ClassSymbolChain& symbol_;
};

}  // namespace

bool CollectSymbolPins(const CDllDesc& doc, const CElemDesc& cls, SymbolPinList* pins) {
  *pins = SymbolPinList{};
  for (int i = 0; i < cls.GetFuncRefCount(); ++i) {
    const CFuncRef* ref = cls.FuncRefAt(i);
    const CIODesc* function = ref ? doc.FindIODescRecord(ref->classId, ref->functionId) : nullptr;
    std::int32_t in = 0, out = 0;
    if (!function || !StoredFormat(doc, function->inputFormat, &in) || !StoredFormat(doc, function->outputFormat, &out))
      return false;
    pins->inputs.push_back(ref->inputConnector.second);
    pins->outputs.push_back(ref->outputConnector.second);
    pins->inputFormats.push_back(in);
    pins->outputFormats.push_back(out);
  }
  return true;
}

void MirrorNodeTables(const ComponentNode& from, ComponentNode& to) {
  const TypeDescriptor* source = from.descriptor;
  TypeDescriptor* target = to.descriptor;
  if (!source || !target)
    return;
  target->flags = source->flags;
  target->tableA = source->tableB;
  target->tableB = source->tableA;
  if (source->names && target->names) {
    *target->names = *source->names;
    std::swap(target->names->tableANames, target->names->tableBNames);
  }
}

int BuildComponentFile(CDllDesc& doc, CElemDesc& cls, const std::string& path, SystemService* service,
                       ClassSymbolChain& symbol) {
  if (!service)
    return 0;
  DocumentRecord* shown = symbol.ShowClassSymbol(doc, cls);
  SymbolSession session(symbol);
  SymbolPinList pins;
  if (!shown || !shown->instance || !CollectSymbolPins(doc, cls, &pins) ||
      !symbol.MirrorViewTables(shown, kClassElementNode))
    return 0;
  session.copy.reset(NewDocumentRecord(nullptr, nullptr, nullptr, path.c_str()));
  DocumentRecord* copy = session.copy.get();
  if (!copy || shown->instance->CreateComponentFile(path.c_str(), &copy->instance) != ENGINE_OK || !copy->instance)
    return 0;
  EngineInstance& instance = *copy->instance;

  GUIMESSAGE becomeFile{kGuiComponentFile, nullptr, instance.GetId(), nullptr};
  instance.SendGuiMessage(&becomeFile);
  ComponentNode* element = GetComponentNode(copy, kClassElementNode);
  ComponentNode* editor = GetComponentNode(copy, kEditorNode);
  ComponentNode* root = GetComponentNode(copy, 0);
  if (!element || !editor || !root || !root->descriptor)
    return 0;
  const ComponentNode* levelNodes[] = {nullptr, editor, element};
  for (const LevelWire& w : kLevelWires)
    instance.Connect(ElementIdOf(levelNodes[w.sourceNode]), w.sourcePin, ElementIdOf(levelNodes[w.targetNode]),
                     w.targetPin);

  RemoveSpecialPins(instance, pins);
  // N keeps the pins of the class element: its generic ones go. The engine numbers a
  // component's inputs in table A (the removal SymbolPins calls an output's) and its outputs
  // in table B.
  for (int k = 0; k < kGenericInputs; ++k)
    RemoveSymbolOutput(copy, element, 0);
  for (int k = 0; k < kGenericOutputs; ++k)
    RemoveSymbolInput(copy, element, 0);

  ComponentNode* elementRecord = OwnDiagramBoundary(copy, element);
  if (!elementRecord)
    return 0;
  MirrorIntoElementRecord(*service, *element, *elementRecord);
  root->descriptor->flags = static_cast<int>(ComponentFileFlags(doc.dllData.options, cls.flags));
  instance.SetComponentClass(element, cls.id, &doc.projectGuid);

  NamePins(*service, doc, cls, pins, NamesOf(elementRecord), NamesOf(root));
  service->SetSymbolName(NamesOf(elementRecord), cls.componentName.c_str());
  service->SetSymbolName(NamesOf(root), cls.componentName.c_str());
  instance.SetVendorData(doc.vendor.MakeStampRecord().data());
  int elementRecordWords[4] = {element->elementId, element->identity, kElementRecordFlag, 0};
  ViewCommand recordCommand{kViewElementRecord, 0, 0, elementRecordWords};
  instance.ViewCommand(&recordCommand);

  service->SetApplicationKey(doc.applicationKey.c_str());
  const bool saved = symbol.SaveDiagram(copy, path.c_str());
  service->SetApplicationKey(kDesignerApplicationKey);
  BSTMESSAGE release{STDMSG_CLOSE, nullptr, kCloseFromHost, nullptr};
  instance.SendToRoot(&release);
  if (!saved)
    return 0;
  cls.flags &= ~kClassComponentFile;
  return 1;
}

}  // namespace tolq::designer
