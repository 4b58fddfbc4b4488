// The calls of the wave-out side of Windows multimedia that the sound components make, in
// one place: tests put a counting device in its stead (the volume has no effect under Wine
// that a test could see).
#pragma once
#include <windows.h>

namespace tolq::mm {

class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual BOOL PlaySound(const void* sound, DWORD flags) = 0;
  virtual UINT NumDevices() = 0;
  virtual MMRESULT SetVolume(DWORD volume) = 0;  // of wave-out device handle 0
};

// The device in use: the system's unless a test replaced it.
SoundDevice& Device();
// Puts `device` in place of the system's (null: the system's again); returns the former.
SoundDevice* ReplaceDevice(SoundDevice* device);

// Every play carries SND_NODEFAULT: without it the system plays its default sound for a
// file it cannot play and reports success.
BOOL PlayWithoutDefault(const void* sound, DWORD flags);
// Stops every sound of this process.
void StopAllSounds();
// A volume of 0 to 65535 is given to device handle 0 as the whole 32-bit volume (low word
// left, high word right, which is therefore 0) when a device exists; others are ignored.
void SetWaveVolume(int value);

}  // namespace tolq::mm
