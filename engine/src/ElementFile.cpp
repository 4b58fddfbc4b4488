/*
 * Turns a short text description into the bytes of an element or component file.
 * ParseElementDescription cuts the text into lines and hands each key and value to ParseLine,
 * which fills an ElementDescription; the required keys and the pin orders can only be judged after
 * the last line. MakeElementFileImage builds a temporary engine instance from such a description,
 * adds and wires the boundary pins, and has the instance written as an image. It does not check
 * the orders again, so a description filled in by other means must already satisfy OrderFits.
 */
#include "ElementFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "DiagramFile.h"
#include "Instance.h"
#include "ModelCopy.h"
#include "base/TextCopy.h"
#include "TypeLibraryMaker.h"

namespace tolq::engine {

namespace {

// The result is a view into the caller's text. The carriage return counts as blank so that lines
// ending in CR LF parse like lines ending in LF.
std::string_view Trim(std::string_view s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string_view::npos)
    return {};
  const auto last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

// UTF-8 to Windows-1252; false for bytes that are not UTF-8 or characters 1252 lacks.
bool ToWindows1252(std::string_view utf8, std::string* out) {
  out->clear();
  // Empty text has to leave here: the conversion calls return 0 for a zero length, which the
  // checks below take as a failure.
  if (utf8.empty())
    return true;
  // The first call only measures. With MB_ERR_INVALID_CHARS it returns 0 for malformed UTF-8
  // instead of putting in replacement characters.
  const int wide = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), static_cast<int>(utf8.size()),
                                       nullptr, 0);
  if (wide <= 0)
    return false;
  std::wstring text(wide, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), wide);
  BOOL lost = FALSE;
  // No best fit: a character 1252 lacks must not turn silently into a look-alike.
  const int narrow = WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text.data(), wide, nullptr, 0, nullptr, &lost);
  // The system sets lost when a character had to be replaced by the default one, so a name is
  // either converted exactly or refused.
  if (narrow <= 0 || lost)
    return false;
  out->resize(narrow);
  WideCharToMultiByte(1252, WC_NO_BEST_FIT_CHARS, text.data(), wide, out->data(), narrow, nullptr, nullptr);
  return true;
}

// A whole decimal or 0x-hexadecimal number that fits an int.
bool ParseNumber(std::string_view text, int* value) {
  const std::string s(text);
  if (s.empty())
    return false;
  char* end = nullptr;
  // strtoll sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would otherwise look like a failure.
  errno = 0;
  // Base 0 takes the base from the prefix: 16 and 0x10 both give 16, and a leading zero reads as
  // octal, so 010 gives 8. Text after the number stops the scan before the terminator and is
  // refused below, as is 0x80000000, which is one above INT32_MAX.
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
    return false;
  *value = static_cast<int>(v);
  return true;
}

bool ParseGuid(std::string_view text, GUID* guid) {
  // 38 characters are 32 hexadecimal digits, 4 hyphens and 2 braces. The array has one element
  // more, whose zero ends the string for IIDFromString.
  if (text.size() != 38)
    return false;
  wchar_t wide[39] = {};
  for (std::size_t i = 0; i < text.size(); ++i)
    wide[i] = static_cast<unsigned char>(text[i]);
  return SUCCEEDED(IIDFromString(wide, guid));
}

// "format name": a pin of the element's own.
bool ParsePin(std::string_view value, DescribedPin* pin, std::string* error) {
  const auto space = value.find_first_of(" \t");
  // Without a blank, space is npos and substr takes the whole value, so "3" alone is a pin of
  // format 3 with an empty name.
  if (!ParseNumber(value.substr(0, space), &pin->format) || pin->format <= FORMAT_NONE) {
    *error = "a pin needs a positive format id";
    return false;
  }
  if (!ToWindows1252(space == std::string_view::npos ? std::string_view{} : Trim(value.substr(space)), &pin->name)) {
    *error = "the pin name is not UTF-8 or has characters Windows-1252 lacks";
    return false;
  }
  return true;
}

