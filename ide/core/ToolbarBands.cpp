/*
 * Builds a frame's rebar and its tool bars from common controls and resource bitmaps. A strip is
 * loaded, the pictures a bar uses are cut out into a normal and a disabled image list, and the
 * buttons refer to pictures by their place in those lists. The rebar comes first, as creating it
 * registers the control classes; a tool bar is then filled, measured and inserted as a band. The
 * image lists sit in one shared store until ReleaseToolbarImages, since a tool bar does not free
 * the lists it is given.
 */
#include "ide/core/ToolbarBands.h"

#include <commctrl.h>
#include <shlwapi.h>

#include <algorithm>
#include <string>

#include "base/Handles.h"
#include "framework/Module.h"

namespace {

using UniqueImageList = tolq::UniqueHandle<tolq::handle_traits::Simple<HIMAGELIST, ImageList_Destroy>>;

// The alignment and sizing styles keep the tool bar from placing itself along its parent's edge,
// so that the rebar band decides where it lies and how large it is.
constexpr DWORD kToolbarStyle =
    WS_CHILD | TBSTYLE_FLAT | TBSTYLE_TOOLTIPS | CCS_NODIVIDER | CCS_NOPARENTALIGN | CCS_NORESIZE;
constexpr DWORD kRebarStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | RBS_DBLCLKTOGGLE |
                              RBS_BANDBORDERS | RBS_VARHEIGHT | CCS_NODIVIDER | CCS_NOPARENTALIGN;
constexpr int kRebarWidth = 1500;
constexpr int kRebarHeight = 100;

// The image lists of the tool bars live as long as the frame's bars.
std::vector<UniqueImageList>& ImageLists() {
  // Growing the vector moves the owners but not the lists behind them, so handles already given to
  // tool bars stay valid.
  static std::vector<UniqueImageList> lists;
  return lists;
}

// The pictures `used` (ascending indices) of the strip side by side, in the strip's own
// format; null when it cannot be made.
HBITMAP PickImages(HBITMAP strip, const std::vector<int>& used) {
  tolq::UniqueMemoryDc from(CreateCompatibleDC(nullptr));
  tolq::UniqueMemoryDc to(CreateCompatibleDC(nullptr));
  if (!strip || !from || !to || used.empty())
    return nullptr;
  tolq::SelectedObject source(from.get(), strip);
  // The strip must already be selected into `from` here: the new bitmap takes the format of the
  // bitmap selected there. A fresh memory device context such as `to` would give a monochrome one.
  // Three used pictures make a bitmap of 48 x 16.
  tolq::UniqueBitmap picked(
      CreateCompatibleBitmap(from.get(), static_cast<int>(used.size()) * kButtonImageSize, kButtonImageSize));
  if (!picked)
    return nullptr;
  {
    tolq::SelectedObject target(to.get(), picked.get());
    // With `used` as 0, 4, 7 the picture at x = 64 of the strip lands at x = 16, the second place.
    for (size_t i = 0; i < used.size(); ++i)
      BitBlt(to.get(), static_cast<int>(i) * kButtonImageSize, 0, kButtonImageSize, kButtonImageSize, from.get(),
             used[i] * kButtonImageSize, 0, SRCCOPY);
  }
  // The caller now owns the bitmap; it was selected out of `to` at the end of the block above.
  return picked.release();
}

// The pictures with their mask as an image list of only the images the bar uses. The
// pictures are picked before they go into the list: taking the others out of a list
// afterwards copies the whole list once for each.
HIMAGELIST ListOfUsed(HBITMAP pictures, HBITMAP mask, const std::vector<int>& used) {
  UniqueImageList list(
      ImageList_Create(kButtonImageSize, kButtonImageSize, ILC_COLOR24 | ILC_MASK, static_cast<int>(used.size()), 0));
  if (!list || !pictures)
    return nullptr;
  tolq::UniqueBitmap pickedPictures(PickImages(pictures, used));
  tolq::UniqueBitmap pickedMask(PickImages(mask, used));
  // ImageList_Add copies the pixels, so both picked bitmaps may be freed on return. If the
  // pictures could not be picked, the list stays empty but is still kept and returned.
  if (pickedPictures)
    ImageList_Add(list.get(), pickedPictures.get(), pickedMask.get());
  // The store owns the list from here on and the returned handle is only borrowed; the caller must
  // not destroy it.
  ImageLists().push_back(std::move(list));
  return ImageLists().back().get();
}

// Loaded with one bit per pixel, a format PickImages carries over to the picked mask.
HBITMAP LoadMask(HINSTANCE instance, UINT id) {
  return static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_MONOCHROME));
}

HBITMAP LoadDisabledStrip(HINSTANCE instance, UINT id) {
  // The system colours are read at load time, so a strip keeps them even if the colour scheme
  // changes later.
  COLORMAP colours[] = {{RGB(192, 192, 192), GetSysColor(COLOR_3DLIGHT)}, {RGB(0, 0, 0), GetSysColor(COLOR_GRAYTEXT)}};
  return CreateMappedBitmap(instance, id, 0, colours, 2);
}

