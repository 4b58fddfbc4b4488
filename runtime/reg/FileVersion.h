// The file version of a 32-bit library read from its version resource through a few small
// reads of the file: the headers, the resource directory down to the version resource, and
// its fixed file information. The version API maps the whole file twice for the same number
// (once for the size, once for the block), which costs more than everything else the
// registration pass does for a library it knows.
#pragma once
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace tolq::registration {

// The fixed file information's file version, major word first, as
// VerQueryValue(GetFileVersionInfo(...), "\\") gives it; 0 for an image without a version
// resource. Nothing where the file does not have the plain layout this reader knows (not a
// 32-bit image, a version resource in several languages, a damaged or truncated table): the
// caller asks the version API then.
// `file` is open for reading; `fileSize` is its size in bytes.
std::optional<uint64_t> ReadFileVersion(HANDLE file, uint64_t fileSize);

// The same number through the version API (GetFileVersionInfo, VerQueryValue "\\"); 0 when the
// file has no version resource or cannot be read.
uint64_t VersionByApi(const std::string& path);

}  // namespace tolq::registration
