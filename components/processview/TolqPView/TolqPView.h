// The process-visualisation library TolqPView: its identity and catalogue.
#pragma once
#include <windows.h>

// {95B79A25-D02B-4A40-8C04-E599718D0202}
inline constexpr CLSID CLSID_TolqPView = {0x95B79A25, 0xD02B, 0x4A40, {0x8C, 0x04, 0xE5, 0x99, 0x71, 0x8D, 0x02, 0x02}};

// Component types of the catalogue.
enum PViewType : int {
  kPViewFStand = 1,
  kPViewZeiger = 2,
  kPViewTorte = 3,
  kPViewLed = 4,
  kPViewTypeCount = 4,
};

namespace tolq::pview {
// The window classes of the four components, registered while the library is attached.
void RegisterWindowClasses(HINSTANCE instance);
void UnregisterWindowClasses(HINSTANCE instance);
}  // namespace tolq::pview
