#include "ClassTable.h"

#include "TolqEngine.h"
#include "GenerationObjects.h"
#include "MessageEngineImpl.h"
#include "SystemServiceImpl.h"
#include "WindowRegistry.h"

namespace tolq::engine {

const EngineClass kEngineClasses[] = {
    {&CLSID_SystemService, "SystemService", &CreateSystemService},
    {&CLSID_MessageEngine, "MessageEngine", &CreateMessageEngine},
    {&CLSID_WindowRegistry, "WindowRegistry", &CreateWindowRegistry},
    {&CLSID_GenerationService, "GenerationService", &CreateGenerationService},
    {&CLSID_GenerationTransaction, "GenerationTransaction", &CreateGenerationTransaction},
    {&CLSID_GenerationCancel, "GenerationCancel", &CreateGenerationCancel},
    {&CLSID_PinPlacement, "PinPlacement", &CreatePinPlacement},
    {&CLSID_PinDefinition, "PinDefinition", &CreatePinDefinition},
    {&CLSID_FormatDescription, "FormatDescription", &CreateFormatDescription},
    {nullptr, nullptr, nullptr},
};

}  // namespace tolq::engine
