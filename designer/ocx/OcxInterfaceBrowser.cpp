/*
 * Runs a property sheet whose three pages share one dialog procedure and differ by the PageKind in
 * their page parameter. Each list row carries, as item data, the address of a description the
 * record holds; those addresses link the left list to the right one, so the descriptions must stay
 * in place while the sheet is open. Selecting and moving rows changes the list boxes only. The
 * record is written when a page receives PSN_APPLY, and a flag shared by the pages then tells the
 * caller that the choice was stored.
 */
#include "designer/ocx/OcxInterfaceBrowser.h"

#include <commctrl.h>
#include <prsht.h>

#include <algorithm>
#include <cstring>
#include <iterator>

#include "framework/Module.h"
#include "activex/marshal/VariantMarshal.h"
#include "designer/DesignerRes.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

// Signatures name the automation types only (codes below VT_FILETIME).
constexpr unsigned kFirstUnnamedType = 32;
// Indexed by the parameter's flag value, where bit 1 is in and bit 2 is out, so 3 gives "IN OUT".
// The order of the entries must not change.
constexpr const char* kDirectionNames[] = {" ", "IN", "OUT", "IN OUT"};
constexpr USHORT kPointerModifier = VT_PTR;

// The length is bounded by the array size, so a text that fills its array without a terminating
// zero is not read past the end.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Works on descriptions whose name is a char array: sizeof has to see the array itself, as a
// pointer would give the pointer's size.
template <class Desc>
std::string NameOf(const Desc& desc) {
  return Field(desc.name, sizeof desc.name);
}

// The type name of a result, parameter or property: its own name, else the display name.
template <class Desc>
std::string TypeOf(const Desc& desc) {
  // The type name from the description wins over the VARIANT code; a code without a display name
  // then leaves the type empty.
  const std::string own = Field(desc.typeName, sizeof desc.typeName);
  return own.empty() ? ComTypeDisplayName(desc.vt) : own;
}

// "*" for a pointer, else a blank and the modifier's display name.
std::string ModifierText(USHORT modifier) {
  // Zero means no modifier and adds nothing. VT_PTR turns "Long" into "Long*", while a modifier
  // from 32 up has no display name and adds just the blank.
  if (!modifier)
    return {};
  return modifier == kPointerModifier ? "*" : " " + ComTypeDisplayName(modifier);
}

// A vt of 3 with modifier 26 gives "[3,26]"; outside internal mode the suffix is empty, so callers
// append it without a test.
std::string InternalSuffix(USHORT vt, USHORT modifier, bool internalMode) {
  return internalMode ? "[" + std::to_string(vt) + "," + std::to_string(modifier) + "]" : std::string();
}

enum class PageKind { kMethods, kEvents, kProperties };

// What a page works on; its page parameter.
struct BrowserPage {
  // Not owned; the record is the caller's and must outlive the sheet.
  COcxTypeInfo* record;
  PageKind kind;
  bool internalMode;
  // One flag for the whole sheet, a local of ShowOcxInterfaceBrowser, set by whichever page stores
  // its list.
  bool* stored;
};

// The page's kind is what tells the real type behind desc: OcxPropertyDesc on the properties page,
// OcxMemberDesc on the two others. A pointer from another page's list would be cast to the wrong
// type.
std::string ItemText(const BrowserPage& page, const void* desc) {
  if (page.kind == PageKind::kProperties)
    return NameOf(*static_cast<const OcxPropertyDesc*>(desc));
  const auto& member = *static_cast<const OcxMemberDesc*>(desc);
  return page.kind == PageKind::kMethods ? MethodListText(member) : NameOf(member);
}

std::string CallText(const BrowserPage& page, const void* desc) {
  switch (page.kind) {
    case PageKind::kMethods:
      return MethodCallText(*static_cast<const OcxMemberDesc*>(desc), page.internalMode);
    case PageKind::kEvents:
      return EventCallText(*static_cast<const OcxMemberDesc*>(desc), page.internalMode);
    case PageKind::kProperties:
      return PropertyCallText(*static_cast<const OcxPropertyDesc*>(desc), page.internalMode);
  }
  // Reached only by a kind outside the enum; the cases above return.
  return {};
}

