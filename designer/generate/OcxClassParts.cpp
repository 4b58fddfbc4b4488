#include "OcxClassParts.h"

namespace tolq::designer::generate {

// The member descriptions of a control come from the type-information service, which the
// generation run does not reach yet: a class that chose members cannot be written.
int WriteOcxDeclarations(const GenerationRun&, const CElemDesc& cls, std::string& out) {
  if (!cls.ocxControl)
    return kShortWrite;
  out += "private:\n  BOOL SetEvents();\n\n";
  const COcxTypeInfo& control = *cls.ocxControl;
  if (!control.chosenEvents.empty() || !control.chosenMethods.empty() || !control.chosenProperties.empty())
    return kShortWrite;
  return kOk;
}

int WriteOcxEventHandlers(const GenerationRun&, const CElemDesc& cls, std::string&) {
  if (!cls.ocxControl)
    return kShortWrite;
  for (const ChosenEvent& event : cls.ocxControl->chosenEvents) {
    if (!event.mark)
      return kShortWrite;
  }
  return kOk;
}

}  // namespace tolq::designer::generate
