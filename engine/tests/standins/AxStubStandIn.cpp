// A stand-in for the control stub of the ActiveX builder: a real DLL that carries the
// builder's marker once and a blank 32 x 32 16-colour icon as a DIB (header, colour table,
// 512 bytes of 0xFF pixels, mask), so that the builder's patching, the type library's
// embedding as a resource and the reading back all work on a real PE file.
#include <windows.h>

struct BlankIcon {
  BITMAPINFOHEADER header;
  RGBQUAD colours[16];
  BYTE pixels[512];
  BYTE mask[128];
};

extern "C" {

__declspec(dllexport) __attribute__((used)) char tolqStubMarker[] = "ZZZSORVAZZZSORVA00000000";

__declspec(dllexport) __attribute__((used)) BlankIcon tolqStubIcon = {
    {sizeof(BITMAPINFOHEADER), 32, 64, 1, 4, BI_RGB, 512 + 128, 0, 0, 16, 0},
    {{0, 0, 0, 0}, {0, 0, 128, 0}, {0, 128, 0, 0}, {0, 128, 128, 0}, {128, 0, 0, 0}, {128, 0, 128, 0},
     {128, 128, 0, 0}, {192, 192, 192, 0}, {128, 128, 128, 0}, {0, 0, 255, 0}, {0, 255, 0, 0}, {0, 255, 255, 0},
     {255, 0, 0, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}, {255, 255, 255, 0}},
    {
#define TOLQ_FF16 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
#define TOLQ_FF128 TOLQ_FF16 TOLQ_FF16 TOLQ_FF16 TOLQ_FF16 TOLQ_FF16 TOLQ_FF16 TOLQ_FF16 TOLQ_FF16
        TOLQ_FF128 TOLQ_FF128 TOLQ_FF128 TOLQ_FF128
#undef TOLQ_FF128
#undef TOLQ_FF16
    },
    {},
};

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"
