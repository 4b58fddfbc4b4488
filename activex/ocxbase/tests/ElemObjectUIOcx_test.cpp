// The hosting component base: its callback (counting, property traffic, events), the saved
// control properties, and a real test control hosted through the staged container server.
#include <windows.h>
#include <oleauto.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/BmpImage.h"
#include "base/ComObject.h"
#include "ElemObjectUIOcx.h"
#include "testing/framework/ElementTestSupport.h"
#include "testing/framework/FilePrinter.h"
#include "testing/framework/GuardedBuffer.h"
#include "base/Handles.h"
#include "testing/framework/HostWindow.h"
#include "HostedTestCtl.h"
#include "testing/framework/MessageBoxCapture.h"
#include "testing/framework/SavedState.h"
#include "framework/SubclassRegistry.h"
#include "TestCtlComponent.h"
#include "framework/WindowMap.h"
#include "TestCtlDescription.h"
#include "TestCtlState.h"
#include "TestPictures.h"

namespace {

using tolq::ComPtr;
using tolq::testing::HostWindow;
using tolq::testing::MessageBoxCapture;
using tolq::testing::SavedState;
using tolq::testing::GoneControl;
using tolq::testing::Long;
using tolq::testing::OcxState;
using tolq::testing::Shown;
using tolq::testing::TestCtlState;
using tolq::testing::Text;
using tolq::testing::WindowText;
using tolq::testing::kTestCtlClsid;

// An element of the base that tells when it is destroyed.
class Element : public CElemObjectUIOcx {
 public:
  // The flag is optional. When one is given, the destructor writes to it, so the bool must outlive
  // the element.
  explicit Element(bool* destroyed = nullptr) : destroyed_(destroyed) {}
  ~Element() override {
    if (destroyed_)
      *destroyed_ = true;
  }

 private:
  bool* destroyed_;
};

// Cuts each UTF-16 unit to its low byte, which is right for Latin-1 text: U+00FC becomes the byte
// 0xFC. A null pointer gives an empty string, and an embedded null ends the text early.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text)
    out += static_cast<char>(*text);
  return out;
}

// Takes over what the VARIANT owns: the copy passed in is cleared after the write, so a string or
// object reference handed over must not be cleared again by the caller. That works because
// WriteProperty leaves a copy of its own in the record. The caller's own VARIANT still shows its
// vt afterwards, but its pointer must no longer be used.
void Write(CElemObjectUIOcx& element, const wchar_t* name, VARIANT value) {
  EXPECT_EQ(element.WriteProperty(name, &value), S_OK);
  VariantClear(&value);
}

// The records of section -4 in a saved state, which the base writes first.
std::vector<std::vector<BYTE>> OcxSection(const std::vector<BYTE>& state) {
  // The section begins with three 32-bit words. The second must be -1 and the third the section
  // number, while the first is not checked. A state shorter than these 12 bytes gives an empty
  // list instead of a read past its end.
  int32_t words[3] = {};
  if (state.size() < sizeof words)
    return {};
  std::memcpy(words, state.data(), sizeof words);
  EXPECT_EQ(words[1], -1);
  EXPECT_EQ(words[2], tolq::ax::kSectionOcxProperties);
  return OcxState::Of(state).records;
}

// Copies the raw memory of a value, so an expected record has the byte order of the machine. An
// int32_t of 1 becomes 01 00 00 00.
std::vector<BYTE> Bytes(const void* data, size_t size) {
  const BYTE* p = static_cast<const BYTE*>(data);
  return std::vector<BYTE>(p, p + size);
}

// The size decides whether the terminator belongs to the record: "P" with 2 gives the letter and a
// zero byte, "ab" with 2 gives the two letters alone.
std::vector<BYTE> AnsiBytes(const char* text, size_t size) { return Bytes(text, size); }

// A failed ASSERT returns from this helper and not from the test that called it, so the test goes
// on with an element that did not load.
void LoadInto(CElemObjectUIOcx& element, const std::vector<BYTE>& state) {
  ASSERT_EQ(element.LoadState(state.data(), static_cast<int>(state.size())), 0);
}

// ---------------------------------------------------------------------------------------
// The callback

TEST(OcxCallback, CountingNeverDeletesTheElement) {
  // The element belongs to whoever created it with new. Each AddRef answers 1 and each Release 0,
  // yet reaching 0 must not delete the object. The ten pairs show that the count returns to 0
  // every time and does not drift.
  struct Case {
    const char* what;
    int pairs;
  };
  for (const Case& c : {Case{"one pair", 1}, Case{"ten pairs", 10}}) {
    SCOPED_TRACE(c.what);
    bool destroyed = false;
    auto* element = new Element(&destroyed);
    IOcxCallback* callback = element;
    for (int i = 0; i < c.pairs; ++i) {
      EXPECT_EQ(callback->AddRef(), 1u);
      EXPECT_EQ(callback->Release(), 0u);
    }
    {
      // A smart pointer taken through QueryInterface and let go again.
      ComPtr<IOcxCallback> held;
      // QueryInterface adds a reference that held gives back at the end of this block. The
      // destroyed flag is therefore looked at after the block, when the count has gone down once
      // more.
      ASSERT_EQ(callback->QueryInterface(IID_IOcxCallback, held.put_void()), S_OK);
    }
    EXPECT_FALSE(destroyed);
    delete element;
    EXPECT_TRUE(destroyed);
  }
}

// The id is filled in by the handler as a constant and not taken from the call, so an entry tells
// which handler ran. OnChanged stores 1 and OnPing stores 3.
struct FiredEvent {
  OcxContext context;
  DISPID id;
  LONG argument;
};
std::vector<FiredEvent> g_fired;

// Stores the first argument when exactly one was passed, and -1 for missing parameters or another
// count. The value is read as lVal without a look at its type, so the events fired here must carry
// a VT_I4.
HRESULT STDMETHODCALLTYPE OnChanged(OcxContext context, DISPPARAMS* params, VARIANT*, EXCEPINFO*, UINT*) {
  const LONG argument = params && params->cArgs == 1 ? params->rgvarg[0].lVal : -1;
  g_fired.push_back({context, 1, argument});
  return S_OK;
}
HRESULT STDMETHODCALLTYPE OnPing(OcxContext context, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) {
  g_fired.push_back({context, 3, 0});
  return S_OK;
}

TEST(OcxCallback, EventsGoToTheFirstHandlerOfTheirIdWithTheElement) {
  g_fired.clear();
  Element element;
  // Id 1 appears twice on purpose. If the later entry won or both ran, OnPing would add an entry
  // with id 3 where the test expects id 1 with the argument 42.
  EvtCallb_t entries[] = {{1, &OnChanged}, {3, &OnPing}, {1, &OnPing}};
  const EvtCallbInfo_t table{3, entries};
  ASSERT_EQ(element.SetNotifications(&table), S_OK);
  // Changing the caller's array after SetNotifications must have no effect. If the element had
  // kept the pointer, the first event would now reach OnPing and be stored as 3.
  entries[0].func = &OnPing;  // the element keeps its own copy

  VARIANT argument = Long(42);
  DISPPARAMS params{&argument, nullptr, 1, 0};
  EXPECT_EQ(element.FireEvent(1, &params, nullptr, nullptr, nullptr), S_OK);
  EXPECT_EQ(element.FireEvent(2, nullptr, nullptr, nullptr, nullptr), S_OK) << "no handler";
  EXPECT_EQ(element.FireEvent(3, nullptr, nullptr, nullptr, nullptr), S_OK);
  // Three events were fired and two are stored: id 2 has no entry in the table and still answers
  // S_OK.
  ASSERT_EQ(g_fired.size(), 2u);
  // The handler gets the address of the CElemObjectUIOcx part as its context. The cast to the base
  // comes first because reinterpret_cast never adjusts a pointer.
  const auto self = reinterpret_cast<OcxContext>(static_cast<CElemObjectUIOcx*>(&element));
  EXPECT_EQ(g_fired[0].context, self);
  EXPECT_EQ(g_fired[0].id, 1);
  EXPECT_EQ(g_fired[0].argument, 42);
  EXPECT_EQ(g_fired[1].id, 3);
}

