/*
 * Runs the modal dialogs that create, edit and delete the document's data types. A first dialog
 * takes name, comment, visibility and kind; `EditMembers` then picks the member editor that fits
 * the kind: structure or union, enumeration, or array. Each dialog works on a state object on its
 * caller's stack, handed over as the dialog's init parameter, and the document is changed after
 * the dialog has ended with IDOK. `Panel().selectedType` ties the entry points together: creating
 * a type sets it, while editing and deleting act on it and refuse the standard formats.
 */
#include "designer/program/DataTypeDialogs.h"

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "DesignerServices.h"
#include "framework/Module.h"
#include "designer/DesignerRes.h"
#include "designer/program/DataTypeRules.h"
#include "designer/program/DesignerFrame.h"
#include "designer/program/DesignerMessages.h"
#include "designer/program/DialogFields.h"
#include "designer/program/MainPanel.h"
#include "designer/program/PanelRows.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {

// The kind bits are cleared together before one is set, so a type changed from enumeration to
// array does not keep both. A structure is the absence of all three.
constexpr std::uint32_t kKindFlags = kFormatEnum | kFormatArray | kFormatUnion;
// Characters read of an enumerator's value and of an array's dimension count.
constexpr int kValueChars = 9;
constexpr int kCountChars = 19;
// The array members: count and dimensions are Integer, numbered 0.
constexpr std::int32_t kIntegerFormat = 3;
constexpr std::int32_t kArrayMemberNumber = 0;
// An array type with any other number of members is rewritten on OK even when no field was
// changed.
constexpr int kArrayMembers = 3;

bool InternalUse() { return IsInternalUse(&Designer().settings); }

void ShowError(UINT message) { ShowMessageById(message, MB_OK | MB_ICONERROR); }

// Selects the first entry that begins with the text (case-insensitive); the first entry when
// the text is empty or none begins with it.
void SelectTypeEntry(HWND dialog, int combo, const std::string& typeName) {
  // The start index -1 makes the search cover the list from its first entry. The combo box must
  // already be filled, otherwise neither message finds an entry to select.
  if (typeName.empty() ||
      SendDlgItemMessageA(dialog, combo, CB_SELECTSTRING, static_cast<WPARAM>(-1),
                          reinterpret_cast<LPARAM>(typeName.c_str())) == CB_ERR)
    SendDlgItemMessageA(dialog, combo, CB_SETCURSEL, 0, 0);
}

// The entries are bare type names; the chosen one is turned back into a type with
// `FindTypeByName`, so the text must stay exactly the type's name. Without a document the combo
// box stays empty.
void FillTypeChoices(HWND dialog, int combo, const CTypDesc& edited) {
  const CDllDesc* doc = Designer().document.get();
  if (!doc)
    return;
  for (const CTypDesc* type : MemberTypeChoices(*doc, &edited, InternalUse()))
    SendDlgItemMessageA(dialog, combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(type->typeName.c_str()));
}