// "width height caption": the symbol's size and the text drawn on it.
bool ParseSymbol(std::string_view value, DescribedSymbol* symbol, std::string* error) {
  // For "48 24 Knopf" first is 2, rest becomes "24 Knopf", second is 2 within rest, and the
  // caption is "Knopf". The caption may contain blanks, since only the first two are used to
  // split.
  const auto first = value.find_first_of(" \t");
  const std::string_view rest = first == std::string_view::npos ? std::string_view{} : Trim(value.substr(first));
  const auto second = rest.find_first_of(" \t");
  // A value with a width alone leaves rest empty, which ParseNumber refuses. The message below
  // spells out the limit, so it has to change together with kMaxDescribedSymbolSide.
  if (!ParseNumber(value.substr(0, first), &symbol->width) || !ParseNumber(rest.substr(0, second), &symbol->height) ||
      symbol->width <= 0 || symbol->height <= 0 || symbol->width > kMaxDescribedSymbolSide ||
      symbol->height > kMaxDescribedSymbolSide) {
    *error = "a symbol needs a width and a height of 1 to 256";
    return false;
  }
  if (!ToWindows1252(second == std::string_view::npos ? std::string_view{} : Trim(rest.substr(second)),
                     &symbol->caption)) {
    *error = "the symbol caption is not UTF-8 or has characters Windows-1252 lacks";
    return false;
  }
  return true;
}

// "n n ...": own pin numbers, at least one.
bool ParseOrder(std::string_view value, std::vector<int>* order, std::string* error) {
  // A repeated order line replaces the earlier one, while repeated pin lines add pins. Duplicates
  // and numbers beyond the last pin pass here, because the pin lines may still follow; OrderFits
  // judges them at the end.
  order->clear();
  while (!value.empty()) {
    const auto space = value.find_first_of(" \t");
    int number = 0;
    if (!ParseNumber(value.substr(0, space), &number) || number <= 0) {
      *error = "an order lists own pin numbers from 1";
      return false;
    }
    order->push_back(number);
    // Trimming the rest removes runs of blanks, so each round starts at a number and the loop ends
    // with the last one.
    value = space == std::string_view::npos ? std::string_view{} : Trim(value.substr(space));
  }
  if (order->empty())
    *error = "an order lists own pin numbers from 1";
  return !order->empty();
}

// An order names every shown pin once and nothing else.
bool OrderFits(const std::vector<int>& order, const std::vector<DescribedPin>& pins) {
  if (order.empty())
    return true;
  std::vector<bool> named(pins.size(), false);
  for (int number : order) {
    // A number of 0 wraps to the largest size_t and fails the range check too. With three pins of
    // which the second is hidden, the order 3 1 fits; 1 2 names a hidden pin, and 1 alone leaves
    // out pin 3.
    const std::size_t index = static_cast<std::size_t>(number) - 1;
    if (index >= pins.size() || !pins[index].shown || named[index])
      return false;
    named[index] = true;
  }
  for (std::size_t i = 0; i < pins.size(); ++i)
    if (pins[i].shown && !named[i])
      return false;
  return true;
}

// Fills one field of d, or returns false with the reason in *error. A repeated single-value key
// overwrites the earlier value. A failed line may leave d half changed, for example with a pin
// already appended, so the caller has to drop d then.
bool ParseLine(std::string_view key, std::string_view value, ElementDescription& d, std::string* error) {
  if (key == "name") {
    if (ToWindows1252(value, &d.name) && !d.name.empty())
      return true;
    *error = "the name is empty, not UTF-8 or has characters Windows-1252 lacks";
  } else if (key == "tooltip") {
    if (ToWindows1252(value, &d.tooltip) && !d.tooltip.empty())
      return true;
    *error = "the tooltip is empty, not UTF-8 or has characters Windows-1252 lacks";
  } else if (key == "library") {
    if (ParseGuid(value, &d.library))
      return true;
    *error = "the library needs a class id {XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}";
  } else if (key == "type") {
    if (ParseNumber(value, &d.type))
      return true;
    *error = "the type needs a number";
  } else if (key == "class") {
    if (value == "plain" || value == "views") {
      d.elementClass = value == "plain" ? ElementClass::kPlain : ElementClass::kViews;
      return true;
    }
    *error = "the class is plain or views";
  } else if (key == "kind") {
    if (value == "element" || value == "component") {
      d.componentFile = value == "component";
      return true;
    }
    *error = "the kind is element or component";
  } else if (key == "flags") {
    if (ParseNumber(value, &d.flags))
      return true;
    *error = "the flags need a number";
  } else if (key == "input" || key == "output") {
    return ParsePin(value, &(key == "input" ? d.inputs : d.outputs).emplace_back(), error);
  } else if (key == "inner-input" || key == "inner-output") {
    // Hidden pins go into the same vector as the shown ones and so take up a number: after input,
    // inner-input, input the own numbers are 1, 2 and 3, and an input-order may name only 1 and 3.
    DescribedPin& pin = (key == "inner-input" ? d.inputs : d.outputs).emplace_back();
    pin.shown = false;
    return ParsePin(value, &pin, error);
  } else if (key == "outer-input" || key == "outer-output") {
    return ParsePin(value, &(key == "outer-input" ? d.outerInputs : d.outerOutputs).emplace_back(), error);
  } else if (key == "input-order" || key == "output-order") {
    return ParseOrder(value, key == "input-order" ? &d.inputOrder : &d.outputOrder, error);
  } else if (key == "symbol") {
    return ParseSymbol(value, &d.symbol, error);
  } else {
    *error = "unknown key";
  }
  return false;
}

