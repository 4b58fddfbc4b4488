/*
 * Keeps a Windows image list built from BMP pictures, sends its handle or picture count on
 * request, and lets a property page edit it. InsertPictureFile and UnpackData build a list and
 * hand it to SetList, which records the handle in the set behind IsIssuedImageList. While the
 * sheet is open, copy_ holds the former state and list_ is normally a duplicate; ShowImageSheet
 * keeps one of the two and destroys the other. The page shows a window of a few previews, so
 * firstShown_ + position_ is the selected picture counted from 1.
 */
#include "ImageList.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>

#include "framework/Bitmap.h"
#include "base/BmpImage.h"
#include "framework/Module.h"
#include "Pictures.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiRes.h"

namespace tolq::ui {
namespace {

constexpr char kVersion[] = "Version 01.0000";
constexpr int kGrowth = 10;
constexpr int kSizeFieldSize = 10;  // 9 characters
// A position p on the page belongs to entry p - 1 of this table.
constexpr int kPreviewControls[kPreviewButtons] = {IDC_IL_PREVIEW1, IDC_IL_PREVIEW2, IDC_IL_PREVIEW3,
                                                   IDC_IL_PREVIEW4};

std::set<HIMAGELIST>& IssuedLists() {
  static std::set<HIMAGELIST> lists;
  return lists;
}

// ILC_COLOR makes a list without masks, which is why pictures are added with a null mask. The list
// starts empty and grows by kGrowth pictures at a time.
HIMAGELIST NewList(int width, int height) { return ImageList_Create(width, height, ILC_COLOR, 0, kGrowth); }

void DestroyList(HIMAGELIST list) {
  if (!list)
    return;
  // The handle leaves the set before the list is destroyed, so IsIssuedImageList does not vouch
  // for a dead handle.
  RemoveIssuedImageList(list);
  ImageList_Destroy(list);
}

const OBJ_PROC kImageListInputs[] = {ToObjProc(&CAbbildungsliste::IN_SendList),
                                     ToObjProc(&CAbbildungsliste::IN_SendCount)};

// An empty field or one without a number gives 0, which the callers refuse as too small. Nine
// characters reach 999999999 at most, which fits an int.
int ReadSizeField(HWND page, int control) {
  char text[kSizeFieldSize] = {};
  GetDlgItemTextA(page, control, text, sizeof text);
  return std::atoi(text);
}

}  // namespace

HBITMAP CopyImageListPicture(HIMAGELIST list, int index) {
  IMAGEINFO info{};
  // The bitmap in info belongs to the list, which keeps many pictures in it; rcImage is the part
  // holding this one. The caller gets a bitmap of its own and has to delete it.
  if (!list || index < 0 || index >= ImageList_GetImageCount(list) || !ImageList_GetImageInfo(list, index, &info))
    return nullptr;
  tolq::WindowDc screen(nullptr);
  BitmapPart part{info.hbmImage, {}, info.rcImage};
  return CopyBitmapRect(screen.get(), part);
}

void AddIssuedImageList(HIMAGELIST list) {
  if (list)
    IssuedLists().insert(list);
}
void RemoveIssuedImageList(HIMAGELIST list) { IssuedLists().erase(list); }
bool IsIssuedImageList(HIMAGELIST list) { return list && IssuedLists().count(list) != 0; }

// Moves the window of previews first and the selection within it once the window can go no
// further. With 4 buttons and 6 pictures, starting at firstShown 0 and position 1, five steps
// right give firstShown 1, 2, then position 2, 3, 4; 2 + 4 is the last picture. Steps left undo
// the window first, then the position down to 1. Other scroll codes change nothing.
ImageScroll ScrollImages(ImageScroll scroll, int count, int code) {
  if (code == SB_LINERIGHT) {
    if (scroll.firstShown < count - kPreviewButtons)
      ++scroll.firstShown;
    else if (scroll.position <= kPreviewButtons - 1 && scroll.firstShown + scroll.position < count)
      ++scroll.position;
  } else if (code == SB_LINELEFT) {
    if (scroll.firstShown > 0)
      --scroll.firstShown;
    else if (scroll.position >= 2)
      --scroll.position;
  }
  return scroll;
}

CAbbildungsliste::CAbbildungsliste() { UESet(kImageListInputs, 2); }

CAbbildungsliste::~CAbbildungsliste() {
  DestroyList(list_);
  // If the component goes while its sheet is open, the former list has to go too. The handles are
  // equal when no duplicate could be made, and the list must not be destroyed twice.
  if (copying_ && copy_.list != list_)
    DestroyList(copy_.list);
}

void CAbbildungsliste::IN_SendList(void*) { SendImageList(); }
void CAbbildungsliste::IN_SendCount(void*) { SendImageCount(); }

void CAbbildungsliste::SendImageList() {
  // The handle itself is sent, as an int, and is 0 without a list. The list still belongs to this
  // component, which destroys it.
  int handle = static_cast<int>(reinterpret_cast<INT_PTR>(list_));
  MessageFromElObj(kOutputList, &handle, sizeof handle);
}

void CAbbildungsliste::SendImageCount() {
  int count = count_;
  MessageFromElObj(kOutputCount, &count, sizeof count);
}

// Does not destroy the list held before; the caller has to have dealt with it.
void CAbbildungsliste::SetList(HIMAGELIST list) {
  list_ = list;
  AddIssuedImageList(list);
}

// Plain assignment, the list handle included. A list that is replaced here has to be destroyed by
// the caller first.
void CAbbildungsliste::Take(const Block& block) {
  sizeMode_ = block.sizeMode;
  width_ = block.width;
  height_ = block.height;
  count_ = block.count;
  position_ = block.position;
  firstShown_ = block.firstShown;
  list_ = block.list;
}

void CAbbildungsliste::SetSizeMode(ImageSizeMode mode, int width, int height) {
  sizeMode_ = mode;
  // A value outside 2 to SHRT_MAX leaves the former size in place. PackData stores sizes in 16
  // bits, hence the upper limit.
  if (width > 1 && width <= SHRT_MAX)
    width_ = width;
  if (height > 1 && height <= SHRT_MAX)
    height_ = height;
}

bool CAbbildungsliste::InsertPictureFile(const char* path) {
  std::vector<BYTE> content;
  if (!path || !ReadWholeFile(path, &content) || !tolq::IsBmpImage(content.data(), content.size()))
    return false;
  tolq::WindowDc screen(nullptr);
  int pictureWidth = 0, pictureHeight = 0;
  tolq::UniqueBitmap picture(
      tolq::BmpImageToBitmap(screen.get(), content.data(), content.size(), &pictureWidth, &pictureHeight, nullptr));
  if (!picture || pictureWidth <= 0 || pictureHeight <= 0)
    return false;
  // An existing list has a fixed picture size, and a user-defined size applies from the first
  // picture on. Just the first picture of a list in the other mode keeps its own size. A failure
  // up to here leaves the component unchanged.
  if ((pictureWidth != width_ || pictureHeight != height_) && (list_ || sizeMode_ == kSizeUserDefined)) {
    tolq::UniqueBitmap stretched(
        StretchBitmap(screen.get(), picture.get(), width_, height_, pictureWidth, pictureHeight));
    if (!stretched)
      return false;
    picture = std::move(stretched);
  }
  if (list_) {
    if (ImageList_Add(list_, picture.get(), nullptr) < 0)
      return false;
    // ImageList_Add appends, so the new picture is swapped forward until it stands behind the
    // selected one. With 5 pictures, firstShown_ 1 and position_ 2, selected is 2; the new picture
    // at index 5 trades places with 4, then 3, and ends at index 3. The others keep their order.
    const int selected = firstShown_ + position_ - 1;
    for (int index = count_; index > selected + 1; --index)
      ImageList_Copy(list_, index, list_, index - 1, ILCF_SWAP);
    ++count_;
    // The selection follows the new picture: the position moves right, or at the last button the
    // window moves instead.
    if (position_ >= kPreviewButtons)
      ++firstShown_;
    else
      ++position_;
    return true;
  }
  if (sizeMode_ == kSizeFromFirstPicture) {
    width_ = pictureWidth;
    height_ = pictureHeight;
  }
  HIMAGELIST list = NewList(width_, height_);
  // This list has not been through SetList yet, so it is destroyed directly and not through
  // DestroyList.
  if (!list || ImageList_Add(list, picture.get(), nullptr) < 0) {
    if (list)
      ImageList_Destroy(list);
    return false;
  }
  SetList(list);
  count_ = 1;
  position_ = 1;
  firstShown_ = 0;
  return true;
}

void CAbbildungsliste::DeleteSelectedPicture() {
  // With no picture position_ is 0, selected becomes -1 and nothing is deleted.
  const int selected = firstShown_ + position_ - 1;
  if (!list_ || selected < 0 || selected >= count_)
    return;
  ImageList_Remove(list_, selected);
  --count_;
  // A scrolled window moves back by one, so it does not run past the end. Of 6 pictures with
  // firstShown_ 2 and position_ 4, deleting the last leaves 5 and firstShown_ 1, and 1 + 4 selects
  // the new last one.
  if (firstShown_ > 0)
    --firstShown_;
  else if (count_ < position_)
    position_ = count_;
  // An empty list is not kept, as its picture size is fixed; the next insertion can then create
  // one of another size.
  if (count_ == 0) {
    // The list of the sheet's copy is not this one: the copy keeps its own.
    DestroyList(list_);
    list_ = nullptr;
  }
}

HRESULT CAbbildungsliste::PackData() {
  const tolq::VersionText version(kVersion);
  WriteData(version.text, sizeof version.text);
  std::int16_t count = static_cast<std::int16_t>(list_ ? count_ : 0);
  const std::int16_t width = static_cast<std::int16_t>(width_), height = static_cast<std::int16_t>(height_);
  const std::int16_t position = static_cast<std::int16_t>(position_);
  std::vector<RECT> rects;
  std::vector<BYTE> strip;
  // The pictures share one bitmap in the image list, so it is converted once, for the first
  // picture, and the others add just their rectangles.
  for (int index = 0; index < count; ++index) {
    IMAGEINFO info{};
    if (!ImageList_GetImageInfo(list_, index, &info))
      break;
    if (strip.empty())
      strip = tolq::BmpImageOfBitmap(info.hbmImage, 0);
    rects.push_back(info.rcImage);
  }
  // Without the strip the rectangles are useless. The count written is the number of rectangles
  // that follow, so it becomes 0 and UnpackData expects neither.
  if (strip.empty())
    rects.clear();
  count = static_cast<std::int16_t>(rects.size());
  WriteData(&count, sizeof count);
  // UnpackData reads these records in this same order, one GetDataPtr for each. firstShown_ is not
  // stored; a loaded list is shown from its first picture.
  WriteData(&sizeMode_, sizeof sizeMode_);
  WriteData(&width, sizeof width);
  WriteData(&height, sizeof height);
  WriteData(&position, sizeof position);
  if (count > 0) {
    WriteData(strip.data(), static_cast<int>(strip.size()));
    for (const RECT& rect : rects)
      WriteData(&rect, sizeof rect);
  }
  return CElemObjectUI::PackData();
}

HRESULT CAbbildungsliste::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  // With another version the current list and sizes stay as they are, and just the base class goes
  // on reading.
  if (tolq::RecordReader(data, length).HasVersion(kVersion)) {
    std::int16_t count = 0, width = 16, height = 16, position = 0;
    std::int32_t mode = sizeMode_;
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&count);
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&mode);
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&width);
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&height);
    GetDataPtr(&data, &length);
    tolq::RecordReader(data, length).Read(&position);
    // Values from the record are brought into range: an unknown mode becomes
    // kSizeFromFirstPicture, and a size of zero or less becomes 16.
    sizeMode_ = mode == kSizeUserDefined ? kSizeUserDefined : kSizeFromFirstPicture;
    width_ = width > 0 ? width : 16;
    height_ = height > 0 ? height : 16;
    DestroyList(list_);
    list_ = nullptr;
    count_ = 0;
    firstShown_ = 0;
    if (count > 0) {
      GetDataPtr(&data, &length);
      tolq::WindowDc screen(nullptr);
      int stripWidth = 0, stripHeight = 0;
      tolq::UniqueBitmap strip(
          data && length > 0 ? tolq::BmpImageToBitmap(screen.get(), data, static_cast<std::size_t>(length),
                                                      &stripWidth, &stripHeight, nullptr)
                             : nullptr);
      HIMAGELIST list = strip ? NewList(width_, height_) : nullptr;
      for (int index = 0; list && index < count; ++index) {
        RECT rect{};
        GetDataPtr(&data, &length);
        if (!tolq::RecordReader(data, length).Read(&rect))
          break;
        // A rectangle that is empty or reaches outside the strip is skipped. Its record has been
        // consumed, so the next one is still read correctly, and count_ counts the pictures really
        // added.
        if (rect.left < 0 || rect.top < 0 || rect.right > stripWidth || rect.bottom > stripHeight ||
            rect.right <= rect.left || rect.bottom <= rect.top)
          continue;
        tolq::UniqueBitmap picture(CopyBitmapRect(screen.get(), BitmapPart{strip.get(), {}, rect}));
        if (picture && ImageList_Add(list, picture.get(), nullptr) >= 0)
          ++count_;
      }
      // A list without pictures is not kept, so a count of 0 goes with a null list_.
      if (list && count_ > 0)
        SetList(list);
      else if (list)
        ImageList_Destroy(list);
    }
    // The window starts at the first picture, so the position may not exceed the pictures or the
    // buttons: a stored 4 with 2 pictures becomes 2, a stored 0 becomes 1.
    position_ = count_ > 0 ? std::clamp<int>(position, 1, std::min(count_, kPreviewButtons)) : 0;
  }
  return CElemObjectUI::UnpackData();
}

