// The main panel in the frame's left third: the tab control "Klassen"/"Datentypen" with the
// class tree (each class under its base) and the data-type tree, the selection the dialogs
// work on, the context menus of both trees and the progress bar in the status bar's third part.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "DllDesc.h"

namespace tolq::designer {

// What the panel keeps while the program runs (nothing of it is stored in the document).
struct MainPanelState {
  HWND frame = nullptr;
  HWND mdiClient = nullptr;  // owner of the dialogs
  HWND panel = nullptr;
  HWND tabs = nullptr;
  HWND classTree = nullptr;
  HWND typeTree = nullptr;
  HWND progress = nullptr;
  HIMAGELIST images = nullptr;
  bool typesShown = false;
  HTREEITEM rememberedClassRow = nullptr;  // selected when the user switched to the types
  CElemDesc* selectedClass = nullptr;
  CElemDesc* currentClass = nullptr;  // the user class whose symbol is shown
  CTypDesc* selectedType = nullptr;
  CFuncRef* currentRef = nullptr;      // what the component view reported last
  const CDllDesc* shownDocument = nullptr;  // the document the trees were filled from
};

MainPanelState& Panel();

// Image indices of the class tree.
inline constexpr int kStandardClassImage = 0;
inline constexpr int kUserClassImage = 1;

// The panel (dialog 149, modeless, child of the frame), shown; null when it cannot be made.
HWND CreateMainPanel(HWND frame);
HWND GetMainPanel();
// The owner of the designer's dialogs: the MDI client (the frame before the panel started).
HWND PanelDialogOwner();
INT_PTR CALLBACK MainPanelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Command 1202 (the Delete key): deletes the selected class while the class tree is shown, else
// the selected data type; nothing without a document.
void OnDeleteKey();

void FillClassTree();
void FillTypeTree();
// Clears the selections and every row of both trees: done before the document their rows
// point into goes.
void ClearPanelTrees();
HTREEITEM AddTypeRow(const CTypDesc& type);

// Tree rows carry their record as item data; each level is sorted.
HTREEITEM InsertTreeRow(HWND tree, HTREEITEM parent, const std::string& text, int image, const void* record);
void SetTreeRowText(HWND tree, HTREEITEM row, const std::string& text);
void* ItemRecord(HWND tree, HTREEITEM row);
// Depth first through the whole tree; null when no row carries the record.
HTREEITEM FindTreeRow(HWND tree, const void* record);
// Shows the current class's symbol again (closed by a generation run, changed by a command);
// nothing when no user class is current or it has left the document.
void RefreshClassView();

// Deselects and selects the row, so that the selection handling runs again.
void SelectTreeRow(HWND tree, HTREEITEM row);

// The frame's children below the tool bars: the panel in the left third, the MDI client in the
// rest, the status bar's three parts and the progress bar in the third one. `top` is the bottom
// of the tool bars, `statusHeight` the status bar's height.
struct FrameLayout {
  RECT panel;
  RECT mdiClient;
  int statusParts[3];
};
FrameLayout ComputeFrameLayout(int clientWidth, int clientHeight, int top, int statusHeight, int statusWidth);
void LayOutMainPanel(const FrameLayout& layout);

}  // namespace tolq::designer
