// The message that ends a generation run: the text of its result code (with the project's
// name and folders, the compiler's output file, or the files that could not be written) and
// its icon. The failed-file list is emptied once it has been shown.
#pragma once
#include <windows.h>

#include <string>

#include "GenerationRun.h"

namespace tolq::designer::compile {

// The codes of a run that went through: generated, updated.
inline constexpr int kGenerated = 1;
inline constexpr int kUpdated = 2;

// A message text is at most this long with the failed-file list.
inline constexpr std::size_t kResultTextChars = 10000;

struct ResultMessage {
  std::string text;
  UINT icon = MB_ICONERROR;
};

// The message of the code; for -3 the list follows the text and is emptied.
ResultMessage GenerationResultMessage(int code, generate::GenerationRun& run);

}  // namespace tolq::designer::compile