// Gives an empty string when nothing is selected. The callers pass that on to `FindTypeByName` and
// stop when no type comes back.
std::string ComboText(HWND dialog, int combo) {
  const LRESULT index = SendDlgItemMessageA(dialog, combo, CB_GETCURSEL, 0, 0);
  if (index == CB_ERR)
    return {};
  const LRESULT length = SendDlgItemMessageA(dialog, combo, CB_GETLBTEXTLEN, index, 0);
  if (length == CB_ERR)
    return {};
  // CB_GETLBTEXTLEN leaves out the terminating null that CB_GETLBTEXT writes, so the buffer is one
  // longer and is cut back afterwards: "Integer" needs 8 bytes and ends with size 7.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendDlgItemMessageA(dialog, combo, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// Works like `ComboText`, with the extra byte for the null, but the caller gives the row. A row
// that does not exist yields an empty string.
std::string ListText(HWND dialog, int list, int index) {
  const LRESULT length = SendDlgItemMessageA(dialog, list, LB_GETTEXTLEN, index, 0);
  if (length == LB_ERR)
    return {};
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendDlgItemMessageA(dialog, list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// ---- dialog 155: name, comment, kind ----

struct TypeFields {
  std::string caption;
  std::string name;
  std::string comment;
  // Holds kind, visibility and direction bits in one word. This start value applies to a new type;
  // an edit overwrites it with the type's own flags.
  std::uint32_t flags = kNewUserTypeFormat;
  const CTypDesc* edited = nullptr;  // null: a new type
};

// Ties a radio button to the kind bit it stands for. The table serves both ways: a click is looked
// up to set the flag, and an edit walks it to decide which buttons stay enabled.
struct KindRadio {
  int control;
  std::uint32_t flag;  // 0: structure
};
constexpr KindRadio kKindRadios[] = {{IDC_DSG_TYPE_STRUCT, 0},
                                     {IDC_DSG_TYPE_ENUM, kFormatEnum},
                                     {IDC_DSG_TYPE_ARRAY, kFormatArray},
                                     {IDC_DSG_TYPE_UNION, kFormatUnion}};

// The order decides when several kind bits are set: array wins over enumeration, and enumeration
// over union. No kind bit means structure. `EditMembers` also tests array first, then enumeration.
int KindControl(std::uint32_t flags) {
  if (flags & kFormatArray)
    return IDC_DSG_TYPE_ARRAY;
  if (flags & kFormatEnum)
    return IDC_DSG_TYPE_ENUM;
  if (flags & kFormatUnion)
    return IDC_DSG_TYPE_UNION;
  return IDC_DSG_TYPE_STRUCT;
}

void InitTypeDialog(HWND dialog, const TypeFields& fields) {
  CentreOverFrame(dialog);
  SetWindowTextA(dialog, fields.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_TYPE_NAME, IDC_DSG_TYPE_COMMENT});
  SetDlgItemTextA(dialog, IDC_DSG_TYPE_NAME, fields.name.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_TYPE_COMMENT, fields.comment.c_str());
  // CheckRadioButton clears every button whose id lies between the first and last given, so the
  // ids of a group must stay consecutive in the resource header.
  CheckRadioButton(dialog, IDC_DSG_TYPE_VISIBLE, IDC_DSG_TYPE_INVISIBLE,
                   (fields.flags & kFormatVisible) ? IDC_DSG_TYPE_VISIBLE : IDC_DSG_TYPE_INVISIBLE);
  const int kind = KindControl(fields.flags);
  CheckRadioButton(dialog, IDC_DSG_TYPE_STRUCT, IDC_DSG_TYPE_UNION, kind);
  CheckDlgButton(dialog, IDC_DSG_TYPE_INPUT, (fields.flags & kFormatInput) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_DSG_TYPE_OUTPUT, (fields.flags & kFormatOutput) ? BST_CHECKED : BST_UNCHECKED);
  // An existing type keeps its kind, because its members were made for it: just the button of the
  // current kind stays enabled. A new type leaves all four free.
  if (fields.edited)
    for (const KindRadio& radio : kKindRadios)
      EnableWindow(GetDlgItem(dialog, radio.control), radio.control == kind);
}

// Returns true when the control was handled. Radio clicks go into `fields.flags` at once, while
// name and comment are read on OK; after a cancel the callers drop the whole object, flags
// included.
bool TypeDialogCommand(HWND dialog, TypeFields& fields, int control) {
  if (control == IDC_DSG_TYPE_VISIBLE || control == IDC_DSG_TYPE_INVISIBLE) {
    fields.flags = control == IDC_DSG_TYPE_VISIBLE ? fields.flags | kFormatVisible : fields.flags & ~kFormatVisible;
    return true;
  }
  for (const KindRadio& radio : kKindRadios)
    if (radio.control == control) {
      // Choosing structure ORs in 0, so clearing the old kind bits is what does the work there.
      fields.flags = (fields.flags & ~kKindFlags) | radio.flag;
      return true;
    }
  return EndOnOkOrCancel(dialog, control, [&] {
    fields.name = DialogText(dialog, IDC_DSG_TYPE_NAME);
    fields.comment = DialogText(dialog, IDC_DSG_TYPE_COMMENT);
    const CDllDesc* doc = Designer().document.get();
    // The edited type is passed along so that the check can tell it from the other types. With no
    // document the message is 0 and the name is accepted unchecked. A rejected name makes the
    // callback return false, with the focus back on the name.
    if (const UINT message = doc ? ValidateTypeName(*doc, fields.name, fields.edited) : 0) {
      ShowError(message);
      SetFocus(GetDlgItem(dialog, IDC_DSG_TYPE_NAME));
      return false;
    }
    return true;
  });
}

// A cancel, and a dialog that could not be created (-1), both count as not accepted. `fields` may
// live on the caller's stack because the call returns after the dialog has closed.
bool RunTypeDialog(HWND owner, TypeFields& fields) {
  return DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_TYPE), owner, TypeDlgProc,
                         reinterpret_cast<LPARAM>(&fields)) == IDOK;
}

// ---- dialogs 150 and 157: the members of a structure, a union or an enumeration ----

constexpr std::array<int, 3> kStructFields{IDC_DSG_MEMBER_NAME, IDC_DSG_MEMBER_COMMENT, 0};
// All three enumeration fields are text and are emptied together. The structure's list has a 0 in
// the third place instead, since its type combo box keeps its choice for the next member.
constexpr std::array<int, 3> kEnumFields{IDC_DSG_ENUM_NAME, IDC_DSG_ENUM_VALUE, IDC_DSG_ENUM_COMMENT};

