// Information windows with the system's rich edit: the text arrives whole, the rich-edit
// library lives as long as a window, the OLE callback's fixed answers; and the vendor data
// handed to a diagram by field.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "DocumentsFixture.h"
#include "testing/framework/FakeSettings.h"
#include "base/Handles.h"
#include "ide/core/DocumentRecord.h"
#include "ide/dialogs/InfoWindows.h"
#include "ide/documents/VendorInfo.h"

using namespace tolq::testing;

namespace {

// Looked up with GetModuleHandleA, which neither loads the library nor adds a reference, so the
// checks themselves can't keep it in memory.
constexpr const char* kRichEditModule = "riched20.dll";

// The control calls this repeatedly, once per piece of its text. The cookie carries the address of
// the collecting string, `done` reports how many bytes were taken, and a return of 0 lets the
// stream go on.
DWORD CALLBACK AppendStreamed(DWORD_PTR cookie, LPBYTE buffer, LONG count, LONG* done) {
  reinterpret_cast<std::string*>(cookie)->append(reinterpret_cast<char*>(buffer), count);
  *done = count;
  return 0;
}

// The control's whole text as rich text (EM_STREAMOUT) or as plain text.
std::string StreamOut(HWND text, WPARAM format) {
  std::string out;
  // SendMessageA returns only after the last piece has been delivered, so the stream may point at
  // the local string.
  EDITSTREAM stream{reinterpret_cast<DWORD_PTR>(&out), 0, AppendStreamed};
  SendMessageA(text, EM_STREAMOUT, format, reinterpret_cast<LPARAM>(&stream));
  return out;
}

std::string Title(HWND window) {
  // Longer titles would be cut to 127 characters and the final null, which is ample for the short
  // names used here.
  char title[128] = {};
  GetWindowTextA(window, title, sizeof title);
  return title;
}

class InfoWindowTest : public ::testing::Test {
 protected:
  // Also runs after a failed ASSERT, so a window left open by one test can't keep the rich-edit
  // library loaded for the next.
  void TearDown() override { CloseAllInfoWindows(); }
};

TEST_F(InfoWindowTest, TextsArriveWholeWhateverTheyHold) {
  // A rich text of about 100 KB: many more bytes than the control asks for at once.
  std::string big = "{\\rtf1\\ansi ";
  // Each line is 28 bytes plus its digits and holds exactly one '\n', numbered from 0. The loop
  // ends after 3235 lines, at about 102,410 bytes. The checks below derive the last line's number
  // from those line ends.
  for (int line = 0; big.size() < 100 * 1024; ++line)
    big += "Zeile " + std::to_string(line) + " der Beschreibung\\par\n";
  big += "Ende}";
  struct Case {
    const char* name;
    std::string text;
    std::string plain;  // what the control shows, as plain text
  };
  // The cases cover input that is empty, well formed, missing its closing brace, or not rich text
  // at all. In the second, \'e4 is the escaped "ä" and the bold group must leave no mark in the
  // plain text.
  const Case cases[] = {
      {"empty", "", ""},
      {"rich text", "{\\rtf1\\ansi Z\\'e4hlt {\\b Impulse}.}", "Zählt Impulse."},
      {"unterminated rich text", "{\\rtf1\\ansi abgebrochen", "abgebrochen"},
      {"no rich text at all", "einfacher Text", "einfacher Text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND window = ShowInfoWindow("Zähler", c.text.c_str());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(Title(window), "Modan Info - Zähler");
    HWND text = InfoWindowText(window);
    ASSERT_NE(text, nullptr);
    std::string shown = StreamOut(text, SF_TEXT);
    // The control may end its text with a paragraph end that the input didn't have. Dropping line
    // ends at the back keeps that from failing the comparison, above all for the empty text.
    while (!shown.empty() && (shown.back() == '\r' || shown.back() == '\n'))
      shown.pop_back();
    EXPECT_EQ(shown, c.plain);
    CloseInfoWindow(window);
    EXPECT_FALSE(IsWindow(window));
  }

  HWND window = ShowInfoWindow("Pumpe", big.c_str());
  ASSERT_NE(window, nullptr);
  const std::string shown = StreamOut(InfoWindowText(window), SF_TEXT);
  const int lines = static_cast<int>(std::count(big.begin(), big.end(), '\n'));
  EXPECT_NE(shown.find("Zeile 0 der Beschreibung"), std::string::npos);
  // Neither the header nor "Ende}" holds a '\n', so the count equals the number of lines and the
  // last one is count - 1: 3235 line ends mean "Zeile 3234".
  EXPECT_NE(shown.find("Zeile " + std::to_string(lines - 1) + " der Beschreibung"), std::string::npos);
  EXPECT_NE(shown.find("Ende"), std::string::npos);
  // As plain text each "\par\n" shrinks from five bytes to a two-byte line end, three fewer per
  // line. That leaves about 92,700 bytes, just above the bound of 92,160, so changing the line's
  // wording or the size limit can break this check.
  EXPECT_GT(shown.size(), 90u * 1024u);
}

TEST_F(InfoWindowTest, RichEditLibraryLivesAsLongAsAWindow) {
  // Requires that nothing else in the process has loaded the library by now, including a test that
  // ran earlier.
  ASSERT_EQ(GetModuleHandleA(kRichEditModule), nullptr) << "loaded before any window";
  HWND first = ShowInfoWindow("Pumpe", "{\\rtf1 erste}");
  HWND second = ShowInfoWindow("Ventil", "{\\rtf1 zweite}");
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(OpenInfoWindowCount(), 2);
  // The high word of 0 equals BN_CLICKED, so the window sees the same command as from a real click
  // on the button.
  SendMessageA(first, WM_COMMAND, IDOK, 0);  // "Schließen"
  EXPECT_FALSE(IsWindow(first));
  EXPECT_NE(GetModuleHandleA(kRichEditModule), nullptr) << "the other window still needs it";
  EXPECT_TRUE(IsWindow(InfoWindowText(second)));
  SendMessageA(second, WM_CLOSE, 0, 0);
  EXPECT_EQ(OpenInfoWindowCount(), 0);
  EXPECT_EQ(GetModuleHandleA(kRichEditModule), nullptr);

  // Closing the program closes what is still open.
  ShowInfoWindow("Pumpe", "a");
  // The same name twice and neither handle kept: CloseAllInfoWindows has to find both windows by
  // itself.
  ShowInfoWindow("Pumpe", "b");
  CloseAllInfoWindows();
  EXPECT_EQ(OpenInfoWindowCount(), 0);
  EXPECT_EQ(GetModuleHandleA(kRichEditModule), nullptr);
}

TEST_F(InfoWindowTest, ButtonAndTextAreLaidOutInTheWindow) {
  HWND window = ShowInfoWindow("Pumpe", "x");
  ASSERT_NE(window, nullptr);
  // Growing and then shrinking the same window shows that the layout follows each resize and isn't
  // just set at creation.
  for (SIZE size : {SIZE{500, 400}, SIZE{300, 200}}) {
    SCOPED_TRACE(size.cx);
    SetWindowPos(window, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER);
    // The sizes above are those of the whole window, frame included, so the client area has to be
    // read back for each.
    RECT client{};
    GetClientRect(window, &client);
    RECT button{};
    GetWindowRect(GetDlgItem(window, IDOK), &button);
    // Treats the rectangle as two points and turns its screen corners into client coordinates,
    // which the margins are measured in.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(button.right, client.right - 4);
    EXPECT_EQ(button.bottom, client.bottom - 4);
    RECT text{};
    GetWindowRect(InfoWindowText(window), &text);
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&text), 2);
    EXPECT_EQ(text.left, 4);
    EXPECT_EQ(text.top, 4);
    EXPECT_EQ(text.right - text.left, client.right - 8);
    // The 12 is three gaps of 4: above the text, between text and button, and below the button.
    // With a client height of 200 and a button 23 high, the text is 165 high and ends at 169, and
    // the button starts at 173.
    EXPECT_EQ(text.bottom - text.top, client.bottom - (button.bottom - button.top) - 12);
  }
}

