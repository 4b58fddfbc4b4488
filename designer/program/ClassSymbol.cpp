// The class symbol: its diagram opened from the empty symbol diagram with the view template
// placed into it, the view bound to the class, and one pin and connector per function.
#include "designer/program/ClassSymbol.h"

#include "engine/include/EditorRequests.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "framework/ViewTransform.h"
#include "designer/DesignerRes.h"
#include "designer/program/ComponentFileBuilder.h"
#include "designer/program/DesignerDiagrams.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/MainPanel.h"
#include "designer/program/SymbolFormats.h"
#include "designer/program/SymbolLayout.h"
#include "designer/program/SymbolPins.h"
#include "ide/core/AttachDiagram.h"
#include "ide/core/SymbolGeometry.h"
#include "ide/core/TimestampBitmap.h"

namespace tolq::designer {
namespace {

constexpr const char* kSymbolFolder = "ModanDesigner\\";
constexpr const char* kViewTemplateFile = "modandesigner.wvr";
constexpr const char* kSymbolDiagramFile = "noname.wvr";
// Room the symbol diagram leaves inside the MDI client, and where the view element is placed.
constexpr int kSymbolClientMargin = 40;
constexpr int kViewPlacementTop = 40;
// A wire request takes away this many wires between its two pins.
constexpr int kOneWire = 1;

// The open symbol diagram's view-0 window; its record is looked up each time, so a window the
// user closed is no longer taken for the symbol.
HWND symbolWindow = nullptr;

std::string InProgramFolder(const char* file) {
  SystemService* system = tolq::GetSystemService();
  char directory[MAX_PATH] = {};
  if (!system || !system->GetProgramDirectory(directory, sizeof directory))
    return {};
  return std::string(directory) + kSymbolFolder + file;
}

bool FileExists(const std::string& path) {
  const DWORD attributes = GetFileAttributesA(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void SendViewCommand(DocumentRecord* record, int code, int value, void* data) {
  struct ViewCommand command{code, kDiagramView, value, data};
  record->instance->ViewCommand(&command);
}

bool SoundNode(const ComponentNode* node) {
  return node && node->descriptor && SoundTable(node->descriptor->tableA) && SoundTable(node->descriptor->tableB);
}

// The pin sides of the layout: a root pin of the function's input or output, and the view's
// connector that faces it.
struct LayoutSide {
  bool input;
  CFuncRef::ConnectorPair& indices;
  PinPlacement& placement;
  const std::string& pinName;
  PinTable& rootPins;   // the root's inputs (boundary table B) or outputs (table A)
  PinTable& viewPins;   // the view's output connectors (table A) or input connectors (table B)
};

// A pin or connector of the function's side takes the format (the engine is told first); it
// shows a face when the format has one.
void SetPinFormat(DocumentRecord* record, bool input, ComponentNode& node, PinTable& table, int index,
                  std::int32_t format) {
  if (input)
    record->instance->SetSourceFormat(&node, index, format);
  else
    record->instance->SetSinkFormat(&node, index, format);
  PinRecord& pin = table.pins[index];
  pin.format = format;
  pin.present = format > 0 ? 1 : 0;
}

// Function pins of the root added through the editor, renamed, or brought to the format.
void LayOutRootPin(DocumentRecord* record, LayoutSide& side, ComponentNode& root, std::int32_t format) {
  std::int32_t& index = RootPin(side.indices);
  if (index < 0 || index >= side.rootPins.count) {
    DiagramPinRequest request{side.placement.x, side.placement.y, format};
    const int before = side.rootPins.count;
    // The editor's request 3 adds a diagram input (a pin fed from outside, in the boundary's
    // table B), request 4 a diagram output.
    SendViewCommand(record, side.input ? EDMSG_ADDDIAGRAMOUTPUT : EDMSG_ADDDIAGRAMINPUT, 0, &request);
    index = -1;
    if (side.rootPins.count != before + 1)
      return;  // the editor refused the pin (a placement outside the frame)
    index = side.rootPins.count - 1;
    if (SystemService* system = tolq::GetSystemService(); system && root.descriptor->names) {
      if (side.input)
        system->SetTableBPinName(root.descriptor->names, index, side.pinName.c_str());
      else
        system->SetTableAPinName(root.descriptor->names, index, side.pinName.c_str());
    }
    return;
  }
  PinRecord& pin = side.rootPins.pins[index];
  if (pin.format < 1) {
    pin.side = side.placement.side;
    pin.x = side.placement.x;
    pin.y = side.placement.y;
  }
  SetPinFormat(record, side.input, root, side.rootPins, index, format);
}

// The view's connector facing the pin: added through the view (4097/4098) or brought to the
// format and placement.
void LayOutViewConnector(DocumentRecord* record, LayoutSide& side, ComponentNode& view, std::int32_t format,
                         double y) {
  std::int32_t& index = ViewConnector(side.indices);
  const double x = side.input ? 0.0 : 1.0;
  if (index < 0 || index >= side.viewPins.count) {
    ConnectorRequest request{x, y, format};
    const int before = side.viewPins.count;
    BSTMESSAGE add{side.input ? STDMSG_ADDOUTPUTCONNECTOR : STDMSG_ADDINPUTCONNECTOR, nullptr, 0, &request};
    record->instance->SendToNode(view.elementId, &add);
    index = side.viewPins.count == before + 1 ? side.viewPins.count - 1 : -1;
    return;
  }
  SetPinFormat(record, side.input, view, side.viewPins, index, format);
  PinRecord& entry = side.viewPins.pins[index];
  entry.x = x;
  entry.y = y;
}

// The wire between the root's pin and the view's connector: one of the previous format taken
// away, then one of the format made.
void WireSide(DocumentRecord* record, LayoutSide& side, const ComponentNode& view, std::int32_t format,
              std::int32_t previous, bool hadPrevious) {
  const std::int32_t rootPin = RootPin(side.indices);
  const std::int32_t connector = ViewConnector(side.indices);
  if (rootPin < 0 || connector < 0)
    return;
  auto request = [&](std::int32_t wireFormat) {
    return side.input ? WireRequest{0, rootPin, view.elementId, connector, wireFormat, kOneWire}
                      : WireRequest{view.elementId, connector, 0, rootPin, wireFormat, kOneWire};
  };
  if (hadPrevious) {
    WireRequest away = request(previous);
    SendViewCommand(record, EDMSG_DISCONNECT, 0, &away);
  }
  WireRequest wire = request(format);
  SendViewCommand(record, EDMSG_CONNECT, 0, &wire);
}

}  // namespace

std::string ViewTemplatePath() { return InProgramFolder(kViewTemplateFile); }
std::string SymbolDiagramPath() { return InProgramFolder(kSymbolDiagramFile); }

DocumentRecord* SymbolDocument() {
  if (!symbolWindow)
    return nullptr;
  DocumentRecord* record = IsWindow(symbolWindow) ? FindDocumentRecordSlow(symbolWindow) : nullptr;
  if (!record || !record->instance) {
    symbolWindow = nullptr;
    return nullptr;
  }
  return record;
}

bool OpenViewMenuByKeyboard(HWND window) {
  DocumentRecord* record = SymbolDocument();
  if (!record || record->views[kDiagramView] != window)
    return false;
  const ComponentNode* view = GetComponentNode(record, kSymbolViewNode);
  if (!view || view->rect.bottom <= view->rect.top)
    return false;
  // The first line's middle, from the view's logical units into the window's pixels.
  const double zoom = record->zoom[kDiagramView] > 0 ? record->zoom[kDiagramView] : 1.0;
  POINT at{static_cast<LONG>((view->x - record->horizontal[kDiagramView].position) * zoom),
           static_cast<LONG>((view->rect.top + kFirstRowOffset - record->vertical[kDiagramView].position) * zoom)};
  POINT screen = at;
  ClientToScreen(window, &screen);
  SetCursorPos(screen.x, screen.y);
  SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(window, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  return true;
}

void SizeSymbolDiagram(DocumentRecord* record, const RECT& client) {
  if (!record || !record->instance)
    return;
  int extent[2] = {client.right - client.left - kSymbolClientMargin, client.bottom - client.top - kSymbolClientMargin};
  SendViewCommand(record, EDMSG_EXTENT, 0, extent);
}

void SetSymbolPinRaster(DocumentRecord* record, std::int32_t value) {
  if (!record || !record->instance)
    return;
  // The editor reads the packed raster from the command's value word; the pointer carries it too.
  SendViewCommand(record, EDMSG_RASTER, value, &value);
}

void ShowClassSymbol(CDllDesc& doc, CElemDesc& cls) {
  SystemService* system = tolq::GetSystemService();
  DesignerApp& app = Designer();
  if (!system || !app.mdiClient)
    return;
  std::string viewTemplate = ViewTemplatePath();
  if (!FileExists(viewTemplate)) {
    system->CreateDiagramFile(viewTemplate.c_str());
    if (!FileExists(viewTemplate)) {
      ShowMessageById(IDS_DSG_MODAN_NOT_OPENED, MB_OK);
      return;
    }
  }
  if (SymbolDocument() && !CloseClassSymbol())
    return;
  cls.ResetConnectorIndices();

  RECT client{};
  GetClientRect(app.mdiClient, &client);
  DiagramWindows windows;
  if (!DesignerCreateDocumentWindows(&client, &windows))
    return;
  HWND view0 = windows.views[kDiagramView];
  ShowWindow(view0, SW_HIDE);
  SetWindowTextA(view0, cls.componentFileName.c_str());
  const std::string symbolDiagram = SymbolDiagramPath();
  if (AttachDiagramWithRetry(symbolDiagram.c_str(), view0, windows.views[kUserInterfaceView],
                             windows.views[kPrintView], cls.className.c_str(), AttachingProgram::kDesigner) != kAttachOk) {
    SendMessageA(app.mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view0), 0);
    ShowMessageById(IDS_DSG_MODAN_NOT_OPENED, MB_OK);
    return;
  }
  symbolWindow = view0;
  SendMessageA(app.mdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(view0), 0);
  ShowWindow(view0, SW_SHOWMAXIMIZED);
  UpdateWindow(view0);
  POINT cursor{};
  GetCursorPos(&cursor);
  if (DocumentRecord* record = FindDocumentRecord(view0); record && record->instance) {
    EngineInstance* instance = record->instance;
    SizeSymbolDiagram(record, client);
    // The view template placed as the user places a component: armed, moved to, pressed.
    POINT at{(client.right - client.left - kSymbolClientMargin) / 2, kViewPlacementTop};
    SendViewCommand(record, EDMSG_VIEWCOMMAND, EDVIEW_PLACECOMPONENT, viewTemplate.data());
    for (int code : {GUIMOUSE_MOVE, GUIMOUSE_LEFTDOWN}) {
      BSTMESSAGE mouse{code, &at, kDiagramView, nullptr};
      GUIMESSAGE gui{GUIMSG_MOUSE, &at, kDiagramView, &mouse};
      instance->SendGuiMessage(&gui);
    }
    // The bits of the mask are set: the editor's own menus and selection stay away from the
    // symbol, whose view answers the right button itself.
    std::int32_t restrictions = kSymbolRestrictions;
    SendViewCommand(record, EDMSG_RESTRICT, kSymbolRestrictions, &restrictions);
    DrawTimestampBitmap(record);

    ComponentNode* root = RootNodeOf(instance);
    if (root && root->symbol) {
      SymbolRecord& symbol = *root->symbol;
      if (!cls.symbol.empty())
        instance->LoadSymbolState(cls.symbol.data(), static_cast<int>(cls.symbol.size()));
      else if (symbol.image && symbol.imageSize > 0)
        doc.SetClassSymbol(cls, symbol.image, static_cast<std::size_t>(symbol.imageSize));
      if (!cls.infoText.empty())
        instance->SetInfoText(reinterpret_cast<const char*>(cls.infoText.data()));
      else if (symbol.infoText)
        doc.SetClassInfoText(cls, symbol.infoText);
      if (symbol.bitmap) {
        DeleteObject(symbol.bitmap);
        symbol.bitmap = nullptr;
      }
      system->LoadSymbol(root);
      const RECT face = SymbolRectInclusive(symbol);
      int size[2] = {face.right - face.left, face.bottom - face.top};
      GUIMESSAGE sized{GUIMSG_SIZE, nullptr, kDiagramView, size};
      instance->SendGuiMessage(&sized);
    }
    SetSymbolPinRaster(record, SymbolRasterValue(cls.pinRaster));
    BindClassView(doc, cls);
  }
  if (HWND frame = GetParent(app.mdiClient))
    SendMessageA(frame, HM_SYMBOLWINDOW, 0, 0);
  SetCursorPos(cursor.x, cursor.y);
  ShowWindow(view0, SW_SHOW);
  InvalidateRect(view0, nullptr, TRUE);
  UpdateWindow(view0);
}

void RegisterSymbolFormat(CDllDesc& doc, CTypDesc& type) {
  if (DocumentRecord* record = SymbolDocument())
    RegisterUserType(*record->instance, doc, type);
}

void BindClassView(CDllDesc& doc, CElemDesc& cls) {
  DocumentRecord* record = SymbolDocument();
  if (!record)
    return;
  RegisterDocumentFormats(*record->instance, doc);
  ViewBinding binding{&doc, &cls, GetMainPanel(), record->instance->GetId()};
  BSTMESSAGE bind{STDMSG_DESIGNERBIND, nullptr, 0, &binding};
  SendToDiagram(record->views[kDiagramView], &bind);
  LayoutClassSymbol(record, doc, cls);
}

void LayoutClassSymbol(DocumentRecord* record, CDllDesc& doc, CElemDesc& cls) {
  if (!record || !record->instance)
    return;
  ComponentNode* root = GetComponentNode(record, kSymbolRootNode);
  ComponentNode* view = GetComponentNode(record, kSymbolViewNode);
  if (!SoundNode(root) || !SoundNode(view))
    return;
  EngineInstance* instance = record->instance;
  const int listHeight = SymbolListHeight(cls.GetFuncRefCount());
  const int halfWidth = (root->rect.right - root->rect.left) / 2;
  SIZE grown{};
  if (SymbolGrowth(root->rect, listHeight, &grown)) {
    int extent[2] = {grown.cx, grown.cy};
    SendViewCommand(record, EDMSG_EXTENT, 0, extent);
  }
  int size[2] = {halfWidth, listHeight};
  GUIMESSAGE sized{GUIMSG_SIZE, nullptr, kDiagramView, size};
  instance->SendGuiToNode(view->elementId, &sized);
  ViewTransform identity{};
  SetIdentityTransform(&identity);
  instance->SetTransform(&identity);
  ViewTransform move{};
  SetTranslateTransform(&move, 0.0, (listHeight - (view->rect.bottom - view->rect.top)) * 0.5);
  const int activeView = record->activeView >= 0 && record->activeView < kViewCount ? record->activeView : kDiagramView;
  instance->SetElementTransform(view->elementId, activeView, &move);
  if (view->symbol) {
    view->symbol->width = halfWidth;
    view->symbol->height = listHeight;
  }

  int rowOffset = kFirstRowOffset;
  for (CFuncRef* ref : cls.funcRefs.As<CFuncRef>()) {
    const CIODesc* function = doc.FindIODescRecord(ref->classId, ref->functionId);
    const CTypDesc* inType = function ? doc.FindType(function->inputFormat) : nullptr;
    const CTypDesc* outType = function ? doc.FindType(function->outputFormat) : nullptr;
    if (!inType || !outType)
      break;
    // The tables may have moved with a grown table: they are read again for every function.
    LayoutSide sides[] = {
        {true, ref->inputConnector, ref->inputPin, ref->inputName, root->descriptor->tableB, view->descriptor->tableA},
        {false, ref->outputConnector, ref->outputPin, ref->outputName, root->descriptor->tableA,
         view->descriptor->tableB}};
    for (LayoutSide& side : sides) {
      const std::int32_t format = side.input ? inType->storedId : outType->storedId;
      if (format == 0)
        continue;
      const std::int32_t rootPin = RootPin(side.indices);
      const bool hadPrevious = rootPin >= 0 && ViewConnector(side.indices) >= 0 && rootPin < side.rootPins.count;
      const std::int32_t previous = hadPrevious ? side.rootPins.pins[rootPin].format : 0;
      if (side.placement.side < 0) {
        const PinPlacement placed = DefaultPinPlacement(side.input, rowOffset, view->y, root->rect);
        if (side.input)
          doc.SetInputPin(cls, *ref, placed.side, placed.x, placed.y);
        else
          doc.SetOutputPin(cls, *ref, placed.side, placed.x, placed.y);
      }
      LayOutRootPin(record, side, *root, format);
      const double y = listHeight > 0 ? static_cast<double>(rowOffset) / listHeight : 0.0;
      LayOutViewConnector(record, side, *view, format, y);
      WireSide(record, side, *view, format, previous, hadPrevious);
    }
    rowOffset += kSymbolLineHeight;
  }
  instance->SetTransform(&identity);
}

bool MirrorViewTables(DocumentRecord* record, int node) {
  SystemService* system = tolq::GetSystemService();
  ComponentNode* component = GetComponentNode(record, node);
  if (!system || !SoundNode(component) || !component->descriptor->names)
    return false;
  ComponentNode* boundary = OwnDiagramBoundary(record, component);
  if (!SoundNode(boundary) || !boundary->descriptor->names)
    return false;
  TypeDescriptor& outside = *component->descriptor;
  TypeDescriptor& inside = *boundary->descriptor;
  MirrorNodeTables(*component, *boundary);
  NameRecord& insideNames = *inside.names;
  system->GrowTableA(boundary, inside.tableA.capacity + 1);
  system->GrowTableB(boundary, inside.tableB.capacity + 1);
  // Growth moved the arrays of every record that shares them; the counts are the component's.
  inside.tableA.count = outside.tableB.count;
  inside.tableB.count = outside.tableA.count;
  if (!SoundTable(inside.tableA) || !SoundTable(inside.tableB))
    return false;
  // The grown names past the pins in use are empty.
  for (const auto& [names, table] : {std::pair{insideNames.tableANames, &inside.tableA},
                                     std::pair{insideNames.tableBNames, &inside.tableB}})
    if (names)
      for (int i = table->count; i < table->capacity; ++i)
        names[i] = nullptr;
  MirrorNodeTables(*boundary, *component);
  return true;
}

bool CloseClassSymbol() {
  DocumentRecord* record = SymbolDocument();
  if (!record)
    return true;
  // A symbol without its view element has nothing to hand back; damaged tables refuse.
  if (GetComponentNode(record, kSymbolViewNode) && !MirrorViewTables(record, kSymbolViewNode))
    return false;
  HWND window = record->views[kDiagramView];
  DesignerCloseIfUnused(record);
  symbolWindow = nullptr;
  if (Designer().mdiClient && IsWindow(window))
    SendMessageA(Designer().mdiClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
  return true;
}

}  // namespace tolq::designer