// The state of one member dialog. It edits copies, so a cancel leaves the type untouched and needs
// no undo.
struct MemberEditor {
  CTypDesc* type = nullptr;
  std::string caption;
  CPtrList members;  // copies of the type's members, handed back on OK
  // Points into `members` and does not own the object. Null means that the next take adds a member
  // instead of changing one.
  CTypMemberDesc* selected = nullptr;
  // The list row of the picked member, -1 for none. A change in place needs both this and
  // `selected`.
  int keptIndex = -1;
  bool readOnly = false;

  MemberEditor(CTypDesc& edited, std::string title) : type(&edited), caption(std::move(title)) {
    edited.CopyMembersTo(members);
    readOnly = (edited.stateFlags & kTypeMembersReadOnly) != 0;
  }
  // Frees the copies still in the list after OK as well as after a cancel, so nothing may hold on
  // to a pointer from it past the editor's life.
  ~MemberEditor() { members.RemoveAll(ListItems::kDelete); }
  // A copied editor would hold the same member pointers and delete them a second time.
  MemberEditor(const MemberEditor&) = delete;
  MemberEditor& operator=(const MemberEditor&) = delete;
};

// For a structure or union `typeOrValue` is a type id. An id that the document does not know gives
// an entry with an empty type name, so the member still gets its row.
std::string MemberEntry(const CDllDesc& doc, const CTypMemberDesc& member) {
  const CTypDesc* type = doc.FindType(member.typeOrValue);
  return StructEntryText(type ? type->typeName : std::string(), member.name, member.comment);
}

// Puts list, fields and editor back to the state in which a take adds a new member. It has to
// follow each change of the list, because `keptIndex` and `selected` would otherwise refer to an
// old row or object.
void ClearMemberSelection(HWND dialog, MemberEditor& editor, const std::array<int, 3>& fields, int deleteButton) {
  editor.selected = nullptr;
  editor.keptIndex = -1;
  // Index -1 removes the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so the pick handler does
  // not run and refill the fields.
  SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  for (int field : fields)
    if (field)
      SetDlgItemTextA(dialog, field, "");
  EnableWindow(GetDlgItem(dialog, deleteButton), FALSE);
}

// Index -1 appends. LB_INSERTSTRING does not sort the list, so rows stay where they are put and a
// replaced entry can return to its old place.
void InsertEntry(HWND dialog, int index, const std::string& text) {
  SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_INSERTSTRING, static_cast<WPARAM>(index),
                      reinterpret_cast<LPARAM>(text.c_str()));
}

void InitStructDialog(HWND dialog, MemberEditor& editor) {
  CentreOverFrame(dialog);
  SetWindowTextA(dialog, editor.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_MEMBER_NAME, IDC_DSG_MEMBER_COMMENT});
  FillTypeChoices(dialog, IDC_DSG_MEMBER_TYPE, *editor.type);
  SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_TYPE, CB_SETCURSEL, 0, 0);
  // The document is needed to turn the members' type ids into names; without it the list stays
  // empty.
  if (const CDllDesc* doc = Designer().document.get())
    for (const CTypMemberDesc* member : editor.members.As<CTypMemberDesc>())
      InsertEntry(dialog, -1, MemberEntry(*doc, *member));
  ClearMemberSelection(dialog, editor, kStructFields, IDC_DSG_MEMBER_DELETE);
  // A read-only type can still be looked through, and the dialog is left with cancel. `TakeMember`
  // and `DeleteSelectedMember` test the mark again themselves.
  if (editor.readOnly)
    for (int control : {IDC_DSG_MEMBER_TAKE, IDC_DSG_MEMBER_DELETE, IDOK})
      EnableWindow(GetDlgItem(dialog, control), FALSE);
}

// Splits the row's text back into type, name and comment, fills the fields from it, and then looks
// for the member behind the row.
void OnMemberPicked(HWND dialog, MemberEditor& editor) {
  const CDllDesc* doc = Designer().document.get();
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_GETCURSEL, 0, 0));
  if (!doc || index < 0)
    return;
  editor.keptIndex = index;
  const StructEntry entry = SplitStructEntry(ListText(dialog, IDC_DSG_MEMBER_LIST, index));
  SelectTypeEntry(dialog, IDC_DSG_MEMBER_TYPE, entry.typeName);
  SetDlgItemTextA(dialog, IDC_DSG_MEMBER_NAME, entry.name.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_MEMBER_COMMENT, entry.comment.c_str());
  const CTypDesc* type = doc->FindTypeByName(entry.typeName);
  editor.selected = nullptr;
  // The first member with the same type id and name is taken. If none fits, `selected` stays null:
  // delete is disabled and a take adds a new member.
  for (CTypMemberDesc* member : editor.members.As<CTypMemberDesc>())
    if (!editor.selected && type && member->typeOrValue == type->id && member->name == entry.name)
      editor.selected = member;
  EnableWindow(GetDlgItem(dialog, IDC_DSG_MEMBER_DELETE), editor.selected != nullptr && !editor.readOnly);
}

