/*
 * Keeps one pointer to the editor function, at first the interface sheet, and calls through it; a
 * null pointer answers false without a call.
 */
#include "InterfaceChoice.h"

#include "InterfaceSheet.h"

namespace tolq::axc {

namespace {

InterfaceEditor g_editor = &ShowInterfaceSheet;

}  // namespace

InterfaceEditor SetInterfaceEditor(InterfaceEditor editor) {
  const InterfaceEditor previous = g_editor;
  g_editor = editor;
  return previous;
}

bool EditInterface(HWND owner, OcxControlDescription& description, IOcxContainer3* container) {
  return g_editor && g_editor(owner, description, container);
}

}  // namespace tolq::axc
