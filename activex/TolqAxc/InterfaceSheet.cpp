/*
 * Runs a modal property sheet with a page for methods, one for events and one for properties, all
 * working on the same control description. PageProc finds its InterfacePage through DWLP_USER and
 * passes commands and notifications to the handlers. On the two members pages the list entries
 * carry the member's index in the description as item data, which ties the left list, the right
 * list and the description together. Format and kind choices are written to the description at
 * once, while the chosen flags are rebuilt from the right list on OK. The properties page changes
 * nothing.
 */
#include "InterfaceSheet.h"

#include <commctrl.h>
#include <oleauto.h>
#include <prsht.h>

#include <iterator>
#include <vector>

#include "AxcLibrary.h"
#include "AxcRes.h"
#include "framework/DialogControl.h"
#include "InstalledControls.h"
#include "framework/Module.h"
#include "VariantMarshal.h"

namespace tolq::axc {

namespace {

constexpr int kColumnWidth = 150;
enum Column { kParameterColumn, kFormatColumn, kKindColumn, kColumnCount };
// Indexed by Column, so the titles must stay in the order of that enum.
constexpr UINT kColumnTitles[kColumnCount] = {IDS_AXC_COLUMN_PARAMETER, IDS_AXC_COLUMN_FORMAT, IDS_AXC_COLUMN_KIND};
constexpr int kNoSelection = -1;

struct DirectionName {
  int flag;
  const char* name;
};
constexpr DirectionName kDirectionNames[] = {{PARAMFLAG_FIN, "IN"},         {PARAMFLAG_FOUT, "OUT"},
                                             {PARAMFLAG_FLCID, "LCID"},     {PARAMFLAG_FRETVAL, "RETVAL"},
                                             {PARAMFLAG_FOPT, "OPTIONAL"}, {PARAMFLAG_FHASDEFAULT, "DEFAULT"}};

// The description's text fields are fixed arrays; strnlen stops at the array's end when a text
// fills it without a terminator.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// Methods and events share one dialog template and the same handlers; properties have their own.
enum class PageKind { kMethods, kEvents, kProperties };

// What the pages of one sheet share: `confirmed` is set by a page that accepted OK and
// cleared by one that refused it.
struct SheetState {
  bool confirmed = false;
  // Set at the first page activation, so that switching pages later does not move a sheet the user
  // has dragged elsewhere.
  bool centred = false;
};

// What one page works on (its page parameter).
struct InterfacePage {
  PageKind kind;
  OcxControlDescription* description;
  // May be null; the properties page then shows no current values.
  IOcxContainer3* container;
  SheetState* sheet;
  OcxMemberEntry* shown = nullptr;  // the member whose parameters the list view shows
  int parameter = kNoSelection;     // the current parameter of it
};

// Everything but kMethods counts as events here, so a properties page must not reach this or
// Member; OnCommand, OnNotify and PageProc branch off for it beforehand.
int MemberCount(const InterfacePage& page) {
  return page.kind == PageKind::kMethods ? page.description->GetMethodCount() : page.description->GetEventCount();
}

OcxMemberEntry* Member(const InterfacePage& page, int index) {
  return page.kind == PageKind::kMethods ? page.description->GetMethod(index) : page.description->GetEvent(index);
}

// The methods page leaves out members whose id fails IsOwnMemberId, while events are all listed.
// List positions and description indices can therefore differ, which is why the lists carry the
// index as item data.
bool Listed(const InterfacePage& page, const OcxMemberEntry& member) {
  return page.kind != PageKind::kMethods || ax::IsOwnMemberId(member.memberId);
}

std::string ListText(const InterfacePage& page, const OcxMemberEntry& member) {
  return page.kind == PageKind::kMethods ? MemberListText(member) : Field(member.name, sizeof member.name);
}

// Answers null for no member, no parameter array or an index out of range, kNoSelection included,
// so callers can pass page.shown and page.parameter unchecked.
OcxParamEntry* Parameter(const OcxMemberEntry* member, int index) {
  return member && member->params && index >= 0 && index < member->paramCount ? &member->params[index] : nullptr;
}

// The member behind the selected entry of a list, and its index; null without a selection.
OcxMemberEntry* SelectedMember(const InterfacePage& page, CVListbox& list, int* index = nullptr) {
  const int item = list.GetCurSel();
  if (item < 0)
    return nullptr;
  const int at = list.GetItemData(item);
  if (index)
    *index = at;
  return Member(page, at);
}

void AddMember(const InterfacePage& page, CVListbox& list, int index) {
  const int item = list.AddString(ListText(page, *Member(page, index)).c_str());
  if (item >= 0)
    list.SetItemData(item, index);
}

void EnableMoves(HWND dialog, bool add, bool remove) {
  CVButton(dialog, IDC_AXC_ADD).Enable(add);
  CVButton(dialog, IDC_AXC_REMOVE).Enable(remove);
}

void EnableParameterChoice(HWND dialog, bool enable) {
  CVControl(dialog, IDC_AXC_PARAMETERS).Enable(enable);
  CVComboBox(dialog, IDC_AXC_FORMAT).Enable(enable);
  CVComboBox(dialog, IDC_AXC_KIND).Enable(enable);
}

void SetCell(HWND view, int row, int column, const std::string& text) {
  LVITEMA item{};
  item.iSubItem = column;
  item.pszText = const_cast<char*>(text.c_str());
  SendMessageA(view, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

// Rewrites all three cells because a change of kind shows twice: in the kind column and in the
// direction words at the start of the parameter text.
void ShowParameterRow(HWND view, int row, const OcxParamEntry& parameter) {
  SetCell(view, row, kParameterColumn, ParameterText(parameter));
  SetCell(view, row, kFormatColumn, FormatName(parameter.dataCode));
  SetCell(view, row, kKindColumn, ParameterKindName(parameter.flags));
}

// Makes row `row` of the shown member the current parameter: the drop-down lists show its
// format and kind, the row is selected.
void ChooseParameter(HWND dialog, InterfacePage& page, int row) {
  const OcxParamEntry* parameter = Parameter(page.shown, row);
  if (!parameter)
    return;
  page.parameter = row;
  const int code = parameter->dataCode;
  // InitMembersPage adds the formats in ascending code order, so the list position is the code
  // minus kFirstFormatCode: the first code is item 0, the next item 1. A code outside the range
  // leaves the list without a selection. The drop-down list must stay unsorted for this to hold.
  CVComboBox(dialog, IDC_AXC_FORMAT).SetCurSel(code >= kFirstFormatCode && code <= kLastFormatCode
                                                   ? code - kFirstFormatCode
                                                   : kNoSelection);
  // The kinds are added from 0 upwards, so the masked flags are the list position themselves.
  CVComboBox(dialog, IDC_AXC_KIND).SetCurSel(parameter->flags & kParameterKindMask);
  LVITEMA state{};
  state.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  state.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageA(GetDlgItem(dialog, IDC_AXC_PARAMETERS), LVM_SETITEMSTATE, static_cast<WPARAM>(row),
               reinterpret_cast<LPARAM>(&state));
}

// Shows one member in the lower half of the page and makes its first parameter current. Callers
// run PrepareMemberTypes on the member beforehand. A null member, or one without parameters,
// empties the parameter list and disables the list and both drop-downs.
void ShowMember(HWND dialog, InterfacePage& page, OcxMemberEntry* member) {
  page.shown = member;
  // Forgets the old row before the new member is filled in; otherwise a row number of the previous
  // member could be applied to this one.
  page.parameter = kNoSelection;
  CVEdit(dialog, IDC_AXC_SYNTAX).SetText(member ? SyntaxText(*member).c_str() : "");
  CVEdit(dialog, IDC_AXC_DESCRIPTION).SetText(member ? Field(member->doc, sizeof member->doc).c_str() : "");
  HWND view = GetDlgItem(dialog, IDC_AXC_PARAMETERS);
  SendMessageA(view, LVM_DELETEALLITEMS, 0, 0);
  const int count = member && member->params ? member->paramCount : 0;
  for (int i = 0; i < count; ++i) {
    LVITEMA row{};
    row.mask = LVIF_TEXT;
    row.iItem = i;
    row.pszText = const_cast<char*>("");
    // The row goes in empty and ShowParameterRow fills its cells. Row numbers are later used as
    // parameter indices, so the rows must be added in parameter order and the list view must stay
    // unsorted.
    const int at = static_cast<int>(SendMessageA(view, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&row)));
    if (at >= 0)
      ShowParameterRow(view, at, member->params[i]);
  }
  EnableParameterChoice(dialog, count > 0);
  if (count > 0) {
    ChooseParameter(dialog, page, 0);
  } else {
    CVComboBox(dialog, IDC_AXC_FORMAT).SetCurSel(kNoSelection);
    CVComboBox(dialog, IDC_AXC_KIND).SetCurSel(kNoSelection);
  }
}

// Fills both lists and the drop-downs once per page. The template's own labels serve the methods
// page, and the events page replaces them.
void InitMembersPage(HWND dialog, InterfacePage& page) {
  if (page.kind == PageKind::kEvents) {
    SetDlgItemTextA(dialog, IDC_AXC_MEMBERS_LABEL, LoadText(IDS_AXC_EVENTS_LABEL).c_str());
    SetDlgItemTextA(dialog, IDC_AXC_CHOSEN_LABEL, LoadText(IDS_AXC_OUTPUTS_LABEL).c_str());
  }
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  for (int i = 0; i < MemberCount(page); ++i) {
    const OcxMemberEntry& member = *Member(page, i);
    if (!Listed(page, member))
      continue;
    AddMember(page, members, i);
    // Flags left from an earlier confirmed choice put the member into the right list again.
    if (member.flags & ax::kMemberChosen)
      AddMember(page, chosen, i);
  }
  HWND view = GetDlgItem(dialog, IDC_AXC_PARAMETERS);
  SendMessageA(view, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  for (int c = 0; c < kColumnCount; ++c) {
    const std::string title = LoadText(kColumnTitles[c]);
    LVCOLUMNA column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = kColumnWidth;
    column.pszText = const_cast<char*>(title.c_str());
    column.iSubItem = c;
    SendMessageA(view, LVM_INSERTCOLUMNA, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  CVComboBox formats(dialog, IDC_AXC_FORMAT), kinds(dialog, IDC_AXC_KIND);
  for (int code = kFirstFormatCode; code <= kLastFormatCode; ++code)
    formats.AddString(FormatName(code).c_str());
  for (int kind = 0; kind < kParameterKindCount; ++kind)
    kinds.AddString(ParameterKindName(kind).c_str());
  // No member is selected yet, so there is nothing to move and no parameter to edit.
  EnableMoves(dialog, false, false);
  EnableParameterChoice(dialog, false);
}

void OnMemberSelected(HWND dialog, InterfacePage& page) {
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  int index = 0;
  OcxMemberEntry* member = SelectedMember(page, members, &index);
  if (!member)
    return;
  ax::PrepareMemberTypes(*member);
  // Looks the member up in the right list by its description index. If member 7 is not there, the
  // result is negative: the right list loses its selection, Add is enabled and Remove disabled. If
  // it is there, it is selected and the buttons are the other way round.
  const int at = chosen.FindItemData(index);
  chosen.SetCurSel(at);
  EnableMoves(dialog, at < 0, at >= 0);
  ShowMember(dialog, page, member);
}

void OnChosenSelected(HWND dialog, InterfacePage& page) {
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  int index = 0;
  OcxMemberEntry* member = SelectedMember(page, chosen, &index);
  if (!member)
    return;
  ax::PrepareMemberTypes(*member);
  members.SetCurSel(members.FindItemData(index));
  // The member is in the right list already, so removing is the one move left.
  EnableMoves(dialog, false, true);
  ShowMember(dialog, page, member);
}

void AddSelected(HWND dialog, InterfacePage& page) {
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  int index = 0;
  if (!SelectedMember(page, members, &index))
    return;
  // Keeps a member from appearing twice in the right list; one that is there already is just
  // selected.
  if (chosen.FindItemData(index) < 0)
    AddMember(page, chosen, index);
  chosen.SetCurSel(chosen.FindItemData(index));
  EnableMoves(dialog, false, true);
}

// Takes the entry out of the right list and leaves the member's flag alone until ApplyMembers. Add
// becomes available again when the left list still has a selection to put back.
void RemoveSelected(HWND dialog) {
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  const int item = chosen.GetCurSel();
  if (item < 0)
    return;
  chosen.DeleteString(item);
  EnableMoves(dialog, members.GetCurSel() >= 0, false);
}

void AddAll(HWND dialog, InterfacePage& page) {
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  // Emptying the right list first avoids duplicates. The entries come from the left list, not the
  // description, so methods that Listed holds back are not added.
  chosen.ResetContent();
  for (int item = 0; item < members.GetCount(); ++item)
    AddMember(page, chosen, members.GetItemData(item));
  EnableMoves(dialog, false, false);
}

void RemoveAll(HWND dialog) {
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  chosen.ResetContent();
  EnableMoves(dialog, members.GetCurSel() >= 0, false);
}

// Writes the format into the description immediately, not on OK. It reverses the mapping in
// ChooseParameter: item 0 becomes kFirstFormatCode, item 2 becomes kFirstFormatCode + 2.
void OnFormatChosen(HWND dialog, InterfacePage& page) {
  OcxParamEntry* parameter = Parameter(page.shown, page.parameter);
  const int item = CVComboBox(dialog, IDC_AXC_FORMAT).GetCurSel();
  if (!parameter || item < 0)
    return;
  parameter->dataCode = kFirstFormatCode + item;
  ShowParameterRow(GetDlgItem(dialog, IDC_AXC_PARAMETERS), page.parameter, *parameter);
}

void OnKindChosen(HWND dialog, InterfacePage& page) {
  OcxParamEntry* parameter = Parameter(page.shown, page.parameter);
  const int item = CVComboBox(dialog, IDC_AXC_KIND).GetCurSel();
  if (!parameter || item < 0)
    return;
  // The kind becomes the whole flags word; bits outside the mask are not kept. Item 0 leaves no
  // kind bit set, and ApplyMembers then refuses the member if it is chosen.
  parameter->flags = static_cast<USHORT>(item & kParameterKindMask);
  ShowParameterRow(GetDlgItem(dialog, IDC_AXC_PARAMETERS), page.parameter, *parameter);
}

// A click into the parameter list: the row under the point when the click hit no item.
void OnParameterClicked(HWND dialog, InterfacePage& page, const NMITEMACTIVATE& click) {
  int row = click.iItem;
  if (row < 0) {
    LVHITTESTINFO hit{};
    hit.pt = click.ptAction;
    // The notification may give no item for a click beside the first column's text, whereas the
    // subitem hit test also finds the row from the other columns.
    row = static_cast<int>(
        SendMessageA(GetDlgItem(dialog, IDC_AXC_PARAMETERS), LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (row < 0)
      row = hit.iItem;
  }
  // A click below the last row leaves the row negative, and the current parameter stays as it was.
  if (row >= 0)
    ChooseParameter(dialog, page, row);
}

// OK on a members page: the chosen flags follow the right list. A chosen member with a
// parameter of unknown kind is shown with that parameter, named in a message, left out, and
// keeps the sheet open.
bool ApplyMembers(HWND dialog, InterfacePage& page) {
  // Clears the flag on every member of the page's kind, including methods that are not listed, so
  // that afterwards exactly the entries of the right list can carry it.
  for (int i = 0; i < MemberCount(page); ++i)
    Member(page, i)->flags &= ~ax::kMemberChosen;
  CVListbox members(dialog, IDC_AXC_MEMBERS), chosen(dialog, IDC_AXC_CHOSEN);
  for (int item = 0; item < chosen.GetCount(); ++item) {
    const int index = chosen.GetItemData(item);
    OcxMemberEntry* member = Member(page, index);
    if (!member)
      continue;
    // Needed before the kinds are read: a member moved by "add all" may never have been selected,
    // and so not yet prepared by the selection handlers.
    ax::PrepareMemberTypes(*member);
    member->flags |= ax::kMemberChosen;
    const int count = member->params ? member->paramCount : 0;
    for (int p = 0; p < count; ++p) {
      // One kind bit is enough for the parameter to count as known.
      if (member->params[p].flags & kParameterKindMask)
        continue;
      chosen.SetCurSel(item);
      members.SetCurSel(members.FindItemData(index));
      EnableMoves(dialog, false, true);
      // ShowMember makes parameter 0 current, so the faulty one must be chosen after it. With p =
      // 2, row 0 is selected first and then row 2, where the drop-downs are ready for the
      // correction.
      ShowMember(dialog, page, member);
      ChooseParameter(dialog, page, p);
      ShowAxcMessage(IDS_AXC_UNKNOWN_PARAMETERS, Field(member->name, sizeof member->name).c_str());
      // Members further down the right list have no flag yet either. The list itself is untouched,
      // so the next OK clears the flags and starts over from it.
      member->flags &= ~ax::kMemberChosen;
      return false;
    }
  }
  return true;
}

void InitPropertiesPage(HWND dialog, const InterfacePage& page) {
  CVListbox list(dialog, IDC_AXC_PROPERTY_LIST);
  for (int i = 0; i < page.description->GetPropertyCount(); ++i) {
    const OcxPropertyEntry& property = *page.description->GetProperty(i);
    const int item = list.AddString(Field(property.name, sizeof property.name).c_str());
    if (item >= 0)
      list.SetItemData(item, i);
  }
}

void OnPropertySelected(HWND dialog, const InterfacePage& page) {
  CVListbox list(dialog, IDC_AXC_PROPERTY_LIST);
  const int item = list.GetCurSel();
  // Without a selection the item is negative, and the item data is not asked for.
  const OcxPropertyEntry* property = item < 0 ? nullptr : page.description->GetProperty(list.GetItemData(item));
  if (!property)
    return;
  const std::string name = Field(property->name, sizeof property->name);
  CVEdit(dialog, IDC_AXC_SYNTAX).SetText((std::string(ax::VarTypeName(property->vt)) + " " + name).c_str());
  CVEdit(dialog, IDC_AXC_DESCRIPTION).SetText(Field(property->doc, sizeof property->doc).c_str());
  if (!page.container)
    return;
  // VariantInit makes the value VT_EMPTY, so VariantClear below can run whether or not the
  // container filled it, and releases any string or object it received.
  VARIANT value;
  VariantInit(&value);
  if (SUCCEEDED(page.container->GetPropertyByName(name.c_str(), 0, nullptr, &value))) {
    char text[kCurrentValueSize] = {};
    if (ax::VariantToText(value, text, sizeof text))
      CVEdit(dialog, IDC_AXC_CURRENT_VALUE).SetText(text);
  }
  VariantClear(&value);
}

// Answers true for the page's own control ids whatever the notification code, though the lists act
// on a selection change alone. A properties page returns early and so never reaches the member
// handlers.
bool OnCommand(HWND dialog, InterfacePage& page, int id, int code) {
  if (page.kind == PageKind::kProperties) {
    if (id == IDC_AXC_PROPERTY_LIST && code == LBN_SELCHANGE)
      OnPropertySelected(dialog, page);
    return id == IDC_AXC_PROPERTY_LIST;
  }
  switch (id) {
    case IDC_AXC_MEMBERS:
      if (code == LBN_SELCHANGE)
        OnMemberSelected(dialog, page);
      return true;
    case IDC_AXC_CHOSEN:
      if (code == LBN_SELCHANGE)
        OnChosenSelected(dialog, page);
      return true;
    case IDC_AXC_ADD: AddSelected(dialog, page); return true;
    case IDC_AXC_REMOVE: RemoveSelected(dialog); return true;
    case IDC_AXC_ADD_ALL: AddAll(dialog, page); return true;
    case IDC_AXC_REMOVE_ALL: RemoveAll(dialog); return true;
    case IDC_AXC_FORMAT:
      if (code == CBN_SELCHANGE)
        OnFormatChosen(dialog, page);
      return true;
    case IDC_AXC_KIND:
      if (code == CBN_SELCHANGE)
        OnKindChosen(dialog, page);
      return true;
    default:
      return false;
  }
}

bool OnNotify(HWND dialog, InterfacePage& page, const NMHDR& header) {
  // The header may be read as NMITEMACTIVATE only after this test: a click in the list view sends
  // that larger structure, while the sheet's own notifications do not.
  if (header.idFrom == IDC_AXC_PARAMETERS && header.code == NM_CLICK && page.kind != PageKind::kProperties) {
    OnParameterClicked(dialog, page, reinterpret_cast<const NMITEMACTIVATE&>(header));
    return true;
  }
  switch (header.code) {
    case PSN_SETACTIVE:
      // The sheet opens in the middle of the screen.
      if (!page.sheet->centred)
        CenterOverWindow(GetParent(dialog), nullptr);
      page.sheet->centred = true;
      // The sheet takes its answer from DWLP_MSGRESULT, and only when the dialog procedure returns
      // TRUE, hence the true after each of these cases. Zero accepts the activation.
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
      return true;
    case PSN_KILLACTIVE:
      // Without a current parameter the drop-downs change nothing until a row is chosen again.
      // FALSE lets the page be left.
      page.parameter = kNoSelection;
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, FALSE);
      return true;
    // Sent on OK to the pages created so far; a page never opened has no dialog, and its members
    // keep the flags they had. If the methods page accepts, confirmed becomes true; if the events
    // page then refuses, it is false again and the sheet stays open, so a following Cancel answers
    // false.
    case PSN_APPLY: {
      const bool accepted = page.kind == PageKind::kProperties || ApplyMembers(dialog, page);
      page.sheet->confirmed = accepted;
      SetWindowLongPtrA(dialog, DWLP_MSGRESULT, accepted ? PSNRET_NOERROR : PSNRET_INVALID_NOCHANGEPAGE);
      return true;
    }
    default:
      return false;
  }
}

INT_PTR CALLBACK PageProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* page = reinterpret_cast<InterfacePage*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      // For a property page lParam points to its PROPSHEETPAGEA, whose own lParam holds the
      // InterfacePage. Until it is stored the pointer is null, and earlier commands and
      // notifications are left unhandled.
      page = reinterpret_cast<InterfacePage*>(reinterpret_cast<PROPSHEETPAGEA*>(lParam)->lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, reinterpret_cast<LONG_PTR>(page));
      if (page->kind == PageKind::kProperties)
        InitPropertiesPage(dialog, *page);
      else
        InitMembersPage(dialog, *page);
      return TRUE;
    case WM_COMMAND:
      return page && OnCommand(dialog, *page, LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_NOTIFY:
      return page && lParam && OnNotify(dialog, *page, *reinterpret_cast<const NMHDR*>(lParam)) ? TRUE : FALSE;
    default:
      return FALSE;
  }
}

}  // namespace

// The format texts must have consecutive string ids in code order: kFirstFormatCode + 3 loads
// IDS_AXC_FORMAT_FIRST + 3. A code outside the range gives an empty text.
std::string FormatName(int code) {
  return code >= kFirstFormatCode && code <= kLastFormatCode
             ? LoadText(IDS_AXC_FORMAT_FIRST + static_cast<UINT>(code - kFirstFormatCode))
             : std::string();
}

// Masking keeps the string id within the kind texts whatever other flags are set; flags without a
// kind bit load the first text.
std::string ParameterKindName(int flags) {
  return LoadText(IDS_AXC_KIND_FIRST + static_cast<UINT>(flags & kParameterKindMask));
}

// Joins the words in table order, not in order of the bit values: PARAMFLAG_FOUT with
// PARAMFLAG_FRETVAL gives "OUT RETVAL". Without a known flag the result is a single blank.
std::string DirectionText(int flags) {
  std::string text;
  for (const DirectionName& d : kDirectionNames) {
    if (!(flags & d.flag))
      continue;
    if (!text.empty())
      text += ' ';
    text += d.name;
  }
  return text.empty() ? " " : text;
}

// Reading and writing one property are separate members with the same name; the suffix keeps them
// apart in the list, as in "Value [GET]" and "Value [PUT]".
std::string MemberListText(const OcxMemberEntry& member) {
  std::string text = Field(member.name, sizeof member.name);
  switch (member.invokeKind) {
    case ax::kInvokeGet: return text + " [GET]";
    case ax::kInvokePut: return text + " [PUT]";
    case ax::kInvokePutRef: return text + " [PUTREF]";
    default: return text;
  }
}

// Order of the parts: direction, modifier type if it is not 0, type, name. An input parameter
// Index without a modifier reads "IN", its type name, then "Index".
std::string ParameterText(const OcxParamEntry& parameter) {
  std::string text = DirectionText(parameter.flags) + " ";
  if (parameter.modifier)
    text += std::string(ax::VarTypeName(parameter.modifier)) + " ";
  return text + ax::VarTypeName(parameter.vt) + " " + Field(parameter.name, sizeof parameter.name);
}

// Gives the return type, the name and the parameters in brackets, separated by commas; a member
// Refresh without parameters ends in "Refresh ()".
std::string SyntaxText(const OcxMemberEntry& member) {
  std::string text = std::string(ax::VarTypeName(member.vt)) + " " + Field(member.name, sizeof member.name) + " (";
  const int count = member.params ? member.paramCount : 0;
  for (int i = 0; i < count; ++i) {
    if (i)
      text += ", ";
    text += ParameterText(member.params[i]);
  }
  return text + ")";
}

bool ShowInterfaceSheet(HWND owner, OcxControlDescription& description, IOcxContainer3* container) {
  SheetState sheet;
  // The arrays pages, titles and templates run in parallel, so a new page needs an entry at the
  // same position in each. The pages hold pointers to sheet, which is safe on the stack because
  // PropertySheetA is modal here.
  InterfacePage pages[] = {{PageKind::kMethods, &description, container, &sheet},
                           {PageKind::kEvents, &description, container, &sheet},
                           {PageKind::kProperties, &description, container, &sheet}};
  // The page structures keep pointers into these strings, so they must live until PropertySheetA
  // returns; the caption must as well.
  const std::string titles[] = {LoadText(IDS_AXC_METHODS_PAGE), LoadText(IDS_AXC_EVENTS_PAGE),
                                LoadText(IDS_AXC_PROPERTIES_PAGE)};
  const int templates[] = {IDD_AXC_MEMBERS, IDD_AXC_MEMBERS, IDD_AXC_PROPERTIES};
  PROPSHEETPAGEA sheetPages[std::size(pages)] = {};
  for (std::size_t i = 0; i < std::size(pages); ++i) {
    sheetPages[i].dwSize = sizeof sheetPages[i];
    sheetPages[i].dwFlags = PSP_USETITLE;
    sheetPages[i].hInstance = ModuleInstance();
    sheetPages[i].pszTemplate = MAKEINTRESOURCEA(templates[i]);
    sheetPages[i].pfnDlgProc = PageProc;
    sheetPages[i].pszTitle = titles[i].c_str();
    sheetPages[i].lParam = reinterpret_cast<LPARAM>(&pages[i]);
  }
  const std::string caption = LoadText(IDS_AXC_INTERFACE_SHEET);
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // Without an Apply button, PSN_APPLY comes from OK, which lets the pages treat it as the user's
  // confirmation.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
  header.hwndParent = owner;
  header.hInstance = ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = static_cast<UINT>(std::size(pages));
  header.ppsp = sheetPages;
  PropertySheetA(&header);
  // The result comes from the pages, not from PropertySheetA: it stays false after Cancel or when
  // the sheet could not be opened.
  return sheet.confirmed;
}

}  // namespace tolq::axc
