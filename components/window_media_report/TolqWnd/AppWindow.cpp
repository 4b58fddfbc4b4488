// The application window element: pins, properties, opening and closing, modal disabling
// and the state record. The window itself: AppWindowProc.cpp.
#include "AppWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "AppWindowProc.h"
#include "framework/LibraryState.h"
#include "framework/WindowMap.h"

namespace tolq::wnd {
namespace {

// Keeps an application window's settings in a property table and a colour table and opens, hides,
// blocks and saves the window by them. The In_ methods decode pin data and pass it to methods such
// as SetPropertyById and OpenWindow, which change the tables or the window and answer through
// output pins. Level 1 is treated apart from higher levels, where opening and closing go through
// GUI messages. The later window classes build on CWindow with inputs and a version record of
// their own, and each UnpackData has to read records in the order its PackData wrote them.
constexpr char kVersion1[] = "Version 01.0001";
constexpr char kVersion2[] = "Version 01.0002";
constexpr const char* kColorEntryNames[] = {"Hintergrundfarbe"};

void SetVersion(char (&out)[kVersionTextSize], const char* text) {
  // Clearing the whole array first gives the saved record defined bytes after the text, and
  // copying at most size - 1 characters keeps a terminator.
  std::memset(out, 0, sizeof out);
  std::memcpy(out, text, std::min(std::strlen(text), sizeof out - 1));
}

int ReadInt(const void* data) {
  // Null gives 0; otherwise the data must hold at least four bytes. They are copied because pin
  // data and records need not be aligned for an int.
  int value = 0;
  if (data)
    std::memcpy(&value, data, sizeof value);
  return value;
}

// Reads a one-record class version: kept when it is the class's version text.
template <class Element>
void ReadClassVersion(Element* element, char (&version)[kVersionTextSize]) {
  const void* data = nullptr;
  int length = 0;
  // The record is consumed even if its version does not match, so the base class's reads that
  // follow stay in step.
  element->GetDataPtr(&data, &length);
  RecordReader record(data, length);
  if (record.HasVersion(kClassVersion))
    SetVersion(version, kClassVersion);
}

// Carries both values through the single LPARAM of the enumeration. It lives on BroadcastEnable's
// stack, which is enough because enumeration and SendMessage both finish before that returns.
struct EnableRequest {
  WPARAM flag;
  int instanceId;
};

BOOL CALLBACK SendEnableToAppWindow(HWND window, LPARAM data) {
  char name[32];
  // Other top-level windows of the thread are passed over; the class name is compared without
  // regard to case.
  if (GetClassNameA(window, name, sizeof name) > 0 && lstrcmpiA(name, APPWINDOW_CLASS) == 0) {
    const auto* request = reinterpret_cast<const EnableRequest*>(data);
    SendMessageA(window, AWM_ENABLE, request->flag, request->instanceId);
  }
  // TRUE continues the enumeration, also after a match, since several application windows can be
  // open.
  return TRUE;
}

}  // namespace

// AWM_ENABLE {flag, instance id} to every top-level application window of this thread.
void BroadcastEnable(int flag, int instanceId) {
  EnableRequest request{static_cast<WPARAM>(flag), instanceId};
  EnumThreadWindows(GetCurrentThreadId(), SendEnableToAppWindow, reinterpret_cast<LPARAM>(&request));
}

// An element that is not a CWindow gives null, so callers have to check the result.
CWindow* WindowElementOf(HWND window) { return dynamic_cast<CWindow*>(HwndMapLookup(window)); }

// ---------------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------------
CWindow::CWindow() {
  // Base constructors run first, so a derived window hands over In_Open before its own inputs.
  static const OBJ_PROC inputs[] = {ToObjProc(&CWindow::In_Open)};
  UESet(inputs, 1);
  SetVersion(version_, kCurrentVersion);
  properties_.Append(kAppWindowProperties, kBaseCount);
  colors_.InitEntries(1, kColorEntryNames);
  ColorEntry& background = *colors_.GetEntry(kColorEntryBackground);
  // The default background is held twice, as an entry of the colour table and as the back colour
  // property, and both must name the same system colour.
  background.Color = GetSysColor(COLOR_BTNFACE);
  background.SysColorLetter = CodeFromSysColor(COLOR_BTNFACE);
  properties_.SetSysColor(kIdBackColor, COLOR_BTNFACE);
}

CWindow::~CWindow() {
  const HWND window = Window();
  if (window && IsWindow(window) && GetLevel() == 1) {
    const HWND parent = ParentOf(window);
    if (parent && parent != GetHostWindow()) {
      // The window is moved back to the host first, because DestroyWindow also destroys the
      // children of the parent it is given.
      SetParent(window, GetHostWindow());
      DestroyWindow(parent);
    }
  }
}

void CWindow::In_Open(void* data) {
  // Null has to be caught here: ReadInt would turn it into 0, which would be passed on as a
  // command. The other inputs that read a number do the same.
  if (data)
    OpenWindow(ReadInt(data));
}

CWindow2::CWindow2() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CWindow2::In_SetProperty), ToObjProc(&CWindow2::In_GetProperty),
                                    ToObjProc(&CWindow2::In_Visible), ToObjProc(&CWindow2::In_Enabled)};
  UESet(inputs, 4);
  SetVersion(version_, kClassVersion);
  // The additional properties go behind the base ones, which keep their positions; ReadTable
  // matches stored entries by position.
  Properties().Append(kAppWindow2Properties, kExtendedCount - kBaseCount);
}

