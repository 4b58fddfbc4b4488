#include "PropertySheetBlocks.h"

#include <windows.h>

#include <cstdio>

#include "GeneratedFiles.h"
#include "TemplateBuffer.h"

namespace tolq::designer::generate {

namespace {

// The buffer goes through a temporary file ("abc" prefix) and is copied line by line, as the
// class files are read; in the internal mode the file stays for inspection.
int CopyThroughTemporaryFile(const GenerationRun& run, const CMemFile& buffer, std::string& out) {
  char folder[MAX_PATH + 1] = {};
  char path[MAX_PATH + 1] = {};
  if (!GetTempPathA(sizeof folder, folder) || !GetTempFileNameA(folder, "abc", 0, path))
    return kCannotRead;
  if (buffer.WriteToFile(path) != 0) {
    DeleteFileA(path);
    return kCannotRead;
  }
  std::string text;
  const bool read = ReadTextFile(path, text);
  if (!run.InternalMode())
    DeleteFileA(path);
  if (!read)
    return kCannotRead;
  out += text;
  return kOk;
}

}  // namespace

int WritePropertySheetsSource(const GenerationRun& run, const CElemDesc& cls, std::string& out) {
  CMemFile buffer;
  if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kPropertySheetsSource) != 0)
    return kCannotRead;
  buffer.ReplaceAll("[PROJECTNAME]", run.Doc().name);
  buffer.ReplaceAll("[CLASSNAME]", cls.className);
  buffer.ReplaceAll("[BASECLASSNAME]", "CPropertySheets");
  return CopyThroughTemporaryFile(run, buffer, out);
}

int WritePropertySheetsHeader(const GenerationRun& run, std::string& out) {
  CMemFile buffer;
  if (buffer.LoadTemplate(run.TemplateModule(), TextTemplate::kPropertySheetsHeader) != 0)
    return kCannotRead;
  return CopyThroughTemporaryFile(run, buffer, out);
}

}  // namespace tolq::designer::generate