// A third of the screen each way, centred over the active window that owns it (over the
// screen without one); an information window that is active hands its owner on, so that
// closing it never takes another one with it.
TEST_F(InfoWindowTest, PlacedAThirdOfTheScreenOverItsOwner) {
  const SIZE third{GetSystemMetrics(SM_CXSCREEN) / 3, GetSystemMetrics(SM_CYSCREEN) / 3};
  using Corners = std::vector<LONG>;  // left, top, right, bottom
  auto rectOf = [](HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
  };
  auto placeOf = [&](HWND window) {
    const RECT rect = rectOf(window);
    return Corners{rect.left, rect.top, rect.right, rect.bottom};
  };
  // On a 1024 x 768 screen a third is 341 x 256. Over the owner below, which spans 100 to 700 and
  // 80 to 480, that gives x = (800 - 341) / 2 = 229 and y = (560 - 256) / 2 = 152.
  auto centred = [&](const RECT& around) {
    const LONG x = (around.left + around.right - third.cx) / 2;
    const LONG y = (around.top + around.bottom - third.cy) / 2;
    return Corners{x, y, x + third.cx, y + third.cy};
  };

  // With no active window in the thread there is no owner to take, which is the case centred on
  // the screen.
  SetActiveWindow(nullptr);
  HWND alone = ShowInfoWindow("Pumpe", "x");
  ASSERT_NE(alone, nullptr);
  EXPECT_EQ(GetWindow(alone, GW_OWNER), nullptr);
  EXPECT_EQ(placeOf(alone), centred(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
  CloseInfoWindow(alone);

  tolq::UniqueWindow owner(CreateWindowExA(0, "STATIC", "Tolqide", WS_POPUP | WS_VISIBLE, 100, 80, 600, 400,
                                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr));
  ASSERT_TRUE(owner);
  SetActiveWindow(owner.get());
  HWND first = ShowInfoWindow("Pumpe", "x");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GetWindow(first, GW_OWNER), owner.get());
  EXPECT_EQ(placeOf(first), centred(rectOf(owner.get())));

  SetActiveWindow(first);
  HWND second = ShowInfoWindow("Ventil", "y");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetWindow(second, GW_OWNER), owner.get()) << "not owned by the first information window";
  // Windows destroys owned windows together with their owner, so the second window would vanish
  // here if it belonged to the first.
  CloseInfoWindow(first);
  EXPECT_TRUE(IsWindow(second));
  CloseInfoWindow(second);
}

