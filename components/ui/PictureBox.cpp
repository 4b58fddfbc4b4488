/*
 * Shows a picture in a subclassed child window and stores it with the element; derived classes add
 * loading by input, mouse pulses, placing, redrawing and a row of tiles showing two pictures. A
 * picture is kept as file bytes, which DisplayBitmap decodes to a cached bitmap when painting or
 * previewing needs one. PictureWindowProc receives the window's messages, paints through
 * PaintClient and drops the cached bitmaps after painting. The property page loads into the live
 * picture, so undoing that depends on the backup methods. When storing, each class puts its own
 * record before those of its base, and reading follows the same order.
 */
#include "PictureBox.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/Bitmap.h"
#include "base/BmpImage.h"
#include "framework/Module.h"
#include "Pictures.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"
#include "UiRes.h"
#include "framework/WindowMap.h"

namespace tolq::ui {
namespace {

// PackData writes this version; UnpackData also accepts the three lower ones below, each of which
// stands for fewer records.
constexpr char kBitmapVersion[] = "Version 01.0003";
constexpr char kVersion0[] = "Version 01.0000";
constexpr char kVersion1[] = "Version 01.0001";
constexpr char kVersion2[] = "Version 01.0002";
constexpr char kSubclassVersion[] = "Version 01.0000";
constexpr RECT kPictureStartRect{0, 0, 40, 40};
constexpr int kPlaceholderSize = 27;
// Object flag of an element whose size follows its content.
constexpr int kSizedByContent = 16;
// The decode size of a JPEG picture when there is no window.
constexpr int kNoWindowDecodeSize = 10;

const PropertyDefault kPictureProperties[] = {
    {"Visible", kTypeBool, "1", kSettable, kPropVisible},
    {"ClientEdge", kTypeBool, "1", kSettable, kPropClientEdge},
    {"StaticEdge", kTypeBool, "0", kSettable, kPropStaticEdge},
    {"Modalframe", kTypeBool, "0", kSettable, kPropModalFrame},
    {"Transparent", kTypeBool, "0", kSettable, kPropTransparent},
    {"PictureSize", kTypeBool, "1", kSettable, kPropPictureSize},
    {"PickBorder", kTypeBool, "0", kSettable, kPropPickBorder},
    {"Enabled", kTypeBool, "1", kSettable, kPropEnabled},
    {"SaveContent", kTypeBool, "1", kSettable, kPropSavePicture},
    {"DrawTransparent", kTypeInteger, "0", kSettable, kPropDrawTransparent},
};

constexpr StyleBit kExStyles[] = {
    {kPropClientEdge, GWL_EXSTYLE, WS_EX_CLIENTEDGE},
    {kPropStaticEdge, GWL_EXSTYLE, WS_EX_STATICEDGE},
    {kPropModalFrame, GWL_EXSTYLE, WS_EX_DLGMODALFRAME},
    {kPropTransparent, GWL_EXSTYLE, WS_EX_TRANSPARENT},
};

constexpr PageCheck kPictureChecks[] = {
    {IDC_PIC_VISIBLE, kPropVisible},          {IDC_PIC_PICTURESIZE, kPropPictureSize},
    {IDC_PIC_PICKBORDER, kPropPickBorder},    {IDC_PIC_CLIENTEDGE, kPropClientEdge},
    {IDC_PIC_STATICEDGE, kPropStaticEdge},    {IDC_PIC_MODALFRAME, kPropModalFrame},
    {IDC_PIC_TRANSPARENT, kPropTransparent},  {IDC_PIC_ENABLED, kPropEnabled},
    {IDC_PIC_SAVECONTENT, kPropSavePicture},
};

const OBJ_PROC kBitmap2Inputs[] = {ToObjProc(&CBitmap2::IN_LoadPicture)};
const OBJ_PROC kBitmap3Inputs[] = {ToObjProc(&CBitmap3::IN_PlaceWindow)};
const OBJ_PROC kBitmap4Inputs[] = {ToObjProc(&CBitmap4::IN_Redraw)};
const OBJ_PROC kTileRowInputs[] = {ToObjProc(&CBitmapReihe::IN_LoadSecondPicture),
                                   ToObjProc(&CBitmapReihe::IN_SetTileCount),
                                   ToObjProc(&CBitmapReihe::IN_SetTileMask)};

int Width(const RECT& rect) { return rect.right - rect.left; }
int Height(const RECT& rect) { return rect.bottom - rect.top; }

// A bottom-up 32-bit DIB section and its bits.
struct DibSection {
  // The bitmap owns the memory behind bits, so that pointer is valid as long as the bitmap. When
  // CreateDIBSection fails the bitmap is null, which DrawTransparent checks before use.
  BITMAPINFOHEADER header{};
  void* bits = nullptr;
  tolq::UniqueBitmap bitmap;

