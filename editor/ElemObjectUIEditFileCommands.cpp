// Context-menu commands of the editing view whose work starts with a file or text dialog:
// replacing a component from a file, saving a sub-diagram under a new name, replacing a type,
// the tooltips of the diagram and its pins, the rasters. Also the tooltip text of the cursor
// query.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "ComponentNodes.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "EngineServices.h"
#include "Module.h"
#include "TolqMessages.h"

using namespace tolq::editor;

namespace {

// The tooltip dialogs: the diagram's symbol, one of its outputs, one of its inputs.
constexpr int kSymbolTooltipDialog = 117, kOutputTooltipDialog = 118, kInputTooltipDialog = 119;
// wParam of HM_CHANGED after a pin's or the symbol's text changed.
constexpr WPARAM kChangedPinText = 2, kChangedSymbolText = 7;
// The named value that keeps the symbol raster of the diagram's views.
constexpr const char* kRasterValueName = "SorvsteinRaster";
constexpr size_t kTooltipLength = 255;

class WaitCursor {
 public:
  WaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_WAIT)); }
  ~WaitCursor() { SetCursor(LoadCursorA(nullptr, IDC_ARROW)); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

// Appends " (name, name)" of a format's names to `text`; nothing when it has none.
void AppendFormatNames(EngineInstance* instance, int format, std::string* text) {
  const FormatDescA* description = instance ? instance->GetFormatDescription(format) : nullptr;
  if (!description || !description->names || !*description->names)
    return;
  std::string names;
  for (const char* name = description->names; *name; name += std::strlen(name) + 1)
    names += (names.empty() ? "" : ", ") + std::string(name);
  *text += " (" + names + ")";
}

}  // namespace

void CElemObjectUIEdit::ReplaceFromFile() {
  EngineInstance* instance = Instance();
  ComponentNode* replaced = selection_.empty() ? nullptr : selection_.front().node;
  std::string path;
  if (!instance || !replaced || !AskReplacementFile(&path))
    return;
  WaitCursor wait;
  instance->BeginModification();
  std::optional<LoadedComponent> loaded = LoadComponentFile(path.c_str());
  if (!loaded)
    return;   // a file that cannot be loaded ends the replacement without a word
  if (!MayInsert(loaded->instance.get(), loaded->instance->GetComponent(1), replaced)) {
    loaded->instance.reset();
    ShowStringMessage(IDS_ED_NOT_REPLACEABLE, IDS_ED_INFO_CAPTION, MB_OK | MB_ICONINFORMATION);
    return;
  }
  pending_ = PendingReplacement{};
  ComponentNode target{};
  std::memcpy(&target, replaced, sizeof target);
  pending_.target = target;
  pending_.instanceId = loaded->instance->GetId();
  pendingState_ = 0;
  auxiliary_ = loaded->instance;
  ReplaceComponent(false);
  auxiliary_.reset();
}

void CElemObjectUIEdit::SaveSubDiagramAs() {
  EngineInstance* instance = Instance();
  ComponentNode* node = selection_.empty() ? nullptr : selection_.front().node;
  std::string path;
  if (!instance || !node || !AskSaveAsFile(&path))
    return;
  EngineInstance* opened = nullptr;
  instance->OpenSubInstance(node->elementId, path.c_str(), &opened);
  const auto sub = tolq::ComPtr<EngineInstance>::Adopt(opened);
  if (!sub)
    return;   // nothing is said when the sub-diagram cannot be opened
  // Saved standing on its own: its placement reset and its editor one level up.
  if (const InfoRecord* info = sub->GetInfo(); info && info->firstNode) {
    GUIMESSAGE reset{GUIMSG_RESETTRANSFORM, nullptr, 0, nullptr};
    sub->SendGuiToNode(info->firstNode->elementId, &reset);
  }
  BSTMESSAGE up{STDMSG_LEVELDOWN, nullptr, 0, nullptr};
  sub->SendToRoot(&up);
  sub->Save(path.c_str());
}