// E_FAIL is the answer in three cases: no record at all, a record holding VT_EMPTY, and a name
// that was never written. A control can't tell them apart and keeps its default.
TEST(OcxCallback, ReadPropertyAnswers) {
  Element element;
  VARIANT value;
  VariantInit(&value);
  EXPECT_EQ(element.ReadProperty(L"Caption", &value), E_FAIL) << "no records";

  VARIANT empty;
  VariantInit(&empty);
  EXPECT_EQ(element.WriteProperty(L"Nothing", &empty), S_OK);
  Write(element, L"Caption", Text(L"Hallo"));
  EXPECT_EQ(element.ReadProperty(L"Nothing", &value), E_FAIL) << "a VT_EMPTY record";
  EXPECT_EQ(element.ReadProperty(L"Missing", &value), E_FAIL);

  ASSERT_EQ(element.ReadProperty(L"Caption", &value), S_OK);
  ASSERT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(Narrow(value.bstrVal), "Hallo");
  VariantClear(&value);
  // Reading a string moves it out of the record. The first read returned "Hallo" and passed its
  // ownership to the caller. The second still finds the record and its type, but the string is
  // null. A test that wants to save the text must therefore save before it reads.
  ASSERT_EQ(element.ReadProperty(L"Caption", &value), S_OK) << "the record gave up its string";
  EXPECT_EQ(value.vt, VT_BSTR);
  EXPECT_EQ(value.bstrVal, nullptr);
}

TEST(OcxCallback, WritePropertyKeepsItsOwnCopyAndCutsLongNames) {
  Element element;
  // A by-reference value: the record must hold the value, not the caller's variable.
  LONG variable = 5;
  VARIANT byRef;
  VariantInit(&byRef);
  // The flag VT_BYREF means that the VARIANT points at variable. The record must hold VT_I4
  // without the flag and the value 5 from the time of the write, although variable becomes 9
  // afterwards.
  byRef.vt = VT_I4 | VT_BYREF;
  byRef.plVal = &variable;
  EXPECT_EQ(element.WriteProperty(L"ByRef", &byRef), S_OK);
  variable = 9;
  const std::wstring longName(300, L'n');
  Write(element, longName.c_str(), Long(1));

  const auto& records = element.PropertyRecords();
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].value.vt, VT_I4);
  EXPECT_EQ(records[0].value.lVal, 5);
  // Of the 300 characters 255 remain. Building a std::string from the name reads up to the first
  // zero byte, so this also checks that the cut name is terminated.
  EXPECT_EQ(std::string(records[1].name), std::string(255, 'n'));
}

// An object property that saves and loads one inner property through a property bag; it
// can also hand out itself as a property of its own.
class InnerObject final : public tolq::ComObject<IPersistPropertyBag> {
 public:
  // The second argument makes Save write the object itself under the name Me, which would lead a
  // save without a guard round in circles.
  explicit InnerObject(LONG x, bool handsOutItself = false) : x_(x), self_(handsOutItself) {}
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }
  // The vt is set before the read because a property bag takes it as the type wanted. When the
  // read fails x_ keeps its value and the error goes back to the caller.
  HRESULT STDMETHODCALLTYPE Load(IPropertyBag* bag, IErrorLog*) override {
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I4;
    const HRESULT hr = bag->Read(L"X", &v, nullptr);
    if (SUCCEEDED(hr))
      x_ = v.lVal;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE Save(IPropertyBag* bag, BOOL, BOOL) override {
    VARIANT v = Long(x_);
    bag->Write(L"X", &v);
    if (self_) {
      VARIANT me;
      me.vt = VT_UNKNOWN;
      // The pointer is stored without AddRef, and the VARIANT is never cleared, so the reference
      // count stays balanced. This holds as long as the bag takes its own reference for anything
      // it keeps.
      me.punkVal = static_cast<IPersistPropertyBag*>(this);
      bag->Write(L"Me", &me);
    }
    return S_OK;
  }
  LONG x() const { return x_; }

 private:
  LONG x_;
  bool self_;
};

// The VARIANT gets a reference of its own, which Write gives back through VariantClear. The caller
// keeps the one it had and releases it separately. The pointer must not be null, since it is used
// at once.
VARIANT Object(IUnknown* object) {
  VARIANT out;
  VariantInit(&out);
  out.vt = VT_UNKNOWN;
  out.punkVal = object;
  object->AddRef();
  return out;
}

TEST(OcxCallback, NestedObjectsSaveAsRecordsAndLoadThroughANestedBag) {
  Element saving;
  Write(saving, L"X", Long(1));
  auto* inner = new InnerObject(7);
  Write(saving, L"Inner", Object(static_cast<IPersistPropertyBag*>(inner)));
  inner->Release();

  const auto& records = saving.PropertyRecords();
  // Two properties were written but three records are there: writing an object lets it save
  // itself, and its X follows directly after Inner with Inner as its parent. The two records named
  // X differ only in their parent.
  ASSERT_EQ(records.size(), 3u);
  EXPECT_STREQ(records[1].name, "Inner");
  EXPECT_STREQ(records[1].parent, "");
  EXPECT_EQ(records[1].value.vt, VT_UNKNOWN);
  EXPECT_STREQ(records[2].name, "X");
  EXPECT_STREQ(records[2].parent, "Inner");

  Element loading;
  LoadInto(loading, SavedState(saving));
  VARIANT top;
  VariantInit(&top);
  ASSERT_EQ(loading.ReadProperty(L"X", &top), S_OK);
  EXPECT_EQ(top.lVal, 1) << "at the top level the first X wins";

  auto* fresh = new InnerObject(0);
  // The object travels into the read: the VARIANT brings an existing object, and the stored inner
  // properties are loaded into it. It starts at 0 and must end at 7. A lookup by name alone would
  // find the top-level X and give 1.
  VARIANT wanted = Object(static_cast<IPersistPropertyBag*>(fresh));
  EXPECT_EQ(loading.ReadProperty(L"Inner", &wanted), S_OK);
  EXPECT_EQ(fresh->x(), 7) << "the inner X, told apart by its parent";
  VariantClear(&wanted);
  fresh->Release();
}

// While Loop is being saved it writes itself again as Me. Following that reference would never
// end, so the inner write is stored as VT_EMPTY and the save stops there with three records.
TEST(OcxCallback, AnObjectThatHandsOutItselfEndsTheSave) {
  Element element;
  auto* inner = new InnerObject(3, true);
  Write(element, L"Loop", Object(static_cast<IPersistPropertyBag*>(inner)));
  inner->Release();
  const auto& records = element.PropertyRecords();
  ASSERT_EQ(records.size(), 3u) << "Loop, Loop.X, Loop.Me as an empty value";
  EXPECT_STREQ(records[2].name, "Me");
  EXPECT_EQ(records[2].value.vt, VT_EMPTY);
}

TEST(OcxCallback, WithoutAContainerObjectTheForwardersFail) {
  Element element;
  // Drops the container object, so that the calls below have nothing to forward to. Each must
  // answer E_FAIL, and the control window must be null, without a call through a missing pointer.
  element.ReleaseHostedControl();
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(element.InvokeMethod("Foo", 0, nullptr, &result), E_FAIL);
  EXPECT_EQ(element.PropertyGet("Caption", 0, nullptr, &result), E_FAIL);
  EXPECT_EQ(element.PropertyPut("Caption", 0, nullptr, &result), E_FAIL);
  EXPECT_EQ(element.LoadStoredProperties(), E_FAIL);
  EXPECT_EQ(element.GetControlWnd(), nullptr);
}

