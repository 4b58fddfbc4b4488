/*
 * Works out which pins a container needs for the chosen members of its control, with number,
 * format, name, position and mapper settings for each. Methods come first, then events, then the
 * property pins. For each member the codes of its parameters are collected, reduced to one format,
 * and written back into the description as well as into the plan. Positions are set last because
 * they depend on the final counts.
 */
#include "ContainerPins.h"

#include <cstring>
#include <iterator>

#include "editor/InnerRebuild.h"
#include "VariantMarshal.h"

namespace tolq::axc {

namespace {

using ax::OcxMemberEntry;
using ax::OcxParamEntry;

// A structure format's name holds at most this many characters.
constexpr std::size_t kFormatNameLength = 63;
constexpr int kStructFlags = 1;

enum class Items { kInputs, kAll, kAnswer };

// The value formats of the items a block of the member holds.
std::vector<int> ItemCodes(const OcxMemberEntry& member, Items items) {
  // The result's code goes first, ahead of the output parameters. A method with input a, output b
  // and a result yields {a} for kInputs and {result, b} for kAnswer. A parameter flagged both in
  // and out appears in both blocks, and codes of 0 or below are left out.
  std::vector<int> codes;
  if (items == Items::kAnswer && member.resultCode > 0)
    codes.push_back(member.resultCode);
  const int count = member.params ? member.paramCount : 0;
  for (int i = 0; i < count; ++i) {
    const OcxParamEntry& p = member.params[i];
    if (p.dataCode <= 0)
      continue;
    const bool taken = items == Items::kAll || (items == Items::kInputs && (p.flags & ax::kParamIn)) ||
                       (items == Items::kAnswer && (p.flags & ax::kParamOut));
    if (taken)
      codes.push_back(p.dataCode);
  }
  return codes;
}

// No code gives an Impuls and a single code is its own format; only two or more need a structure.
// The description points into codes, so it is valid only during the call to makeFormat. Without a
// maker the format is 0.
int FormatOf(const std::vector<int>& codes, const char* name, const StructFormatMaker& makeFormat) {
  if (codes.empty())
    return FORMAT_IMPULS;
  if (codes.size() == 1)
    return codes[0];
  FormatDescB description{};
  std::strncpy(description.name, name, kFormatNameLength);
  description.flags = kStructFlags;
  description.memberCount = static_cast<int>(codes.size());
  description.members = codes.data();
  return makeFormat ? makeFormat(description) : 0;
}

// "Name(a, b)" and a line break, with the parameters of the given direction.
std::string PinName(const OcxMemberEntry& member, unsigned short direction) {
  std::string name = member.name;
  name += '(';
  const int count = member.params ? member.paramCount : 0;
  bool first = true;
  for (int i = 0; i < count; ++i) {
    if (!(member.params[i].flags & direction))
      continue;
    if (!first)
      name += ", ";
    name += member.params[i].name;
    first = false;
  }
  name += ")\n";
  return name;
}

// The property pins pass a null member, which leaves the id, the invoke kind and the name zeroed;
// their mappers are told apart by the mode alone.
MapperSettings Settings(int format, const OcxMemberEntry* member, CallMode mode) {
  MapperSettings settings{};
  settings.format = format;
  settings.mode = mode;
  if (member) {
    settings.memberId = member->memberId;
    settings.invokeKind = member->invokeKind;
    // At most one byte less than the field: the zeroed record keeps the terminator.
    std::memcpy(settings.name, member->name, strnlen(member->name, kMemberNameSize - 1));
  }
  return settings;
}

bool IsCallable(const OcxMemberEntry& member) {
  return member.invokeKind == ax::kInvokeMethod || member.invokeKind == ax::kInvokeGet ||
         member.invokeKind == ax::kInvokePut;
}

}  // namespace

ContainerPlan PlanContainerPins(OcxControlDescription& description, const StructFormatMaker& makeFormat,
                                const PropertyPinTexts& texts) {
  ContainerPlan plan;
  // Numbers are handed out per side in the order of the calls, so the order below fixes the pin
  // numbers. The first three inputs become 4, 5 and 6, while the first output becomes 2.
  auto add = [&plan](bool input, int format, std::string name, const MapperSettings& mapper) {
    ContainerPin pin;
    pin.input = input;
    pin.number = input ? editor::kFirstGeneratedInput + plan.inputs++ : editor::kFirstGeneratedOutput + plan.outputs++;
    pin.format = format;
    pin.name = std::move(name);
    pin.mapper = mapper;
    plan.pins.push_back(std::move(pin));
  };
  for (int i = 0; i < description.GetMethodCount(); ++i) {
    OcxMemberEntry& method = *description.GetMethod(i);
    if (!(method.flags & ax::kMemberChosen) || !IsCallable(method))
      continue;
    // Must run before ItemCodes, which reads the parameters' data codes.
    ax::PrepareMemberTypes(method);
    method.inputFormat = FormatOf(ItemCodes(method, Items::kInputs), method.name, makeFormat);
    method.outputFormat = FormatOf(ItemCodes(method, Items::kAnswer), method.name, makeFormat);
    const bool answers = method.outputFormat != FORMAT_IMPULS;
    // The flag is cleared as well as set, because the description may carry it from an earlier
    // plan.
    method.flags = answers ? method.flags | ax::kMemberHasOutput : method.flags & ~ax::kMemberHasOutput;
    add(true, method.inputFormat, PinName(method, ax::kParamIn), Settings(method.inputFormat, &method, kModeCall));
    if (answers)
      add(false, method.outputFormat, PinName(method, ax::kParamOut),
          Settings(method.outputFormat, &method, kModeResult));
  }
  for (int i = 0; i < description.GetEventCount(); ++i) {
    OcxMemberEntry& event = *description.GetEvent(i);
    if (!(event.flags & ax::kMemberChosen))
      continue;
    ax::PrepareMemberTypes(event);
    // The directions are those of the control's side: the event's input format holds what the
    // event delivers and so belongs to an output pin. The answer side becomes an input pin,
    // present only if there is something to write back.
    event.inputFormat = FormatOf(ItemCodes(event, Items::kAll), event.name, makeFormat);
    event.outputFormat = FormatOf(ItemCodes(event, Items::kAnswer), event.name, makeFormat);
    add(false, event.inputFormat, PinName(event, ax::kParamIn), Settings(event.inputFormat, &event, kModeEvent));
    if (event.outputFormat != FORMAT_IMPULS)
      add(true, event.outputFormat, PinName(event, ax::kParamOut),
          Settings(event.outputFormat, &event, kModeEventReturn));
  }
  // These three pins depend on the control having properties at all, not on any being chosen.
  if (description.GetPropertyCount() > 0) {
    add(true, FORMAT_STRING, texts.read, Settings(FORMAT_STRING, nullptr, kModeReadProperty));
    const int strings[] = {FORMAT_STRING, FORMAT_STRING};
    FormatDescB writeFormat{};
    std::strncpy(writeFormat.name, texts.writeFormat.c_str(), kFormatNameLength);
    writeFormat.flags = kStructFlags;
    writeFormat.memberCount = static_cast<int>(std::size(strings));
    writeFormat.members = strings;
    const int format = makeFormat ? makeFormat(writeFormat) : 0;
    add(true, format, texts.write, Settings(format, nullptr, kModeWriteProperty));
    add(false, FORMAT_STRING, texts.value, Settings(FORMAT_STRING, nullptr, kModePropertyValue));
  }
  for (ContainerPin& pin : plan.pins) {
    // Divides each side evenly and keeps pins off the corners: with 3 inputs, numbers 4, 5 and 6
    // have positions 1, 2 and 3 and land at 0.25, 0.5 and 0.75.
    const int position =
        pin.number - (pin.input ? editor::kFirstGeneratedInput : editor::kFirstGeneratedOutput) + 1;
    const int count = pin.input ? plan.inputs : plan.outputs;
    pin.y = static_cast<double>(position) / (count + 1);
  }
  return plan;
}

}  // namespace tolq::axc