std::string Documentation(const BrowserPage& page, const void* desc) {
  if (page.kind == PageKind::kProperties) {
    const auto& property = *static_cast<const OcxPropertyDesc*>(desc);
    return Field(property.doc, sizeof property.doc);
  }
  const auto& member = *static_cast<const OcxMemberDesc*>(desc);
  return Field(member.doc, sizeof member.doc);
}

// What the control offers on the page's left.
std::vector<const void*> Offered(const BrowserPage& page) {
  std::vector<const void*> items;
  // A record whose control was not described has no descriptions, and the page then starts with an
  // empty left list.
  const OcxDescriptions* descriptions = page.record->descriptions.get();
  if (!descriptions)
    return items;
  switch (page.kind) {
    case PageKind::kMethods:
      // OfferedMethods returns a temporary vector, but its pointers lead into the descriptions and
      // so outlast it.
      for (const OcxMemberDesc* member : OfferedMethods(*descriptions))
        items.push_back(member);
      break;
    case PageKind::kEvents:
      // Taken by reference, since the address of a loop copy would dangle as soon as the row was
      // made.
      for (const OcxMemberDesc& member : descriptions->events)
        items.push_back(&member);
      break;
    case PageKind::kProperties:
      for (const OcxPropertyDesc& property : descriptions->properties)
        items.push_back(&property);
      break;
  }
  return items;
}

// The record's choice on the page's right; unresolved choices are left out.
std::vector<const void*> Chosen(const BrowserPage& page) {
  std::vector<const void*> items;
  const COcxTypeInfo& record = *page.record;
  const void* desc = nullptr;
  switch (page.kind) {
    case PageKind::kMethods:
      // The index runs over the stored choices, not the rows: with three stored and the second
      // unresolved, the page shows two rows and row 1 is stored choice 2.
      for (std::size_t i = 0; i < record.chosenMethods.size(); ++i)
        if ((desc = ResolveChosenMethod(record, i)))
          items.push_back(desc);
      break;
    case PageKind::kEvents:
      for (std::size_t i = 0; i < record.chosenEvents.size(); ++i)
        if ((desc = ResolveChosenEvent(record, i)))
          items.push_back(desc);
      break;
    case PageKind::kProperties:
      for (std::size_t i = 0; i < record.chosenProperties.size(); ++i)
        if ((desc = ResolveChosenProperty(record, i)))
          items.push_back(desc);
      break;
  }
  return items;
}

// The data goes to the index the list box returns, not to the last row, because a sorted list box
// inserts in the middle. A negative index is an error and gets no data.
LRESULT AddItem(HWND list, const std::string& text, const void* desc) {
  const LRESULT item = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (item >= 0)
    SendMessageA(list, LB_SETITEMDATA, item, reinterpret_cast<LPARAM>(desc));
  return item;
}

// The index must be valid: for a bad one the message returns LB_ERR, which would come out as a
// non-null pointer.
const void* ItemData(HWND list, LRESULT item) {
  return reinterpret_cast<const void*>(SendMessageA(list, LB_GETITEMDATA, item, 0));
}

// The selected item's description; null without a selection.
const void* SelectedData(HWND list) {
  const LRESULT item = SendMessageA(list, LB_GETCURSEL, 0, 0);
  return item == LB_ERR ? nullptr : ItemData(list, item);
}

// Compares addresses instead of texts, so two members shown with the same text are still told
// apart. LB_ERR when the description has no row.
LRESULT FindData(HWND list, const void* desc) {
  const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i)
    if (ItemData(list, i) == desc)
      return i;
  return LB_ERR;
}

