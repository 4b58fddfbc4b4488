/*
 * Changes the pin style on the root descriptor of the current document, connects the loop question
 * to a message box and ends the use of the copy buffer.
 */
#include "ide/run/TestRuns.h"

#include <vector>

#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/EngineCycles.h"
#include "ide/core/IdeRes.h"
#include "ide/core/LoopWarning.h"
#include "ide/core/MessageBoxes.h"

void SetPinStyle(int style) {
  DocumentRecord* current = GetCurrentDocument();
  ComponentNode* root = current ? RootNodeOf(current->instance) : nullptr;
  if (!root || !root->descriptor)
    return;
  // Read before it is overwritten, because the old style decides about erasing below.
  const int previous = root->descriptor->pinStyle;
  root->descriptor->pinStyle = style;
  GUIMESSAGE changed{GUIMSG_VIEWCHANGED, nullptr, 0, nullptr};
  current->instance->SendGuiMessage(&changed);
  // Old lines or arrows have to be wiped, so going from line to invisible erases the background,
  // while invisible to line just paints.
  const BOOL erase = previous == PINSTYLE_LINE || previous == PINSTYLE_ARROW;
  for (int view : {kDiagramView, kPrintView})
    if (current->views[view])
      InvalidateRect(current->views[view], nullptr, erase);
}

int InitLoopWarning() { return InstallLoopWarning(AskContinueLoop); }

int __stdcall AskContinueLoop() {
  return AskContinueLoopWith({IDC_TEST_STOP, IDS_PROBABLE_LOOP, IDS_CAPTION_ERROR, MB_ICONERROR | MB_YESNO, IDYES});
}

// A false flag skips only the instance; the system service is released either way.
void ReleaseCopyBuffer(bool release) {
  if (release)
    ReleaseCopyBufferInstance();
  tolq::ReleaseSystemService();
}
