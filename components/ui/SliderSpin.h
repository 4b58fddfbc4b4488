// A slider (track bar "SORVASlider") and a spin button (up-down "SORVASpinbutton"). Both
// keep everything in properties and store only the version-only record.
//
// The slider's thumb moves over track positions 1..N, one per step, that stand for the
// values min + step * (k - 1); a vertical slider counts its track from the bottom, so that
// the maximum stands at the top. Inputs 7 SetMinimum, 8 SetMaximum (limits that would cross
// are ignored, also through input 3), 9 SetPosition; output 3 sends the value. A step of 0
// or less counts as 1.
//
// The spin button sends a pulse on output 3 (down) or 4 (up) and the position on output 5
// at each press; positions and ranges travel as the control's 16-bit words (a position of
// -1 reads back as 65535). When the diagram runs it drives the control placed before it.
#pragma once
#include <windows.h>

#include "RangeControls.h"
#include "UIComponent.h"

namespace tolq::ui {

inline constexpr char kSliderClass[] = "SORVASlider";
inline constexpr char kSpinButtonClass[] = "SORVASpinbutton";

enum SliderPropertyId : int {
  kPropTickMarks = 46,
  kPropEnableSelection = 47,
  kPropNoThousands = 49,
  kPropAutoticks = 213,
  kPropAutoBuddy = 214,
  kPropSetBuddyInteger = 215,
  kPropArrowKeys = 232,
  kPropWrap = 300,
};

// The slider's scale: values from `minimum` to `maximum` in steps of `step`.
struct SliderScale {
  int minimum;
  int maximum;
  int step;  // 0 or less counts as 1

  int Step() const { return step > 0 ? step : 1; }
  // N, the number of track positions.
  int TrackCount() const;
  // The value of track position k (1-based, from the left or bottom end).
  int ValueOf(int track) const;
  // The nearest track position of a value (a fraction of exactly one half rounds down).
  int TrackOf(int value) const;
};

// A vertical track bar counts from the top: its position t is track position max - t + 1.
inline int FlippedTrack(int rangeMaximum, int track) { return rangeMaximum - track + 1; }

// The direction a spin-button press reports: down when the position fell (rose, with an
// inverted range) or stayed at the lower end, else up.
enum class SpinDirection { kDown, kUp };
SpinDirection SpinDirectionOf(int old, int position, int lower, int upper);

class CSlider : public CRangeComponent {
 public:
  CSlider();

  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void ApplyProperty(int id, const VARIANT& value) override;
  void SetPropertyById(int id, int length, const char* text) override;

  virtual void SetMinimum(int value);
  virtual void SetMaximum(int value);
  virtual void SetPosition(int value);
  void IN_Minimum(void* data);
  void IN_Maximum(void* data);
  void IN_Position(void* data);

  SliderScale Scale() const;
  bool IsVertical() const;

  static constexpr int kOutputValue = 3;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  // The control's position for `Pos` (flipped on a vertical slider).
  int ControlPositionOfValue() const;
  void ApplyTrackRange();
  void Recreate(DWORD style);

  bool sending_ = false;
  int lastTrack_ = 0;
};

class CSpinButton : public CRangeComponent {
 public:
  CSpinButton();

  void OnCreateWindow() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  int OnRunMode(int runMode) override;
  void ApplyProperty(int id, const VARIANT& value) override;

  static constexpr int kOutputDown = 3;
  static constexpr int kOutputUp = 4;
  static constexpr int kOutputPosition = 5;

 protected:
  void AddPropertyPages(PROPSHEETPAGE** pages, int* count) override;
  void InitPropertyPage(HWND page) override;
  int ApplyPropertyPage(HWND page) override;

 private:
  void ApplyRange();
};

}  // namespace tolq::ui
