// The application key the designer's diagram files carry; the engine holds it while the
// designer runs and takes it back after a component file was saved under the library's key.
#pragma once

namespace tolq::designer {

inline constexpr const char* kDesignerApplicationKey = "ModanDesigner";

}  // namespace tolq::designer
