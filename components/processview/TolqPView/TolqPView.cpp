// Entry points of the process-visualisation library TolqPView.
#include "TolqPView.h"

#include <new>

#include "FStand.h"
#include "Led.h"
#include "Torte.h"
#include "Zeiger.h"
#include "framework/LibraryServer.h"

// Ties the library's component types to their factories and window classes through one table,
// kCatalogue. CreateTolqObject looks up a type number there to build a component, while attaching
// and detaching the DLL walk the same table to register and unregister the window classes. A new
// component therefore needs a row here and a matching kPViewTypeCount, which GetTolqObjectCount
// answers without looking at the table.
extern const CLSID CLSID_TOLQ = CLSID_TolqPView;

// The nothrow form makes these factories answer null when memory runs out instead of throwing.
CElemObjectUnknown* Create_CFStand() { return new (std::nothrow) tolq::pview::CFStand; }
CElemObjectUnknown* Create_CZeiger() { return new (std::nothrow) tolq::pview::CZeiger; }
CElemObjectUnknown* Create_CTorte() { return new (std::nothrow) tolq::pview::CTorte; }
CElemObjectUnknown* Create_CLED() { return new (std::nothrow) tolq::pview::CLED; }

namespace {

// The catalogue by type number.
struct CatalogueRow {
  int type;
  CElemObjectUnknown* (*create)();
  const char* windowClass;
  WNDPROC windowProc;
};
const CatalogueRow kCatalogue[] = {
    {kPViewFStand, &Create_CFStand, tolq::pview::kFStandClass, &tolq::pview::FStandWndProc},
    {kPViewZeiger, &Create_CZeiger, tolq::pview::kZeigerClass, &tolq::pview::ZeigerWndProc},
    {kPViewTorte, &Create_CTorte, tolq::pview::kTorteClass, &tolq::pview::TorteWndProc},
    {kPViewLed, &Create_CLED, tolq::pview::kLedClass, &tolq::pview::LedWndProc},
};

}  // namespace

HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  for (const CatalogueRow& row : kCatalogue) {
    if (row.type == type && row.create) {
      *element = row.create();
      return NO_ERROR;
    }
  }
  // A type without a row, such as 5, ends here and *element keeps its old value.
  return E_FAIL;
}

int GetTolqObjectCount() { return kPViewTypeCount; }

namespace tolq::pview {

void RegisterWindowClasses(HINSTANCE instance) {
  for (const CatalogueRow& row : kCatalogue) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = row.windowProc;
    wc.hInstance = instance;
    // A stock brush belongs to the system, so nobody has to delete it.
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
    wc.lpszClassName = row.windowClass;
    RegisterClassA(&wc);
  }
}

// Needs the instance used for registering, because a window class is found by name and instance
// together.
void UnregisterWindowClasses(HINSTANCE instance) {
  for (const CatalogueRow& row : kCatalogue)
    UnregisterClassA(row.windowClass, instance);
}

}  // namespace tolq::pview

BOOL LibraryDllMain(HINSTANCE instance, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH)
    tolq::pview::RegisterWindowClasses(instance);
  else if (reason == DLL_PROCESS_DETACH)
    tolq::pview::UnregisterWindowClasses(instance);
  return TRUE;
}