// Shared start of both kinds of tool bar. The size is left at zero because AddToolbarBand takes
// the measures from the buttons later.
HWND NewToolbar(HWND parent, HINSTANCE instance, DWORD extraStyle, UINT id, HWND tooltip) {
  HWND toolbar = CreateWindowExA(0, TOOLBARCLASSNAMEA, "TB", kToolbarStyle | extraStyle, 0, 0, 0, 0, parent,
                                 reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
  if (!toolbar)
    return nullptr;
  // The control has to know the size of TBBUTTON before any button is added, as it tells the
  // structure's version by it.
  SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
  if (tooltip)
    SendMessageA(toolbar, TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tooltip), 0);
  return toolbar;
}

}  // namespace

// A bitmap that fails to load does not stop the construction: ListOfUsed answers null for missing
// pictures, and the tool bar is then made without that image list.
LoadedStrip::LoadedStrip(HINSTANCE instance, const ToolStrip& strip)
    : pictures_(static_cast<HBITMAP>(LoadImageA(instance, MAKEINTRESOURCEA(strip.picture), IMAGE_BITMAP, 0, 0, 0))),
      mask_(LoadMask(instance, strip.mask)),
      disabledPictures_(LoadDisabledStrip(instance, strip.disabledPicture)),
      disabledMask_(LoadMask(instance, strip.disabledMask)),
      imageCount_(strip.imageCount) {}

// The major version sits in the high word, so two results compare as plain numbers: 4.71 is
// 0x00040047 and 6.0 is 0x00060000. A library that cannot be loaded, lacks DllGetVersion or
// reports failure counts as 4.0.
DWORD CommonControlsVersion() {
  tolq::UniqueModule library(LoadLibraryA("comctl32.dll"));
  if (!library)
    return MAKELONG(0, 4);
  auto getVersion = reinterpret_cast<HRESULT(CALLBACK*)(DLLVERSIONINFO*)>(
      reinterpret_cast<void*>(GetProcAddress(library.get(), "DllGetVersion")));
  DLLVERSIONINFO info{};
  info.cbSize = sizeof info;
  if (!getVersion || FAILED(getVersion(&info)))
    return MAKELONG(0, 4);
  return MAKELONG(info.dwMinorVersion, info.dwMajorVersion);
}

HWND CreateRebarWindow(HWND frame, HINSTANCE instance, UINT id) {
  // The class must be registered before the window is created. ICC_BAR_CLASSES covers the tool
  // bars as well, which NewToolbar relies on, since it registers nothing itself.
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_COOL_CLASSES | ICC_BAR_CLASSES};
  InitCommonControlsEx(&controls);
  HWND rebar = CreateWindowExA(WS_EX_TOOLWINDOW, REBARCLASSNAMEA, nullptr, kRebarStyle, 0, 0, kRebarWidth,
                               kRebarHeight, frame, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance,
                               nullptr);
  if (!rebar)
    return nullptr;
  REBARINFO info{};
  info.cbSize = sizeof info;
  // A rebar that refuses its bar information is destroyed at once, so the caller gets either a
  // usable window or null.
  if (!SendMessageA(rebar, RB_SETBARINFO, 0, reinterpret_cast<LPARAM>(&info))) {
    DestroyWindow(rebar);
    return nullptr;
  }
  return rebar;
}

HWND CreateImageToolbar(HWND parent, HINSTANCE instance, UINT id, const ToolStrip& strip,
                        const std::vector<ToolButton>& buttons, HWND tooltip) {
  // The temporary strip is freed after this call, which is fine because the image lists hold
  // copies of its pixels.
  return CreateImageToolbar(parent, instance, id, LoadedStrip(instance, strip), buttons, tooltip);
}

// Collects the strip indices in use, builds both image lists from them and then translates each
// button's strip index into its place in the lists.
HWND CreateImageToolbar(HWND parent, HINSTANCE instance, UINT id, const LoadedStrip& strip,
                        const std::vector<ToolButton>& buttons, HWND tooltip) {
  HWND toolbar = NewToolbar(parent, instance, 0, id, tooltip);
  if (!toolbar)
    return nullptr;
  SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(kButtonImageSize, kButtonImageSize));
  std::vector<int> used;
  for (const ToolButton& button : buttons)
    if (button.command != kToolSeparator)
      used.push_back(button.stripImage);
  // Sorting and removing duplicates gives the ascending order that PickImages and the binary
  // search below need. Buttons with pictures 7, 0, 4 and 7 leave 0, 4, 7.
  std::sort(used.begin(), used.end());
  used.erase(std::unique(used.begin(), used.end()), used.end());
  used.erase(std::remove_if(used.begin(), used.end(),
                            [&](int image) { return image < 0 || image >= strip.ImageCount(); }),
             used.end());
  // Both lists are cut with the same indices, so one iBitmap serves a button in its normal and its
  // disabled state.
  HIMAGELIST normal = ListOfUsed(strip.Pictures(), strip.Mask(), used);
  HIMAGELIST disabled = ListOfUsed(strip.DisabledPictures(), strip.DisabledMask(), used);
  SendMessageA(toolbar, TB_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(normal));
  SendMessageA(toolbar, TB_SETDISABLEDIMAGELIST, 0, reinterpret_cast<LPARAM>(disabled));
  std::vector<TBBUTTON> added;
  for (const ToolButton& button : buttons) {
    TBBUTTON entry{};
    if (button.command == kToolSeparator) {
      // iBitmap stays 0 here; in a separator the control reads it as a width, not as a picture.
      entry.fsStyle = BTNS_SEP;
    } else {
      // The place in `used` equals the place in the image lists: with 0, 4, 7 in use, strip
      // picture 7 becomes image 2.
      entry.iBitmap = static_cast<int>(std::lower_bound(used.begin(), used.end(), button.stripImage) - used.begin());
      entry.idCommand = button.command;
      entry.fsState = button.enabled ? TBSTATE_ENABLED : 0;
      entry.fsStyle = BTNS_BUTTON;
    }
    added.push_back(entry);
  }
  SendMessageA(toolbar, TB_ADDBUTTONSA, added.size(), reinterpret_cast<LPARAM>(added.data()));
  SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
  return toolbar;
}