void CAbbildungsliste::OnGUIMessage(GUIMESSAGE* msg) {
  if (msg->Message == GUIMSG_INIT)
    menu_.OnInit(this, msg);
  else if (ElementMenu::IsPropertiesCommand(msg))
    ShowImageSheet();
}

int CAbbildungsliste::ShowImageSheet() {
  const std::string caption = tolq::LoadText(IDS_PAGE_PROPERTIES);
  int result = 0;
  {
    // The page also takes its scroll bar's messages.
    SheetOptionsScope options(tolq::CPropertySheets::kNoApplyButton | tolq::CPropertySheets::kForwardAllPageMessages);
    result = ShowPropertyPage(GetActiveWindow(), caption.c_str());
  }
  // On success the edited list stays and the former one is destroyed. Otherwise the edited one
  // goes and the copy is taken back, unless RestoreProperties has done so already; the handles are
  // then equal and nothing is destroyed twice.
  if (result > 0) {
    SetChanged();
    SendImageList();  // the new list first, then the old one goes
    if (copy_.list != list_)
      DestroyList(copy_.list);
  } else if (copy_.list != list_) {
    DestroyList(list_);
    Take(copy_);
  }
  // From here on the destructor must not touch the copy's list any more.
  copying_ = false;
  copy_ = Block{};
  return result;
}