// The indexes of the shown pins in the order of the component's pins.
std::vector<int> ShownOrder(const std::vector<DescribedPin>& pins, const std::vector<int>& order) {
  // Turns numbers from 1 into indexes from 0: the order 1 3 2 gives 0, 2, 1. Without an order,
  // three pins with the second hidden give 0, 2.
  std::vector<int> indexes;
  if (!order.empty()) {
    for (int number : order)
      indexes.push_back(number - 1);
    return indexes;
  }
  for (std::size_t i = 0; i < pins.size(); ++i)
    if (pins[i].shown)
      indexes.push_back(static_cast<int>(i));
  return indexes;
}

}  // namespace

int ParseElementDescription(std::string_view text, ElementDescription* out, std::string* error) {
  // Parsing works on a local description, so *out keeps its old content when a line is refused.
  // Both out and error may be null, for a caller that only wants the line number.
  ElementDescription d;
  std::string reason;
  bool named = false, library = false, typed = false;
  int line = 0;
  // The second condition lets empty text count as one line, so that its result is 2, the last line
  // + 1, like other text that lacks the needed keys.
  while (!text.empty() || line == 0) {
    ++line;
    const auto end = text.find('\n');
    const std::string_view raw = Trim(text.substr(0, end));
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (raw.empty() || raw.front() == '#')
      continue;
    const auto space = raw.find_first_of(" \t");
    const std::string_view key = raw.substr(0, space);
    const std::string_view value = space == std::string_view::npos ? std::string_view{} : Trim(raw.substr(space));
    if (!ParseLine(key, value, d, &reason)) {
      if (error)
        *error = reason;
      return line;
    }
    // Separate flags are needed because the fields cannot tell: a type of 0 is a valid value and
    // also the default.
    named |= key == "name";
    library |= key == "library";
    typed |= key == "type";
  }
  if (!named || !library || !typed) {
    if (error)
      *error = "name, library and type are needed";
    return line + 1;
  }
  // This waits until the whole text is read, since an order line may stand above the pin lines it
  // refers to.
  if (!OrderFits(d.inputOrder, d.inputs) || !OrderFits(d.outputOrder, d.outputs)) {
    if (error)
      *error = "an order names each shown pin once";
    return line + 1;
  }
  if (out)
    *out = std::move(d);
  return 0;
}

