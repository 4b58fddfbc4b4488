#include "ClassTable.h"

#include "TolqEngine.h"

namespace tolq::engine {

const EngineClass kEngineClasses[] = {
    {nullptr, nullptr, nullptr},
};

}  // namespace tolq::engine
