#include "ide/shell/MessageTranslation.h"

#include <string>

#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/IdeRes.h"
#include "ide/documents/Documents.h"
#include "ide/core/WindowClasses.h"

namespace {

constexpr int kClassNameCapacity = 32;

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

bool IsViewClass(std::string_view name) { return name.rfind(kDocumentViewClassPrefix, 0) == 0; }

// Whether the window is a control that a component placed in a view or in an application
// window (the view and the application window themselves are not).
bool IsComponentControl(HWND window) {
  if (!window || !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD))
    return false;
  const std::string own = ClassOf(window);
  if (IsViewClass(own) || own == kApplicationWindowClass)
    return false;
  for (HWND parent = GetParent(window); parent; parent = GetParent(parent)) {
    const std::string name = ClassOf(parent);
    if (IsViewClass(name) || name == kApplicationWindowClass)
      return true;
    if (!(GetWindowLongA(parent, GWL_STYLE) & WS_CHILD))
      break;  // a top-level window: GetParent would go on to its owner
  }
  return false;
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

int ChooseAcceleratorTable(std::string_view activeClass, std::string_view messageClass, int currentDisplayMode,
                           bool toComponentControl) {
  if (currentDisplayMode == 2 && activeClass == kApplicationWindowClass)
    return IDA_RUNVIEW;
  if (EqualsIgnoringCase(messageClass, "Edit"))
    return IDA_EDITFIELD;
  // A component's control keeps the keys it uses (selecting, the clipboard, deleting, Enter,
  // Escape, the arrows): only the test run's function keys reach the frame.
  if (toComponentControl)
    return IDA_RUNVIEW;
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
  if (activeClass.rfind(kDocumentViewClassPrefix, 0) != 0 && activeClass != kFrameClass &&
      activeClass != kApplicationWindowClass)
    return active && IsDialogMessageA(active, message);

  const DocumentRecord* current = GetCurrentDocument();
  const int currentDisplayMode = current ? current->displayMode : 0;
  HACCEL table = AcceleratorsById(ChooseAcceleratorTable(activeClass, ClassOf(message->hwnd), currentDisplayMode,
                                                        IsComponentControl(message->hwnd)));
  if (app.frame && table && TranslateAcceleratorA(app.frame, table, message))
    return true;
  if (app.mdiClient && TranslateMDISysAccel(app.mdiClient, message))
    return true;
  if (app.toolWindow && IsDialogMessageA(app.toolWindow, message))
    return true;
  return active && IsDialogMessageA(active, message);
}
