// The ActiveX control of a component class against the registered test control: its record
// described through the type-information server (the message for a control that is not
// installed, no leak on a second load), the chooser of the registered controls and the
// interface browser's pages driven through their window procedures.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <prsht.h>

#include <string>
#include <vector>

#include "FileVersion.h"
#include "testing/framework/ListBoxTexts.h"
#include "testing/framework/MallocSpy.h"
#include "MddStream.h"
#include "testing/framework/MessageBoxCapture.h"
#include "OcxDescriptions.h"
#include "testing/framework/Registration.h"
#include "testing/framework/RegistryKeyAside.h"
#include "testing/framework/SheetDriver.h"
#include "testing/framework/TempFolder.h"
#include "activex/tests/TestCtlDescription.h"
#include "designer/DesignerRes.h"
#include "designer/ocx/OcxControls.h"
#include "designer/ocx/OcxInterfaceBrowser.h"
#include "testing/framework/DialogDriver.h"

namespace {

namespace dsg = tolq::designer;
using tolq::testing::ClassKey;
using tolq::testing::DialogDriver;
using tolq::testing::ListBoxTexts;
using tolq::testing::MessageBoxCapture;
using tolq::testing::RegistryKeyAside;
using tolq::testing::FindThreadSheet;
using tolq::testing::SheetDriver;
using tolq::ComPtr;

constexpr char kTestCtlName[] = "TolqTestCtl";

// Member ids of the test control (its IDL).
enum TestCtlMember : int { kValueId = 1, kFooId = 3, kFireId = 7, kTitleId = 11 };
// Event ids overlap the member ids above (1 and 3 occur in both), so a reference is only
// meaningful together with the list it belongs to, methods or events.
enum TestCtlEvent : int { kChangedId = 1, kPingId = 3 };

// The test control's record with its descriptions.
std::unique_ptr<dsg::COcxTypeInfo> DescribedTestControl() {
  auto record = std::make_unique<dsg::COcxTypeInfo>();
  // A failed load is only recorded as a test failure and the record is returned all the same, so a
  // test that goes on to dereference the descriptions asserts them itself.
  EXPECT_TRUE(dsg::LoadOcxControl(*record, kTestCtlName, tolq::testing::kTestCtlProgId, tolq::testing::kTestCtlClsid));
  return record;
}

bool Contains(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

// Selects the item with the text in a list of the dialog as a click does (the dialog hears of it).
void SelectInList(HWND page, int id, const char* text) {
  HWND list = GetDlgItem(page, id);
  // The search from -1 covers the whole list and ignores case. A text that is not found yields
  // LB_ERR, which is -1, and LB_SETCURSEL with -1 clears the selection.
  SendMessageA(list, LB_SETCURSEL, SendMessageA(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>(text)), 0);
  // LB_SETCURSEL sends no notification of its own. Without this message the dialog would not learn
  // of the new selection and would not refresh what depends on it.
  SendMessageA(page, WM_COMMAND, MAKEWPARAM(id, LBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
}

std::string ItemTextOf(HWND dialog, int id) {
  // Longer texts are cut to 511 characters, and an id the dialog does not have gives an empty
  // string.
  char text[512] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Counts the parameter arrays the type-information service hands out (blocks of whole
// 518-byte entries) that are still allocated.
bool IsParameterArray(SIZE_T size) { return size % sizeof(OcxParamDesc) == 0; }

// A control registered in the test prefix for one test, with or without some of its keys.
struct FakeControl {
  const char* name;
  CLSID clsid;
  // False leaves out the InprocServer32 key in RegisterFake, so the class is registered without a
  // server.
  bool inprocServer;
  bool progId;
};

// Writes the default value of the key and creates the key, with its missing parents, if need be.
// The assertion leaves only this function, so a caller goes on after a failure.
void SetClassesRootText(const std::string& path, const char* value) {
  HKEY opened = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &opened, nullptr),
            ERROR_SUCCESS);
  tolq::UniqueRegKey created(opened);
  // The length includes the terminating null, which REG_SZ data has to carry.
  RegSetValueExA(created.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
}

// Only adds keys and removes none. The callers put the class key aside with a RegistryKeyAside
// first, so that nothing registered earlier mixes with the fake's entries.
void RegisterFake(const FakeControl& fake) {
  const std::string key = ClassKey(fake.clsid);
  auto set = SetClassesRootText;
  set(key, fake.name);
  set(key + "\\Control", "");
  if (fake.inprocServer)
    set(key + "\\InprocServer32", "C:\\nirgends\\Fake.ocx");
  if (fake.progId)
    set(key + "\\ProgID", (std::string("TolqFake.") + fake.name).c_str());
}

TEST(OcxControlRecord, DescribesTheTestControlAndResolvesTheChoiceInItsStoredOrder) {
  std::unique_ptr<dsg::COcxTypeInfo> record = DescribedTestControl();
  ASSERT_TRUE(record->descriptions);
  const dsg::OcxDescriptions& described = *record->descriptions;
  EXPECT_EQ(described.events.size(), tolq::testing::TestCtlEvents().size());
  EXPECT_EQ(described.properties.size(), 2u);
  // Two properties have the indexes 0 and 1, so index 2 has to give null instead of reading past
  // the end.
  EXPECT_EQ(described.Property(2), nullptr) << "beyond the count";

  // The choice as the browser stores it, written, read back and described anew.
  record->chosenMethods.resize(2);
  // The setters below address entries by index, so the lists get their sizes first.
  record->chosenEvents.resize(1);
  record->chosenProperties.resize(1);
  // Foo (id 3) is stored before Value (id 1), so the order checked below can only be the stored
  // one and not an order by member id.
  dsg::SetChosenMethod(*record, 0, *described.FindMethod({-1, kFooId, dsg::kOcxMethod}));
  // Value has a getter and a setter under the same member id. Only the invoke kind in the
  // reference tells them apart.
  dsg::SetChosenMethod(*record, 1, *described.FindMethod({-1, kValueId, dsg::kOcxPropertyPut}));
  dsg::SetChosenEvent(*record, 0, *described.FindEvent({-1, kPingId, dsg::kOcxMethod}));
  dsg::SetChosenProperty(*record, 0, *described.FindProperty(kTitleId));
  tolq::designer::MddWriter out;
  ASSERT_EQ(record->Write(out), 0);
  tolq::designer::MddReader in(out.Bytes().data(), out.Bytes().size(), tolq::designer::kCurrentFileVersion);
  dsg::COcxTypeInfo read;
  ASSERT_EQ(read.Read(in), 0);
  // Reading restores the references alone. Names and types come from DescribeOcxControl, and until
  // it has run there is nothing to resolve a reference against.
  EXPECT_EQ(dsg::ResolveChosenMethod(read, 0), nullptr) << "not described yet";
  ASSERT_TRUE(dsg::DescribeOcxControl(read));
  // Describing the control must neither reorder nor drop the references that were read.
  EXPECT_EQ(read.chosenMethods, record->chosenMethods);
  struct {
    const OcxMemberDesc* member;
    const char* name;
    int invokeKind;
  } methods[] = {{dsg::ResolveChosenMethod(read, 0), "Foo", dsg::kOcxMethod},
                 {dsg::ResolveChosenMethod(read, 1), "Value", dsg::kOcxPropertyPut},
                 {dsg::ResolveChosenEvent(read, 0), "Ping", dsg::kOcxMethod}};
  for (const auto& m : methods) {
    SCOPED_TRACE(m.name);
    ASSERT_NE(m.member, nullptr);
    EXPECT_STREQ(m.member->name, m.name);
    EXPECT_EQ(m.member->invokeKind, m.invokeKind);
  }
  ASSERT_NE(dsg::ResolveChosenProperty(read, 0), nullptr);
  EXPECT_STREQ(dsg::ResolveChosenProperty(read, 0)->name, "Title");
  EXPECT_EQ(dsg::ResolveChosenMethod(read, 2), nullptr) << "beyond the choice";

  // The reference stays in the list with an id that no member has. Resolving it has to give null
  // and not some other member at the same position.
  read.chosenMethods[0].memberId = 99;
  EXPECT_EQ(dsg::ResolveChosenMethod(read, 0), nullptr) << "a member the control no longer has";
}

TEST(OcxControlRecord, AControlThatIsNotInstalledKeepsItsChoiceAndWritesItBackUnchanged) {
  std::unique_ptr<dsg::COcxTypeInfo> record = DescribedTestControl();
  record->chosenMethods = {{-1, kFooId, dsg::kOcxMethod}, {-1, kValueId, dsg::kOcxPropertyGet}};
  record->chosenEvents.resize(1);
  record->chosenEvents[0].ref = {-1, kChangedId, dsg::kOcxMethod};
  record->chosenProperties = {kTitleId};
  tolq::designer::MddWriter before;
  // The record is loaded and written while the control is still registered. These bytes are the
  // yardstick for the second writing at the end.
  ASSERT_EQ(record->Write(before), 0);

  // From here to the end of the test the class key is gone, so the describe below fails as on a
  // machine without the control.
  RegistryKeyAside removed(HKEY_CLASSES_ROOT, ClassKey(tolq::testing::kTestCtlClsid));
  ASSERT_TRUE(removed.Existed());
  // Has to exist before the describe, whose message it records for the checks below.
  MessageBoxCapture boxes;
  tolq::designer::MddReader in(before.Bytes().data(), before.Bytes().size(), tolq::designer::kCurrentFileVersion);
  dsg::COcxTypeInfo read;
  ASSERT_EQ(read.Read(in), 0);
  EXPECT_FALSE(dsg::DescribeOcxControl(read));
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Das OCX-Control TolqTestCtl befindet sich nicht auf Ihrem Rechner");
  EXPECT_EQ(boxes.Boxes()[0].caption, "SORVAL-Elementquarry");
  EXPECT_EQ(read.descriptions, nullptr);
  EXPECT_EQ(dsg::ResolveChosenMethod(read, 0), nullptr);
  tolq::designer::MddWriter after;
  ASSERT_EQ(read.Write(after), 0);
  // Comparing the bytes covers the whole choice at once: methods, events and properties come
  // through reading, a failed describe and writing without a loss, although no description was
  // there to check them against.
  EXPECT_EQ(after.Bytes(), before.Bytes());
}

// A control class whose registered type library cannot be read: the control counts as not
// installed, its choice stays.
TEST(OcxControlRecord, AMissingOrDamagedRegisteredLibraryCountsAsNotInstalled) {
  // {51A0C010-1111-4222-8333-444455556610} and its library {51A0C011-...}.
  constexpr CLSID kFake = {0x51A0C010, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x10}};
  const std::string library = "{51A0C011-1111-4222-8333-444455556611}";
  tolq::testing::TempFolder folder("ocxlib");
  const std::string text = "kein Inhalt einer Typbibliothek";
  // The file exists but holds plain text, so the lookup in the registry succeeds and only loading
  // the library fails. The other case already fails at opening the file.
  const std::string damaged = folder.Write("Kaputt.tlb", std::vector<BYTE>(text.begin(), text.end()));
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {{"a missing library file", folder.Path("Fehlt.tlb")}, {"a damaged library file", damaged}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both keys are put aside anew in each pass, so the second case does not meet the entries of
    // the first.
    RegistryKeyAside classKey(HKEY_CLASSES_ROOT, ClassKey(kFake));
    RegistryKeyAside libraryKey(HKEY_CLASSES_ROOT, "TypeLib\\" + library);
    RegisterFake({"FakeMitBibliothek", kFake, true, true});
    SetClassesRootText(ClassKey(kFake) + "\\TypeLib", library.c_str());
    // The path follows the registry's layout for type libraries: version 1.0, language 0, platform
    // win32. The class key above names only the library's GUID, and this value leads from there to
    // the file.
    SetClassesRootText("TypeLib\\" + library + "\\1.0\\0\\win32", c.file.c_str());
    MessageBoxCapture boxes;
    dsg::COcxTypeInfo record;
    record.chosenMethods = {{-1, kFooId, dsg::kOcxMethod}};
    EXPECT_FALSE(dsg::LoadOcxControl(record, "FakeMitBibliothek", "TolqFake.FakeMitBibliothek", kFake));
    // The capture lives for one pass, so the count is per case: one message for each failed load,
    // not two in the second pass.
    EXPECT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(record.descriptions, nullptr);
  }
}

TEST(OcxControlRecord, LoadingTwiceGivesTheFirstLoadsParameterArraysBack) {
  // Static, because COM can hold on to the spy beyond this test: if blocks allocated under it are
  // still live at the revocation, COM releases it only once they are freed.
  static tolq::testing::MallocSpy spy(IsParameterArray);
  // A load before the spy counts, so that what the libraries keep for good is allocated.
  DescribedTestControl();
  // COM accepts one spy per process at a time, so it is registered just for the measured part and
  // revoked below.
  ASSERT_EQ(CoRegisterMallocSpy(&spy), S_OK);
  std::size_t once = 0;
  std::size_t twice = 0;
  {
    std::unique_ptr<dsg::COcxTypeInfo> record = DescribedTestControl();
    // The live blocks after the first load. The second describe has to free these arrays before or
    // while it makes new ones, or the next count would be higher.
    once = spy.Live();
    ASSERT_TRUE(dsg::DescribeOcxControl(*record));
    twice = spy.Live();
    record->Clear();
  }
  // Read after Clear and after the record's destruction, but before the revocation, while the spy
  // still sees the blocks being freed.
  const std::size_t cleared = spy.Live();
  CoRevokeMallocSpy();
  const std::size_t members = tolq::testing::TestCtlEvents().size() + tolq::testing::TestCtlMethods().size();
  // A lower bound only, since the filter goes by size: another block whose size is a multiple of
  // the entry's, 0 bytes included, is counted too.
  EXPECT_GE(once, members) << "one array per member, also for members without parameters";
  EXPECT_EQ(twice, once);
  EXPECT_EQ(cleared, 0u);
}

// --- the chooser --------------------------------------------------------------------------------

TEST(OcxControlChooser, ListsRegisteredControlsWithServerAndProgIdOnly) {
  // One complete control and two that each lack a single key, so that a missing entry in the list
  // can be traced to that key.
  const FakeControl fakes[] = {
      {"FakeVollstaendig", {0x51A0C001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}}, true, true},
      {"FakeOhneServer", {0x51A0C002, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02}}, false, true},
      {"FakeOhneProgId", {0x51A0C003, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03}}, true, false},
  };
  std::vector<std::unique_ptr<RegistryKeyAside>> registered;
  for (const FakeControl& fake : fakes) {
    // The old key is put aside before the fake is written. The vector keeps the guards to the end
    // of the test, because both the enumeration and the dialog below read these keys.
    registered.push_back(std::make_unique<RegistryKeyAside>(HKEY_CLASSES_ROOT, ClassKey(fake.clsid)));
    RegisterFake(fake);
  }
  dsg::CPtrList controls;
  ASSERT_TRUE(dsg::EnumOcxControls(controls));
  std::vector<std::string> names;
  for (dsg::COCXControl* control : controls.As<dsg::COCXControl>())
    names.push_back(control->name);
  // The names are copied out beforehand, as the control objects are given up here together with
  // the list.
  controls.RemoveAll(dsg::ListItems::kDelete);
  // Looks for single names instead of comparing the whole list, which may also hold other
  // registered controls.
  EXPECT_TRUE(Contains(names, kTestCtlName));
  EXPECT_TRUE(Contains(names, "FakeVollstaendig"));
  EXPECT_FALSE(Contains(names, "FakeOhneServer"));
  EXPECT_FALSE(Contains(names, "FakeOhneProgId"));
  EXPECT_FALSE(Contains(names, "Tolq OCX-Typinformation")) << "a class without a Control key";

  // The dialog: sorted, the first entry selected; the test control chosen with "OK".
  std::vector<std::string> shown;
  LRESULT firstSelected = LB_ERR;
  // Set up before the dialog is opened: ChooseOcxControl returns only after the dialog has closed,
  // so the lambda has to do the reading and the pressing while it is up.
  DialogDriver choose([&](HWND dialog, int) {
    HWND list = GetDlgItem(dialog, IDC_DSG_OCX_CONTROLS);
    shown = ListBoxTexts(list);
    // Read before SelectInList moves the selection, so this is the choice the dialog made by
    // itself.
    firstSelected = SendMessageA(list, LB_GETCURSEL, 0, 0);
    SelectInList(dialog, IDC_DSG_OCX_CONTROLS, kTestCtlName);
    DialogDriver::Press(dialog, IDOK);
    return true;
  });
  std::string name, progId;
  CLSID clsid = {};
  ASSERT_TRUE(dsg::ChooseOcxControl(nullptr, &name, &progId, &clsid));
  // The order is checked with lstrcmpiA, which ignores case. By plain bytes \"a\" (97) would come
  // after \"B\" (66), and a correctly sorted list would fail.
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end(), [](const std::string& a, const std::string& b) {
    return lstrcmpiA(a.c_str(), b.c_str()) < 0;
  }));
  EXPECT_EQ(firstSelected, 0);
  EXPECT_EQ(name, kTestCtlName);
  EXPECT_EQ(progId, tolq::testing::kTestCtlProgId);
  EXPECT_TRUE(IsEqualCLSID(clsid, tolq::testing::kTestCtlClsid));
}