  DibSection(HDC dc, int width, int height) {
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    // The bare header can pass as a BITMAPINFO, since 32-bit BI_RGB needs no colour table.
    bitmap.reset(CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS, &bits, nullptr, 0));
  }
};

// The text of a String input, bounded by its length word; empty for a null text.
std::string InputText(int length, const char* text) {
  const int usable = UsableLength(text, length);
  return usable < 0 ? std::string() : std::string(text, static_cast<std::size_t>(usable));
}

bool HasExtension(const char* path, const char* extension) {
  const char* dot = std::strrchr(path, '.');
  return dot && lstrcmpiA(dot, extension) == 0;
}

// A bitmap from a BMP file image; its size in width and height.
HBITMAP BitmapOfImage(const std::vector<BYTE>& image, int* width, int* height) {
  if (image.empty())
    return nullptr;
  tolq::WindowDc screen(nullptr);
  return tolq::BmpImageToBitmap(screen.get(), image.data(), image.size(), width, height, nullptr);
}

// A JPEG file decoded at the given size through the filter library.
HBITMAP BitmapOfJpeg(const std::vector<BYTE>& jpeg, int decodeWidth, int decodeHeight, int* width, int* height) {
  void* image = nullptr;
  int size = 0;
  HGLOBAL memory = ReadMemoryJpegAsDib(jpeg.data(), static_cast<int>(jpeg.size()), &image, &size, decodeWidth,
                                       decodeHeight);
  return BitmapOfImage(TakeFilterImage(memory, image, size), width, height);
}

void ClientSize(HWND window, int* width, int* height) {
  RECT client{};
  // No window or an empty client area would ask the JPEG decoder for a size of 0; both get 10 by
  // 10 instead.
  if (window && GetClientRect(window, &client) && Width(client) > 0 && Height(client) > 0) {
    *width = Width(client);
    *height = Height(client);
  } else {
    *width = *height = kNoWindowDecodeSize;
  }
}

// Stretches the picture into the target rectangle of dc.
void StretchInto(HDC dc, const RECT& target, const PictureToDraw& picture) {
  // The stretch mode is that of dc, so callers open a StretchScope on it first. Destruction runs
  // in reverse order: the bitmap is deselected before the memory DC goes.
  tolq::UniqueMemoryDc source(CreateCompatibleDC(dc));
  tolq::SelectedObject in(source.get(), picture.bitmap);
  StretchBlt(dc, target.left, target.top, Width(target), Height(target), source.get(), 0, 0, picture.width,
             picture.height, SRCCOPY);
}

// COLORONCOLOR and brush origin 0, 0 on a device context, put back when done.
class StretchScope {
 public:
  // SetStretchBltMode returns the former mode, or 0 on failure; in that case the destructor leaves
  // the mode alone.
  explicit StretchScope(HDC dc) : dc_(dc), mode_(SetStretchBltMode(dc, COLORONCOLOR)) {
    SetBrushOrgEx(dc, 0, 0, &origin_);
  }
  ~StretchScope() {
    SetBrushOrgEx(dc_, origin_.x, origin_.y, nullptr);
    if (mode_)
      SetStretchBltMode(dc_, mode_);
  }
  StretchScope(const StretchScope&) = delete;
  StretchScope& operator=(const StretchScope&) = delete;

 private:
  HDC dc_;
  int mode_;
  POINT origin_{};
};

}  // namespace