CWindow3::CWindow3() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CWindow3::In_MoveTo)};
  UESet(inputs, 1);
  SetVersion(version_, kClassVersion);
}

CWindow4::CWindow4() {
  static const OBJ_PROC inputs[] = {ToObjProc(&CWindow4::In_FocusChild)};
  UESet(inputs, 1);
  SetVersion(version_, kClassVersion);
}

// ---------------------------------------------------------------------------------------
// Inputs
// ---------------------------------------------------------------------------------------
void CWindow2::In_SetProperty(void* data) {
  const auto* record = static_cast<const PropertyAssignment*>(data);
  if (record)
    SetPropertyById(record->id, record->value.text, record->value.length);
}

void CWindow2::In_GetProperty(void* data) {
  if (data)
    GetPropertyById(ReadInt(data));
}

void CWindow2::In_Visible(void* data) {
  if (data)
    SetVisible(ReadInt(data));
}

void CWindow2::In_Enabled(void* data) {
  if (data)
    SetEnabled(ReadInt(data));
}

void CWindow3::In_MoveTo(void* data) {
  const auto* rect = static_cast<const AppWindowRectRecord*>(data);
  if (rect)
    MoveTo(rect->x, rect->y, rect->width, rect->height);
}

void CWindow4::In_FocusChild(void* data) {
  if (data)
    FocusChild(ReadInt(data));
}

// ---------------------------------------------------------------------------------------
// Properties
// ---------------------------------------------------------------------------------------
void CWindow::SetPropertyById(int id, const char* text, int length) {
  // A refused assignment ends here, with nothing applied or redrawn.
  if (!SetPropertyText(id, text, length))
    return;
  ApplyProperties(1);
  const HWND window = Window();
  // This follows ApplyProperties so that it has the last word: in editing at level 1 the window
  // ends up disabled whatever its properties say.
  if (IsEditing() && GetLevel() == 1 && window)
    EnableWindow(window, FALSE);
  if (IsRunning() && id == kIdBackColor && window && IsWindow(window))
    RedrawWindow(window, nullptr, nullptr, RDW_FRAME | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE | RDW_UPDATENOW);
  InvalidateView(SHELL_VIEW, nullptr, 1);
}

void CWindow::GetPropertyById(int id) {
  std::string text;
  if (!properties_.Answer(id, &text))
    return;
  // The answer points into `text`, so it is valid only during the call below.
  PinString answer{static_cast<std::int32_t>(text.size()), text.c_str()};
  MessageFromElObj(kOutputProperty, &answer, sizeof answer);
}

// The whole number is judged: cut to its first character a negative number would read as
// "-", that is off.
void CWindow::SetVisible(int value) {
  const std::string text = std::to_string(value);
  SetPropertyById(kIdVisible, text.c_str(), static_cast<int>(text.size()));
}

void CWindow::SetEnabled(int value) {
  const std::string text = std::to_string(value);
  SetPropertyById(kIdEnabled, text.c_str(), static_cast<int>(text.size()));
}