// Each handler passes both states, so the two buttons cannot keep a state from an earlier
// selection.
void EnableMoves(HWND dialog, bool add, bool remove) {
  EnableWindow(GetDlgItem(dialog, IDC_DSG_OCX_ADD), add);
  EnableWindow(GetDlgItem(dialog, IDC_DSG_OCX_REMOVE), remove);
}

// The temporary strings live until the end of each call, which is as long as their c_str() is
// needed. Null blanks both texts.
void ShowDescription(HWND dialog, const BrowserPage& page, const void* desc) {
  SetDlgItemTextA(dialog, IDC_DSG_OCX_CALL, desc ? CallText(page, desc).c_str() : "");
  SetDlgItemTextA(dialog, IDC_DSG_OCX_DOC, desc ? Documentation(page, desc).c_str() : "");
}

void InitPage(HWND dialog, const BrowserPage& page) {
  // The properties page is built from the events template, so its two labels are replaced here.
  if (page.kind == PageKind::kProperties) {
    SetDlgItemTextA(dialog, IDC_DSG_OCX_PAGE_LABEL, LoadText(IDS_DSG_OCX_PROPERTIES).c_str());
    SetDlgItemTextA(dialog, IDC_DSG_OCX_MEMBER_LABEL, LoadText(IDS_DSG_OCX_ACCESS).c_str());
  }
  const int showAll = page.internalMode ? SW_SHOW : SW_HIDE;
  ShowWindow(GetDlgItem(dialog, IDC_DSG_OCX_ADD_ALL), showAll);
  ShowWindow(GetDlgItem(dialog, IDC_DSG_OCX_REMOVE_ALL), showAll);
  HWND left = GetDlgItem(dialog, IDC_DSG_OCX_OFFERED);
  HWND right = GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN);
  // Both lists take their pointers from the same descriptions; this is what lets FindData match a
  // right row to a left one.
  for (const void* desc : Offered(page))
    AddItem(left, ItemText(page, desc), desc);
  for (const void* desc : Chosen(page))
    AddItem(right, ItemText(page, desc), desc);
  // No row is selected yet, so there is nothing to move.
  EnableMoves(dialog, false, false);
}

void OnOfferedSelected(HWND dialog, const BrowserPage& page) {
  HWND left = GetDlgItem(dialog, IDC_DSG_OCX_OFFERED);
  HWND right = GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN);
  const void* desc = SelectedData(left);
  if (!desc)
    return;
  const LRESULT chosen = FindData(right, desc);
  // When the member is not chosen, the index is LB_ERR (-1), which clears the right selection; one
  // call serves both cases. Setting a selection by message sends no LBN_SELCHANGE, so the two
  // selection handlers do not call each other.
  SendMessageA(right, LB_SETCURSEL, chosen, 0);
  EnableMoves(dialog, chosen == LB_ERR, chosen != LB_ERR);
  ShowDescription(dialog, page, desc);
}

void OnChosenSelected(HWND dialog, const BrowserPage& page) {
  HWND left = GetDlgItem(dialog, IDC_DSG_OCX_OFFERED);
  const void* desc = SelectedData(GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN));
  if (!desc)
    return;
  const std::string text = ItemText(page, desc);
  // Searches the left list by the row's text, with -1 to start at the top. For an accessor the
  // text includes its suffix, so a get and a put of one name lead to different rows. Without a
  // match LB_ERR clears the left selection.
  SendMessageA(left, LB_SETCURSEL, SendMessageA(left, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text.c_str())),
               0);
  EnableMoves(dialog, false, true);
  ShowDescription(dialog, page, desc);
}

void AddSelected(HWND dialog, const BrowserPage& page) {
  HWND left = GetDlgItem(dialog, IDC_DSG_OCX_OFFERED);
  HWND right = GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN);
  const void* desc = SelectedData(left);
  if (!desc)
    return;
  // A member already on the right is not added twice. The new row is selected at once, which gives
  // Remove something to act on.
  if (FindData(right, desc) == LB_ERR)
    SendMessageA(right, LB_SETCURSEL, AddItem(right, ItemText(page, desc), desc), 0);
  EnableMoves(dialog, false, true);
}

