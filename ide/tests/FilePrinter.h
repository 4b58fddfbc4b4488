// A PostScript printer in the test prefix whose jobs go into files: Wine's PostScript driver
// with a small A4 description (tests/data/tolq_a4.ppd) as its data file, on the port "FILE:",
// made the default printer. Each job names its output file (DOCINFO's output).
#pragma once
#include <windows.h>
#include <winspool.h>

#include <string>

namespace tolq::testing {

inline constexpr char kFilePrinterName[] = "Tolq A4 Datei";
inline constexpr char kFilePrinterDriver[] = "Tolq A4 PostScript";

// The test data folder as Wine sees it.
inline std::string FilePrinterDescription() {
  std::string path = std::string("Z:") + TOLQ_IDE_TEST_DATA + "/tolq_a4.ppd";
  for (char& c : path)
    if (c == '/')
      c = '\\';
  return path;
}

// Installs the printer once for the prefix (again is harmless) and makes it the default one.
// False when the prefix has no way to take it.
inline bool InstallFilePrinter() {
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
  if (!AddPrinterDriverExA(nullptr, 3, reinterpret_cast<BYTE*>(&driver), APD_COPY_NEW_FILES) &&
      GetLastError() != ERROR_PRINTER_DRIVER_ALREADY_INSTALLED)
    return false;
  PRINTER_INFO_2A printer{};
  printer.pPrinterName = const_cast<char*>(kFilePrinterName);
  printer.pPortName = const_cast<char*>("FILE:");
  printer.pDriverName = const_cast<char*>(kFilePrinterDriver);
  printer.pPrintProcessor = const_cast<char*>("WinPrint");
  printer.pDatatype = const_cast<char*>("RAW");
  printer.Attributes = PRINTER_ATTRIBUTE_LOCAL;
  if (HANDLE added = AddPrinterA(nullptr, 2, reinterpret_cast<BYTE*>(&printer)))
    ClosePrinter(added);
  else if (GetLastError() != ERROR_PRINTER_ALREADY_EXISTS)
    return false;
  return SetDefaultPrinterA(kFilePrinterName) != FALSE;
}

}  // namespace tolq::testing