// Changes the picked member, or adds one when none is picked, then clears the selection for the
// next entry. Nothing is stored before the type is found and the check has passed.
void TakeMember(HWND dialog, MemberEditor& editor) {
  const CDllDesc* doc = Designer().document.get();
  if (!doc || editor.readOnly)
    return;
  const std::string typeName = ComboText(dialog, IDC_DSG_MEMBER_TYPE);
  const std::string name = DialogText(dialog, IDC_DSG_MEMBER_NAME);
  const std::string comment = DialogText(dialog, IDC_DSG_MEMBER_COMMENT);
  EnableWindow(GetDlgItem(dialog, IDC_DSG_MEMBER_DELETE), FALSE);
  const CTypDesc* memberType = doc->FindTypeByName(typeName);
  if (!memberType)
    return;
  // `selected` goes along so that a changed member can be told from the others in the check; it is
  // null for a new one.
  if (const UINT message = ValidateMember(editor.members, editor.type->typeName, editor.type->IsUnion(),
                                          memberType->id, name, editor.selected)) {
    ShowError(message);
    SetFocus(GetDlgItem(dialog, IDC_DSG_MEMBER_NAME));
    return;
  }
  CTypMemberDesc* member = editor.selected;
  int index = -1;
  if (member && editor.keptIndex >= 0) {
    member->typeOrValue = memberType->id;
    member->name = name;
    member->comment = comment;
    // The row is deleted and inserted again at the same index, which replaces its text. With row 2
    // picked, the old row 2 goes, the new text becomes row 2, and the rows below end up where they
    // were.
    SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_DELETESTRING, editor.keptIndex, 0);
    index = editor.keptIndex;
  } else {
    // The new number is one above the highest in use: with 4 as the highest it is 5. A changed
    // member keeps its number.
    member = new CTypMemberDesc(HighestMemberNumber(editor.members) + 1, memberType->id, name, comment);
    // When the append fails the list has not taken the object over, so it is freed here.
    if (!editor.members.Append(member)) {
      delete member;
      return;
    }
  }
  InsertEntry(dialog, index, MemberEntry(*doc, *member));
  ClearMemberSelection(dialog, editor, kStructFields, IDC_DSG_MEMBER_DELETE);
  SetFocus(GetDlgItem(dialog, IDC_DSG_MEMBER_TYPE));
}

void InitEnumDialog(HWND dialog, MemberEditor& editor) {
  CentreOverFrame(dialog);
  SetWindowTextA(dialog, editor.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_ENUM_NAME, IDC_DSG_ENUM_COMMENT});
  // Nine characters keep a typed value inside 32 bits: 999999999 is the largest.
  SendDlgItemMessageA(dialog, IDC_DSG_ENUM_VALUE, EM_LIMITTEXT, kValueChars, 0);
  for (const CTypMemberDesc* member : editor.members.As<CTypMemberDesc>())
    InsertEntry(dialog, -1, EnumEntryText(member->name, member->typeOrValue, member->comment));
  ClearMemberSelection(dialog, editor, kEnumFields, IDC_DSG_ENUM_DELETE);
}

// Here `typeOrValue` is the enumerator's value, so the member behind the row is found by value and
// name, with no type lookup.
void OnEnumeratorPicked(HWND dialog, MemberEditor& editor) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_GETCURSEL, 0, 0));
  if (index < 0)
    return;
  editor.keptIndex = index;
  const EnumEntry entry = SplitEnumEntry(ListText(dialog, IDC_DSG_MEMBER_LIST, index));
  SetDlgItemTextA(dialog, IDC_DSG_ENUM_NAME, entry.name.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_ENUM_VALUE, std::to_string(entry.value).c_str());
  SetDlgItemTextA(dialog, IDC_DSG_ENUM_COMMENT, entry.comment.c_str());
  editor.selected = nullptr;
  for (CTypMemberDesc* member : editor.members.As<CTypMemberDesc>())
    if (!editor.selected && member->typeOrValue == entry.value && member->name == entry.name)
      editor.selected = member;
  EnableWindow(GetDlgItem(dialog, IDC_DSG_ENUM_DELETE), editor.selected != nullptr);
}

