// The formula component's generation: it opens a copy of the diagram it is the inside of,
// replaces the pins and the inner elements there with those of its formula, draws its face
// and hands the copy to the editor, which puts it in place of the component.
#include <string>

#include "engine/include/EditorRequests.h"
#include "framework/EngineServices.h"
#include "FGen2Res.h"
#include "FormulaComponent.h"
#include "editor/InnerRebuild.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

namespace tolq::fgen2 {

namespace {

constexpr char kCalculatorFile[] = "Calculator.gec";
constexpr char kKonverterFile[] = "Konverter.gec";
constexpr char kElementFolder[] = "Gen\\";
constexpr int kBoundary = tolq::editor::kInnerBoundary;
constexpr int kOwnElement = tolq::editor::kInnerOwnElement;
// The own pins of the calculator and of a converter, both from their element files.
constexpr int kElementInput = tolq::editor::kElementFileInput;
constexpr int kElementOutput = tolq::editor::kElementFileOutput;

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
  EngineInstance* opened = tolq::editor::OpenInnerCopy(
      diagram.get(), tolq::editor::EnclosingLevels(GetInstancePath()), container.elementId);
  if (!opened)
    return false;  // nothing to build in: text, list and tree stay
  inner_ = tolq::ComPtr<EngineInstance>::Adopt(opened);
  GUIMESSAGE announce{GUIMSG_ATTACHHOST, nullptr, inner_->GetId(), nullptr};
  SendGui(&announce);
  // The pins of the former formula go, then its inner elements.
  tolq::editor::RemoveGeneratedPins(inner_.get(), container.descriptor);
  tolq::editor::RemoveInnerElements(inner_.get());
  return true;
}

int CGenerator::InsertElementFile(const char* name) {
  return tolq::editor::InsertElementFile(inner_.get(), kElementFolder, name);
}

void CGenerator::SendConfiguration(int element, void* data) {
  tolq::editor::ConfigureInnerElement(inner_.get(), element, data);
}

void CGenerator::PlacePin(int request, const PlannedPin& pin) {
  tolq::editor::PlaceGeneratedPin(inner_.get(), request, DiagramPinRequest{pin.x, pin.y, pin.format});
}

void CGenerator::BuildInnerWiring(int calculator) {
  FormulaPlan plan = PlanFormula(settings_, tolq::LoadText(IDS_START_CALCULATION));
  for (PlannedPin& pin : plan.inputs) {
    PlacePin(EDMSG_ADDDIAGRAMOUTPUT, pin);
    tolq::editor::NameGeneratedInput(inner_.get(), pin.number, pin.name.c_str());
    const int converter = InsertElementFile(kKonverterFile);
    SendConfiguration(converter, &pin.converter);
    inner_->Connect(kBoundary, pin.number, converter, kElementInput);
    inner_->Connect(converter, kElementOutput, calculator, kElementInput);
  }
  PlannedPin& output = plan.output;
  PlacePin(EDMSG_ADDDIAGRAMINPUT, output);
  tolq::editor::NameGeneratedOutput(inner_.get(), output.number, output.name.c_str());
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
  tolq::editor::InnerReplacement made(&container, tolq::editor::EnclosingLevels(GetInstancePath()), inner_->GetId());
  Gui41Record& replacement = made.Record();
  GUIMESSAGE commit{GUIMSG_REPLACE, nullptr, 0, &replacement};
  SendGui(&commit);
  diagram_ = inner_;
  if (replacement.leftObject)
    static_cast<EngineInstance*>(replacement.leftObject)->Release();
}

}  // namespace tolq::fgen2