// ---------------------------------------------------------------------------------------
// Saved control properties

std::vector<BYTE> Header() {
  tolq::ax::OcxPropertiesHeader header{};
  // Copies the 15 characters without their terminator. The header was set to zero before, which
  // supplies the rest of the version field and a reserved word of 0.
  std::memcpy(header.version, "Version 01.0001", 15);
  return Bytes(&header, sizeof header);
}

TEST(SavedProperties, WithoutPropertiesTheHeaderAndAnEmptyCount) {
  Element element;
  const auto records = OcxSection(SavedState(element));
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[0], Header());
  // No properties are stored as an empty count record and not as four zero bytes, so a reader has
  // to accept a count record of length 0.
  EXPECT_TRUE(records[1].empty());
}

TEST(SavedProperties, GoldenBytesPerType) {
  const int32_t i4 = -2;
  const double r8 = 2.5;
  const SHORT i2 = 300;
  struct Case {
    const char* what;
    VARIANT value;
    std::vector<BYTE> valueRecord;
  };
  VARIANT ui1;
  VariantInit(&ui1);
  ui1.vt = VT_UI1;
  ui1.bVal = 0xAB;
  VARIANT shortValue;
  VariantInit(&shortValue);
  shortValue.vt = VT_I2;
  shortValue.iVal = i2;
  VARIANT dbl;
  VariantInit(&dbl);
  dbl.vt = VT_R8;
  dbl.dblVal = r8;
  // Each row pins the stored bytes of one type. VT_I2 with 300 is 2C 01 and VT_I4 with -2 is FE FF
  // FF FF. An empty text is one zero byte, a null text is an empty record, and "Grün" takes five
  // bytes in the ANSI code page: 47 72 FC 6E 00. Changing any of them makes states saved earlier
  // unreadable.
  const std::vector<Case> cases = {
      {"VT_UI1", ui1, {0xAB}},
      {"VT_I2", shortValue, Bytes(&i2, 2)},
      {"VT_I4", Long(i4), Bytes(&i4, 4)},
      {"VT_R8", dbl, Bytes(&r8, 8)},
      {"empty text", Text(L""), {0}},
      {"null text", Text(nullptr), {}},
      {"text", Text(L"Grün"), AnsiBytes("Gr\xFCn", 5)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Element element;
    // Write clears its copy, and with it the string that the table row points at. After this line
    // only the vt of the row is read, which the clearing of the copy does not touch.
    Write(element, L"P", c.value);
    const auto records = OcxSection(SavedState(element));
    // The header and the count come first, then four records for the one property: name, parent,
    // type and value. The value is thus at index 5.
    ASSERT_GE(records.size(), 6u);
    const int32_t one = 1;
    EXPECT_EQ(records[1], Bytes(&one, 4));
    EXPECT_EQ(records[2], AnsiBytes("P", 2));
    EXPECT_TRUE(records[3].empty()) << "no parent";
    EXPECT_EQ(records[4], Bytes(&c.value.vt, 2));
    EXPECT_EQ(records[5], c.valueRecord);
  }
}

TEST(SavedProperties, ValuesComeBackFromTheState) {
  Element saving;
  VARIANT cy;
  VariantInit(&cy);
  cy.vt = VT_CY;
  // A VT_CY is a 64-bit integer scaled by 10000, so this stands for 12345.6789. Comparing the
  // integer avoids any rounding.
  cy.cyVal.int64 = 123456789;
  Write(saving, L"Money", cy);
  Write(saving, L"Count", Long(17));
  Write(saving, L"Empty", Text(L""));
  Write(saving, L"Null", Text(nullptr));
  FONTDESC desc{};
  desc.cbSizeofstruct = sizeof desc;
  desc.lpstrName = const_cast<LPOLESTR>(L"Arial");
  // The font size is a currency value too: 120000 divided by 10000 is 12 points.
  desc.cySize.int64 = 120000;
  desc.sWeight = 700;
  desc.fItalic = TRUE;
  desc.fUnderline = TRUE;
  IUnknown* font = nullptr;
  ASSERT_EQ(OleCreateFontIndirect(&desc, IID_IUnknown, reinterpret_cast<void**>(&font)), S_OK);
  std::string realised;  // the name of the font the system chose
  {
    // The system may put another font in place of the one asked for. The name is therefore read
    // back from the font that was made, and the loaded font is compared with that name instead of
    // with "Arial".
    ComPtr<IFont> original;
    ASSERT_EQ(font->QueryInterface(IID_IFont, original.put_void()), S_OK);
    BSTR name = nullptr;
    original->get_Name(&name);
    realised = Narrow(name);
    SysFreeString(name);
  }
  Write(saving, L"Font", Object(font));
  font->Release();

  Element loading;
  LoadInto(loading, SavedState(saving));
  VARIANT v;
  VariantInit(&v);
  ASSERT_EQ(loading.ReadProperty(L"Money", &v), S_OK);
  EXPECT_EQ(v.vt, VT_CY);
  EXPECT_EQ(v.cyVal.int64, 123456789);
  ASSERT_EQ(loading.ReadProperty(L"Count", &v), S_OK);
  EXPECT_EQ(v.lVal, 17);
  // A null and an empty text are stored differently but come back alike, as a string that is not
  // null and has length 0. The difference is lost on loading.
  for (const wchar_t* name : {L"Empty", L"Null"}) {
    SCOPED_TRACE(Narrow(name));
    ASSERT_EQ(loading.ReadProperty(name, &v), S_OK);
    ASSERT_EQ(v.vt, VT_BSTR);
    ASSERT_NE(v.bstrVal, nullptr) << "an empty string, not a null one";
    EXPECT_EQ(SysStringLen(v.bstrVal), 0u);
    VariantClear(&v);
  }
  ASSERT_EQ(loading.ReadProperty(L"Font", &v), S_OK);
  ASSERT_EQ(v.vt, VT_UNKNOWN);
  ComPtr<IFont> back;
  ASSERT_EQ(v.punkVal->QueryInterface(IID_IFont, back.put_void()), S_OK);
  BSTR name = nullptr;
  back->get_Name(&name);
  EXPECT_EQ(Narrow(name), realised);
  SysFreeString(name);
  SHORT weight = 0;
  // strike starts as TRUE while the others start as FALSE, so each expected value differs from its
  // start value. A getter that wrote nothing would be noticed.
  BOOL bold = FALSE, italic = FALSE, underline = FALSE, strike = TRUE;
  back->get_Weight(&weight);
  back->get_Bold(&bold);
  back->get_Italic(&italic);
  back->get_Underline(&underline);
  back->get_Strikethrough(&strike);
  EXPECT_EQ(weight, 700);
  EXPECT_TRUE(bold) << "follows from the weight";
  EXPECT_TRUE(italic);
  EXPECT_TRUE(underline);
  EXPECT_FALSE(strike);
  VariantClear(&v);
}

TEST(SavedProperties, PicturesKeepTheirImages) {
  using namespace tolq::testctl;
  struct Case {
    const char* what;
    IUnknown* picture;
    SHORT type;
    size_t followingRecords;  // after the picture type
    bool palette;
    bool colourIcon;
  };
  // All pictures are made before the loop, and each is released in its own turn. The number is the
  // count of records after the picture type: a colour icon has three (ICONINFO, mask, colour
  // image), a monochrome one has two because it has no colour bitmap, and a metafile has three
  // (bits, width, height).
  const Case cases[] = {
      {"256 colours", BitmapPicture(8), PICTYPE_BITMAP, 1, true, false},
      {"16 colours", BitmapPicture(4), PICTYPE_BITMAP, 1, false, false},
      {"icon", IconPicture(true), PICTYPE_ICON, 3, false, true},
      {"monochrome icon", IconPicture(false), PICTYPE_ICON, 2, false, false},
      {"metafile", MetafilePicture(2000, 1000), PICTYPE_METAFILE, 3, false, false},
      {"enhanced metafile", EnhMetafilePicture(), PICTYPE_ENHMETAFILE, 1, false, false},
      {"no picture", OwningPicture(PICTDESC{sizeof(PICTDESC), PICTYPE_NONE, {}}), PICTYPE_NONE, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.picture, nullptr);
    Element saving;
    Write(saving, L"Bild", Object(c.picture));
    // From here on the record in the saving element holds the picture. The test's own reference is
    // gone, so the picture must not be used through c.picture any more.
    c.picture->Release();
    const std::vector<BYTE> state = SavedState(saving);
    const auto records = OcxSection(state);
    // header, count, name, parent, type, kind, picture type, then the picture's own records
    ASSERT_EQ(records.size(), 7 + c.followingRecords);
    const int32_t kind = OCXKIND_PICTURE;
    EXPECT_EQ(records[5], Bytes(&kind, 4));
    EXPECT_EQ(records[6], Bytes(&c.type, 2));
    // An empty record is what the save writes for an image it could not read. The right number of
    // records would not show this, so each one is also checked for content.
    for (size_t i = 7; i < records.size(); ++i)
      EXPECT_FALSE(records[i].empty()) << "record " << i;
    if (c.type == PICTYPE_BITMAP) {
      EXPECT_TRUE(tolq::IsBmpImage(records[7].data(), records[7].size()));
    }

    Element loading;
    LoadInto(loading, state);
    VARIANT v;
    VariantInit(&v);
    ASSERT_EQ(loading.ReadProperty(L"Bild", &v), S_OK);
    ASSERT_EQ(v.vt, VT_UNKNOWN);
    ComPtr<IPicture> back;
    ASSERT_EQ(v.punkVal->QueryInterface(IID_IPicture, back.put_void()), S_OK);
    SHORT type = 0;
    back->get_Type(&type);
    EXPECT_EQ(type, c.type);
    OLE_HANDLE palette = 0;
    back->get_hPal(&palette);
    // The palette is not a record of its own; it is rebuilt from the colour table of the BMP
    // image. The bitmap with 256 colours gets one back, and the one with 16 does not.
    EXPECT_EQ(palette != 0, c.palette) << "a palette from 17 colours up";
    if (c.type == PICTYPE_METAFILE) {
      OLE_XSIZE_HIMETRIC width = 0;
      OLE_YSIZE_HIMETRIC height = 0;
      back->get_Width(&width);
      back->get_Height(&height);
      EXPECT_EQ(width, 2000);
      EXPECT_EQ(height, 1000);
    }
    if (c.type == PICTYPE_ICON) {
      OLE_HANDLE handle = 0;
      back->get_Handle(&handle);
      ICONINFO info{};
      // GetIconInfo creates new bitmaps that the caller must delete. hbmColor is null for a
      // monochrome icon, which is how the two icon cases are told apart, and it is deleted only
      // when it exists.
      ASSERT_TRUE(GetIconInfo(reinterpret_cast<HICON>(static_cast<UINT_PTR>(handle)), &info));
      EXPECT_EQ(info.hbmColor != nullptr, c.colourIcon);
      DeleteObject(info.hbmMask);
      if (info.hbmColor)
        DeleteObject(info.hbmColor);
    }
    VariantClear(&v);
  }
}

// A picture of a type the system does not know: it tells its type and nothing else.
class StrangePicture final : public tolq::ComObject<IPicture> {
 public:
  // The type is handed in so that a test can choose a value outside the known ones. Every other
  // method answers E_NOTIMPL, so a save has nothing but the type to work with.
  explicit StrangePicture(SHORT type) : type_(type) {}
  HRESULT STDMETHODCALLTYPE get_Handle(OLE_HANDLE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_hPal(OLE_HANDLE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Type(SHORT* type) override {
    *type = type_;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Width(OLE_XSIZE_HIMETRIC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Height(OLE_YSIZE_HIMETRIC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Render(HDC, LONG, LONG, LONG, LONG, OLE_XPOS_HIMETRIC, OLE_YPOS_HIMETRIC,
                                   OLE_XSIZE_HIMETRIC, OLE_YSIZE_HIMETRIC, LPCRECT) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE set_hPal(OLE_HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_CurDC(HDC*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SelectPicture(HDC, HDC*, OLE_HANDLE*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_KeepOriginalFormat(BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_KeepOriginalFormat(BOOL) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE PictureChanged() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SaveAsFile(LPSTREAM, BOOL, LONG*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Attributes(DWORD*) override { return E_NOTIMPL; }

 private:
  SHORT type_;
};

TEST(SavedProperties, APictureOfAnUnknownTypeWarnsAndReadsBackEmpty) {
  // Must exist before the save, since the save is what raises the message box.
  MessageBoxCapture boxes;
  constexpr SHORT kUnknownPictureType = 7;
  Element saving;
  auto* picture = new StrangePicture(kUnknownPictureType);
  Write(saving, L"Bild", Object(static_cast<IPicture*>(picture)));
  picture->Release();
  Write(saving, L"Count", Long(17));
  const std::vector<BYTE> state = SavedState(saving);
  ASSERT_EQ(boxes.Boxes().size(), 1u);
  EXPECT_EQ(boxes.Boxes()[0].text, "Unbekannter Picture-Typ");
  EXPECT_EQ(boxes.Boxes()[0].caption, "Active-X");
  const auto records = OcxSection(state);
  // header, count, name, parent, type, kind, picture type and nothing of the picture, then Count
  ASSERT_EQ(records.size(), 11u);
  const int32_t kind = OCXKIND_PICTURE;
  EXPECT_EQ(records[5], Bytes(&kind, 4));
  EXPECT_EQ(records[6], Bytes(&kUnknownPictureType, 2));
  // The name of the next property follows straight after the picture type. The save writes no
  // placeholder for an unknown type, and the reader must expect none, or it would take this name
  // for picture data.
  EXPECT_EQ(records[7], AnsiBytes("Count", 6));

  Element loading;
  LoadInto(loading, state);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(loading.ReadProperty(L"Bild", &v), E_FAIL) << "the control keeps its default";
  ASSERT_EQ(loading.ReadProperty(L"Count", &v), S_OK) << "the properties after it are whole";
  EXPECT_EQ(v.lVal, 17);
}

TEST(SavedProperties, ADispatchValueWarnsOnEverySaveAndReadsBackEmpty) {
  MessageBoxCapture boxes;
  Element saving;
  VARIANT dispatch;
  VariantInit(&dispatch);
  dispatch.vt = VT_DISPATCH;
  dispatch.pdispVal = nullptr;  // the type decides, not the object
  Write(saving, L"Disp", dispatch);
  // The result of the first save is dropped; it is there for its warning. Two saves must give two
  // boxes, so the warning is not limited to the first time.
  SavedState(saving);
  const auto state = SavedState(saving);
  ASSERT_EQ(boxes.Boxes().size(), 2u);
  EXPECT_EQ(boxes.Boxes()[1].text, "VT_DISPATCH\n\nUnbekannter Eigenschaftstyp");
  EXPECT_EQ(boxes.Boxes()[1].caption, "Active-X");

  Element loading;
  LoadInto(loading, state);
  VARIANT v;
  VariantInit(&v);
  EXPECT_EQ(loading.ReadProperty(L"Disp", &v), E_FAIL);
}

TEST(SavedProperties, DamagedStatesLoadWhatIsWhole) {
  Element saving;
  Write(saving, L"Count", Long(17));
  Write(saving, L"Title", Text(L"ab"));
  const OcxState good = OcxState::Of(SavedState(saving));
  ASSERT_EQ(good.records.size(), 10u) << "header, count, two properties of four records";
  // Records: 0 header, 1 count, 2-5 Count (name, parent, type, value), 6-9 Title.
  const int32_t negative = -1, huge = 0x7FFFFFFF, three = 3;
  struct Case {
    const char* what;
    int record;
    std::vector<BYTE> replacement;
    bool countSurvives;
  };
  // A damaged header or count loses all properties, since nothing after it can be relied on. A
  // count of 3 for two properties still loads those present until the records end. Damage to the
  // name, type or value of Title leaves Count alone because it comes earlier. A value of two bytes
  // does not fit VT_I4, so Count itself becomes empty.
  const std::vector<Case> cases = {
      {"short header", 0, std::vector<BYTE>(12, 'V'), false},
      {"count of three bytes", 1, {2, 0, 0}, false},
      {"negative count", 1, Bytes(&negative, 4), false},
      {"count past the limit", 1, Bytes(&huge, 4), false},
      {"count larger by one", 1, Bytes(&three, 4), true},
      {"name without terminator", 6, AnsiBytes("Title", 5), true},
      {"name of 300 characters", 6, std::vector<BYTE>(300, 'n'), true},
      {"type of three bytes", 8, {8, 0, 0}, true},
      {"value of the wrong width", 5, {17, 0}, false},
      {"text without terminator", 9, AnsiBytes("ab", 2), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<BYTE> bytes = good.With(static_cast<size_t>(c.record), c.replacement);
    GuardedBuffer guarded(bytes);
    Element loading;
    // LoadState answers 0 for damaged data as well. What was lost shows only when the properties
    // are read.
    EXPECT_EQ(loading.LoadState(guarded.data(), static_cast<int>(bytes.size())), 0);
    VARIANT v;
    VariantInit(&v);
    const HRESULT count = loading.ReadProperty(L"Count", &v);
    if (c.countSurvives) {
      EXPECT_EQ(count, S_OK);
      EXPECT_EQ(v.lVal, 17);
    } else {
      EXPECT_EQ(count, E_FAIL) << "a damaged value is empty";
    }
    VariantClear(&v);
    SavedState(loading);  // and it saves again
  }
}

TEST(SavedProperties, DamagedPicturesLeaveTheWholePropertiesLoaded) {
  Element saving;
  Write(saving, L"Count", Long(17));
  IUnknown* bitmap = tolq::testctl::BitmapPicture(4);
  IUnknown* icon = tolq::testctl::IconPicture(true);
  ASSERT_TRUE(bitmap && icon);
  Write(saving, L"Bild", Object(bitmap));
  Write(saving, L"Symbol", Object(icon));
  bitmap->Release();
  icon->Release();
  const OcxState good = OcxState::Of(SavedState(saving));
  // Records: 0 header, 1 count, 2-5 Count; 6-11 Bild (name, parent, type, kind, picture
  // type, BMP image); 12-19 Symbol (..., ICONINFO, mask image, colour image).
  ASSERT_EQ(good.records.size(), 20u);
  std::vector<BYTE> lyingSize = good.records[11];
  lyingSize[18] = 0x7F;  // the width's high byte
  std::vector<BYTE> lyingOffset = good.records[11];
  // The offset of the bits takes bytes 10 to 13 of a BMP file, lowest byte first. Setting byte 13
  // to 0x40 makes it at least 1073741824, far past the end of this small image.
  lyingOffset[13] = 0x40;  // the bit offset past the file
  // 30 bytes are fewer than the 54 that the file header and a BITMAPINFOHEADER take together, so
  // the image ends inside its headers.
  const std::vector<BYTE> cut(good.records[11].begin(), good.records[11].begin() + 30);
  const SHORT unknownType = 9;
  const int32_t unknownKind = 7;
  const std::vector<BYTE> shortIconInfo(12, 1);
  struct Case {
    const char* what;
    int record;
    std::vector<BYTE> replacement;
    std::vector<int> erased;  // records taken out, from the back
    bool count, picture, icon;
  };
  // What matters is whether the reader still knows where the next property begins. A bad BMP is
  // one whole record, so only Bild is lost. An unknown type or kind has no further records, which
  // is why these are taken out, and Symbol still loads. A picture type of three bytes tells
  // nothing about what follows, so Symbol is lost too. The icon is the last property, so its own
  // damage costs nothing else.
  const std::vector<Case> cases = {
      {"a BMP whose width lies", 11, lyingSize, {}, true, false, true},
      {"a BMP whose bits lie past it", 11, lyingOffset, {}, true, false, true},
      {"a BMP cut short", 11, cut, {}, true, false, true},
      {"a picture type outside -1 to 4", 10, Bytes(&unknownType, 2), {11}, true, false, true},
      {"a picture type of three bytes", 10, {1, 0, 0}, {}, true, false, false},
      {"an unknown kind", 9, Bytes(&unknownKind, 4), {11, 10}, true, false, true},
      {"an icon whose images are missing", 17, good.records[17], {19, 18}, true, true, false},
      {"an ICONINFO of twelve bytes", 17, shortIconInfo, {}, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OcxState damaged = good;
    // The replacement comes before the erasing, so c.record counts in the undamaged sequence.
    damaged.records[static_cast<size_t>(c.record)] = c.replacement;
    // Each erase moves the later records down by one. Going from high to low, as in 19 and then
    // 18, keeps the remaining indices valid.
    for (int erased : c.erased)
      damaged.records.erase(damaged.records.begin() + erased);
    const std::vector<BYTE> bytes = damaged.Bytes();
    GuardedBuffer guarded(bytes);
    Element loading;
    EXPECT_EQ(loading.LoadState(guarded.data(), static_cast<int>(bytes.size())), 0);
    const struct {
      const wchar_t* name;
      bool whole;
    } expected[] = {{L"Count", c.count}, {L"Bild", c.picture}, {L"Symbol", c.icon}};
    for (const auto& e : expected) {
      VARIANT v;
      VariantInit(&v);
      EXPECT_EQ(loading.ReadProperty(e.name, &v) == S_OK, e.whole) << Narrow(e.name);
      VariantClear(&v);
    }
    SavedState(loading);  // and it saves again
  }
}

TEST(SavedProperties, EveryHeaderReadsTheSameRecordsAndIsWrittenAgainInTheCurrentVersion) {
  Element saving;
  Write(saving, L"Count", Long(17));
  Write(saving, L"Title", Text(L"ab"));
  const OcxState current = OcxState::Of(SavedState(saving));
  tolq::ax::OcxPropertiesHeader announcing{};
  std::memcpy(announcing.version, "Version 01.0001", 15);
  // The reserved word gives the number of further records that a reader has to skip before the
  // count.
  announcing.reserved = 1;  // one further record follows the header
  struct Case {
    const char* what;
    std::vector<BYTE> header;
    std::vector<std::vector<BYTE>> further;  // records between the header and the count
  };
  const Case cases[] = {
      {"the first version: no reserved word", AnsiBytes("Version 01.0000", 16), {}},
      {"a reserved word announcing a further record", Bytes(&announcing, sizeof announcing), {AnsiBytes("mehr", 4)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    OcxState old = current;
    old.records[0] = c.header;
    // Puts the further records between header and count, which moves the count from index 1 to 2
    // in the second case. The first case inserts nothing and differs only in its header.
    old.records.insert(old.records.begin() + 1, c.further.begin(), c.further.end());
    // Loaded, saved, and loaded again from what was saved: every property each time (a
    // property read hands its text over, so each element is read after it was saved).
    std::vector<BYTE> state = old.Bytes();
    for (int load = 0; load < 2; ++load) {
      SCOPED_TRACE(load ? "loaded again" : "loaded");
      Element loading;
      LoadInto(loading, state);
      // Replaces the input of the next turn. The first turn reads the old form, the second what
      // was just written, so the second also proves that the rewritten state no longer announces a
      // further record.
      state = SavedState(loading);
      EXPECT_EQ(OcxSection(state)[0], Header()) << "written again in the current version";
      ASSERT_EQ(loading.PropertyRecords().size(), 2u);
      VARIANT v;
      VariantInit(&v);
      ASSERT_EQ(loading.ReadProperty(L"Count", &v), S_OK);
      EXPECT_EQ(v.lVal, 17);
      ASSERT_EQ(loading.ReadProperty(L"Title", &v), S_OK);
      EXPECT_EQ(Narrow(v.bstrVal), "ab");
      VariantClear(&v);
    }
  }
}

// ---------------------------------------------------------------------------------------
// A real control hosted through the container server

constexpr RECT kRect = {10, 10, 110, 50};

TEST(OcxHosting, CreatesDrivesAndHearsTheTestControl) {
  // The state is shared with the running control: the test sets switches and values in it and
  // finds there what the control was told to do.
  tolq::testctl::State* state = TestCtlState();
  ASSERT_NE(state, nullptr);
  // Declared before the element, so it is destroyed after it and the control's parent window is
  // still there while the control goes away.
  HostWindow host;
  Element element;
  ASSERT_NE(element.GetContainer(), nullptr) << "the container server is not registered";
  ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
  EXPECT_FALSE(element.RecordsStored());
  const HWND control = element.GetControlWnd();
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(GetParent(control), host.hwnd());

  VARIANT caption = Text(L"Hallo");
  EXPECT_EQ(element.PropertyPut("Caption", 1, &caption, nullptr), S_OK);
  VariantClear(&caption);
  EXPECT_EQ(WindowText(control), "Hallo");
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(element.PropertyGet("Caption", 0, nullptr, &result), S_OK);
  EXPECT_EQ(Narrow(result.bstrVal), "Hallo");
  VariantClear(&result);
  VARIANT args[2] = {Text(L"ab"), Long(3)};  // Foo(3, "ab"), last argument first
  EXPECT_EQ(element.InvokeMethod("Foo", 2, args, &result), S_OK);
  EXPECT_EQ(result.lVal, 5);
  // Only the text owns memory. The number in args[1] needs no clearing.
  VariantClear(&args[0]);

  g_fired.clear();
  EvtCallb_t entries[] = {{1, &OnChanged}};
  const EvtCallbInfo_t table{1, entries};
  ASSERT_EQ(element.SetNotifications(&table), S_OK);
  EXPECT_EQ(element.InvokeMethod("Fire", 0, nullptr, &result), S_OK);
  ASSERT_FALSE(g_fired.empty()) << "Changed did not reach the handler table";
  EXPECT_EQ(g_fired[0].context, reinterpret_cast<OcxContext>(static_cast<CElemObjectUIOcx*>(&element)));

  // Run mode 2 must reach the control as user mode 1 and run mode 1 as user mode 0.
  element.OnRunMode(2);
  EXPECT_EQ(state->recorded.userMode, 1);
  element.OnRunMode(1);
  EXPECT_EQ(state->recorded.userMode, 0);
}

TEST(OcxHosting, ALiveControlsPropertiesComeBackInTheNextControl) {
  tolq::testctl::State* state = TestCtlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  std::vector<BYTE> saved;
  {
    Element element;
    ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
    VARIANT value = Long(4711);
    EXPECT_EQ(element.PropertyPut("Value", 1, &value, nullptr), S_OK);
    VARIANT caption = Text(L"Gespeichert");
    EXPECT_EQ(element.PropertyPut("Caption", 1, &caption, nullptr), S_OK);
    VariantClear(&caption);
    saved = SavedState(element);
    EXPECT_GT(element.PropertyRecords().size(), 1u) << "the control saved nothing";
  }
  // The first element is gone and the shared value is reset, so 4711 can come only from the saved
  // bytes.
  state->value = 0;
  Element element;
  LoadInto(element, saved);
  EXPECT_TRUE(element.RecordsStored());
  ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
  // The order is to load the state, create the control and then hand it the stored records. Before
  // Create there is no control that could take them.
  EXPECT_EQ(element.LoadStoredProperties(), S_OK);
  VARIANT result;
  VariantInit(&result);
  EXPECT_EQ(element.PropertyGet("Value", 0, nullptr, &result), S_OK);
  EXPECT_EQ(result.lVal, 4711);
  EXPECT_EQ(WindowText(element.GetControlWnd()), "Gespeichert");
}

TEST(OcxHosting, AReleasedControlLeavesItsPropertiesStored) {
  HostWindow host;
  Element element;
  ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
  VARIANT caption = Text(L"Behalten");
  EXPECT_EQ(element.PropertyPut("Caption", 1, &caption, nullptr), S_OK);
  VariantClear(&caption);
  // Taken while the control is alive, as the measure for the save after its release. Both must
  // agree byte for byte, so releasing has to collect the control's properties before letting it
  // go.
  const std::vector<BYTE> live = SavedState(element);
  element.ReleaseHostedControl();
  EXPECT_EQ(element.GetControlWnd(), nullptr);
  EXPECT_TRUE(element.RecordsStored());
  EXPECT_EQ(SavedState(element), live) << "saved as the live control saved itself";

  ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK) << "a new container object is made";
  EXPECT_EQ(element.LoadStoredProperties(), S_OK);
  EXPECT_EQ(WindowText(element.GetControlWnd()), "Behalten");
}

TEST(OcxHosting, EveryKindOfPropertyComesBackInTheNextControl) {
  using namespace tolq::testctl;
  State* state = TestCtlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  MessageBoxCapture boxes;
  tolq::testing::PersistEveryKind(state, kAllObjectProperties);
  // The switch lives in the shared state and would change later tests. The scope exit resets it on
  // every way out, including the early return of a failed ASSERT.
  const auto persistOff = tolq::ScopeExit([state] { state->switches.persistObjects = 0; });
  std::vector<BYTE> saved;
  {
    Element element;
    ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
    VARIANT value = Long(4711);
    EXPECT_EQ(element.PropertyPut("Value", 1, &value, nullptr), S_OK);
    saved = SavedState(element);
  }
  ASSERT_EQ(boxes.Boxes().size(), 1u) << "the dispatch object warns";
  EXPECT_EQ(boxes.Boxes()[0].text, "VT_DISPATCH\n\nUnbekannter Eigenschaftstyp");

  // Wipes what the first control left in the shared state, so that the checks below see only what
  // the second control loaded.
  tolq::testing::ForgetEveryKind(state);
  Element element;
  LoadInto(element, saved);
  ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
  EXPECT_EQ(element.LoadStoredProperties(), S_OK);
  EXPECT_EQ(state->value, 4711) << "the top-level Value, not the nested one";
  tolq::testing::ExpectEveryKindBack(*state);
  EXPECT_EQ(state->loaded.dispatchRead, E_FAIL) << "the dispatch object reads back empty";
  SavedState(element);
  EXPECT_EQ(boxes.Boxes().size(), 2u) << "and warns on every save";
}

TEST(OcxHosting, AControlThatBreaksDownWhileMadeIsLeftOut) {
  tolq::testctl::State* state = TestCtlState();
  ASSERT_NE(state, nullptr);
  HostWindow host;
  Element element;
  VARIANT value = Long(3);
  // Stored before the failing Create, so that the test can see the record survive the failure and
  // reach the control made afterwards.
  element.WriteProperty(L"Value", &value);  // a stored record
  state->switches.crashInCreate = 1;
  EXPECT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), E_FAIL);
  // Reset before the next Create, which has to succeed. The check above is an EXPECT, so this line
  // is reached even when that check fails.
  state->switches.crashInCreate = 0;
  EXPECT_EQ(element.GetContainer(), nullptr) << "the container of the broken control is let go";
  EXPECT_TRUE(element.RecordsStored());
  // The next attempt makes a new container object and a working control.
  ASSERT_EQ(element.Create(kTestCtlClsid, &kRect, host.hwnd()), S_OK);
  EXPECT_NE(element.GetControlWnd(), nullptr);
  EXPECT_EQ(element.LoadStoredProperties(), S_OK);
  EXPECT_EQ(state->value, 3);
}

TEST(OcxHosting, AMissingControlKeepsItsPropertiesUntilItIsBack) {
  GoneControl gone;
  ASSERT_TRUE(gone.Ready());
  HostWindow host;
  ASSERT_EQ(gone.Register(), S_OK);
  std::vector<BYTE> saved;
  {
    Element element;
    ASSERT_EQ(element.Create(tolq::testing::kTestCtlGoneClsid, &kRect, host.hwnd()), S_OK);
    VARIANT value = Long(31);
    EXPECT_EQ(element.PropertyPut("Value", 1, &value, nullptr), S_OK);
    VARIANT caption = Text(L"Zurück");
    EXPECT_EQ(element.PropertyPut("Caption", 1, &caption, nullptr), S_OK);
    VariantClear(&caption);
    saved = SavedState(element);
  }
  // The first element was destroyed at the end of its block, so no control of this class is alive
  // when its registration is taken away.
  ASSERT_EQ(gone.Unregister(), S_OK);
  std::vector<BYTE> resaved;
  {
    Element element;
    LoadInto(element, saved);
    EXPECT_EQ(element.Create(tolq::testing::kTestCtlGoneClsid, &kRect, host.hwnd()), E_FAIL);
    EXPECT_EQ(element.GetControlWnd(), nullptr);
    EXPECT_TRUE(element.RecordsStored());
    // With no control to ask, the save has to use the records as they were loaded. Writing an
    // empty section here would lose the user's settings while the control is missing.
    resaved = SavedState(element);
  }
  EXPECT_EQ(resaved, saved) << "the stored properties are written back unchanged";

  ASSERT_EQ(gone.Register(), S_OK);
  gone.state()->value = 0;
  Element element;
  LoadInto(element, resaved);
  ASSERT_EQ(element.Create(tolq::testing::kTestCtlGoneClsid, &kRect, host.hwnd()), S_OK);
  EXPECT_EQ(element.LoadStoredProperties(), S_OK);
  EXPECT_EQ(gone.state()->value, 31);
  // The literal is split because a hex escape takes in every hex digit that follows. Written in
  // one piece, the c of "ck" would become part of the number.
  EXPECT_EQ(WindowText(element.GetControlWnd()), "Zur\xFC" "ck");
}

// The element in view 1 of a host window, with the fake message engine; its control is
// the test control, adopted as the view-1 object window as a component does.
// The window's own visibility counts (the host window stays hidden: showing it costs seconds).

class OcxViews : public tolq::testing::WithMessageEngine {
 protected:
  void SetUp() override {
    CreateHwndMap();
    state_ = TestCtlState();
    ASSERT_NE(state_, nullptr);
  }
  void TearDown() override {
    // The elements go first, while the subclass registry and the window map they were used with
    // still exist. The base class is torn down last.
    elements_.clear();
    FreeSubclassRegistry();
    FreeHwndMap();
    WithMessageEngine::TearDown();
  }
  // An element at the level given, hosting the control over the logical rectangle.
  Element& Hosted(int level) {
    // The elements are held by pointer, so a reference returned earlier stays valid when the
    // vector grows. A test with two hosted elements depends on this.
    elements_.push_back(std::make_unique<Element>());
    Element& element = *elements_.back();
    HWND hostHandle = host_.hwnd();
    Gui(element, GUIMSG_HOSTWINDOW, SHELL_VIEW, &hostHandle);
    // Each message raises the element by one level: one puts it on the main level, two put it
    // inside a sub-diagram.
    for (int i = 0; i < level; ++i)
      Standard(element, STDMSG_LEVELUP);
    // An ASSERT is not possible in a function that returns a value, so a failed Create is reported
    // and the test goes on.
    EXPECT_EQ(element.Create(kTestCtlClsid, &kRect, host_.hwnd()), S_OK);
    const RECT logical{20, 30, 79, 49};
    element.SetObjectWindow(element.GetControlWnd(), &logical, SHELL_VIEW);
    return element;
  }
  void Gui(Element& element, int message, int view = SHELL_VIEW, void* vpParam = nullptr) {
    GUIMESSAGE msg{message, nullptr, view, vpParam};
    // Window messages arrive on input 2 and the standard messages below on input 1. The input
    // tells the element which structure the pointer refers to, so the two must not be mixed.
    element.MessageToElObj(context_, 6, 2, &msg);
  }
  void Standard(Element& element, int message, int intParam = 0, void* vpParam = nullptr) {
    BSTMESSAGE msg{message, nullptr, intParam, vpParam};
    element.MessageToElObj(context_, 6, 1, &msg);
  }
  RECT PlacedInHost(HWND window) {
    RECT frame;
    GetWindowRect(window, &frame);
    // GetWindowRect answers in screen coordinates. The rectangle is passed as two points, its
    // corners, and turned into client coordinates of the host, which is the system the expected
    // rectangles use.
    MapWindowPoints(HWND_DESKTOP, host_.hwnd(), reinterpret_cast<POINT*>(&frame), 2);
    return frame;
  }

  tolq::testctl::State* state_ = nullptr;
  SCPU* context_ = engine_.MakeContext({});
  tolq::testing::CallbackWindow host_;
  std::vector<std::unique_ptr<Element>> elements_;
};

TEST_F(OcxViews, PlacedOverItsRectangleOnePixelLarger) {
  Element& element = Hosted(1);
  // Hosting may already have placed the control, so the count is compared with this start value
  // and not with a fixed number.
  const int rects = state_->recorded.objectRectsSet;
  Gui(element, GUIMSG_VIEWCHANGED);
  EXPECT_EQ(state_->recorded.objectRectsSet, rects + 1);
  // The logical rectangle 20, 30, 79, 49 includes its last pixel, while a window rectangle ends
  // one past it: 79 + 1 is 80 and 49 + 1 is 50.
  const RECT expected{20, 30, 80, 50};
  EXPECT_TRUE(EqualRect(&state_->recorded.position, &expected));
  EXPECT_TRUE(EqualRect(&state_->recorded.clip, &expected));
  const RECT frame = PlacedInHost(element.GetControlWnd());
  EXPECT_TRUE(EqualRect(&frame, &expected));

  // Editing scrolls the view's host window: the control moves with the diagram.
  SCROLLINFO scroll{sizeof scroll, SIF_RANGE | SIF_POS, 0, 500, 0, 7, 0};
  SetScrollInfo(host_.hwnd(), SB_HORZ, &scroll, FALSE);
  scroll.nPos = 5;
  SetScrollInfo(host_.hwnd(), SB_VERT, &scroll, FALSE);
  Standard(element, STDMSG_DISPLAYMODE, 1, host_.hwnd());
  Gui(element, GUIMSG_VIEWCHANGED);
  // The scroll positions are taken off both corners, 7 across and 5 down: 20 - 7 is 13, 30 - 5 is
  // 25, 80 - 7 is 73 and 50 - 5 is 45. The size stays the same.
  const RECT scrolled{13, 25, 73, 45};
  EXPECT_TRUE(EqualRect(&state_->recorded.position, &scrolled));
}

TEST_F(OcxViews, InsideASubDiagramPlacedOnlyWhileItsLevelIsShown) {
  Element& inner = Hosted(2);
  const int rects = state_->recorded.objectRectsSet;
  Gui(inner, GUIMSG_VIEWCHANGED);
  EXPECT_EQ(state_->recorded.objectRectsSet, rects) << "its level is not shown";

  // The message carries an untyped pointer to a short, so the variable must have exactly this
  // type. The value 1 stands for the level of an element that was raised twice.
  short shownLevel = 1;
  Gui(inner, GUIMSG_DISPLAYON, SHELL_VIEW, &shownLevel);
  Gui(inner, GUIMSG_VIEWCHANGED);
  EXPECT_EQ(state_->recorded.objectRectsSet, rects + 1) << "its level is shown";
  const RECT expected{20, 30, 80, 50};
  EXPECT_TRUE(EqualRect(&state_->recorded.position, &expected));
}

TEST_F(OcxViews, AttachedTheWindowLosesClipSiblingsAndHidesInsideASubDiagram) {
  Element& top = Hosted(1);
  Element& inner = Hosted(2);
  // Checks the starting point: without this style on the control's window, its absence after
  // attaching would prove nothing.
  ASSERT_TRUE(GetWindowLongA(top.GetControlWnd(), GWL_STYLE) & WS_CLIPSIBLINGS) << "the control's own style";
  Gui(top, GUIMSG_ATTACHHOST, SHELL_VIEW, nullptr);
  Gui(inner, GUIMSG_ATTACHHOST, SHELL_VIEW, nullptr);
  for (Element* element : {&top, &inner}) {
    SCOPED_TRACE(element == &top ? "level 1" : "level 2");
    EXPECT_FALSE(GetWindowLongA(element->GetControlWnd(), GWL_STYLE) & WS_CLIPSIBLINGS);
  }
  EXPECT_TRUE(Shown(top.GetControlWnd()));
  // The inner control hides because its level is not shown at attach. Otherwise it would appear
  // over the main diagram.
  EXPECT_FALSE(Shown(inner.GetControlWnd()));
}

TEST_F(OcxViews, RunModeSwitchesTheWindowAndTheUserMode) {
  Element& element = Hosted(1);
  const struct {
    const char* what;
    int runMode;
    bool enabled;
    // The third row returns to running after editing, so a switch that works just once or in one
    // direction would fail.
    LONG userMode;
  } cases[] = {{"running", 2, true, 1}, {"editing", 1, false, 0}, {"running again", 2, true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Standard(element, STDMSG_DISPLAYMODE, c.runMode, host_.hwnd());
    EXPECT_EQ(IsWindowEnabled(element.GetControlWnd()) != 0, c.enabled);
    EXPECT_EQ(state_->recorded.userMode, c.userMode);
    EXPECT_EQ(state_->recorded.lastAmbientChange, DISPID_AMBIENT_USERMODE);
  }
}

TEST_F(OcxViews, TheWindowIsHiddenNotDestroyedAndShownPlacedAgain) {
  Element& element = Hosted(1);
  const HWND control = element.GetControlWnd();
  element.DestroyObjectWindow();
  EXPECT_TRUE(IsWindow(control)) << "the window belongs to the control";
  EXPECT_FALSE(Shown(control));
  // Read after hiding, so the one further placement counted below comes from OnCreateWindow.
  const int rects = state_->recorded.objectRectsSet;
  element.OnCreateWindow();
  EXPECT_TRUE(Shown(control));
  EXPECT_EQ(state_->recorded.objectRectsSet, rects + 1) << "placed again";
}

TEST_F(OcxViews, OnlyAPrinterMakesTheControlDrawItself) {
  Element& element = Hosted(1);
  RECT area{0, 0, 200, 100};
  const int draws = state_->recorded.draws;
  tolq::WindowDc screen(host_.hwnd());
  element.OnDraw(SHELL_VIEW, screen.get(), &area);
  // Drawing to the screen must not call the control, since its own window already paints there.
  // Paper has no such window, so the printer DC below leads to exactly one draw.
  EXPECT_EQ(state_->recorded.draws, draws) << "the screen shows the control's window";
  ASSERT_TRUE(tolq::testing::InstallTestPrinters(tolq::testing::kFilePrinterName));
  HDC printer = CreateDCA(nullptr, tolq::testing::kFilePrinterName, nullptr, nullptr);
  ASSERT_NE(printer, nullptr);
  element.OnDraw(SHELL_VIEW, printer, &area);
  EXPECT_EQ(state_->recorded.draws, draws + 1);
  EXPECT_EQ(state_->recorded.drawTechnology, DT_RASPRINTER);
  // A DC made with CreateDC is given back with DeleteDC; ReleaseDC is for those got from a window.
  DeleteDC(printer);
}

// The component shaped as a generated class, on the fake engine: its inputs reach the
// control, the control's event leaves on its output.
TEST_F(OcxViews, AComponentOfTheGeneratedShapeDrivesTheControl) {
  std::vector<std::pair<int, int32_t>> outputs;
  engine_.OnRouteOutput([&](SCPU*, int, int output, void* data, int size) {
    // Outputs below OUT_FOO are left out, as are those whose data is not four bytes. The size
    // check also makes the read as int32_t below valid.
    if (output >= CTolqTestCtlComponent::OUT_FOO && size == 4)
      outputs.emplace_back(output, *static_cast<int32_t*>(data));
  });
  CTolqTestCtlComponent component;
  HWND hostHandle = host_.hwnd();
  auto send = [&](int input, void* data) { component.MessageToElObj(context_, 6, input, data); };
  GUIMESSAGE hostWindow{GUIMSG_HOSTWINDOW, nullptr, SHELL_VIEW, &hostHandle};
  // The host window and the level have to be known before the attach message, because that is when
  // the component makes its control.
  send(2, &hostWindow);
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  send(1, &levelUp);
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, SHELL_VIEW, nullptr};
  send(2, &attach);
  const HWND control = component.GetControlWnd();
  ASSERT_NE(control, nullptr) << "the control was not made at attach";
  EXPECT_EQ(component.GetObjectWindow(SHELL_VIEW), control);

  int32_t value = 3;
  send(CTolqTestCtlComponent::IN_FOO, &value);
  // A text input is a length and a pointer. The 5 counts the characters of "Hallo" without the
  // terminator.
  const struct {
    int32_t length;
    const char* text;
  } caption = {5, "Hallo"};
  send(CTolqTestCtlComponent::IN_CAPTION, const_cast<void*>(static_cast<const void*>(&caption)));
  EXPECT_EQ(WindowText(control), "Hallo");
  // Set before the event is fired, so that the 42 arriving on the output can be traced to the
  // control's value at that moment.
  state_->value = 42;
  send(CTolqTestCtlComponent::IN_FIRE, nullptr);
  // The comparison covers order and number as well: the answer 5 to the first input, then the
  // event with 42, and nothing for the caption.
  const std::vector<std::pair<int, int32_t>> expected = {{CTolqTestCtlComponent::OUT_FOO, 5},
                                                          {CTolqTestCtlComponent::OUT_CHANGED, 42}};
  EXPECT_EQ(outputs, expected);
}

}  // namespace
