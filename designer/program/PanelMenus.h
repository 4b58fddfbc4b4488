// The entries of the main panel's two context menus: what a class row and a data-type row
// offer, by the selected record and the mode.
#pragma once
#include <string>
#include <vector>

#include "DllDesc.h"

namespace tolq::designer {

struct PanelMenuEntry {
  std::string text;
  unsigned command;
};

// "Klasse ableiten ..." for any class; a user class adds edit, copy (internal mode) and delete.
std::vector<PanelMenuEntry> ClassMenuEntries(const CElemDesc* selected, bool internalUse);
// "Neuen Datentyp ..." when a row is selected; a user type adds edit and delete.
std::vector<PanelMenuEntry> TypeMenuEntries(const CTypDesc* selected, bool rowSelected);

}  // namespace tolq::designer