void TakeEnumerator(HWND dialog, MemberEditor& editor) {
  const std::string name = DialogText(dialog, IDC_DSG_ENUM_NAME);
  const std::string valueText = DialogText(dialog, IDC_DSG_ENUM_VALUE).substr(0, kValueChars);
  const std::string comment = DialogText(dialog, IDC_DSG_ENUM_COMMENT);
  if (const UINT message = ValidateEnumerator(editor.members, editor.type->typeName, name, editor.selected)) {
    ShowError(message);
    return;
  }
  // strtol reads the leading number and gives 0 when there is none: "12ab" becomes 12, and an
  // empty text 0.
  const auto typed = static_cast<std::int32_t>(std::strtol(valueText.c_str(), nullptr, 10));
  CTypMemberDesc* member = editor.selected;
  int index = -1;
  if (member && editor.keptIndex >= 0) {
    member->typeOrValue = typed;
    member->name = name;
    member->comment = comment;
    SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_DELETESTRING, editor.keptIndex, 0);
    index = editor.keptIndex;
  } else {
    const std::int32_t highest = HighestMemberNumber(editor.members);
    // An empty value field gives a new enumerator the highest member number so far as its value:
    // with 3 as the highest, it gets number 4 and value 3. Changing an existing enumerator with an
    // empty field stores 0.
    member = new CTypMemberDesc(highest + 1, valueText.empty() ? highest : typed, name, comment);
    if (!editor.members.Append(member)) {
      delete member;
      return;
    }
  }
  InsertEntry(dialog, index, EnumEntryText(member->name, member->typeOrValue, member->comment));
  ClearMemberSelection(dialog, editor, kEnumFields, IDC_DSG_ENUM_DELETE);
  SetFocus(GetDlgItem(dialog, IDC_DSG_ENUM_NAME));
}

// What differs between the structure and the enumeration editor.
struct MemberDialogKind {
  // Fills the controls and ends with no member selected. The three functions share one signature
  // so that a single message handler can serve both dialogs.
  void (*init)(HWND, MemberEditor&);
  void (*picked)(HWND, MemberEditor&);
  void (*take)(HWND, MemberEditor&);
  int takeButton;
  int deleteButton;
  std::array<int, 3> fields;  // emptied with the selection; 0: none
};

void DeleteSelectedMember(HWND dialog, MemberEditor& editor, const MemberDialogKind& kind) {
  const int index = static_cast<int>(SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_GETCURSEL, 0, 0));
  if (!editor.selected || index < 0 || editor.readOnly)
    return;
  SendDlgItemMessageA(dialog, IDC_DSG_MEMBER_LIST, LB_DELETESTRING, index, 0);
  // The member leaves the list before it is deleted, so the list never holds a freed pointer. The
  // clearing below then resets `selected`, which still points to it.
  editor.members.Remove(editor.selected);
  delete editor.selected;
  ClearMemberSelection(dialog, editor, kind.fields, kind.deleteButton);
}

// The enumeration's take button has the cancel id, so Escape and the close box take too.
INT_PTR MemberDialogMessage(const MemberDialogKind& kind, HWND dialog, UINT message, WPARAM wParam,
                            LPARAM lParam) {
  // Some messages, WM_SETFONT for one, reach a dialog before WM_INITDIALOG has brought the state,
  // so a null editor is normal here.
  auto* editor = DialogState<MemberEditor>(dialog, message, lParam);
  if (!editor)
    return FALSE;
  if (message == WM_INITDIALOG) {
    kind.init(dialog, *editor);
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  const int control = LOWORD(wParam);
  if (control == IDC_DSG_MEMBER_LIST) {
    if (HIWORD(wParam) == LBN_SELCHANGE)
      kind.picked(dialog, *editor);
  } else if (control == kind.takeButton) {
    // This branch has to stay ahead of the cancel test: the enumeration's take button shares the
    // cancel id, and the other order would close the dialog instead of taking the entry.
    kind.take(dialog, *editor);
  } else if (control == kind.deleteButton) {
    DeleteSelectedMember(dialog, *editor, kind);
  } else if (control == IDOK) {
    // Text typed but not taken is not added; OK hands over the working list as it stands.
    EndDialog(dialog, IDOK);
  } else if (control == IDC_DSG_MEMBERS_CANCEL || control == IDCANCEL) {
    EndDialog(dialog, 0);
  } else {
    return FALSE;
  }
  return TRUE;
}

constexpr MemberDialogKind kStructDialog{InitStructDialog, OnMemberPicked, TakeMember, IDC_DSG_MEMBER_TAKE,
                                         IDC_DSG_MEMBER_DELETE, kStructFields};
constexpr MemberDialogKind kEnumDialog{InitEnumDialog, OnEnumeratorPicked, TakeEnumerator, IDC_DSG_ENUM_TAKE,
                                       IDC_DSG_ENUM_DELETE, kEnumFields};

bool RunMemberEditor(HWND owner, UINT dialogId, DLGPROC procedure, MemberEditor& editor) {
  if (DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(dialogId), owner, procedure,
                      reinterpret_cast<LPARAM>(&editor)) != IDOK)
    return false;
  // The working list reaches the type here, after OK, and through the document rather than by
  // writing to the type directly.
  if (CDllDesc* doc = Designer().document.get())
    doc->SetTypeMembers(*editor.type, editor.members);
  return true;
}