// ---- Painting -------------------------------------------------------------------------
RECT ProportionalRect(const RECT& client, int pictureWidth, int pictureHeight) {
  const int clientWidth = Width(client), clientHeight = Height(client);
  // An empty picture or client gives an empty rectangle, which also keeps zero divisors out of the
  // lines below.
  if (pictureWidth <= 0 || pictureHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
    return {client.left, client.top, client.left, client.top};
  // The smaller ratio makes the whole picture fit. A 40 x 40 picture in a 100 x 50 client:
  // min(2.5, 1.25) = 1.25 gives 50 x 50, placed from 25, 0 to 75, 50.
  const double scale = std::min(static_cast<double>(clientWidth) / pictureWidth,
                                static_cast<double>(clientHeight) / pictureHeight);
  const int width = static_cast<int>(pictureWidth * scale), height = static_cast<int>(pictureHeight * scale);
  const int left = client.left + (clientWidth - width) / 2, top = client.top + (clientHeight - height) / 2;
  return {left, top, left + width, top + height};
}

int ClampTileCount(int count) { return std::clamp(count, 1, kMaxTiles); }

RECT TileRect(const RECT& client, int index, int count) {
  count = ClampTileCount(count);
  const int width = Width(client);
  // The right edge of a tile uses the same formula as the left edge of the next, so rounding
  // leaves no gap or overlap: a width of 100 in three tiles has edges at 0, 33, 66 and 100.
  return {client.left + index * width / count, client.top, client.left + (index + 1) * width / count, client.bottom};
}

// Works off screen in three DIB sections of the target's size: the stretched picture, a mask made
// from it, and a copy of what dc holds now. The picture is merged into that copy, which goes back
// in one blit, so transparent pixels keep the former contents of dc. If a section or the mask
// fails, dc stays unchanged.
void DrawTransparent(HDC dc, const RECT& target, const PictureToDraw& picture, int transparent) {
  const int width = Width(target), height = Height(target);
  if (!picture.Drawable() || width <= 0 || height <= 0)
    return;
  DibSection stretched(dc, width, height), mask(dc, width, height), shown(dc, width, height);
  if (!stretched.bitmap || !mask.bitmap || !shown.bitmap)
    return;
  tolq::UniqueMemoryDc pictureDc(CreateCompatibleDC(dc)), maskDc(CreateCompatibleDC(dc)),
      shownDc(CreateCompatibleDC(dc));
  // Declared after the DCs and the bitmaps, so these selections end first; a bitmap still selected
  // into a DC can't be deleted.
  tolq::SelectedObject withPicture(pictureDc.get(), stretched.bitmap.get());
  tolq::SelectedObject withMask(maskDc.get(), mask.bitmap.get());
  tolq::SelectedObject withShown(shownDc.get(), shown.bitmap.get());
  {
    StretchScope stretch(pictureDc.get());
    StretchInto(pictureDc.get(), {0, 0, width, height}, picture);
  }
  BitBlt(shownDc.get(), 0, 0, width, height, dc, target.left, target.top, SRCCOPY);
  // CreateDibMask gets the DIB memory itself, while GDI may still hold drawing calls in its batch;
  // the flush completes them first.
  GdiFlush();
  const bool white = transparent == kTransparentWhite;
  if (!CreateDibMask(stretched.bits, mask.bits, &stretched.header, white ? 0 : 1))
    return;
  if (white) {
    // Relies on a mask that is white on the opaque pixels: OR turns those white and AND then puts
    // the picture there. A white picture pixel over background 0x20 gives (0x20 | 0x00) & 0xFF =
    // 0x20, the background.
    BitBlt(shownDc.get(), 0, 0, width, height, maskDc.get(), 0, 0, SRCPAINT);
    BitBlt(shownDc.get(), 0, 0, width, height, pictureDc.get(), 0, 0, SRCAND);
  } else {
    // The reverse for black: the mask has to be black on the opaque pixels, AND clears them and OR
    // fills in the picture, while a black picture pixel adds nothing to the background.
    BitBlt(shownDc.get(), 0, 0, width, height, maskDc.get(), 0, 0, SRCAND);
    BitBlt(shownDc.get(), 0, 0, width, height, pictureDc.get(), 0, 0, SRCPAINT);
  }
  BitBlt(dc, target.left, target.top, width, height, shownDc.get(), 0, 0, SRCCOPY);
}

// Without a drawable picture the client is filled with background. Otherwise the see-through cases
// fill nothing, since the present contents of dc must show; an opaque proportional picture needs
// the fill for its margins, and one stretched over the whole client covers everything itself. A
// transparent value other than white or black means opaque.
void PaintPicture(HDC dc, const RECT& client, const PictureToDraw& picture, bool proportional, int transparent,
                  HBRUSH background) {
  StretchScope stretch(dc);
  if (!picture.Drawable()) {
    FillRect(dc, &client, background);
    return;
  }
  const bool seeThrough = transparent == kTransparentWhite || transparent == kTransparentBlack;
  if (proportional) {
    const RECT place = ProportionalRect(client, picture.width, picture.height);
    if (seeThrough) {
      DrawTransparent(dc, place, picture, transparent);
    } else {
      FillRect(dc, &client, background);
      StretchInto(dc, place, picture);
    }
  } else if (seeThrough) {
    DrawTransparent(dc, client, picture, transparent);
  } else {
    StretchInto(dc, client, picture);
  }
}

// Bit n of mask chooses the picture of tile n, set for b and clear for a: mask 5 with four tiles
// shows b, a, b, a. A tile whose picture isn't drawable is filled with background rather than
// showing the other one.
void PaintTileRow(HDC dc, const RECT& client, const PictureToDraw& a, const PictureToDraw& b, int count,
                  std::uint32_t mask, HBRUSH background) {
  StretchScope stretch(dc);
  count = ClampTileCount(count);
  for (int tile = 0; tile < count; ++tile) {
    const RECT place = TileRect(client, tile, count);
    const PictureToDraw& shown = (mask >> tile) & 1u ? b : a;
    if (shown.Drawable())
      StretchInto(dc, place, shown);
    else
      FillRect(dc, &place, background);
  }
}

// ---- Picture data ---------------------------------------------------------------------
void PictureData::Clear() {
  cached.reset();
  data.clear();
  size = 0;
}

// The cached bitmap isn't copied; the copy holds the bytes and is decoded again when DisplayBitmap
// needs it.
PictureData PictureData::Copy() const {
  PictureData copy;
  copy.size = size;
  copy.width = width;
  copy.height = height;
  copy.data = data;
  copy.kind = kind;
  return copy;
}

// ---- CBitmap --------------------------------------------------------------------------
CBitmap::CBitmap() : pageDialog_(IDD_PICTURE) {
  UESet(nullptr, 0);
  SetTypeCaption(tolq::LoadText(IDS_TYPE_PICTURE).c_str());
  SetProperties(kPictureProperties, static_cast<int>(std::size(kPictureProperties)));
  SetInitialRect(kPictureStartRect);
}

// PictureWindowProc looks up the element for its window, so the hook is taken off before the
// object goes.
CBitmap::~CBitmap() { RemovePictureProc(); }

// Returns whether the file's content was taken, not whether it could be decoded: a readable file
// that gives no bitmap still replaces the bytes, with the former width and height kept. If it
// can't be read the picture stays as it was. A .tif that decodes is kept as the converted BMP
// image; otherwise it goes on like other files.
bool CBitmap::LoadPictureFile(const char* path, bool second) {
  if (!path || !*path)
    return false;
  PictureData& picture = MutablePicture(second);
  if (HasExtension(path, ".tif")) {
    void* image = nullptr;
    int size = 0;
    HGLOBAL memory = ReadTiffAsDib(path, &image, &size);
    std::vector<BYTE> dib = TakeFilterImage(memory, image, size);
    int width = 0, height = 0;
    tolq::UniqueBitmap bitmap(BitmapOfImage(dib, &width, &height));
    if (bitmap) {
      picture.data = std::move(dib);
      picture.size = static_cast<std::int32_t>(picture.data.size());
      picture.kind = kPictureBmpImage;
      picture.cached = std::move(bitmap);
      picture.width = static_cast<std::int16_t>(width);
      picture.height = static_cast<std::int16_t>(height);
      return true;
    }
  }
  std::vector<BYTE> content;
  if (!ReadWholeFile(path, &content))
    return false;
  picture.data = std::move(content);
  picture.size = static_cast<std::int32_t>(picture.data.size());
  picture.cached.reset();
  int width = 0, height = 0;
  if (HasExtension(path, ".jpg")) {
    picture.kind = kPictureJpegFile;
    int decodeWidth = 0, decodeHeight = 0;
    // JPEG files are decoded for the size of the window; WM_SIZE drops the bitmap so that the next
    // paint decodes for the new size.
    ClientSize(Control(), &decodeWidth, &decodeHeight);
    picture.cached.reset(BitmapOfJpeg(picture.data, decodeWidth, decodeHeight, &width, &height));
  } else {
    picture.kind = kPictureBmpImage;
    picture.cached.reset(BitmapOfImage(picture.data, &width, &height));
  }
  if (picture.cached) {
    picture.width = static_cast<std::int16_t>(width);
    picture.height = static_cast<std::int16_t>(height);
  }
  return true;
}

// Gives the cached bitmap, decoding the bytes first if there is none; width and height matter for
// JPEG files alone. The bitmap stays owned by the picture or by placeholder_, so the result is
// void once the cache is dropped. A failed decode isn't remembered and is tried again at the next
// call. In run mode 2 a missing picture gives an undrawable result.
PictureToDraw CBitmap::DisplayBitmap(PictureData& picture, int width, int height) {
  if (!picture.cached && !picture.data.empty()) {
    int decodedWidth = 0, decodedHeight = 0;
    picture.cached.reset(picture.kind == kPictureJpegFile
                             ? BitmapOfJpeg(picture.data, width, height, &decodedWidth, &decodedHeight)
                             : BitmapOfImage(picture.data, &decodedWidth, &decodedHeight));
  }
  BITMAP format{};
  if (picture.cached && GetObjectA(picture.cached.get(), sizeof format, &format))
    return {picture.cached.get(), format.bmWidth, format.bmHeight};
  if (GetRunMode() == 2)
    return {nullptr, 0, 0};
  // While editing, a picture box without a readable picture shows the placeholder.
  if (!placeholder_)
    placeholder_.reset(LoadBitmapA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDB_PICTURE_PLACEHOLDER)));
  return {placeholder_.get(), kPlaceholderSize, kPlaceholderSize};
}

