// Export of a document's diagram view into a metafile file.
#include "ide/core/MetafileExport.h"

#include <cstring>
#include <vector>

#include "base/Handles.h"
#include "engine/include/TolqMessages.h"
#include "ide/core/DocumentRecord.h"
#include "ide/core/ViewMapping.h"

namespace {

using UniqueEnhMetaFile = tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>>;

// The screen's device context, the reference of a metafile: 1:1 anisotropic mapping.
class ScreenReference {
 public:
  ScreenReference() : dc_(GetDC(nullptr)) {
    SetViewportExtEx(dc_, 1, 1, nullptr);
    SetMapMode(dc_, MM_ANISOTROPIC);
  }
  ~ScreenReference() { ReleaseDC(nullptr, dc_); }
  ScreenReference(const ScreenReference&) = delete;
  ScreenReference& operator=(const ScreenReference&) = delete;
  HDC get() const { return dc_; }

 private:
  HDC dc_;
};

// The metafile's frame in hundredths of a millimetre, with a margin of two pixels.
RECT ReferenceFrame(HDC screen, int width, int height) {
  // Millimetres times 100 over pixels gives hundredths per pixel: 320 mm over 1600 pixels is 20,
  // so a width of 100 makes a frame from -40 to 2000. The margin lies at the left and top.
  const double perPixelX = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);
  const double perPixelY = GetDeviceCaps(screen, VERTSIZE) * 100.0 / GetDeviceCaps(screen, VERTRES);
  return RECT{static_cast<LONG>(-2 * perPixelX), static_cast<LONG>(-2 * perPixelY),
              static_cast<LONG>(width * perPixelX), static_cast<LONG>(height * perPixelY)};
}

// CREATE_ALWAYS empties an existing file first, so its old content is lost even when a write
// fails. Success needs both parts complete.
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
  // The first call, without a buffer, only asks for the size; 0 means failure.
  const UINT size = GetWinMetaFileBits(metafile, 0, nullptr, MM_ANISOTROPIC, screen);
  if (!size)
    return false;
  std::vector<BYTE> bits(size);
  if (!GetWinMetaFileBits(metafile, size, bits.data(), MM_ANISOTROPIC, screen))
    return false;
  ENHMETAHEADER header{};
  GetEnhMetaFileHeader(metafile, sizeof header, &header);
  // The bounds are those the metafile recorded, not the region asked for; the units per inch come
  // from the screen, which was also the reference of the conversion.
  const PlaceableMetafileHeader placeable = MakePlaceableHeader(header.rclBounds, GetDeviceCaps(screen, LOGPIXELSY));
  return WriteFileAnew(file, &placeable, sizeof placeable, bits.data(), size);
}

// The metafile device context for the region, clipped to it, mapped 1:1 with the origin at
// its corner and filled white; null when none could be made. The frame is given only when
// the metafile cannot be made without one.
HDC CreateMetafileContext(HDC screen, const char* target, const RECT& exported, bool wholeView) {
  const int width = exported.right - exported.left;
  const int height = exported.bottom - exported.top;
  // With a target name the metafile goes to disk, with null it stays in memory. Without a frame
  // GDI derives it from the drawing.
  HDC dc = CreateEnhMetaFileA(screen, target, nullptr, "\0");
  if (!dc) {
    const RECT frame = ReferenceFrame(screen, wholeView ? width + 1 : width, wholeView ? height + 1 : height);
    dc = CreateEnhMetaFileA(screen, target, &frame, "\0");
  }
  if (!dc)
    return nullptr;
  // The clip is set under the initial mapping, so it starts at 0, 0. For a region from (200, 100)
  // to (500, 300) it covers 300 by 200; the origin set below then maps (200, 100) to its corner.
  // After that step the clip would need the region's own coordinates.
  IntersectClipRect(dc, 0, 0, width, height);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  SetWindowOrgEx(dc, exported.left, exported.top, nullptr);
  FillRect(dc, &exported, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return dc;
}

// The diagram paints the region of its view; the view stands scrolled to the region's corner
// meanwhile.
void PaintIntoMetafile(DocumentRecord& record, int view, HDC dc, const RECT& exported) {
  RECT clip = exported;
  if (IsRectEmpty(&clip))
    return;
  // References into the record: the positions set below hold for the document itself until they
  // are put back.
  ViewScroll& horizontal = record.horizontal[view];
  ViewScroll& vertical = record.vertical[view];
  const POINT scrolled{horizontal.position, vertical.position};
  horizontal.position = clip.left;
  vertical.position = clip.top;
  PaintRecord paint{clip, dc};
  // The message points to the local paint record, so it must be handled before SendGuiMessage
  // returns.
  GUIMESSAGE message{GUIMSG_PAINT, nullptr, view, &paint};
  record.instance->SendGuiMessage(&message);
  horizontal.position = scrolled.x;
  vertical.position = scrolled.y;
}

// The export of one view, from the metafile's making to its file.
MetafileRendering ExportActiveView(DocumentRecord& record, const char* file, bool enhanced, const RECT* region,
                                   MetafileExportObserver* observer) {
  if (!file)
    return MetafileRendering::kNotPrepared;
  const int view = ActiveViewOf(record);
  const RECT exported =
      region ? *region : RECT{0, 0, record.horizontal[view].extent, record.vertical[view].extent};
  if (exported.right - exported.left <= 0 || exported.bottom - exported.top <= 0)
    return MetafileRendering::kNotPrepared;
  ScreenReference screen;
  const char* target = enhanced ? file : nullptr;  // a Windows metafile is made in memory first
  const HDC dc = CreateMetafileContext(screen.get(), target, exported, region == nullptr);
  if (!dc)
    return MetafileRendering::kNotPrepared;
  // From here to ExportFinished there is no return, which keeps each start paired with one finish.
  if (observer)
    observer->ExportStarted(dc, exported);
  PaintIntoMetafile(record, view, dc, exported);
  // Closing ends the device context and completes an enhanced metafile's file on disk. The
  // handle's owner later frees only the handle, the file stays. The observer hears of the end
  // after this.
  UniqueEnhMetaFile metafile(CloseEnhMetaFile(dc));
  if (observer)
    observer->ExportFinished();
  const bool written = metafile && (enhanced || WriteWindowsMetafile(metafile.get(), screen.get(), file));
  return written ? MetafileRendering::kWritten : MetafileRendering::kNotWritten;
}

}  // namespace

