// PostScript printers in the test prefix whose jobs go into files: Wine's PostScript driver
// with a small A4 description (data/tolq_a4.ppd) as its data file, for the programs that link
// tolq_test_printers.
//
//   "Tolq A4 Datei"  on the port "FILE:": a job names its output file (DOCINFO's output);
//                    one without a name goes to a file "FILE:" in the current folder.
//   "Tolq A4 Pfad"   on the port C:\tolqprint\druckseite.ps: every job that names no output
//                    replaces that file.
//
// A program that installs, removes or switches printers in the shared prefix takes the
// printers' resource lock (see the CMake files that use it) and sets the default printer it
// needs at its start.
#pragma once
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace tolq::testing {

inline constexpr char kFilePrinterName[] = "Tolq A4 Datei";
inline constexpr char kPathPrinterName[] = "Tolq A4 Pfad";
inline constexpr char kFilePrinterDriver[] = "Tolq A4 PostScript";
inline constexpr char kPathPrinterFolder[] = "C:\\tolqprint";
inline constexpr char kPathPrinterPort[] = "C:\\tolqprint\\druckseite.ps";

// The printer description as Wine sees it.
inline std::string FilePrinterDescription() {
  std::string path = std::string("Z:") + TOLQ_TEST_PRINTER_DESCRIPTION;
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

namespace detail {

inline bool InstallPrinterDriver() {
  char folder[MAX_PATH] = {};
  DWORD needed = 0;
  if (!GetPrinterDriverDirectoryA(nullptr, nullptr, 1, reinterpret_cast<BYTE*>(folder), sizeof folder, &needed))
    return false;
  const std::string data = std::string(folder) + "\\tolq_a4.ppd";
  if (!CopyFileA(FilePrinterDescription().c_str(), data.c_str(), FALSE))
    return false;
  DRIVER_INFO_3A driver{};
  driver.cVersion = 3;
  driver.pName = const_cast<char*>(kFilePrinterDriver);
  driver.pDriverPath = const_cast<char*>("wineps.drv");
  driver.pDataFile = const_cast<char*>(data.c_str());
  driver.pConfigFile = const_cast<char*>("wineps.drv");
  driver.pDefaultDataType = const_cast<char*>("RAW");
  return AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES) ||
         GetLastError() == ERROR_PRINTER_DRIVER_ALREADY_INSTALLED;
}

inline bool AddTestPrinter(const char* name, const char* port) {
  PRINTER_INFO_2A printer{};
  printer.pPrinterName = const_cast<char*>(name);
  printer.pPortName = const_cast<char*>(port);
  printer.pDriverName = const_cast<char*>(kFilePrinterDriver);
  printer.pPrintProcessor = const_cast<char*>("WinPrint");
  printer.pDatatype = const_cast<char*>("RAW");
  printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  if (HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer))) {
    ClosePrinter(added);
    return true;
  }
  return GetLastError() == ERROR_PRINTER_ALREADY_EXISTS;
}

// Deletes one printer; true when it is gone (or was never there).
inline bool DeleteTestPrinter(const char* name) {
  PRINTER_DEFAULTSA access{nullptr, nullptr, PRINTER_ALL_ACCESS};
  HANDLE printer = nullptr;
  if (!OpenPrinterA(const_cast<char*>(name), &printer, &access))
    return GetLastError() == ERROR_INVALID_PRINTER_NAME;
  const BOOL deleted = DeletePrinter(printer);
  ClosePrinter(printer);
  return deleted != FALSE;
}

}  // namespace detail

// Installs both printers (again is harmless; the path printer's folder is made) and makes
// `defaultPrinter` the default one. False when the prefix has no way to take them.
inline bool InstallTestPrinters(const char* defaultPrinter) {
  CreateDirectoryA(kPathPrinterFolder, nullptr);
  return detail::InstallPrinterDriver() && detail::AddTestPrinter(kFilePrinterName, "FILE:") &&
         detail::AddTestPrinter(kPathPrinterName, kPathPrinterPort) && SetDefaultPrinterA(defaultPrinter) != FALSE;
}

// Installs the printers and makes "Tolq A4 Datei" the default one.
inline bool InstallFilePrinter() { return InstallTestPrinters(kFilePrinterName); }

// Takes both printers away; false when one of them stays.
inline bool RemoveTestPrinters() {
  const bool file = detail::DeleteTestPrinter(kFilePrinterName);
  const bool path = detail::DeleteTestPrinter(kPathPrinterName);
  return file && path;
}

// The number of local printers of the prefix.
inline int InstalledPrinters() {
  DWORD needed = 0, count = 0;
  EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
  std::vector<BYTE> buffer(needed + 1);
  if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
    return 0;
  return static_cast<int>(count);
}

}  // namespace tolq::testing
