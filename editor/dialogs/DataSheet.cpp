/*
 * Shows the modal property sheet of a component or of the diagram, and stores the vendor texts
 * edited for the diagram. ShowDataSheet fills the global g_sheet before the sheet opens, and the
 * page procedures load their controls from it in WM_INITDIALOG. On PSN_APPLY the vendor page
 * writes its fields back there, and after PropertySheetA returns StoreVendorDefaults passes them
 * to the engine and, if asked, to the settings. Because everything travels through one global, a
 * second sheet must not open while the first is up.
 */
#include "dialogs/DataSheet.h"

#include <commctrl.h>
#include <objbase.h>
#include <prsht.h>

#include <cstdio>
#include <vector>

#include "dialogs/EditDialogs.h"
#include "dialogs/EditSettings.h"
#include "EditorRes.h"
#include "framework/EngineServices.h"
#include "framework/Module.h"
#include "engine/include/VendorSettings.h"

namespace tolq::editor {
namespace {

// The edit fields of the vendor page and the component page's date fields.
struct VendorControl {
  int control;
  VendorField field;
};
// Each row ties a control to its index in VendorTexts::texts, and the same table serves loading
// and reading back. A new edit field of the vendor page therefore needs only a row here, provided
// the dialog has the control.
constexpr VendorControl kVendorControls[] = {
    {IDC_ED_VENDOR_NAME, VENDOR_COMPANY},    {IDC_ED_VENDOR_CITY, VENDOR_CITY},
    {IDC_ED_VENDOR_ZIP, VENDOR_POSTCODE},    {IDC_ED_VENDOR_STREET, VENDOR_STREET},
    {IDC_ED_VENDOR_COUNTRY, VENDOR_COUNTRY}, {IDC_ED_VENDOR_PHONE, VENDOR_PHONE},
    {IDC_ED_VENDOR_FAX, VENDOR_FAX},         {IDC_ED_VENDOR_EMAIL, VENDOR_EMAIL},
    {IDC_ED_VENDOR_INTERNET, VENDOR_INTERNET}, {IDC_ED_VENDOR_REMARKS, VENDOR_REMARKS}};
constexpr VendorControl kDateControls[] = {{IDC_ED_DATA_CREATED_DATE, VENDOR_CREATIONDATE},
                                           {IDC_ED_DATA_CREATED_TIME, VENDOR_CREATIONTIME},
                                           {IDC_ED_DATA_CHANGED_DATE, VENDOR_CHANGEDATE},
                                           {IDC_ED_DATA_CHANGED_TIME, VENDOR_CHANGETIME}};

// Relies on the four date and time fields standing next to each other in the VendorField
// enumeration, with creation date first and change time last.
bool IsDateField(int field) { return field >= VENDOR_CREATIONDATE && field <= VENDOR_CHANGETIME; }

// What the open sheet shows (one sheet at a time).
struct SheetState {
  VendorTexts vendor;
  DataSheetFlags flags;
  int elementId = 0;
  std::string kind, library, number, disk, memory;
  bool asDefault = false;
  bool applied = false;   // the vendor page took its fields back (OK)
};
SheetState g_sheet;

std::string Text(UINT id) { return tolq::LoadText(id); }

// The resource text is the printf format and has to take exactly one int; the result is cut to 31
// characters.
std::string Bytes(int count) {
  char text[32] = {};
  std::snprintf(text, sizeof text, Text(IDS_ED_BYTES).c_str(), count);
  return text;
}

void Check(HWND page, int id, bool on) { CheckDlgButton(page, id, on ? BST_CHECKED : BST_UNCHECKED); }

INT_PTR CALLBACK ComponentDataPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      for (const VendorControl& c : kDateControls)
        SetDlgItemTextA(page, c.control, g_sheet.vendor.texts[c.field].c_str());
      SetDlgItemTextA(page, IDC_ED_DATA_DISK, g_sheet.disk.c_str());
      SetDlgItemTextA(page, IDC_ED_DATA_MEMORY, g_sheet.memory.c_str());
      SetDlgItemTextA(page, IDC_ED_DATA_KIND, g_sheet.kind.c_str());
      SetDlgItemTextA(page, IDC_ED_DATA_DLL, g_sheet.library.c_str());
      SetDlgItemTextA(page, IDC_ED_DATA_NUMBER, g_sheet.number.c_str());
      Check(page, IDC_ED_DATA_NO_OPENING, g_sheet.flags.noOpening);
      Check(page, IDC_ED_DATA_ONE_PER_LEVEL, g_sheet.flags.onePerLevel);
      Check(page, IDC_ED_DATA_ONE_IN_HIERARCHY, g_sheet.flags.oneInHierarchy);
      Check(page, IDC_ED_DATA_ONE_FROM_LIBRARY, g_sheet.flags.oneFromLibrary);
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (header && (header->code == PSN_APPLY || header->code == PSN_KILLACTIVE)) {
        // A dialog procedure cannot return a notification's answer directly: it goes into
        // DWLP_MSGRESULT, and TRUE tells the system to use it.
        SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    }
    case WM_CTLCOLORSTATIC: {
      // The read-only fields keep the colours of edit fields.
      const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
      // The range test needs the ids from IDC_ED_DATA_DLL to IDC_ED_DATA_NUMBER to stay
      // consecutive and to hold just the read-only fields.
      if (id >= IDC_ED_DATA_DLL && id <= IDC_ED_DATA_NUMBER)
        return static_cast<INT_PTR>(DefWindowProcA(page, WM_CTLCOLOREDIT, wParam, lParam));
      return FALSE;
    }
    default:
      return FALSE;
  }
}