// ---- dialog 158: array or tensor ----

struct ArrayEditor {
  std::string caption;
  std::string ownName;
  ArrayFields fields;
  // A working copy of the type's format flags. The tensor box switches its bit here, and
  // `EditArray` compares the result with the type.
  std::uint32_t flags = 0;
  std::string elementTypeName;
  const CTypDesc* type = nullptr;
};

// A tensor has no fixed dimension count, so its field is emptied and disabled. When the box is
// unticked, the stored count returns: with 2 stored and 5 typed, ticking and unticking shows 2
// again, as typed text is read on OK.
void ShowDimensionCount(HWND dialog, const ArrayEditor& editor) {
  const bool tensor = (editor.flags & kFormatTensor) != 0;
  SetDlgItemTextA(dialog, IDC_DSG_ARRAY_COUNT, tensor ? "" : std::to_string(editor.fields.dimensionCount).c_str());
  EnableWindow(GetDlgItem(dialog, IDC_DSG_ARRAY_COUNT), !tensor);
}

void InitArrayDialog(HWND dialog, ArrayEditor& editor) {
  CentreOverFrame(dialog);
  SetWindowTextA(dialog, editor.caption.c_str());
  LimitDialogFields(dialog, {IDC_DSG_ARRAY_DIMCOUNT, IDC_DSG_ARRAY_DIMS, IDC_DSG_ARRAY_ELEMENTS});
  SendDlgItemMessageA(dialog, IDC_DSG_ARRAY_COUNT, EM_LIMITTEXT, kCountChars, 0);
  if (editor.type)
    FillTypeChoices(dialog, IDC_DSG_ARRAY_ELEMENT_TYPE, *editor.type);
  SetDlgItemTextA(dialog, IDC_DSG_ARRAY_DIMCOUNT, editor.fields.countName.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_ARRAY_DIMS, editor.fields.dimensionsName.c_str());
  SetDlgItemTextA(dialog, IDC_DSG_ARRAY_ELEMENTS, editor.fields.elementsName.c_str());
  // Has to come after `FillTypeChoices`, since it selects among the entries present.
  SelectTypeEntry(dialog, IDC_DSG_ARRAY_ELEMENT_TYPE, editor.elementTypeName);
  CheckDlgButton(dialog, IDC_DSG_ARRAY_TENSOR, (editor.flags & kFormatTensor) ? BST_CHECKED : BST_UNCHECKED);
  ShowDimensionCount(dialog, editor);
}

bool AcceptArrayDialog(HWND dialog, ArrayEditor& editor) {
  const std::string count = DialogText(dialog, IDC_DSG_ARRAY_COUNT).substr(0, kCountChars);
  // The tensor's empty field reads as 0, so a tensor ends with dimension count 0. A number too
  // large for a long stops at the type's limit, 2147483647 on Windows.
  editor.fields.dimensionCount = static_cast<std::int32_t>(std::strtol(count.c_str(), nullptr, 10));
  editor.fields.tensor = (editor.flags & kFormatTensor) != 0;
  editor.fields.countName = DialogText(dialog, IDC_DSG_ARRAY_DIMCOUNT);
  editor.fields.dimensionsName = DialogText(dialog, IDC_DSG_ARRAY_DIMS);
  editor.fields.elementsName = DialogText(dialog, IDC_DSG_ARRAY_ELEMENTS);
  editor.elementTypeName = ComboText(dialog, IDC_DSG_ARRAY_ELEMENT_TYPE);
  // The editor already holds the new texts at this point. A rejected name does no harm, because
  // `EditArray` uses them after IDOK.
  if (const UINT message = ValidateArrayNames(editor.fields, editor.ownName)) {
    ShowError(message);
    return false;
  }
  return true;
}

void SelectType(CTypDesc* type) { Panel().selectedType = type; }

}  // namespace

INT_PTR CALLBACK TypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* fields = DialogState<TypeFields>(dialog, message, lParam);
  if (!fields)
    return FALSE;
  if (message == WM_INITDIALOG) {
    InitTypeDialog(dialog, *fields);
    return TRUE;
  }
  // Edit fields send WM_COMMAND too; the BN_CLICKED test keeps their change and focus
  // notifications out of the command handler.
  if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED)
    return TypeDialogCommand(dialog, *fields, LOWORD(wParam)) ? TRUE : FALSE;
  return FALSE;
}