void RemoveSelected(HWND dialog) {
  HWND right = GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN);
  const LRESULT item = SendMessageA(right, LB_GETCURSEL, 0, 0);
  if (item == LB_ERR)
    return;
  SendMessageA(right, LB_DELETESTRING, item, 0);
  // Deleting the selected row leaves the right list without a selection, so Remove goes off. Add
  // comes on if a left row is still selected, so that a member can be put back directly.
  const bool offered = SendMessageA(GetDlgItem(dialog, IDC_DSG_OCX_OFFERED), LB_GETCURSEL, 0, 0) != LB_ERR;
  EnableMoves(dialog, offered, false);
}

// Rebuilds the right list from the left one instead of adding what is missing, which rules out
// duplicates. The former right rows are gone, including a choice that the left list does not
// offer.
void AddAll(HWND dialog, const BrowserPage& page) {
  HWND left = GetDlgItem(dialog, IDC_DSG_OCX_OFFERED);
  HWND right = GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN);
  SendMessageA(right, LB_RESETCONTENT, 0, 0);
  const LRESULT count = SendMessageA(left, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    const void* desc = ItemData(left, i);
    AddItem(right, ItemText(page, desc), desc);
  }
  // The emptied and refilled right list has no selection, and the left list has nothing more to
  // add.
  EnableMoves(dialog, false, false);
}

// The right list as the record's part of the choice. A record whose control could not be
// described shows no choice: its stored choice stays.
void StoreChoice(HWND dialog, const BrowserPage& page) {
  COcxTypeInfo& record = *page.record;
  if (!record.descriptions)
    return;
  HWND right = GetDlgItem(dialog, IDC_DSG_OCX_CHOSEN);
  // LB_GETCOUNT can return LB_ERR; -1 cast to size_t would be a huge size for the resize below, so
  // it is raised to 0.
  const auto n = static_cast<std::size_t>(std::max<LRESULT>(SendMessageA(right, LB_GETCOUNT, 0, 0), 0));
  switch (page.kind) {
    case PageKind::kMethods:
      record.chosenMethods.resize(n);
      break;
    case PageKind::kEvents:
      record.chosenEvents.resize(n);
      break;
    case PageKind::kProperties:
      record.chosenProperties.resize(n);
      break;
  }
  // The resize comes first so that each row index lies within the vector. Rows overwrite the
  // entries in list order, and stored choices that Chosen left out do not survive this.
  for (std::size_t i = 0; i < n; ++i) {
    const void* desc = ItemData(right, static_cast<LRESULT>(i));
    if (page.kind == PageKind::kMethods)
      SetChosenMethod(record, i, *static_cast<const OcxMemberDesc*>(desc));
    else if (page.kind == PageKind::kEvents)
      SetChosenEvent(record, i, *static_cast<const OcxMemberDesc*>(desc));
    else
      SetChosenProperty(record, i, *static_cast<const OcxPropertyDesc*>(desc));
  }
  *page.stored = true;
}