void CBitmap::DropCachedBitmaps() {
  pictureA_.cached.reset();
  pictureB_.cached.reset();
}

// The parent is asked for its dialog brush, so the area around the picture can match it. Callers
// paint with the brush and don't own it.
HBRUSH CBitmap::ParentBackground(HDC dc, HWND window) const {
  HWND parent = GetParent(window);
  auto brush = parent ? reinterpret_cast<HBRUSH>(SendMessageA(parent, WM_CTLCOLORDLG, reinterpret_cast<WPARAM>(dc),
                                                              reinterpret_cast<LPARAM>(parent)))
                      : nullptr;
  return brush ? brush : GetSysColorBrush(COLOR_BTNFACE);
}

void CBitmap::PaintClient(HDC dc, HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const PictureToDraw picture = DisplayBitmap(pictureA_, Width(client), Height(client));
  PaintPicture(dc, client, picture, proportional_ != 0, GetIntProperty(kPropDrawTransparent),
               ParentBackground(dc, window));
}

// A message ends at the kept procedure or at DefWindowProcA unless a case returns by itself. The
// element is looked up anew for each message and may be null, in which case painting is left to
// the kept procedure.
LRESULT CALLBACK CBitmap::PictureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto kept = reinterpret_cast<WNDPROC>(GetPropA(window, kPictureProcProperty));
  if (kept == &CBitmap::PictureWindowProc)
    kept = nullptr;  // never call ourselves
  auto* self = dynamic_cast<CBitmap*>(HwndMapLookup(window));
  switch (message) {
    case WM_SIZE:
      if (self && wParam == SIZE_RESTORED)
        self->pictureA_.cached.reset();
      break;
    case WM_ERASEBKGND:
      // The painting code fills the client or blends with what is there, so no background is
      // erased here.
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
      // Pulses are sent for a CBitmap2 or a descendant in run mode 2 alone; the message itself
      // still goes on to the kept procedure.
      if (auto* clickable = dynamic_cast<CBitmap2*>(self); clickable && clickable->GetRunMode() == 2) {
        clickable->SetPostMode();
        clickable->SendPulse(message == WM_LBUTTONDOWN ? CBitmap2::kOutputButtonDown : CBitmap2::kOutputButtonUp);
      }
      break;
    case WM_PAINT:
      if (self) {
        {
          tolq::PaintDc paint(window);
          self->PaintClient(paint.get(), window);
        }
        self->DropCachedBitmaps();
        return 0;
      }
      break;
    case WM_PRINTCLIENT:
      if (self && wParam) {
        self->PaintClient(reinterpret_cast<HDC>(wParam), window);
        return 0;
      }
      break;
    case WM_NCDESTROY:
      // The last message of the window: the hook and its property go, while the local variable
      // kept still serves the call below.
      if (kept)
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
      RemovePropA(window, kPictureProcProperty);
      break;
    default:
      break;
  }
  return kept ? CallWindowProcA(kept, window, message, wParam, lParam)
              : DefWindowProcA(window, message, wParam, lParam);
}

