// The movie component CMovie (type 2): a video clip in an MCI window of Video for Windows,
// the element's control window in the user-interface view. The clip is fitted into the
// window, keeping its proportions and centred (FitClip), every time it is opened: when the
// window is made, when a name arrives, when the page is applied and when the view changes.
//
// Pins beyond the framework's (no outputs of its own):
//   input 3 String the clip's file; 4 pulse play from the start; 5 pulse pause;
//   input 6 pulse stop; 7 pulse resume; 8 Integer volume (as CSound2's)
//
// State: the 284-byte MovieRecord, then the framework's sections.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>

#include "framework/ElemObjectUIWindow.h"
#include "MMCommon.h"
#include "framework/PropertySheet.h"

namespace tolq::mm {

struct MovieRecord {
  char version[kVersionTextSize];
  char name[kPathBuffer];  // zero-terminated
  int32_t playAtOnce;      // "sofort abspielen"
  int32_t playBar;         // "Spielsteuerung anzeigen"
};
static_assert(sizeof(MovieRecord) == 284);
static_assert(offsetof(MovieRecord, name) == 16 && offsetof(MovieRecord, playAtOnce) == 276 &&
              offsetof(MovieRecord, playBar) == 280);

// MCI modes the component asks for.
enum MciMode : int { kModeNotReady = 524, kModeStopped = 525, kModePlaying = 526, kModePaused = 529 };

// Pixels the play bar takes from the window's client height.
inline constexpr int kPlayBarHeight = 26;

// The clip's destination rectangle `dest` scaled to fit a client area of the given size
// (less the play bar when it is shown), proportions kept, and centred.
RECT FitClip(const RECT& dest, int clientWidth, int clientHeight, bool playBar);

class CMovie : public CElemObjectUIWindow, public tolq::CPropertySheets {
 public:
  CMovie();
  ~CMovie() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;
  void OnGUIMessage(GUIMESSAGE* msg) override;
  void OnCreateWindow() override;

  virtual void SetFileName(const char* text, int32_t length);
  virtual void Play();
  virtual void Pause();
  virtual void Stop();
  virtual void Resume();
  virtual void SetVolume(int32_t value);

  // Opens the named clip in the window and fits it (nothing without a window or a file).
  void LoadMovie();
  // The window's MCI mode (0 without a window).
  int Mode() const;

  const MovieRecord& Record() const { return record_; }
  MovieRecord& MutableRecord() { return record_; }
  // The MCI window (null before it is made or after it was destroyed).
  HWND MovieWindow() const;

  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 private:
  void In_Name(void* data);
  void In_Play(void*) { Play(); }
  void In_Pause(void*) { Pause(); }
  void In_Stop(void*) { Stop(); }
  void In_Resume(void*) { Resume(); }
  void In_Volume(void* data);

  MovieRecord record_{};
  MovieRecord backup_{};
  RECT rect_{0, 0, 100, 100};
  // The frame a pause held the clip at, until a play, stop, resume or new clip: Wine's AVI
  // device gives a pause up after a frame (its mode turns to stopped), and a resume then
  // starts the clip again from there.
  std::optional<long> pausedAt_;
};

// The open-file dialog of the movie ("Movie wählen", *.avi).
bool ChooseMovieFile(std::string* path);

}  // namespace tolq::mm
