// The formula component's generation: it opens a copy of the diagram it is the inside of,
// replaces the pins and the inner elements there with those of its formula, draws its face
// and hands the copy to the editor, which puts it in place of the component.
#include <cstring>
#include <string>

#include "ComponentNodes.h"
#include "EditorRequests.h"
#include "EngineServices.h"
#include "FGen2Res.h"
#include "FormulaComponent.h"
#include "Module.h"
#include "TolqMessages.h"

namespace tolq::fgen2 {

namespace {

constexpr char kCalculatorFile[] = "Calculator.gec";
constexpr char kKonverterFile[] = "Konverter.gec";
constexpr char kElementFolder[] = "Gen\\";
// Element ids in the component's diagram: the boundary, and the formula component itself.
constexpr int kBoundary = 0;
constexpr int kOwnElement = 2;
// The own pins of the calculator and of a converter, both from their element files.
constexpr int kElementInput = kFirstOwnInput;
constexpr int kElementOutput = kResultOutput;
// The replacement record comes from a component.
constexpr int kReplacementFromComponent = 1;

}  // namespace

bool CGenerator::Generate() {
  container_ = nullptr;
  GUIMESSAGE request{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
  SendGui(&request);
  if (!container_)
    return false;
  auto& container = *static_cast<ComponentNode*>(const_cast<void*>(container_));
  if (!PrepareGeneration(container))
    return false;
  const int calculator = InsertElementFile(kCalculatorFile);
  SendConfiguration(calculator, this);
  BuildInnerWiring(calculator);
  DrawFace();
  SendConfiguration(kOwnElement, this);
  settings_.TakeTree();  // the calculator holds it now
  CommitGeneration(container);
  return true;
}

bool CGenerator::PrepareGeneration(const ComponentNode& container) {
  const tolq::ComPtr<EngineInstance> diagram = diagram_;
  if (!diagram)
    return false;
  EngineInstance* opened = nullptr;
  diagram->OpenSubInstance(container.elementId, "", &opened);
  if (!opened)
    return false;  // nothing to build in: text, list and tree stay
  inner_ = tolq::ComPtr<EngineInstance>::Adopt(opened);
  BSTMESSAGE levelDown{STDMSG_LEVELDOWN, nullptr, 0, nullptr};
  inner_->SendToRoot(&levelDown);
  const int innerId = inner_->GetId();
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, innerId, nullptr};
  inner_->SendGuiMessage(&attach);
  GUIMESSAGE announce{GUIMSG_ATTACHHOST, nullptr, innerId, nullptr};
  SendGui(&announce);

  // The pins of the former formula go: inputs from 4 on, outputs from 2 on.
  if (const TypeDescriptor* descriptor = container.descriptor) {
    for (int pin = descriptor->tableA.count; pin > kFirstOwnInput;) {
      --pin;
      ::ViewCommand remove{EDMSG_DELETEDIAGRAMINPUT, 0, 0, &pin};
      inner_->ViewCommand(&remove);
    }
    for (int pin = descriptor->tableB.count; pin > kResultOutput;) {
      --pin;
      ::ViewCommand remove{EDMSG_DELETEDIAGRAMOUTPUT, 0, 0, &pin};
      inner_->ViewCommand(&remove);
    }
  }
  RemoveInnerElements();
  return true;
}

void CGenerator::RemoveInnerElements() {
  SystemService* system = GetSystemService();
  ComponentRecord* record = inner_->GetComponent(1);
  if (!system || !record)
    return;
  // The editor and the formula component itself stay.
  ComponentNode** link = &record->firstNode;
  while (ComponentNode* node = *link) {
    if (node->elementId <= kOwnElement) {
      link = &node->next;
      continue;
    }
    *link = node->next;
    node->next = nullptr;
    inner_->RemoveElement(node->elementId);
    system->FreeNode(node, 0);
  }
}

int CGenerator::InsertElementFile(const char* name) {
  SystemService* system = GetSystemService();
  if (!system || !inner_)
    return 0;
  char directory[MAX_PATH] = {};
  if (!system->GetProgramDirectory(directory, MAX_PATH))
    return 0;
  std::string path(directory, strnlen(directory, MAX_PATH));
  path += kElementFolder;
  path += name;
  if (path.size() >= MAX_PATH)
    return 0;
  tolq::editor::InsertDescription description{};
  int identity = 0;
  inner_->LoadElementFile(path.c_str(), description.words, &identity);
  const int element = description.ElementId();
  if (element <= kOwnElement)
    return 0;
  // The node the next generation finds the element by, as the editor makes it on insertion.
  description.words[tolq::editor::kDescriptionIdentity] = identity;
  description.words[tolq::editor::kDescriptionKind] = KIND_DIAGRAM;
  tolq::editor::CreateComponentNode(inner_.get(), inner_->GetComponent(1), POINT{0, 0}, description, true);
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  inner_->SendToNode(element, &levelUp);
  return element;
}

void CGenerator::SendConfiguration(int element, void* data) {
  if (element <= 0 || !inner_)
    return;
  BSTMESSAGE configure{STDMSG_ELEMENTDATA, nullptr, 0, data};
  inner_->SendToNode(element, &configure);
}

void CGenerator::PlacePin(int request, const PlannedPin& pin) {
  DiagramPinRequest place{pin.x, pin.y, pin.format};
  ::ViewCommand add{request, 0, 0, &place};
  inner_->ViewCommand(&add);
}

void CGenerator::BuildInnerWiring(int calculator) {
  SystemService* system = GetSystemService();
  const ComponentRecord* record = inner_->GetComponent(1);
  NameRecord* names = record && record->boundary && record->boundary->descriptor
                          ? record->boundary->descriptor->names
                          : nullptr;
  FormulaPlan plan = PlanFormula(settings_, tolq::LoadText(IDS_START_CALCULATION));
  for (PlannedPin& pin : plan.inputs) {
    PlacePin(EDMSG_ADDDIAGRAMOUTPUT, pin);
    if (system && names)
      system->SetTableBPinName(names, pin.number, pin.name.c_str());
    const int converter = InsertElementFile(kKonverterFile);
    SendConfiguration(converter, &pin.converter);
    inner_->Connect(kBoundary, pin.number, converter, kElementInput);
    inner_->Connect(converter, kElementOutput, calculator, kElementInput);
  }
  PlannedPin& output = plan.output;
  PlacePin(EDMSG_ADDDIAGRAMINPUT, output);
  if (system && names)
    system->SetTableAPinName(names, output.number, output.name.c_str());
  const int converter = InsertElementFile(kKonverterFile);
  SendConfiguration(converter, &output.converter);
  inner_->Connect(converter, kElementOutput, kBoundary, output.number);
  inner_->Connect(calculator, kElementOutput, converter, kElementInput);
}

void CGenerator::DrawFace() {
  const std::string text = settings_.Text().value_or(std::string());
  HDC view = GetViewDC(0);
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap face(DrawFormulaFace(view ? view : screen.get(), text));
  ReleaseViewDC(0);
  if (face)
    inner_->SetSymbolBitmap(face.get());
  const InfoRecord* info = inner_->GetInfo();
  if (SystemService* system = GetSystemService(); system && info && info->root && info->root->descriptor)
    system->SetSymbolName(info->root->descriptor->names, text.c_str());
}

void CGenerator::CommitGeneration(ComponentNode& container) {
  inner_->Refresh();
  Gui41Record replacement{kReplacementFromComponent, &container, inner_->GetId(), nullptr, nullptr, nullptr, 0};
  GUIMESSAGE commit{GUIMSG_REPLACE, nullptr, 0, &replacement};
  SendGui(&commit);
  diagram_ = inner_;
  if (replacement.leftObject)
    static_cast<EngineInstance*>(replacement.leftObject)->Release();
}

}  // namespace tolq::fgen2
