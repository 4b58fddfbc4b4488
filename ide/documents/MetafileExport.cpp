// Export of a document's diagram view into a metafile file.
#include "ide/documents/MetafileExport.h"

#include <cstring>

// Bounds are cut to 16 bits, so coordinates outside -32768 to 32767 do not survive.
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
  // Ten words are the 20 bytes before the checksum, which starts at 0. The key alone contributes
  // 0xCDD7 ^ 0x9AC6 = 0x5711.
  uint16_t words[10];
  memcpy(words, &header, sizeof words);
  for (uint16_t word : words)
    header.checksum ^= word;
  return header;
}
