// The document's data types as pin formats of a symbol diagram: each user type is registered
// with the diagram's engine instance (members' types first) and its format id kept as the
// type's stored id, which the symbol's pins then carry.
#pragma once
#include <cstdint>
#include <vector>

#include "DllDesc.h"
#include "engine/include/TolqEngine.h"

namespace tolq::designer {

// A type's transient mark while the formats are registered: registered in this pass. The same
// bit as the header writer's pass mark; each pass clears it before and after.
inline constexpr std::uint32_t kTypeRegistered = kTypeHeaderWritten;
// The descriptor flags: the type's format flags without the input bit, with the four bits
// every registered user format has.
inline constexpr std::uint32_t kDescriptorClearedFlags = kFormatInput;
inline constexpr std::uint32_t kDescriptorSetFlags = kFormatOutput | kFormatMemberType | kFormatValue | kFormatReturnValue;

// A type's engine descriptor; `members` holds the member values it points to (the members'
// values for an enumeration, else their types' stored ids). False when a member's type is
// missing.
bool BuildFormatDescriptor(const CDllDesc& doc, const CTypDesc& type, FormatDescB* descriptor,
                           std::vector<int>* members);

// Registers one type (its members' types first): false when a member's type is missing, a type
// is among its own members or the engine refuses a format.
bool RegisterUserType(EngineInstance& instance, CDllDesc& doc, CTypDesc& type);
// Registers every type of the document, in list order: false at the first failure.
bool RegisterDocumentFormats(EngineInstance& instance, CDllDesc& doc);

}  // namespace tolq::designer