void CWindow::TakeBackColorFromTable() {
  const ColorEntry* entry = colors_.GetEntry(kColorEntryBackground);
  if (!entry)
    return;
  // Letters from kFirstSystem upwards stand for system colours. They are passed on as a system
  // colour index and not as the RGB value they have at the moment.
  if (entry->SysColorLetter >= CColorTable::kFirstSystem) {
    properties_.SetSysColor(kIdBackColor, SysColorFromCode(entry->SysColorLetter));
    return;
  }
  char text[16];
  // An RGB colour is stored as decimal text: RGB(0, 0, 255) is 0x00FF0000 and becomes "16711680".
  // 16 characters hold any 32-bit value with its sign.
  std::snprintf(text, sizeof text, "%ld", static_cast<long>(entry->Color));
  properties_.SetText(kIdBackColor, text, static_cast<int>(std::strlen(text)));
}

// ---------------------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------------------
void CWindow::OpenWindow(int command) {
  const HWND window = Window();
  const bool exists = window && IsWindow(window);
  switch (command) {
    case kCommandClose: {
      // inClosed_ is set while the closed pulse is being sent, so a close command arriving in that
      // time does not start a second closing.
      if (inClosed_)
        return;
      // Set before anything else is done; OnQueryEndSession reads it to learn whether the request
      // led to a close.
      closed_ = true;
      const HWND host = GetHostWindow();
      if (GetLevel() == 1) {
        if (HostIsRuntimeView()) {
          // Posted and not sent, so the present call finishes before the host handles its closing.
          PostMessageA(host, WM_CLOSE, 0, 0);
        } else if (exists) {
          SendMessageA(window, AWM_HOTKEYS, 0, 0);
          if (host && (!IsWindowVisible(host) || IsIconic(host)))
            SendMessageA(host, WM_SIZE, SIZE_MINIMIZED, 0);
          RECT area{};
          GetWindowRect(window, &area);
          InvalidateRect(nullptr, &area, TRUE);
          if (HWND diagram = GetHwnd(0))
            BringWindowToTop(diagram);
        }
      } else {
        // Modal disabling is lifted before the owner is activated and this window hidden. If the
        // owner were still disabled when the active window disappears, Windows would activate some
        // other window.
        if (owner_ && IsWindow(owner_) && owner_ != GetActiveWindow() &&
            properties_.GetInt(kIdStyle) == kModalDialog)
          BroadcastEnable(0, instanceId_);
        if (owner_ && IsWindow(owner_))
          SetActiveWindow(owner_);
        if (exists)
          ShowWindow(window, SW_HIDE);
        if (owner_ && IsWindow(owner_))
          UpdateWindow(owner_);
        // The message carries the address of this local, so it is valid only until SendGUIMessage
        // returns.
        short sublevel = static_cast<short>(GetLevel() - 1);
        GUIMESSAGE close{GUIMSG_DISPLAYOFF, nullptr, SHELL_VIEW, &sublevel};
        SendGUIMessage(&close);
      }
      NotifyClosed();
      return;
    }
    case kCommandOpen: {
      // An open command for an existing window does nothing; it does not show a hidden one again.
      if (exists)
        return;
      short sublevel = static_cast<short>(GetLevel() - 1);
      GUIMESSAGE open{GUIMSG_DISPLAYON, nullptr, SHELL_VIEW, &sublevel};
      SendGUIMessage(&open);
      // The handle is asked for again, since the one read at the top dates from before the message
      // that creates the window.
      const HWND created = Window();
      if (created && IsWindow(created))
        ShowWindow(created, properties_.IsOn(kIdOpenMaximized) && !HasChildStyle() ? SW_SHOWMAXIMIZED : SW_SHOW);
      return;
    }
    case kCommandRedraw:
      if (IsRunning() && exists)
        RedrawWindow(window, nullptr, nullptr,
                     RDW_FRAME | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE | RDW_INVALIDATE);
      return;
    default:
      return;
  }
}