void CAbbildungsliste::CopyProperties() {
  copy_ = Save();
  copying_ = true;
  if (list_) {
    // The page edits a duplicate, so the former list, whose handle may have been sent out, stays
    // unchanged until the sheet closes.
    HIMAGELIST working = ImageList_Duplicate(list_);
    list_ = nullptr;
    if (working)
      SetList(working);
    else
      list_ = copy_.list;  // no copy: the page works on the list itself
  }
}

// Frees the previews alone. copy_ has to stay, because ShowImageSheet still compares and destroys
// lists after the sheet has closed.
void CAbbildungsliste::FreeCopiedProperties() { ClearPreviews(); }

void CAbbildungsliste::RestoreProperties() {
  // With equal handles the list is the one being restored and has to survive.
  if (copy_.list != list_)
    DestroyList(list_);
  Take(copy_);
}

void CAbbildungsliste::InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) {
  // Kept in a member so that the text handed to AppendSheetPage outlives this call.
  pageTitle_ = tolq::LoadText(IDS_PAGE_STANDARD);
  AppendSheetPage(sheets, cPages, IDD_IMAGELIST, pageTitle_.c_str(), reinterpret_cast<LPARAM>(this));
}

void CAbbildungsliste::ClearPreviews() { previews_.clear(); }

