// The versions of the library description file: a 16-byte version text at the start of every
// file, numbered 1 to 15 (0 for any other text).
#pragma once
#include <cstdint>

namespace tolq::designer {

inline constexpr int kVersionTextBytes = 16;
inline constexpr int kUnknownFileVersion = 0;
inline constexpr int kCurrentFileVersion = 15;
// Files older than this are read only in the internal mode and get a new GUID on their first save.
inline constexpr int kFirstTolqFileVersion = 14;

// Gates of the fields that later versions added.
inline constexpr int kVersionOcxRecord = 2;
inline constexpr int kVersionOcxProperties = 3;
inline constexpr int kVersionLegacyPinNames = 4;  // this and older: pin names in the I/O functions
inline constexpr int kVersionOcxClsid = 6;
inline constexpr int kVersionSpareLists = 7;
inline constexpr int kVersionPinRaster = 8;
inline constexpr int kVersionCompilerField = 9;
inline constexpr int kVersionProcessors = 10;
inline constexpr int kVersionFolders = 13;
inline constexpr int kVersionApplicationKey = 15;

// The number of the text (compared exactly, up to its zero), or 0.
int FileVersionFromString(const char* text);
// The text of a version number, or null.
const char* FileVersionString(int version);
// "V1.0001 (Tolq)": what every save writes.
const char* CurrentFileVersionString();
// "Version 3.4003": the version the code generator writes into the stamp of its sources.
const char* SourceStampVersionString();

// The version of the description file being read, or last read or written; kept by the
// document's reader and writer for the program's other parts (the save command asks whether
// the open document came from an older file).
int GetDocumentFileVersion();
void SetDocumentFileVersion(int version);

}  // namespace tolq::designer
