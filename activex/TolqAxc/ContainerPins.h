// The pins an ActiveX container gives the members chosen of its control, in the order it
// creates them: per chosen method its input and (when the method answers) its output, per
// chosen event its output and (when the diagram can answer it) the input for the values it
// writes back, then the three property pins when the control has properties.
//
// The formats travel as the marshalling lays out its blocks: a method's input carries its
// input parameters' items, an event's output every parameter's item, and the answer side of
// either (a method's output, an event's return input) the result's item followed by the
// output parameters' items. Several items make a structure format; one item is its own
// format; none is an Impuls.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CallRecords.h"
#include "ControlDescription.h"
#include "engine/include/TolqEngine.h"

namespace tolq::axc {

// A structure format's id for a description (the engine's, new or equal), 0 when none.
using StructFormatMaker = std::function<int(const FormatDescB&)>;

// The texts of the property pins, from the library's string table.
struct PropertyPinTexts {
  std::string read;         // "Eigenschaft lesen"
  std::string write;        // "Eigenschaft schreiben"
  std::string value;        // "Eigenschaftswert"
  std::string writeFormat;  // the structure format of "Eigenschaft schreiben"
};

struct ContainerPin {
  bool input = false;       // on the component's left edge
  int number = 0;           // the component's pin number (inputs from 4, outputs from 2)
  double y = 0;             // k / (count + 1) on its side
  int format = 0;
  std::string name;         // the pin's name, ending in a line break for members
  MapperSettings mapper{};  // what configures the pin's mapper
};

struct ContainerPlan {
  std::vector<ContainerPin> pins;
  int inputs = 0;
  int outputs = 0;
};

// The members' pin formats and their output flag (kMemberHasOutput) are written into the
// description's chosen entries.
ContainerPlan PlanContainerPins(OcxControlDescription& description, const StructFormatMaker& makeFormat,
                                const PropertyPinTexts& texts);

}  // namespace tolq::axc