TEST(OcxControlChooser, CancelChoosesNothing) {
  DialogDriver cancel([](HWND dialog, int) {
    DialogDriver::Press(dialog, IDCANCEL);
    return true;
  });
  // Both start with a text of their own, so that clearing them on cancel would show up as well as
  // filling them.
  std::string name = "bleibt", progId = "bleibt";
  CLSID clsid = {};
  EXPECT_FALSE(dsg::ChooseOcxControl(nullptr, &name, &progId, &clsid));
  EXPECT_EQ(name, "bleibt");
  EXPECT_EQ(progId, "bleibt");
}

// --- the interface browser ----------------------------------------------------------------------

OcxMemberDesc Member(const char* name, int memberId, int invokeKind) {
  // All fields start at zero, so a member built here has no parameters and a null array until a
  // test sets them.
  OcxMemberDesc member{};
  // Copies at most the size of the field and always terminates, so a longer name is cut.
  lstrcpynA(member.name, name, sizeof member.name);
  member.memberId = memberId;
  member.invokeKind = invokeKind;
  return member;
}

TEST(OcxInterfaceBrowser, MethodsListTheirAccessorsAndHideAPutBesideAPutByReference) {
  dsg::OcxDescriptions described;
  // The cases side by side: a member of IUnknown, a property Bild with all three accessors under
  // id 5, a property Wert with a put alone, and a plain method.
  described.methods = {Member("QueryInterface", 0x60000000, dsg::kOcxMethod), Member("Bild", 5, dsg::kOcxPropertyGet),
                       Member("Bild", 5, dsg::kOcxPropertyPut),           Member("Bild", 5, dsg::kOcxPropertyPutRef),
                       Member("Wert", 6, dsg::kOcxPropertyPut),           Member("Zeige", 7, dsg::kOcxMethod)};
  std::vector<std::string> texts;
  for (const OcxMemberDesc* member : dsg::OfferedMethods(described))
    texts.push_back(dsg::MethodListText(*member));
  // Bild loses its put because a put by reference exists under the same id. Wert keeps its put,
  // having no such counterpart, and the remaining order is that of the description.
  EXPECT_EQ(texts, (std::vector<std::string>{"Bild [GET]", "Bild [PUTREF]", "Wert [PUT]", "Zeige"}));
}