void CBitmap::InstallPictureProc() {
  HWND window = Control();
  if (!window)
    return;
  const auto current = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC));
  // Hooking twice would store this procedure as its own predecessor.
  if (current == &CBitmap::PictureWindowProc)
    return;
  // The property is set first, so that the hook finds its predecessor from its first message on.
  SetPropA(window, kPictureProcProperty, reinterpret_cast<HANDLE>(current));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CBitmap::PictureWindowProc));
}

void CBitmap::RemovePictureProc() {
  HWND window = Control();
  // If another procedure has been put on top, nothing is changed; writing the kept one back would
  // cut that other one out as well.
  if (!window || reinterpret_cast<WNDPROC>(GetWindowLongPtrA(window, GWLP_WNDPROC)) != &CBitmap::PictureWindowProc)
    return;
  if (auto kept = GetPropA(window, kPictureProcProperty))
    SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
  RemovePropA(window, kPictureProcProperty);
}

void CBitmap::OnCreateWindow() {
  CreateControl(kPictureBoxWindowClass, kPictureBoxClass, "", WS_CLIPSIBLINGS | WS_TABSTOP, WS_EX_CLIENTEDGE);
}

void CBitmap::SetPickArea() {
  if (GetBoolProperty(kPropPickBorder)) {
    SetEdgePickArea();
    return;
  }
  RecreatePickSegment(SHELL_VIEW);
  UpdateSegmentTransform(SHELL_VIEW);
  const RECT rect = InitialRect();
  SetPickRect(SHELL_VIEW, 1, FM_OUTLINE, &rect);
}

void CBitmap::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_VIEWCHANGED && msg->intParam == SHELL_VIEW && GetGraphicsHost())
    SetPickArea();
  CUIComponent::OnGUIMessage(msg);
}

void CBitmap::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  if (ApplyStyleBit(kExStyles, id, on))
    return;
  switch (id) {
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropEnabled:
      if (control)
        EnableWindow(control, on);
      break;
    case kPropPickBorder:
      if (GetGraphicsHost())
        SetPickArea();
      break;
    case kPropPictureSize: {
      if (!control)
        break;
      // The parent has to repaint the area given up when the box shrinks, so the old window
      // rectangle, in parent coordinates and widened by 2 on each side, is invalidated before the
      // size changes.
      if (HWND parent = GetParent(control)) {
        RECT old{};
        GetWindowRect(control, &old);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&old), 2);
        InflateRect(&old, 2, 2);
        InvalidateRect(parent, &old, FALSE);
      }
      if (on) {
        // The top left corner stays and the size becomes the picture's: a corner at 10, 20 with a
        // 100 x 80 picture gives 10, 20, 110, 100.
        RECT rect = InitialRect();
        rect.right = rect.left + pictureA_.width;
        rect.bottom = rect.top + pictureA_.height;
        SetInitialRect(rect);
        SetObjectFlags(kSizedByContent, 1);
        GUIMESSAGE reset{GUIMSG_RESETSCALE, nullptr, SHELL_VIEW, nullptr};
        SendGUIMessage(&reset);
      } else {
        SetObjectFlags(kSizedByContent, 0);
      }
      const RECT rect = InitialRect();
      SetMarkRect(SHELL_VIEW, &rect);
      // Adopted again under the framework's procedure, then the picture procedure on top.
      RemovePictureProc();
      SetObjectWindow(control, &rect, SHELL_VIEW);
      InstallPictureProc();
      GUIMESSAGE place{GUIMSG_VIEWCHANGED, nullptr, SHELL_VIEW, nullptr};
      OnGUIMessage(&place);
      InvalidateView(SHELL_VIEW, nullptr, 1);
      break;
    }
    default:
      break;  // "SaveContent" and "DrawTransparent" are used when storing and painting
  }
}

// Nothing happens without a visible window. With now set the window is painted before this
// returns, otherwise when its WM_PAINT comes up in the message loop.
void CBitmap::RepaintWindow(bool erase, bool now) {
  HWND control = Control();
  if (!control || !IsWindowVisible(control))
    return;
  InvalidateRect(control, nullptr, erase ? TRUE : FALSE);
  if (now)
    UpdateWindow(control);
}

