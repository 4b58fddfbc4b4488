/*
 * Fills, copies, saves and restores the description of an ActiveX control. It is filled either by
 * asking the control-information server or from a saved record, and both ways build members whose
 * entry must point at the member's own parameter array, which Attach sets once that array has its
 * final size. Loading parses into locals and takes them over only when the whole record was read,
 * whereas describing fills the object directly. When memory runs out while lists are built, the
 * list or the whole description ends empty rather than half filled.
 */
#include "ControlDescription.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "AxcLibrary.h"
#include "AxcRes.h"
#include "base/Handles.h"
#include "OcxInterfaces.h"
#include "framework/StateBuffer.h"

namespace tolq::axc {

namespace {

// Entries are saved byte for byte, so their size is part of the saved form.
static_assert(sizeof(OcxPropertyEntry) == 776);

// Looks at no more than N - 1 bytes of the source, so a text without a terminator is cut, not
// overrun. Bytes behind the new terminator keep their old content.
template <std::size_t N>
void CopyName(char (&to)[N], const char* from) {
  const std::size_t length = strnlen(from, N - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

// Texts of stored entries end inside their fields.
template <std::size_t N>
void Terminate(char (&text)[N]) {
  text[N - 1] = '\0';
}

void TerminateTexts(OcxMemberEntry& entry) {
  Terminate(entry.typeName);
  Terminate(entry.name);
  Terminate(entry.doc);
}
void TerminateTexts(OcxParamEntry& param) {
  Terminate(param.name);
  Terminate(param.typeName);
}
void TerminateTexts(OcxPropertyEntry& property) {
  Terminate(property.typeName);
  Terminate(property.name);
  Terminate(property.doc);
}

void AppendBytes(std::vector<BYTE>& out, const void* data, std::size_t size) {
  const BYTE* bytes = static_cast<const BYTE*>(data);
  out.insert(out.end(), bytes, bytes + size);
}

// The length counts the terminator: a text of 3 characters is saved as 4, followed by 4 bytes.
void AppendText(std::vector<BYTE>& out, const std::string& text) {
  const int32_t length = static_cast<int32_t>(text.size() + 1);
  AppendBytes(out, &length, sizeof length);
  AppendBytes(out, text.c_str(), text.size() + 1);
}

// Whether `count` entries of `size` bytes remain to be read.
bool EntriesRemain(const RecordReader& reader, long long count, std::size_t size) {
  // Asked before memory is reserved, so a wrong count in a record cannot cause a huge allocation.
  // The product is formed in 64 bits: 65535 entries of 776 bytes are 50855160.
  return count * static_cast<long long>(size) <= reader.Remaining();
}

bool ReadText(RecordReader& reader, std::string* out) {
  int32_t length = 0;
  // Even an empty text has length 1 for its terminator, so 0 is refused like a negative length.
  if (!reader.Read(&length) || length <= 0 || length > reader.Remaining())
    return false;
  std::string text(static_cast<std::size_t>(length), '\0');
  if (!reader.Take(text.data(), length) || text.back() != '\0')
    return false;
  // A zero inside the stored text ends it there, which keeps size() and c_str() in agreement.
  text.resize(std::strlen(text.c_str()));
  *out = std::move(text);
  return true;
}

}  // namespace

// The copied entry still points at the other member's parameters, so it must be attached to the
// copied array. The defaulted move needs no such step: the vector hands over its buffer, and the
// pointer stays right.
OcxControlDescription::Member::Member(const Member& other) : entry(other.entry), params(other.params) { Attach(); }

OcxMemberEntry* OcxControlDescription::GetEvent(int index) {
  // The entry lies inside the vector; the pointer is good only until the description is cleared or
  // filled again.
  return index >= 0 && index < GetEventCount() ? &events_[index].entry : nullptr;
}
OcxMemberEntry* OcxControlDescription::GetMethod(int index) {
  return index >= 0 && index < GetMethodCount() ? &methods_[index].entry : nullptr;
}
OcxPropertyEntry* OcxControlDescription::GetProperty(int index) {
  return index >= 0 && index < GetPropertyCount() ? &properties_[index] : nullptr;
}

// The id alone is not enough, because the get and put accessors of one property share it and
// differ in invokeKind.
OcxMemberEntry* OcxControlDescription::Find(std::vector<Member>& members, int memberId, int invokeKind) {
  for (Member& m : members)
    if (m.entry.memberId == memberId && m.entry.invokeKind == invokeKind)
      return &m.entry;
  return nullptr;
}
OcxMemberEntry* OcxControlDescription::FindEvent(int memberId, int invokeKind) {
  return Find(events_, memberId, invokeKind);
}
OcxMemberEntry* OcxControlDescription::FindMethod(int memberId, int invokeKind) {
  return Find(methods_, memberId, invokeKind);
}
OcxPropertyEntry* OcxControlDescription::FindProperty(const char* name) {
  if (!name)
    return nullptr;
  for (OcxPropertyEntry& p : properties_)
    if (std::strcmp(p.name, name) == 0)
      return &p;
  return nullptr;
}

void OcxControlDescription::ClearDescription() {
  progId_.clear();
  name_.clear();
  clsid_ = {};
  events_.clear();
  methods_.clear();
  properties_.clear();
}

void OcxControlDescription::CopyDescription(const OcxControlDescription& other) {
  // Copying onto itself would otherwise clear the source before it is read.
  if (&other == this)
    return;
  ClearDescription();
  if (other.name_.empty() || other.progId_.empty())
    return;
  try {
    progId_ = other.progId_;
    name_ = other.name_;
    clsid_ = other.clsid_;
    // Member has no copy assignment, so the list is copy-constructed and then moved in; the copy
    // constructor attaches each entry.
    events_ = std::vector<Member>(other.events_);
    methods_ = std::vector<Member>(other.methods_);
    properties_ = other.properties_;
  } catch (const std::bad_alloc&) {
    ClearDescription();
  }
}

void OcxControlDescription::SaveMembers(const std::vector<Member>& members, std::vector<BYTE>& out) {
  // Fits because both ways of filling a list stop at 65535 members.
  const uint16_t count = static_cast<uint16_t>(members.size());
  AppendBytes(out, &count, sizeof count);
  for (const Member& m : members) {
    // The parameter pointer means nothing once saved: it is written as 0, so that a
    // description saves to the same bytes every time.
    OcxMemberEntry entry = m.entry;
    entry.params = nullptr;
    AppendBytes(out, &entry, sizeof entry);
    // No separate count is written: the reader takes paramCount from the entry before, so it must
    // equal the size of this array.
    AppendBytes(out, m.params.data(), m.params.size() * sizeof(OcxParamEntry));
  }
}

std::vector<BYTE> OcxControlDescription::SaveDescription() const {
  std::vector<BYTE> out;
  if (name_.empty() || progId_.empty())
    return out;
  try {
    AppendText(out, progId_);
    AppendText(out, name_);
    AppendBytes(out, &clsid_, sizeof clsid_);
    SaveMembers(events_, out);
    SaveMembers(methods_, out);
    const uint16_t count = static_cast<uint16_t>(properties_.size());
    AppendBytes(out, &count, sizeof count);
    AppendBytes(out, properties_.data(), properties_.size() * sizeof(OcxPropertyEntry));
  } catch (const std::bad_alloc&) {
    // A record cut short by lack of memory is dropped whole.
    out.clear();
  }
  return out;
}

namespace {

// Reads one list of members whole: false at the first thing that does not fit.
template <class MemberT>
bool ReadMembers(RecordReader& reader, std::vector<MemberT>* out) {
  uint16_t count = 0;
  // Each member takes at least one entry, so this is a lower bound; parameters are checked one
  // member at a time below.
  if (!reader.Read(&count) || !EntriesRemain(reader, count, sizeof(OcxMemberEntry)))
    return false;
  out->reserve(count);
  for (int i = 0; i < count; ++i) {
    MemberT m;
    if (!reader.Read(&m.entry))
      return false;
    // The count comes from the record and is checked before it sizes anything. Two parameters, for
    // example, need 1048 more bytes.
    const int params = m.entry.paramCount;
    if (params < 0 || params > kMaxParams || !EntriesRemain(reader, params, sizeof(OcxParamEntry)))
      return false;
    m.params.resize(static_cast<std::size_t>(params));
    if (!reader.Take(m.params.data(), params * static_cast<int>(sizeof(OcxParamEntry))))
      return false;
    TerminateTexts(m.entry);
    for (OcxParamEntry& p : m.params)
      TerminateTexts(p);
    // Replaces whatever pointer value the record held. It must follow the resize, which sets the
    // final buffer.
    m.Attach();
    out->push_back(std::move(m));
  }
  return true;
}

}  // namespace

int OcxControlDescription::LoadDescription(const void* record, int length) {
  if (!record || length <= 0)
    return 1;
  RecordReader reader(record, length);
  std::string progId, name;
  CLSID clsid{};
  std::vector<Member> events, methods;
  std::vector<OcxPropertyEntry> properties;
  bool whole = false;
  try {
    uint16_t count = 0;
    // The reads follow the saved order, and the first one that fails skips the rest.
    whole = ReadText(reader, &progId) && ReadText(reader, &name) && reader.Read(&clsid) &&
            ReadMembers(reader, &events) && ReadMembers(reader, &methods) && reader.Read(&count) &&
            EntriesRemain(reader, count, sizeof(OcxPropertyEntry));
    if (whole) {
      properties.resize(count);
      whole = reader.Take(properties.data(), count * static_cast<int>(sizeof(OcxPropertyEntry)));
      for (OcxPropertyEntry& p : properties)
        TerminateTexts(p);
    }
  } catch (const std::bad_alloc&) {
    whole = false;
  }
  ClearDescription();
  if (!whole)
    return 0;
  // Moving the lists keeps each member's parameter buffer in place, so the attached pointers
  // remain valid.
  progId_ = std::move(progId);
  name_ = std::move(name);
  clsid_ = clsid;
  events_ = std::move(events);
  methods_ = std::move(methods);
  properties_ = std::move(properties);
  return 1;
}

namespace {

// The described functions of a type information as member entries.
template <class MemberT>
void DescribeMembers(IOcxControlInfo* info, ITypeInfo* typeInfo, std::vector<MemberT>* out) {
  USHORT count = 0;
  if (!typeInfo || !info->GetFunctionCount(typeInfo, &count))
    return;
  try {
    out->reserve(count);
    for (int i = 0; i < count; ++i) {
      OcxMemberDesc desc{};
      // A function the server cannot describe is left out, so positions in the list may differ
      // from the function's index in the type information.
      if (!info->DescribeFunction(typeInfo, i, &desc))
        continue;
      // Takes charge of the server's array at once, so it is released at the end of each round,
      // also when an allocation below throws.
      UniqueCoTaskMem<OcxParamDesc> serverParams(desc.params);
      MemberT m;
      OcxMemberEntry& e = m.entry;
      e.vt = desc.vt;
      e.modifier = desc.modifier;
      CopyName(e.typeName, desc.typeName);
      CopyName(e.name, desc.name);
      CopyName(e.doc, desc.doc);
      e.memberId = desc.memberId;
      e.invokeKind = desc.invokeKind;
      // Without an array the count is 0 whatever the server reports; a count of 2000 is cut to
      // 1024, the limit the loader also enforces.
      const int params = desc.params ? std::clamp(desc.paramCount, 0, kMaxParams) : 0;
      e.paramCount = params;
      m.params.resize(static_cast<std::size_t>(params));
      for (int p = 0; p < params; ++p) {
        const OcxParamDesc& from = desc.params[p];
        OcxParamEntry& to = m.params[p];
        to = {};
        to.vt = from.vt;
        to.modifier = from.modifier;
        to.flags = from.flags;
        CopyName(to.name, from.name);
        CopyName(to.typeName, from.typeName);
      }
      m.Attach();
      out->push_back(std::move(m));
      if (static_cast<int>(out->size()) == kMaxMembers)
        break;
    }
  } catch (const std::bad_alloc&) {
    // The list is complete or empty, never a part of the functions.
    out->clear();
  }
}

}  // namespace

int OcxControlDescription::DescribeControl(const char* name, const char* progId, const CLSID& clsid) {
  ComPtr<IOcxControlInfo> info;
  if (FAILED(CoCreateInstance(CLSID_OcxControlInfo, nullptr, CLSCTX_INPROC_SERVER, IID_IOcxControlInfo,
                              info.put_void())) ||
      !info)
    return 0;
  ClearDescription();
  name_ = name ? name : "";
  progId_ = progId ? progId : "";
  clsid_ = clsid;
  DWORD words[4];
  // The server takes the CLSID as four 32-bit values; copying the 16 bytes keeps their order in
  // memory.
  std::memcpy(words, &clsid, sizeof words);
  if (FAILED(info->LoadByClsid(words[0], words[1], words[2], words[3]))) {
    ShowAxcMessage(IDS_AXC_NOT_INSTALLED, name_.c_str());
    return 0;
  }
  info->CollectTypeInfo();
  // A null interface leaves its list empty, and the control still counts as described.
  DescribeMembers(info.get(), info->GetEventInterface(), &events_);
  ITypeInfo* defaultInterface = info->GetDefaultInterface();
  DescribeMembers(info.get(), defaultInterface, &methods_);
  USHORT variables = 0;
  if (defaultInterface && info->GetVariableCount(defaultInterface, &variables)) {
    try {
      properties_.reserve(variables);
      for (int i = 0; i < variables; ++i) {
        OcxPropertyEntry property{};
        if (info->DescribeVariable(defaultInterface, i, &property)) {
          TerminateTexts(property);
          properties_.push_back(property);
        }
      }
    } catch (const std::bad_alloc&) {
      // Only the variables are lost here; events and methods stay and the result is still 1.
      properties_.clear();
    }
  }
  return 1;
}

}  // namespace tolq::axc
