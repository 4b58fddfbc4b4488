/*
 * Hosts the chosen ActiveX control in the user-interface view and turns the members picked for it
 * into pins of the component. Attach either creates and binds a configured control or offers an
 * empty area. The commands that choose a control or its interface end in Rebuild, which asks for
 * the component's diagram record, opens a copy of its inside, fills it with a handler and mappers,
 * and sends the replacement. The record comes back as a GUI message and reaches Rebuild through
 * diagramRecord_. PackData and UnpackData must treat their records in the same order, ahead of the
 * base class's.
 */
#include "ActiveXContainer.h"

#include <oleauto.h>

#include <algorithm>
#include <cstring>

#include "AxcLibrary.h"
#include "AxcRes.h"
#include "ContainerSymbol.h"
#include "base/Handles.h"
#include "framework/EngineServices.h"
#include "framework/InFlight.h"
#include "editor/InnerRebuild.h"
#include "InstalledControls.h"
#include "InterfaceChoice.h"
#include "framework/Module.h"
#include "base/RegistryValue.h"
#include "editor/ComponentNodes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::axc {

namespace {

constexpr char kElementFolder[] = "gen\\";
constexpr char kHandlerFile[] = "ControlHandler.gec";
constexpr char kMapperFile[] = "IDMapper.gec";
// An empty description is saved as this one word.
constexpr int32_t kNoDescription = 0;
// Registry texts of the help file's way.
constexpr DWORD kRegistryTextSize = 100;

// Where the next inner element goes, one point for every container of the process: it moves
// this far right and down before each insertion, so that the first element lands at
// (30, 30) and each one after it beside the one before instead of on it.
constexpr int kInsertionStart = 20;
constexpr int kInsertionStep = 10;
POINT insertionPoint{kInsertionStart, kInsertionStart};

// Walks the list of nodes directly under component 1, the root of the inside, without descending
// further. The result is null when there is no root or when no node carries the id.
ComponentNode* InnerNode(EngineInstance* inner, int element) {
  ComponentRecord* root = inner->GetComponent(1);
  for (ComponentNode* node = root ? root->firstNode : nullptr; node; node = node->next)
    if (node->elementId == element)
      return node;
  return nullptr;
}

// The element file `name` inserted into the inside with its symbol centred on the next
// insertion point; the element's id, or 0.
int InsertInnerElement(EngineInstance* inner, const char* name) {
  // The point moves before the file is inserted, so a failed insertion uses up a position too, and
  // nothing sets it back. A first rebuild with three pins puts the handler at (30, 30) and the
  // mappers at (40, 40), (50, 50) and (60, 60); the next rebuild in the process starts at (70,
  // 70).
  insertionPoint.x += kInsertionStep;
  insertionPoint.y += kInsertionStep;
  const int element = editor::InsertElementFile(inner, kElementFolder, name);
  if (ComponentNode* node = element ? InnerNode(inner, element) : nullptr) {
    node->x = insertionPoint.x;
    node->y = insertionPoint.y;
    // The rectangle is derived from the position, so it has to be updated after x and y have
    // changed.
    editor::UpdateNodeRect(node);
  }
  return element;
}

// Tests only whether the class key can be opened for reading. That says nothing about the class
// being a control, which is why CreateAndBindControl uses it just to pick the message.
bool IsRegisteredClass(REFCLSID clsid) {
  UniqueRegKey key;
  return RegOpenKeyExA(HKEY_CLASSES_ROOT, ClassKeyOf(clsid).c_str(), 0, KEY_READ, key.put()) == ERROR_SUCCESS;
}

PropertyPinTexts LoadPropertyPinTexts() {
  return {LoadText(IDS_AXC_READ_PROPERTY), LoadText(IDS_AXC_WRITE_PROPERTY), LoadText(IDS_AXC_PROPERTY_VALUE),
          LoadText(IDS_AXC_PROPERTY_FORMAT)};
}

}  // namespace

// UnpackData accepts a record only with this version text, so a container saved without ever being
// loaded needs it from the start.
CActiveXContainer::CActiveXContainer() { std::memcpy(record_.version, kAxcVersion, sizeof kAxcVersion); }

