// The builder of stand-alone programs: a copy of a stub from the program folder whose marker
// is patched with the stub's size, whose blank 32 x 32 icon shows the diagram's symbol, and
// behind which the engine appends the application data. Builders show no messages; the
// command that called them does.
#pragma once
#include <windows.h>

#include <cstddef>
#include <string>

#include "ide/core/DocumentRecord.h"

enum BuildType : int {
  kBuildDeleteTarget = 0,
  kBuildWin32Application = 1,
  kBuildModule68k = 2,
  kBuildModuleX86 = 3,
  kBuildDlm68k = 4,
  kBuildDlmX86 = 5,
};

// BuildApplication's result when the user cancelled: nothing built, nothing to report.
inline constexpr int kBuildCancelled = -1;

// The stub's marker as shipped, searched without its terminating zero.
inline constexpr char kUnpatchedStubMarker[] = "ZZZSORVAZZZSORVA00000000";
inline constexpr size_t kStubMarkerSize = sizeof kUnpatchedStubMarker - 1;
// The blank icon's pixels: 32 rows of 16 bytes (two 4-bit pixels each), bottom row first.
inline constexpr size_t kIconPixelRunSize = 512;
inline constexpr int kIconSize = 32;
// Stubs this large cannot carry their size in the marker's 8 digits.
inline constexpr long kLargestStub = 99999999;

// The first place where the whole sequence stands in the buffer, or null (also for a buffer
// or a sequence of length 0 or less).
const unsigned char* FindByteSequence(const unsigned char* buffer, long length, const unsigned char* sequence,
                                      long sequenceLength);
// A logical palette of the icon's 16 colours, for nearest-colour matching; the caller deletes it.
HPALETTE CreateIconPalette();
// Paints the document's symbol into the icon pixel run (kIconPixelRunSize bytes); false when
// the diagram has no usable symbol.
bool PaintSymbolIntoStub(unsigned char* pixelRun, const DocumentRecord* document);
// The marker's first 16 characters after patching, for applications and for controls; the
// stub's size follows in 8 digits.
inline constexpr char kApplicationMarkerPrefix[] = "YYYSORVAYYYSORVA";
inline constexpr char kControlMarkerPrefix[] = "ZZZSORVAZZZSORVA";
// Copies the stub over the target, patches its marker with the prefix and the stub's size and
// paints the icon; false on failure (the target may then be left half made).
bool PrepareStubCopy(const std::string& stubPath, const char* target, const DocumentRecord* document,
                     const char* markerPrefix);
// Lets the engine append the application data to the target, with bit 0 of the root's type
// flags set for the time of the write and the progress text shown; the engine's result (0 ok).
int WriteApplicationData(const char* target, const DocumentRecord* document, UINT progressTextId);

// Clears the read-only attribute of the file, if it has one.
void MakeWritable(const char* path);
// Deletes the target, also a read-only one; 0 (the builders' failure).
int DeleteTarget(const char* target);

// Builds the target from the stub of the build type in the program folder: 1 on success, 0 on
// failure; kBuildCancelled when the user cancelled the module properties (the target
// untouched). A Win32 program is made beside the target and replaces it only when complete,
// so a failure leaves an existing target as it was; a read-only target is refused, never
// made writable. Type 0 deletes the target.
int BuildApplication(const char* target, const DocumentRecord* document, int buildType);
// The same from the stub file given.
int BuildApplicationFromStub(const std::string& stubPath, const char* target, const DocumentRecord* document);
