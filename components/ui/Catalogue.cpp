/*
 * Makes the library's user-interface elements from their type numbers. The main table decides
 * which numbers are valid, and three further tables supply creators for its rows that have none. A
 * request looks in the main table first, lets a matching row of a further table replace what it
 * found, and then calls that row's creator. A number that stood only in a further table would
 * therefore be refused. A small text search that uses none of the tables completes the code.
 */
#include "Catalogue.h"

#include <cstring>
#include <new>

#include "Buttons.h"
#include "Checks.h"
#include "ComboBox.h"
#include "ListBox.h"

#include "ListView.h"
#include "TreeView.h"
#include "RangeControls.h"
#include "SliderSpin.h"
#include "Calendar.h"
#include "FileDialogs.h"
#include "HotKeys.h"
#include "ImageList.h"
#include "InputTools.h"
#include "MenuBar.h"
#include "MessageBoxes.h"
#include "StartScreen.h"
#include "StatusBar.h"
#include "ToolBar.h"
#include "Statics.h"
#include "TextDisplay.h"
#include "Textbox.h"

#include "PictureBox.h"

namespace tolq::ui {
namespace {

using Creator = CElemObjectUnknown* (*)();

template <class C>
CElemObjectUnknown* Create() {
  // The nothrow form makes a failed allocation come back as null, which CreateUiObject turns into
  // E_OUTOFMEMORY; an exception from the class's own constructor would still pass through.
  return new (std::nothrow) C;
}

struct CatalogueRow {
  int type;
  Creator create;  // null: a class of a later part of the library
};

// Every type number of the catalogue, in order.
const CatalogueRow kCatalogue[] = {
    {kNumberTextbox, Create<CTextbox>},     {kNumberListbox, nullptr},  {kNumberSlider, nullptr},
    {kNumberSpinButton, nullptr},  {kNumberStaticText, Create<CStaticText>}, {kNumberGroup, Create<CGroup>},
    {kNumberComboBox, nullptr},    {kNumberMenu, nullptr},     {kNumberCommandButton, Create<CCommandButton>},
    {kNumberCheckBox, Create<CCheckBox>},    {kNumberRadioButton, Create<CRadioButton>}, {23, nullptr}, {24, nullptr}, {25, nullptr},
    {26, nullptr}, {27, nullptr}, {28, nullptr}, {29, nullptr}, {30, nullptr}, {31, nullptr}, {32, nullptr},
    {kNumberTextbox2, Create<CTextbox2>},    {kNumberCheckbox2, Create<CCheckbox2>}, {35, nullptr}, {36, nullptr}, {37, nullptr},
    {kNumberStaticFrame, Create<CStaticFrame>}, {kNumberCommandButton2, Create<CCommandButton2>},
    {40, nullptr}, {41, nullptr}, {kNumberText, Create<CText>}, {43, nullptr}, {44, nullptr}, {kNumberText2, Create<CText2>},
    {46, nullptr}, {47, nullptr}, {48, nullptr}, {49, nullptr}, {50, nullptr}, {51, nullptr}, {52, nullptr},
    {53, nullptr}, {kNumberLoadSave, nullptr},
};
// Compares the number of rows only: a row added without raising kClassCount stops the build, but a
// number entered twice would pass, and FindIn would then use the first of the two.
static_assert(sizeof kCatalogue / sizeof kCatalogue[0] == kClassCount);

// The creators of the list and range controls and the list and tree views, which take the
// place of the catalogue's empty rows.
const CatalogueRow kListControls[] = {
    {kNumberComboBox, Create<CComboBox>}, {kNumberComboBox2, Create<CComboBox2>},
    {kNumberListbox, Create<CListbox>},   {kNumberListbox2, Create<CListbox2>},
    {kNumberProgressbar, Create<CProgressbar>}, {kNumberScrollbar, Create<CScrollbar>},
    {kNumberSlider, Create<CSlider>},     {kNumberSpinButton, Create<CSpinButton>},

    {kNumberListenanzeige, Create<CListenanzeige>}, {kNumberListenanzeige2, Create<CListenanzeige2>},
    {kNumberTreeView, Create<CTreeView>},
};

// Dialogs, bars, pictures, menus and the other classes without a control of their own.
const CatalogueRow kDialogsAndBarsRows[] = {
    {kNumberMessageBox, Create<CMessageBox>},   {kNumberMessageBoxHelp, Create<CMessageBoxHelp>},
    {kNumberMessageBox2, Create<CMessageBox2>}, {kNumberColorChooser, Create<CColorChooser>},
    {kNumberLoadSave, Create<CLoadSave>},       {kNumberMenu, Create<CMenu>},
    {kNumberStatusBar, Create<CStatusleiste>},  {kNumberImageList, Create<CAbbildungsliste>},
    {kNumberToolBar, Create<CSymbolleiste>},    {kNumberCursor, Create<CCursor>},
    {kNumberRemoveInput, Create<CRemoveInput>}, {kNumberHotKey, Create<CHotKey>},
    {kNumberHotKey2, Create<CHotKey2>},         {kNumberCalendar, Create<CCalender>},
    {kNumberStartScreen, Create<CStartScreen>},
};

// The picture components.
const CatalogueRow kPictureRows[] = {
    {kNumberBitmap, Create<CBitmap>},   {kNumberBitmap2, Create<CBitmap2>}, {kNumberBitmap3, Create<CBitmap3>},
    {kNumberBitmap4, Create<CBitmap4>}, {kNumberBitmapReihe, Create<CBitmapReihe>},
};

// N is deduced from the array, so tables of different lengths share this search without a separate
// count that could go out of step.
template <std::size_t N>
const CatalogueRow* FindIn(const CatalogueRow (&rows)[N], int type) {
  for (const CatalogueRow& row : rows)
    if (row.type == type)
      return &row;
  return nullptr;
}

const CatalogueRow* FindRow(int type) { return FindIn(kCatalogue, type); }

}  // namespace

// Looks in the main table alone, and a row with a null creator counts too: 37 gives true although
// its creator stands in kDialogsAndBarsRows.
bool IsCatalogueType(int type) { return FindRow(type) != nullptr; }

HRESULT CreateUiObject(int type, CElemObjectUnknown** element) {
  // For type 37 this finds the row with a null creator, and the loop then replaces it by the row
  // that makes a CCalender.
  const CatalogueRow* row = FindRow(type);
  // Rows filled by the later tables take the place of the catalogue's empty ones.
  for (const CatalogueRow* later : {FindIn(kListControls, type), FindIn(kDialogsAndBarsRows, type)})
    if (row && later)
      row = later;
  if (const CatalogueRow* picture = FindIn(kPictureRows, type); row && picture)
    row = picture;
  // Tested before anything is made, so a null element pointer cannot leave a new object without an
  // owner.
  if (!row || !row->create || !element)
    return E_FAIL;
  CElemObjectUnknown* made = row->create();
  if (!made)
    return E_OUTOFMEMORY;
  *element = made;
  return S_OK;
}

int FindCharIndex(const char* text, char character) {
  if (!text || !*text)
    return -1;
  const char* found = std::strchr(text, character);
  // strchr also finds the terminating zero, so a search for the zero character is turned into -1
  // here. Looking for '.' in "a.b" gives 1.
  return found && character ? static_cast<int>(found - text) : -1;
}

}  // namespace tolq::ui
