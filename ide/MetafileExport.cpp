// Export of a document's diagram view into a metafile file.
#include "MetafileExport.h"

#include <vector>

#include "DocumentRecord.h"
#include "Handles.h"
#include "TolqMessages.h"

namespace {

using UniqueEnhMetaFile = tolq::UniqueHandle<tolq::handle_traits::Simple<HENHMETAFILE, DeleteEnhMetaFile>>;

// GUI message 3: what to draw, in logical units, and where.
struct PaintRecord {
  RECT clip;
  HDC dc;
};
// The record reaches the diagram as an untyped pointer, so its layout counts: 16 bytes of
// rectangle and 4 of handle, which holds only in a 32-bit build.
static_assert(sizeof(PaintRecord) == 20);

// The metafile's frame in hundredths of a millimetre, with a margin of two pixels.
RECT ReferenceFrame(HDC screen, int width, int height) {
  // Millimetres times 100, divided by pixels. A screen 320 mm and 1280 pixels wide gives 25 per
  // pixel, so a width of 400 makes a frame from -50 to 10000.
  const double perPixelX = GetDeviceCaps(screen, HORZSIZE) * 100.0 / GetDeviceCaps(screen, HORZRES);
  const double perPixelY = GetDeviceCaps(screen, VERTSIZE) * 100.0 / GetDeviceCaps(screen, VERTRES);
  return RECT{static_cast<LONG>(-2 * perPixelX), static_cast<LONG>(-2 * perPixelY),
              static_cast<LONG>(width * perPixelX), static_cast<LONG>(height * perPixelY)};
}

// Header and data go out in two writes, and a short write counts as a failure. CREATE_ALWAYS
// empties an existing file before the first of them.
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
  // Without a buffer the call only returns the size needed, 0 on failure; the second call
  // converts.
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
  // These ten words are the 20 bytes in front of the checksum. The checksum is their XOR and
  // starts at 0 in the initializer above.
  uint16_t words[10];
  memcpy(words, &header, sizeof words);
  for (uint16_t word : words)
    header.checksum ^= word;
  return header;
}

// Lets the diagram paint itself into a metafile device context. An enhanced metafile is recorded
// straight into the file; a Windows metafile is recorded in memory and converted at the end.
// Without a region the view's whole extent is exported.
bool ExportView(HWND window, const char* file, bool enhanced, const RECT* region) {
  DocumentRecord* record = FindDocumentRecord(window);
  if (!record || !record->instance || !file)
    return false;
  // An active view out of range falls back to the diagram view. The choice only decides whose
  // extents and scroll positions are used; the paint message names the diagram view in either
  // case.
  const int view = record->activeView >= 0 && record->activeView < kViewCount ? record->activeView : kDiagramView;
  RECT exported = region ? *region
                         : RECT{0, 0, record->horizontal[view].extent, record->vertical[view].extent};
  const int width = exported.right - exported.left;
  const int height = exported.bottom - exported.top;

  tolq::WindowDc screen(nullptr);
  SetViewportExtEx(screen.get(), 1, 1, nullptr);
  SetMapMode(screen.get(), MM_ANISOTROPIC);
  const char* target = enhanced ? file : nullptr;  // a Windows metafile is made in memory first
  // With no frame given, GDI derives it from what is drawn. Only if that creation fails is a frame
  // computed and passed.
  HDC dc = CreateEnhMetaFileA(screen.get(), target, nullptr, "\0");
  if (!dc) {
    const RECT frame = ReferenceFrame(screen.get(), region ? width : width + 1, region ? height : height + 1);
    dc = CreateEnhMetaFileA(screen.get(), target, &frame, "\0");
  }
  if (!dc)
    return false;
  // The clip is set while the origin is still 0. The window origin set below then maps the
  // region's corner there: with a left edge of 100, x = 100 lands on 0, inside the clip.
  IntersectClipRect(dc, 0, 0, width, height);
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, 1, 1, nullptr);
  SetWindowOrgEx(dc, exported.left, exported.top, nullptr);
  FillRect(dc, &exported, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));

  // The diagram draws the region from its corner: the view's scroll positions stand there
  // while it paints and go back afterwards.
  ViewScroll& horizontal = record->horizontal[view];
  ViewScroll& vertical = record->vertical[view];
  const POINT scrolled{horizontal.position, vertical.position};
  horizontal.position = exported.left;
  vertical.position = exported.top;
  PaintRecord paint{exported, dc};
  GUIMESSAGE message{GUIMSG_PAINT, nullptr, kDiagramView, &paint};
  record->instance->SendGuiMessage(&message);
  // No return may come between changing the positions and this point, or the view would stay
  // scrolled to the exported corner.
  horizontal.position = scrolled.x;
  vertical.position = scrolled.y;

  // Closing ends the recording and, for an enhanced metafile, completes the file. From here `dc`
  // is invalid and the handle is freed on each return path.
  UniqueEnhMetaFile metafile(CloseEnhMetaFile(dc));
  if (!metafile)
    return false;
  return enhanced || WriteWindowsMetafile(metafile.get(), screen.get(), file);
}