// A control whose type library is written here (oleaut32's CreateTypeLib2) and registered in
// the test prefix: a dispinterface with a property "Bild" that has get, put and put by
// reference, and its coclass. Gone with the object.
class AccessorControl {
 public:
  // {51A0C020-1111-4222-8333-444455556620}, library ...21, interface ...22.
  static constexpr CLSID kClsid = {0x51A0C020, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x20}};
  static constexpr GUID kLibrary = {0x51A0C021, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x21}};
  static constexpr IID kInterface = {0x51A0C022, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x22}};
  static constexpr MEMBERID kBildId = 5;

  // ClassKey gives the GUID behind a prefix of six characters, \"CLSID\\\", which substr(6) cuts
  // off to leave the GUID in braces. Both keys are put aside before the body writes to them.
  AccessorControl()
      : classKey_(HKEY_CLASSES_ROOT, ClassKey(kClsid)),
        libraryKey_(HKEY_CLASSES_ROOT, "TypeLib\\" + tolq::testing::ClassKey(kLibrary).substr(6)) {
    const std::string path = folder_.Path("Bildhalter.tlb");
    written_ = Write(std::wstring(path.begin(), path.end()));
    // Registering the type library in Write does not create the class key of its coclass, so that
    // key and its reference to the library are written by hand.
    RegisterFake({"Bildhalter", kClsid, true, true});
    SetClassesRootText(ClassKey(kClsid) + "\\TypeLib", ClassKey(kLibrary).substr(6).c_str());
  }
  // A gtest ASSERT cannot be used in a constructor, so the outcome is kept and the test asserts it
  // before it relies on the control.
  bool Written() const { return written_; }

 private:
  bool Write(const std::wstring& path) {
    ComPtr<ITypeLib> stdole;
    ComPtr<ITypeInfo> dispatch;
    // A dispinterface is derived from IDispatch, whose type information is taken from the
    // registered standard OLE library, version 2.0.
    if (FAILED(LoadRegTypeLib(IID_StdOle, 2, 0, LOCALE_NEUTRAL, stdole.put())) ||
        FAILED(stdole->GetTypeInfoOfGuid(IID_IDispatch, dispatch.put())))
      return false;
    ComPtr<ICreateTypeLib2> library;
    if (FAILED(CreateTypeLib2(SYS_WIN32, path.c_str(), library.put())))
      return false;
    library->SetGuid(kLibrary);
    library->SetVersion(1, 0);
    library->SetName(const_cast<LPOLESTR>(L"TolqBildhalter"));
    ComPtr<ICreateTypeInfo> face;
    if (FAILED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"DBildhalter"), TKIND_DISPATCH, face.put())))
      return false;
    face->SetGuid(kInterface);
    face->SetTypeFlags(TYPEFLAG_FDISPATCHABLE);
    HREFTYPE base = 0;
    // A type library refers to types of other libraries by handle: the handle is made first and
    // then entered as the base interface at index 0.
    face->AddRefTypeInfo(dispatch.get(), &base);
    face->AddImplType(0, base);
    // The parameter descriptions are locals of Write, as the function descriptions in the loop
    // only point to them.
    ELEMDESC value = {};
    value.tdesc.vt = VT_I4;
    value.paramdesc.wParamFlags = PARAMFLAG_FIN;
    ELEMDESC picture = {};
    picture.tdesc.vt = VT_DISPATCH;
    picture.paramdesc.wParamFlags = PARAMFLAG_FIN;
    // One row per accessor: the getter returns a Long and takes nothing, the two setters return
    // nothing and take one value, by reference an object.
    struct Accessor {
      INVOKEKIND kind;
      VARTYPE result;
      ELEMDESC* param;
    } accessors[] = {{INVOKE_PROPERTYGET, VT_I4, nullptr},
                     {INVOKE_PROPERTYPUT, VT_VOID, &value},
                     {INVOKE_PROPERTYPUTREF, VT_VOID, &picture}};
    // Only the function is named, hence the count of 1 below. The value parameter of a property
    // setter stays unnamed, and the accessors of one property may share their name.
    LPOLESTR name[] = {const_cast<LPOLESTR>(L"Bild")};
    for (UINT i = 0; i < std::size(accessors); ++i) {
      FUNCDESC desc = {};
      // The shared member id makes the three functions accessors of one property. Only invkind
      // differs between them.
      desc.memid = kBildId;
      desc.funckind = FUNC_DISPATCH;
      desc.invkind = accessors[i].kind;
      desc.callconv = CC_STDCALL;
      desc.cParams = accessors[i].param ? 1 : 0;
      desc.lprgelemdescParam = accessors[i].param;
      desc.elemdescFunc.tdesc.vt = accessors[i].result;
      if (FAILED(face->AddFuncDesc(i, &desc)) || FAILED(face->SetFuncAndParamNames(i, name, 1)))
        return false;
    }
    if (FAILED(face->LayOut()))
      return false;
    ComPtr<ITypeInfo> faceInfo;
    // The result is not looked at here; a failure leaves faceInfo null, which the next condition
    // catches.
    face->QueryInterface(IID_ITypeInfo, faceInfo.put_void());
    ComPtr<ICreateTypeInfo> coclass;
    if (!faceInfo || FAILED(library->CreateTypeInfo(const_cast<LPOLESTR>(L"Bildhalter"), TKIND_COCLASS, coclass.put())))
      return false;
    coclass->SetGuid(kClsid);
    // Marks the class as a control that can be created.
    coclass->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL);
    HREFTYPE implemented = 0;
    coclass->AddRefTypeInfo(faceInfo.get(), &implemented);
    coclass->AddImplType(0, implemented);
    // Makes the interface the default one of the class. Without the source flag it describes what
    // the control offers, not its events.
    coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT);
    // Nothing is on disk before SaveAllChanges, so the loading by path below has to follow it.
    if (FAILED(coclass->LayOut()) || FAILED(library->SaveAllChanges()))
      return false;
    ComPtr<ITypeLib> registered;
    // Loading with REGKIND_REGISTER also enters the library in the registry, where a lookup by its
    // GUID finds the file.
    return SUCCEEDED(LoadTypeLibEx(path.c_str(), REGKIND_REGISTER, registered.put()));
  }

  // Declared first, so the folder exists before the constructor writes the library into it, and is
  // destroyed last, after both registry keys.
  tolq::testing::TempFolder folder_{"bildhalter"};
  RegistryKeyAside classKey_;
  RegistryKeyAside libraryKey_;
  bool written_ = false;
};