INT_PTR CALLBACK VendorDataPageProc(HWND page, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      for (const VendorControl& c : kVendorControls) {
        // One character is kept for the terminator, so whatever fits in the control also fits in
        // the buffer that PSN_APPLY reads into.
        SendDlgItemMessageA(page, c.control, EM_LIMITTEXT, kVendorTextSize - 1, 0);
        SetDlgItemTextA(page, c.control, g_sheet.vendor.texts[c.field].c_str());
      }
      Check(page, IDC_ED_VENDOR_DEFAULT, false);
      if (g_sheet.elementId != 0) {
        // A component's vendor data is only shown.
        ShowWindow(GetDlgItem(page, IDC_ED_VENDOR_DEFAULT), SW_HIDE);
        EnableWindow(page, FALSE);
      }
      return TRUE;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      if (!header)
        return FALSE;
      if (header->code == PSN_APPLY) {
        // The texts must be fetched now, because the controls no longer exist once PropertySheetA
        // has returned. A page is created only when first shown, so if the user never opens this
        // one, applied stays false and g_sheet.vendor keeps the texts from Fill.
        for (const VendorControl& c : kVendorControls) {
          char text[kVendorTextSize] = {};
          GetDlgItemTextA(page, c.control, text, sizeof text);
          g_sheet.vendor.texts[c.field] = text;
        }
        g_sheet.asDefault = IsDlgButtonChecked(page, IDC_ED_VENDOR_DEFAULT) == BST_CHECKED;
        g_sheet.applied = true;
        SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      if (header->code == PSN_KILLACTIVE) {
        SetWindowLongPtrA(page, DWLP_MSGRESULT, PSNRET_NOERROR);
        return TRUE;
      }
      return FALSE;
    }
    default:
      return FALSE;
  }
}

int CALLBACK DataSheetCallback(HWND sheet, UINT message, LPARAM) {
  if (message == PSCB_INITIALIZED)
    PositionNearCursor(sheet);
  return 0;
}

}  // namespace

