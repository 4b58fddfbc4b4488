// The diagram of the built-program tests: the sample library's application window with its
// click output wired to its own title input, so that every click shows the count so far.
#pragma once
#include <windows.h>

#include "framework/EngineServices.h"
#include "testing/framework/Registration.h"
#include "testing/staged/SampleDiagram.h"
#include "engine/include/TolqEngine.h"
#include "testing/framework/sample/TolqTestLib.h"
#include "ide/core/DocumentRecord.h"

namespace tolq::testing {

inline constexpr POINT kWindowElementPlace{160, 120};

// A new diagram "clicks.wvr" with its editor element set up and attached, held by a document
// record as the program holds it; `editorId` is the editor's element id. Null on failure.
inline DocumentRecordPtr NewEditedDiagram(int* editorId) {
  EngineInstance* instance = NewDiagramWithEditor("clicks.wvr", editorId);
  if (!instance)
    return nullptr;
  DocumentRecordPtr record(NewDocumentRecord(nullptr, nullptr, nullptr, "clicks.wvr"));
  record->instance = instance;
  return record;
}

// A new diagram with its editor element and the application window, whose click output is
// wired to its own title input; held by a document record as the program holds it.
inline DocumentRecordPtr NewClickDiagram() {
  int editorId = 0;
  DocumentRecordPtr record = NewEditedDiagram(&editorId);
  if (!record)
    return nullptr;
  EngineInstance* instance = record->instance;
  int window = 0;
  int identity = 0;
  if (CreateElementOf(*instance, CLSID_TolqTestLib, TESTLIB_APPWINDOW, &window, &identity) != ENGINE_OK)
    return nullptr;
  if (ComponentNode* node = FindNode(*instance, window)) {
    node->x = kWindowElementPlace.x;
    node->y = kWindowElementPlace.y;
    tolq::editor::UpdateNodeRect(node);
  }
  if (instance->Connect(editorId, kEditorGuiOutput, window, kElementGuiInput) != ENGINE_OK ||
      instance->Connect(window, TESTLIB_APPWINDOW_CLICKS, window, TESTLIB_APPWINDOW_TITLE) != ENGINE_OK)
    return nullptr;
  return record;
}

}  // namespace tolq::testing
