/*
 * Runs the text items of a combo box or list box through a table of message numbers, so that the
 * same code serves both controls. Input handlers unpack their data and call virtual operations,
 * which work on ItemWindow() and turn the diagram's indexes from 1 into the control's from 0. The
 * live items are in the control, while saved_ holds the texts read from the diagram or taken from
 * the property page. Reading must follow the record order of WriteItemRecords, after the version.
 * The property sheet's backup covers both the live items and saved_.
 */
#include "ItemList.h"

#include <cstring>

#include "framework/Module.h"
#include "framework/StateBuffer.h"
#include "engine/include/TolqMessages.h"
#include "UiLibrary.h"

namespace tolq::ui {

// Asks for the length first so that the buffer fits the text and its terminator. *text is changed
// only on success.
bool ReadListItem(HWND list, const ItemListMessages& messages, int index, std::string* text) {
  const LRESULT length = SendMessageA(list, messages.textLength, static_cast<WPARAM>(index), 0);
  if (index < 0 || length < 0)
    return false;
  std::string read(static_cast<std::size_t>(length) + 1, '\0');
  const LRESULT copied = SendMessageA(list, messages.text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(read.data()));
  if (copied < 0)
    return false;
  // The control may report more than the real length, so the text is cut at its first zero. Three
  // characters are read into a buffer of four and cut back to three.
  read.resize(std::strlen(read.c_str()));
  *text = std::move(read);
  return true;
}

std::vector<ListItem> ReadListItems(HWND list, const ItemListMessages& messages) {
  std::vector<ListItem> items;
  const LRESULT count = list ? SendMessageA(list, messages.count, 0, 0) : 0;
  for (LRESULT i = 0; i < count; ++i) {
    ListItem item{{}, SendMessageA(list, messages.getData, static_cast<WPARAM>(i), 0)};
    // The result is not checked: an item that cannot be read stays in the vector with an empty
    // text, which keeps vector positions equal to list positions.
    ReadListItem(list, messages, static_cast<int>(i), &item.text);
    items.push_back(std::move(item));
  }
  return items;
}

void DeleteAllListItems(HWND list, const ItemListMessages& messages) {
  if (!list || SendMessageA(list, messages.count, 0, 0) == 0)
    return;
  // A delete answers with the number of items left: three items give 2, 1, 0, and the 0 ends the
  // loop.
  while (SendMessageA(list, messages.remove, 0, 0) > 0) {
  }
}

// For "a\r\n\r\nb" the pieces start at 0, 3 and 5: "a" is kept without its "\r", the middle piece
// becomes empty and is dropped, "b" runs to the end of the text. Then from is 7, past the size of
// 6, and the loop ends.
std::vector<std::string> SplitItemLines(const std::string& text) {
  std::vector<std::string> pieces;
  std::size_t from = 0;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos)
      end = text.size();
    std::string piece = text.substr(from, end - from);
    const std::size_t cr = piece.find('\r');
    if (cr != std::string::npos)
      piece.resize(cr);
    if (!piece.empty())
      pieces.push_back(std::move(piece));
    from = end + 1;
  }
  return pieces;
}

std::string JoinItemLines(const std::vector<ListItem>& items) {
  std::string text;
  for (const ListItem& item : items)
    text += item.text + "\r\n";
  return text;
}

// The message table is kept by reference, so it must outlive the object; the constants
// kComboMessages and kListMessages do.
CItemList::CItemList(const ItemListMessages& messages, bool withData, const ItemListOutputs& outputs)
    : messages_(messages), withData_(withData), outputs_(outputs) {
  UESet(nullptr, 0);
}

// ---- Inputs ---------------------------------------------------------------------------
void CItemList::IN_InsertItem(void* data) {
  if (!data)
    return;
  // The class decides the layout of the data: the 12-byte ItemInput has no datum, so reading one
  // there would go past its end.
  if (withData_) {
    const auto* input = static_cast<const ItemDataInput*>(data);
    InsertItem(input->length, input->text, input->index, input->datum);
  } else {
    const auto* input = static_cast<const ItemInput*>(data);
    InsertItem(input->length, input->text, input->index, 0);
  }
}

void CItemList::IN_DeleteItem(void* data) {
  if (data)
    DeleteItem(*static_cast<const int*>(data));
}

