/*
 * Holds one picture and shows it centred in a borderless popup until the user dismisses it.
 * Pictures from a stored record, the load input or the page button pass through TakeImage, which
 * replaces image bytes, bitmap and size together; a resource bitmap fills in when the host is
 * attached and there is none. Show creates the popup, ties it to the object through the window's
 * user data and takes the mouse capture. PopupProc paints from the object and, on WM_DESTROY,
 * returns the capture and clears popup_, so the next Show starts afresh.
 */
#include "StartScreen.h"

#include <cstring>

#include "framework/Bitmap.h"
#include "base/BmpImage.h"
#include "framework/Module.h"
#include "Pictures.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiLibrary.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";

const OBJ_PROC kStartScreenInputs[] = {ToObjProc(&CStartScreen::IN_Show), ToObjProc(&CStartScreen::IN_Load)};

}  // namespace

// A 640 x 480 picture on a 1920 x 1080 screen gives left 640, top 300, right 1280, bottom 780. A
// picture larger than the screen gets negative left and top values, so it overhangs evenly on both
// sides.
RECT StartScreenRect(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight) {
  const int left = (screenWidth - pictureWidth) / 2, top = (screenHeight - pictureHeight) / 2;
  return {left, top, left + pictureWidth, top + pictureHeight};
}

CStartScreen::CStartScreen() { UESet(kStartScreenInputs, 2); }

// DestroyWindow sends WM_DESTROY before it returns, so PopupProc still finds a live object when it
// hands back the capture and clears popup_.
CStartScreen::~CStartScreen() {
  if (popup_ && IsWindow(popup_))
    DestroyWindow(popup_);
}

void CStartScreen::IN_Show(void*) { Show(); }

// The datum carries its own length, so the usable characters are copied into a std::string to get
// a terminated path. A null datum or a negative usable length leaves the picture alone.
void CStartScreen::IN_Load(void* data) {
  const auto* text = static_cast<const StringDatum*>(data);
  if (!text || UsableLength(text->text, text->length) < 0)
    return;
  const std::string path(text->text, static_cast<std::size_t>(UsableLength(text->text, text->length)));
  LoadBitmapFile(path.c_str());
}

// Decodes first and commits afterwards: a failure at either check returns before a member is
// touched, so bytes, bitmap and size keep describing the same picture.
bool CStartScreen::TakeImage(std::vector<BYTE> data) {
  if (!tolq::IsBmpImage(data.data(), data.size()))
    return false;
  tolq::WindowDc screen(nullptr);
  int width = 0, height = 0;
  tolq::UniqueBitmap bitmap(tolq::BmpImageToBitmap(screen.get(), data.data(), data.size(), &width, &height, nullptr));
  if (!bitmap)
    return false;
  bitmap_ = std::move(bitmap);
  data_ = std::move(data);
  width_ = width;
  height_ = height;
  return true;
}

bool CStartScreen::LoadBitmapFile(const char* path) {
  std::vector<BYTE> content;
  return path && ReadWholeFile(path, &content) && TakeImage(std::move(content));
}

// Leaves data_ as it is. With data_ empty, PackData writes size 0 and no image record, and
// CopyProperties knows to load the resource again.
void CStartScreen::UsePlaceholder() {
  BITMAP format{};
  bitmap_.reset(LoadBitmapA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDB_START_SCREEN)));
  // If the resource cannot be loaded, width and height keep their former values.
  if (bitmap_ && GetObjectA(bitmap_.get(), sizeof format, &format)) {
    width_ = format.bmWidth;
    height_ = format.bmHeight;
  }
}

