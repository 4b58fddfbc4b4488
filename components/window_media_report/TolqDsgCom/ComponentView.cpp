// The designer's component view.
#include "ComponentView.h"

#include <cstring>

#include "framework/EngineServices.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "TolqDsgComRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::dsgcom {

using designer::ConnectorRequest;
using designer::IFuncRef;
using designer::IIODesc;

namespace {

// The bits are tested in a fixed order and the first hit wins, so a kind carrying both the input
// and the server bit is named as input. 0 means that none of the four bits is set.
UINT KindWord(std::int32_t kind) {
  if (kind & designer::kIoInput)
    return IDS_DSG_KIND_INPUT;
  if (kind & designer::kIoOutput)
    return IDS_DSG_KIND_OUTPUT;
  if (kind & designer::kIoServer)
    return IDS_DSG_KIND_SERVER;
  if (kind & designer::kIoClient)
    return IDS_DSG_KIND_CLIENT;
  return 0;
}

void AppendItem(HMENU menu, UINT command, const std::string& text, bool checked = false) {
  AppendMenuA(menu, MF_STRING | (checked ? MF_CHECKED : MF_UNCHECKED), command, text.c_str());
}

}  // namespace

// A null name gives an empty text, and strnlen bounds the read for longer names. A kind without a
// word still gets its brackets, as in "Zaehlen () ". The closing blank lets BuildMenu append the
// command word directly.
std::string EntryText(const IIODesc& function) {
  const char* name = function.GetFunctionName();
  std::string text = name ? std::string(name, strnlen(name, kMaxNameInMenu)) : std::string();
  const UINT word = KindWord(function.GetKind());
  text += " (";
  if (word)
    text += LoadText(word);
  text += ") ";
  return text;
}

CTolqDsgCom::CTolqDsgCom() { UESet(nullptr, 0); }

CTolqDsgCom::~CTolqDsgCom() { Release(); }

// Only the view section: the binding is the designer's, made anew whenever it shows a class.
HRESULT CTolqDsgCom::UnpackData() { return CElemObjectUI::UnpackData(); }
HRESULT CTolqDsgCom::PackData() { return CElemObjectUI::PackData(); }

// Gives back the one reference held on the instance. The node was reached through that instance's
// info record, so it is dropped together with it. Calling this again with nothing held does
// nothing.
void CTolqDsgCom::Release() {
  if (instance_)
    instance_->Release();
  instance_ = nullptr;
  node_ = nullptr;
}

void CTolqDsgCom::OnReset() {
  document_ = nullptr;
  elementClass_ = nullptr;
  designerWindow_ = nullptr;
  Release();
  InvalidateView(0, nullptr, FALSE);
}

// Requests with a null vpParam are ignored, and messages outside these four go on to the base
// class.
void CTolqDsgCom::OnStandardMessage(BSTMESSAGE* msg) {
  switch (msg->Message) {
    case STDMSG_DESIGNERBIND:
      if (msg->vpParam)
        Bind(*static_cast<const designer::ViewBinding*>(msg->vpParam));
      return;
    case STDMSG_ADDOUTPUTCONNECTOR:
    case STDMSG_ADDINPUTCONNECTOR:
      if (const auto* request = static_cast<const ConnectorRequest*>(msg->vpParam)) {
        const ConnectorTable table =
            msg->Message == STDMSG_ADDINPUTCONNECTOR ? ConnectorTable::kInput : ConnectorTable::kOutput;
        AddConnector(table, request->format, request);
      }
      return;
    case STDMSG_CLOSE:
      // The symbol diagram closes: its instance goes, and with it what the designer bound.
      document_ = nullptr;
      // With the class and the instance gone, Bound() turns false, so drawing and right clicks
      // stop until the next bind.
      elementClass_ = nullptr;
      Release();
      return;
    default:
      CElemObjectUIWindow::OnStandardMessage(msg);
  }
}

// Takes over the designer's pointers and looks up the instance by its id. Without the system
// service the previous binding stays as it was.
void CTolqDsgCom::Bind(const designer::ViewBinding& binding) {
  SystemService* system = GetSystemService();
  if (!system)
    return;
  document_ = binding.document;
  elementClass_ = binding.elementClass;
  designerWindow_ = binding.designerWindow;
  EngineInstance* found = nullptr;
  system->GetObjectById(binding.instanceId, &found);
  // A successful lookup hands over a reference. For a new instance the old one is released first;
  // for the same instance the extra reference is given back, so exactly one stays held. A failed
  // lookup leaves null and thereby drops the old instance.
  if (found != instance_) {
    Release();
    instance_ = found;  // the lookup's reference becomes the one held
  } else if (found) {
    found->Release();
  }
  // Looked up afresh even when the instance is the same. It stays null when the info record or its
  // first node is missing, and AddConnector then refuses to work.
  node_ = nullptr;
  if (instance_) {
    const InfoRecord* info = instance_->GetInfo();
    if (info && info->firstNode)
      node_ = info->firstNode->next;  // the view element itself
  }
}

