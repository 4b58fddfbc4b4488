/*
 * Turns the result code of a generation or compile run into the text and icon shown to the user.
 * Codes whose message needs a folder, a name or a file list are handled in a switch; the others
 * are looked up in a table, and a code found in neither gets a general error text.
 */
#include "GenerationResult.h"

#include "CompileDriver.h"
#include "LibraryRegistration.h"
#include "framework/Module.h"
#include "designer/DesignerRes.h"

namespace tolq::designer::compile {

namespace {

using Folder = CDllDesc::Folder;

// The OS-9 settings of a processor family that are missing (the document's check).
constexpr int kOs9ICodeDirMissing = -200;
constexpr int kOs9LibDirMissing = -201;

// Pairs a result code with its text resource. A new code without values needs just a row here, but
// a code with a case in the switch does not reach the table.
struct CodeText {
  int code;
  UINT text;
};
// The codes whose message has no value of its own.
constexpr CodeText kPlainTexts[] = {
    {generate::kNoMemory, IDS_DSG_RESULT_NO_MEMORY},
    {generate::kCannotRead, IDS_DSG_RESULT_NOT_READABLE},
    {generate::kTemplateNotLoaded, IDS_DSG_RESULT_SHORT_READ},
    {generate::kShortWrite, IDS_DSG_RESULT_FILE_NOT_MADE},
    {generate::kCopyFailed, IDS_DSG_RESULT_COPY_FAILED},
    {kCompilerNotFound, IDS_DSG_RESULT_NO_COMPILER},
    {kPathDirsNotFound, IDS_DSG_RESULT_COMPILER_FOLDER},
    {kIncludeDirsNotFound, IDS_DSG_RESULT_INCLUDE_FOLDERS},
    {kUnknownCompiler, IDS_DSG_RESULT_COMPILER_SETTING},
    {kComponentFileNotWritten, IDS_DSG_RESULT_COMPONENT_NOT_MADE},
    {generate::kOleTypeUnknown, IDS_DSG_RESULT_OLE_TYPE},
    {kOs9ICodeDirMissing, IDS_DSG_RESULT_OS9_ICODE_DIR},
    {kOs9LibDirMissing, IDS_DSG_RESULT_OS9_LIB_DIR},
    {kUnknownChipFamily, IDS_DSG_RESULT_OS9_OPTION},
};

}  // namespace

// Only the two success codes set an icon; the others keep the one a new ResultMessage starts with.
ResultMessage GenerationResultMessage(int code, generate::GenerationRun& run) {
  const CDllDesc& doc = run.Doc();
  const std::string projectFolder = doc.GetFolder(Folder::kProject);
  ResultMessage message;
  switch (code) {
    case kGenerated:
    case kUpdated:
      message.icon = MB_ICONINFORMATION;
      message.text = generate::Format(LoadText(code == kGenerated ? IDS_DSG_RESULT_GENERATED : IDS_DSG_RESULT_UPDATED).c_str(),
                                      doc.name.c_str(), projectFolder.c_str());
      return message;
    case generate::kCannotWrite:
      message.text = LoadText(IDS_DSG_RESULT_NOT_WRITABLE) + "\n\n" + run.FailedFileNames();
      // The list of failed files can grow with the run, so the whole text is cut to
      // kResultTextChars.
      if (message.text.size() > kResultTextChars)
        message.text.resize(kResultTextChars);
      // Must follow the copying of the names above; it changes the run, which is why the parameter
      // is not const.
      run.ClearFailedFileNames();
      return message;
    case generate::kFolderNotCreated:
      message.text = generate::Format(LoadText(IDS_DSG_RESULT_FOLDER_NOT_MADE).c_str(), doc.defaultDir.c_str());
      return message;
    case kCompileError:
      // The compiler's output stands in the project folder, where the compile driver wrote it.
      message.text =
          generate::Format(LoadText(IDS_DSG_RESULT_COMPILE_ERROR).c_str(), projectFolder.c_str(), kCompilerOutputName);
      return message;
    default:
      break;
  }
  for (const CodeText& plain : kPlainTexts) {
    if (plain.code == code) {
      message.text = LoadText(plain.text);
      return message;
    }
  }
  // The general text does not show the code's number.
  message.text = LoadText(IDS_DSG_RESULT_GENERATION_ERROR);
  return message;
}

}  // namespace tolq::designer::compile
