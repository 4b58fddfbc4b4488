// The calendar component CCalender (type 37): a Windows month calendar in the user-interface
// view. Input 7 sends today's date (output 3), input 8 the selected range (output 4), input 9
// sets the selection {first, last}; a selection by the user sends output 4. Dates are texts
// "%02d.%02d.%4d"; a year below 100 given on input 9 is read as 19xx.
//
// The code of the last selection notice is one for all calendars of the library: a change
// notice of one calendar keeps the next select notice of another from being evaluated.
// Switching "Multiselect" recreates the control; its colours, "MaxSelCount" and
// "FirstDayOfWeek" are applied again to the new one.
//
// Stored records before the component block: "Version 01.0001" and the colour-table image;
// a block of another version takes its colours from the properties.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <string>

#include "UIComponent.h"

namespace tolq::ui {

enum CalendarProperty : int {
  kPropCalendarBack = 4,
  kPropTitleBack = 5,
  kPropTitleText = 6,
  kPropTrailingText = 7,
  kPropMultiselect = 330,
  kPropMaxSelCount = 333,
  kPropNoToday = 612,
  kPropNoTodayCircle = 613,
  kPropWeekNumbers = 614,
  kPropFirstDayOfWeek = 615,
  kPropSendImmediate = 616,
};

// "%02d.%02d.%4d" of the date.
std::string FormatCalendarDate(const SYSTEMTIME& date);
// Day, month and year from a text split at '.' (16-bit fields, a year below 100 + 1900).
SYSTEMTIME ParseCalendarDate(const char* text, int length);

// Data of input 9 and output 4.
struct DateRangeDatum {
  std::int32_t firstLength;
  const char* first;
  std::int32_t lastLength;
  const char* last;
};
static_assert(sizeof(DateRangeDatum) == 16);

class CCalender : public CUIComponent {
 public:
  CCalender();

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;
  void ApplyProperty(int id, const VARIANT& value) override;
  HBRUSH GetBackgroundBrush(HDC dc) override;

  virtual void SendToday();
  virtual void SendSelection();
  virtual void SetSelection(int firstLength, const char* first, int lastLength, const char* last);

  void IN_SendToday(void* data);
  void IN_SendSelection(void* data);
  void IN_SetSelection(void* data);

  static constexpr int kInputToday = 7, kInputSendSelection = 8, kInputSetSelection = 9;
  static constexpr int kOutputToday = 3, kOutputSelection = 4;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int OnPropertyPageMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  void SendRange(const SYSTEMTIME& first, const SYSTEMTIME& last);
  void Recreate(bool multiselect);
  void EvaluateSelection();
};

}  // namespace tolq::ui
