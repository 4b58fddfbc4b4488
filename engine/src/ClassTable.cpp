#include "ClassTable.h"

#include "TolqEngine.h"
#include "MessageEngineImpl.h"
#include "SystemServiceImpl.h"
#include "WindowRegistry.h"

namespace tolq::engine {

const EngineClass kEngineClasses[] = {
    {&CLSID_SystemService, "SystemService", &CreateSystemService},
    {&CLSID_MessageEngine, "MessageEngine", &CreateMessageEngine},
    {&CLSID_WindowRegistry, "WindowRegistry", &CreateWindowRegistry},
    {nullptr, nullptr, nullptr},
};

}  // namespace tolq::engine