// ---- State ----------------------------------------------------------------------------
void CBitmap::WritePicture(const PictureData& picture, bool save) {
  // Without saving, the size is written as 0 and the data record is left out; width and height are
  // stored either way. ReadPicture relies on this to know whether a data record follows.
  const std::int32_t size = save ? static_cast<std::int32_t>(picture.data.size()) : 0;
  WriteData(&size, sizeof size);
  WriteData(&picture.width, sizeof picture.width);
  WriteData(&picture.height, sizeof picture.height);
  if (size > 0)
    WriteData(picture.data.data(), size);
}

// The order of the records is the format, and UnpackData has to follow it: version, picture A,
// rectangle, A's kind, the proportional flag, picture B, B's kind, then the base class.
HRESULT CBitmap::PackData() {
  const bool save = GetBoolProperty(kPropSavePicture);
  WriteVersion(kBitmapVersion);
  WritePicture(pictureA_, save);
  const RECT rect = InitialRect();
  WriteData(&rect, sizeof rect);
  WriteData(&pictureA_.kind, sizeof pictureA_.kind);
  WriteData(&proportional_, sizeof proportional_);
  WritePicture(pictureB_, save);
  WriteData(&pictureB_.kind, sizeof pictureB_.kind);
  return CUIComponent::PackData();
}

bool CBitmap::ReadPicture(PictureData* picture) {
  const void* data = nullptr;
  int length = 0;
  std::int32_t size = 0;
  std::int16_t width = 40, height = 40;
  GetDataPtr(&data, &length);
  tolq::RecordReader(data, length).Read(&size);
  GetDataPtr(&data, &length);
  tolq::RecordReader(data, length).Read(&width);
  GetDataPtr(&data, &length);
  tolq::RecordReader(data, length).Read(&height);
  // Cleared before the data record is looked at, so a size of 0 or a damaged record leaves an
  // empty picture that still has its width and height.
  picture->Clear();
  picture->width = width;
  picture->height = height;
  if (size <= 0)
    return true;
  GetDataPtr(&data, &length);
  if (!data || length != size)
    return false;  // damaged: the picture stays empty
  const auto* bytes = static_cast<const BYTE*>(data);
  picture->data.assign(bytes, bytes + length);
  picture->size = size;
  return true;
}

HRESULT CBitmap::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // The index of the version found decides how many records follow: 0 has picture A alone, 1 adds
  // the rectangle, 2 A's kind and the proportional flag, 3 picture B with its kind. "Version
  // 01.0002" therefore gives 2 and leaves picture B cleared.
  int level = -1;
  const char* const versions[] = {kVersion0, kVersion1, kVersion2, kBitmapVersion};
  for (int i = 0; i < static_cast<int>(std::size(versions)); ++i)
    if (tolq::RecordReader(data, length).HasVersion(versions[i]))
      level = i;
  auto readWord = [this](auto* value) {
    const void* record = nullptr;
    int recordLength = 0;
    GetDataPtr(&record, &recordLength);
    return tolq::RecordReader(record, recordLength).Read(value);
  };
  auto validKind = [](std::int32_t kind) { return kind == kPictureJpegFile ? kPictureJpegFile : kPictureBmpImage; };
  if (level >= 0) {
    pictureB_.Clear();
    ReadPicture(&pictureA_);
    pictureA_.kind = kPictureBmpImage;
    RECT rect{};
    if (level >= 1 && readWord(&rect))
      SetInitialRect(rect);
    if (level >= 2) {
      std::int32_t kind = 0;
      readWord(&kind);
      pictureA_.kind = validKind(kind);
      std::int32_t proportional = 0;
      readWord(&proportional);
      proportional_ = proportional != 0;
    }
    if (level >= 3) {
      ReadPicture(&pictureB_);
      std::int32_t kind = 0;
      readWord(&kind);
      pictureB_.kind = validKind(kind);
    }
  }
  DropCachedBitmaps();
  return CUIComponent::UnpackData();
}

// ---- Property page --------------------------------------------------------------------
void CBitmap::AddPropertyPages(PROPSHEETPAGE** pages, int* count) {
  pageTitle_ = tolq::LoadText(IDS_PAGE_PROPERTIES);
  AddPage(pages, count, pageDialog_, pageTitle_.c_str());
}

void CBitmap::InitPropertyPage(HWND page) {
  PropertiesToPageChecks(page, kPictureChecks);
  PropertyToPageComboList(page, IDC_PIC_TRANSPARENTCOLOR, kPropDrawTransparent, IDS_PIC_TRANSPARENT_COLORS);
  CheckDlgButton(page, IDC_PIC_PROPORTIONAL, proportional_ ? BST_CHECKED : BST_UNCHECKED);
  ShowPreview(page);
}

