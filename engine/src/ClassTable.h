// The COM classes of the engine DLL: what its class factory creates and what it registers.
#pragma once
#include <windows.h>

namespace tolq::engine {

using CreateInstanceFn = HRESULT (*)(REFIID iid, void** out);

struct EngineClass {
  const CLSID* clsid;
  const char* name;
  CreateInstanceFn create;
};

// The engine's creatable classes; ends at the first entry without a CLSID.
extern const EngineClass kEngineClasses[];

}  // namespace tolq::engine
