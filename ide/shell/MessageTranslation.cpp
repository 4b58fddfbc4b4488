#include "ide/shell/MessageTranslation.h"

#include <string>

#include "TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/Documents.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr int kClassNameCapacity = 32;
constexpr const char* kViewClassPrefix = "SorvaMdiChild";

std::string ClassOf(HWND window) {
  char name[kClassNameCapacity] = {};
  if (window)
    GetClassNameA(window, name, kClassNameCapacity);
  return name;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, a.data(),
                                                static_cast<int>(a.size()), b.data(),
                                                static_cast<int>(b.size())) == CSTR_EQUAL;
}

HACCEL AcceleratorsById(int id) {
  switch (id) {
    case IDA_RUNVIEW: return App().runViewAccelerators;
    case IDA_EDITFIELD: return App().editFieldAccelerators;
    default: return App().generalAccelerators;
  }
}

}  // namespace

void LoadAcceleratorTables() {
  AppState& app = App();
  app.generalAccelerators = LoadAcceleratorsA(app.instance, MAKEINTRESOURCEA(IDA_GENERAL));
  app.runViewAccelerators = LoadAcceleratorsA(app.instance, MAKEINTRESOURCEA(IDA_RUNVIEW));
  app.editFieldAccelerators = LoadAcceleratorsA(app.instance, MAKEINTRESOURCEA(IDA_EDITFIELD));
}

int ChooseAcceleratorTable(std::string_view activeClass, std::string_view messageClass,
                           int currentDisplayMode) {
  if (currentDisplayMode == 2 && activeClass == kApplicationWindowClass)
    return IDA_RUNVIEW;
  if (EqualsIgnoringCase(messageClass, "Edit"))
    return IDA_EDITFIELD;
  return IDA_GENERAL;
}

bool TranslateAppMessage(MSG* message) {
  AppState& app = App();
  // A document whose close was put off while its test run was halted. Only the thread
  // message counts; the frame's own request closes through the dispatcher, and a record
  // closes once either way.
  if (message->message == HM_CLOSEDOCUMENT && !message->hwnd) {
    ClosePendingDocument(reinterpret_cast<DocumentRecord*>(message->wParam));
    return true;
  }
  HWND active = GetActiveWindow();
  std::string activeClass = ClassOf(active);
  if (activeClass.rfind(kViewClassPrefix, 0) != 0 && activeClass != kFrameClass &&
      activeClass != kApplicationWindowClass)
    return active && IsDialogMessageA(active, message);

  const DocumentRecord* current = GetCurrentDocument();
  const int currentDisplayMode = current ? current->displayMode : 0;
  HACCEL table =
      AcceleratorsById(ChooseAcceleratorTable(activeClass, ClassOf(message->hwnd), currentDisplayMode));
  if (app.frame && table && TranslateAcceleratorA(app.frame, table, message))
    return true;
  if (app.mdiClient && TranslateMDISysAccel(app.mdiClient, message))
    return true;
  if (app.toolWindow && IsDialogMessageA(app.toolWindow, message))
    return true;
  return active && IsDialogMessageA(active, message);
}