TEST(InfoOleCallback, CountsInterfacesAndFixedAnswers) {
  // The new object starts with one reference. The two successful QueryInterface calls raise it to
  // 3, so AddRef below gives 4 and Release gives 3 again.
  auto* callback = new CShowInfoRichEditOleCallback;  // the window's reference
  IUnknown* unknown = nullptr;
  ASSERT_EQ(callback->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
  EXPECT_EQ(unknown, static_cast<IUnknown*>(callback));
  IRichEditOleCallback* same = nullptr;
  ASSERT_EQ(callback->QueryInterface(kRichEditOleCallbackIid, reinterpret_cast<void**>(&same)), S_OK);
  // Starts as a non-null value so that the check can tell that the refused request cleared the
  // pointer.
  void* other = reinterpret_cast<void*>(1);
  EXPECT_EQ(callback->QueryInterface(IID_IStorage, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(callback->AddRef(), 4u);
  EXPECT_EQ(callback->Release(), 3u);
  unknown->Release();
  same->Release();

  struct Answer {
    const char* name;
    HRESULT result;
    HRESULT expected;
  };
  // All the calls run while the list is being built, before the first comparison. The pointer
  // arguments are null, so these answers must come without using them.
  for (const Answer& a : {Answer{"GetInPlaceContext", callback->GetInPlaceContext(nullptr, nullptr, nullptr), E_NOTIMPL},
                          Answer{"ShowContainerUI", callback->ShowContainerUI(TRUE), E_NOTIMPL},
                          Answer{"QueryInsertObject", callback->QueryInsertObject(nullptr, nullptr, 0), S_OK},
                          Answer{"DeleteObject", callback->DeleteObject(nullptr), S_OK},
                          Answer{"QueryAcceptData", callback->QueryAcceptData(nullptr, nullptr, 0, FALSE, nullptr), S_OK},
                          Answer{"ContextSensitiveHelp", callback->ContextSensitiveHelp(FALSE), S_OK},
                          Answer{"GetClipboardData", callback->GetClipboardData(nullptr, 0, nullptr), E_NOTIMPL},
                          Answer{"GetDragDropEffect", callback->GetDragDropEffect(FALSE, 0, nullptr), E_NOTIMPL},
                          Answer{"GetContextMenu", callback->GetContextMenu(0, nullptr, nullptr, nullptr), E_NOTIMPL}}) {
    SCOPED_TRACE(a.name);
    EXPECT_EQ(a.result, a.expected);
  }

  // New storages come from the temporary compound file, each under a name of its own.
  IStorage* storage = nullptr;
  EXPECT_EQ(callback->GetNewStorage(&storage), E_FAIL) << "no compound file yet";
  ASSERT_TRUE(callback->CreateRootStorage());
  IStorage* first = nullptr;
  IStorage* second = nullptr;
  ASSERT_EQ(callback->GetNewStorage(&first), S_OK);
  ASSERT_EQ(callback->GetNewStorage(&second), S_OK);
  STATSTG one{};
  STATSTG two{};
  // STATFLAG_DEFAULT makes Stat allocate the name, which the caller has to release with
  // CoTaskMemFree.
  first->Stat(&one, STATFLAG_DEFAULT);
  second->Stat(&two, STATFLAG_DEFAULT);
  EXPECT_EQ(one.pwcsName[0], L'S');
  EXPECT_NE(std::wstring(one.pwcsName), std::wstring(two.pwcsName));
  CoTaskMemFree(one.pwcsName);
  CoTaskMemFree(two.pwcsName);
  first->Release();
  second->Release();
  // Only the first reference is left by now. Reaching 0 also shows that creating the storages left
  // no extra reference on the callback.
  EXPECT_EQ(callback->Release(), 0u);
}

// The vendor defaults reach the diagram by field, whatever order they are read in.
TEST_F(DocumentsTest, VendorDefaultsAreHandedToTheDiagramByField) {
  FakeSettings settings(service_);
  const std::vector<std::pair<const char*, const char*>> vendor = {
      {"Name", "Brantwick GmbH"}, {"City", "Bremen"},          {"Street", "Hafenstraße 4"},
      {"Zip", "28195"},           {"Country", "Deutschland"}, {"Phone", "0421 1234"},
      {"Fax", "0421 1235"},       {"Email", "info@brantwick.example"}, {"Internet", "www.brantwick.example"}};
  for (const auto& [name, value] : vendor)
    settings.SetText("Vendor", name, value);
  std::vector<std::string> handed;
  // Copies the texts during the call so that they can be checked afterwards. A null pointer
  // becomes "<null>", which keeps it distinct from an empty text.
  instance_.SetHandler(FakeEngineInstance::kStampVendorData, [&](const FakeCall& call) -> intptr_t {
    const char* const* texts = call.Arg<const char* const*>(0);
    for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
      handed.push_back(texts[i] ? texts[i] : "<null>");
    return 0;
  });
  DocumentRecord record{};
  record.instance = &instance_;
  StoreVendorInfo(&record);
  record.instance = nullptr;
  ASSERT_EQ(handed.size(), static_cast<size_t>(VENDOR_FIELD_COUNT));
  struct Field {
    int field;
    const char* value;
  };
  // Looks up each value by its field index, so the order of the settings above doesn't matter. No
  // remarks were set, so that field must arrive as an empty text.
  for (const Field& f : {Field{VENDOR_COMPANY, "Brantwick GmbH"}, Field{VENDOR_CITY, "Bremen"},
                         Field{VENDOR_POSTCODE, "28195"}, Field{VENDOR_STREET, "Hafenstraße 4"},
                         Field{VENDOR_COUNTRY, "Deutschland"}, Field{VENDOR_PHONE, "0421 1234"},
                         Field{VENDOR_FAX, "0421 1235"}, Field{VENDOR_EMAIL, "info@brantwick.example"},
                         Field{VENDOR_INTERNET, "www.brantwick.example"}, Field{VENDOR_REMARKS, ""}}) {
    SCOPED_TRACE(f.field);
    EXPECT_EQ(handed[f.field], f.value);
  }
  // Created and changed now: "dd.MM.yyyy" and "HH:mm:ss".
  EXPECT_EQ(handed[VENDOR_CREATIONDATE], handed[VENDOR_CHANGEDATE]);
  // Both stamps must show the same second.
  EXPECT_EQ(handed[VENDOR_CREATIONTIME], handed[VENDOR_CHANGETIME]);
  // The lengths are asserted before single characters are read, so that the indexes stay within
  // the text.
  ASSERT_EQ(handed[VENDOR_CREATIONDATE].size(), 10u);
  EXPECT_EQ(handed[VENDOR_CREATIONDATE][2], '.');
  EXPECT_EQ(handed[VENDOR_CREATIONDATE][5], '.');
  ASSERT_EQ(handed[VENDOR_CREATIONTIME].size(), 8u);
  EXPECT_EQ(handed[VENDOR_CREATIONTIME][2], ':');

  // Missing values are empty texts, not left unchanged.
  handed.clear();
  FakeSettings empty(service_);
  record.instance = &instance_;
  StoreVendorInfo(&record);
  record.instance = nullptr;
  ASSERT_EQ(handed.size(), static_cast<size_t>(VENDOR_FIELD_COUNT));
  // Both fields had values in the first call, so old texts or null pointers would show up here.
  EXPECT_EQ(handed[VENDOR_COMPANY], "");
  EXPECT_EQ(handed[VENDOR_INTERNET], "");
}

}  // namespace
