// The picture components, each a step on the one before:
//   CBitmap (25)       a picture box showing a BMP, JPEG or TIFF picture stored with the
//                      diagram, stretched or at its own aspect ratio, with white or black as
//                      transparent colour; the window can take the picture's size;
//   CBitmap2 (40)      input 7 loads a picture file while running; outputs 3 and 4 report the
//                      left mouse button going down and up (through the window route);
//   CBitmap3 (41)      input 8 {x, y, width, height} moves the window while running;
//   CBitmap4 (43)      input 9 redraws at once;
//   CBitmapReihe (44)  a row of 1 to 32 tiles, tile i showing picture B when bit i of the mask
//                      is set and picture A otherwise; inputs 10 (picture B), 11 (count),
//                      12 (mask).
//
// Stored records, the most derived class first: CBitmapReihe {version, mask, count} (24),
// CBitmap4, CBitmap3, CBitmap2 a version each (16), then CBitmap:
//   "Version 01.0003" | size A (4; 0 without "SaveContent") | width A (2) | height A (2) |
//   [data A] | initial rectangle (16) | kind A (4) | proportional flag (4) | size B | width B |
//   height B | [data B] | kind B (4); then the component block.
// "Version 01.0000" has the picture A items only, "01.0001" adds the rectangle, "01.0002"
// kind A and the proportional flag. A data record whose length is not its size word leaves
// that picture empty.
//
// Painting goes through functions that take a device context, so that a picture can be
// drawn into a memory bitmap as well as into the window.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/Handles.h"
#include "UIComponent.h"

namespace tolq::ui {

inline constexpr int kPropPictureSize = 611;
inline constexpr int kPropPickBorder = 610;
inline constexpr int kPropSavePicture = 310;
inline constexpr int kPropDrawTransparent = 701;

// Values of "DrawTransparent".
enum TransparentColor : int { kTransparentNone = 0, kTransparentWhite = 1, kTransparentBlack = 2 };

// How a picture's data is kept.
enum PictureKind : std::int32_t { kPictureBmpImage = 0, kPictureJpegFile = 1 };

inline constexpr int kMaxTiles = 32;
// The window property that keeps the procedure under the picture procedure.
inline constexpr char kPictureProcProperty[] = "BITMAP_WNDPROC";

// A bitmap to draw and its size.
struct PictureToDraw {
  HBITMAP bitmap;
  int width;
  int height;
  bool Drawable() const { return bitmap && width > 0 && height > 0; }
};

// The rectangle a picture takes in the client at its own aspect ratio, centred; empty for a
// picture or client without extent.
RECT ProportionalRect(const RECT& client, int pictureWidth, int pictureHeight);
// Tile `index` of a row of `count` tiles across the client (x = i * W / n).
RECT TileRect(const RECT& client, int index, int count);
// The tile count as the row takes it: 1 to 32.
int ClampTileCount(int count);

// The picture stretched into `target`, the pixels of the transparent colour leaving what
// `dc` shows there.
void DrawTransparent(HDC dc, const RECT& target, const PictureToDraw& picture, int transparent);
// A single picture over the client: stretched, or proportional over the background.
void PaintPicture(HDC dc, const RECT& client, const PictureToDraw& picture, bool proportional, int transparent,
                  HBRUSH background);
// The tile row: picture B where the mask's bit is set, A elsewhere; a missing picture leaves
// its tiles to the background.
void PaintTileRow(HDC dc, const RECT& client, const PictureToDraw& a, const PictureToDraw& b, int count,
                  std::uint32_t mask, HBRUSH background);

// One picture of a component.
struct PictureData {
  tolq::UniqueBitmap cached;  // the display bitmap, made when needed
  std::int32_t size = 0;      // of the data (0: no picture)
  std::int16_t width = 40;
  std::int16_t height = 40;
  std::vector<BYTE> data;     // a BMP file image or a whole JPEG file
  std::int32_t kind = kPictureBmpImage;

  void Clear();
  // The picture without its cached bitmap.
  PictureData Copy() const;
};

class CBitmap : public CUIComponent {
 public:
  CBitmap();
  ~CBitmap() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  bool ErasesBackground() const override { return false; }

  // Reads a picture file into picture A (false) or B (true); false without touching the
  // picture when the file cannot be read.
  bool LoadPictureFile(const char* path, bool second);

