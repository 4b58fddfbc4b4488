/*
 * Gives elements without a control window their context menu, builds the page array of a property
 * sheet and copies texts into fixed fields. Both copy functions leave a terminated field whenever
 * they write to it.
 */
#include "DialogSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/Module.h"
#include "engine/include/TolqMessages.h"
#include "UIComponent.h"
#include "UiRes.h"

namespace tolq::ui {

void ElementMenu::OnInit(CElemObjectUI* element, const GUIMESSAGE* msg) {
  if (element->IsOwnSegment(*msg))
    element->OfferMenu(msg->intParam, IDM_COMPONENT_MENU);
}

bool ElementMenu::IsPropertiesCommand(const GUIMESSAGE* msg) {
  return msg->Message == GUIMSG_MENUSELECT && msg->vpParam &&
         *static_cast<const int*>(msg->vpParam) == kPropertiesCommand;
}

void AppendSheetPage(PROPSHEETPAGE** pages, int* count, int dialog, const char* title, LPARAM provider) {
  // The array must be null or come from malloc or realloc. If it cannot grow, the old pages and
  // the count stay valid and the new page is left out.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return;
  *pages = grown;
  PROPSHEETPAGE& page = grown[*count];
  page = PROPSHEETPAGE{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(dialog);
  page.pszTitle = title;
  page.lParam = provider;
  ++*count;
}

bool CopyToField(char* field, std::size_t size, int length, const char* text) {
  const int usable = UsableLength(text, length);
  if (usable < 0 || size == 0)
    return false;
  // Example: six characters into a field of 4 take min(6, 3) = 3 and then the terminator.
  const std::size_t taken = std::min(static_cast<std::size_t>(usable), size - 1);
  std::memcpy(field, text, taken);
  field[taken] = 0;
  return true;
}

void ControlTextToField(HWND dialog, int control, char* field, std::size_t size) {
  if (size == 0)
    return;
  // A control that does not exist thus gives an empty text.
  field[0] = 0;
  GetDlgItemTextA(dialog, control, field, static_cast<int>(size));
  field[size - 1] = 0;
}

}  // namespace tolq::ui