INT_PTR PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Null until WM_INITDIALOG has stored it; messages that arrive earlier find no page, hence the
  // tests below.
  auto* page = reinterpret_cast<BrowserPage*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      // A property sheet passes the page's PROPSHEETPAGE in lParam, not the caller's value; the
      // BrowserPage is in that structure's own lParam.
      page = reinterpret_cast<BrowserPage*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
      InitPage(dialog, *page);
      return TRUE;
    }
    case WM_COMMAND:
      if (!page)
        return FALSE;
      switch (LOWORD(wParam)) {
        case IDC_DSG_OCX_OFFERED:
          if (HIWORD(wParam) == LBN_SELCHANGE)
            OnOfferedSelected(dialog, *page);
          return TRUE;
        case IDC_DSG_OCX_CHOSEN:
          if (HIWORD(wParam) == LBN_SELCHANGE)
            OnChosenSelected(dialog, *page);
          return TRUE;
        case IDC_DSG_OCX_ADD:
          AddSelected(dialog, *page);
          return TRUE;
        case IDC_DSG_OCX_REMOVE:
          RemoveSelected(dialog);
          return TRUE;
        case IDC_DSG_OCX_ADD_ALL:
          AddAll(dialog, *page);
          return TRUE;
        case IDC_DSG_OCX_REMOVE_ALL:
          SendDlgItemMessageA(dialog, IDC_DSG_OCX_CHOSEN, LB_RESETCONTENT, 0, 0);
          // With the right list empty, Add depends only on whether a left row is selected.
          EnableMoves(dialog, SendDlgItemMessageA(dialog, IDC_DSG_OCX_OFFERED, LB_GETCURSEL, 0, 0) != LB_ERR, false);
          return TRUE;
        default:
          return FALSE;
      }
    case WM_NOTIFY:
      // The sheet sends this to pages that were created, and a page is created when it is first
      // shown. A page the user never opened keeps its part of the record as it was.
      if (page && reinterpret_cast<NMHDR*>(lParam)->code == PSN_APPLY) {
        StoreChoice(dialog, *page);
        // A dialog procedure returns the answer to a notification through DWLP_MSGRESULT;
        // PSNRET_NOERROR lets the sheet close.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

std::string ComTypeDisplayName(unsigned vt) {
  // The bound keeps larger codes, such as those with VT_BYREF or VT_ARRAY set, away from the name
  // lookup.
  return vt < kFirstUnnamedType ? ax::VarTypeName(vt) : std::string();
}

std::string ComDirectionName(unsigned flags) {
  // 0 to 3 index the table; a further flag bit leads to "error", for example 17, which is 1 plus
  // 16.
  return flags < std::size(kDirectionNames) ? kDirectionNames[flags] : std::string("error");
}

std::vector<const OcxMemberDesc*> OfferedMethods(const OcxDescriptions& descriptions) {
  std::vector<const OcxMemberDesc*> offered;
  const auto& methods = descriptions.methods;
  for (const OcxMemberDesc& member : methods) {
    if (!ax::IsOwnMemberId(member.memberId))
      continue;
    // Accessors of one property are separate entries with the same member id, so the whole list is
    // searched for the partner. With a get, a put and a put by reference under one id, the get and
    // the put by reference are offered. The returned pointers are valid while the descriptions'
    // vector is unchanged.
    const bool hasPutRef = std::any_of(methods.begin(), methods.end(), [&](const OcxMemberDesc& other) {
      return other.memberId == member.memberId && other.invokeKind == kOcxPropertyPutRef;
    });
    if (member.invokeKind == kOcxPropertyPut && hasPutRef)
      continue;
    offered.push_back(&member);
  }
  return offered;
}

// The suffix is what keeps the accessors of one property apart in the lists, and OnChosenSelected
// relies on it when it searches by text.
std::string MethodListText(const OcxMemberDesc& member) {
  std::string text = NameOf(member);
  switch (member.invokeKind) {
    case kOcxPropertyGet:
      return text + LoadText(IDS_DSG_OCX_GET);
    case kOcxPropertyPut:
      return text + LoadText(IDS_DSG_OCX_PUT);
    case kOcxPropertyPutRef:
      return text + LoadText(IDS_DSG_OCX_PUTREF);
    default:
      return text;
  }
}

std::string MethodCallText(const OcxMemberDesc& member, bool internalMode) {
  std::string text = TypeOf(member) + ModifierText(member.modifier) + " " + NameOf(member) + " (";
  // Missing parameter descriptions end the loop at once, whatever paramCount says, and leave empty
  // brackets. In internal mode a parameter key shown as String, with vt 8 and no modifier, reads
  // "String key[8,0]".
  for (int p = 0; member.params && p < member.paramCount; ++p) {
    const OcxParamDesc& param = member.params[p];
    if (p)
      text += ", ";
    text += TypeOf(param) + ModifierText(param.modifier) + " " + NameOf(param) +
            InternalSuffix(param.vt, param.modifier, internalMode);
  }
  return text + ")";
}

// Unlike a method, an event shows each parameter's direction, spells the modifier as a word before
// the type, and uses the VARIANT codes' display names even where a description has its own type
// name.
std::string EventCallText(const OcxMemberDesc& member, bool internalMode) {
  std::string text = ComTypeDisplayName(member.vt) + " " + NameOf(member) + " (";
  for (int p = 0; member.params && p < member.paramCount; ++p) {
    const OcxParamDesc& param = member.params[p];
    if (p)
      text += ", ";
    text += ComDirectionName(param.flags) + " ";
    if (param.modifier)
      text += ComTypeDisplayName(param.modifier) + " ";
    text += ComTypeDisplayName(param.vt) + " " + NameOf(param) + InternalSuffix(param.vt, param.modifier, internalMode);
  }
  return text + ")";
}

std::string PropertyCallText(const OcxPropertyDesc& property, bool internalMode) {
  return TypeOf(property) + ModifierText(property.modifier) + " " + NameOf(property) +
         InternalSuffix(property.vt, property.modifier, internalMode);
}

// The three page procedures do the same; the page parameter, not the procedure, decides which
// lists are shown.
INT_PTR CALLBACK OcxMethodsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProc(page, message, wParam, lParam);
}
INT_PTR CALLBACK OcxEventsPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProc(page, message, wParam, lParam);
}
INT_PTR CALLBACK OcxPropertiesPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  return PageProc(page, message, wParam, lParam);
}

