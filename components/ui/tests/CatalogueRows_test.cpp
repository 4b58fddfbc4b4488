// The catalogue rows of the dialog, bar, menu and hot-key classes: each number makes its
// class, and a fresh element of each saves, loads and saves again to the same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "Calendar.h"
#include "Catalogue.h"
#include "FileDialogs.h"
#include "HotKeys.h"
#include "ImageList.h"
#include "ListView.h"
#include "TreeView.h"
#include "InputTools.h"
#include "MenuBar.h"
#include "MessageBoxes.h"
#include "testing/framework/SavedState.h"
#include "StartScreen.h"
#include "StatusBar.h"
#include "ToolBar.h"

namespace {
using namespace tolq::ui;
using tolq::testing::SavedState;

// Creates an element for each class number in the table, checks its dynamic type and passes its
// state through a second element of the same number. The bytes saved by the first are loaded into
// the second, which must accept them and save exactly the same bytes again.
template <class C>
bool Is(CElemObjectUnknown* element) {
  return dynamic_cast<C*>(element) != nullptr;
}

TEST(CatalogueRows, NumbersMakeTheirClassesAndFreshStatesRoundTrip) {
  struct Case {
    int type;
    std::function<bool(CElemObjectUnknown*)> is;
  };
  const Case cases[] = {
      {17, Is<CMenu>},          {26, Is<CAbbildungsliste>}, {27, Is<CStatusleiste>}, {28, Is<CSymbolleiste>},
      {35, Is<CMessageBox>},    {36, Is<CMessageBoxHelp>},  {46, Is<CMessageBox2>},  {47, Is<CCursor>},
      {48, Is<CRemoveInput>},   {49, Is<CHotKey>},          {52, Is<CHotKey2>},      {53, Is<CColorChooser>},
      {54, Is<CLoadSave>},      {37, Is<CCalender>}, {51, Is<CStartScreen>},

      {29, Is<CListenanzeige>}, {32, Is<CListenanzeige2>}, {50, Is<CTreeView>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CElemObjectUnknown* made = nullptr;
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> first(made);
    EXPECT_TRUE(c.is(first.get()));
    // The dynamic_cast in Is also accepts derived classes, so a row could pass with a more special
    // type than its own. This rules out CMessageBox2 for each number but 46.
    EXPECT_FALSE(c.type != 46 && Is<CMessageBox2>(first.get()));
    const std::vector<BYTE> saved = SavedState(*first);
    // The pointer can be reused because the first element already belongs to its unique_ptr.
    ASSERT_EQ(CreateUiObject(c.type, &made), S_OK);
    std::unique_ptr<CElemObjectUnknown> second(made);
    ASSERT_EQ(second->LoadState(saved.data(), static_cast<int>(saved.size())), 0);
    EXPECT_EQ(SavedState(*second), saved);
  }
}

}  // namespace
