// A picture property of a hosted control in the element's state: the records that follow
// the kind record of a saved picture, and the picture rebuilt from them.
//
// After the kind come the picture type (2 bytes, PICTYPE) and, by type:
//   bitmap            one BMP file image (with the picture's palette as its colour table);
//   metafile          the metafile bits, then width and height in HIMETRIC (4 bytes each),
//                     or one empty record when there are no bits;
//   icon              the 20-byte ICONINFO, then a BMP image of the mask when its mask field
//                     is not 0 and one of the colour bitmap when its colour field is not 0,
//                     or one empty record when the icon cannot be read;
//   enhanced metafile its bits, or an empty record;
//   none, uninitialised nothing.
// Where a bitmap or bits cannot be read an empty record stands in its place, so the
// sequence stays whole. The handle fields of a stored ICONINFO only tell which images
// follow; no stored value is ever used as a handle.
#pragma once
#include <windows.h>
#include <ocidl.h>
#include <olectl.h>

#include <functional>
#include <vector>

namespace tolq::ax {

using SavedRecord = std::vector<BYTE>;

// The stored ICONINFO: fIcon, the hot spot and the two handle fields, 32 bits each.
inline constexpr int kSavedIconInfoSize = 20;

// Appends the picture's records to out. False for a picture type outside -1 to 4: then only
// its type record was appended.
bool AppendPictureRecords(IPicture* picture, std::vector<SavedRecord>* out);

// One stored record as read: data null when the records ran out.
struct RecordView {
  const void* data;
  int length;
};

// Rebuilds a picture from the records after its kind, taken one by one from next(). The
// picture (VT_UNKNOWN, owning its handles) goes to *out; a damaged picture leaves *out
// empty. False when the records ran out or cannot be told apart any more: what follows is
// no longer readable.
bool ReadPictureRecords(const std::function<RecordView()>& next, VARIANT* out);

}  // namespace tolq::ax
