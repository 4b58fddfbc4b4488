// The registration library of the installation: at start, outside the run mode, both programs
// let it register the component libraries that were installed since the last start.
#pragma once

inline constexpr const char* kRegistrationLibrary = "TolqReg.dll";

// Calls RegisterNewCOMDlls of the registration library (a file name, loaded from the
// program's own folder only) when the library and the export exist; returns whether it was
// called.
bool RegisterNewComponentLibraries(const char* libraryName);
