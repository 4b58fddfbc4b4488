// Operations whose dialogs, comment formatting, replacement and data sheet are not built
// yet. Each one answers as cancelled (false or 0) or does nothing, so that its callers
// change nothing; the files that build them replace these bodies.
#include "ElemObjectUIEdit.h"

bool CElemObjectUIEdit::ReplaceComponent(bool) { return false; }
bool CElemObjectUIEdit::ReplaceEverywhere(bool) { return false; }
void CElemObjectUIEdit::RefreshPendingInstance() {}
void CElemObjectUIEdit::DrawComments(const RECT*) {}
BOOL CElemObjectUIEdit::InvalidateComment(CommentRecord*) { return FALSE; }
int CElemObjectUIEdit::SetCommentFontSize(int) { return 0; }
bool CElemObjectUIEdit::ReadViewValue(const char*, void*, int) { return false; }
bool CElemObjectUIEdit::ReadViewValue(const char*, void*, int, HWND) { return false; }
void CElemObjectUIEdit::StoreViewValue(const char*, const void*, int) {}
int CElemObjectUIEdit::ShowComponentDataSheet(ComponentNode*) { return 0; }
bool CElemObjectUIEdit::AskSymbolBitmap(std::string*) { return false; }
bool CElemObjectUIEdit::AskReplacementFile(std::string*) { return false; }
bool CElemObjectUIEdit::AskSaveAsFile(std::string*) { return false; }
bool CElemObjectUIEdit::AskTooltipText(int, std::string*) { return false; }
int CElemObjectUIEdit::AskRaster(HWND, int) { return 0; }
void CElemObjectUIEdit::ShowDebugWindow() {}
void CElemObjectUIEdit::SetCommentAlignment(int) {}
void CElemObjectUIEdit::ToggleCommentStyle(tolq::editor::CommentStyle) {}
void CElemObjectUIEdit::ChooseCommentFontSize() {}
void CElemObjectUIEdit::ChooseCommentFont() {}
