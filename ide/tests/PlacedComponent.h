// A diagram file with a component the user placed from its element file: opened in the
// program's windows, the component placed through the host's "place component" command and
// a click, saved and closed again; a diagram file placed as a component the same way.
#pragma once
#include <windows.h>

#include <string>

#include "testing/framework/Registration.h"
#include "ide/core/DocumentRecord.h"
#include "ide/documents/Documents.h"
#include "ide/shell/CommandState.h"

namespace tolq::testing {

// Places a component from a component file (an element file or a diagram file, full path) at
// `at` in the document's diagram, as the user does: the place command, a move into the view,
// a click.
inline void PlaceComponentFromFile(DocumentRecord* record, std::string file, POINT at) {
  HWND view = record->views[kDiagramView];
  SendViewCommand(record, kDiagramView, kViewOpInsertFile, file.data());
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x - 10, at.y - 10));
  SendMessageA(view, WM_MOUSEMOVE, 0, MAKELPARAM(at.x, at.y));
  SendMessageA(view, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
  SendMessageA(view, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// The full path of an element file by its staged name below gen/.
inline std::string StagedElementFile(const char* elementFile) {
  return StagedPath((std::string("gen/") + elementFile).c_str());
}

// The same from an element file, by its staged name below gen/.
inline void PlaceComponent(DocumentRecord* record, const char* elementFile, POINT at) {
  PlaceComponentFromFile(record, StagedElementFile(elementFile), at);
}

// Closes the document as its windows going away do; true when it is gone.
inline bool CloseDocumentWindows(HWND client, DocumentRecord* record) {
  HWND view = record->views[kDiagramView];
  SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(record->views[kUserInterfaceView]), 0);
  SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(view), 0);
  CloseDocumentIfHidden(view);
  return !IsDocumentLinked(record);
}

// The same in the diagram file, saved; the document is closed again. False when a step fails.
inline bool PlaceComponentInFile(HWND client, const std::string& diagram, const char* elementFile, POINT at) {
  if (OpenDocument(diagram.c_str(), OpenPlacement{}) != 0)
    return false;
  DocumentRecord* made = FirstDocumentRecord();
  PlaceComponent(made, elementFile, at);
  const bool saved = made->instance->Save(diagram.c_str()) == 0;
  CloseDocumentWindows(client, made);
  return saved && FirstDocumentRecord() == nullptr;
}

}  // namespace tolq::testing