void CWindow::AfterOpenWindow() {
  const HWND window = Window();
  if (!window || !IsWindow(window))
    return;
  // Marks the first child that is not itself an application window as the start of a group, which
  // dialog keyboard handling uses for the arrow keys, and stops there.
  for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
    char name[32];
    if (GetClassNameA(child, name, sizeof name) > 0 && lstrcmpiA(name, APPWINDOW_CLASS) == 0)
      continue;
    SetWindowLongA(child, GWL_STYLE, GetWindowLongA(child, GWL_STYLE) | WS_GROUP);
    break;
  }
  if (properties_.GetInt(kIdStyle) == kModalDialog) {
    // The broadcast goes to the application windows of the thread, this one among them.
    // AdjustDisableCount therefore takes one count back for this window: from 1 it returns to 0,
    // and the enabled property decides.
    BroadcastEnable(1, instanceId_);
    EnableWindow(window, AdjustDisableCount(0, instanceId_));
  }
}

void CWindow2::AfterOpenWindow() {
  CWindow::AfterOpenWindow();
  if (GetLevel() >= 2)
    SendPulse(kOutputShown, inShown_);
}

// `reentry` is the caller's own flag for that output, so a pulse that triggers itself again is
// dropped while the other output can still send.
void CWindow::SendPulse(int output, bool& reentry) {
  if (reentry)
    return;
  reentry = true;
  SetPostMode();
  MessageFromElObj(output, ImpulsData(), IMPULS_SIZE);
  reentry = false;
}

void CWindow2::NotifyClosed() { SendPulse(kOutputClosed, inClosed_); }

void CWindow2::NotifyShown() { SendPulse(kOutputShown, inShown_); }

void CWindow2::OnCloseRequest() {
  // With this property on, the window stays open and the diagram is merely told of the request;
  // closing then takes a close command.
  if (!Properties().IsOn(kIdRequestClose)) {
    OpenWindow(kCommandClose);
    return;
  }
  SetPostMode();
  MessageFromElObj(kOutputCloseRequested, ImpulsData(), IMPULS_SIZE);
}

int CWindow::OnQueryEndSession() {
  // Cleared first so that an earlier close is not mistaken for an answer. If OnCloseRequest just
  // reports the request, closed_ stays false and the result is 0.
  closed_ = false;
  OnCloseRequest();
  return closed_ ? 1 : 0;
}

int CWindow::AdjustDisableCount(int flag, int instanceId) {
  const HWND window = Window();
  // A request from another instance changes no count and gets the present state of the window.
  if (instanceId != instanceId_)
    return window && IsWindowEnabled(window) ? 1 : 0;
  // Requests are counted so that nested modal dialogs work: two of them make 2, closing one leaves
  // 1 and the window stays disabled, closing the other allows it again. The count does not fall
  // below 0, and other flags only query.
  if (flag == 1)
    ++disableCount_;
  else if (flag == 0 && disableCount_ > 0)
    --disableCount_;
  return disableCount_ == 0 && properties_.IsOn(kIdEnabled) ? 1 : 0;
}

void CWindow3::NotifyShown() {
  if (!IsRuntimeMode()) {
    // -1 matches no real size, so ReportClientSize does not drop the report as unchanged. The size
    // goes out before the shown pulse.
    lastWidth_ = -1;
    lastHeight_ = -1;
    RECT client{};
    if (HWND window = Window())
      GetClientRect(window, &client);
    ReportClientSize(client.right, client.bottom);
  }
  CWindow2::NotifyShown();
}

void CWindow3::ReportClientSize(int width, int height) {
  if (!IsRunning() || !shown_)
    return;
  if (width == lastWidth_ && height == lastHeight_)
    return;
  // Stored before sending, because the messages dispatched below can lead back here with the same
  // size, which then returns at once.
  lastWidth_ = width;
  lastHeight_ = height;
  AppWindowRectRecord size{0, 0, width, height};
  SetPostMode();
  MessageFromElObj(kOutputClientSize, &size, sizeof size);
  // Let the window repaint before the diagram reacts to the new size.
  static const UINT kPaintMessages[] = {WM_NCPAINT, WM_PAINT, WM_ERASEBKGND};
  // After each dispatched message the search starts again with the first kind, and it ends when a
  // pass finds none of the three. WM_PAINT remains pending until its window has validated its
  // update region, so the loop relies on paint handling doing that.
  for (bool found = true; found;) {
    found = false;
    for (UINT message : kPaintMessages) {
      MSG msg;
      if (PeekMessageA(&msg, nullptr, message, message, PM_REMOVE)) {
        DispatchMessageA(&msg);
        found = true;
        break;
      }
    }
  }
}

