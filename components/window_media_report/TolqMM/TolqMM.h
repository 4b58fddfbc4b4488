// TolqMM: the multimedia library. Sounds played from a wave file or from a copy kept in the
// diagram (Sound.h), two sound mixers that build a stereo sound in memory (SoundMixers.h,
// the mixing itself in WaveMix.h) and a video clip in the user-interface view (Movie.h).
#pragma once
#include <windows.h>

// {532ED491-2E21-4E5A-A442-2BDFC070AB9C}
inline constexpr CLSID CLSID_TolqMM = {0x532ED491, 0x2E21, 0x4E5A, {0xA4, 0x42, 0x2B, 0xDF, 0xC0, 0x70, 0xAB, 0x9C}};

namespace tolq::mm {

// Type numbers; there is no type 5.
enum MMType : int {
  kTypeSound = 1,
  kTypeMovie = 2,
  kTypeSoundMix = 3,
  kTypeMultiSoundMix = 4,
  kTypeSound2 = 6,
};
inline constexpr int kMMClassCount = 5;

}  // namespace tolq::mm
