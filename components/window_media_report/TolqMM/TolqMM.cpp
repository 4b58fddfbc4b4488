// Entry points of the TolqMM component library.
#include "framework/LibraryServer.h"
#include "Movie.h"
#include "Sound.h"
#include "SoundMixers.h"
#include "TolqMM.h"

// The extern is needed because a namespace-scope const otherwise has internal linkage in C++, and
// other translation units could not link to it.
extern const CLSID CLSID_TOLQ = CLSID_TolqMM;

CElemObjectUnknown* Create_CSound() { return new tolq::mm::CSound; }
CElemObjectUnknown* Create_CMovie() { return new tolq::mm::CMovie; }
CElemObjectUnknown* Create_CSoundMix() { return new tolq::mm::CSoundMix; }
CElemObjectUnknown* Create_CMultiSoundMix() { return new tolq::mm::CMultiSoundMix; }
CElemObjectUnknown* Create_CSound2() { return new tolq::mm::CSound2; }

// An unknown number, 5 included, gives E_FAIL and leaves *element unwritten, so the result must be
// checked before the pointer is used. A new type needs its own case here.
HRESULT CreateTolqObject(int type, CElemObjectUnknown** element) {
  using namespace tolq::mm;
  switch (type) {
    case kTypeSound: *element = Create_CSound(); return S_OK;
    case kTypeMovie: *element = Create_CMovie(); return S_OK;
    case kTypeSoundMix: *element = Create_CSoundMix(); return S_OK;
    case kTypeMultiSoundMix: *element = Create_CMultiSoundMix(); return S_OK;
    case kTypeSound2: *element = Create_CSound2(); return S_OK;
    default: return E_FAIL;
  }
}

// This is a count of classes, not the highest type number: the numbers run to 6 with a gap at 5.
int GetTolqObjectCount() { return tolq::mm::kMMClassCount; }

// The library registers no window class of its own.
BOOL LibraryDllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