INT_PTR CALLBACK StructDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return MemberDialogMessage(kStructDialog, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK EnumDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  return MemberDialogMessage(kEnumDialog, dialog, message, wParam, lParam);
}

INT_PTR CALLBACK ArrayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* editor = DialogState<ArrayEditor>(dialog, message, lParam);
  if (!editor)
    return FALSE;
  if (message == WM_INITDIALOG) {
    InitArrayDialog(dialog, *editor);
    return TRUE;
  }
  if (message != WM_COMMAND)
    return FALSE;
  switch (LOWORD(wParam)) {
    case IDC_DSG_ARRAY_TENSOR:
      // The flag follows the box's state after the click instead of being toggled, so the two
      // cannot drift apart.
      if (DialogChecked(dialog, IDC_DSG_ARRAY_TENSOR))
        editor->flags |= kFormatTensor;
      else
        editor->flags &= ~kFormatTensor;
      ShowDimensionCount(dialog, *editor);
      return TRUE;
    default: {
      const auto accept = [&] { return AcceptArrayDialog(dialog, *editor); };
      return EndOnOkOrCancel(dialog, LOWORD(wParam), accept) ? TRUE : FALSE;
    }
  }
}

// Structures and unions share the dialog. They differ in the caption and in the union flag that
// `TakeMember` passes to the member check.
bool EditStructure(HWND owner, CTypDesc& type) {
  const UINT prefix = type.IsUnion() ? IDS_DSG_UNION_PREFIX : IDS_DSG_STRUCT_PREFIX;
  MemberEditor editor(type, tolq::LoadText(prefix) + type.typeName + tolq::LoadText(IDS_DSG_MENU_EDIT));
  return RunMemberEditor(owner, IDD_DSG_STRUCT, StructDlgProc, editor);
}

bool EditEnumeration(HWND owner, CTypDesc& type) {
  MemberEditor editor(type, tolq::LoadText(IDS_DSG_ENUM_PREFIX) + type.typeName + tolq::LoadText(IDS_DSG_MENU_EDIT));
  return RunMemberEditor(owner, IDD_DSG_ENUM, EnumDlgProc, editor);
}

bool EditArray(HWND owner, CTypDesc& type) {
  CDllDesc* doc = Designer().document.get();
  if (!doc)
    return false;
  ArrayEditor editor;
  editor.caption = tolq::LoadText(IDS_DSG_ARRAY_PREFIX) + type.typeName + tolq::LoadText(IDS_DSG_MENU_EDIT);
  editor.ownName = type.typeName;
  editor.type = &type;
  editor.fields.dimensionCount = type.dimensions;
  editor.flags = type.formatFlags;
  // An array's members are known by position: 0 is the count, 1 the dimensions, 2 the elements. A
  // type that has just been created may have none, hence the size tests.
  std::vector<const CTypMemberDesc*> members;
  for (const CTypMemberDesc* member : type.members.As<CTypMemberDesc>())
    members.push_back(member);
  if (members.size() > 0)
    editor.fields.countName = members[0]->name;
  if (members.size() > 1)
    editor.fields.dimensionsName = members[1]->name;
  // When the element's type is not found, both its type and its name keep the editor's initial
  // values.
  if (members.size() > 2)
    if (const CTypDesc* element = doc->FindType(members[2]->typeOrValue)) {
      editor.elementTypeName = element->typeName;
      editor.fields.elementsName = members[2]->name;
    }
  // These copies are taken before the dialog runs, as it overwrites the editor; the comparison
  // after OK needs the old values.
  const std::string elementBefore = editor.elementTypeName;
  const ArrayFields namesBefore = editor.fields;
  if (DialogBoxParamA(Designer().instance, MAKEINTRESOURCEA(IDD_DSG_ARRAY), owner, ArrayDlgProc,
                      reinterpret_cast<LPARAM>(&editor)) != IDOK)
    return false;
  // Looked up before anything is written, so an unknown or empty element type leaves the type as
  // it was.
  const CTypDesc* element = doc->FindTypeByName(editor.elementTypeName);
  if (!element)
    return false;
  // The count and flags are stored apart from the members: turning a count of 2 into 3 marks the
  // classes that use the type even if the three names stay the same.
  if (editor.fields.dimensionCount != type.dimensions || editor.flags != type.formatFlags) {
    type.dimensions = editor.fields.dimensionCount;
    type.formatFlags = editor.flags;
    doc->MarkClassesUsingType(type);
  }
  const bool unchanged = members.size() == kArrayMembers && elementBefore == editor.elementTypeName &&
                         namesBefore.countName == editor.fields.countName &&
                         namesBefore.dimensionsName == editor.fields.dimensionsName &&
                         namesBefore.elementsName == editor.fields.elementsName;
  if (unchanged)
    return true;
  CPtrList list;
  // The order of the three appends is the layout that the positional reading above relies on.
  list.Append(new CTypMemberDesc(kArrayMemberNumber, kIntegerFormat, editor.fields.countName, ""));
  list.Append(new CTypMemberDesc(kArrayMemberNumber, kIntegerFormat, editor.fields.dimensionsName, ""));
  list.Append(new CTypMemberDesc(kArrayMemberNumber, element->id, editor.fields.elementsName, ""));
  type.SetMembers(list);
  list.RemoveAll(ListItems::kDelete);
  // Reported after the new members are in place, so that the document works with the finished
  // type.
  doc->TypeChanged(type);
  return true;
}