CActiveXContainer::~CActiveXContainer() = default;

// ---- State ------------------------------------------------------------------------------

HRESULT CActiveXContainer::PackData() {
  WriteData(&record_, sizeof record_);
  const std::vector<BYTE> saved = description_.SaveDescription();
  // An empty description still has to occupy its record, because UnpackData fetches the records by
  // position. Four zero bytes stand for it, and the length test there (more than 4) keeps them
  // from being read as a description.
  if (saved.empty())
    WriteData(&kNoDescription, sizeof kNoDescription);
  else
    WriteData(saved.data(), static_cast<int>(saved.size()));
  return CElemObjectUIOcx::PackData();
}

HRESULT CActiveXContainer::UnpackData() {
  // A loaded state replaces what the component held, also when its records are damaged.
  record_ = ContainerRecord{};
  std::memcpy(record_.version, kAxcVersion, sizeof kAxcVersion);
  description_.ClearDescription();
  const void* record = nullptr;
  int length = 0;
  GetDataPtr(&record, &length);
  // A longer record is accepted and its first 24 bytes are taken. One that is too short or has
  // another version text leaves the fresh record in place, so the component counts as not
  // configured.
  if (record && length >= static_cast<int>(sizeof record_) &&
      std::memcmp(record, kAxcVersion, sizeof kAxcVersion) == 0)
    std::memcpy(&record_, record, sizeof record_);
  const void* saved = nullptr;
  int savedLength = 0;
  GetDataPtr(&saved, &savedLength);
  // A damaged description leaves the component configured with an empty one.
  if (saved && savedLength > static_cast<int>(sizeof kNoDescription))
    description_.LoadDescription(saved, savedLength);
  return CElemObjectUIOcx::UnpackData();
}

// ---- Messages ---------------------------------------------------------------------------

void CActiveXContainer::OnStandardMessage(BSTMESSAGE* msg) {
  // Both engine references are given up at the close message instead of being held until the
  // destructor runs.
  if (msg && msg->Message == STDMSG_CLOSE) {
    inner_.reset();
    diagram_.reset();
  }
  // The rebuild hands the copy of this component its final description (with the pin
  // formats it computed after the copy was made).
  if (msg && msg->Message == STDMSG_ELEMENTDATA && InFlight::Contains(msg->vpParam)) {
    const auto* original = static_cast<const CActiveXContainer*>(msg->vpParam);
    if (original != this) {
      record_ = original->record_;
      description_.CopyDescription(original->description_);
    }
  }
  CElemObjectUIOcx::OnStandardMessage(msg);
}

// Messages handled here still go on to the base class, except for the four menu commands, which
// end in a return. Two of those can run a rebuild whose replacement may end this element, so
// nothing of the object may be touched after they come back.
void CActiveXContainer::OnGUIMessage(GUIMESSAGE* msg) {
  if (!msg)
    return;
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST:
      Attach(msg->intParam);
      break;
    case GUIMSG_INIT:
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IsConfigured() ? IDM_AXC_CONFIGURED : IDM_AXC_NEW);
      break;
    case GUIMSG_DIAGRAMRECORD:
      // This is the answer to GUIMSG_DIAGRAMREQUEST. Rebuild reads the field directly after
      // sending the request, so the answer has to arrive while that send is still running.
      diagramRecord_ = static_cast<ComponentNode*>(msg->vpParam);
      break;
    case GUIMSG_MENUSELECT:
      if (msg->vpParam) {
        int32_t command = 0;
        std::memcpy(&command, msg->vpParam, sizeof command);
        switch (command) {
          case ID_AXC_PROPERTIES: ChooseAndDescribeControl(); return;
          case ID_AXC_CONTROL_PROPERTIES: ShowControlProperties(); return;
          case ID_AXC_CONTROL_HELP: ShowControlHelp(); return;
          case ID_AXC_CONTROL_INTERFACE: ChooseInterface(); return;
          default: break;
        }
      }
      break;
    default:
      break;
  }
  CElemObjectUIOcx::OnGUIMessage(msg);
}

