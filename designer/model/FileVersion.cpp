/*
 * Maps version texts to the numbers 1 to 15 and back through one table, where a number is the
 * text's index plus one. The same unit keeps one program-wide version number, which changes only
 * through its setter.
 */
#include "FileVersion.h"

#include <cstring>
#include <iterator>

namespace tolq::designer {
namespace {

// Positions are the numbers, so a new text belongs at the end: "V1.0000 (Tolq)" at index 13 is
// version 14, kFirstTolqFileVersion.
constexpr const char* kVersionTexts[] = {
    "Version 1.0001", "Version 1.0002", "Version 1.0003", "Version 1.1000", "Version 1.1001",
    "Version 1.1002", "Version 1.1003", "Version 1.1004", "Version 1.1005", "Version 1.1006",
    "Version 3.4001", "Version 3.4002", "Version 3.4003", "V1.0000 (Tolq)", "V1.0001 (Tolq)",
};
static_assert(std::size(kVersionTexts) == kCurrentFileVersion);

int documentFileVersion = kUnknownFileVersion;

}  // namespace

int FileVersionFromString(const char* text) {
  if (!text)
    return kUnknownFileVersion;
  for (int i = 0; i < kCurrentFileVersion; ++i) {
    if (std::strcmp(text, kVersionTexts[i]) == 0)
      return i + 1;
  }
  return kUnknownFileVersion;
}

const char* FileVersionString(int version) {
  return version >= 1 && version <= kCurrentFileVersion ? kVersionTexts[version - 1] : nullptr;
}

const char* CurrentFileVersionString() { return kVersionTexts[kCurrentFileVersion - 1]; }
// Index 12 is version 13, fixed so that appended versions leave it alone.
const char* SourceStampVersionString() { return kVersionTexts[12]; }

int GetDocumentFileVersion() { return documentFileVersion; }
void SetDocumentFileVersion(int version) { documentFileVersion = version; }

}  // namespace tolq::designer
