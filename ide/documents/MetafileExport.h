// Export of a document's diagram view into a metafile file.
#pragma once
#include <windows.h>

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

// Lets the diagram of the window's document draw its diagram view into the file: an enhanced
// metafile, or a placeable Windows metafile. `region` (logical units) limits the picture;
// without one the whole view is exported. Returns whether the file was written.
bool ExportView(HWND window, const char* file, bool enhanced, const RECT* region);
