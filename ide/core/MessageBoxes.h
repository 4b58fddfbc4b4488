// Message boxes of the development environment: texts from the string table, captions
// "Fehler", "Systemfehler", "Information" and "Warnung", owned by the active window; and the
// placement of dialogs over their owners.
#pragma once
#include <windows.h>

void ShowErrorById(UINT id);
// A system error: the string, an empty line and, with `withHint`, the hint to quit without
// saving. Returns the box's result.
int ShowSystemErrorById(UINT id, bool withHint);
// IDYES or IDNO.
int AskErrorQuestion(UINT id);
// The text, an empty line and the string, as a warning with Yes and No: 1 for Yes, else 0.
int ConfirmWarning(const char* text, UINT id);
int AskWarningYesNo(const char* text, UINT id);
// 1 Yes, 0 No, -1 Cancel.
int AskWarningYesNoCancel(const char* text, UINT id);
// The text string used as a format with one text argument; the box's result.
int AskQuestionFormatted(UINT captionId, UINT textId, const char* argument);
void ShowInfoById(UINT id);

// The owner of the program's boxes (message boxes, file boxes): the active window, except
// the start-up picture, which closes when it loses the focus and would take the box with it;
// the frame stands in for it.
HWND ActiveBoxOwner();
// The top-level window above the window active at the first call; kept from then on.
HWND GetMessageBoxOwner();
// Centres the window's client size over the reference (the screen when there is none or it
// is minimized) and keeps it on the screen.
void CenterWindowOn(HWND window, HWND reference);
// Puts the window at the reference's top-left corner plus (dx, dy), kept on the screen.
void PlaceWindowAt(HWND window, HWND reference, int dx, int dy);
// The top-left corner that keeps a window of the rectangle's size on a screen of the size.
POINT KeepOnScreen(const RECT& window, SIZE screen);