void CActiveXContainer::OnCreateWindow() {
  // The message is not sent out but given straight to this object's own handler, whose default
  // case passes it to the base class. The view is thus announced before the base class reacts to
  // the window.
  GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
  OnGUIMessage(&changed);
  CElemObjectUIOcx::OnCreateWindow();
}

int CActiveXContainer::InstallEventHandlers() {
  // Every event goes to the control handler (FireEvent); the table stays empty.
  const EvtCallbInfo_t none{0, nullptr};
  return SetNotifications(&none) == S_OK ? 1 : 0;
}

HRESULT STDMETHODCALLTYPE CActiveXContainer::FireEvent(DISPID id, DISPPARAMS* params, VARIANT* result,
                                                       EXCEPINFO* exception, UINT* argError) {
  // Handler() checks that the handler is still live, since it can disappear independently of the
  // container. Without one the event is dropped, and the control gets S_OK either way.
  if (CControlHandler* handler = Handler())
    handler->HandleEvent(id, params, result, exception, argError);
  return S_OK;
}

// ---- The control ------------------------------------------------------------------------

void CActiveXContainer::Attach(int instanceId) {
  if (SystemService* system = GetSystemService()) {
    EngineInstance* instance = nullptr;
    system->GetObjectById(instanceId, &instance);
    // The smart pointer takes over the reference GetObjectById hands out. An id that yields no
    // object leaves diagram_ null, and BindControl then reports the diagram id 0.
    diagram_ = tolq::ComPtr<EngineInstance>::Adopt(instance);
  }
  if (IsConfigured())
    CreateAndBindControl();
  else
    OfferEmptyArea();
}

void CActiveXContainer::OfferEmptyArea() {
  const RECT area{0, 0, kControlSize, kControlSize};
  SetMarkRect(SHELL_VIEW, &area);
  SetPickRect(SHELL_VIEW, kPickId, FM_OUTLINE, &area);
}

void CActiveXContainer::CreateAndBindControl() {
  HWND host = GetHostWindow();
  if (!host)
    return;
  const RECT rect{0, 0, kControlSize, kControlSize};
  // The previous window goes before the class is checked, so a refused or failed creation leaves
  // no old control on view.
  DestroyObjectWindow();
  // The class id comes from the diagram: only a class that "OCX-Controls" would offer is
  // created and given the saved properties. Another class registered under it is named as
  // the control that is missing; nothing at all registered is the object not found.
  if (!IsInstalledControl(description_.GetClsid())) {
    if (IsRegisteredClass(description_.GetClsid()))
      ShowAxcMessage(IDS_AXC_NOT_INSTALLED, description_.GetName());
    else
      ShowAxcMessage(IDS_AXC_NOT_FOUND);
    return;
  }
  // A control that breaks down while it is made is left out quietly (Create guards it).
  if (FAILED(Create(description_.GetClsid(), &rect, host))) {
    ShowAxcMessage(IDS_AXC_NOT_FOUND);
    return;
  }
  BindControl(rect);
}

void CActiveXContainer::BindControl(const RECT& rect) {
  ReadHelpFile();
  SetPickRect(SHELL_VIEW, kPickId, FM_OUTLINE, &rect);
  SetMarkRect(SHELL_VIEW, &rect);
  if (HWND window = GetControlWnd())
    SetObjectWindow(window, &rect, SHELL_VIEW);
  InstallEventHandlers();
  // The binding lives on this stack frame. InFlight marks its address as valid just for the
  // duration of the send, so a receiver must copy what it wants to keep. The control has to exist
  // by now, because GetContainer() is read here.
  HandlerBinding binding{GetContainer(), &description_, this, diagram_ ? diagram_->GetId() : 0};
  InFlight sending(&binding);
  GUIMESSAGE bind{GUIMSG_ACTIVEXBIND, nullptr, 0, &binding};
  SendGui(&bind);
}