HWND CreateSwitchToolbar(HWND parent, HINSTANCE instance, UINT id, UINT textId, UINT command, HWND tooltip) {
  HWND toolbar = NewToolbar(parent, instance, TBSTYLE_LIST, id, tooltip);
  if (!toolbar)
    return nullptr;
  // A picture size of zero keeps the control from reserving room for an image beside the text.
  SendMessageA(toolbar, TB_SETBITMAPSIZE, 0, MAKELPARAM(0, 0));
  std::string text = tolq::LoadText(textId);
  text.push_back('\0');  // the list of strings ends with an empty one
  TBBUTTON button{};
  button.iBitmap = I_IMAGENONE;
  button.idCommand = static_cast<int>(command);
  button.fsState = TBSTATE_ENABLED;
  button.fsStyle = BTNS_AUTOSIZE | BTNS_SHOWTEXT;
  // TB_ADDSTRING answers with the string's index in the tool bar's own pool, which is what iString
  // takes; the local text is no longer needed afterwards.
  button.iString = SendMessageA(toolbar, TB_ADDSTRINGA, 0, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageA(toolbar, TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&button));
  SendMessageA(toolbar, TB_AUTOSIZE, 0, 0);
  return toolbar;
}

void AddToolbarBand(HWND rebar, HWND toolbar, UINT bandId) {
  SIZE size{};
  // The size covers the buttons present now, so the tool bar has to be filled before it is added
  // as a band.
  SendMessageA(toolbar, TB_GETMAXSIZE, 0, reinterpret_cast<LPARAM>(&size));
  REBARBANDINFOA band{};
  band.cbSize = REBARBANDINFOA_V6_SIZE;
  band.fMask = RBBIM_STYLE | RBBIM_CHILD | RBBIM_CHILDSIZE | RBBIM_SIZE | RBBIM_IDEALSIZE | RBBIM_ID;
  band.fStyle = RBBS_CHILDEDGE;
  band.hwndChild = toolbar;
  // Minimum, current and ideal width are the same, so the band cannot be dragged narrower than its
  // buttons; the equal heights below likewise fix its height.
  band.cxMinChild = size.cx;
  band.cx = size.cx;
  band.cxIdeal = size.cx;
  band.cyChild = size.cy;
  band.cyMaxChild = size.cy;
  band.cyMinChild = size.cy;
  band.cyIntegral = 1;
  band.wID = bandId;
  SendMessageA(rebar, RB_INSERTBANDA, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&band));
}

void FitRebarToFrame(HWND rebar, HWND frame) {
  if (!rebar || !frame)
    return;
  RECT client{};
  RECT bar{};
  GetClientRect(frame, &client);
  GetWindowRect(rebar, &bar);
  // The window rectangle is in screen coordinates, so it serves just for the height; the position
  // is the client area's corner.
  SetWindowPos(rebar, nullptr, 0, 0, client.right, bar.bottom - bar.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Asks the bands in order and stops at the first tool bar that knows the command. The message must
// be one that takes the command identifier in wParam. A result of 0 may also be the tool bar's own
// answer.
LRESULT SendToBandButton(HWND rebar, UINT message, UINT command, LPARAM value) {
  if (!rebar)
    return 0;
  const int bands = static_cast<int>(SendMessageA(rebar, RB_GETBANDCOUNT, 0, 0));
  for (int index = 0; index < bands; ++index) {
    REBARBANDINFOA band{};
    band.cbSize = REBARBANDINFOA_V6_SIZE;
    band.fMask = RBBIM_CHILD;
    if (!SendMessageA(rebar, RB_GETBANDINFOA, index, reinterpret_cast<LPARAM>(&band)) || !band.hwndChild)
      continue;
    if (SendMessageA(band.hwndChild, TB_COMMANDTOINDEX, command, 0) != -1)
      return SendMessageA(band.hwndChild, message, command, value);
  }
  return 0;
}

void ReleaseToolbarImages() { ImageLists().clear(); }