// Redraws the page from the members; the handlers change the members first and then call this. The
// picture number and the scroll position are both firstShown_ + position_, counted from 1.
void CAbbildungsliste::ShowPage(HWND page) {
  SetDlgItemInt(page, IDC_IL_COUNT, static_cast<UINT>(count_), FALSE);
  SetDlgItemInt(page, IDC_IL_INDEX, static_cast<UINT>(firstShown_ + position_), FALSE);
  SetDlgItemInt(page, IDC_IL_WIDTH, static_cast<UINT>(width_), FALSE);
  SetDlgItemInt(page, IDC_IL_HEIGHT, static_cast<UINT>(height_), FALSE);
  HWND bar = GetDlgItem(page, IDC_IL_SCROLL);
  const bool scrolls = count_ > kPreviewButtons;
  ShowWindow(bar, scrolls ? SW_SHOW : SW_HIDE);
  EnableWindow(bar, scrolls);
  if (scrolls) {
    SetScrollRange(bar, SB_CTL, 1, count_, FALSE);
    SetScrollPos(bar, SB_CTL, firstShown_ + position_, TRUE);
  }
  // The new previews are collected here while previews_ keeps the old ones alive, because a button
  // goes on using its bitmap without owning it.
  std::vector<tolq::UniqueBitmap> shown;
  tolq::WindowDc screen(nullptr);
  for (int i = 0; i < kPreviewButtons; ++i) {
    HWND button = GetDlgItem(page, kPreviewControls[i]);
    const int index = firstShown_ + i;
    HBITMAP image = nullptr;
    if (list_ && index < count_) {
      tolq::UniqueBitmap picture(CopyImageListPicture(list_, index));
      RECT client{};
      GetClientRect(button, &client);
      if (picture)
        shown.emplace_back(StretchBitmap(screen.get(), picture.get(), client.right, client.bottom, width_, height_));
      image = shown.empty() ? nullptr : shown.back().get();
    }
    SendMessageA(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(image));
    EnableWindow(button, image != nullptr);
    SetWindowLongA(button, GWL_EXSTYLE,
                   GetWindowLongA(button, GWL_EXSTYLE) &
                       ~static_cast<LONG>(WS_EX_STATICEDGE | WS_EX_CLIENTEDGE));
  }
  previews_ = std::move(shown);  // the former previews go after the buttons let them go
  CheckRadioButton(page, IDC_IL_USERSIZE, IDC_IL_FIRSTSIZE,
                   sizeMode_ == kSizeUserDefined ? IDC_IL_USERSIZE : IDC_IL_FIRSTSIZE);
  // Pictures in the list fix its size, so the size choice is open just while the list is empty.
  const bool any = count_ > 0;
  EnableWindow(GetDlgItem(page, IDC_IL_DELETE), any);
  EnableWindow(GetDlgItem(page, IDC_IL_USERSIZE), !any);
  EnableWindow(GetDlgItem(page, IDC_IL_FIRSTSIZE), !any);
  // The selected picture is marked by a sunken edge; the loop above has removed the edge from the
  // other buttons.
  if (any && position_ >= 1 && position_ <= kPreviewButtons) {
    HWND selected = GetDlgItem(page, kPreviewControls[position_ - 1]);
    SetWindowLongA(selected, GWL_EXSTYLE, GetWindowLongA(selected, GWL_EXSTYLE) | WS_EX_STATICEDGE | WS_EX_CLIENTEDGE);
    SetFocus(selected);
  }
  // Changed edge styles show up only after the frame is recalculated, which SWP_FRAMECHANGED asks
  // for.
  for (int control : kPreviewControls)
    SetWindowPos(GetDlgItem(page, control), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_FRAMECHANGED);
  const bool sizes = sizeMode_ == kSizeUserDefined && !any;
  EnableWindow(GetDlgItem(page, IDC_IL_WIDTH), sizes);
  EnableWindow(GetDlgItem(page, IDC_IL_HEIGHT), sizes);
}

