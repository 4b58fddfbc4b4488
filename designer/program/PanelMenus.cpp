/*
 * Builds the two context menus as plain lists of text and command id in display order; an empty
 * list means that there is nothing to offer.
 */
#include "designer/program/PanelMenus.h"

#include "framework/Module.h"
#include "designer/DesignerRes.h"

namespace tolq::designer {
namespace {

constexpr const char* kEllipsis = "...";

}  // namespace

std::vector<PanelMenuEntry> ClassMenuEntries(const CElemDesc* selected, bool internalUse) {
  std::vector<PanelMenuEntry> entries;
  if (!selected)
    return entries;
  entries.push_back({tolq::LoadText(IDS_DSG_MENU_DERIVE), IDC_DSG_CLASS_DERIVE});
  if (selected->id < kFirstUserClassId)
    return entries;
  // The name and the loaded text are joined without a separator, so a blank between them has to
  // come from the string resource.
  entries.push_back({selected->className + tolq::LoadText(IDS_DSG_MENU_EDIT) + kEllipsis, IDC_DSG_CLASS_EDIT});
  if (internalUse)
    entries.push_back({selected->className + tolq::LoadText(IDS_DSG_MENU_COPY), IDC_DSG_CLASS_COPY});
  entries.push_back({selected->className + tolq::LoadText(IDS_DSG_MENU_DELETE), IDC_DSG_CLASS_DELETE});
  return entries;
}

std::vector<PanelMenuEntry> TypeMenuEntries(const CTypDesc* selected, bool rowSelected) {
  std::vector<PanelMenuEntry> entries;
  if (!rowSelected)
    return entries;
  entries.push_back({tolq::LoadText(IDS_DSG_MENU_NEW_TYPE), IDC_DSG_TYPE_NEW});
  // A row can be selected without a type record; it then offers the same single entry as a
  // standard format, whose ids go up to and include kLastStandardFormatId.
  if (!selected || selected->id <= kLastStandardFormatId)
    return entries;
  entries.push_back({selected->typeName + tolq::LoadText(IDS_DSG_MENU_EDIT) + kEllipsis, IDC_DSG_TYPE_EDIT});
  entries.push_back({selected->typeName + tolq::LoadText(IDS_DSG_MENU_DELETE) + kEllipsis, IDC_DSG_TYPE_DELETE});
  return entries;
}

}  // namespace tolq::designer