  const PictureData& PictureA() const { return pictureA_; }
  const PictureData& PictureB() const { return pictureB_; }
  bool Proportional() const { return proportional_ != 0; }
  void SetProportional(bool on) { proportional_ = on ? 1 : 0; }
  const RECT& PictureRect() const { return InitialRect(); }

  // Paints the client of `window` into `dc` (the window procedure's paint, usable on a
  // memory device context).
  virtual void PaintClient(HDC dc, HWND window);

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;
  void ReleasePropertyBackup() override;

  // The display bitmap of a picture, decoded at the given size for a JPEG file; the
  // placeholder while editing when there is none.
  PictureToDraw DisplayBitmap(PictureData& picture, int width, int height);
  void DropCachedBitmaps();
  HBRUSH ParentBackground(HDC dc, HWND window) const;
  PictureData& MutablePicture(bool second) { return second ? pictureB_ : pictureA_; }
  // Invalidates the visible window, erasing (the picture inputs) or not.
  void RepaintWindow(bool erase, bool now);
  int PageDialog() const { return pageDialog_; }
  void SetPageDialog(int dialog) { pageDialog_ = dialog; }

 private:
  static LRESULT CALLBACK PictureWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  void InstallPictureProc();
  void RemovePictureProc();
  void SetPickArea();
  void ShowPreview(HWND page);
  void WritePicture(const PictureData& picture, bool save);
  bool ReadPicture(PictureData* picture);

  PictureData pictureA_;
  std::int32_t proportional_ = 0;
  PictureData pictureB_;
  // The sheet's backup.
  PictureData backupA_;
  PictureData backupB_;
  std::int32_t backupProportional_ = 0;
  tolq::UniqueBitmap placeholder_;
  tolq::UniqueBitmap preview_;
  std::string pageTitle_;
  int pageDialog_;
};

class CBitmap2 : public CBitmap {
 public:
  CBitmap2();
  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void LoadPicture(int length, const char* path);
  void IN_LoadPicture(void* data);

  static constexpr int kInputLoadPicture = 7;
  static constexpr int kOutputButtonDown = 3, kOutputButtonUp = 4;
};

class CBitmap3 : public CBitmap2 {
 public:
  CBitmap3();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnDraw(int view, HDC hdc, RECT* drawRect) override;
  int OnRunMode(int runMode) override;

  virtual void PlaceWindow(int x, int y, int width, int height);
  void IN_PlaceWindow(void* data);
  bool HasRememberedPlace() const { return place_.remembered; }

  static constexpr int kInputPlaceWindow = 8;

 private:
  struct Place {
    bool remembered = false;
    int x = 0, y = 0, width = 0, height = 0;
  };
  void MoveToPlace();
  Place place_;
};

// Data of input 8.
struct WindowPlaceInput {
  std::int32_t x, y, width, height;
};
static_assert(sizeof(WindowPlaceInput) == 16);

class CBitmap4 : public CBitmap3 {
 public:
  CBitmap4();
  HRESULT UnpackData() override;
  HRESULT PackData() override;

  virtual void Redraw();
  void IN_Redraw(void*);

  static constexpr int kInputRedraw = 9;
};

// The tile row's stored record.
struct TileRowRecord {
  char version[16];
  std::int32_t mask;
  std::int32_t count;
};
static_assert(sizeof(TileRowRecord) == 24);

class CBitmapReihe : public CBitmap4 {
 public:
  CBitmapReihe();
  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void PaintClient(HDC dc, HWND window) override;

  virtual void LoadSecondPicture(int length, const char* path);
  virtual void SetTileCount(int count);
  virtual void SetTileMask(int mask);
  void IN_LoadSecondPicture(void* data);
  void IN_SetTileCount(void* data);
  void IN_SetTileMask(void* data);

  int TileCount() const { return row_.count; }
  std::uint32_t TileMask() const { return static_cast<std::uint32_t>(row_.mask); }

  static constexpr int kInputLoadSecond = 10, kInputTileCount = 11, kInputTileMask = 12;

 protected:
  void SavePropertyBackup() override;
  void RestorePropertyBackup() override;

 private:
  TileRowRecord row_;
  TileRowRecord backupRow_;
};

}  // namespace tolq::ui
