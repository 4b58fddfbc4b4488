#include "ClassTable.h"

#include "TolqEngine.h"
#include "WindowRegistry.h"

namespace tolq::engine {

const EngineClass kEngineClasses[] = {
    {&CLSID_WindowRegistry, "WindowRegistry", &CreateWindowRegistry},
    {nullptr, nullptr, nullptr},
};

}  // namespace tolq::engine
