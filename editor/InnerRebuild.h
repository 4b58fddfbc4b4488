// The steps a component takes to rebuild its own inside: it opens a copy of the diagram it
// is the inside of, replaces the pins and the inner elements there, and hands the copy to
// the editor, which puts it in place of the component (GUI message 41).
//
// Element ids of the inside: 0 the component's boundary, 1 the inner editor, 2 the
// component's own element; generated pins are inputs from 4 and outputs from 2.
#pragma once
#include <windows.h>

#include <vector>

#include "engine/include/EditorRequests.h"
#include "engine/include/TolqEngine.h"

namespace tolq::editor {

inline constexpr int kInnerBoundary = 0;
inline constexpr int kInnerOwnElement = 2;
inline constexpr int kFirstGeneratedInput = 4;
inline constexpr int kFirstGeneratedOutput = 2;
// The own input and output of an element file's element.
inline constexpr int kElementFileInput = 4;
inline constexpr int kElementFileOutput = 2;

// The levels of a diagram that lead to the component an element of its inside belongs to:
// the element's instance path (outermost first, zero-terminated, the element's own id last)
// without the element's and the component's ids. Empty for a component of the top level.
std::vector<int> EnclosingLevels(const int* instancePath);

// A copy of the inside of the component `elementId`, which lies in the level of `diagram`
// reached through `levels`, brought to its levels and attached to itself (standard message
// 2, GUI message 12 with its id); null when the copy cannot be made. The diagram's level
// cursor is where it was afterwards.
EngineInstance* OpenInnerCopy(EngineInstance* diagram, const std::vector<int>& levels, int elementId);

// Deletes the generated pins of the component whose pin tables `descriptor` holds, from the
// last down.
void RemoveGeneratedPins(EngineInstance* inner, const TypeDescriptor* descriptor);

// Deletes every element of the inside after the editor and the component's own element,
// with its node.
void RemoveInnerElements(EngineInstance* inner);

// Inserts the element file `name` of the program directory's folder `folder` (ending in a
// backslash) and makes its node and its generic wires as the editor does on insertion, the
// node last in the inside's node list; the element gets standard message 1. The new
// element's id, or 0.
int InsertElementFile(EngineInstance* inner, const char* folder, const char* name);

// Places a generated pin of the component: EDMSG_ADDDIAGRAMOUTPUT for an input of the
// component, EDMSG_ADDDIAGRAMINPUT for an output.
void PlaceGeneratedPin(EngineInstance* inner, int request, const DiagramPinRequest& place);

// Names the component's generated input or output `pin` (its number among all its inputs
// or outputs).
void NameGeneratedInput(EngineInstance* inner, int pin, const char* name);
void NameGeneratedOutput(EngineInstance* inner, int pin, const char* name);

// Standard message 12 with `data` to an element of the inside.
void ConfigureInnerElement(EngineInstance* inner, int element, void* data);

// The state of a replacement a component starts for itself.
inline constexpr int kReplacementFromComponent = 1;

// The replacement (GUI message 41) that puts the copy `instanceId` of a component's inside
// in the place of the component `component`, which lies in the level reached through
// `levels`. The diagram's editor finds a component of the top level by its node, and one
// inside sub-diagrams by its id path from the top (the levels and its own id): the node's id
// alone would name a component of the top level. It must live while GUI message 41 is sent.
class InnerReplacement {
 public:
  InnerReplacement(ComponentNode* component, const std::vector<int>& levels, int instanceId);
  InnerReplacement(const InnerReplacement&) = delete;
  InnerReplacement& operator=(const InnerReplacement&) = delete;
  Gui41Record& Record() { return record_; }

 private:
  std::vector<int> path_;
  int* paths_[1] = {};
  int pathLength_ = 0;
  Gui41Record record_{};
};

}  // namespace tolq::editor
