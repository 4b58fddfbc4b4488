/*
 * Answers questions about formats by id, from a constant table of built-in formats and a growing
 * list of user formats. Defining, importing, taking over a saved catalogue and reading a chunk all
 * create user formats through DefineNamed, which checks the members and looks for an equal layout
 * before it adds an entry. A user id is a position in user_, so entries are only appended, and a
 * format's user members have lower ids than the format itself. byLayout_ mirrors user_, so the two
 * must change together. Colours are stored at full strength and pass through the process-wide
 * intensity when looked up.
 */
#include "FormatCatalog.h"

#include <algorithm>
#include <cstring>

#include "FileContainer.h"

namespace tolq::engine {
namespace {

constexpr COLORREF kGrey = RGB(128, 128, 128);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 160, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kPurple = RGB(128, 0, 128);

// Used for every user format that is not an array, enumerations included.
constexpr int kStructureWidth = 2;
constexpr int kArrayWidth = 3;
// Nested user arrays are followed to their element's colour at most this deep.
constexpr int kMaxArrayNesting = 64;

// An array's members: dimension count, dimension sizes, element format.
constexpr int kFloatArray[] = {FORMAT_INTEGER, FORMAT_INTEGER, FORMAT_FLOAT};
constexpr int kIntegerArray[] = {FORMAT_INTEGER, FORMAT_INTEGER, FORMAT_INTEGER};
constexpr int kStringArray[] = {FORMAT_INTEGER, FORMAT_INTEGER, FORMAT_STRING};

struct Builtin {
  FormatDescA description;
  FormatAppearance appearance;
};

constexpr FormatDescA Scalar(const char* names) { return {names, 0, 0, 0, nullptr}; }
constexpr FormatDescA Array(const char* names, int dims, const int (&members)[3]) {
  return {names, FORMATFLAG_ARRAY, dims, 3, members};
}
constexpr FormatAppearance Solid(COLORREF color) { return {color, FORMATSTYLE_SOLID, 1}; }
constexpr FormatAppearance Checkered(COLORREF color) {
  return {color, FORMATSTYLE_CHECKERED, kArrayWidth};
}

// Ids 1-20 in order. Each name list ends with an empty name (the literal's own zero).
// The arrays of any number of dimensions (FLOATx, INTx, STRINGx) have dimension count 0.
const Builtin kBuiltins[FORMAT_LAST_BUILTIN] = {
    {Scalar("bool\0"), Solid(kGrey)},
    {Scalar("Float\0"), Solid(kBlue)},
    {Scalar("Integer\0"), Solid(kRed)},
    {Scalar("String\0"), Solid(kGreen)},
    {Scalar("Impuls\0"), Solid(kBlack)},
    {Array("FLOAT1\0", 1, kFloatArray), Checkered(kBlue)},
    {Array("FLOAT2\0", 2, kFloatArray), Checkered(kBlue)},
    {Array("FLOAT3\0", 3, kFloatArray), Checkered(kBlue)},
    {Array("FLOATx\0", 0, kFloatArray), Checkered(kBlue)},
    {Array("INT1\0", 1, kIntegerArray), Checkered(kRed)},
    {Array("INT2\0", 2, kIntegerArray), Checkered(kRed)},
    {Array("INT3\0", 3, kIntegerArray), Checkered(kRed)},
    {Array("INTx\0", 0, kIntegerArray), Checkered(kRed)},
    {Array("STRING1\0", 1, kStringArray), Checkered(kGreen)},
    {Array("STRING2\0", 2, kStringArray), Checkered(kGreen)},
    {Array("STRING3\0", 3, kStringArray), Checkered(kGreen)},
    {Array("STRINGx\0", 0, kStringArray), Checkered(kGreen)},
    {Scalar("MEMBLOCK\0"), Solid(kPurple)},
    {Scalar("void*\0"), Solid(kPurple)},
    {Scalar("uint32_t\0"), Solid(kPurple)},
};

// Ids start at 1 and the table at 0, so id 7 is kBuiltins[6], FLOAT2. Null for 0, negative and
// user ids lets callers try User next.
const Builtin* BuiltinFormat(int id) {
  return id >= 1 && id <= FORMAT_LAST_BUILTIN ? &kBuiltins[id - 1] : nullptr;
}

// One value for all catalogues. It is applied at each lookup, so a change shows in the next
// Appearance or Brush call, while records already filled keep their colour.
int g_colorIntensity = 10;

// Scales each channel's distance from white, so lower values fade towards white and hues stay
// recognisable. At intensity 5, red (255, 0, 0) gives 255 - 255 * 5 / 10 = 128 for green and blue,
// hence (255, 128, 128); at 10 the colour is unchanged.
COLORREF WithIntensity(COLORREF c) {
  auto channel = [](int v) { return static_cast<BYTE>(255 - (255 - v) * g_colorIntensity / 10); };
  return RGB(channel(GetRValue(c)), channel(GetGValue(c)), channel(GetBValue(c)));
}

// The count is compared first, so std::equal never runs past the shorter of the two arrays.
bool SameMembers(const FormatDescA& d, const int* members, int count) {
  return d.memberCount == count && std::equal(members, members + count, d.members);
}

}  // namespace

void FormatCatalog::SetColorIntensity(int v) { g_colorIntensity = std::clamp(v, 1, 10); }
int FormatCatalog::ColorIntensity() { return g_colorIntensity; }

const FormatCatalog::UserFormat* FormatCatalog::User(int id) const {
  // The lower bound is tested first, so the subtraction cannot go negative and the index is valid
  // below.
  if (id < FORMAT_USER_FIRST || id - FORMAT_USER_FIRST >= static_cast<int>(user_.size()))
    return nullptr;
  return user_[id - FORMAT_USER_FIRST].get();
}

bool FormatCatalog::Contains(int id) const { return BuiltinFormat(id) || User(id); }

// A name is looked up in the format's set and appended to its list, so that a format of
// many names is built in time linear in them.
void FormatCatalog::AddName(UserFormat& format, std::string_view name) {
  // Cutting comes before the lookup, so two names that agree in their first kMaxNameLength bytes
  // count as one.
  name = name.substr(0, kMaxNameLength);
  if (name.empty() || !format.nameSet.emplace(name).second)
    return;
  if (format.names.empty())
    format.nameList.clear();  // the empty name that stood for none
  format.names.emplace_back(name);
  format.nameList += name;
  format.nameList += '\0';
  // Appending may move the string's buffer, so the pointer is taken anew after every added name.
  // This is why a names pointer handed out earlier ends with the next name.
  format.description.names = format.nameList.c_str();  // c_str() adds the list's last zero
}

int FormatCatalog::DefineNamed(const std::vector<std::string>& names, int flags, int dims,
                               const int* members, int memberCount) {
  if (dims < 0 || memberCount < 0 || memberCount > kMaxMembers || (memberCount > 0 && !members))
    return FORMAT_NONE;
  // A format with no user members has nesting 1; one that holds such a format has 2. Each entry
  // stores its own depth, so checking the direct members is enough and nothing is walked
  // recursively.
  int nesting = 1;
  if (!(flags & FORMATFLAG_ENUMERATION)) {
    for (int i = 0; i < memberCount; ++i) {
      if (members[i] < FORMAT_USER_FIRST)
        continue;
      const UserFormat* member = User(members[i]);
      if (!member)
        return FORMAT_NONE;
      nesting = std::max(nesting, member->nesting + 1);
    }
    if (nesting > kMaxNesting)
      return FORMAT_NONE;
  }
  // Only built-ins with members can match, which leaves out the scalars. Flags, dimensions and
  // members must all agree: FORMATFLAG_ARRAY, 2 and {integer, integer, float} return 7, FLOAT2.
  // The given names are dropped then, because the built-in table is constant.
  for (int id = 1; id <= FORMAT_LAST_BUILTIN; ++id) {
    const FormatDescA& d = kBuiltins[id - 1].description;
    if (d.memberCount > 0 && d.flags == flags && d.dims == dims && SameMembers(d, members, memberCount))
      return id;
  }
  Layout layout{flags, dims, std::vector<int>(members, members + memberCount)};
  auto found = byLayout_.find(layout);
  UserFormat* format = nullptr;
  int id = 0;
  if (found != byLayout_.end()) {
    id = found->second;
    format = user_[id - FORMAT_USER_FIRST].get();
  } else {
    auto created = std::make_unique<UserFormat>();
    // The members are copied here because the layout itself is moved into byLayout_ below. The
    // description points into this copy and into nameList; both stay put when user_ grows, since
    // the entry lives on the heap and only its owning pointer moves.
    created->members = std::get<2>(layout);
    created->nesting = nesting;
    created->nameList.assign(1, '\0');
    created->description = {created->nameList.c_str(), flags, dims, memberCount,
                            created->members.data()};
    format = created.get();
    // Taken before the push_back, while the size is still the new entry's index.
    id = FORMAT_USER_FIRST + static_cast<int>(user_.size());
    user_.push_back(std::move(created));
    byLayout_.emplace(std::move(layout), id);
  }
  // Runs for found and new formats alike, which is how an equal definition gains a further name.
  // Empty and repeated names are ignored by AddName.
  for (const std::string& name : names)
    AddName(*format, name);
  return id;
}

int FormatCatalog::Define(std::string_view name, int flags, int dims, const int* members,
                          int memberCount) {
  return DefineNamed({std::string(name)}, flags, dims, members, memberCount);
}

int FormatCatalog::Define(const FormatDescB& d) {
  // strnlen looks at no more than sizeof d.name bytes, so a name that fills the field needs no
  // terminating zero.
  return Define(std::string_view(d.name, strnlen(d.name, sizeof d.name)), d.flags, d.dims,
                d.members, d.memberCount);
}

int FormatCatalog::Import(const FormatCatalog& source, int id) {
  if (id < FORMAT_USER_FIRST)
    return id;
  // Importing from itself needs no copy, only a check that the id exists.
  if (&source == this)
    return User(id) ? id : FORMAT_NONE;
  // Imported members are remembered, so a format whose members share members is copied in
  // time linear in the number of formats.
  std::map<int, int> imported;
  // A lambda cannot call itself by name, so it receives itself as `self`. Members are imported
  // before their format, because DefineNamed refuses user members that this catalogue does not
  // hold yet.
  auto importUser = [&](auto& self, int sourceId) -> int {
    if (auto done = imported.find(sourceId); done != imported.end())
      return done->second;
    const UserFormat* format = source.User(sourceId);
    if (!format)
      return FORMAT_NONE;
    std::vector<int> members = format->members;
    // An enumeration's members are plain values: one of 300 must stay 300 and not be translated
    // like a format id.
    if (!(format->description.flags & FORMATFLAG_ENUMERATION)) {
      for (int& member : members) {
        // Member ids are lower than their format's own, so this ends, and it recurses at
        // most kMaxNesting deep.
        if (member >= FORMAT_USER_FIRST && (member = self(self, member)) == FORMAT_NONE)
          return FORMAT_NONE;
      }
    }
    const int here = DefineNamed(format->names, format->description.flags,
                                 format->description.dims, members.data(),
                                 static_cast<int>(members.size()));
    imported[sourceId] = here;
    return here;
  };
  return importUser(importUser, id);
}

bool FormatCatalog::TakeUserFormats(const FormatCatalog& saved) {
  // Saved order works without translating members, as each format refers only to earlier ones. Any
  // shift, such as an unrelated format already at the first user id, makes the ids differ and
  // stops the loop; formats defined up to then remain.
  for (std::size_t i = 0; i < saved.user_.size(); ++i) {
    const UserFormat& format = *saved.user_[i];
    const int id = DefineNamed(format.names, format.description.flags, format.description.dims,
                               format.members.data(), static_cast<int>(format.members.size()));
    if (id != FORMAT_USER_FIRST + static_cast<int>(i))
      return false;
  }
  return true;
}

const FormatDescA* FormatCatalog::Description(int id) const {
  if (const Builtin* builtin = BuiltinFormat(id))
    return &builtin->description;
  const UserFormat* format = User(id);
  return format ? &format->description : nullptr;
}

const char* FormatCatalog::Name(int id) const {
  const FormatDescA* d = Description(id);
  return d ? d->names : nullptr;
}

void FormatCatalog::List(int* count, FormatListEntry8** entries) {
  // The array handed out is list_'s own storage, refilled by each call, so entries are to be used
  // before the next List.
  list_.clear();
  for (int id = 1; id <= FORMAT_LAST_BUILTIN; ++id)
    list_.push_back({id, kBuiltins[id - 1].description.names});
  for (std::size_t i = 0; i < user_.size(); ++i) {
    const int id = FORMAT_USER_FIRST + static_cast<int>(i);
    const UserFormat& format = *user_[i];
    // A format without names still gets one entry, with the empty name. The loop below adds
    // nothing for it, because its list starts with a zero.
    if (format.names.empty())
      list_.push_back({id, format.nameList.c_str()});
    for (const char* name = format.nameList.c_str(); *name; name += std::strlen(name) + 1)
      list_.push_back({id, name});
  }
  if (count)
    *count = static_cast<int>(list_.size());
  if (entries)
    *entries = list_.data();
}

bool FormatCatalog::Appearance(int id, FormatAppearance* out) const {
  FormatAppearance look{};
  if (const Builtin* builtin = BuiltinFormat(id)) {
    look = builtin->appearance;
  } else if (const UserFormat* format = User(id)) {
    if (format->description.flags & FORMATFLAG_ARRAY_BIT) {
      // A user array is drawn checkered in its element format's colour.
      look = Checkered(kPurple);
      const UserFormat* array = format;
      // Follows the last member, the element format, until it is a built-in or no array. An array
      // of a user array of strings becomes green; one whose innermost element is a structure keeps
      // the purple set above. Only the colour is taken over, so width and style stay those of an
      // array.
      for (int depth = 0; array && !array->members.empty() && depth < kMaxArrayNesting; ++depth) {
        const int element = array->members.back();
        array = nullptr;
        if (const Builtin* builtin = BuiltinFormat(element)) {
          look.color = builtin->appearance.color;
        } else if (const UserFormat* inner = User(element);
                   inner && (inner->description.flags & FORMATFLAG_ARRAY_BIT)) {
          array = inner;
        }
      }
    } else {
      look = {kPurple, FORMATSTYLE_SOLID, kStructureWidth};
    }
  } else {
    return false;
  }
  // Applied once, after the walk, because the colours taken from the built-in table are unscaled.
  look.color = WithIntensity(look.color);
  if (out)
    *out = look;
  return true;
}

int FormatCatalog::LineWidth(int id) const {
  FormatAppearance look{};
  return Appearance(id, &look) ? look.width : 1;
}

FormatStyle* FormatCatalog::Brush(int id, int* outWidth) {
  FormatAppearance look{};
  if (!Appearance(id, &look))
    look = {WithIntensity(kBlack), FORMATSTYLE_SOLID, 1};
  // The ring has 8 records, so the ninth call reuses the first one's. The unsigned counter may
  // wrap: its range is a multiple of 8, so the sequence continues unbroken.
  FormatStyle& style = scratch_[nextScratch_++ % scratch_.size()];
  // All fields are rewritten, so nothing a caller wrote into the record earlier carries over.
  style = {look.style, look.color, 0};
  if (outWidth)
    *outWidth = look.width;
  return &style;
}

// ReadFrom takes the fields in exactly this order. Ids are written although they follow from the
// position, which gives the reader a value to check against.
void FormatCatalog::WriteTo(ChunkWriter& out) const {
  out.U32(static_cast<std::uint32_t>(user_.size()));
  for (std::size_t i = 0; i < user_.size(); ++i) {
    const UserFormat& format = *user_[i];
    out.I32(FORMAT_USER_FIRST + static_cast<int>(i));
    out.I32(format.description.flags);
    out.I32(format.description.dims);
    out.U32(static_cast<std::uint32_t>(format.names.size()));
    for (const std::string& name : format.names)
      out.String(name);
    out.U32(static_cast<std::uint32_t>(format.members.size()));
    for (int member : format.members)
      out.I32(member);
  }
}

bool FormatCatalog::ReadFrom(ChunkReader& in) {
  if (!user_.empty())
    return false;
  // A format takes at least id, flags, dims and the two counts.
  const std::uint32_t count = in.Count(5 * sizeof(std::int32_t));
  for (std::uint32_t i = 0; i < count && in.Ok(); ++i) {
    const int id = in.I32();
    const int flags = in.I32();
    const int dims = in.I32();
    // A string takes at least its 4-byte length, so Count bounds the vector by the bytes left
    // before it is allocated.
    std::vector<std::string> names(in.Count(sizeof(std::uint32_t)));
    for (std::string& name : names)
      name = in.String();
    std::vector<int> members(in.Count(sizeof(std::int32_t)));
    for (int& member : members)
      member = in.I32();
    // Saved formats are numbered densely and each one is new: an equal earlier one or a
    // dangling member means the contents are damaged.
    const int expected = FORMAT_USER_FIRST + static_cast<int>(i);
    if (!in.Ok() || id != expected ||
        DefineNamed(names, flags, dims, members.data(), static_cast<int>(members.size())) != expected ||
        user_.size() != i + 1) {
      // Marks the whole file as failed, not just this chunk, and ends the loop through in.Ok().
      in.Fail();
    }
  }
  if (in.Ok())
    return true;
  // Formats read before the damage are dropped too. list_ goes with them because its entries point
  // into their name lists.
  user_.clear();
  byLayout_.clear();
  list_.clear();
  return false;
}

}  // namespace tolq::engine
