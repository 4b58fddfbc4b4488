// The catalogue of TolqUiEx: its component classes by type number (4 to 54, 43 classes).
#pragma once
#include <windows.h>

class CElemObjectUnknown;

namespace tolq::ui {

// {3B0E8AD8-276D-41C0-8E3D-9B5C18158273}
inline constexpr CLSID kLibraryClsid = {0x3B0E8AD8, 0x276D, 0x41C0, {0x8E, 0x3D, 0x9B, 0x5C, 0x18, 0x15, 0x82, 0x73}};
inline constexpr int kClassCount = 43;

// Type numbers of the classes.
enum ComponentType : int {
  kNumberTextbox = 4,
  kNumberListbox = 5,
  kNumberSlider = 9,
  kNumberSpinButton = 10,
  kNumberStaticText = 11,
  kNumberGroup = 13,
  kNumberComboBox = 14,
  kNumberMenu = 17,
  kNumberCommandButton = 20,
  kNumberCheckBox = 21,
  kNumberRadioButton = 22,
  kNumberTextbox2 = 33,
  kNumberCheckbox2 = 34,
  kNumberStaticFrame = 38,
  kNumberCommandButton2 = 39,
  kNumberText = 42,
  kNumberText2 = 45,
  kNumberLoadSave = 54,
};

// Type numbers of the list and range controls and the list and tree views.
enum ListControlType : int {
  kNumberScrollbar = 23,
  kNumberProgressbar = 24,
  kNumberListenanzeige = 29,
  kNumberListbox2 = 30,
  kNumberComboBox2 = 31,
  kNumberListenanzeige2 = 32,
  kNumberTreeView = 50,
};

// Type numbers of the dialogs, bars, pictures, menus and their helpers.
enum DialogsAndBarsType : int {
  kNumberMessageBox = 35,
  kNumberMessageBoxHelp = 36,
  kNumberMessageBox2 = 46,
  kNumberColorChooser = 53,
  kNumberStatusBar = 27,
  kNumberImageList = 26,
  kNumberToolBar = 28,
  kNumberCursor = 47,
  kNumberRemoveInput = 48,
  kNumberHotKey = 49,
  kNumberHotKey2 = 52,
  kNumberCalendar = 37,
  kNumberStartScreen = 51,
};

// Type numbers of the picture components.
enum PictureType : int {
  kNumberBitmap = 25,
  kNumberBitmap2 = 40,
  kNumberBitmap3 = 41,
  kNumberBitmap4 = 43,
  kNumberBitmapReihe = 44,
};

// A new element of the class: S_OK (with the element), E_FAIL for a number outside the
// catalogue or a class this library does not build yet (the element untouched),
// E_OUTOFMEMORY when the class's creator made nothing.
HRESULT CreateUiObject(int type, CElemObjectUnknown** element);
// Whether the number is one of the catalogue's 43.
bool IsCatalogueType(int type);

// First index of the character in the text; -1 for a null or empty text or when it does
// not occur.
int FindCharIndex(const char* text, char character);

}  // namespace tolq::ui
