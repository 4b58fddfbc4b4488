// The data sheet of a component or of the diagram itself: what the engine and the system
// know of it (kind, library file, number, sizes, dates, type flags), and its vendor data,
// which the diagram's own sheet edits and may keep as the default for new diagrams.
#pragma once
#include <windows.h>

#include <array>
#include <string>

#include "engine/include/TolqEngine.h"

namespace tolq::editor {

// The check boxes of the component page from the type flags.
struct DataSheetFlags {
  bool noOpening = false;        // any type flag at all
  bool onePerLevel = false;      // 0x10
  bool oneFromLibrary = false;   // 0x20
  bool oneInHierarchy = false;   // 0x40
};
DataSheetFlags DataSheetFlagsOf(int typeFlags);

// The library file registered for a class: the default value of
// HKEY_CLASSES_ROOT\CLSID\{class}\InprocServer32 (cut to 255 characters); "keine" when the
// class key is missing, "nicht gefunden" when the value cannot be read.
std::string LibraryFileOf(const GUID& clsid);

// The fourteen vendor texts of the sheet, cut to their field sizes.
inline constexpr int kVendorTextSize = 256, kVendorDateSize = 30;
struct VendorTexts {
  std::array<std::string, VENDOR_FIELD_COUNT> texts;
  void Fill(const VendorRecord* record);
};
// Hands the texts to the engine and, with `asDefault`, writes the nine address fields to the
// "Vendor" settings by name.
void StoreVendorDefaults(EngineInstance* instance, const VendorTexts& vendor, bool asDefault);

// The modal data sheet of `node` in `instance` (element id 0: the diagram itself, whose
// vendor texts the OK stores); 0 without a node or an instance.
int ShowDataSheet(EngineInstance* instance, const ComponentNode* node);

}  // namespace tolq::editor