// Appends at the end of the table: check the counts, grow if full, write the entry, raise the
// count, then tell the instance. Inputs go to table B and outputs to table A.
bool CTolqDsgCom::AddConnector(ConnectorTable table, int format, const ConnectorRequest* placement) {
  SystemService* system = GetSystemService();
  if (!instance_ || !node_ || !system || !node_->descriptor)
    return false;
  const bool input = table == ConnectorTable::kInput;
  // A reference into the descriptor, so the checks after growing see the capacity and array as the
  // engine left them.
  PinTable& pins = input ? node_->descriptor->tableB : node_->descriptor->tableA;
  // The count becomes an array index below, so inconsistent numbers must stop here before anything
  // is written.
  if (pins.count < 0 || pins.capacity < 0 || pins.count > pins.capacity)
    return false;
  // With count and capacity both 10, a table of 20 is requested. Growing returns no result that is
  // looked at; an unchanged capacity or a null array is what counts as failure, and then the table
  // gets no entry.
  if (pins.count == pins.capacity) {
    const int capacity = pins.capacity;
    if (input)
      system->GrowTableB(node_, pins.count + kTableGrowth);
    else
      system->GrowTableA(node_, pins.count + kTableGrowth);
    if (pins.capacity == capacity || !pins.pins) {
      ShowMessageBox(GetActiveWindow(), LoadText(IDS_DSG_INTERNAL_ERROR).c_str(), LoadText(IDS_DSG_CAPTION).c_str(),
                     MB_OK);
      return false;
    }
  }
  // The old count is both the slot and the entry's index: in a table holding 3 entries the new one
  // gets index 3, and the count becomes 4.
  pins.pins[pins.count] = MakeConnectorEntry(pins.count, table, format, placement);
  ++pins.count;
  if (input)
    instance_->TableBPinAdded(node_->elementId, format);
  else
    instance_->TableAPinAdded(node_->elementId, format);
  return true;
}

RECT CTolqDsgCom::Box() const {
  RECT logical{};
  GetObjectRect(&logical);
  return MappedRect(0, logical);
}

