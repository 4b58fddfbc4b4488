// The library description file (".mdd"), all numbers little-endian (MddStream.h):
//
//   char[16] version text (FileVersion.h), GUID, char[256] name, char[260] default folder,
//   6 x char[260] folders (v >= 13: header, source, resource, project, component, object),
//   int32 regeneration marks, int32 n + n bytes application key (v >= 15, no zero),
//   10 strings vendor texts, int32 options, int32 compiler (v >= 9; before, the options' two
//   low bits), string remark, uint16 count + count x (string name, string key) processors
//   (v >= 10), int32 count + user types (ids 257 and up), int32 count + user classes (ids 1
//   and up), each record as its Read and Write in ElementRecords.cpp say.
//
// The standard formats and base classes are never stored: a reader makes them first.
//
// Reading works on the file's bytes: it builds a new document and checks it whole (ids that
// repeat, bases that are missing or lead round in a circle, types nested too deep) before
// handing it out; on any failure nothing is handed out and the caller's open document stays
// as it was. Writing builds the image and replaces the file only once the whole image is
// written.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "DllDesc.h"

namespace tolq::designer {

// Codes beyond the stream's (MddStream.h).
inline constexpr int kMddNotWritable = -3;
inline constexpr int kMddFileMissing = -2;
inline constexpr int kMddUnknownVersion = -20;
inline constexpr int kMddNoStandardFormats = -31;
inline constexpr int kMddNoStandardClasses = -32;
inline constexpr int kMddBaseClassMissing = -52;
inline constexpr int kMddTypesTooDeep = -54;

// How deep the data types may nest: what the engine's format catalogue accepts for the pin
// formats they become (a type whose members are user types is one deeper than the deepest of
// them). A document with deeper types, or a type among its own members, is refused.
inline constexpr int kMaxTypeNesting = 64;

// Bigger files are not descriptions (a library of hundreds of classes takes some hundred KB).
inline constexpr std::size_t kMaxDocumentFileBytes = 64u << 20;

enum class DocumentUse {
  kOpen,    // the document to edit: versions below 14 only in the internal mode; the
            // program-wide document file version follows the read
  kImport,  // a source of data types: any known version, the program-wide version untouched
};

// A new document from the file's bytes into *out: 0, or -1, -4, -20, -31, -32, -52, -54 with
// *out as it was.
int ReadDocumentImage(std::span<const std::uint8_t> bytes, SettingsPort* settings, DocumentUse use,
                      std::unique_ptr<CDllDesc>* out);
// The same from a file: -2 when it does not exist, -4 when it cannot be read whole.
int ReadDocumentFile(const std::string& path, SettingsPort* settings, DocumentUse use,
                     std::unique_ptr<CDllDesc>* out);
// The file's bytes, or false.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes);

// The image of the document in the current version. A document read from a file older than
// version 14 gets a new project GUID first (its library gets a new CLSID in the new format).
std::vector<std::uint8_t> WriteDocumentImage(CDllDesc& doc);
// Writes the image to `path` (a temporary file beside it, moved over it when complete): 0, -3
// (not writable) or -5 (short write), the old file unchanged on failure. On success the
// document is unchanged (State 0) and the program-wide version is the current one.
int WriteDocumentFile(CDllDesc& doc, const std::string& path);

}  // namespace tolq::designer
