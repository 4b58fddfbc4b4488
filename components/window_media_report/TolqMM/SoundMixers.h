// The sound mixers: CSoundMix (type 3) plays a first sound in the left and a second in the
// right channel, laid against each other by a mix mode; CMultiSoundMix (type 4) plays a
// list of sounds one after the other with a pause between them in one channel, over a
// background that repeats in the other. Both build the stereo sound in memory (WaveMix.h)
// and play it from there; both inherit CSound's pins, flags, failure pulse and page.
//
// Pins beyond CSound's:
//   CSoundMix       input 6 String the second sound's file, input 7 Integer swap channels
//   CMultiSoundMix  input 3 String: the list becomes this one path; input 6 String: the
//                   background; input 8 one-dimensional array of String: the list;
//                   input 9 Integer: the pause in milliseconds
//
// State: CMultiSoundMix first writes a 20-byte record {version, pause}; CSoundMix a 36-byte
// record (SoundMixRecord), the second bytes when embedded, the second name when set; then
// everything CSound writes. The list and the background are not saved.
#pragma once
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Sound.h"
#include "WaveMix.h"

namespace tolq::mm {

struct SoundMixRecord {
  char version[kVersionTextSize];
  uint32_t bytesPresent;  // non-zero (only when embedded): the second bytes follow
  int32_t byteCount;
  uint32_t namePresent;   // non-zero: the second name follows
  int32_t mode;
  int32_t swap;
};
static_assert(sizeof(SoundMixRecord) == 36);
static_assert(offsetof(SoundMixRecord, bytesPresent) == 16 && offsetof(SoundMixRecord, mode) == 28 &&
              offsetof(SoundMixRecord, swap) == 32);

struct SoundListRecord {
  char version[kVersionTextSize];
  int32_t pauseMs;
};
static_assert(sizeof(SoundListRecord) == 20 && offsetof(SoundListRecord, pauseMs) == 16);

// The second sound and how it is mixed.
struct MixSettings {
  std::vector<BYTE> bytes;
  bool hasName = false;
  std::string name;
  int32_t mode = kMixCut;
  int32_t swap = 0;
};

class CSoundMix : public CSound {
 public:
  CSoundMix();
  ~CSoundMix() override;

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  void Play() override;
  virtual void SetSecondFileName(const std::string& name);
  virtual void SetSwapChannels(int32_t value) { mix_.swap = value; }

  const MixSettings& Mix() const { return mix_; }
  MixSettings& MutableMix() { return mix_; }
  // The block of the last mix (null when none).
  HGLOBAL MixedBlock() const { return mixed_.get(); }

  void CopyProperties() override;
  void FreeCopiedProperties() override;
  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;
  void OnInitDialog(HWND page) override;
  int ProcessWindowMessage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam) override;
  int OnApplyDialog(HWND page) override;
  void RestoreProperties() override;

 protected:
  // The new mixed sound, or nothing.
  virtual UniqueGlobal MakeMix();
  void ReadMixRecords();

 private:
  void In_SecondName(void* data);
  void In_Swap(void* data);
  void ReleaseMix();

  MixSettings mix_;
  MixSettings backup_;
  UniqueGlobal mixed_;
  void* locked_ = nullptr;
};

class CMultiSoundMix : public CSoundMix {
 public:
  CMultiSoundMix();

  HRESULT UnpackData() override;
  HRESULT PackData() override;

  void SetFileName(const std::string& name) override;
  void SetSecondFileName(const std::string& name) override { background_ = name; }
  // Only a one-dimensional array with a non-zero size replaces the list.
  virtual void SetFileList(int32_t dimensions, const int32_t* sizes, const void* elements);
  virtual void SetPause(int32_t value) { pauseMs_ = value; }

  const std::vector<std::string>& List() const { return list_; }
  const std::string& Background() const { return background_; }
  int32_t Pause() const { return pauseMs_; }

  void InsertPropertySheets(PROPSHEETPAGE** sheets, int* cPages) override;

 protected:
  UniqueGlobal MakeMix() override;

 private:
  void In_List(void* data);
  void In_Pause(void* data);

  std::vector<std::string> list_{std::string()};
  std::string background_;
  int32_t pauseMs_ = 0;
};

}  // namespace tolq::mm