// The same rule as in the test with the hand-made list, this time on a description that has come
// through the registry and the type library.
TEST(OcxInterfaceBrowser, APropertyWithPutAndPutByReferenceOffersGetAndPutByReference) {
  AccessorControl control;
  ASSERT_TRUE(control.Written());
  dsg::COcxTypeInfo record;
  ASSERT_TRUE(dsg::LoadOcxControl(record, "Bildhalter", "TolqFake.Bildhalter", AccessorControl::kClsid));
  std::vector<std::string> texts;
  for (const OcxMemberDesc* member : dsg::OfferedMethods(*record.descriptions))
    texts.push_back(dsg::MethodListText(*member));
  EXPECT_EQ(texts, (std::vector<std::string>{"Bild [GET]", "Bild [PUTREF]"}));
}

TEST(OcxInterfaceBrowser, CallTexts) {
  OcxParamDesc params[2] = {};
  params[0].vt = VT_I4;
  params[0].flags = PARAMFLAG_FIN;
  lstrcpyA(params[0].name, "a");
  params[1].vt = VT_BOOL;
  params[1].modifier = VT_PTR;
  // The direction flags show up in the event's text only, as \"IN OUT\". The method's text shows
  // just the pointer, as \"*\".
  params[1].flags = PARAMFLAG_FIN | PARAMFLAG_FOUT;
  lstrcpyA(params[1].name, "antwort");
  OcxMemberDesc member = Member("Frage", 2, dsg::kOcxMethod);
  member.vt = VT_BSTR;
  member.paramCount = 2;
  // The member refers to the local array, which therefore has to live as long as the texts are
  // being made.
  member.params = params;
  OcxPropertyDesc property{};
  property.vt = VT_USERDEFINED;
  property.modifier = VT_SAFEARRAY;
  // For a user-defined type the text shows this name where a built-in type has its own word, such
  // as Long.
  lstrcpyA(property.typeName, "Farbe");
  lstrcpyA(property.name, "Farben");
  // With true the texts carry the type code and the modifier in brackets: Long is [3,0] for VT_I4
  // without a modifier, Boolean* is [11,26] for VT_BOOL and VT_PTR, and Farbe SAFEARRAY is [29,27]
  // for VT_USERDEFINED and VT_SAFEARRAY.
  struct {
    std::string got;
    const char* want;
  } cases[] = {
      {dsg::MethodCallText(member, false), "String Frage (Long a, Boolean* antwort)"},
      {dsg::MethodCallText(member, true), "String Frage (Long a[3,0], Boolean* antwort[11,26])"},
      {dsg::EventCallText(member, false), "String Frage (IN Long a, IN OUT PTR Boolean antwort)"},
      {dsg::PropertyCallText(property, false), "Farbe SAFEARRAY Farben"},
      {dsg::PropertyCallText(property, true), "Farbe SAFEARRAY Farben[29,27]"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.got, c.want);
}

TEST(OcxInterfaceBrowser, OkStoresTheOpenedPagesAndKeepsTheOthers) {
  std::unique_ptr<dsg::COcxTypeInfo> record = DescribedTestControl();
  ASSERT_TRUE(record->descriptions);
  // Methods and events each start with one choice, so that a page which stores can be told from a
  // page which leaves its list alone.
  record->chosenMethods = {{-1, kFireId, dsg::kOcxMethod}};
  record->chosenEvents.resize(1);
  record->chosenEvents[0].ref = {-1, kPingId, dsg::kOcxMethod};
  std::vector<std::string> offered, chosenAtStart, chosenAfterAdd, properties;
  std::string callText, propertyLabel;
  bool addAllShown = true;
  // The steps run one after the other while ShowOcxInterfaceBrowser is still open below. The first
  // has to find the sheet, since the later ones go through its handle.
  SheetDriver driver({
      [&] { driver.sheet = FindThreadSheet(); },
      [&] {
        HWND page = PropSheet_GetCurrentPageHwnd(driver.sheet);
        offered = ListBoxTexts(GetDlgItem(page, IDC_DSG_OCX_OFFERED));
        chosenAtStart = ListBoxTexts(GetDlgItem(page, IDC_DSG_OCX_CHOSEN));
        addAllShown = IsWindowVisible(GetDlgItem(page, IDC_DSG_OCX_ADD_ALL));
        SelectInList(page, IDC_DSG_OCX_OFFERED, "Foo");
        // Read right after the selection, because the call text belongs to the selected entry.
        callText = ItemTextOf(page, IDC_DSG_OCX_CALL);
        DialogDriver::Press(page, IDC_DSG_OCX_ADD);
        chosenAfterAdd = ListBoxTexts(GetDlgItem(page, IDC_DSG_OCX_CHOSEN));
        // Fire leaves the choice.
        SelectInList(page, IDC_DSG_OCX_CHOSEN, "Fire");
        DialogDriver::Press(page, IDC_DSG_OCX_REMOVE);
      },
      [&] { PropSheet_SetCurSel(driver.sheet, nullptr, 2); },
      [&] {
        // Fetched again, because each page is a window of its own and the former handle still
        // means the methods page, which uses the same control ids.
        HWND page = PropSheet_GetCurrentPageHwnd(driver.sheet);
        propertyLabel = ItemTextOf(page, IDC_DSG_OCX_PAGE_LABEL);
        properties = ListBoxTexts(GetDlgItem(page, IDC_DSG_OCX_OFFERED));
        SelectInList(page, IDC_DSG_OCX_OFFERED, "Title");
        DialogDriver::Press(page, IDC_DSG_OCX_ADD);
      },
      [&] { PostMessageA(driver.sheet, PSM_PRESSBUTTON, PSBTN_OK, 0); },
  });
  EXPECT_EQ(dsg::ShowOcxInterfaceBrowser(nullptr, *record, false), 1);
  // Fire is offered although it is already chosen: choosing a method does not take it out of the
  // left list.
  for (const char* text : {"Value [GET]", "Value [PUT]", "Caption [GET]", "Foo", "Fire"})
    EXPECT_TRUE(Contains(offered, text)) << text;
  EXPECT_FALSE(Contains(offered, "QueryInterface")) << "the members of IUnknown and IDispatch are left out";
  EXPECT_EQ(chosenAtStart, std::vector<std::string>{"Fire"});
  EXPECT_EQ(callText, "Long Foo (Long a, String b)");
  EXPECT_EQ(chosenAfterAdd, (std::vector<std::string>{"Fire", "Foo"}));
  EXPECT_FALSE(addAllShown) << "\">>\" only in internal mode";
  EXPECT_EQ(propertyLabel, "Eigenschaften");
  EXPECT_EQ(properties, (std::vector<std::string>{"Level", "Title"}));
  // The right list went from Fire to Fire and Foo and then to Foo alone. OK stores that last
  // state, not the one after the adding.
  EXPECT_EQ(record->chosenMethods, (std::vector<dsg::OcxMemberRef>{{-1, kFooId, dsg::kOcxMethod}}));
  EXPECT_EQ(record->chosenProperties, std::vector<std::int32_t>{kTitleId});
  // The sheet went from the first page straight to index 2. A page that was not opened has no
  // lists to store, so OK must leave its choice as it was.
  ASSERT_EQ(record->chosenEvents.size(), 1u) << "the events page was never opened";
  EXPECT_EQ(record->chosenEvents[0].ref.memberId, kPingId);
}

TEST(OcxInterfaceBrowser, CancelKeepsTheChoiceAndAnEmptyRightListClearsIt) {
  std::unique_ptr<dsg::COcxTypeInfo> record = DescribedTestControl();
  record->chosenMethods = {{-1, kFireId, dsg::kOcxMethod}};
  // Cancel has to come first: it leaves Fire in the record, and the second pass needs it there to
  // remove it again before OK.
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "OK" : "Abbrechen");
    SheetDriver driver({
        [&] { driver.sheet = FindThreadSheet(); },
        [&] {
          HWND page = PropSheet_GetCurrentPageHwnd(driver.sheet);
          SelectInList(page, IDC_DSG_OCX_CHOSEN, "Fire");
          DialogDriver::Press(page, IDC_DSG_OCX_REMOVE);
        },
        [&] { PostMessageA(driver.sheet, PSM_PRESSBUTTON, confirm ? PSBTN_OK : PSBTN_CANCEL, 0); },
    });
    EXPECT_EQ(dsg::ShowOcxInterfaceBrowser(nullptr, *record, false), confirm ? 1 : 0);
    // An empty right list is a valid choice: OK stores it as no methods at all and does not take
    // it for a page without changes.
    EXPECT_EQ(record->chosenMethods.size(), confirm ? 0u : 1u);
  }
}

}  // namespace
