// The designer's diagram documents: their windows, their attach to a diagram file, save, save
// under a name, the automatic copy, and their close. The records and their list are the
// shell's (ide/core/DocumentRecord.h); the designer shows a diagram in its view-0 window only,
// two popups in the run mode.
#pragma once
#include <windows.h>

#include <string>

#include "ide/core/DocumentRecord.h"

namespace tolq::designer {

// The window class of the designer's diagram windows and of the run mode's user interface.
inline constexpr const char* kDiagramWindowClass = "SorvaMdiChild";
inline constexpr const char* kRunViewWindowClass = "SorvaMdiChild-Runtime";
// The settings section of the automatic copies: value "<file name>?<view-0 window>" holds the
// copy's path.
inline constexpr const char* kAutoSaveSection = "AutoSaveFiles";
// Commands of a diagram window's own controls lie above this id.
inline constexpr int kDiagramCommandFirst = 30000;

bool RegisterDesignerDiagramClasses(HINSTANCE instance);
LRESULT CALLBACK DesignerMdiChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The active diagram window: the active MDI child, in the run mode the current document's.
HWND ActiveDiagramWindow();

struct DiagramWindows {
  HWND views[kViewCount] = {};
};
// An MDI child "Test" of 520 x 400 client pixels (or at `position`); in the run mode the two
// popups of view 0 and view 1. False when a window cannot be made.
bool DesignerCreateDocumentWindows(const RECT* position, DiagramWindows* windows);
// Opens the diagram file into the windows: 0, or the shell's attach result.
int DesignerAttachDiagram(const char* path, const DiagramWindows& windows);
// Opens the inside of the parent's component `*elementId` into the windows, `levels` levels
// down; `keepParent` leaves the new instance unlinked from the parent's. 0, or the engine's or
// the shell's code.
int DesignerAttachSubDiagram(const DiagramWindows& windows, DocumentRecord* parent, const int* elementId,
                             const char* name, int levels, bool keepParent);
// The inside of the parent's component in new windows named "nonameNN.wvr", not linked to the
// parent; on failure the windows go again and a message names the code. 0 or the code.
int DesignerOpenComponent(DocumentRecord* parent, const int* elementId);
// What a view's painting adds once the diagram has drawn `clip` (logical units): the symbol
// window lying over view 0 is drawn again where the paint covered it.
void PaintViewExtras(const DocumentRecord* record, int view, const RECT& clip);

// The value name of a diagram's automatic copy.
std::string AutoSaveValueName(const char* fileName, HWND view0);
// Deletes a diagram's automatic copy, its "!" twin and the setting that names it.
void CleanUpAutoSave(const char* fileName, HWND view0);
// The drive's free space must exceed the diagram's data by two sectors; message 515 else.
// True when saved.
bool SaveDiagramChecked(DocumentRecord* record, const char* fileName);
// 0 saved, 1 no document, 11 not saved (also when unchanged).
int DesignerSaveIfModified(HWND window);
int DesignerSaveTo(HWND window, const char* fileName);
int DesignerAutoSave(HWND window);
// Commands 1103 and 1104 for the window's diagram: 1 saved, 0 not.
LRESULT DesignerSaveDiagram(HWND window);
LRESULT DesignerSaveDiagramAs(HWND window);
// The record leaves the list and is closed: 0, or 1 without a record.
int DesignerCloseIfUnused(DocumentRecord* record);
int DesignerCloseDocument(DocumentRecord* record);
// Closes every diagram window; true when none is left.
bool CloseAllDiagramWindows();

}  // namespace tolq::designer
