// Drawing of the laid-out pipe into a device context: plain or gradient fill per section,
// inner and outer frames, and the editing markers; the flow phase moves after an animated
// gradient paint. A function of its inputs only, so that tests draw into a memory DC.
#pragma once
#include <windows.h>

#include <vector>

#include "PipeGeometry.h"

namespace tolq::pipe {

// What the drawing needs of the component's settings and colours.
struct PipeLook {
  int pipeWidth = 50;
  int innerFrame = 2;
  int outerFrame = 5;
  bool gradient = false;
  bool animation = false;
  bool forward = true;
  COLORREF fill = RGB(255, 255, 255);
  COLORREF outer = RGB(0, 0, 0);
  COLORREF inner = RGB(0, 0, 0);
  GradientTable table{};
};

// The markers of the editing mode: drawn when `shown`, the selected section larger.
struct PipeMarkers {
  bool shown = false;
  int selected = 0;
};

// The flow phase (0..31) where the gradient starts in the first section.
struct FlowPhase {
  int value = 0;
  // One step: down for the forward flow, up for the backward one.
  void Advance(bool forward);
};

// Draws the sections over what `dc` holds. With the gradient and the animation on, `phase`
// moves by one step afterwards.
void DrawPipe(HDC dc, const std::vector<PipeSection>& sections, const PipeLook& look, const PipeMarkers& markers,
              FlowPhase& phase);

}  // namespace tolq::pipe
