/*
 * Flattens an OLE picture into a run of byte records and builds a new picture from such a run.
 * AppendPictureRecords writes the two-byte type and then what that type needs; ReadPictureRecords
 * pulls records one by one through the caller's function and picks a reader by type. Nothing
 * states how many records follow, so writer and readers must agree on number and order, and an
 * empty record stands for data that could not be fetched. A reader's false means the run ended
 * early or cannot be followed; true with the output untouched means that only this picture was
 * unusable.
 */
#include "SavedPicture.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/BmpImage.h"
#include "framework/Bitmap.h"
#include "base/Handles.h"

namespace tolq::ax {
namespace {

using UniquePaletteHandle = UniqueHandle<handle_traits::TypedGdi<HPALETTE>>;

// Saved as raw bytes, so field order and widths are the stored format: five 4-byte fields without
// padding.
struct StoredIconInfo {
  int32_t icon;
  int32_t hotspotX;
  int32_t hotspotY;
  uint32_t mask;   // not 0: a mask image follows
  uint32_t colour; // not 0: a colour image follows
};
static_assert(sizeof(StoredIconInfo) == kSavedIconInfoSize);

SavedRecord BytesOf(const void* data, std::size_t size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  return SavedRecord(p, p + size);
}

// A bitmap as a BMP file image; a palette, when given, replaces the colour table.
SavedRecord BitmapImage(HBITMAP bitmap, HPALETTE palette) {
  void* rawBits = nullptr;
  BITMAPINFOHEADER* rawHeader = nullptr;
  if (!bitmap || !BitmapToDib(bitmap, &rawBits, &rawHeader))
    return {};
  UniqueMalloc<void> bits(rawBits);
  UniqueMalloc<BITMAPINFOHEADER> header(rawHeader);
  const int colours = static_cast<int>(header->biClrUsed);
  // Without a colour table there is nothing to replace, and the palette is ignored. At most 256
  // entries are fetched, the size of the local array; table entries beyond the palette's own count
  // keep their colours.
  if (palette && colours > 0) {
    PALETTEENTRY entries[256] = {};
    const UINT count = GetPaletteEntries(palette, 0, static_cast<UINT>(std::min(colours, 256)), entries);
    auto* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<BYTE*>(header.get()) + header->biSize);
    for (UINT i = 0; i < count; ++i)
      table[i] = {entries[i].peBlue, entries[i].peGreen, entries[i].peRed, 0};
  }
  // The header and its colour table are handed on as one block: with a 40-byte header and 256
  // colours, 40 + 256 * 4 = 1064 bytes.
  const std::size_t dibBytes = header->biSize + static_cast<std::size_t>(colours) * sizeof(RGBQUAD);
  return BuildBmpImage(header.get(), dibBytes, bits.get(), header->biSizeImage);
}

void AppendIcon(HICON icon, std::vector<SavedRecord>* out) {
  ICONINFO info{};
  if (!icon || !GetIconInfo(icon, &info)) {
    // This one empty record replaces the whole icon group; ReadIcon sees length 0 and asks for no
    // images.
    out->emplace_back();
    return;
  }
  // GetIconInfo creates new bitmaps that the caller must delete, hence the holders. A
  // black-and-white icon has no colour bitmap.
  UniqueBitmap mask(info.hbmMask);
  UniqueBitmap colour(info.hbmColor);
  const StoredIconInfo stored{info.fIcon ? 1 : 0, static_cast<int32_t>(info.xHotspot),
                              static_cast<int32_t>(info.yHotspot), mask ? 1u : 0u, colour ? 1u : 0u};
  // The flags must precede the images, since ReadIcon learns from them how many records to fetch:
  // a colour icon gives info, mask, colour.
  out->push_back(BytesOf(&stored, sizeof stored));
  if (mask)
    out->push_back(BitmapImage(mask.get(), nullptr));
  if (colour)
    out->push_back(BitmapImage(colour.get(), nullptr));
}

// The handle still belongs to the picture; callers here only read through it and must not delete
// it. Null when the picture cannot supply one.
template <class Handle>
Handle PictureHandle(IPicture* picture) {
  OLE_HANDLE handle = 0;
  if (FAILED(picture->get_Handle(&handle)))
    return nullptr;
  return reinterpret_cast<Handle>(static_cast<UINT_PTR>(handle));
}

// A picture of the description that owns its handles; VT_EMPTY when the system refuses it
// (the handles are then deleted by the caller's holders).
bool MakePicture(PICTDESC* desc, VARIANT* out) {
  IUnknown* picture = nullptr;
  // TRUE gives the handles to the picture, but only on success. Callers therefore let go of theirs
  // after true and delete them after false. The output is written only on success and not cleared
  // first, so it should come in empty.
  if (FAILED(OleCreatePictureIndirect(desc, IID_IUnknown, TRUE, reinterpret_cast<void**>(&picture))) || !picture)
    return false;
  out->vt = VT_UNKNOWN;
  out->punkVal = picture;
  return true;
}

// A bitmap of a BMP image: a monochrome one for an icon's mask, else one for the screen.
HBITMAP BitmapOfImage(const RecordView& image, bool monochrome, HPALETTE* palette) {
  if (palette)
    *palette = nullptr;
  if (!image.data || image.length <= 0)
    return nullptr;
  WindowDc screen(nullptr);
  if (!screen)
    return nullptr;
  if (!monochrome) {
    int width = 0, height = 0;
    return BmpImageToBitmap(screen.get(), image.data, static_cast<std::size_t>(image.length), &width, &height,
                            palette);
  }
  void* rawBits = nullptr;
  BITMAPINFOHEADER* rawHeader = nullptr;
  if (!SplitBmpImage(image.data, static_cast<std::size_t>(image.length), &rawBits, &rawHeader))
    return nullptr;
  UniqueMalloc<void> bits(rawBits);
  UniqueMalloc<BITMAPINFOHEADER> header(rawHeader);
  // A top-down image has a negative height, but CreateBitmap and the scan line count need it
  // positive: -32 gives 32. The header keeps its sign, from which SetDIBits takes the row order.
  const int height = std::abs(header->biHeight);
  UniqueBitmap bitmap(CreateBitmap(header->biWidth, height, 1, 1, nullptr));
  if (!bitmap || !SetDIBits(screen.get(), bitmap.get(), 0, static_cast<UINT>(height), bits.get(),
                            reinterpret_cast<const BITMAPINFO*>(header.get()), DIB_RGB_COLORS))
    return nullptr;
  return bitmap.release();
}

// The end of the run is a null data pointer, not a zero length. An empty record must therefore
// arrive with a non-null pointer, or it would be taken for the end.
bool Next(const std::function<RecordView()>& next, RecordView* record) {
  *record = next();
  return record->data != nullptr;
}

bool ReadBitmap(const std::function<RecordView()>& next, VARIANT* out) {
  RecordView image;
  if (!Next(next, &image))
    return false;
  HPALETTE rawPalette = nullptr;
  UniqueBitmap bitmap(BitmapOfImage(image, false, &rawPalette));
  UniquePaletteHandle palette(rawPalette);
  if (!bitmap)
    return true;
  // The picture keeps a palette only from 17 colours up (a smaller image was realised
  // through the halftone palette, which is not its own). The image was found sound above.
  BITMAPINFOHEADER header;
  std::memcpy(&header, static_cast<const BYTE*>(image.data) + sizeof(BITMAPFILEHEADER), sizeof header);
  // 16 colours drop the palette, 17 keep it. This has to come before the description takes the
  // handle, which would otherwise name a deleted palette.
  if (DibNumColors(&header) < 17)
    palette.reset();
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_BITMAP;
  desc.bmp.hbitmap = bitmap.get();
  desc.bmp.hpal = palette.get();
  // The picture now owns both handles; without the releases the holders would delete them a second
  // time.
  if (MakePicture(&desc, out)) {
    bitmap.release();
    palette.release();
  }
  return true;
}

bool ReadMetafile(const std::function<RecordView()>& next, VARIANT* out) {
  RecordView bits;
  if (!Next(next, &bits))
    return false;
  if (bits.length == 0)
    return true;  // there were no bits, and no extents follow
  RecordView width, height;
  if (!Next(next, &width) || !Next(next, &height))
    return false;
  // Checked only after both extents are fetched, so a wrong size costs this picture but leaves the
  // run at the next value.
  if (width.length != 4 || height.length != 4)
    return true;
  HMETAFILE metafile = SetMetaFileBitsEx(static_cast<UINT>(bits.length), static_cast<const BYTE*>(bits.data));
  if (!metafile)
    return true;
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_METAFILE;
  desc.wmf.hmeta = metafile;
  std::memcpy(&desc.wmf.xExt, width.data, 4);
  std::memcpy(&desc.wmf.yExt, height.data, 4);
  // No holder guards the metafile, so it is deleted here when no picture takes it over.
  if (!MakePicture(&desc, out))
    DeleteMetaFile(metafile);
  return true;
}

bool ReadIcon(const std::function<RecordView()>& next, VARIANT* out) {
  RecordView infoRecord;
  if (!Next(next, &infoRecord))
    return false;
  if (infoRecord.length == 0)
    return true;  // the icon could not be read when it was saved
  if (infoRecord.length != kSavedIconInfoSize)
    return false;  // which images follow cannot be told
  StoredIconInfo stored;
  std::memcpy(&stored, infoRecord.data, sizeof stored);
  // Both images are fetched before either is decoded; a damaged mask thus cannot leave the colour
  // record behind to be read as something else.
  RecordView maskImage{}, colourImage{};
  if (stored.mask && !Next(next, &maskImage))
    return false;
  if (stored.colour && !Next(next, &colourImage))
    return false;
  UniqueBitmap mask(stored.mask ? BitmapOfImage(maskImage, true, nullptr) : nullptr);
  HPALETTE rawPalette = nullptr;
  UniqueBitmap colour(stored.colour ? BitmapOfImage(colourImage, false, &rawPalette) : nullptr);
  UniquePaletteHandle palette(rawPalette);  // made on the way, not kept
  // An icon cannot be made without a mask, so a missing one ends here even when the flags
  // announced none. Colour is required only if it was announced.
  if (!mask || (stored.colour && !colour))
    return true;
  ICONINFO info{};
  info.fIcon = stored.icon ? TRUE : FALSE;
  info.xHotspot = static_cast<DWORD>(stored.hotspotX);
  info.yHotspot = static_cast<DWORD>(stored.hotspotY);
  info.hbmMask = mask.get();
  info.hbmColor = colour.get();
  // CreateIconIndirect copies the bitmaps, so the holders still delete theirs on return.
  HICON icon = CreateIconIndirect(&info);
  if (!icon)
    return true;
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_ICON;
  desc.icon.hicon = icon;
  if (!MakePicture(&desc, out))
    DestroyIcon(icon);
  return true;
}

// Unlike a plain metafile, no extents follow: an enhanced metafile carries its frame size in its
// own header.
bool ReadEnhMetafile(const std::function<RecordView()>& next, VARIANT* out) {
  RecordView bits;
  if (!Next(next, &bits))
    return false;
  if (bits.length == 0)
    return true;
  HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bits.length), static_cast<const BYTE*>(bits.data));
  if (!metafile)
    return true;
  PICTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.picType = PICTYPE_ENHMETAFILE;
  desc.emf.hemf = metafile;
  if (!MakePicture(&desc, out))
    DeleteEnhMetaFile(metafile);
  return true;
}

}  // namespace

