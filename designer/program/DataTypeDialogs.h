// The data-type dialogs: the type's name, comment and kind (155), and its member editor by
// kind: structure or union (150), enumeration (157), array or tensor (158). The commands of
// the data-type tree (new, edit, delete) work on the panel's selected data type.
#pragma once
#include <windows.h>

#include "DllDesc.h"

namespace tolq::designer {

// Dialog 155, then the member editor; the new type, selected and in the tree, or null.
CTypDesc* NewDataType(HWND owner);
void EditDataType(HWND owner);
void DeleteDataType();
// The member editor of the type's kind; false when it was cancelled.
bool EditMembers(HWND owner, CTypDesc& type);
bool EditStructure(HWND owner, CTypDesc& type);
bool EditEnumeration(HWND owner, CTypDesc& type);
bool EditArray(HWND owner, CTypDesc& type);

INT_PTR CALLBACK TypeDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK StructDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK EnumDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ArrayDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

}  // namespace tolq::designer
