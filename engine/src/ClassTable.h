// The COM classes of the engine DLL: what its class factory creates and what it registers.
#pragma once
#include <windows.h>
#include <unknwn.h>

namespace tolq::engine {

using CreateInstanceFn = HRESULT (*)(REFIID iid, void** out);

struct EngineClass {
  const CLSID* clsid;
  const char* name;
  CreateInstanceFn create;
};

// The engine's creatable classes; ends at the first entry without a CLSID.
extern const EngineClass kEngineClasses[];

// The class factory of one class, with one reference for the caller; while it lives (and while
// a client locks it) the module stays in use.
IClassFactory* NewClassFactory(CreateInstanceFn create);

}  // namespace tolq::engine