void CElemObjectUIEdit::ReplaceTypeOf(bool inMainDiagram) {
  ComponentNode* node = selection_.empty() ? nullptr : selection_.front().node;
  std::string path;
  if (!node || !AskReplacementFile(&path))
    return;
  WaitCursor wait;
  if (inMainDiagram) {
    // Posted: the path must outlive this call.
    postedPath_ = path;
    if (HWND host = GetHwnd(0))
      PostMessageA(host, HM_SELECTSUB, static_cast<WPARAM>(node->identity),
                   reinterpret_cast<LPARAM>(postedPath_.c_str()));
  } else {
    NotifyHost(HM_OPENSUB, static_cast<WPARAM>(node->identity), reinterpret_cast<LPARAM>(path.c_str()));
  }
}

void CElemObjectUIEdit::EditTooltip(bool diagramPin) {
  SystemService* system = tolq::GetSystemService();
  const ComponentRecord* root = RootRecord();
  ComponentNode* boundary = root ? root->boundary : nullptr;
  NameRecord* names = boundary && boundary->descriptor ? boundary->descriptor->names : nullptr;
  if (!system || !names)
    return;
  if (!diagramPin) {
    std::string text = names->name ? names->name : "";
    if (!AskTooltipText(kSymbolTooltipDialog, &text))
      return;
    system->SetSymbolName(names, text.c_str());
    NotifyHost(HM_CHANGED, kChangedSymbolText, 0);
    return;
  }
  const int code = hit_.pinCode;
  if (code < kCodeInputFirst)
    return;
  const bool input = code < kCodeOutputFirst;
  const char* own = PinNameOf(boundary, code);
  std::string text = own ? own : "";
  if (!AskTooltipText(input ? kInputTooltipDialog : kOutputTooltipDialog, &text))
    return;
  if (input)
    system->SetTableAPinName(names, code - kCodeInputFirst, text.c_str());
  else
    system->SetTableBPinName(names, code - kCodeOutputFirst, text.c_str());
  NotifyHost(HM_CHANGED, kChangedPinText, 0);
}

void CElemObjectUIEdit::EditRaster(int view, bool store) {
  const Raster symbol = Rasters().StoredSymbol(), connection = Rasters().StoredConnection();
  const int packed = AskRaster(GetHwnd(ValidView(view) ? view : 0),
                               static_cast<int>(MAKELONG(static_cast<WORD>(symbol.x), static_cast<WORD>(connection.x))));
  if (packed == 0)
    return;   // cancelled
  const auto symbolRaster = static_cast<int16_t>(packed & 0xFFFF);
  const auto connectionRaster = static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
  Rasters().SetStored(Raster{symbolRaster, symbolRaster}, Raster{connectionRaster, connectionRaster});
  if (store) {
    const int32_t stored[2] = {symbolRaster, symbolRaster};
    StoreViewValue(kRasterValueName, stored, sizeof stored);
  }
}

std::string CElemObjectUIEdit::TooltipText() {
  EngineInstance* instance = Instance();
  std::string text;
  if (!hoverList_.empty()) {
    const ComponentNode* node = hoverList_.back();
    const NameRecord* names = node && node->descriptor ? node->descriptor->names : nullptr;
    text = names && names->name ? names->name : "";
    if (text.empty())
      text = tolq::LoadText(IDS_ED_FUNCTION_UNDOCUMENTED);
  } else if (hit_.pinCode != 0) {
    ComponentNode* owner = nullptr;
    if (hit_.pinOwnerPickId == GetPickSegmentId(0)) {
      owner = RootRecord() ? RootRecord()->boundary : nullptr;
    } else {
      // The owner names its node (input 3, message 25).
      ownerAnswer_ = nullptr;
      SendDown(GUIMESSAGE{GUIMSG_OWNERNODE, nullptr, hit_.pinOwnerPickId, nullptr});
      owner = ownerAnswer_;
    }
    const char* name = owner ? PinNameOf(owner, hit_.pinCode) : nullptr;
    text = name && *name ? name : tolq::LoadText(IDS_ED_NOT_DOCUMENTED);
    if (const PinRecord* pin = owner ? PinOf(owner, hit_.pinCode) : nullptr)
      AppendFormatNames(instance, pin->format, &text);
  } else if (hit_.connectionCode != 0) {
    if (const ConnectionNode* connection = FindConnectionById(RootRecord(), hit_.connectionCode)) {
      text = tolq::LoadText(IDS_ED_CONNECTION);
      AppendFormatNames(instance, connection->format, &text);
    }
  }
  if (text.size() > kTooltipLength)
    text.resize(kTooltipLength);
  return text;
}
