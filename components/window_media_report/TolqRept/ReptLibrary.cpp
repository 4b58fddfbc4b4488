/*
 * Creates report elements by type number and gives them their shared behaviour: attachment to a
 * view, context menu, property sheet, picking and repainting. OnGUIMessage is the entry point and
 * hands each message on to the base class after its own work. The logical rectangle is the shared
 * state; after it changes, SetPickAndMark has to run again for picking to match the drawing.
 */
#include "ReptLibrary.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Frame.h"
#include "LabelField.h"
#include "ListField.h"
#include "framework/Module.h"
#include "PrintPage.h"
#include "ReptRes.h"
#include "engine/include/TolqMessages.h"

namespace tolq::rept {

// S_OK alone doesn't prove there is an element: the non-throwing new can leave null, so test the
// pointer too. For an unknown type *element isn't written.
HRESULT CreateReportElement(int type, CElemObjectUnknown** element) {
  switch (type) {
    case kTypeLabel: *element = new (std::nothrow) CBezeichnungsfeld; return S_OK;
    case kTypeTextField: *element = new (std::nothrow) CTextfeld; return S_OK;
    case kTypeList: *element = new (std::nothrow) CListenfeld; return S_OK;
    case kTypePrintPage: *element = new (std::nothrow) CDruckseite; return S_OK;
    case kTypeFrame: *element = new (std::nothrow) CRahmen; return S_OK;
    case kTypeList2: *element = new (std::nothrow) CListenfeld2; return S_OK;
    default: return E_FAIL;
  }
}

LOGFONTA DefaultReportFont(int height) {
  LOGFONTA font{};
  font.lfHeight = height;
  font.lfWeight = FW_NORMAL;
  font.lfCharSet = ANSI_CHARSET;
  font.lfOutPrecision = OUT_STROKE_PRECIS;
  font.lfClipPrecision = CLIP_STROKE_PRECIS;
  font.lfQuality = DRAFT_QUALITY;
  font.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
  std::strcpy(font.lfFaceName, "Arial");
  return font;
}

// Length 10 over the text "abc" gives 3; length 2 over the same text gives 2.
int UsableLength(const StringDatum& datum) {
  if (!datum.text || datum.length < 0)
    return 0;
  // Bounded by the stated length, so a text without a terminator isn't read past it.
  const void* end = std::memchr(datum.text, 0, static_cast<std::size_t>(datum.length));
  return end ? static_cast<int>(static_cast<const char*>(end) - datum.text) : datum.length;
}

void CReportComponent::OnGUIMessage(GUIMESSAGE* msg) {
  switch (msg->Message) {
    case GUIMSG_ATTACHHOST:
      SetPickAndMark();
      SetObjectFlags(objectFlags_, 1);
      break;
    case GUIMSG_MARKSINGLEOBJ:
      if (IsOwnSegment(*msg))
        OfferMenu(msg->intParam, IDM_REPT_COMPONENT);
      break;
    case GUIMSG_MENUSELECT:
      if (msg->vpParam && *static_cast<const int*>(msg->vpParam) == ID_REPT_PROPERTIES) {
        OpenSheet(GetActiveWindow());
        // The print page passes false here, as its OnApplyDialog already reports the change and
        // repaints.
        if (changesAfterSheet_) {
          SetChanged();
          InvalidateOwnArea(SHELL_VIEW);
        }
      }
      break;
    default:
      break;
  }
  CElemObjectUI::OnGUIMessage(msg);
}

void CReportComponent::OpenSheet(HWND parent) {
  ShowPropertyPage(parent, tolq::LoadText(captionId_).c_str());
}

void CReportComponent::SetPickAndMark() {
  if (pick_ == PickShape::kWholeRect) {
    SetPickRect(SHELL_VIEW, 0, FM_FILLED, &rect_);
  } else {
    const int w = kPickBandWidth;
    // For {10, 10, 110, 60} the left band spans x 10 to 13 and the bottom band y 57 to 60; a click
    // at 50, 30 hits none. The bands overlap at the corners.
    const RECT bands[] = {
        {rect_.left, rect_.top, rect_.left + w, rect_.bottom},
        {rect_.left, rect_.top, rect_.right, rect_.top + w},
        {rect_.right - w, rect_.top, rect_.right, rect_.bottom},
        {rect_.left, rect_.bottom - w, rect_.right, rect_.bottom},
    };
    for (const RECT& band : bands)
      SetPickRect(SHELL_VIEW, 1, FM_FILLED, &band);
  }
  SetMarkRect(SHELL_VIEW, &rect_);
}

RECT CReportComponent::MappedRect(int view) const { return CElemObjectUI::MappedRect(view, rect_); }

void CReportComponent::InvalidateOwnArea(int view) {
  const RECT area = MappedRect(view);
  InvalidateView(view, &area, TRUE);
}

void CReportComponent::AppendPage(PROPSHEETPAGE** pages, int* count, int dialog, int titleId) {
  // The array must be null or come from the malloc family. If growing fails, the old array and
  // count remain valid and the page is left out.
  auto* grown = static_cast<PROPSHEETPAGE*>(std::realloc(*pages, sizeof(PROPSHEETPAGE) * (*count + 1)));
  if (!grown)
    return;
  *pages = grown;
  PROPSHEETPAGE& page = grown[*count];
  // realloc doesn't clear the added memory, so unset fields would hold garbage without this.
  page = PROPSHEETPAGE{};
  page.dwSize = sizeof page;
  page.dwFlags = PSP_USETITLE;
  page.hInstance = tolq::ModuleInstance();
  page.pszTemplate = MAKEINTRESOURCEA(dialog);
  page.pszTitle = MAKEINTRESOURCEA(titleId);
  // Raised last, once the new entry is complete.
  ++*count;
}

}  // namespace tolq::rept