PlaceableMetafileHeader MakePlaceableHeader(const RECTL& bounds, int unitsPerInch) {
  PlaceableMetafileHeader header{kPlaceableKey,
                                 0,
                                 static_cast<int16_t>(bounds.left),
                                 static_cast<int16_t>(bounds.top),
                                 static_cast<int16_t>(bounds.right),
                                 static_cast<int16_t>(bounds.bottom),
                                 static_cast<uint16_t>(unitsPerInch),
                                 0,
                                 0};
  // The ten words are the 20 bytes before the checksum, without gaps thanks to the packing. The
  // key's halves 0xCDD7 and 0x9AC6 give 0x5711; with bounds of 0 and 96 units per inch (0x60) the
  // checksum becomes 0x5771.
  uint16_t words[10];
  memcpy(words, &header, sizeof words);
  for (uint16_t word : words)
    header.checksum ^= word;
  return header;
}

bool NamesEnhancedMetafile(const char* file) {
  static constexpr char kEnhancedExtension[] = ".emf";
  constexpr size_t kExtensionLength = sizeof kEnhancedExtension - 1;
  const size_t length = file ? strlen(file) : 0;
  // The length test keeps the comparison from starting before the name; a null name has length 0
  // and gives false.
  return length >= kExtensionLength && _stricmp(file + length - kExtensionLength, kEnhancedExtension) == 0;
}

MetafileRendering RenderViewToMetafile(HWND window, const char* file, bool enhanced, const RECT* region,
                                       MetafileExportObserver* observer) {
  DocumentRecord* record = FindDocumentRecord(window);
  const int view = FindViewIndex(record, window);
  // The index is tested first: the code relies on FindViewIndex giving a negative one without a
  // record, since the record is used right after.
  if (view < 0 || !record->instance || !RootNodeOf(record->instance))
    return MetafileRendering::kNoDiagram;
  // ExportActiveView takes its view from the record, so the wanted one is made active meanwhile
  // and the previous one restored whatever the result.
  const int previousView = record->activeView;
  record->activeView = view;
  const MetafileRendering result = ExportActiveView(*record, file, enhanced, region, observer);
  record->activeView = previousView;
  return result;
}

bool ExportView(HWND window, const char* file, bool enhanced, const RECT* region, MetafileExportObserver* observer) {
  if (!file || !*file)
    return false;
  // The export always renders the diagram view.
  const DocumentRecord* record = FindDocumentRecord(window);
  // Without a diagram view the given window is passed on, and RenderViewToMetafile checks it.
  HWND diagram = record && record->views[kDiagramView] ? record->views[kDiagramView] : window;
  return RenderViewToMetafile(diagram, file, enhanced, region, observer) == MetafileRendering::kWritten;
}
