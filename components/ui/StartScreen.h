// The start-screen component CStartScreen (type 51): shows a picture in a borderless popup in
// the middle of the screen (input 3) until the user clicks anywhere, presses a system key or
// the popup loses the focus; input 4 loads the picture from a BMP file. The picture is chosen
// on its page ("Startbildschirm") too.
//
// The component keeps its popup: a second show brings the same popup forward, deleting the
// component closes it, and without a readable picture no popup opens. Closing gives the mouse
// capture back to the window that held it, or releases it when there was none or it is gone.
//
// Stored records (before the window object's sections): "Version 01.0000" | data size (4) |
// width (2) | height (2) | [the BMP file image].
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "DialogSupport.h"
#include "framework/ElemObjectUIWindow.h"
#include "base/Handles.h"
#include "framework/PropertySheet.h"

namespace tolq::ui {

// The popup's place: the picture centred on a screen of the given size.
RECT StartScreenRect(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight);

class CStartScreen : public CElemObjectUIWindow, public tolq::CPropertySheets {
 public:
  CStartScreen();
  ~CStartScreen() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;

  virtual void Show();
  // False (nothing changed) when the file cannot be read or is no BMP image.
  virtual bool LoadBitmapFile(const char* path);

  HWND Popup() const { return popup_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::vector<BYTE>& Data() const { return data_; }

  void IN_Show(void* data);
  void IN_Load(void* data);

  static constexpr int kInputShow = 3, kInputLoad = 4;

 protected:
  void CopyProperties() override;
  void FreeCopiedProperties() override { copy_ = Picture{}; }
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 public:
  void OnInitDialog(HWND page) override { ShowPreview(page); }
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 private:
  struct Picture {
    std::vector<BYTE> data;
    tolq::UniqueBitmap bitmap;
    int width = 40, height = 40;
  };
  static LRESULT CALLBACK PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool TakeImage(std::vector<BYTE> data);
  void UsePlaceholder();
  void ShowPreview(HWND page);

  std::vector<BYTE> data_;
  tolq::UniqueBitmap bitmap_;
  int width_ = 40, height_ = 40;
  Picture copy_;
  HWND popup_ = nullptr;
  HWND previousCapture_ = nullptr;
  tolq::UniqueBitmap preview_;
  ElementMenu menu_;
  std::string pageTitle_;
};

}  // namespace tolq::ui