void CStartScreen::Show() {
  if (popup_ && IsWindow(popup_)) {
    SetWindowPos(popup_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    return;
  }
  if (!bitmap_ || width_ <= 0 || height_ <= 0)
    return;  // nothing to show: no popup (and no capture)
  HWND popup = CreateWindowExA(0, kStartScreenWindowClass, "", WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                               CW_USEDEFAULT, GetContainerWindow(), nullptr, tolq::ModuleInstance(), nullptr);
  if (!popup)
    return;
  popup_ = popup;
  // The object pointer goes in before the procedure is swapped, so PopupProc finds it from its
  // first message.
  SetWindowLongPtrA(popup, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(popup, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupProc));
  const RECT place = StartScreenRect(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), width_, height_);
  // The window was created without WS_VISIBLE, so it takes its final place and size before it is
  // shown.
  SetWindowPos(popup, nullptr, place.left, place.top, width_, height_, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(popup, SW_SHOW);
  UpdateWindow(popup);
  // With the capture, clicks beside the picture reach PopupProc too. The former owner is
  // remembered for WM_DESTROY; it is null when no window held the capture.
  previousCapture_ = SetCapture(popup);
}

LRESULT CALLBACK CStartScreen::PopupProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CStartScreen*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  switch (message) {
    case WM_PAINT: {
      tolq::PaintDc paint(window);
      if (self && self->bitmap_) {
        tolq::UniqueMemoryDc memory(CreateCompatibleDC(paint.get()));
        tolq::SelectedObject in(memory.get(), self->bitmap_.get());
        BitBlt(paint.get(), 0, 0, self->width_, self->height_, memory.get(), 0, 0, SRCCOPY);
      }
      return 0;
    }
    // Each of these messages ends the show. The cleanup sits under WM_DESTROY, so it also runs
    // when the destructor closes the window.
    case WM_KILLFOCUS:
    case WM_SYSKEYDOWN:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      DestroyWindow(window);
      return 0;
    case WM_DESTROY:
      if (self) {
        // The capture goes back only to a window that still exists. Otherwise it is released only
        // if the popup itself holds it, so that another window's capture is not taken away.
        if (self->previousCapture_ && IsWindow(self->previousCapture_))
          SetCapture(self->previousCapture_);
        else if (GetCapture() == window)
          ReleaseCapture();
        self->previousCapture_ = nullptr;
        self->popup_ = nullptr;
      }
      // Messages that arrive after WM_DESTROY find a null pointer instead of the object.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      break;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

// The order of the records must match UnpackData, which takes them one by one. The image record is
// present only when the size is above 0.
HRESULT CStartScreen::PackData() {
  const tolq::VersionText version(kVersion);
  WriteData(version.text, sizeof version.text);
  const std::int32_t size = static_cast<std::int32_t>(data_.size());
  const std::int16_t width = static_cast<std::int16_t>(width_), height = static_cast<std::int16_t>(height_);
  WriteData(&size, sizeof size);
  WriteData(&width, sizeof width);
  WriteData(&height, sizeof height);
  if (size > 0)
    WriteData(data_.data(), size);
  return CElemObjectUIWindow::PackData();
}

HRESULT CStartScreen::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  if (tolq::RecordReader(data, length).HasVersion(kVersion)) {
    std::int32_t size = 0;
    // Width and height are read to step past their records; the size that counts is the one
    // TakeImage gets from the decoded image.
    std::int16_t width = 40, height = 40;
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&size);
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&width);
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&height);
    // The stored size only tells whether an image record follows; the byte count passed on is that
    // record's own length.
    if (size > 0) {
      GetDataPtr(&data, &length);
      if (data && length > 0)
        TakeImage(std::vector<BYTE>(static_cast<const BYTE*>(data), static_cast<const BYTE*>(data) + length));
    }
  }
  return CElemObjectUIWindow::UnpackData();
}

void CStartScreen::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_ATTACHHOST && !bitmap_)
    UsePlaceholder();
  else if (msg->Message == GUIMSG_INIT)
    menu_.OnInit(this, msg);
  else if (ElementMenu::IsPropertiesCommand(msg)) {
    const std::string caption = tolq::LoadText(IDS_START_SCREEN);
    ShowPropertyPage(GetActiveWindow(), caption.c_str());
  }
  CElemObjectUIWindow::OnGUIMessage(msg);
}

// The bitmap has a single owner, so the backup needs a second one: from the resource when data_ is
// empty, else decoded again from the bytes.
void CStartScreen::CopyProperties() {
  copy_.data = data_;
  copy_.width = width_;
  copy_.height = height_;
  tolq::WindowDc screen(nullptr);
  int width = 0, height = 0;
  copy_.bitmap.reset(data_.empty() ? LoadBitmapA(tolq::ModuleInstance(), MAKEINTRESOURCEA(IDB_START_SCREEN))
                                   : tolq::BmpImageToBitmap(screen.get(), data_.data(), data_.size(), &width,
                                                            &height, nullptr));
}

// Moves the backup back and so uses it up; another restore needs a new CopyProperties first.
void CStartScreen::RestoreProperties() {
  data_ = std::move(copy_.data);
  bitmap_ = std::move(copy_.bitmap);
  width_ = copy_.width;
  height_ = copy_.height;
}

void CStartScreen::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // Kept in a member because the page is given a pointer to the text.
  pageTitle_ = tolq::LoadText(IDS_START_SCREEN);
  AppendSheetPage(sheets, cPages, IDD_START_SCREEN, pageTitle_.c_str(), reinterpret_cast<LPARAM>(this));
}

void CStartScreen::ShowPreview(HWND page) {
  HWND button = GetDlgItem(page, IDC_SS_PREVIEW);
  RECT client{};
  GetClientRect(button, &client);
  tolq::WindowDc screen(nullptr);
  tolq::UniqueBitmap preview(
      bitmap_ ? StretchBitmap(screen.get(), bitmap_.get(), client.right, client.bottom, width_, height_) : nullptr);
  // The button gets the new image before preview_ lets go of the old one, so it is not left with a
  // deleted bitmap. Without a picture it gets null.
  SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(preview.get()));
  preview_ = std::move(preview);  // the replaced image goes
}

int CStartScreen::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_COMMAND && LOWORD(wParam) == IDC_SS_LOAD && HIWORD(wParam) == BN_CLICKED) {
    char path[MAX_PATH] = {};
    // The loaded picture takes effect at once, before the page is applied; RestoreProperties is
    // the way back. A cancelled choice or an unreadable file leaves picture and preview as they
    // are.
    if (ChoosePictureFile(path, sizeof path) && LoadBitmapFile(path))
      ShowPreview(page);
  }
  return 0;
}

int CStartScreen::OnApplyDialog(HWND) {
  SetChanged();
  return 1;
}

}  // namespace tolq::ui
