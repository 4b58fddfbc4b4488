#include "ide/documents/RenderView.h"

#include <vector>

#include "Handles.h"
#include "TolqMessages.h"
#include "ide/core/AppState.h"
#include "ide/core/IdeRes.h"
#include "ide/core/SymbolWindow.h"
#include "ide/core/ViewMapping.h"
#include "ide/documents/MetafileExport.h"
#include "ide/documents/Printing.h"

namespace {

using UniqueEnhMetaFile = tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>>;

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
  HDC screen = nullptr;  // the reference of a metafile export
};
RenderState state;
// Set while HM_AFTERPAINT is being sent: the painting it starts has none of its own.
bool afterPaintUnderWay = false;
// Whether the last metafile export wrote its file.
bool exportWritten = false;

// The metafile's frame in hundredths of a millimetre, with a margin of two pixels.
RECT ReferenceFrame(HDC screen, int width, int height) {
  const double perPixelX = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);
  const double perPixelY = GetDeviceCaps(screen, VERTSIZE) * 100.0 / GetDeviceCaps(screen, VERTRES);
  return RECT{static_cast<LONG>(-2 * perPixelX), static_cast<LONG>(-2 * perPixelY),
              static_cast<LONG>(width * perPixelX), static_cast<LONG>(height * perPixelY)};
}

bool WriteFileAnew(const char* file, const void* header, DWORD headerSize, const void* data, DWORD size) {
  tolq::UniqueFile out(
      CreateFileA(file, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!out)
    return false;
  DWORD written = 0;
  return WriteFile(out.get(), header, headerSize, &written, nullptr) && written == headerSize &&
         WriteFile(out.get(), data, size, &written, nullptr) && written == size;
}

// The enhanced metafile converted into a placeable Windows metafile.
bool WriteWindowsMetafile(HENHMETAFILE metafile, HDC screen, const char* file) {
  const UINT size = GetWinMetaFileBits(metafile, 0, nullptr, MM_ANISOTROPIC, screen);
  if (!size)
    return false;
  std::vector<BYTE> bits(size);
  if (!GetWinMetaFileBits(metafile, size, bits.data(), MM_ANISOTROPIC, screen))
    return false;
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  const PlaceableMetafileHeader placeable = MakePlaceableHeader(header.rclBounds, GetDeviceCaps(screen, LOGPIXELSY));
  return WriteFileAnew(file, &placeable, sizeof placeable, bits.data(), size);
}

int ActiveViewOf(const DocumentRecord& record) {
  return record.activeView >= 0 && record.activeView < kViewCount ? record.activeView : kDiagramView;
}

// The symbol window lies over the diagram view: the part of it the paint covered is drawn
// again on top.
void RepaintSymbolWindowOverlap(HWND view, HDC dc, const RECT& clip) {
  POINT corners[2] = {{clip.left, clip.top}, {clip.right, clip.bottom}};
  LPtoDP(dc, corners, 2);
  RedrawSymbolWindowOverlap(view, RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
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

bool BeginMetafileExport(const DocumentRecord* record, const char* file, bool enhanced, const RECT* region) {
  exportWritten = false;
  if (!record || !file)
    return false;
  const int view = ActiveViewOf(*record);
  const RECT exported =
      region ? *region : RECT{0, 0, record->horizontal[view].extent, record->vertical[view].extent};
  const int width = exported.right - exported.left;
  const int height = exported.bottom - exported.top;
  if (width <= 0 || height <= 0)
    return false;

  state.screen = GetDC(nullptr);
  SetViewportExtEx(state.screen, 1, 1, nullptr);
  SetMapMode(state.screen, MM_ANISOTROPIC);
  const char* target = enhanced ? file : nullptr;  // a Windows metafile is made in memory first
  HDC dc = CreateEnhMetaFileA(state.screen, target, nullptr, "\0");
  if (!dc) {
    const RECT frame = ReferenceFrame(state.screen, region ? width : width + 1, region ? height : height + 1);
    dc = CreateEnhMetaFileA(state.screen, target, &frame, "\0");
  }
  if (!dc) {
    ReleaseDC(nullptr, state.screen);
    state.screen = nullptr;
    return false;
  }
  IntersectClipRect(dc, 0, 0, width, height);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  SetWindowOrgEx(dc, exported.left, exported.top, nullptr);
  FillRect(dc, &exported, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  state.dc = dc;
  state.exportRect = exported;
  state.exporting = true;
  return true;
}

void EndMetafileExport(const char* file, bool enhanced) {
  if (!state.exporting)
    return;
  UniqueEnhMetaFile metafile(CloseEnhMetaFile(state.dc));
  exportWritten = metafile && (enhanced || WriteWindowsMetafile(metafile.get(), state.screen, file));
  ReleaseDC(nullptr, state.screen);
  state.screen = nullptr;
  state.dc = nullptr;
  state.exporting = false;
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
  // A metafile gets the region drawn from its corner: the view stands scrolled there while
  // the diagram paints.
  const bool metafile = GetObjectType(dc) == OBJ_ENHMETADC;
  ViewScroll& horizontal = record->horizontal[view];
  ViewScroll& vertical = record->vertical[view];
  const POINT scrolled{horizontal.position, vertical.position};
  if (metafile) {
    horizontal.position = clip.left;
    vertical.position = clip.top;
  }
  PaintRecord paint{clip, dc};
  GUIMESSAGE message{GUIMSG_PAINT, nullptr, view, &paint};
  record->instance->SendGuiMessage(&message);
  if (metafile) {
    horizontal.position = scrolled.x;
    vertical.position = scrolled.y;
    return;
  }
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

int RenderView(HWND window, RenderMode mode, const char* file, bool enhanced, const RECT* region) {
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
    case RenderMode::kMetafile:
      prepared = BeginMetafileExport(record, file, enhanced, region);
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
        EndMetafileExport(file, enhanced);
        break;
    }
  }
  record->activeView = previousView;
  state = outer;
  return prepared ? kRenderDone : kRenderNotPrepared;
}

bool ExportView(HWND window, const char* file, bool enhanced, const RECT* region) {
  // The export always renders the diagram view.
  const DocumentRecord* record = FindDocumentRecord(window);
  HWND diagram = record && record->views[kDiagramView] ? record->views[kDiagramView] : window;
  return RenderView(diagram, RenderMode::kMetafile, file, enhanced, region) == kRenderDone && exportWritten;
}