DataSheetFlags DataSheetFlagsOf(int typeFlags) {
  DataSheetFlags flags;
  // Any set bit counts, also one without a check box of its own: TYPEFLAG_ONEPERLEVELLIB alone
  // turns on both noOpening and oneFromLibrary.
  flags.noOpening = typeFlags != 0;
  flags.onePerLevel = (typeFlags & TYPEFLAG_ONEPERLEVEL) != 0;
  flags.oneFromLibrary = (typeFlags & TYPEFLAG_ONEPERLEVELLIB) != 0;
  flags.oneInHierarchy = (typeFlags & TYPEFLAG_ONEINHIERARCHY) != 0;
  return flags;
}

std::string LibraryFileOf(const GUID& clsid) {
  wchar_t wide[64] = {};
  if (!StringFromGUID2(clsid, wide, 64))
    return Text(IDS_ED_NONE);
  char guid[64] = {};
  WideCharToMultiByte(CP_ACP, 0, wide, -1, guid, sizeof guid, nullptr, nullptr);
  const std::string keyName = std::string("CLSID\\") + guid;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return Text(IDS_ED_NONE);
  // Preset for the case that the key exists but the value is missing, empty or unreadable; only a
  // successful read replaces it.
  std::string file = Text(IDS_ED_NOT_FOUND);
  LONG size = 0;
  // The first call passes no buffer and just asks for the size in bytes, the second fetches the
  // text.
  if (RegQueryValueA(key, "InprocServer32", nullptr, &size) == ERROR_SUCCESS && size > 0) {
    // The extra byte guarantees a terminator even if the registry text was stored without one.
    std::vector<char> value(static_cast<size_t>(size) + 1, '\0');
    LONG got = size;
    if (RegQueryValueA(key, "InprocServer32", value.data(), &got) == ERROR_SUCCESS && value[0] != '\0') {
      value.back() = '\0';
      file = value.data();
      if (file.size() > kVendorTextSize - 1)
        file.resize(kVendorTextSize - 1);
    }
  }
  RegCloseKey(key);
  return file;
}

void VendorTexts::Fill(const VendorRecord* record) {
  // A null record or a null text gives an empty string, so nothing from an earlier fill survives.
  // Dates are cut to 29 characters, the other fields to 255.
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i) {
    const char* text = record ? record->texts[i] : nullptr;
    std::string& target = texts[i];
    target = text ? text : "";
    const size_t limit = (IsDateField(i) ? kVendorDateSize : kVendorTextSize) - 1;
    if (target.size() > limit)
      target.resize(limit);
  }
}

void StoreVendorDefaults(EngineInstance* instance, const VendorTexts& vendor, bool asDefault) {
  // Without the system service nothing is stored at all, not even in the engine instance.
  SystemService* system = tolq::GetSystemService();
  if (!system)
    return;
  // These pointers borrow from the strings in vendor and hold only while it is alive and
  // unchanged.
  const char* texts[VENDOR_FIELD_COUNT] = {};
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
    texts[i] = vendor.texts[i].c_str();
  if (instance)
    instance->SetVendorData(texts);
  if (!asDefault)
    return;
  for (const VendorSettingName& setting : kVendorSettingNames) {
    char buffer[kVendorTextSize] = {};
    // lstrcpynA cuts the text and always terminates it. The whole zero-filled buffer is written,
    // so the bytes behind the text are zeros.
    lstrcpynA(buffer, vendor.texts[setting.field].c_str(), sizeof buffer);
    system->WriteSetting(kVendorSettingsSection, setting.name, kSettingText, buffer, sizeof buffer);
  }
}