bool AppendPictureRecords(IPicture* picture, std::vector<SavedRecord>* out) {
  // Preset so that a failed get_Type that writes nothing counts as no picture.
  SHORT type = PICTYPE_UNINITIALIZED;
  picture->get_Type(&type);
  out->push_back(BytesOf(&type, sizeof type));
  switch (type) {
    case PICTYPE_UNINITIALIZED:
    case PICTYPE_NONE:
      return true;
    case PICTYPE_BITMAP: {
      OLE_HANDLE palette = 0;
      picture->get_hPal(&palette);
      // Exactly one record follows the type, empty if the bitmap could not be converted, as
      // ReadBitmap expects.
      out->push_back(BitmapImage(PictureHandle<HBITMAP>(picture),
                                 reinterpret_cast<HPALETTE>(static_cast<UINT_PTR>(palette))));
      return true;
    }
    case PICTYPE_METAFILE: {
      HMETAFILE metafile = PictureHandle<HMETAFILE>(picture);
      // The first call asks for the size, the second fills the buffer. If either fails, a single
      // empty record is written without extents, matching the early return in ReadMetafile.
      const UINT size = metafile ? GetMetaFileBitsEx(metafile, 0, nullptr) : 0;
      SavedRecord bits(size);
      if (size == 0 || GetMetaFileBitsEx(metafile, size, bits.data()) != size) {
        out->emplace_back();
        return true;
      }
      OLE_XSIZE_HIMETRIC width = 0;
      OLE_YSIZE_HIMETRIC height = 0;
      picture->get_Width(&width);
      picture->get_Height(&height);
      out->push_back(std::move(bits));
      out->push_back(BytesOf(&width, 4));
      out->push_back(BytesOf(&height, 4));
      return true;
    }
    case PICTYPE_ICON:
      AppendIcon(PictureHandle<HICON>(picture), out);
      return true;
    case PICTYPE_ENHMETAFILE: {
      HENHMETAFILE metafile = PictureHandle<HENHMETAFILE>(picture);
      const UINT size = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
      SavedRecord bits(size);
      // Cleared rather than skipped, because the reader expects one record after this type.
      if (size == 0 || GetEnhMetaFileBits(metafile, size, bits.data()) != size)
        bits.clear();
      out->push_back(std::move(bits));
      return true;
    }
    default:
      // The type record is already in the output at this point; ReadPictureRecords accepts such a
      // lone type and leaves the value empty.
      return false;
  }
}

bool ReadPictureRecords(const std::function<RecordView()>& next, VARIANT* out) {
  RecordView typeRecord;
  if (!Next(next, &typeRecord))
    return false;
  if (typeRecord.length != sizeof(SHORT))
    return false;
  SHORT type = PICTYPE_UNINITIALIZED;
  std::memcpy(&type, typeRecord.data, sizeof type);
  switch (type) {
    case PICTYPE_UNINITIALIZED:
    case PICTYPE_NONE: {
      PICTDESC desc{};
      desc.cbSizeofstruct = sizeof desc;
      desc.picType = PICTYPE_NONE;
      // Yields a real picture object of type none rather than an empty value; if that fails, the
      // output stays as it was.
      MakePicture(&desc, out);
      return true;
    }
    case PICTYPE_BITMAP:
      return ReadBitmap(next, out);
    case PICTYPE_METAFILE:
      return ReadMetafile(next, out);
    case PICTYPE_ICON:
      return ReadIcon(next, out);
    case PICTYPE_ENHMETAFILE:
      return ReadEnhMetafile(next, out);
    default:
      return true;  // nothing follows an unknown type; the value stays empty
  }
}

}  // namespace tolq::ax
