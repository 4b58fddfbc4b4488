// Export of a document's diagram view into a metafile file: the diagram paints its view into
// a metafile device context (GUI message 3), which is written as an enhanced metafile or as
// a placeable Windows metafile. Both programs export through here; a program whose own
// rendering state answers questions during a paint (its render device context and clip)
// follows the export through an observer.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// The 22-byte header in front of a placeable Windows metafile.
#pragma pack(push, 2)
struct PlaceableMetafileHeader {
  uint32_t key;  // kPlaceableKey
  uint16_t handle;
  int16_t left;
  int16_t top;
  int16_t right;
  int16_t bottom;
  uint16_t unitsPerInch;
  uint32_t reserved;
  uint16_t checksum;  // exclusive or of the ten words before it
};
#pragma pack(pop)
static_assert(sizeof(PlaceableMetafileHeader) == 22);
static_assert(offsetof(PlaceableMetafileHeader, unitsPerInch) == 14);
static_assert(offsetof(PlaceableMetafileHeader, checksum) == 20);

inline constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;

PlaceableMetafileHeader MakePlaceableHeader(const RECTL& bounds, int unitsPerInch);

// The program's side of an export under way: told when the metafile device context is ready
// (with the exported region in logical units) and when it is gone again. Exports may nest
// inside the program's own renderings, and each start is followed by exactly one finish.
class MetafileExportObserver {
 public:
  virtual void ExportStarted(HDC dc, const RECT& region) = 0;
  virtual void ExportFinished() = 0;

 protected:
  ~MetafileExportObserver() = default;
};

enum class MetafileRendering {
  kWritten,      // the file holds the picture
  kNoDiagram,    // the window has no document or the diagram no root component
  kNotPrepared,  // no metafile device context could be made
  kNotWritten,   // the diagram painted, but the Windows metafile's file could not be written
};

// Lets the diagram paint the view of `window` (the active view of its document meanwhile)
// into the file: an enhanced metafile, or a placeable Windows metafile made in memory first.
// `region` (logical units, null: the whole view) is painted on white from its corner, with the
// view scrolled there while the diagram paints; the scroll position comes back afterwards.
MetafileRendering RenderViewToMetafile(HWND window, const char* file, bool enhanced, const RECT* region,
                                       MetafileExportObserver* observer = nullptr);

// Whether the file name asks for an enhanced metafile: it ends in ".emf", in any case.
bool NamesEnhancedMetafile(const char* file);

// Lets the diagram of the window's document draw its diagram view into the file: an enhanced
// metafile, or a placeable Windows metafile. `region` (logical units) limits the picture;
// without one the whole view is exported. Without a file name nothing is drawn. Returns
// whether the file was written.
bool ExportView(HWND window, const char* file, bool enhanced, const RECT* region,
                MetafileExportObserver* observer = nullptr);