void CBitmap::ShowPreview(HWND page) {
  HWND button = GetDlgItem(page, IDC_PIC_PREVIEW);
  if (!button || pictureA_.data.empty())
    return;
  int decodeWidth = 0, decodeHeight = 0;
  ClientSize(GetHwnd(SHELL_VIEW), &decodeWidth, &decodeHeight);
  const PictureToDraw picture = DisplayBitmap(pictureA_, decodeWidth, decodeHeight);
  RECT client{};
  GetClientRect(button, &client);
  if (!picture.Drawable() || Width(client) <= 0 || Height(client) <= 0)
    return;
  // The larger ratio makes the whole picture fit: 200 x 100 in a 50 x 50 button gives max(4, 2) =
  // 4 and a preview of 50 x 25. A very flat picture keeps at least 1 pixel.
  const double scale = std::max(static_cast<double>(picture.width) / Width(client),
                                static_cast<double>(picture.height) / Height(client));
  const int width = std::max(1, static_cast<int>(picture.width / scale));
  const int height = std::max(1, static_cast<int>(picture.height / scale));
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap preview(StretchBitmap(screen.get(), picture.bitmap, width, height, picture.width, picture.height));
  // The button doesn't own the bitmap, so it must have the new one before the assignment below
  // deletes the old.
  SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(preview.get()));
  preview_ = std::move(preview);  // the image it replaced goes
}

int CBitmap::OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  // The image is taken off the button first, so the button never refers to a deleted bitmap.
  if (msg == WM_DESTROY) {
    SendDlgItemMessageA(page, IDC_PIC_PREVIEW, BM_SETIMAGE, IMAGE_BITMAP, 0);
    preview_.reset();
    return 0;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return 0;
  if (LOWORD(wParam) == IDC_PIC_LOAD) {
    char path[MAX_PATH] = {};
    // A chosen file goes into the live picture at once, without waiting for ApplyPropertyPage;
    // RestorePropertyBackup is what undoes it.
    if (ChoosePictureFile(path, sizeof path) && LoadPictureFile(path, false))
      ShowPreview(page);
  }
  return 0;
}

int CBitmap::ApplyPropertyPage(HWND page) {
  SetChanged();
  proportional_ = IsDlgButtonChecked(page, IDC_PIC_PROPORTIONAL) == BST_CHECKED ? 1 : 0;
  PageChecksToProperties(page, kPictureChecks);
  PageComboToProperty(page, IDC_PIC_TRANSPARENTCOLOR, kPropDrawTransparent);
  RepaintWindow(true, false);
  return TRUE;
}

void CBitmap::SavePropertyBackup() {
  backupA_ = pictureA_.Copy();
  backupB_ = pictureB_.Copy();
  backupProportional_ = proportional_;
  CUIComponent::SavePropertyBackup();
}

void CBitmap::RestorePropertyBackup() {
  // The backups are moved back, so one backup serves for one restore. They hold no cached bitmaps;
  // the next paint decodes the bytes again.
  pictureA_ = std::move(backupA_);
  pictureB_ = std::move(backupB_);
  proportional_ = backupProportional_;
  backupA_ = PictureData{};
  backupB_ = PictureData{};
  CUIComponent::RestorePropertyBackup();
  RepaintWindow(true, false);
}

void CBitmap::ReleasePropertyBackup() {
  backupA_ = PictureData{};
  backupB_ = PictureData{};
  CUIComponent::ReleasePropertyBackup();
}

// ---- CBitmap2 to CBitmap4 -------------------------------------------------------------
// The records of CBitmap2 to CBitmap4 hold their version only; each is passed over.
CBitmap2::CBitmap2() { UESet(kBitmap2Inputs, static_cast<int>(std::size(kBitmap2Inputs))); }

HRESULT CBitmap2::PackData() {
  // Each class of the chain writes its version in front of its base's records, so a CBitmap4
  // stores three such records before those of CBitmap. UnpackData skips one per class in the same
  // order.
  WriteVersion(kSubclassVersion);
  return CBitmap::PackData();
}

HRESULT CBitmap2::UnpackData() {
  SkipRecord();
  return CBitmap::UnpackData();
}

void CBitmap2::IN_LoadPicture(void* data) {
  if (const auto* text = static_cast<const StringDatum*>(data))
    LoadPicture(text->length, text->text);
}

void CBitmap2::LoadPicture(int length, const char* path) {
  // Cleared first, so a null, empty or unreadable path ends in an empty picture, unlike
  // LoadPictureFile alone, which would keep the old one. The repaint follows whether or not the
  // load worked.
  MutablePicture(false).Clear();
  const std::string name = InputText(length, path);
  LoadPictureFile(name.c_str(), false);
  RepaintWindow(true, false);
}

CBitmap3::CBitmap3() { UESet(kBitmap3Inputs, static_cast<int>(std::size(kBitmap3Inputs))); }

HRESULT CBitmap3::PackData() {
  WriteVersion(kSubclassVersion);
  return CBitmap2::PackData();
}

HRESULT CBitmap3::UnpackData() {
  SkipRecord();
  return CBitmap2::UnpackData();
}

void CBitmap3::IN_PlaceWindow(void* data) {
  if (const auto* place = static_cast<const WindowPlaceInput*>(data))
    PlaceWindow(place->x, place->y, place->width, place->height);
}

