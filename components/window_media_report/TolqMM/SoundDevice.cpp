/*
 * Passes the multimedia calls to a replaceable device, which is the system's own until
 * ReplaceDevice sets another.
 */
#include "SoundDevice.h"

#include <mmsystem.h>

namespace tolq::mm {
namespace {

class SystemDevice final : public SoundDevice {
 public:
  BOOL PlaySound(const void* sound, DWORD flags) override {
    return ::PlaySoundA(static_cast<const char*>(sound), nullptr, flags);
  }
  UINT NumDevices() override { return waveOutGetNumDevs(); }
  MMRESULT SetVolume(DWORD volume) override { return waveOutSetVolume(nullptr, volume); }
};

SystemDevice systemDevice;
SoundDevice* current = &systemDevice;

constexpr int kMaxVolume = 65535;

}  // namespace

SoundDevice& Device() { return *current; }

SoundDevice* ReplaceDevice(SoundDevice* device) {
  SoundDevice* former = current;
  current = device ? device : &systemDevice;
  // The system's device is reported as null, so the result can be passed back to restore the
  // former state.
  return former == &systemDevice ? nullptr : former;
}

BOOL PlayWithoutDefault(const void* sound, DWORD flags) { return Device().PlaySound(sound, flags | SND_NODEFAULT); }

void StopAllSounds() { Device().PlaySound(nullptr, SND_PURGE); }

void SetWaveVolume(int value) {
  // A larger value would spill into the right channel: 65536 is left 0, right 1.
  if (value < 0 || value > kMaxVolume)
    return;
  if (Device().NumDevices() > 0)
    Device().SetVolume(static_cast<DWORD>(value));
}

}  // namespace tolq::mm
