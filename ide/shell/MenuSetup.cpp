/*
 * Probes the program folder for builder stub files and removes the menu commands that have none to
 * work with. PresentStubs gives a bit mask, and PruneBuilderMenus uses that mask to delete first
 * single commands by id and then whole entries of the File menu by position.
 */
#include "ide/shell/MenuSetup.h"

#include "ide/core/IdeRes.h"

namespace {

constexpr int kFileMenuPosition = 0;
constexpr int kBuildersSeparatorPosition = 5;
constexpr int kApplicationBuildersPosition = 6;
constexpr int kComponentBuildersPosition = 7;

bool NoneOf(unsigned present, unsigned bits) { return (present & bits) == 0; }

}  // namespace

unsigned PresentStubs(const std::string& programFolder) {
  static constexpr struct {
    const char* file;
    unsigned bit;
  } kStubs[] = {
      {"stub\\apstub.stu", kStubApplication}, {"stub\\mod68k.stu", kStubModule68k},
      {"stub\\modx86.stu", kStubModuleX86},   {"stub\\dlm68k.stu", kStubDlm68k},
      {"stub\\dlmx86.stu", kStubDlmX86},      {"stub\\axstub.stu", kStubActiveX},
  };
  unsigned present = 0;
  for (const auto& stub : kStubs)
    if (GetFileAttributesA((programFolder + stub.file).c_str()) != INVALID_FILE_ATTRIBUTES)
      present |= stub.bit;
  return present;
}

void PruneBuilderMenus(HMENU menu, unsigned present) {
  if (NoneOf(present, kStubModule68k | kStubModuleX86))
    DeleteMenu(menu, IDC_BUILD_OS9, MF_BYCOMMAND);
  if (NoneOf(present, kStubDlm68k | kStubDlmX86))
    DeleteMenu(menu, IDC_BUILD_DLM, MF_BYCOMMAND);
  if (NoneOf(present, kStubApplication))
    DeleteMenu(menu, IDC_BUILD_WIN32, MF_BYCOMMAND);
  if (NoneOf(present, kStubActiveX))
    DeleteMenu(menu, IDC_BUILD_ACTIVEX, MF_BYCOMMAND);
  HMENU file = GetSubMenu(menu, kFileMenuPosition);
  // Deleting position 5 three times takes the separator and both popups, since the later entries
  // move up after each deletion.
  if (present == 0) {
    for (int i = 0; i < 3; ++i)
      DeleteMenu(file, kBuildersSeparatorPosition, MF_BYPOSITION);
  } else if (NoneOf(present, kStubApplication | kStubModule68k | kStubModuleX86)) {
    // The six bits split between the two popups, so a nonzero mask leaves at most one of them
    // empty and one deletion is enough.
    DeleteMenu(file, kApplicationBuildersPosition, MF_BYPOSITION);
  } else if (NoneOf(present, kStubDlm68k | kStubDlmX86 | kStubActiveX)) {
    DeleteMenu(file, kComponentBuildersPosition, MF_BYPOSITION);
  }
}