// The move takes effect at once in each mode, but the place is remembered in run mode 2 alone, for
// OnDraw and OnRunMode to apply again.
void CBitmap3::PlaceWindow(int x, int y, int width, int height) {
  if (HWND control = Control())
    MoveWindow(control, x, y, width, height, IsWindowVisible(control));
  if (GetRunMode() == 2)
    place_ = Place{true, x, y, width, height};
}

void CBitmap3::MoveToPlace() {
  if (HWND control = Control(); control && place_.remembered)
    MoveWindow(control, place_.x, place_.y, place_.width, place_.height, TRUE);
}

void CBitmap3::OnDraw(int view, HDC hdc, RECT* drawRect) {
  if (GetRunMode() == 2 && place_.remembered) {
    MoveToPlace();
    return;
  }
  CBitmap2::OnDraw(view, hdc, drawRect);
}

int CBitmap3::OnRunMode(int runMode) {
  const int answer = CBitmap2::OnRunMode(runMode);
  // Run mode 1 forgets the place; other modes move the window back to it, which does nothing when
  // none is remembered. The base class has handled the change by then.
  if (runMode == 1)
    place_ = Place{};
  else
    MoveToPlace();
  return answer;
}

CBitmap4::CBitmap4() { UESet(kBitmap4Inputs, static_cast<int>(std::size(kBitmap4Inputs))); }

HRESULT CBitmap4::PackData() {
  WriteVersion(kSubclassVersion);
  return CBitmap3::PackData();
}

HRESULT CBitmap4::UnpackData() {
  SkipRecord();
  return CBitmap3::UnpackData();
}

void CBitmap4::IN_Redraw(void*) { Redraw(); }

void CBitmap4::Redraw() { RepaintWindow(false, true); }

// ---- CBitmapReihe ---------------------------------------------------------------------
CBitmapReihe::CBitmapReihe() : row_{{}, 1, 1} {
  UESet(kTileRowInputs, static_cast<int>(std::size(kTileRowInputs)));
  const tolq::VersionText version(kSubclassVersion);
  // row_ is stored as one raw record, so its version text has to be in place from the start.
  std::memcpy(row_.version, version.text, sizeof row_.version);
  backupRow_ = row_;
  SetPageDialog(IDD_PICTURE_ROW);
  // These replace the defaults of 1 that CBitmap's constructor set: the pictures' bytes aren't
  // stored, and the element's size doesn't follow picture A.
  SetPropertyById(kPropSavePicture, 1, "0");
  SetPropertyById(kPropPictureSize, 1, "0");
}

HRESULT CBitmapReihe::PackData() {
  WriteData(&row_, sizeof row_);
  return CBitmap4::PackData();
}

HRESULT CBitmapReihe::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  TileRowRecord record{};
  tolq::RecordReader reader(data, length);
  // A record of another length or version is ignored, and the row keeps its present mask and
  // count. The count is clamped because it comes from stored data and later divides the width.
  if (length == static_cast<int>(sizeof record) && reader.HasVersion(kSubclassVersion) && reader.Read(&record)) {
    row_.mask = record.mask;
    row_.count = ClampTileCount(record.count);
  }
  return CBitmap4::UnpackData();
}

void CBitmapReihe::PaintClient(HDC dc, HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  const int count = ClampTileCount(row_.count);
  // Decode size of one tile: 100 wide with three tiles gives 33. At least 1, since a row with more
  // tiles than pixels would give 0.
  const int tileWidth = std::max(1, Width(client) / count), tileHeight = std::max(1, Height(client));
  const PictureToDraw a = DisplayBitmap(MutablePicture(false), tileWidth, tileHeight);
  const PictureToDraw b = DisplayBitmap(MutablePicture(true), tileWidth, tileHeight);
  PaintTileRow(dc, client, a, b, count, TileMask(), ParentBackground(dc, window));
}

void CBitmapReihe::IN_LoadSecondPicture(void* data) {
  if (const auto* text = static_cast<const StringDatum*>(data))
    LoadSecondPicture(text->length, text->text);
}

void CBitmapReihe::IN_SetTileCount(void* data) {
  if (data)
    SetTileCount(*static_cast<const int*>(data));
}

void CBitmapReihe::IN_SetTileMask(void* data) {
  if (data)
    SetTileMask(*static_cast<const int*>(data));
}

void CBitmapReihe::LoadSecondPicture(int length, const char* path) {
  MutablePicture(true).Clear();
  const std::string name = InputText(length, path);
  LoadPictureFile(name.c_str(), true);
  RepaintWindow(true, false);
}

// Clamped on entry, so 0 or a negative count becomes 1. The new count shows at the next paint; no
// repaint is asked for here.
void CBitmapReihe::SetTileCount(int count) { row_.count = ClampTileCount(count); }

void CBitmapReihe::SetTileMask(int mask) {
  row_.mask = mask;
  RepaintWindow(true, false);
}

void CBitmapReihe::SavePropertyBackup() {
  backupRow_ = row_;
  CBitmap4::SavePropertyBackup();
}

void CBitmapReihe::RestorePropertyBackup() {
  // Copied, not moved as the pictures are, so backupRow_ keeps its value after a restore.
  row_ = backupRow_;
  CBitmap4::RestorePropertyBackup();
}

}  // namespace tolq::ui
