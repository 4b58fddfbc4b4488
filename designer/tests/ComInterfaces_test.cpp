// The COM interface generator against classes registered by the test: which are listed, the
// interfaces and members the type-information server describes from a registered type
// library (the test control's, named by a class without a "Control" key), the signature and
// clipboard texts, the wrapper files, and dialog 257 driven through its trees and commands.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "GeneratedFiles.h"
#include "GeneratorFixtures.h"
#include "testing/framework/Registration.h"
#include "testing/framework/RegistryKeyAside.h"
#include "activex/serverbase/ServerRegistration.h"
#include "activex/tests/TestCtlDescription.h"
#include "testing/framework/TreeTexts.h"
#include "designer/DesignerRes.h"
#include "designer/ocx/ComInterfaces.h"
#include "testing/framework/DialogDriver.h"

namespace {

namespace dsg = tolq::designer;
using namespace generator_fixtures;
using tolq::testing::ClassKey;
using tolq::testing::DialogDriver;
using tolq::testing::RegistryKeyAside;
using tolq::testing::RelatedTreeItem;
using tolq::testing::TreeItemText;

// A listed class (its first group has leading zeros), a control and a class without ProgID.
constexpr CLSID kListed = {0x0012ABCD, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
// The three ids differ in their first group alone (0012ABCD, 0012ABCE, 0012ABCF), so each class
// gets a registry key of its own.
constexpr CLSID kControl = {0x0012ABCE, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
constexpr CLSID kNoProgId = {0x0012ABCF, 0x0001, 0x0002, {0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A}};
// The registry spelling of kListed, written by hand as the expected text: the first group is
// padded to eight digits, the first two of the eight bytes form the fourth group (0304) and the
// other six the last. Change it together with kListed.
constexpr char kListedText[] = "{0012ABCD-0001-0002-0304-05060708090A}";
constexpr char kListedName[] = "Testklasse";
constexpr char kListedProgId[] = "Tolq.Testklasse";

// Writes the default value of a key under HKEY_CLASSES_ROOT, creating the key and any missing
// parents. A failing ASSERT_EQ leaves this function alone; the calling SetUp goes on with its next
// line.
void SetDefault(const std::string& key, const std::string& value) {
  HKEY created = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &created, nullptr),
            ERROR_SUCCESS)
      << key;
  // A null value name addresses the key's default value; the size counts the terminating NUL, as
  // REG_SZ data requires.
  RegSetValueExA(created, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(created);
}

// The three classes registered for a test; the listed one names the test control's type
// library.
class RegisteredClasses : public ::testing::Test {
 protected:
  // Runs after the three RegistryKeyAside members are constructed, so their keys are already put
  // aside when the values are written. The test body is skipped if the assertion on the type
  // library fails.
  void SetUp() override {
    std::string library;
    // The listed class borrows the library id registered for the test control, so LoadTypeInfo on
    // kListed has a real type library to describe.
    ASSERT_TRUE(tolq::ax::ReadClassesRootDefault(ClassKey(tolq::testing::kTestCtlClsid) + "\\TypeLib", &library))
        << "the test control is registered with its type library";
    SetDefault(ClassKey(kListed), kListedName);
    SetDefault(ClassKey(kListed) + "\\ProgID", kListedProgId);
    SetDefault(ClassKey(kListed) + "\\TypeLib", library);
    SetDefault(ClassKey(kControl), "Steuerelement");
    SetDefault(ClassKey(kControl) + "\\ProgID", "Tolq.Steuerelement");
    // The value is empty because the presence of the key is what has to keep this class, which
    // does have a ProgID, out of the list.
    SetDefault(ClassKey(kControl) + "\\Control", "");
    SetDefault(ClassKey(kNoProgId), "Ohne ProgID");
  }

  // Destroyed after the test body and TearDown, so the registered classes last for the whole test.
  RegistryKeyAside listed_{HKEY_CLASSES_ROOT, ClassKey(kListed)};
  RegistryKeyAside control_{HKEY_CLASSES_ROOT, ClassKey(kControl)};
  RegistryKeyAside noProgId_{HKEY_CLASSES_ROOT, ClassKey(kNoProgId)};
};

// Reads a fixed-size character field that may be filled to its last byte: strnlen stops at size
// when no NUL comes earlier.
std::string Field(const char* text, std::size_t size) { return std::string(text, strnlen(text, size)); }

// The list also holds whatever other classes the machine has registered, so the test searches it
// by class id and makes no claim about its length or order.
TEST_F(RegisteredClasses, OnlyClassesWithAProgIdAndWithoutAControlKeyAreListed) {
  CPtrList list;
  ASSERT_TRUE(dsg::EnumComClasses(list));
  const dsg::CCOMInterfaceInfo* listed = nullptr;
  for (dsg::CCOMInterfaceInfo* info : list.As<dsg::CCOMInterfaceInfo>()) {
    EXPECT_FALSE(IsEqualCLSID(info->clsid, kControl)) << "a control";
    EXPECT_FALSE(IsEqualCLSID(info->clsid, kNoProgId)) << "a class without ProgID";
    EXPECT_FALSE(IsEqualCLSID(info->clsid, tolq::testing::kTestCtlClsid)) << "the test control";
    if (IsEqualCLSID(info->clsid, kListed))
      listed = info;
  }
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(dsg::ComClassText(*listed), "Testklasse [Tolq.Testklasse]");
  // The twin shares nothing but the class id; its empty texts show that SameClsid does not compare
  // name or ProgID.
  dsg::CCOMInterfaceInfo twin("", "", kListed);
  EXPECT_TRUE(listed->SameClsid(twin));
  // The pointer kept in listed refers to an item of this list, so the list is emptied after the
  // last check on it.
  list.RemoveAll(ListItems::kDelete);
}

// Follows one object from LoadTypeInfo through its interface descriptions to ReleaseTypeInfo, then
// a class that has no TypeLib key and therefore nothing to describe.
TEST_F(RegisteredClasses, LoadingDescribesTheInterfacesAndReleasingFreesThem) {
  dsg::CCOMInterfaceInfo info(kListedName, kListedProgId, kListed);
  ASSERT_TRUE(info.LoadTypeInfo());
  // Asserted, not just expected, because the loop below indexes entries 0 and 1.
  ASSERT_EQ(info.Interfaces().size(), 2u);
  struct Expected {
    const char* name;
    const IID* iid;
    std::uint32_t flags;
  } expected[] = {{"DTolqTestCtl", &tolq::testing::kTestCtlIid, 0},
                  {"DTolqTestCtlEvents", &tolq::testing::kTestCtlEventsIid, generate::kEventInterface}};
  for (std::size_t i = 0; i < 2; ++i) {
    // A reference into the object's own list; it must not be used after ReleaseTypeInfo, which
    // empties that list.
    const generate::OcxInterfaceDesc& iface = info.Interfaces()[i];
    EXPECT_EQ(Field(iface.name, sizeof iface.name), expected[i].name);
    EXPECT_TRUE(IsEqualIID(iface.iid, *expected[i].iid)) << expected[i].name;
    EXPECT_EQ(iface.flags, expected[i].flags) << expected[i].name;
    EXPECT_GT(iface.memberCount, 0) << expected[i].name;
    // Guards the next line, which reads the first member through this pointer.
    ASSERT_NE(iface.members, nullptr);
    EXPECT_FALSE(Field(iface.members[0].name, sizeof iface.members[0].name).empty());
  }
  info.ReleaseTypeInfo();
  EXPECT_FALSE(info.Loaded());
  EXPECT_TRUE(info.Interfaces().empty());

  // A class the server cannot describe stays marked as loaded, without interfaces.
  dsg::CCOMInterfaceInfo without("Ohne ProgID", "", kNoProgId);
  // SetUp gives this class a name and no TypeLib key, so loading has to fail.
  EXPECT_FALSE(without.LoadTypeInfo());
  EXPECT_TRUE(without.Loaded());
  EXPECT_TRUE(without.Interfaces().empty());
}

// Varies the flags of the first parameter and keeps the second fixed, so each case also covers the
// comma and the PTR prefix. With FIN and FOUT the text is "Boolean Setze (IN OUT Long Wert, IN PTR
// String Text)". Without either bit the direction is one blank, which leaves two blanks after the
// bracket.
TEST(ComInterfaces, SignatureNamesEachParametersDirectionFromItsInAndOutBits) {
  struct Case {
    USHORT flags;
    const char* direction;
  };
  const Case cases[] = {
      {0, " "},
      {PARAMFLAG_FIN, "IN"},
      {PARAMFLAG_FOUT, "OUT"},
      {PARAMFLAG_FIN | PARAMFLAG_FOUT, "IN OUT"},
      {PARAMFLAG_FOUT | PARAMFLAG_FRETVAL, "OUT"},
      {PARAMFLAG_FIN | PARAMFLAG_FOPT | PARAMFLAG_FHASDEFAULT, "IN"},
      {PARAMFLAG_FLCID, " "},
  };
  for (const Case& c : cases) {
    OcxParamDesc params[2] = {};
    params[0].vt = VT_I4;
    params[0].flags = c.flags;
    std::strcpy(params[0].name, "Wert");
    params[1].vt = VT_BSTR;
    params[1].modifier = VT_PTR;
    params[1].flags = PARAMFLAG_FIN;
    std::strcpy(params[1].name, "Text");
    OcxMemberDesc member{};
    member.vt = VT_BOOL;
    std::strcpy(member.name, "Setze");
    member.paramCount = 2;
    // The member borrows the local array, which outlives the call that reads it.
    member.params = params;
    EXPECT_EQ(dsg::ComMemberSignature(member),
              std::string("Boolean Setze (") + c.direction + " Long Wert, IN PTR String Text)")
        << c.flags;
  }
  // All fields are zero: the type prints as "Void", and a null parameter pointer with count 0
  // gives empty brackets.
  OcxMemberDesc none{};
  std::strcpy(none.name, "Leer");
  EXPECT_EQ(dsg::ComMemberSignature(none), "Void Leer ()");
}

// Uses the real system clipboard, whose previous contents are replaced.
TEST(ComInterfaces, TheClipboardGetsTheGuidWithItsLeadingZeros) {
  ASSERT_TRUE(dsg::CopyTextToClipboard(nullptr, tolq::ax::GuidText(kListed)));
  ASSERT_TRUE(OpenClipboard(nullptr));
  HANDLE data = GetClipboardData(CF_TEXT);
  const char* text = data ? static_cast<const char*>(GlobalLock(data)) : nullptr;
  // The memory belongs to the clipboard, so the text is copied while it is locked and the
  // clipboard open, and the handle is not freed here.
  const std::string read = text ? text : "";
  if (text)
    GlobalUnlock(data);
  CloseClipboard();
  EXPECT_EQ(read, kListedText);
}

// The chosen name ends in ".xyz"; the wrapper pair must replace that ending with ".h" and ".cpp"
// and leave no file under the name as typed.
TEST_F(RegisteredClasses, TheWrapperTakesTheChosenNameWithoutItsExtension) {
  dsg::CCOMInterfaceInfo info(kListedName, kListedProgId, kListed);
  ASSERT_TRUE(info.LoadTypeInfo());
  DemoLibrary lib;
  // The target folder is made first, so the return value of 0 speaks for the writing of the files
  // alone.
  CreateDirectoryA(lib.Path("Wahl").c_str(), nullptr);
  const generate::OcxInterfaceDesc& iface = info.Interfaces()[0];
  EXPECT_EQ(dsg::WriteComWrapperFiles(lib.Run(), lib.Path("Wahl\\MyWrapper.xyz"), kListed, iface), 0);
  EXPECT_FALSE(FileExists(lib.Path("Wahl\\MyWrapper.xyz")));
  for (const char* file : {"MyWrapper.h", "MyWrapper.cpp"})
    ExpectGolden(std::string("com\\") + file, lib.Read(std::string("Wahl\\") + file));
}

// The root item of the class tree with the text, or null.
HTREEITEM FindRoot(HWND tree, const std::string& text) {
  // Starts at the first root item and follows its siblings; children are not searched.
  for (HTREEITEM item = RelatedTreeItem(tree, TVGN_ROOT); item; item = RelatedTreeItem(tree, TVGN_NEXT, item))
    if (TreeItemText(tree, item) == text)
      return item;
  return nullptr;
}

// Searches the direct children of the item and returns null when none has exactly this text.
HTREEITEM FindChild(HWND tree, HTREEITEM parent, const std::string& text) {
  for (HTREEITEM item = RelatedTreeItem(tree, TVGN_CHILD, parent); item; item = RelatedTreeItem(tree, TVGN_NEXT, item))
    if (TreeItemText(tree, item) == text)
      return item;
  return nullptr;
}

// Counts direct children, which after loading are the interfaces of a class.
int ChildCount(HWND tree, HTREEITEM parent) {
  int count = 0;
  for (HTREEITEM item = RelatedTreeItem(tree, TVGN_CHILD, parent); item; item = RelatedTreeItem(tree, TVGN_NEXT, item))
    ++count;
  return count;
}

// The dialog shows a loaded class in bold, so this tells whether the class counts as loaded.
bool IsBold(HWND tree, HTREEITEM item) {
  return (SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_BOLD) & TVIS_BOLD) != 0;
}

// Returns an empty text when the clipboard cannot be opened or holds no text, so a comparison in
// the caller fails instead of this function.
std::string ClipboardText(HWND owner) {
  std::string read;
  if (!OpenClipboard(owner))
    return read;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* text = static_cast<const char*>(GlobalLock(data))) {
      read = text;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return read;
}

std::string DialogText(HWND dialog, int control) {
  char text[1024] = {};
  GetDlgItemTextA(dialog, control, text, sizeof text);
  return text;
}

// The callback works the open dialog while ShowComInterfaces is still running. It uses EXPECT,
// since ASSERT cannot return from a function with a bool result, and so it also reaches the press
// on OK that ends the dialog.
TEST_F(RegisteredClasses, TheDialogLoadsAClassShowsItsMembersAndCopiesItsIds) {
  DemoLibrary lib;
  bool checked = false;
  DialogDriver driver([&](HWND dialog, int) {
    HWND classes = GetDlgItem(dialog, IDC_DSG_COM_CLASSES);
    HWND members = GetDlgItem(dialog, IDC_DSG_COM_MEMBERS);
    HTREEITEM item = FindRoot(classes, "Testklasse [Tolq.Testklasse]");
    EXPECT_NE(item, nullptr);
    EXPECT_EQ(FindRoot(classes, "Steuerelement [Tolq.Steuerelement]"), nullptr);
    if (item) {
      TreeView_SelectItem(classes, item);
      // SendMessageA returns after the command is handled, so the bold state and the children can
      // be checked at once.
      SendMessageA(dialog, WM_COMMAND, IDC_DSG_COM_CREATE, 0);
      EXPECT_TRUE(IsBold(classes, item));
      EXPECT_EQ(ChildCount(classes, item), 2);

      HTREEITEM methods = FindChild(classes, item, "DTolqTestCtl");
      HTREEITEM events = FindChild(classes, item, "DTolqTestCtlEvents");
      EXPECT_TRUE(methods && events);
      TreeView_SelectItem(classes, methods);
      EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DSG_COM_EVENT), static_cast<UINT>(BST_UNCHECKED));
      HTREEITEM member = RelatedTreeItem(members, TVGN_ROOT);
      EXPECT_NE(member, nullptr);
      TreeView_SelectItem(members, member);
      const std::string signature = DialogText(dialog, IDC_DSG_COM_SIGNATURE);
      // The blank before and the " (" after the name tie the match to the whole member name, not
      // to part of a longer one.
      EXPECT_NE(signature.find(" " + TreeItemText(members, member) + " ("), std::string::npos) << signature;

      // Moving from the method interface to the event interface must set the event box and also
      // empty the signature left from the member selected before.
      TreeView_SelectItem(classes, events);
      EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_DSG_COM_EVENT), static_cast<UINT>(BST_CHECKED));
      EXPECT_EQ(DialogText(dialog, IDC_DSG_COM_SIGNATURE), "") << "a new interface clears the member";
      SendMessageA(dialog, WM_COMMAND, IDC_DSG_COM_COPY_IID, 0);
      EXPECT_EQ(ClipboardText(dialog), tolq::ax::GuidText(tolq::testing::kTestCtlEventsIid));

      // The class item is selected again because the next two commands, copying the class id and
      // releasing, act on the class.
      TreeView_SelectItem(classes, item);
      SendMessageA(dialog, WM_COMMAND, IDC_DSG_COM_COPY_GUID, 0);
      EXPECT_EQ(ClipboardText(dialog), kListedText);
      SendMessageA(dialog, WM_COMMAND, IDC_DSG_COM_RELEASE, 0);
      EXPECT_FALSE(IsBold(classes, item));
      EXPECT_EQ(ChildCount(classes, item), 0);
      EXPECT_EQ(RelatedTreeItem(members, TVGN_ROOT), nullptr);
      // Set at the end of the branch, so a missing class item or a dialog that never opened fails
      // the check after the call.
      checked = true;
    }
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  EXPECT_EQ(dsg::ShowComInterfaces(nullptr, lib.Run()), 0);
  EXPECT_TRUE(checked) << "the dialog did not come";
}

}  // namespace
