// The tool bars both programs put into the rebar at the top of their frame: icon tool bars
// cut from a strip of 16 x 16 pictures, the switch bar with one text button, and the rebar's
// bands.
#pragma once
#include <windows.h>

#include <vector>

#include "base/Handles.h"

inline constexpr int kButtonImageSize = 16;
// The first common-controls version with rebars.
inline constexpr DWORD kRebarControlsVersion = MAKELONG(71, 4);
// A gap between two buttons.
inline constexpr int kToolSeparator = -1;

struct ToolButton {
  int command;  // kToolSeparator for a gap
  int stripImage;
  bool enabled = true;
};

// A program's strip bitmaps: the pictures with their mask, and the disabled pictures (light
// grey becomes the 3-D light colour, black the grey-text colour) with theirs.
struct ToolStrip {
  UINT picture;
  UINT mask;
  UINT disabledPicture;
  UINT disabledMask;
  int imageCount;
};

// A strip's four bitmaps loaded once for all the bars made from it (a null bitmap where one
// could not be loaded).
class LoadedStrip {
 public:
  LoadedStrip(HINSTANCE instance, const ToolStrip& strip);

  HBITMAP Pictures() const { return pictures_.get(); }
  HBITMAP Mask() const { return mask_.get(); }
  HBITMAP DisabledPictures() const { return disabledPictures_.get(); }
  HBITMAP DisabledMask() const { return disabledMask_.get(); }
  int ImageCount() const { return imageCount_; }

 private:
  tolq::UniqueBitmap pictures_;
  tolq::UniqueBitmap mask_;
  tolq::UniqueBitmap disabledPictures_;
  tolq::UniqueBitmap disabledMask_;
  int imageCount_;
};

// The version of comctl32 as MAKELONG(minor, major); 4.0 when it does not tell.
DWORD CommonControlsVersion();
// An empty rebar along the frame's top edge; null when it cannot be made.
HWND CreateRebarWindow(HWND frame, HINSTANCE instance, UINT id);
// A tool bar titled "TB" with the buttons, each showing its strip picture; the bar keeps only
// the pictures it uses. Its tips come from `tooltip` when given.
HWND CreateImageToolbar(HWND parent, HINSTANCE instance, UINT id, const ToolStrip& strip,
                        const std::vector<ToolButton>& buttons, HWND tooltip);
// The same from a strip loaded once for several bars.
HWND CreateImageToolbar(HWND parent, HINSTANCE instance, UINT id, const LoadedStrip& strip,
                        const std::vector<ToolButton>& buttons, HWND tooltip);
// The switch to the other program: one text button (string `textId`) without a picture.
HWND CreateSwitchToolbar(HWND parent, HINSTANCE instance, UINT id, UINT textId, UINT command, HWND tooltip);
// Adds the tool bar as the rebar's last band, sized to the tool bar.
void AddToolbarBand(HWND rebar, HWND toolbar, UINT bandId);
// Gives the rebar the frame's client width; its height stays.
void FitRebarToFrame(HWND rebar, HWND frame);
// The message for the command's button to the band whose tool bar has it; 0 when none has it.
LRESULT SendToBandButton(HWND rebar, UINT message, UINT command, LPARAM value);
// Frees the image lists of the tool bars once the frame is gone.
void ReleaseToolbarImages();