bool EditMembers(HWND owner, CTypDesc& type) {
  if (type.IsArray())
    return EditArray(owner, type);
  if (type.IsEnum())
    return EditEnumeration(owner, type);
  return EditStructure(owner, type);
}

// The type exists in the document as soon as the first dialog is accepted. Cancelling the member
// editor does not take it back: it still gets its row and is returned.
CTypDesc* NewDataType(HWND owner) {
  CDllDesc* doc = Designer().document.get();
  if (!doc)
    return nullptr;
  TypeFields fields;
  fields.caption = tolq::LoadText(IDS_DSG_NEW_TYPE);
  if (!RunTypeDialog(owner, fields))
    return nullptr;
  CTypDesc* type = doc->NewType(doc->NextTypeId());
  if (!type)
    return nullptr;
  type->typeName = fields.name;
  type->comment = fields.comment;
  // The kind bits have to be stored before `EditMembers`, which picks the editor by them.
  type->formatFlags = fields.flags;
  SelectType(type);
  EditMembers(owner, *type);
  // Added after the member editor, so the row is made from the type as it stands at the end.
  AddTypeRow(*type);
  return type;
}

void EditDataType(HWND owner) {
  CDllDesc* doc = Designer().document.get();
  CTypDesc* type = Panel().selectedType;
  if (!doc || !type || type->id <= kLastStandardFormatId)
    return;
  TypeFields fields;
  fields.caption = tolq::LoadText(IDS_DSG_TYPE_PREFIX) + type->typeName + tolq::LoadText(IDS_DSG_MENU_EDIT);
  fields.name = type->typeName;
  fields.comment = type->comment;
  fields.flags = type->formatFlags;
  fields.edited = type;
  if (!RunTypeDialog(owner, fields))
    return;
  // The old row is looked up before any change: without a row nothing is edited, and once
  // `AddTypeRow` has run, two rows stand for the same type.
  HTREEITEM row = FindTreeRow(Panel().typeTree, type);
  if (!row)
    return;
  // The new name and comment go into a copy, so `SetTypeNames` receives the old and the new state
  // side by side.
  CTypDesc renamed;
  renamed.CopyFrom(*type);
  renamed.typeName = fields.name;
  renamed.comment = fields.comment;
  doc->SetTypeNames(*type, renamed);
  EditMembers(owner, *type);
  AddTypeRow(*type);
  TreeView_DeleteItem(Panel().typeTree, row);
}

void DeleteDataType() {
  CDllDesc* doc = Designer().document.get();
  CTypDesc* type = Panel().selectedType;
  if (!doc || !type || type->id <= kLastStandardFormatId)
    return;
  // A type still used as a member or as a function's format is refused before the question is
  // asked, since its id would be left pointing to nothing.
  if (doc->FindTypeUsingMember(type->id)) {
    ShowError(IDS_DSG_TYPE_USED_BY_TYPE);
    return;
  }
  if (doc->FindIODescUsingFormat(type->id)) {
    ShowError(IDS_DSG_TYPE_USED_BY_FUNCTION);
    return;
  }
  if (ShowMessageById(IDS_DSG_ASK_DELETE_TYPE, MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  // The row is found by the type's pointer, so this has to happen while the type still exists.
  HTREEITEM row = FindTreeRow(Panel().typeTree, type);
  if (!row)
    return;
  // The panel lets go of the type before it is removed, so it does not keep a pointer to it. If
  // the removal is refused, the type stays but is no longer the selected one.
  Panel().selectedType = nullptr;
  if (!doc->RemoveType(type))
    return;
  // With the selection dropped first, deleting the row does not make the tree move the selection
  // to a neighbour.
  TreeView_SelectItem(Panel().typeTree, nullptr);
  TreeView_DeleteItem(Panel().typeTree, row);
  // The tree calls above can send selection notifications, so the field is cleared once more and
  // the function ends with no type selected.
  Panel().selectedType = nullptr;
}

}  // namespace tolq::designer
