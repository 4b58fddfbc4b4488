/*
 * Turns a control's table of pin roles into an OLE type library and stores that library as a
 * resource in the control file. CreateTypeLibrary only records the target and the name; SetModel
 * does the work, so it must come second, and SetVersion counts only when it comes before SetModel.
 * The data runs from DescribeModel, which makes a LibraryDescription, through NameBasedGuid for
 * the four identities, to BuildLibrary, which writes a .tlb beside the target, and EmbedLibrary,
 * which copies it in. PatchMarkerWithFileSize comes last because embedding changes the size it
 * records.
 */
#include "TypeLibraryMaker.h"

#include <oaidl.h>
#include <oleauto.h>
#include <wincrypt.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/ComObject.h"
#include "EngineState.h"
#include "FileContainer.h"
#include "base/Handles.h"
#include "Instance.h"

TOLQ_INTERFACE_ID(TypeLibraryMaker, IID_TypeLibraryMaker);

namespace tolq::engine {

namespace {

enum EntryDirection { kInput = 1, kOutput = 2 };
enum EntryRole { kRoleNone = 0, kRoleMethod = 1, kRoleEvent = 2, kRoleGet = 3, kRolePut = 4 };

constexpr int kLargestTable = 65536;
// Text fields of the model are read up to this many bytes, or to an earlier terminator, so a field
// filled to its end needs none.
constexpr size_t kFieldLength = 256;
constexpr size_t kMarkerTextLength = kControlMarker.size();
// The largest number that eight decimal digits can hold; a bigger file would not fit the marker's
// digit field.
constexpr DWORD kLargestControl = 99999999;
constexpr size_t kSha1Length = 20;

std::string Field(const char* text) { return std::string(text, strnlen(text, kFieldLength)); }

// Passing -1 makes the API count the terminator too: "AB" gives length 3, and the final resize
// cuts the result back to 2. A failed conversion gives length 0; the buffer then still holds one
// null character and the result is empty.
std::wstring Wide(const std::string& text) {
  const int length = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  std::wstring wide(static_cast<size_t>(std::max(length, 1)), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, wide.data(), length);
  wide.resize(wcslen(wide.c_str()));
  return wide;
}

// A pin without a known format is not an error: it yields FORMAT_NONE, for which
// VariantTypeOfFormat has no case, so the member ends up as VT_VARIANT.
int FormatAt(const std::vector<int>& formats, int pin) {
  return pin >= 0 && pin < static_cast<int>(formats.size()) ? formats[pin] : FORMAT_NONE;
}

// The names given to the members of one interface. A name already given gets the suffix
// "_2", "_3", ... that no member has yet; each base name remembers where its search stopped,
// so that a model whose names all collide is still named in linear time.
class MemberNames {
 public:
  // Asked for "A", "A", "A_2" and "A" in turn, this gives "A", "A_2", "A_2_2" and "A_3".
  std::string Unique(const std::string& name) {
    std::string unique = name;
    if (given_.count(name)) {
      // A reference into the map, so the increments in the loop are kept for the next clash on the
      // same base name.
      int& suffix = nextSuffix_.try_emplace(name, 2).first->second;
      do
        unique = name + "_" + std::to_string(suffix++);
      while (given_.count(unique));
    }
    // Generated names are recorded as well; otherwise a later entry really called "A_2" would
    // repeat one made here.
    given_.insert(unique);
    return unique;
  }

