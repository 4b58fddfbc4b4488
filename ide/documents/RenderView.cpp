#include "ide/documents/RenderView.h"

#include <vector>

#include "engine/include/TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/SymbolWindow.h"
#include "ide/core/MetafileExport.h"
#include "ide/core/ViewMapping.h"
#include "ide/documents/Printing.h"

namespace {

constexpr RECT kWholeRange{-32768, -32768, 32767, 32767};

// The rendering under way.
struct RenderState {
  HDC dc = nullptr;
  PAINTSTRUCT paint{};
  RECT paintRect{};  // logical units
  HWND paintedWindow = nullptr;
  bool fullPaint = false;
  bool printing = false;
  bool exporting = false;
  RECT exportRect{};
};
RenderState state;
// Set while HM_AFTERPAINT is being sent: the painting it starts has none of its own.
bool afterPaintUnderWay = false;

// A metafile export is the rendering under way from the moment its device context is ready
// until it is closed; the rendering it interrupted comes back afterwards.
class ExportRenderState final : public MetafileExportObserver {
 public:
  void ExportStarted(HDC dc, const RECT& region) override {
    outer_.push_back(state);
    state = RenderState{};
    state.dc = dc;
    state.exportRect = region;
    state.exporting = true;
  }
  void ExportFinished() override {
    if (outer_.empty())
      return;
    state = outer_.back();
    outer_.pop_back();
  }

 private:
  std::vector<RenderState> outer_;
};
ExportRenderState exportRenderState;

// The symbol window lies over the diagram view: the part of it the paint covered is drawn
// again on top.
void RepaintSymbolWindowOverlap(HWND view, HDC dc, const RECT& clip) {
  POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
  LPtoDP(dc, corners, 2);
  RedrawSymbolWindowOverlap(view, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
}

// A metafile that could be made counts as rendered, whether its file was written or not.
int RenderResultOf(MetafileRendering rendering) {
  switch (rendering) {
    case MetafileRendering::kNoDiagram: return kRenderNoDiagram;
    case MetafileRendering::kNotPrepared: return kRenderNotPrepared;
    case MetafileRendering::kWritten:
    case MetafileRendering::kNotWritten: break;
  }
  return kRenderDone;
}

}  // namespace

HDC GetRenderDC() { return state.dc; }

RECT GetPaintClipRect() {
  if (state.printing || state.fullPaint)
    return kWholeRange;
  if (state.exporting)
    return state.exportRect;
  return state.paintRect;
}

void SetFullPaint() { state.fullPaint = true; }

void BeginPaintView(HWND window, POINT scroll, double zoom) {
  state.dc = BeginPaint(window, &state.paint);
  state.paintedWindow = window;
  POINT previous{};
  SetWindowOrgEx(state.dc, scroll.x, scroll.y, &previous);
  state.paintRect = state.paint.rcPaint;
  OffsetRect(&state.paintRect, scroll.x - previous.x, scroll.y - previous.y);
  InflateRect(&state.paintRect, 2, 2);
  SetZoomMapping(state.dc, zoom);
  if (state.paint.fErase)
    FillRect(state.dc, &state.paintRect, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

void EndPaintView() {
  if (state.paintedWindow) {
    SetWindowOrgEx(state.dc, 0, 0, nullptr);
    EndPaint(state.paintedWindow, &state.paint);
  }
  state.paintedWindow = nullptr;
  state.dc = nullptr;
  state.fullPaint = false;
}

void RenderDiagramView(DocumentRecord* record) {
  const HDC dc = state.dc;
  if (!dc || !record || !record->instance)
    return;
  if (state.printing) {
    PrintDiagramPages(record);
    return;
  }
  const int view = ActiveViewOf(*record);
  RECT clip = GetPaintClipRect();
  if (IsRectEmpty(&clip))
    return;
  PaintRecord paint{clip, dc};
  GUIMESSAGE message{GUIMSG_PAINT, nullptr, view, &paint};
  record->instance->SendGuiMessage(&message);
  clip = GetPaintClipRect();
  if (IsRectEmpty(&clip))
    return;
  const HWND window = record->views[view];
  if (!afterPaintUnderWay && window) {
    afterPaintUnderWay = true;
    SendMessageA(window, HM_AFTERPAINT, reinterpret_cast<WPARAM>(&clip), 0);
    afterPaintUnderWay = false;
  }
  if (view == kDiagramView)
    RepaintSymbolWindowOverlap(window, dc, clip);
}

MetafileExportObserver& RenderStateDuringExport() { return exportRenderState; }

int RenderView(HWND window, RenderMode mode, const char* file, bool enhanced, const RECT* region) {
  if (mode == RenderMode::kMetafile)
    return RenderResultOf(RenderViewToMetafile(window, file, enhanced, region, &exportRenderState));
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  if (view < 0 || !record->instance || !RootNodeOf(record->instance))
    return kRenderNoDiagram;
  // A rendering started while another one runs (a paint during a paint) keeps the outer one.
  const RenderState outer = state;
  state = RenderState{};
  const int previousView = record->activeView;
  record->activeView = view;

  bool prepared = true;
  switch (mode) {
    case RenderMode::kPaint:
    case RenderMode::kFullPaint:
      BeginPaintView(window, POINT{record->horizontal[view].position, record->vertical[view].position},
                     record->zoom[view]);
      if (mode == RenderMode::kFullPaint)
        SetFullPaint();
      break;
    case RenderMode::kPrint:
      prepared = BeginPrintJob(record);
      if (prepared) {
        state.dc = GetPrintJob().dc;
        state.printing = true;
      }
      break;
    case RenderMode::kMetafile:  // exported above
      break;
  }
  if (prepared) {
    RenderDiagramView(record);
    switch (mode) {
      case RenderMode::kPaint:
      case RenderMode::kFullPaint:
        EndPaintView();
        break;
      case RenderMode::kPrint:
        EndPrintJob();
        break;
      case RenderMode::kMetafile:
        break;
    }
  }
  record->activeView = previousView;
  state = outer;
  return prepared ? kRenderDone : kRenderNotPrepared;
}