int ShowDataSheet(EngineInstance* instance, const ComponentNode* node) {
  if (!node || !instance)
    return 0;
  const int typeFlags = node->descriptor ? node->descriptor->flags : 0;
  // The reset matters for applied and asDefault: left over from an earlier sheet, they could make
  // a cancelled one store its texts.
  g_sheet = SheetState{};
  g_sheet.vendor.Fill(node->descriptor ? node->descriptor->vendor : nullptr);
  g_sheet.elementId = node->elementId;
  // A component has a memory size but no data size of its own to show; the diagram, element id 0,
  // has both.
  if (node->elementId != 0) {
    g_sheet.memory = Bytes(instance->GetElementMemorySize(node->elementId));
    g_sheet.disk = Text(IDS_ED_NOT_AVAILABLE);
  } else {
    g_sheet.disk = Bytes(instance->GetDataSize());
    g_sheet.memory = Bytes(instance->GetMemorySize());
  }
  // These are the values of a composed component. They also remain when the single-element flag is
  // set but no element is found below.
  g_sheet.kind = Text(IDS_ED_COMPOSED);
  g_sheet.library = Text(IDS_ED_NONE);
  g_sheet.number = Text(IDS_ED_NUMBER_NONE);
  g_sheet.flags = DataSheetFlagsOf(typeFlags);
  if (typeFlags & TYPEFLAG_SINGLEELEMENT) {
    const ComponentRecord* diagram = instance->GetComponent(node->identity);
    // The chain's first node is passed over, and the one after it is taken as the single element.
    const ComponentNode* element = diagram && diagram->firstNode ? diagram->firstNode->next : nullptr;
    if (element) {
      GUID clsid{};
      instance->GetComponentClsid(reinterpret_cast<DWORD*>(&clsid), element->identity, 1);
      g_sheet.library = LibraryFileOf(clsid);
      g_sheet.number = std::to_string(instance->GetComponentNumber(element->identity));
      g_sheet.kind = Text(IDS_ED_ELEMENTARY);
    }
  }
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_WIN95_CLASSES};
  InitCommonControlsEx(&controls);
  // The sheet and page structures keep only pointers to these strings, so they must live until
  // PropertySheetA returns.
  const std::string caption = Text(IDS_ED_SHEET_CAPTION);
  const std::string componentTitle = Text(IDS_ED_COMPONENT_PAGE), vendorTitle = Text(IDS_ED_VENDOR_PAGE);
  PROPSHEETPAGEA pages[2] = {};
  for (PROPSHEETPAGEA& page : pages) {
    page.dwSize = sizeof page;
    page.dwFlags = PSP_USETITLE;
    page.hInstance = tolq::ModuleInstance();
  }
  pages[0].pszTemplate = MAKEINTRESOURCEA(IDD_ED_COMPONENT_PAGE);
  pages[0].pfnDlgProc = &ComponentDataPageProc;
  pages[0].pszTitle = componentTitle.c_str();
  pages[1].pszTemplate = MAKEINTRESOURCEA(IDD_ED_VENDOR_PAGE);
  pages[1].pfnDlgProc = &VendorDataPageProc;
  pages[1].pszTitle = vendorTitle.c_str();
  PROPSHEETHEADERA header{};
  header.dwSize = sizeof header;
  // PSH_PROPSHEETPAGE makes ppsp an array of page structures instead of handles. PSH_NOAPPLYNOW
  // removes the Apply button, so PSN_APPLY arrives with OK.
  header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_USECALLBACK;
  header.hwndParent = GetActiveWindow();
  header.hInstance = tolq::ModuleInstance();
  header.pszCaption = caption.c_str();
  header.nPages = 2;
  header.nStartPage = 0;
  header.ppsp = pages;
  header.pfnCallback = &DataSheetCallback;
  g_sheet.asDefault = false;
  // Blocks until the sheet is closed.
  const INT_PTR result = PropertySheetA(&header);
  // Some systems answer 0 to OK as well: the vendor page's apply tells it.
  if ((result > 0 || g_sheet.applied) && node->elementId == 0)
    StoreVendorDefaults(instance, g_sheet.vendor, g_sheet.asDefault);
  // Tells only that the sheet was run: Cancel gives 1 as well.
  return 1;
}

}  // namespace tolq::editor
