// The library as the engine and a user meet it: its catalogue, its registration beside the
// servers it creates, its texts and menus.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "ActiveXContainer.h"
#include "AxcLibrary.h"
#include "AxcRes.h"
#include "ControlHandler.h"
#include "IDMapper.h"
#include "framework/LibraryServer.h"
#include "framework/Module.h"
#include "OcxInterfaces.h"
#include "testing/framework/Registration.h"

namespace {

// Types 1, 2, 4 and 7 stand in the table beside 0 and -1 so that small numbers no element uses are
// refused too. The two kinds of case share one path up to the result code.
TEST(AxcLibrary, CreatesItsInnerElementsByTypeAndRefusesUnknownTypes) {
  struct Case {
    int type;
    bool made;
  } cases[] = {{tolq::axc::kTypeIDMapper, true}, {tolq::axc::kTypeContainer, true},
               {tolq::axc::kTypeControlHandler, true}, {0, false}, {1, false}, {2, false}, {4, false}, {7, false},
               {-1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Starts null, so that the owner below has nothing to delete when a refused type stores no
    // element.
    CElemObjectUnknown* element = nullptr;
    const HRESULT hr = CreateTolqObject(c.type, &element);
    // Takes ownership before the first check, so that the element is deleted at the end of each
    // pass, the early continue included.
    std::unique_ptr<CElemObjectUnknown> owned(element);
    if (!c.made) {
      EXPECT_EQ(hr, E_FAIL);
      continue;
    }
    EXPECT_EQ(hr, S_OK);
    // The result code does not tell which class was made, so the dynamic type is checked. A null
    // element also casts to null and fails the expectation instead of crashing.
    if (c.type == tolq::axc::kTypeIDMapper)
      EXPECT_NE(dynamic_cast<tolq::axc::CIDMapper*>(element), nullptr);
    else if (c.type == tolq::axc::kTypeContainer)
      EXPECT_NE(dynamic_cast<tolq::axc::CActiveXContainer*>(element), nullptr);
    else
      EXPECT_NE(dynamic_cast<tolq::axc::CControlHandler*>(element), nullptr);
  }
  // Matches the three cases marked as made above. A type added to the library needs a row there
  // and a new number here.
  EXPECT_EQ(GetTolqObjectCount(), 3);
}

TEST(AxcLibrary, IsRegisteredBesideTheServersItCreates) {
  const std::string library = tolq::testing::ReadClassesRootText(tolq::testing::ClassKey(CLSID_TolqAxc) + "\\InprocServer32", nullptr);
  const std::string info = tolq::testing::ReadClassesRootText(tolq::testing::ClassKey(CLSID_OcxControlInfo) + "\\InprocServer32", nullptr);
  const std::string container = tolq::testing::ReadClassesRootText(tolq::testing::ClassKey(CLSID_OcxContainer3) + "\\InprocServer32", nullptr);
  EXPECT_EQ(library, tolq::testing::StagedPath("system/TolqAxc/TolqAxc.dll"));
  EXPECT_EQ(info, tolq::testing::StagedPath("system/TolqAxc/TolqOcxInfo.dll"));
  EXPECT_EQ(container, tolq::testing::StagedPath("system/TolqAxc/TolqOxc.dll"));
}

// The expected texts are single-byte strings with their umlauts as hex escapes. Such an escape
// runs on over every hex digit after it, so it works here only because l, r or the closing quote
// follows.
TEST(AxcLibrary, TextsAndMenusAreGerman) {
  struct Text {
    UINT id;
    const char* text;
  } texts[] = {
      {IDS_AXC_NOT_FOUND, "Das Objekt konnte nicht gefunden werden."},
      {IDS_AXC_CAPTION, "Tolq ActiveX-Container"},
      {IDS_AXC_UNKNOWN_PARAMETERS,
       "Die Methode <%s>\nenth\xE4lt einen oder mehrere unbekannte Parametertypen.\nBitte legen Sie fest, um welche "
       "Art von Parameter\n(Eingangsparameter, Ausgangsparameter oder Ein-/Ausgangsparameter)\nes sich handelt."},
      {IDS_AXC_WRONG_PROPERTY, "Falscher Eigenschaftsname!"},
      {IDS_AXC_NOT_INSTALLED, "Das Control %s ist nicht installiert."},
      {IDS_AXC_READ_PROPERTY, "Eigenschaft lesen"},
      {IDS_AXC_WRITE_PROPERTY, "Eigenschaft schreiben"},
      {IDS_AXC_PROPERTY_VALUE, "Eigenschaftswert"},
      {IDS_AXC_PROPERTY_FORMAT, "Format f\xFCr OCX-Eigenschaft setzen"},
  };
  // The %s placeholders are compared as stored, since LoadText gets no arguments to fill them.
  for (const Text& t : texts)
    EXPECT_EQ(tolq::LoadText(t.id), t.text) << t.id;

  struct Item {
    UINT command;  // 0: a separator
    const char* text;
  };
  struct Menu {
    int id;
    std::vector<Item> items;
  } menus[] = {
      {IDM_AXC_CONFIGURED,
       {{ID_AXC_CONTROL_PROPERTIES, "Eigenschaften des Controls"},
        {ID_AXC_CONTROL_HELP, "Hilfe des Controls"},
        {0, ""},
        {ID_AXC_CONTROL_INTERFACE, "Control-Interface"},
        {0, ""},
        {ID_AXC_PROPERTIES, "Eigenschaften"}}},
      {IDM_AXC_NEW, {{ID_AXC_PROPERTIES, "Eigenschaften"}}},
  };
  for (const Menu& m : menus) {
    SCOPED_TRACE(m.id);
    HMENU bar = LoadMenuA(tolq::ModuleInstance(), MAKEINTRESOURCEA(m.id));
    ASSERT_NE(bar, nullptr);
    char title[64] = {};
    // Addressed by position, because an entry that opens a popup has no command id to look it up
    // by.
    GetMenuStringA(bar, 0, title, sizeof title, MF_BYPOSITION);
    EXPECT_STREQ(title, "Sorvsteinmen\xFC");
    HMENU popup = GetSubMenu(bar, 0);
    // Must hold before the loop, which indexes m.items with the position in the popup.
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(m.items.size()));
    for (int i = 0; i < GetMenuItemCount(popup); ++i) {
      // Zeroed for every item, so that a separator, which has no text, compares equal to the empty
      // string in its row.
      char text[64] = {};
      GetMenuStringA(popup, i, text, sizeof text, MF_BYPOSITION);
      // GetMenuItemID gives 0 for a separator, the same value that marks one in the table.
      EXPECT_EQ(GetMenuItemID(popup, i), m.items[i].command ? m.items[i].command : 0u);
      EXPECT_STREQ(text, m.items[i].text);
    }
    // Destroys the popup as well, since it belongs to the bar.
    DestroyMenu(bar);
  }
}

}  // namespace