void CWindow3::MoveTo(int x, int y, int width, int height) {
  const HWND window = Window();
  if (window && IsWindow(window)) {
    MoveWindow(window, x, y, width, height, TRUE);
    UpdateWindow(window);
  }
  if (IsRunning()) {
    // While running, the rectangle is remembered even if there is no window to move.
    moveTo_ = {x, y, width, height};
    moved_ = true;
  }
}

void CWindow4::FocusChild(int n) {
  const HWND window = Window();
  if (n < 1 || !window || !IsWindow(window))
    return;
  // Children are counted from 1 in z-order: 1 is the topmost, 3 is two steps below it. A number
  // beyond the last child ends with null and leaves the focus alone.
  HWND child = GetTopWindow(window);
  for (int i = 1; child && i < n; ++i)
    child = GetWindow(child, GW_HWNDNEXT);
  if (child)
    SetFocus(child);
}

// ---------------------------------------------------------------------------------------
// Standard messages 23 and 24
// ---------------------------------------------------------------------------------------
void CWindow::OnBlock() {
  const HWND window = Window();
  if (GetLevel() != 1 || !window || !IsWindow(window))
    return;
  // Added up and not assigned: a second block finds the window already disabled and adds 0, which
  // keeps the 1 of the first.
  wasEnabled_ += IsWindowEnabled(window) ? 1 : 0;
  EnableWindow(window, FALSE);
  if (HWND top = GetAncestor(GetHostWindow(), GA_ROOT))
    SetActiveWindow(top);
}

void CWindow::OnUnblock() {
  const HWND window = Window();
  if (GetLevel() == 1 && wasEnabled_ && IsRunning() && window && IsWindow(window))
    EnableWindow(window, TRUE);
  // Reset in every case, so one unblock ends any number of blocks.
  wasEnabled_ = 0;
}

// ---------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------
HRESULT CWindow::PackData() {
  // The record order is version, count, descriptor table, a name and a value per property, colour
  // image, then the framework's data. UnpackData depends on it.
  WriteData(version_, sizeof version_);
  const std::int32_t count = properties_.Count();
  WriteData(&count, sizeof count);
  std::vector<PropertyDescriptor> entries(count);
  for (int i = 0; i < count; ++i) {
    const PropertyEntry& e = properties_.Entry(i);
    // The text pointers are stored as null, since addresses mean nothing in a saved state. The
    // sizes leave out the terminator, which the text records include: "abc" has size 3 and a
    // record of 4 bytes.
    entries[i] = {static_cast<std::int32_t>(e.name.size()), nullptr, e.valueType,
                  static_cast<std::int32_t>(e.value.size()), nullptr, e.one, e.id, e.extra};
  }
  WriteData(entries.data(), static_cast<int>(entries.size() * sizeof(PropertyDescriptor)));
  for (int i = 0; i < count; ++i) {
    const PropertyEntry& e = properties_.Entry(i);
    WriteData(e.name.c_str(), static_cast<int>(e.name.size() + 1));
    // The empty record keeps two records per property, which ReadTable counts on; it takes no
    // value from an empty one.
    if (e.valueType == kTypeFont && e.id == kIdFont)
      WriteData(nullptr, 0);
    else
      WriteData(e.value.c_str(), static_cast<int>(e.value.size() + 1));
  }
  // The first call without a buffer returns the size needed, the second fills the image.
  std::vector<BYTE> image(colors_.Pack(0, nullptr));
  if (!image.empty())
    colors_.Pack(0, image.data());
  WriteData(image.data(), static_cast<int>(image.size()));
  return CElemObjectUIWindow::PackData();
}

