/*
 * Creates the library's elements by type number and looks after the window class of the
 * routing-matrix view. Element creation searches a constant table of factory functions. The window
 * class is tracked in matrixClass, which registration sets, MatrixWindowClassReady consults before
 * a view is made, and unregistration resets.
 */
#include "GenLibrary.h"

#include <new>

#include "GenRes.h"

#include "CrossDistributor.h"
#include "Generators.h"
#include "InternalElements.h"
#include "base/MessageBox.h"
#include "framework/Module.h"
#include "TestComponent.h"

namespace tolq::gen {

namespace {

// The nothrow form turns a lack of memory into a null pointer, which CreateGenElement hands on
// together with S_OK.
template <class T>
CElemObjectUnknown* Create() {
  return new (std::nothrow) T;
}

struct CatalogueEntry {
  int type;
  CElemObjectUnknown* (*create)();
};

constexpr CatalogueEntry kCatalogue[] = {
    {GEN_TYPE_COLLECTOR, &Create<CGeneratorCollector>},
    {GEN_TYPE_SPLITTER, &Create<CGeneratorSplitter>},
    {GEN_TYPE_SEQUENCER, &Create<CGeneratorSequencer>},
    {GEN_TYPE_ENQUEUER, &Create<CGeneratorEnqueuer>},
    {GEN_TYPE_DISTRIBUTOR, &Create<CGeneratorDistributor>},
    {GEN_TYPE_CASE, &Create<CGeneratorCase>},
    {GEN_TYPE_CASE_INTERNAL, &Create<CCaseInternal>},
    {GEN_TYPE_DISTRIBUTOR_SIMPLE, &Create<CGeneratorDistributorSimple>},
    {GEN_TYPE_CONV_TO_IMPULS, &Create<CGeneratorConvToImpuls>},
    {GEN_TYPE_STATE_MEM, &Create<CGeneratorStateMem>},
    {GEN_TYPE_IF_ELSE, &Create<CGeneratorIfElse>},
    {GEN_TYPE_TEST, &Create<CTest>},
    {GEN_TYPE_CASE_CONTROL, &Create<CGeneratorCaseControl>},
    {GEN_TYPE_CONSTANT, &Create<CConstant>},
    {GEN_TYPE_FORMAT_SIZE, &Create<CGeneratorFormatSize>},
    {GEN_TYPE_KREUZVERTEILER, &Create<CGeneratorKreuzverteiler>},
    {GEN_TYPE_MEMORY2, &Create<CGeneratorMemory2>},
    {GEN_TYPE_COLLECTOR_INTERNAL, &Create<CCollector>},
    {GEN_TYPE_ELEM_COLL, &Create<CElemColl>},
    {GEN_TYPE_SPLITTER_INTERNAL, &Create<CSplitter>},
    {GEN_TYPE_ELEM_SPLIT, &Create<CElemSplit>},
    {GEN_TYPE_CONVERT, &Create<CGeneratorConvert>},
};
// Stops the build when a row is added without adjusting the count, or the reverse. It does not
// notice a type number listed twice; the first row would then win.
static_assert(std::size(kCatalogue) == GEN_CLASS_COUNT);

// A failure passes from kFailed to kFailureShown once the user has seen it; only kRegistered lets
// views use the class.
enum class ClassState { kNotRegistered, kRegistered, kFailed, kFailureShown };
ClassState matrixClass = ClassState::kNotRegistered;

LRESULT CALLBACK MatrixWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return MatrixViewProc(window, message, wParam, lParam);
}

}  // namespace

HRESULT CreateGenElement(int type, CElemObjectUnknown** element) {
  // The type numbers have gaps, so the table is searched rather than indexed: 13, for example,
  // matches no row and ends in E_FAIL.
  for (const CatalogueEntry& entry : kCatalogue) {
    if (entry.type == type) {
      *element = entry.create();
      return S_OK;
    }
  }
  return E_FAIL;
}

bool RegisterMatrixWindowClass(HINSTANCE instance) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = &MatrixWindowProc;
  wc.hInstance = instance;
  // The system cursor and the stock brush belong to Windows, so unregistering has nothing to free.
  wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kMatrixWindowClass;
  const bool registered = RegisterClassExA(&wc) != 0;
  matrixClass = registered ? ClassState::kRegistered : ClassState::kFailed;
  return registered;
}

void UnregisterMatrixWindowClass(HINSTANCE instance) {
  // After a failed registration there is no class to remove, but the state is still reset so that
  // a later registration starts afresh.
  if (matrixClass == ClassState::kRegistered)
    UnregisterClassA(kMatrixWindowClass, instance);
  matrixClass = ClassState::kNotRegistered;
}

bool MatrixWindowClassReady() {
  if (matrixClass == ClassState::kFailed) {
    // The state changes before the box opens, since a message box dispatches messages and another
    // view could ask again meanwhile.
    matrixClass = ClassState::kFailureShown;
    tolq::ShowMessageBox(GetActiveWindow(), tolq::LoadText(IDS_GEN_ATOM_NULL).c_str(),
                         tolq::LoadText(IDS_GEN_INFO).c_str(), MB_OK);
  }
  return matrixClass == ClassState::kRegistered;
}

}  // namespace tolq::gen
