// The tooltip text of the cursor query: what the last hit test found, a pin with its formats, a
// component's function, a connection.
#include <cstring>
#include <string>

#include "ComponentNodes.h"
#include "EditorRes.h"
#include "ElemObjectUIEdit.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/TolqMessages.h"

using namespace tolq::editor;

namespace {

constexpr size_t kTooltipLength = 255;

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

std::string CElemObjectUIEdit::TooltipText() {
  EngineInstance* instance = Instance();
  std::string text;
  // A component's pins lie in its pick area, so it is hovered over them too: a hit pin names
  // itself before the component does.
  if (hit_.pinCode != 0) {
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
  } else if (!hoverList_.empty()) {
    const ComponentNode* node = hoverList_.back();
    const NameRecord* names = node && node->descriptor ? node->descriptor->names : nullptr;
    text = names && names->name ? names->name : "";
    if (text.empty())
      text = tolq::LoadText(IDS_ED_FUNCTION_UNDOCUMENTED);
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