void CItemList::IN_DeleteAllItems(void*) { DeleteAllItems(); }

void CItemList::IN_SetInsertMode(void* data) {
  if (data)
    SetInsertMode(*static_cast<const int*>(data));
}

void CItemList::IN_SendItemCount(void*) { SendItemCount(); }

void CItemList::IN_SelectItem(void* data) {
  if (data)
    SelectItem(*static_cast<const int*>(data));
}

// ---- Item operations ------------------------------------------------------------------
LRESULT CItemList::InsertAtIndex(HWND list, int at, const char* text) {
  const auto textParam = reinterpret_cast<LPARAM>(text);
  // Only the add message sorts; an insert message would put the text at the given place even in a
  // sorted list. The index therefore has no effect here.
  if (withData_ && GetBoolProperty(kPropSort))
    return SendMessageA(list, messages_.add, 0, textParam);
  LRESULT r = SendMessageA(list, messages_.insert, static_cast<WPARAM>(at), textParam);
  // An index past the end is refused: index 9 in a list of three gives at = 8, the insert fails
  // and the text is added instead. Index 0, possible without data, gives -1, which the control
  // takes as the end.
  if (r < 0)
    r = SendMessageA(list, messages_.add, 0, textParam);
  return r;
}

LRESULT CItemList::InsertAtEnd(HWND list, const char* text) {
  return SendMessageA(list, messages_.insert, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

void CItemList::FocusItem(HWND list, LRESULT r) {
  // Selecting scrolls the item into view, and clearing the selection afterwards leaves the list
  // scrolled. In the reverse order the item would stay selected.
  SendMessageA(list, messages_.setSelection, static_cast<WPARAM>(r), 0);
  SendMessageA(list, messages_.setSelection, static_cast<WPARAM>(-1), 0);
}

void CItemList::InsertItem(int length, const char* text, int index, int datum) {
  HWND list = ItemWindow();
  const int mode = GetIntProperty(kPropInsertMode);
  const int usable = UsableLength(text, length);
  const int at = index - 1;
  // With data, read mode needs only the index, so it goes on without a text; the other modes need
  // a text and an index of at least 1. Without data, a usable text is required in every mode, read
  // mode included, and the index is not tested.
  if (withData_) {
    if (mode != kInsertRead && (usable <= 0 || at < 0))
      return;
  } else if (usable <= 0) {
    return;
  }
  if (!list)
    return;
  // The copy holds just the usable characters and ends with a zero, which the window messages
  // need.
  const std::string item = usable > 0 ? std::string(text, static_cast<std::size_t>(usable)) : std::string();
  const auto textParam = reinterpret_cast<LPARAM>(item.c_str());
  // Stays -1 unless an item is put in, so read mode and unknown modes leave before the focus and
  // datum steps.
  LRESULT r = -1;
  switch (mode) {
    case kInsertAtIndex:
      r = InsertAtIndex(list, at, item.c_str());
      break;
    case kInsertFront:
      r = SendMessageA(list, messages_.insert, 0, textParam);
      break;
    case kInsertEnd:
      r = InsertAtEnd(list, item.c_str());
      break;
    case kInsertReplace:
      // Replacing is a delete followed by an insert at the same place. The answer of the delete is
      // ignored: index 4 in a list of three gives at = 3, nothing is deleted and the insert
      // appends. Further out the insert fails too and r is negative.
      SendMessageA(list, messages_.remove, static_cast<WPARAM>(at), 0);
      r = SendMessageA(list, messages_.insert, static_cast<WPARAM>(at), textParam);
      break;
    case kInsertRead: {
      std::string read;
      // A missing item sends nothing; the class with data also skips an empty one.
      if (!ReadListItem(list, messages_, at, &read) || (withData_ && read.empty()))
        break;
      if (withData_) {
        // The text pointer leads into `read`, which lives only to the end of this case. The index
        // goes out as it came in, counted from 1.
        ItemDataInput sent{static_cast<std::int32_t>(read.size()), read.c_str(), index,
                           static_cast<std::int32_t>(SendMessageA(list, messages_.getData, static_cast<WPARAM>(at), 0))};
        MessageFromElObj(outputs_.read, &sent, sizeof sent);
      } else {
        SendString(outputs_.read, read.c_str(), static_cast<int>(read.size()));
      }
      break;
    }
    default:
      break;
  }
  if (r < 0)
    return;
  if (GetBoolProperty(kPropAutoFocusAfterInsert))
    FocusItem(list, r);
  // The datum goes to r, the place the control answered, and not to `at`, because a sorted add or
  // the fallback may have put the item elsewhere.
  if (withData_)
    SendMessageA(list, messages_.setData, static_cast<WPARAM>(r), datum);
}

void CItemList::DeleteItem(int index) {
  if (HWND list = ItemWindow()) {
    SendMessageA(list, messages_.remove, static_cast<WPARAM>(index - 1), 0);
    // The first item is selected after a delete, whichever item was removed.
    SendMessageA(list, messages_.setSelection, 0, 0);
  }
}

void CItemList::DeleteAllItems() { DeleteAllListItems(ItemWindow(), messages_); }

void CItemList::SetInsertMode(int mode) {
  if (mode < kInsertAtIndex || mode > kLastInsertMode)
    return;
  // The property is set as text. One digit is enough because the test above lets only 0 to 4
  // through; a mode of 10 or more would need another conversion.
  const char digit[] = {static_cast<char>('0' + mode), '\0'};
  SetPropertyById(kPropInsertMode, 1, digit);
}

void CItemList::SendItemCount() {
  HWND list = ItemWindow();
  // Without a window the count goes out as 0, so the request is answered either way.
  SendInteger(outputs_.count, list ? static_cast<int>(SendMessageA(list, messages_.count, 0, 0)) : 0);
}

void CItemList::SelectItem(int index) {
  // Index 0 becomes -1, which clears the selection.
  if (HWND list = ItemWindow())
    SendMessageA(list, messages_.setSelection, static_cast<WPARAM>(index - 1), 0);
}

void CItemList::SendItem(int output, HWND list, int selected) {
  std::string text;
  if (!ReadListItem(list, messages_, selected, &text))
    return;
  if (withData_) {
    ItemDataInput sent{static_cast<std::int32_t>(text.size()), text.c_str(), selected + 1,
                       static_cast<std::int32_t>(SendMessageA(list, messages_.getData, static_cast<WPARAM>(selected), 0))};
    MessageFromElObj(output, &sent, sizeof sent);
  } else {
    ItemInput sent{static_cast<std::int32_t>(text.size()), text.c_str(), selected + 1};
    MessageFromElObj(output, &sent, sizeof sent);
  }
}

// ---- Control --------------------------------------------------------------------------
bool CItemList::RecreateControl(const char* base, const char* superclass, DWORD style, bool sortAgain) {
  HWND old = Control();
  if (!old)
    return false;
  // Items, styles, parent and rectangle must be taken before the old window is destroyed.
  const std::vector<ListItem> items = ReadListItems(old, messages_);
  const DWORD oldStyle = static_cast<DWORD>(GetWindowLongA(old, GWL_STYLE));
  const DWORD exStyle = static_cast<DWORD>(GetWindowLongA(old, GWL_EXSTYLE));
  HWND parent = GetParent(old);
  RECT rect;
  GetWindowRect(old, &rect);
  // GetWindowRect answers in screen coordinates, but a child window is created in those of its
  // parent's client area.
  MapWindowPoints(HWND_DESKTOP, parent, reinterpret_cast<POINT*>(&rect), 2);
  // The qualified call runs the base version even when a derived class overrides the method.
  CUIComponent::DestroyObjectWindow();
  const char* name = RegisterSuperclass(base, superclass);
  // Created hidden, so that the window appears only after its style is set, and only if the old
  // one was visible.
  HWND window = CreateWindowExA(exStyle, name, "", style & ~WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                                rect.bottom - rect.top, parent, nullptr, tolq::ModuleInstance(), nullptr);
  if (!window)
    return false;
  SetControlStyle(window, InitialRect(), style);
  ShowWindow(window, (oldStyle & WS_VISIBLE) ? SW_SHOW : SW_HIDE);
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto text = reinterpret_cast<LPARAM>(items[i].text.c_str());
    // Inserting in ascending order makes i the next free place each time. A sorted add chooses its
    // own place, so the datum below is set at r and not at i.
    const LRESULT r = sortAgain ? SendMessageA(window, messages_.add, 0, text)
                             : SendMessageA(window, messages_.insert, static_cast<WPARAM>(i), text);
    if (r >= 0 && withData_)
      SendMessageA(window, messages_.setData, static_cast<WPARAM>(r), items[i].datum);
  }
  return true;
}

// The background colour and the font are passed on even without a control; the other cases handled
// here act only on an existing one.
void CItemList::ApplyProperty(int id, const VARIANT& value) {
  HWND control = Control();
  const bool on = VariantIsOn(value);
  switch (id) {
    case kPropBackColor:
      SetBackgroundColor(GetIntProperty(kPropBackColor));
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropTextColor:
      if (control)
        InvalidateRect(control, nullptr, TRUE);
      break;
    case kPropFont:
      ApplyFontDescription();
      break;
    case kPropVisible:
      if (control)
        ShowWindow(control, on ? SW_SHOW : SW_HIDE);
      break;
    case kPropEnabled:
      if (control && IsWindow(control))
        EnableWindow(control, on);
      break;
    default:
      break;
  }
}

HBRUSH CItemList::GetBackgroundBrush(HDC dc) {
  // Text is drawn without a background of its own, so the brush's colour shows between the
  // letters.
  SetBkMode(dc, TRANSPARENT);
  return ControlColors(dc, true);
}

bool CItemList::HandleMenu(GUIMESSAGE* msg, int menu, int propertiesCommand, int clearCommand) {
  if (msg->Message == GUIMSG_INIT) {
    // An init message of another segment falls through to the false below and is left to the
    // caller. For the own segment the base handler is called here, and true tells the caller not
    // to pass the message on again.
    if (IsOwnSegment(*msg)) {
      OfferMenu(msg->intParam, menu);
      CElemObjectUIWindow::OnGUIMessage(msg);
      return true;
    }
  }
  // A menu choice ends with false even when it was one of the two commands. Clearing empties the
  // control only; saved_ keeps its texts.
  if (msg->Message == GUIMSG_MENUSELECT && msg->vpParam) {
    const int command = *static_cast<const int*>(msg->vpParam);
    if (command == propertiesCommand)
      ShowPropertySheet();
    else if (command == clearCommand && Control())
      SendMessageA(Control(), messages_.reset, 0, 0);
  }
  return false;
}

// ---- Page -----------------------------------------------------------------------------
void CItemList::ItemsToPageEdit(HWND page, int edit) const {
  HWND item = GetDlgItem(page, edit);
  if (!item || !GetBoolProperty(kPropSaveContent))
    return;
  const std::string text = JoinItemLines(ReadListItems(Control(), messages_));
  SendMessageA(item, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
}

void CItemList::PageEditToItems(HWND page, int edit, int saveCheck) {
  HWND item = GetDlgItem(page, edit);
  if (!item || IsDlgButtonChecked(page, saveCheck) != BST_CHECKED)
    return;
  const int length = GetWindowTextLengthA(item);
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  // One place more than the length is reserved for the terminator; the text is then cut to the
  // number of characters really copied.
  text.resize(static_cast<std::size_t>(GetWindowTextA(item, text.data(), length + 1)));
  saved_ = SplitItemLines(text);
  HWND control = Control();
  if (saved_.empty() || !control)
    return;
  SendMessageA(control, messages_.reset, 0, 0);
  // The page lines carry no datum, so only the texts are put back.
  for (std::size_t j = 0; j < saved_.size(); ++j)
    SendMessageA(control, messages_.insert, j, reinterpret_cast<LPARAM>(saved_[j].c_str()));
}

// PageEditToItems takes the lines over only when this box is checked, so a change in the edit is
// enough to have them applied.
void CItemList::MarkItemsEdited(HWND page, UINT msg, WPARAM wParam, int edit, int saveCheck) {
  if (msg == WM_COMMAND && LOWORD(wParam) == edit && HIWORD(wParam) == EN_CHANGE)
    CheckDlgButton(page, saveCheck, BST_CHECKED);
}

void CItemList::SavePropertyBackup() {
  CUIComponent::SavePropertyBackup();
  itemsBackup_ = ReadListItems(ItemWindow(), messages_);
  savedBackup_ = saved_;
}

void CItemList::RestorePropertyBackup() {
  CUIComponent::RestorePropertyBackup();
  // Restored before the window test, so that the saved texts come back even when there is no list.
  saved_ = savedBackup_;
  HWND list = ItemWindow();
  if (!list)
    return;
  SendMessageA(list, messages_.reset, 0, 0);
  for (std::size_t i = 0; i < itemsBackup_.size(); ++i) {
    // Inserting at explicit places restores the former order even in a sorted list, which an add
    // would sort anew.
    const LRESULT r = SendMessageA(list, messages_.insert, i, reinterpret_cast<LPARAM>(itemsBackup_[i].text.c_str()));
    if (r >= 0)
      SendMessageA(list, messages_.setData, static_cast<WPARAM>(r), itemsBackup_[i].datum);
  }
}

void CItemList::ReleasePropertyBackup() {
  CUIComponent::ReleasePropertyBackup();
  itemsBackup_.clear();
  savedBackup_.clear();
}

// ---- State ----------------------------------------------------------------------------
void CItemList::AddSavedItems(HWND list, bool atIndex) const {
  for (std::size_t i = 0; i < saved_.size(); ++i) {
    const auto text = reinterpret_cast<LPARAM>(saved_[i].c_str());
    if (atIndex)
      SendMessageA(list, messages_.insert, i, text);
    else
      SendMessageA(list, messages_.add, 0, text);
  }
}

void CItemList::WriteItemRecords() {
  WriteColorTable();
  // A zero here is the last of these records. No count follows, and ReadItemRecords stops at the
  // same point.
  const std::int32_t save = GetIntProperty(kPropSaveContent);
  WriteData(&save, sizeof save);
  if (save == 0)
    return;
  std::vector<std::string> texts;
  // Both are tested because a combo box's holding list can answer as ItemWindow() while no control
  // exists; saved_ is written then.
  if (HWND list = ItemWindow(); list && Control()) {
    for (ListItem& item : ReadListItems(list, messages_))
      texts.push_back(std::move(item.text));
  } else {
    texts = saved_;
  }
  const auto count = static_cast<std::int32_t>(texts.size());
  WriteData(&count, sizeof count);
  // The terminator is counted, so "abc" gives a record of 4 bytes and an empty text one of 1 byte.
  // A record of length 0 would end the list when read back.
  for (const std::string& text : texts)
    WriteData(text.c_str(), static_cast<int>(text.size()) + 1);
}

HRESULT CItemList::PackData() {
  WriteItemRecords();
  return CUIComponent::PackData();
}

namespace {

// An int32 record; false when the record is missing or of another size.
bool ReadIntRecord(const void* data, int length, std::int32_t* value) {
  tolq::RecordReader reader(data, length);
  return length == static_cast<int>(sizeof *value) && reader.Read(value);
}

}  // namespace

int CItemList::ReadVersionNumber(const char* const* versions, int count) {
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  const tolq::RecordReader record(data, length);
  for (int i = 0; i < count; ++i)
    if (record.HasVersion(versions[i]))
      return i + 1;
  return 0;
}

void CItemList::ReadItemRecords(bool takeColors, bool withItems) {
  // The colour record is consumed even when its colours are not wanted; otherwise it would be read
  // as SaveContent.
  if (takeColors)
    ReadColorTable();
  else
    SkipRecord();
  if (!withItems)
    return;
  const void* data = nullptr;
  int length = 0;
  GetDataPtr(&data, &length);
  std::int32_t save = 0;
  if (!ReadIntRecord(data, length, &save) || save == 0)
    return;
  GetDataPtr(&data, &length);
  std::int32_t count = 0;
  if (!ReadIntRecord(data, length, &count))
    return;
  // Reached only after a readable count, so a zero SaveContent or a bad record leaves the earlier
  // list as it was.
  saved_.clear();
  // Entries are made as records come, never from the stored count alone.
  for (std::int32_t i = 0; i < count; ++i) {
    GetDataPtr(&data, &length);
    // A missing record ends the list early and keeps what was read: a count of 5 with three
    // records gives three entries.
    if (!data || length <= 0)
      break;
    const auto* text = static_cast<const char*>(data);
    // The search stays inside the record. Four bytes holding "abc" and its zero give 3 characters;
    // a record without a zero is taken whole.
    const void* end = std::memchr(text, 0, static_cast<std::size_t>(length));
    saved_.emplace_back(text, end ? static_cast<std::size_t>(static_cast<const char*>(end) - text)
                                  : static_cast<std::size_t>(length));
  }
}

}  // namespace tolq::ui
