#include "designer/program/DesignerMessages.h"

#include "base/MessageBox.h"
#include "framework/Module.h"
#include "designer/DesignerRes.h"
#include "ide/core/MessageBoxes.h"

namespace tolq::designer {
namespace {
// A message text is taken up to this many characters.
constexpr std::size_t kMessageTextChars = 2000;
}  // namespace

int ShowMessageText(const std::string& text, UINT type) {
  return tolq::ShowMessageBox(ActiveBoxOwner(), text.c_str(), tolq::LoadText(IDS_DSG_MESSAGE_CAPTION).c_str(), type);
}

int ShowMessageById(UINT id, UINT type) { return ShowMessageText(tolq::LoadText(id).substr(0, kMessageTextChars), type); }

}  // namespace tolq::designer