void CTolqDsgCom::OnDraw(int view, HDC hdc, RECT*) {
  if (view != 0 || !hdc || !Bound() || elementClass_->GetFuncRefCount() < 1)
    return;
  const RECT box = Box();
  const std::int32_t classId = elementClass_->GetId();
  // Both pens are declared before the selection object below. Locals are destroyed in reverse
  // order, so the pens outlive it.
  UniquePen frame(CreatePen(PS_SOLID, 1, RGB(0, 0, 0)));
  UniquePen declared(CreatePen(PS_DOT, 1, kDeclaredSeparatorColor));
  SelectedObject font(hdc, GetStockObject(SYSTEM_FONT));
  SelectedObject brush(hdc, GetStockObject(WHITE_BRUSH));
  SelectedObject pen(hdc, frame.get());
  const COLORREF oldText = GetTextColor(hdc);
  // Transparent mode keeps the text from painting a background and leaves the gaps of the dotted
  // pen unfilled. The old mode and text colour are put back at the end because the device context
  // belongs to the caller.
  const int oldMode = SetBkMode(hdc, TRANSPARENT);
  // Rectangle leaves out its right and bottom edge, so the frame runs one pixel outside the box on
  // all sides: for a box from 0 to 100 it lies at -1 and at 100.
  Rectangle(hdc, box.left - 1, box.top - 1, box.right + 1, box.bottom + 1);

  const int count = elementClass_->GetFuncRefCount();
  int top = box.top;
  for (int i = 0; i < count; ++i) {
    const IFuncRef* ref = elementClass_->GetFuncRef(i);
    if (!ref)
      continue;
    const IIODesc* function = document_ ? document_->FindIODesc(ref->GetClassId(), ref->GetFunctionId()) : nullptr;
    if (!function)
      continue;
    // The class's own functions are black whatever their flags. Those of another class are blue
    // once a flag is set and magenta otherwise.
    COLORREF colour = kInheritedColor;
    if (ref->GetClassId() == classId)
      colour = kOwnColor;
    else if (ref->GetFlags() != 0)
      colour = kOverriddenColor;
    SetTextColor(hdc, colour);
    RECT line{box.left, top, box.right, top + kLineHeight};
    const char* name = function->GetFunctionName();
    DrawTextA(hdc, name ? name : "", -1, &line, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    // The separator takes the last pixel row of its line: for a line from 0 to 16 it is drawn at
    // 15. The last reference gets none, since the frame closes the list there.
    if (i < count - 1) {
      SelectObject(hdc, function->GetClassId() == classId ? declared.get() : frame.get());
      MoveToEx(hdc, box.left + 1, line.bottom - 1, nullptr);
      LineTo(hdc, box.right - 1, line.bottom - 1);
    }
    top += kLineHeight;
  }
  SelectObject(hdc, frame.get());
  SetBkMode(hdc, oldMode);
  SetTextColor(hdc, oldText);
}

// The first entries depend on where the function comes from: the class itself, another class, or
// the element base class. The commands for adding connectors follow in every case. The caller owns
// the menu and must have checked Bound(), since the class is used unchecked.
HMENU CTolqDsgCom::BuildMenu(const IFuncRef& ref, const IIODesc& function) const {
  HMENU menu = CreatePopupMenu();
  if (!menu)
    return nullptr;
  const std::string entry = EntryText(function);
  const std::int32_t kind = function.GetKind();
  const std::int32_t flags = ref.GetFlags();
  using namespace designer;
  if (ref.GetClassId() == elementClass_->GetId()) {
    AppendItem(menu, kCmdEditFunction, entry + LoadText(IDS_DSG_EDIT));
    AppendItem(menu, kCmdDeleteFunction, entry + LoadText(IDS_DSG_DELETE));
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  } else if (ref.GetClassId() != kClassElemObjectUI) {
    // Functions of other kinds get no override entry and no separator, so their menu starts with
    // the add commands.
    if (kind & (kIoInput | kIoServer)) {
      AppendItem(menu, kCmdOverride, entry + LoadText(IDS_DSG_OVERRIDE), flags != 0);
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    }
  } else if (kind & kIoInput) {
    const struct {
      ViewCommandId command;
      UINT text;
      std::int32_t flag;
    } handlers[] = {{kCmdOverrideOnDraw, IDS_DSG_OVERRIDE_ONDRAW, kRefOnDraw},
                    {kCmdOverrideOnMouseMessage, IDS_DSG_OVERRIDE_ONMOUSE, kRefOnMouseMessage},
                    {kCmdOverrideOnKeyMessage, IDS_DSG_OVERRIDE_ONKEY, kRefOnKeyMessage},
                    {kCmdOverrideOnGuiMessage, IDS_DSG_OVERRIDE_ONGUI, kRefOnGuiMessage}};
    // Each handler has its own flag bit, so several can be ticked at once.
    for (const auto& h : handlers)
      AppendItem(menu, h.command, LoadText(h.text), (flags & h.flag) != 0);
    AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  const std::string add = LoadText(IDS_DSG_ADD);
  AppendItem(menu, kCmdAddInput, LoadText(IDS_DSG_KIND_INPUT) + add);
  AppendItem(menu, kCmdAddOutput, LoadText(IDS_DSG_KIND_OUTPUT) + add);
  AppendItem(menu, kCmdAddServer, LoadText(IDS_DSG_KIND_SERVER) + add);
  AppendItem(menu, kCmdAddClient, LoadText(IDS_DSG_KIND_CLIENT) + add);
  if (elementClass_->HasOcxControl())
    AppendItem(menu, kCmdOcxBrowser, LoadText(IDS_DSG_OCX_BROWSER));
  AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  AppendItem(menu, kCmdPinRaster, LoadText(IDS_DSG_PIN_RASTER));
  return menu;
}

// Turns a right click into a function reference, tells the designer which one was picked, then
// shows the menu.
void CTolqDsgCom::OnMouseMessage(MOUSEMESSAGE* msg) {
  if (!msg || msg->Message != GUIMOUSE_RIGHTDOWN || !msg->pSender || !Bound() || !document_)
    return;
  const POINT point = *static_cast<const POINT*>(msg->pSender);
  const RECT box = Box();
  if (point.x < box.left || point.x >= box.right || point.y < box.top || point.y >= box.bottom)
    return;
  // A click 37 pixels below the top gives 37 / 16 = 2, the third reference. The box can be taller
  // than the list, so the index is checked against the count.
  const int index = (point.y - box.top) / kLineHeight;
  if (index >= elementClass_->GetFuncRefCount())
    return;
  IFuncRef* ref = elementClass_->GetFuncRef(index);
  if (!ref)
    return;
  const IIODesc* function = document_->FindIODesc(ref->GetClassId(), ref->GetFunctionId());
  if (!function)
    return;
  // The menu is made before the designer hears of the pick: what it does with 5025 cannot
  // change the records the menu is read from.
  UniqueMenu menu(BuildMenu(*ref, *function));
  // SendMessage returns only after the designer has handled the pick, and that may rebind or reset
  // this view. From here on only locals are used, and the window is checked again before it
  // becomes the menu's owner.
  const HWND owner = designerWindow_;
  SendMessageA(owner, WM_COMMAND, MAKEWPARAM(designer::kCmdFunctionPicked, 0), reinterpret_cast<LPARAM>(ref));
  if (!menu || !IsWindow(owner))
    return;
  // TrackPopupMenu expects screen coordinates, which the cursor position supplies. The chosen
  // command reaches the designer's window as WM_COMMAND.
  POINT cursor{};
  GetCursorPos(&cursor);
  TrackPopupMenu(menu.get(), TPM_LEFTBUTTON, cursor.x, cursor.y, 0, owner, nullptr);
}

}  // namespace tolq::dsgcom
