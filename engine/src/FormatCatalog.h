// FormatCatalog: the formats one engine instance knows: the built-in formats 1-20, shared by
// the whole process, and the instance's own user formats (ids from FORMAT_USER_FIRST up).
//
//   FormatCatalog formats;                                    // one per engine instance
//   const int members[] = {FORMAT_INTEGER, FORMAT_STRING};
//   int id = formats.Define("Entry", FORMATFLAG_STRUCT, 0, members, 2);   // 256
//   formats.Define("Record", FORMATFLAG_STRUCT, 0, members, 2);           // 256 again, two names
//   int there = other.Import(formats, id);                    // the same format in `other`
//   const FormatDescA* d = formats.Description(id);           // names "Entry\0Record\0\0"
//   FormatStyle* brush = formats.Brush(id, &width);           // a scratch copy per call
//
// Saving: the catalogue writes and reads the fields of its own chunk ("FMTS"):
//   out.Begin("FMTS"); formats.WriteTo(out); out.End();
//   if (chunk.tag == ChunkTag("FMTS") && !formats.ReadFrom(chunk.reader)) -> damaged file
//
// Records handed out (descriptions, names, the format list) stay valid while the catalogue
// lives and the format they describe gains no further name.
#pragma once
#include <windows.h>

#include <array>
#include <map>
#include <memory>
#include <unordered_set>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

class ChunkReader;
class ChunkWriter;

// How a wire of a format is drawn: colour (after the colour intensity), style, width.
struct FormatAppearance {
  COLORREF color;
  int style;                 // 0 solid, 3 checkered
  int width;
};

inline constexpr int FORMATSTYLE_SOLID = 0;
inline constexpr int FORMATSTYLE_CHECKERED = 3;
inline constexpr int FORMATFLAG_ARRAY_BIT = 0x2000;        // the layout is an array's
inline constexpr int FORMATFLAG_ENUMERATION = 0x1000;      // members are values, not formats

class FormatCatalog {
 public:
  static constexpr int kMaxNameLength = 63;
  static constexpr int kMaxMembers = 65536;
  // How deep user formats may nest (a format whose members are user formats is one deeper
  // than the deepest of them). Every walk through members (importing, laying out values)
  // recurses at most this deep.
  static constexpr int kMaxNesting = 64;

  // Colour intensity of every format colour in the process: 1 (pale) to 10 (full, the
  // default); each channel becomes 255 - (255 - c) * v / 10. Values outside are clamped.
  static void SetColorIntensity(int v);
  static int ColorIntensity();

  FormatCatalog() = default;
  FormatCatalog(const FormatCatalog&) = delete;
  FormatCatalog& operator=(const FormatCatalog&) = delete;

  // A user format: an equal one (same flags, dimensions and members; built-in arrays count)
  // is returned and gains the name, otherwise a new id. Names are cut to kMaxNameLength.
  // 0 for unusable input: negative dimensions, a member count outside 0..kMaxMembers, no
  // member array, a member id from FORMAT_USER_FIRST up that this catalogue does not hold
  // (members of an enumeration are values and are not checked), or nesting deeper than
  // kMaxNesting.
  int Define(std::string_view name, int flags, int dims, const int* members, int memberCount);
  int Define(const FormatDescB& d);
  // The id in this catalogue of `source`'s format `id`: ids below FORMAT_USER_FIRST are the
  // same everywhere; a user format is copied here with its members (or found equal) and
  // keeps its names. 0 when `source` does not know it.
  int Import(const FormatCatalog& source, int id);
  // Every user format of `saved` defined here in its order, with its names and members as
  // they stand (a loaded file's formats into its new instance), in time linear in them. False
  // when one does not get its saved id.
  bool TakeUserFormats(const FormatCatalog& saved);

  bool Contains(int id) const;
  const FormatDescA* Description(int id) const;  // null when unknown
  const char* Name(int id) const;                // first name ("" when none); null unknown
  // One entry {id, name} per name: the built-in formats, then the user formats.
  void List(int* count, FormatListEntry8** entries);
  int UserFormatCount() const { return static_cast<int>(user_.size()); }

  // False for formats that are never drawn (0, negative, unknown).
  bool Appearance(int id, FormatAppearance* out) const;
  int LineWidth(int id) const;                   // 1 for formats that are never drawn
  // A fresh copy of the style record in a small ring of scratch records, so a caller may
  // write into it (the hatch word) and a few records may be in use at once. Formats that
  // are never drawn get solid black.
  FormatStyle* Brush(int id, int* outWidth);

  void WriteTo(ChunkWriter& out) const;
  // Into an empty catalogue; false (and the catalogue cleared) for damaged contents.
  bool ReadFrom(ChunkReader& in);

 private:
  struct UserFormat {
    std::vector<std::string> names;                 // in the order they were given
    std::unordered_set<std::string> nameSet;        // the same, to look names up
    std::string nameList;    // the names, each with its zero, and one more zero
    std::vector<int> members;
    int nesting = 1;         // 1 + the deepest user member's
    FormatDescA description;
  };
  using Layout = std::tuple<int, int, std::vector<int>>;  // flags, dims, members

  const UserFormat* User(int id) const;
  void AddName(UserFormat& format, std::string_view name);
  int DefineNamed(const std::vector<std::string>& names, int flags, int dims, const int* members,
                  int memberCount);

  std::vector<std::unique_ptr<UserFormat>> user_;  // id = FORMAT_USER_FIRST + index
  std::map<Layout, int> byLayout_;
  std::vector<FormatListEntry8> list_;
  std::array<FormatStyle, 8> scratch_{};
  unsigned nextScratch_ = 0;
};

}  // namespace tolq::engine
