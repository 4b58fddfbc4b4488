// The image list component CAbbildungsliste (type 26): a Windows image list of equally sized
// pictures loaded from bitmap files on its page, stored with the diagram and rebuilt when it
// is loaded. It has no window; its list goes out as an Integer handle on output 2 (input 3
// asks for it, input 4 for the picture count on output 3), also when its sheet closed with
// changes.
//
// Handles it hands out are entered in the library's set of issued image lists while they
// live; the components that take a list from an input accept only handles of that set.
// A component keeps the raw handle it was given: the list stays valid until the image list
// component replaces it on its sheet (the new list is sent first, then the old one
// destroyed) or is itself deleted.
//
// Stored records (before the framework's sections): "Version 01.0000" | count (2) | size mode
// (4) | width (2) | height (2) | selected position (2) | [with pictures: the list's bitmap
// strip as a BMP file image] | per picture its rectangle in the strip (16). A strip that is
// not a readable BMP image and rectangles outside it give no pictures.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "framework/ElemObjectUI.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"

namespace tolq::ui {

// The library's set of image lists issued by its image list components.
void AddIssuedImageList(HIMAGELIST list);
void RemoveIssuedImageList(HIMAGELIST list);
bool IsIssuedImageList(HIMAGELIST list);
// A copy of picture `index` of the list as a bitmap of the screen's format; null when the
// list has no such picture.
HBITMAP CopyImageListPicture(HIMAGELIST list, int index);

enum ImageSizeMode : std::int32_t { kSizeUserDefined = 0, kSizeFromFirstPicture = 1 };
inline constexpr int kPreviewButtons = 4;

// The page's view of the pictures: the first one shown on the four preview buttons and the
// selected button (1 to 4, 0 without pictures).
struct ImageScroll {
  int firstShown;
  int position;
};
// One step of the page's scroll bar (SB_LINERIGHT or SB_LINELEFT; other codes change nothing).
ImageScroll ScrollImages(ImageScroll scroll, int count, int code);

class CAbbildungsliste : public CElemObjectUI, public tolq::CPropertySheets {
 public:
  CAbbildungsliste();
  ~CAbbildungsliste() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void SendImageList();
  virtual void SendImageCount();

  HIMAGELIST List() const { return list_; }
  int Count() const { return count_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  ImageSizeMode SizeMode() const { return static_cast<ImageSizeMode>(sizeMode_); }
  ImageScroll Scroll() const { return {firstShown_, position_}; }
  void SetSizeMode(ImageSizeMode mode, int width, int height);
  // "Bild einfügen" with a chosen file: false (nothing inserted) when it is no readable BMP.
  bool InsertPictureFile(const char* path);
  // "Bild löschen": the selected picture.
  void DeleteSelectedPicture();
  // The sheet ("Eigenschaften", one page, no Apply button); its result.
  int ShowImageSheet();

  void IN_SendList(void* data);
  void IN_SendCount(void* data);

  static constexpr int kInputSendList = 3, kInputSendCount = 4;
  static constexpr int kOutputList = 2, kOutputCount = 3;

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 private:
  struct Block {
    std::int32_t sizeMode;
    int width, height, count, position, firstShown;
    HIMAGELIST list;
  };
  Block Save() const { return {sizeMode_, width_, height_, count_, position_, firstShown_, list_}; }
  void Take(const Block& block);
  void SetList(HIMAGELIST list);
  void ShowPage(HWND page);
  void ClearPreviews();

  std::int32_t sizeMode_ = kSizeFromFirstPicture;
  int width_ = 16, height_ = 16;
  int count_ = 0;
  int position_ = 0;
  int firstShown_ = 0;
  HIMAGELIST list_ = nullptr;
  Block copy_{};
  bool copying_ = false;
  std::vector<tolq::UniqueBitmap> previews_;
  ElementMenu menu_;
  std::string pageTitle_;
};

}  // namespace tolq::ui
