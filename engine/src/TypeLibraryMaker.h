// The type-library maker of the ActiveX builder: builds the type library of a control from the
// builder's table of pin roles (methods, property get and put, events) and embeds it into the
// control file as resource "TYPELIB" #1; when embedding fails the library stays beside the
// control as "<target>.tlb".
#pragma once
#include <windows.h>

#include <string>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

HRESULT CreateTypeLibraryMaker(REFIID iid, void** out);

// What the library describes, read from the builder's model and the diagram's pins.
enum class MemberKind { kMethod, kPropertyGet, kPropertyPut, kEvent };
struct LibraryMember {
  MemberKind kind;
  std::string name;  // a valid identifier, unique among the members of its interface
  std::string doc;
  VARTYPE type;      // the value's type; VT_EMPTY: no value (a pulse)
  DISPID id;
};
struct LibraryDescription {
  std::string libraryName;
  std::string className;
  std::vector<LibraryMember> members;  // methods and properties, then events
};

// The entry's pin format as a VARIANT type (VT_EMPTY for a pulse, VT_ARRAY | element for
// arrays, VT_VARIANT for what has no type of its own).
VARTYPE VariantTypeOfFormat(int format);
// The name as an identifier: letters, digits and "_", not starting with a digit; "NoName"
// for none.
std::string IdentifierOf(const char* name, size_t length);
// Reads the table against the pin formats (input formats by pin, output formats by pin);
// false when it cannot be described (a get without its output, a count beyond the table).
bool DescribeModel(const ActiveXGenModelLayout& model, const std::vector<int>& inputFormats,
                   const std::vector<int>& outputFormats, LibraryDescription* description);
// A GUID derived from the namespace and the name (SHA-1, version 5): the same inputs always
// give the same GUID.
bool NameBasedGuid(const GUID& space, const std::string& name, GUID* out);
// Overwrites the digits behind the first "ZZZSORVAZZZSORVA" followed by eight digits with the
// file's size; false when the file has no such marker or cannot be written.
bool PatchMarkerWithFileSize(const std::string& path);

}  // namespace tolq::engine