 private:
  std::unordered_set<std::string> given_;
  std::unordered_map<std::string, int> nextSuffix_;
};

// The type of a value in a type library: arrays as safe arrays of their element type.
struct ValueType {
  TYPEDESC desc{};
  TYPEDESC element{};
  // VT_ARRAY | VT_R8 becomes VT_SAFEARRAY whose lptdesc points at an element of type VT_R8; any
  // other type is used as it is.
  explicit ValueType(VARTYPE type) {
    if (type & VT_ARRAY) {
      element.vt = static_cast<VARTYPE>(type & ~VT_ARRAY);
      desc.vt = VT_SAFEARRAY;
      desc.lptdesc = &element;
    } else {
      desc.vt = type;
    }
  }
  // desc may point at element in the same object, so a copy would still point into the original.
  ValueType(const ValueType&) = delete;
  ValueType& operator=(const ValueType&) = delete;
};

// Adds one member as function number index of the interface. A method or event with a value takes
// it as its single parameter, a get returns it, and a pulse (VT_EMPTY) gives a method without
// parameters.
HRESULT AddMember(ICreateTypeInfo* info, UINT index, const LibraryMember& member) {
  const bool hasValue = member.type != VT_EMPTY;
  ValueType value(member.type);
  ELEMDESC parameter{};
  // This copies the descriptor but not the element behind lptdesc, so value has to live until
  // AddFuncDesc has returned.
  parameter.tdesc = value.desc;
  parameter.paramdesc.wParamFlags = PARAMFLAG_FIN;
  FUNCDESC function{};
  function.memid = member.id;
  function.funckind = FUNC_DISPATCH;
  function.callconv = CC_STDCALL;
  function.elemdescFunc.tdesc.vt = VT_VOID;
  function.invkind = INVOKE_FUNC;
  // A property must have a type, so a get or put on a pulse pin falls back to VT_VARIANT instead
  // of losing its value.
  if (member.kind == MemberKind::kPropertyGet) {
    function.invkind = INVOKE_PROPERTYGET;
    function.elemdescFunc.tdesc = hasValue ? value.desc : TYPEDESC{{nullptr}, VT_VARIANT};
  } else if (hasValue || member.kind == MemberKind::kPropertyPut) {
    if (member.kind == MemberKind::kPropertyPut) {
      function.invkind = INVOKE_PROPERTYPUT;
      if (!hasValue)
        parameter.tdesc.vt = VT_VARIANT;
    }
    function.cParams = 1;
    function.lprgelemdescParam = &parameter;
  }
  HRESULT hr = info->AddFuncDesc(index, &function);
  if (FAILED(hr))
    return hr;
  std::wstring name = Wide(member.name);
  std::wstring valueName = L"Value";
  LPOLESTR names[] = {name.data(), valueName.data()};
  // A put's value stays unnamed; a method's value is named.
  const UINT nameCount = member.kind == MemberKind::kPropertyPut ? 1 : 1 + function.cParams;
  // Names and the doc string are attached by index, so the function has to exist already. For a
  // method with a value nameCount is 1 + 1 = 2, for a pulse method 1 + 0 = 1.
  hr = info->SetFuncAndParamNames(index, names, nameCount);
  if (FAILED(hr))
    return hr;
  if (!member.doc.empty()) {
    std::wstring doc = Wide(member.doc);
    hr = info->SetFuncDocString(index, doc.data());
  }
  return hr;
}

struct LibraryGuids {
  GUID library;
  GUID dispatch;
  GUID events;
  GUID coclass;
};

// Creates one dispatch interface derived from IDispatch and fills it with either the events or
// everything else, as the events flag says. The finished ITypeInfo goes to made because the
// coclass has to refer to it.
HRESULT NewInterface(ICreateTypeLib2* library, const std::string& name, const GUID& guid, ITypeInfo* dispatchBase,
                     const LibraryDescription& description, bool events, ComPtr<ITypeInfo>* made) {
  std::wstring wideName = Wide(name);
  ComPtr<ICreateTypeInfo> info;
  HRESULT hr = library->CreateTypeInfo(wideName.data(), TKIND_DISPATCH, info.put());
  if (FAILED(hr))
    return hr;
  // A reference handle counts only within the type info that issued it, so each interface asks for
  // its own handle to IDispatch.
  HREFTYPE base = 0;
  if (FAILED(hr = info->SetGuid(guid)) || FAILED(hr = info->AddRefTypeInfo(dispatchBase, &base)) ||
      FAILED(hr = info->AddImplType(0, base)))
    return hr;
  // index advances only for members that belong here, because the kind test comes first in the
  // condition. With two methods followed by one event, the event still gets function index 0 in
  // the events interface.
  UINT index = 0;
  for (const LibraryMember& member : description.members)
    if ((member.kind == MemberKind::kEvent) == events && FAILED(hr = AddMember(info.get(), index++, member)))
      return hr;
  if (FAILED(hr = info->LayOut()))
    return hr;
  return info->QueryInterface(IID_ITypeInfo, made->put_void());
}

// Builds the whole library in memory and writes it to path in the last step. In each condition
// chain hr holds the first failure, and the steps after it are not run.
HRESULT BuildLibrary(const LibraryDescription& description, const LibraryGuids& guids, int major, int minor,
                     const std::wstring& path) {
  ComPtr<ITypeLib> standard;
  ComPtr<ITypeInfo> dispatchBase;
  // The standard OLE library through its registration: by its bare file name the search
  // would look in the current directory too.
  constexpr GUID kStandardOleLibrary = {0x00020430, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
  HRESULT hr = LoadRegTypeLib(kStandardOleLibrary, 2, 0, LOCALE_NEUTRAL, standard.put());
  if (FAILED(hr) || FAILED(hr = standard->GetTypeInfoOfGuid(IID_IDispatch, dispatchBase.put())))
    return hr;
  ComPtr<ICreateTypeLib2> library;
  if (FAILED(hr = CreateTypeLib2(SYS_WIN32, path.c_str(), library.put())))
    return hr;
  std::wstring libraryName = Wide(description.libraryName);
  // The casts lose nothing, since SetVersion lets through only values that fit a WORD.
  if (FAILED(hr = library->SetName(libraryName.data())) || FAILED(hr = library->SetGuid(guids.library)) ||
      FAILED(hr = library->SetVersion(static_cast<WORD>(major), static_cast<WORD>(minor))) ||
      FAILED(hr = library->SetLcid(LOCALE_NEUTRAL)))
    return hr;
  ComPtr<ITypeInfo> dispatch;
  ComPtr<ITypeInfo> events;
  // Class "Lamp" gets the interfaces "ILamp" and "_ILampEvents". Both are made even when no member
  // falls to them, because the coclass lists both.
  if (FAILED(hr = NewInterface(library.get(), "I" + description.className, guids.dispatch, dispatchBase.get(),
                               description, false, &dispatch)) ||
      FAILED(hr = NewInterface(library.get(), "_I" + description.className + "Events", guids.events,
                               dispatchBase.get(), description, true, &events)))
    return hr;
  std::wstring className = Wide(description.className);
  ComPtr<ICreateTypeInfo> coclass;
  if (FAILED(hr = library->CreateTypeInfo(className.data(), TKIND_COCLASS, coclass.put())))
    return hr;
  HREFTYPE dispatchRef = 0;
  HREFTYPE eventsRef = 0;
  // Implementation 0 is the interface clients call by default; implementation 1 is marked as a
  // source, so it is the one the control fires its events on. The flags go by these indexes and
  // must follow the matching AddImplType.
  if (FAILED(hr = coclass->SetGuid(guids.coclass)) ||
      FAILED(hr = coclass->SetTypeFlags(TYPEFLAG_FCANCREATE | TYPEFLAG_FCONTROL)) ||
      FAILED(hr = coclass->AddRefTypeInfo(dispatch.get(), &dispatchRef)) ||
      FAILED(hr = coclass->AddImplType(0, dispatchRef)) ||
      FAILED(hr = coclass->SetImplTypeFlags(0, IMPLTYPEFLAG_FDEFAULT)) ||
      FAILED(hr = coclass->AddRefTypeInfo(events.get(), &eventsRef)) ||
      FAILED(hr = coclass->AddImplType(1, eventsRef)) ||
      FAILED(hr = coclass->SetImplTypeFlags(1, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) ||
      FAILED(hr = coclass->LayOut()))
    return hr;
  // CreateTypeLib2 does not save the contents by itself; without this call there would be no
  // library to embed.
  return library->SaveAllChanges();
}

// Succeeds only when the complete file was read; an empty file counts as success and leaves bytes
// empty.
bool ReadWholeFile(const std::string& path, std::vector<BYTE>* bytes) {
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file)
    return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kLargestControl)
    return false;
  bytes->resize(size);
  DWORD read = 0;
  return size == 0 || (ReadFile(file.get(), bytes->data(), size, &read, nullptr) && read == size);
}

// Adds the library to the resources the target already has, since FALSE tells BeginUpdateResourceA
// not to delete them.
bool EmbedLibrary(const std::string& target, const std::vector<BYTE>& library) {
  HANDLE update = BeginUpdateResourceA(target.c_str(), FALSE);
  if (!update)
    return false;
  // The const_cast is there only because the API's data parameter is not const.
  const BOOL added = UpdateResourceA(update, "TYPELIB", MAKEINTRESOURCEA(1), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                     const_cast<BYTE*>(library.data()), static_cast<DWORD>(library.size()));
  // The update handle must be ended in either case: a failed add passes TRUE, which discards the
  // update and leaves the target's resources as they were. The result is true only when both the
  // add and the write succeeded.
  return EndUpdateResourceA(update, added ? FALSE : TRUE) && added;
}

// Carries the settings from CreateTypeLibrary and SetVersion over to SetModel, which refuses to
// run until a target has been given. The reserved calls do nothing but answer E_NOTIMPL.
class TypeLibraryMakerImpl final : public ComObject<TypeLibraryMaker> {
 public:
  HRESULT STDMETHODCALLTYPE Reserved3() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved4() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetVersion(int major, int minor) override {
    // Both numbers are stored as 16-bit values in the library, where 65536 would turn into 0. A
    // rejected pair leaves the earlier version in place.
    if (major < 0 || major > 0xFFFF || minor < 0 || minor > 0xFFFF)
      return E_INVALIDARG;
    major_ = major;
    minor_ = minor;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved8() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved9() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved10() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved11() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved12() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved13() override { return E_NOTIMPL; }
  // Nothing is built here, and the instance id is not checked until SetModel looks it up. A null
  // or empty typeLibName means that the name in the model is used.
  HRESULT STDMETHODCALLTYPE CreateTypeLibrary(int instanceId, const char* targetPath, const char* typeLibName,
                                              int /*newSettingsFlag*/) override {
    if (!targetPath || !*targetPath)
      return E_INVALIDARG;
    instanceId_ = instanceId;
    target_ = targetPath;
    libraryName_ = typeLibName ? Field(typeLibName) : std::string();
    // The GUIDs are derived from the names whether the settings are new or not: fresh ones
    // would be kept nowhere, and the next build of the same settings could not give the
    // control its identity back.
    created_ = true;
    return S_OK;
  }
  // Runs the whole build for the target recorded earlier. S_OK also covers the case where the
  // library could not be embedded and stays as a separate file.
  HRESULT STDMETHODCALLTYPE SetModel(const void* model) override {
    if (!model)
      return E_POINTER;
    if (!created_)
      return E_UNEXPECTED;
    const auto found = Process().instances.find(instanceId_);
    if (found == Process().instances.end() || !found->second)
      return E_INVALIDARG;
    Diagram& top = found->second->top();
    const TypeDescriptor* descriptor = top.boundaryRecords.descriptor();
    std::vector<int> inputs;
    std::vector<int> outputs;
    // Inputs come from the boundary's table B and outputs from its table A, each indexed by pin.
    // Without a descriptor both lists stay empty and the members get the fallback type.
    for (int i = 0; descriptor && i < descriptor->tableB.count; ++i)
      inputs.push_back(descriptor->tableB.pins[i].format);
    for (int i = 0; descriptor && i < descriptor->tableA.count; ++i)
      outputs.push_back(descriptor->tableA.pins[i].format);
    const auto& layout = *static_cast<const ActiveXGenModelLayout*>(model);
    LibraryDescription description;
    if (!DescribeModel(layout, inputs, outputs, &description))
      return E_INVALIDARG;
    // This has to happen before the GUIDs are derived, because the library name is part of what is
    // hashed.
    if (!libraryName_.empty())
      description.libraryName = IdentifierOf(libraryName_.c_str(), libraryName_.size());
    LibraryGuids guids{};
    // The line break cannot occur in an identifier, so class "ab" with library "c" and class "a"
    // with library "bc" give different strings.
    const std::string names = description.className + "\n" + description.libraryName;
    // The prefixes keep the four GUIDs apart although type id and names are the same. Changing a
    // prefix would give every rebuilt control new identities. Members and version are not hashed,
    // so adding a method keeps the GUIDs.
    if (!NameBasedGuid(top.typeId, "library\n" + names, &guids.library) ||
        !NameBasedGuid(top.typeId, "interface\n" + names, &guids.dispatch) ||
        !NameBasedGuid(top.typeId, "events\n" + names, &guids.events) ||
        !NameBasedGuid(top.typeId, "class\n" + names, &guids.coclass))
      return E_FAIL;
    const std::string libraryPath = target_ + ".tlb";
    HRESULT hr = BuildLibrary(description, guids, major_, minor_, Wide(libraryPath));
    // A failed build must not leave a partial .tlb that could be taken for the fallback library.
    if (FAILED(hr)) {
      DeleteFileA(libraryPath.c_str());
      return hr;
    }
    std::vector<BYTE> library;
    if (!ReadWholeFile(libraryPath, &library) || !EmbedLibrary(target_, library))
      return S_OK;  // the library stays beside the control
    DeleteFileA(libraryPath.c_str());
    // Only now does the file have its final size. A target without a marker makes the call fail
    // even though the library is already embedded.
    return PatchMarkerWithFileSize(target_) ? S_OK : E_FAIL;
  }

 private:
  int instanceId_ = 0;
  std::string target_;
  std::string libraryName_;
  // Set by the first successful CreateTypeLibrary and not cleared again, so SetModel may be
  // repeated for the same target.
  bool created_ = false;
  int major_ = 1;
  int minor_ = 0;
};

}  // namespace

VARTYPE VariantTypeOfFormat(int format) {
  switch (format) {
    case FORMAT_BOOL:
      return VT_BOOL;
    case FORMAT_FLOAT:
      return VT_R8;
    case FORMAT_INTEGER:
      return VT_I4;
    case FORMAT_STRING:
      return VT_BSTR;
    // A pulse carries no value; AddMember reads VT_EMPTY as "no parameter".
    case FORMAT_IMPULS:
      return VT_EMPTY;
    // The number of dimensions is dropped: a safe array carries its own, and its type names only
    // the element.
    case FORMAT_FLOAT1:
    case FORMAT_FLOAT2:
    case FORMAT_FLOAT3:
    case FORMAT_FLOATX:
      return VT_ARRAY | VT_R8;
    case FORMAT_INT1:
    case FORMAT_INT2:
    case FORMAT_INT3:
    case FORMAT_INTX:
      return VT_ARRAY | VT_I4;
    case FORMAT_STRING1:
    case FORMAT_STRING2:
    case FORMAT_STRING3:
    case FORMAT_STRINGX:
      return VT_ARRAY | VT_BSTR;
    default:
      return VT_VARIANT;
  }
}

// "2nd value" becomes "2nd_value" and then "_2nd_value". The test covers ASCII only and works byte
// by byte, so it does not depend on the locale, and a two-byte character turns into two
// underscores.
std::string IdentifierOf(const char* name, size_t length) {
  std::string identifier;
  for (size_t i = 0; name && i < length && name[i]; ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    identifier += allowed ? static_cast<char>(c) : '_';
  }
  if (identifier.empty())
    return "NoName";
  if (identifier[0] >= '0' && identifier[0] <= '9')
    identifier.insert(0, "_");
  return identifier;
}

// Goes over the table three times: methods and gets, then puts, then events. Puts need the
// finished gets to pair with, wherever they stand in the table. Members are appended, so
// description should start out empty; after false it may be partly filled and is not to be used.
bool DescribeModel(const ActiveXGenModelLayout& model, const std::vector<int>& inputFormats,
                   const std::vector<int>& outputFormats, LibraryDescription* description) {
  if (model.count < 0 || model.count > kLargestTable || (model.count > 0 && !model.table))
    return false;
  const PinAssignment* table = model.table;
  const int count = model.count;
  auto isGet = [](const PinAssignment& entry, int direction, int pin) {
    return entry.role == kRoleGet && entry.direction == direction && entry.pin == pin;
  };
  description->className = IdentifierOf(model.className, kFieldLength);
  description->libraryName = IdentifierOf(model.typeLibName, kFieldLength);
  std::vector<LibraryMember>& members = description->members;
  // Two sets, because events live in an interface of their own: a method and an event may both be
  // called "Changed".
  MemberNames methodNames, eventNames;
  DISPID nextId = 1;
  std::vector<std::pair<int, size_t>> getsByInput;  // input pin -> its member
  for (int i = 0; i < count; ++i) {
    const PinAssignment& entry = table[i];
    if (entry.direction != kInput || (entry.role != kRoleMethod && entry.role != kRoleGet))
      continue;
    LibraryMember member{MemberKind::kMethod, {}, Field(entry.text), VariantTypeOfFormat(FormatAt(inputFormats, entry.pin)),
                         nextId++};
    // A get takes two entries: this one on the input side, and one on the output side whose pin is
    // this entry's partner. The value's type comes from the output pin, replacing the one taken
    // from the input.
    if (entry.role == kRoleGet) {
      const PinAssignment* output = std::find_if(table, table + count, [&](const PinAssignment& other) {
        return isGet(other, kOutput, entry.partner);
      });
      if (output == table + count)
        return false;
      member.kind = MemberKind::kPropertyGet;
      member.type = VariantTypeOfFormat(FormatAt(outputFormats, output->pin));
      // The member is pushed just below, so the current size is its index. An index stays valid
      // when the vector grows; a pointer would not.
      getsByInput.emplace_back(entry.pin, members.size());
    }
    member.name = methodNames.Unique(IdentifierOf(entry.name, kFieldLength));
    members.push_back(member);
  }
  // A get can be completed by one put only; a second one with the same partner becomes a property
  // with its own name and id.
  std::vector<size_t> getsWithPut;
  for (int i = 0; i < count; ++i) {
    const PinAssignment& entry = table[i];
    if (entry.direction != kInput || entry.role != kRolePut)
      continue;
    LibraryMember member{MemberKind::kPropertyPut, {}, Field(entry.text),
                         VariantTypeOfFormat(FormatAt(inputFormats, entry.pin)), 0};
    // A put names its get by the get's input pin. If the get on input pin 2 is "Level" with id 3,
    // a put with partner 2 also becomes "Level" with id 3, whatever its own name is.
    const auto get = std::find_if(getsByInput.begin(), getsByInput.end(),
                                  [&](const std::pair<int, size_t>& g) { return g.first == entry.partner; });
    // The end test has to come first, because get->second may be read only for a get that was
    // found.
    const bool paired = get != getsByInput.end() &&
                        std::find(getsWithPut.begin(), getsWithPut.end(), get->second) == getsWithPut.end();
    if (paired) {
      // The put completes its get's property: same name, same dispatch id.
      getsWithPut.push_back(get->second);
      member.name = members[get->second].name;
      member.id = members[get->second].id;
    } else {
      member.name = methodNames.Unique(IdentifierOf(entry.name, kFieldLength));
      member.id = nextId++;
    }
    members.push_back(member);
  }
  // Event ids start from 1 again; they need to differ only within the events interface.
  DISPID nextEventId = 1;
  for (int i = 0; i < count; ++i) {
    const PinAssignment& entry = table[i];
    if (entry.direction != kOutput || entry.role != kRoleEvent)
      continue;
    LibraryMember member{MemberKind::kEvent, {}, Field(entry.text),
                         VariantTypeOfFormat(FormatAt(outputFormats, entry.pin)), nextEventId++};
    member.name = eventNames.Unique(IdentifierOf(entry.name, kFieldLength));
    members.push_back(member);
  }
  return true;
}

// The provider every name-based GUID is hashed with, acquired on first use and held for the
// life of the process (0 when there is none). Acquiring one loads the provider's library: it
// costs far more than the hash, and on some systems memory its release does not give back,
// while a diagram hashes a name for each level it loads.
HCRYPTPROV HashProvider() {
  // The initializer runs once, even with several threads calling, and a failure is kept as well:
  // after a 0 no further attempt is made.
  static const HCRYPTPROV provider = [] {
    HCRYPTPROV acquired = 0;
    // Hashing needs no stored keys, and CRYPT_VERIFYCONTEXT avoids opening a key container for
    // them.
    return CryptAcquireContextA(&acquired, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT) ? acquired : 0;
  }();
  return provider;
}

// Hashes the namespace bytes followed by the name and shapes the first 16 of the 20 digest bytes
// into a GUID. On failure *out is left untouched.
bool NameBasedGuid(const GUID& space, const std::string& name, GUID* out) {
  const HCRYPTPROV provider = HashProvider();
  if (!provider)
    return false;
  HCRYPTHASH hash = 0;
  if (!CryptCreateHash(provider, CALG_SHA1, 0, 0, &hash))
    return false;
  ScopeExit destroyHash([&] { CryptDestroyHash(hash); });
  // The namespace in network byte order, as name-based UUIDs hash it.
  BYTE spaceBytes[16] = {
      BYTE(space.Data1 >> 24), BYTE(space.Data1 >> 16), BYTE(space.Data1 >> 8), BYTE(space.Data1),
      BYTE(space.Data2 >> 8),  BYTE(space.Data2),        BYTE(space.Data3 >> 8), BYTE(space.Data3),
  };
  // Data4 is a byte array already, so it has no byte order to change.
  std::memcpy(spaceBytes + 8, space.Data4, 8);
  BYTE digest[kSha1Length] = {};
  DWORD digestLength = sizeof digest;
  if (!CryptHashData(hash, spaceBytes, sizeof spaceBytes, 0) ||
      !CryptHashData(hash, reinterpret_cast<const BYTE*>(name.data()), static_cast<DWORD>(name.size()), 0) ||
      !CryptGetHashParam(hash, HP_HASHVAL, digest, &digestLength, 0) || digestLength != kSha1Length)
    return false;
  // The upper four bits become the version: 0xA7 turns into 0x57, and Data3 then starts with the
  // hex digit 5.
  digest[6] = static_cast<BYTE>((digest[6] & 0x0F) | 0x50);
  // The top two bits become binary 10, the standard UUID variant: 0xFF turns into 0xBF.
  digest[8] = static_cast<BYTE>((digest[8] & 0x3F) | 0x80);
  // The digest is read as big-endian, the counterpart of the order in which the namespace was
  // hashed.
  out->Data1 = (DWORD(digest[0]) << 24) | (DWORD(digest[1]) << 16) | (DWORD(digest[2]) << 8) | digest[3];
  out->Data2 = static_cast<WORD>((digest[4] << 8) | digest[5]);
  out->Data3 = static_cast<WORD>((digest[6] << 8) | digest[7]);
  std::memcpy(out->Data4, digest + 8, 8);
  return true;
}

bool PatchMarkerWithFileSize(const std::string& path) {
  // Share mode 0 keeps others from opening the file while its size is taken and written, and fails
  // if someone already has it open in a conflicting way.
  UniqueFile file(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  if (!file)
    return false;
  const DWORD size = GetFileSize(file.get(), nullptr);
  if (size == INVALID_FILE_SIZE || size > kLargestControl)
    return false;
  std::vector<BYTE> image(size);
  DWORD done = 0;
  if (size > 0 && (!ReadFile(file.get(), image.data(), size, &done, nullptr) || done != size))
    return false;
  const size_t whole = kMarkerTextLength + kMarkerDigits;
  // Adding to at, rather than subtracting whole from the size, keeps the unsigned arithmetic right
  // for files shorter than a marker.
  for (size_t at = 0; at + whole <= image.size(); ++at) {
    if (std::memcmp(image.data() + at, kControlMarker.data(), kMarkerTextLength) != 0)
      continue;
    const BYTE* digits = image.data() + at + kMarkerTextLength;
    // The marker text alone is not enough: a copy not followed by digits is passed over and the
    // search goes on.
    if (!std::all_of(digits, digits + kMarkerDigits, [](BYTE c) { return c >= '0' && c <= '9'; }))
      continue;
    char text[kMarkerDigits + 1];
    // A size of 123456 is written as "00123456". The padding fills the digit field exactly, so the
    // file keeps its length and the number stays true.
    snprintf(text, sizeof text, "%08lu", static_cast<unsigned long>(size));
    const LONG offset = static_cast<LONG>(at + kMarkerTextLength);
    // Reading left the file position at the end, so it has to be moved back first. The terminator
    // in text is not written.
    return SetFilePointer(file.get(), offset, nullptr, FILE_BEGIN) == static_cast<DWORD>(offset) &&
           WriteFile(file.get(), text, kMarkerDigits, &done, nullptr) && done == kMarkerDigits;
  }
  return false;
}

HRESULT CreateTypeLibraryMaker(REFIID iid, void** out) {
  if (!out)
    return E_POINTER;
  *out = nullptr;
  auto* maker = new (std::nothrow) TypeLibraryMakerImpl;
  if (!maker)
    return E_OUTOFMEMORY;
  // The caller's reference comes from QueryInterface; the Release after it gives up the one from
  // creation, so an unsupported iid leaves no object behind.
  const HRESULT hr = maker->QueryInterface(iid, out);
  maker->Release();
  return hr;
}

}  // namespace tolq::engine