void CAbbildungsliste::OnInitDialog(HWND page) {
  // Limits typing to what ReadSizeField can take: 9 characters and the closing zero.
  SendDlgItemMessageA(page, IDC_IL_WIDTH, EM_LIMITTEXT, kSizeFieldSize - 1, 0);
  SendDlgItemMessageA(page, IDC_IL_HEIGHT, EM_LIMITTEXT, kSizeFieldSize - 1, 0);
  ShowPage(page);
}

int CAbbildungsliste::ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM) {
  if (msg == WM_HSCROLL) {
    const ImageScroll scroll = ScrollImages(Scroll(), count_, LOWORD(wParam));
    firstShown_ = scroll.firstShown;
    position_ = scroll.position;
    ShowPage(page);
    return 0;
  }
  if (msg == WM_DESTROY) {
    // The buttons let go of their bitmaps before these are deleted.
    for (int control : kPreviewControls)
      SendDlgItemMessageA(page, control, BM_SETIMAGE, IMAGE_BITMAP, 0);
    ClearPreviews();
    return 0;
  }
  if (msg == WM_COMMAND && HIWORD(wParam) == EN_KILLFOCUS &&
      (LOWORD(wParam) == IDC_IL_WIDTH || LOWORD(wParam) == IDC_IL_HEIGHT)) {
    // A size the user typed counts from the moment the field is left (a picture inserted
    // next takes it); a value of 1 or less is refused when the sheet is applied.
    const int value = ReadSizeField(page, LOWORD(wParam));
    if (sizeMode_ == kSizeUserDefined && count_ == 0 && value > 1 && value <= SHRT_MAX)
      (LOWORD(wParam) == IDC_IL_WIDTH ? width_ : height_) = value;
    return 0;
  }
  if (msg != WM_COMMAND || HIWORD(wParam) != BN_CLICKED)
    return 0;
  const int control = LOWORD(wParam);
  // A click on a button without a picture behind it does not match and changes nothing.
  for (int i = 0; i < kPreviewButtons; ++i)
    if (control == kPreviewControls[i] && firstShown_ + i < count_) {
      position_ = i + 1;
      ShowPage(page);
      return 0;
    }
  switch (control) {
    case IDC_IL_INSERT: {
      char path[MAX_PATH] = {};
      // Cancelling the file choice or failing to insert leaves the page as it is.
      if (ChooseBitmapFile(path, sizeof path) && InsertPictureFile(path))
        ShowPage(page);
      break;
    }
    case IDC_IL_DELETE:
      DeleteSelectedPicture();
      ShowPage(page);
      break;
    case IDC_IL_USERSIZE:
    case IDC_IL_FIRSTSIZE:
      if (count_ == 0) {
        sizeMode_ = control == IDC_IL_USERSIZE ? kSizeUserDefined : kSizeFromFirstPicture;
        EnableWindow(GetDlgItem(page, IDC_IL_WIDTH), sizeMode_ == kSizeUserDefined);
        EnableWindow(GetDlgItem(page, IDC_IL_HEIGHT), sizeMode_ == kSizeUserDefined);
      }
      break;
    default:
      break;
  }
  return 0;
}

int CAbbildungsliste::OnApplyDialog(HWND page) {
  // The fields count just for a user-defined size and an empty list; otherwise the size is settled
  // and the page is accepted.
  if (sizeMode_ != kSizeUserDefined || count_ > 0)
    return 1;
  const int width = ReadSizeField(page, IDC_IL_WIDTH);
  const int height = ReadSizeField(page, IDC_IL_HEIGHT);
  // Both values are checked before either is stored, so a refusal changes neither size. The first
  // wrong field, width before height, gets the focus with its text selected for retyping.
  for (auto [value, control] : {std::pair{width, IDC_IL_WIDTH}, std::pair{height, IDC_IL_HEIGHT}})
    if (value <= 1 || value > SHRT_MAX) {
      SetFocus(GetDlgItem(page, control));
      SendDlgItemMessageA(page, control, EM_SETSEL, 0, -1);
      return 0;
    }
  width_ = width;
  height_ = height;
  return 1;
}

}  // namespace tolq::ui