// Finds the help file through the type library: the class key gives the library id and version,
// these give the library's path, and the loaded library names its help file. With version 1.0 the
// path is read from "TypeLib\", the id, then "\1.0\0\win32", where 0 is the neutral language.
void CActiveXContainer::ReadHelpFile() {
  const std::string key = ClassKeyOf(description_.GetClsid());
  char library[kRegistryTextSize] = {}, version[kRegistryTextSize] = {}, server[MAX_PATH] = {};
  if (!ReadClassesRootText((key + "\\TypeLib").c_str(), "", library, sizeof library) ||
      !ReadClassesRootText((key + "\\Version").c_str(), "", version, sizeof version) ||
      !ReadClassesRootText((key + "\\InprocServer32").c_str(), "", server, sizeof server))
    return;
  char path[MAX_PATH] = {};
  const std::string typeLibKey = std::string("TypeLib\\") + library + "\\" + version + "\\0\\win32";
  if (!ReadClassesRootText(typeLibKey.c_str(), "", path, sizeof path))
    return;
  wchar_t widePath[MAX_PATH] = {};
  MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, MAX_PATH);
  helpFile_.clear();
  ITypeLib* typeLibrary = nullptr;
  if (FAILED(LoadTypeLib(widePath, &typeLibrary)) || !typeLibrary)
    return;
  BSTR help = nullptr;
  // Index -1 asks for the documentation of the library itself instead of one of its types. A
  // library without a help file can succeed with a null string, hence the second test.
  if (SUCCEEDED(typeLibrary->GetDocumentation(-1, nullptr, nullptr, nullptr, &help)) && help) {
    char narrow[MAX_PATH] = {};
    if (WideCharToMultiByte(CP_ACP, 0, help, -1, narrow, sizeof narrow, nullptr, nullptr))
      helpFile_ = narrow;
  }
  SysFreeString(help);
  typeLibrary->Release();
}

// ---- Menu commands ----------------------------------------------------------------------

void CActiveXContainer::ChooseAndDescribeControl() {
  InstalledControl chosen{};
  if (!ChooseControl(GetActiveWindow(), &chosen))
    return;
  // When the control cannot be described, the component is neither marked as configured nor
  // rebuilt.
  if (!description_.DescribeControl(chosen.name, chosen.progId, chosen.clsid))
    return;
  SetConfigured();
  Rebuild();
}

void CActiveXContainer::ChooseInterface() {
  // EditInterface works directly on description_, so a copy is taken first and put back when the
  // sheet reports false. Otherwise choices that were given up would be saved and used by the next
  // rebuild.
  OcxControlDescription kept;
  kept.CopyDescription(description_);
  if (!EditInterface(GetActiveWindow(), description_, GetContainer())) {
    description_.CopyDescription(kept);
    return;
  }
  SetConfigured();
  Rebuild();
}

void CActiveXContainer::ShowControlProperties() {
  if (!*description_.GetName())
    return;
  ShowControlPropertyFrame(GetHostWindow(), description_.GetName());
  SetChanged();
}

void CActiveXContainer::ShowControlHelp() {
  if (!helpFile_.empty())
    WinHelpA(GetActiveWindow(), helpFile_.c_str(), HELP_CONTENTS, 0);
}

// ---- Rebuild ----------------------------------------------------------------------------