int ShowOcxInterfaceBrowser(HWND parent, COcxTypeInfo& record, bool internalMode) {
  // The pages point to this flag and to the array below, both locals; that holds because
  // PropertySheetA is modal and returns after the pages are gone.
  bool stored = false;
  BrowserPage pages[] = {{&record, PageKind::kMethods, internalMode, &stored},
                         {&record, PageKind::kEvents, internalMode, &stored},
                         {&record, PageKind::kProperties, internalMode, &stored}};
  // Named strings, because the sheet pages keep only c_str() pointers that must stay valid until
  // the sheet closes.
  const std::string titles[] = {LoadText(IDS_DSG_OCX_METHODS), LoadText(IDS_DSG_OCX_EVENTS),
                                LoadText(IDS_DSG_OCX_PROPERTIES)};
  // Pages, titles, templates and procedures are matched by index, so their order must agree.
  const int templates[] = {IDD_DSG_OCX_METHODS, IDD_DSG_OCX_EVENTS, IDD_DSG_OCX_EVENTS};
  const DLGPROC procs[] = {OcxMethodsPageProc, OcxEventsPageProc, OcxPropertiesPageProc};
  PROPSHEETPAGEA sheetPages[3] = {};
  for (int i = 0; i < 3; ++i) {
    sheetPages[i].dwSize = sizeof sheetPages[i];
    sheetPages[i].dwFlags = PSP_USETITLE;
    sheetPages[i].hInstance = ModuleInstance();
    sheetPages[i].pszTemplate = MAKEINTRESOURCEA(templates[i]);
    sheetPages[i].pfnDlgProc = procs[i];
    sheetPages[i].pszTitle = titles[i].c_str();
    sheetPages[i].lParam = reinterpret_cast<LPARAM>(&pages[i]);
  }
  const std::string caption = LoadText(IDS_DSG_OCX_BROWSER);
  PROPSHEETHEADERA header = {};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE makes ppsp an array of structures instead of page handles. PSH_NOAPPLYNOW
  // removes the Apply button, so the choice is stored by OK alone.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = parent;
  header.hInstance = ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 3;
  header.nStartPage = 0;
  header.ppsp = sheetPages;
  PropertySheetA(&header);
  // Under Wine the sheet's result does not tell OK from Cancel: the pages' apply notice does.
  return stored ? 1 : 0;
}

}  // namespace tolq::designer