// The stored table: the first min(stored, current) entries take the stored value type and
// eighth field (and, with storedIds, the id), then their names and values; the records of
// further stored entries are read and skipped.
void CWindow::ReadTable(int storedCount, const void* entries, int entriesLength, bool storedIds) {
  // The stored count is not relied on beyond the table's bytes: a count of 100 with room for 3
  // whole descriptors gives 3.
  const int described = std::min(storedCount, entriesLength / static_cast<int>(sizeof(PropertyDescriptor)));
  const int taken = std::min(described, properties_.Count());
  for (int i = 0; i < taken; ++i) {
    PropertyDescriptor stored;
    // Copied out because the record need not be aligned for the struct.
    std::memcpy(&stored, static_cast<const BYTE*>(entries) + i * sizeof stored, sizeof stored);
    PropertyEntry& entry = properties_.Entry(i);
    entry.valueType = stored.valueType;
    entry.extra = stored.extra;
    if (storedIds)
      entry.id = stored.id;
  }
  for (int i = 0; i < described; ++i) {
    const void* name = nullptr;
    int nameLength = 0;
    GetDataPtr(&name, &nameLength);
    const void* value = nullptr;
    int valueLength = 0;
    GetDataPtr(&value, &valueLength);
    // Skipped only after both records were fetched, so that the colour image is the next record
    // once the loop ends.
    if (i >= taken)
      continue;
    PropertyEntry& entry = properties_.Entry(i);
    const auto* nameText = static_cast<const char*>(name);
    const auto* valueText = static_cast<const char*>(value);
    // strnlen bounds the text by its record, so a missing terminator does no harm; an empty record
    // keeps the present name.
    if (name && nameLength > 0)
      entry.name.assign(nameText, strnlen(nameText, nameLength));
    if (value && valueLength > 0) {
      // Type and id were already taken from the stored table by the first loop, so they decide how
      // the value is read. A font record that is too short leaves font_ unchanged.
      if (entry.valueType == kTypeFont && entry.id == kIdFont) {
        if (valueLength >= kFontBytes)
          std::memcpy(&font_, value, kFontBytes);
      } else {
        entry.value.assign(valueText, strnlen(valueText, valueLength));
      }
    }
  }
}

HRESULT CWindow::UnpackData() {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  RecordReader version(data, length);
  const bool v3 = version.HasVersion(kCurrentVersion);
  const bool v2 = version.HasVersion(kVersion2);
  if (v3 || v2 || version.HasVersion(kVersion1)) {
    const void* count = nullptr;
    int countLength = 0;
    GetDataPtr(&count, &countLength);
    const void* entries = nullptr;
    int entriesLength = 0;
    // The table is fetched only when the count record is whole.
    if (count && countLength >= static_cast<int>(sizeof(std::int32_t)))
      GetDataPtr(&entries, &entriesLength);
    if (entries && entriesLength > 0)
      ReadTable(std::max(ReadInt(count), 0), entries, entriesLength, v3 || v2);
  }
  // The colour image exists only from the current version on. There the colour table leads, and
  // the back colour property is set from it.
  if (v3) {
    const void* image = nullptr;
    int imageLength = 0;
    GetDataPtr(&image, &imageLength);
    if (image && imageLength > 0)
      colors_.Unpack(0, image, static_cast<std::size_t>(imageLength));
    TakeBackColorFromTable();
  } else if (properties_.GetInt(kIdBackColor) == -1) {
    // For older states the property leads: -1 becomes the system's button colour.
    properties_.SetSysColor(kIdBackColor, COLOR_BTNFACE);
  } else if (ColorEntry* entry = colors_.GetEntry(kColorEntryBackground)) {
    // Otherwise the colour table takes over the property's value, where the mask keeps the three
    // colour bytes and clears the top one.
    entry->Color = static_cast<COLORREF>(properties_.GetInt(kIdBackColor)) & 0x00FFFFFF;
  }
  return CElemObjectUIWindow::UnpackData();
}

HRESULT CWindow2::PackData() {
  // Each class writes its version ahead of its base, so a CWindow4 state begins with the versions
  // of CWindow4, CWindow3 and CWindow2, followed by CWindow's records.
  WriteData(version_, sizeof version_);
  return CWindow::PackData();
}

HRESULT CWindow2::UnpackData() {
  ReadClassVersion(this, version_);
  return CWindow::UnpackData();
}

HRESULT CWindow3::PackData() {
  WriteData(version_, sizeof version_);
  return CWindow2::PackData();
}

HRESULT CWindow3::UnpackData() {
  ReadClassVersion(this, version_);
  return CWindow2::UnpackData();
}

HRESULT CWindow4::PackData() {
  WriteData(version_, sizeof version_);
  return CWindow3::PackData();
}

HRESULT CWindow4::UnpackData() {
  // The derived class reads first, mirroring PackData; calling the base before this would make it
  // take this class's version record for its own.
  ReadClassVersion(this, version_);
  return CWindow3::UnpackData();
}

}  // namespace tolq::wnd