bool CActiveXContainer::Rebuild() {
  // Cleared first so that a record from an earlier request cannot pass for the answer to this one.
  diagramRecord_ = nullptr;
  GUIMESSAGE request{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
  SendGui(&request);
  if (!diagramRecord_)
    return false;
  ComponentNode& component = *diagramRecord_;
  // The handler is forgotten before the control is released, so events fired during the release no
  // longer reach it.
  handler_ = nullptr;
  ReleaseHostedControl();
  if (!PrepareInside(component))
    return false;
  const ContainerPlan plan = PlanContainerPins(
      description_, [this](const FormatDescB& format) { return inner_->CreateStructFormat(&format); },
      LoadPropertyPinTexts());
  BuildInside(plan);
  MakeSymbol(plan);
  {
    // Inside the copy, OnStandardMessage accepts this pointer only while InFlight holds it; it
    // then takes over the record and the description.
    InFlight sending(this);
    editor::ConfigureInnerElement(inner_.get(), editor::kInnerOwnElement, this);
  }
  CommitRebuild(component);
  return true;
}

bool CActiveXContainer::PrepareInside(const ComponentNode& component) {
  GUIMESSAGE request{GUIMSG_DIAGRAMREQUEST, nullptr, 0, nullptr};
  SendGui(&request);
  inner_.reset();
  EngineInstance* opened =
      editor::OpenInnerCopy(diagram_.get(), editor::EnclosingLevels(GetInstancePath()), component.elementId);
  if (!opened)
    return false;
  inner_ = tolq::ComPtr<EngineInstance>::Adopt(opened);
  GUIMESSAGE announce{GUIMSG_ATTACHHOST, nullptr, inner_->GetId(), nullptr};
  SendGui(&announce);
  // The copy still carries the pins and elements of the previous build. Both are removed so that
  // BuildInside starts from an empty inside and its pin numbers begin afresh.
  editor::RemoveGeneratedPins(inner_.get(), component.descriptor);
  editor::RemoveInnerElements(inner_.get());
  return true;
}

// Gives each planned pin its own mapper between the boundary and the one shared handler. Values
// run boundary, mapper, handler for an input, and handler, mapper, boundary for an output.
void CActiveXContainer::BuildInside(const ContainerPlan& plan) {
  EngineInstance* inner = inner_.get();
  const int handler = InsertInnerElement(inner, kHandlerFile);
  for (const ContainerPin& pin : plan.pins) {
    const int mapper = InsertInnerElement(inner, kMapperFile);
    const DiagramPinRequest place{pin.input ? 0.0 : 1.0, pin.y, pin.format};
    // Seen from within, the sides are swapped: an input of the component delivers values to the
    // inside, so it is placed as a diagram output, at the left edge (x 0.0).
    if (pin.input) {
      editor::PlaceGeneratedPin(inner, EDMSG_ADDDIAGRAMOUTPUT, place);
      editor::NameGeneratedInput(inner, pin.number, pin.name.c_str());
    } else {
      editor::PlaceGeneratedPin(inner, EDMSG_ADDDIAGRAMINPUT, place);
      editor::NameGeneratedOutput(inner, pin.number, pin.name.c_str());
    }
    if (mapper && handler) {
      if (pin.input) {
        inner->Connect(editor::kInnerBoundary, pin.number, mapper, editor::kElementFileInput);
        inner->Connect(mapper, editor::kElementFileOutput, handler, editor::kElementFileInput);
      } else {
        inner->Connect(mapper, editor::kElementFileOutput, editor::kInnerBoundary, pin.number);
        inner->Connect(handler, editor::kElementFileOutput, mapper, editor::kElementFileInput);
      }
    }
    // The plan is const, so the mapper is configured from a local copy of the settings.
    MapperSettings settings = pin.mapper;
    editor::ConfigureInnerElement(inner, mapper, &settings);
  }
}

void CActiveXContainer::MakeSymbol(const ContainerPlan& plan) {
  HDC view = GetViewDC(0);
  tolq::WindowDc screen(nullptr);
  // The screen's device context stands in when the view has none. The larger of the two pin counts
  // is passed because both sides share one symbol: 3 inputs and 5 outputs give 5.
  tolq::UniqueBitmap symbol(DrawContainerSymbol(view ? view : screen.get(), description_.GetClsid(),
                                                description_.GetName(), std::max(plan.inputs, plan.outputs)));
  ReleaseViewDC(0);
  if (symbol)
    inner_->SetSymbolBitmap(symbol.get());
}

void CActiveXContainer::CommitRebuild(ComponentNode& component) {
  // The replacement may end this element: everything it needs is on the stack first.
  const tolq::ComPtr<EngineInstance> inner = inner_;
  inner->Refresh();
  diagram_ = inner;
  SetChanged();
  editor::InnerReplacement made(&component, editor::EnclosingLevels(GetInstancePath()), inner->GetId());
  Gui41Record& replacement = made.Record();
  // From this send on only locals may be used. The local reference keeps the new inside alive even
  // if this object, with inner_ and diagram_, is destroyed meanwhile.
  GUIMESSAGE commit{GUIMSG_REPLACE, nullptr, 0, &replacement};
  SendGui(&commit);
  if (replacement.leftObject)
    static_cast<EngineInstance*>(replacement.leftObject)->Release();
}

}  // namespace tolq::axc
