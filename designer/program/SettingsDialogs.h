// The library settings dialogs: the vendor data (163), the library data with the target
// compiler and the project options (167) and its output folders (280). Nothing reaches the
// document before OK.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>

#include "DllDesc.h"

namespace tolq::designer {

// Command 131; true when the dialog ended with OK.
bool EditVendorData();
// Command 130; true when the dialog ended with OK.
bool EditLibraryData();

// The compiler radio of a compiler number; 0 for a number without one (the dialog then
// checks none and OK keeps the number), and the number of a radio (0 for none).
int CompilerRadio(std::int32_t compiler);
std::int32_t CompilerOfRadio(int radio);

// The folders dialog (280, button "weitere ..." of the library data): the six output folders;
// true when it ended with OK.
bool EditFolders(HWND owner);
// The path shortened from its end, a component at a time, to the nearest folder that exists;
// empty when no part of it does.
std::string NearestExistingFolder(const std::string& path);
// The shell's folder chooser with the title, opened at the nearest existing folder of `path`;
// a chosen folder replaces `path` and gives true.
bool BrowseFolder(HWND owner, const std::string& title, std::string& path);

INT_PTR CALLBACK FoldersDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK VendorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK LibraryDataDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
