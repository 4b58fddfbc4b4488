// The designer's message boxes: caption "Modan Designer" (string 533), owned by the shell's
// box owner.
#pragma once
#include <windows.h>

#include <string>

namespace tolq::designer {

// The string as the text; the box's result.
int ShowMessageById(UINT id, UINT type);
int ShowMessageText(const std::string& text, UINT type);

}  // namespace tolq::designer