int MakeElementFileImage(const ElementDescription& d, std::vector<std::uint8_t>* image) {
  if (!image)
    return ENGINE_E_INTERNAL;
  // The deleter calls Release, so the instance is given back on each of the early returns below.
  struct Release {
    void operator()(Instance* instance) const { instance->Release(); }
  };
  std::unique_ptr<Instance, Release> instance(Instance::Create(d.name.c_str()));
  Diagram& top = instance->top();
  // The same description gives the same component type in every build.
  NameBasedGuid(d.library, "element\n" + std::to_string(d.type) + "\n" + d.name, &top.typeId);
  ElementOptions options;
  options.library = LibraryUse::kPlaceholderOnly;
  if (int rc = instance->AddElement(top, CLSID_DiagramEditor, 1, nullptr, nullptr, options))
    return rc;

  PinLayout pins = FrameworkPins(d.elementClass);
  // The framework's pins come first and the described ones are appended, so these counts are the
  // offset from an index in d to a pin of the element: with four framework inputs, d.inputs[1] is
  // pin 5.
  const int firstInput = static_cast<int>(pins.inputs.size());
  const int firstOutput = static_cast<int>(pins.outputs.size());
  for (const DescribedPin& pin : d.inputs)
    pins.inputs.push_back(pin.format);
  for (const DescribedPin& pin : d.outputs)
    pins.outputs.push_back(pin.format);
  int element = 0;
  // Set only now, so that the layout goes to the element and not to the diagram editor added
  // above.
  options.pins = &pins;
  if (int rc = instance->AddElement(top, d.library, d.type, &element, nullptr, options))
    return rc;

  OwnedRecords& own = *top.Find(element)->records;
  OwnedRecords& boundary = top.boundaryRecords;
  const std::string& shown = d.tooltip.empty() ? d.name : d.tooltip;
  AssignText(own.names()->name, shown);
  AssignText(boundary.names()->name, shown);
  for (std::size_t k = 0; k < d.inputs.size(); ++k)
    AssignText(own.names()->tableANames[firstInput + static_cast<int>(k)], d.inputs[k].name);
  for (std::size_t k = 0; k < d.outputs.size(); ++k)
    AssignText(own.names()->tableBNames[firstOutput + static_cast<int>(k)], d.outputs[k].name);
  // A component input is a source when seen from inside. Its boundary pin is therefore named in
  // table B, while the element's own input is in table A, and the wire runs from the boundary,
  // which is number 0, to the element.
  for (int k : ShownOrder(d.inputs, d.inputOrder)) {
    const int input = firstInput + k;
    const int pin = instance->AddBoundaryPin(top, false, d.inputs[k].format);
    AssignText(boundary.names()->tableBNames[pin], d.inputs[k].name);
    if (int rc = instance->AddWire(top, 0, pin, element, input, nullptr))
      return rc;
  }
  // The mirror image of the inputs: the wire runs from the element to the boundary, whose pin is
  // named in table A.
  for (int k : ShownOrder(d.outputs, d.outputOrder)) {
    const int output = firstOutput + k;
    const int pin = instance->AddBoundaryPin(top, true, d.outputs[k].format);
    AssignText(boundary.names()->tableANames[pin], d.outputs[k].name);
    if (int rc = instance->AddWire(top, element, output, 0, pin, nullptr))
      return rc;
  }
  // These pins are added after both wiring loops, which puts them behind the wired ones on their
  // side.
  for (const DescribedPin& outer : d.outerInputs) {
    const int pin = instance->AddBoundaryPin(top, false, outer.format);
    AssignText(boundary.names()->tableBNames[pin], outer.name);
  }
  for (const DescribedPin& outer : d.outerOutputs) {
    const int pin = instance->AddBoundaryPin(top, true, outer.format);
    AssignText(boundary.names()->tableANames[pin], outer.name);
  }
  boundary.descriptor()->flags = d.flags | (d.componentFile ? 0 : TYPEFLAG_SINGLEELEMENT);
  // The described pins spread evenly along their sides of the face, so that each can be
  // told apart and wired: the inputs (table B of the boundary) on the left, the outputs
  // (table A) on the right, as for a component built from a diagram.
  struct FaceSide {
    PinTable* table;
    int side;
    double x;
  };
  for (const FaceSide& face : {FaceSide{&boundary.descriptor()->tableA, PINSIDE_RIGHT, 1.0},
                               FaceSide{&boundary.descriptor()->tableB, PINSIDE_LEFT, 0.0}}) {
    PinTable* table = face.table;
    int shown = 0;
    for (int i = 0; i < table->count; ++i)
      shown += table->pins[i].present ? 1 : 0;
    // The present pins divide the side into equal parts, leaving room at both ends: three of them
    // get y 0.25, 0.5 and 0.75. Pins that are not present get a side and an x, but use up no
    // position.
    int k = 0;
    for (int i = 0; i < table->count; ++i) {
      table->pins[i].side = face.side;
      table->pins[i].x = face.x;
      if (table->pins[i].present)
        table->pins[i].y = static_cast<double>(++k) / (shown + 1);
    }
  }
  // Parsing sets the size and caption only. The caller has to draw the image into d.symbol.image
  // beforehand, or the component gets no symbol, even with a width and height.
  if (!d.symbol.image.empty()) {
    SymbolRecord drawn{};
    drawn.width = d.symbol.width;
    drawn.height = d.symbol.height;
    drawn.imageSize = static_cast<int>(d.symbol.image.size());
    // The record only borrows the bytes of d; the cast is needed because its pointer is not const.
    drawn.image = const_cast<BYTE*>(d.symbol.image.data());
    if (!CopySymbol(*boundary.symbol(), drawn))
      return ENGINE_E_OUTOFMEMORY;
  }

  const FormatCatalog builtInFormats;
  std::vector<StateSnapshot> states;
  return WriteDiagramImage(*instance, builtInFormats, d.componentFile ? kFileKindComponent : kFileKindElement,
                           image, &states);
}

}  // namespace tolq::engine
