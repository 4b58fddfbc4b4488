// tolqmkfile: writes element and component files from their text descriptions.
//
//   tolqmkfile <description> <file> [<description> <file> ...]
//
// Run by the build (tolq_element_file in cmake/TolqElementFiles.cmake). Exit code 0 when
// every file was written; otherwise each failure is reported as "<description>:<line>:
// <reason>" and the code is 1.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ElementFile.h"
#include "FileContainer.h"

namespace {

bool Make(const char* descriptionPath, const char* filePath) {
  std::ifstream in(descriptionPath, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "%s: cannot be read\n", descriptionPath);
    return false;
  }
  const std::string text(std::istreambuf_iterator<char>(in), {});
  tolq::engine::ElementDescription description;
  std::string reason;
  if (const int line = tolq::engine::ParseElementDescription(text, &description, &reason)) {
    std::fprintf(stderr, "%s:%d: %s\n", descriptionPath, line, reason.c_str());
    return false;
  }
  std::vector<std::uint8_t> image;
  if (const int rc = tolq::engine::MakeElementFileImage(description, &image)) {
    std::fprintf(stderr, "%s: no file image (engine code %d)\n", descriptionPath, rc);
    return false;
  }
  if (tolq::engine::SaveFileSafely(filePath, image) != 0) {
    std::fprintf(stderr, "%s: cannot be written\n", filePath);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc % 2 != 1) {
    std::fprintf(stderr, "usage: tolqmkfile <description> <file> [<description> <file> ...]\n");
    return 2;
  }
  bool ok = true;
  for (int i = 1; i + 1 < argc; i += 2)
    ok = Make(argv[i], argv[i + 1]) && ok;
  return ok ? 0 : 1;
}
