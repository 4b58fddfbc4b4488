/*
 * Works on a copy of a component's inside through messages and commands to its engine instance,
 * and edits the copy's node list directly. The levels from EnclosingLevels serve twice:
 * OpenInnerCopy walks them to reach the component, and InnerReplacement builds the path from them
 * under which the finished copy replaces it. Between those two steps the other functions clear and
 * refill the copy; given a null instance they do nothing.
 */
#include "InnerRebuild.h"

#include <cstring>
#include <string>

#include "ComponentNodes.h"
#include "framework/EngineServices.h"
#include "engine/include/TolqMessages.h"

namespace tolq::editor {

namespace {

NameRecord* BoundaryNames(EngineInstance* inner) {
  const ComponentRecord* record = inner ? inner->GetComponent(1) : nullptr;
  return record && record->boundary && record->boundary->descriptor ? record->boundary->descriptor->names : nullptr;
}

}  // namespace

// The path 5, 8, 12, 0 gives {5}; 8, 12, 0 gives an empty list, as does a null path.
std::vector<int> EnclosingLevels(const int* instancePath) {
  std::vector<int> ids;
  for (const int* id = instancePath; id && *id; ++id)
    ids.push_back(*id);
  constexpr std::size_t kOwnAndComponent = 2;
  // The sizes are unsigned, so a path shorter than two ids must not reach the subtraction.
  ids.resize(ids.size() > kOwnAndComponent ? ids.size() - kOwnAndComponent : 0);
  return ids;
}

EngineInstance* OpenInnerCopy(EngineInstance* diagram, const std::vector<int>& levels, int elementId) {
  if (!diagram)
    return nullptr;
  // Element ids resolve in the level the cursor is in.
  std::size_t entered = 0;
  // Stops at the first level that cannot be entered; the count then tells how many have to be left
  // again.
  while (entered < levels.size() && diagram->EnterElement(levels[entered]) == 0)
    ++entered;
  EngineInstance* opened = nullptr;
  if (entered == levels.size())
    diagram->OpenSubInstance(elementId, "", &opened);
  // Runs on failure too, and before the null check, so the caller finds the diagram's level cursor
  // where it was.
  for (; entered > 0; --entered)
    diagram->LeaveElement();
  if (!opened)
    return nullptr;
  // The copy's elements keep the levels they have in the diagram: down to the copy's own,
  // one below its editor.
  for (std::size_t level = 0; level <= levels.size(); ++level) {
    // Sent once more than there are levels: once for a component of the top level, twice for
    // levels {5}.
    BSTMESSAGE levelDown{STDMSG_LEVELDOWN, nullptr, 0, nullptr};
    opened->SendToRoot(&levelDown);
  }
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, opened->GetId(), nullptr};
  opened->SendGuiMessage(&attach);
  return opened;
}

void RemoveGeneratedPins(EngineInstance* inner, const TypeDescriptor* descriptor) {
  if (!inner || !descriptor)
    return;
  // Going downwards, a deletion cannot renumber a pin still to be deleted. With six inputs, 5 and
  // 4 go and 0 to 3 stay.
  for (int pin = descriptor->tableA.count; pin > kFirstGeneratedInput;) {
    --pin;
    ::ViewCommand remove{EDMSG_DELETEDIAGRAMINPUT, 0, 0, &pin};
    inner->ViewCommand(&remove);
  }
  for (int pin = descriptor->tableB.count; pin > kFirstGeneratedOutput;) {
    --pin;
    ::ViewCommand remove{EDMSG_DELETEDIAGRAMOUTPUT, 0, 0, &pin};
    inner->ViewCommand(&remove);
  }
}

void RemoveInnerElements(EngineInstance* inner) {
  SystemService* system = GetSystemService();
  ComponentRecord* record = inner ? inner->GetComponent(1) : nullptr;
  if (!system || !record)
    return;
  ComponentNode** link = &record->firstNode;
  // `link` points at whichever pointer leads to the current node, so removing the first node needs
  // no special case.
  while (ComponentNode* node = *link) {
    if (node->elementId <= kInnerOwnElement) {
      link = &node->next;
      continue;
    }
    *link = node->next;
    // The node is already out of the list; clearing its link keeps the calls below from reaching
    // the remaining nodes through it.
    node->next = nullptr;
    inner->RemoveElement(node->elementId);
    system->FreeNode(node, 0);
  }
}

int InsertElementFile(EngineInstance* inner, const char* folder, const char* name) {
  SystemService* system = GetSystemService();
  if (!system || !inner)
    return 0;
  char directory[MAX_PATH] = {};
  if (!system->GetProgramDirectory(directory, MAX_PATH))
    return 0;
  std::string path(directory, strnlen(directory, MAX_PATH));
  // No separator is added between the parts, so the directory and folder strings have to bring
  // their own.
  path += folder;
  path += name;
  // The terminating zero needs room within MAX_PATH too.
  if (path.size() >= MAX_PATH)
    return 0;
  InsertDescription description{};
  int identity = 0;
  inner->LoadElementFile(path.c_str(), description.words, &identity);
  const int element = description.ElementId();
  // The description starts zeroed, so a load that fills in nothing also ends here. Ids up to the
  // component's own element cannot belong to an inserted one.
  if (element <= kInnerOwnElement)
    return 0;
  // The node the next rebuild finds the element by, and its generic wires (the GUI chain
  // through the inner editor among them), as the editor makes both on insertion.
  description.words[kDescriptionIdentity] = identity;
  // Both words have to be set before the node is created from the description.
  description.words[kDescriptionKind] = KIND_DIAGRAM;
  ComponentRecord* root = inner->GetComponent(1);
  if (ComponentNode* node = CreateComponentNode(inner, root, POINT{0, 0}, description, true))
    BindGenericPins(inner, *root, *node);
  BSTMESSAGE levelUp{STDMSG_LEVELUP, nullptr, 0, nullptr};
  inner->SendToNode(element, &levelUp);
  return element;
}

void PlaceGeneratedPin(EngineInstance* inner, int request, const DiagramPinRequest& place) {
  if (!inner)
    return;
  // The command takes a pointer to mutable data; the copy keeps the caller's request unchanged.
  DiagramPinRequest copy = place;
  ::ViewCommand add{request, 0, 0, &copy};
  inner->ViewCommand(&add);
}

void NameGeneratedInput(EngineInstance* inner, int pin, const char* name) {
  SystemService* system = GetSystemService();
  // Inputs are named in table B and outputs, below, in table A. Without a boundary descriptor
  // nothing is named.
  if (NameRecord* names = BoundaryNames(inner); system && names)
    system->SetTableBPinName(names, pin, name);
}

void NameGeneratedOutput(EngineInstance* inner, int pin, const char* name) {
  SystemService* system = GetSystemService();
  if (NameRecord* names = BoundaryNames(inner); system && names)
    system->SetTableAPinName(names, pin, name);
}

void ConfigureInnerElement(EngineInstance* inner, int element, void* data) {
  // InsertElementFile returns 0 on failure, so its result can be passed on here unchecked.
  if (element <= 0 || !inner)
    return;
  BSTMESSAGE configure{STDMSG_ELEMENTDATA, nullptr, 0, data};
  inner->SendToNode(element, &configure);
}

InnerReplacement::InnerReplacement(ComponentNode* component, const std::vector<int>& levels, int instanceId) {
  record_.state = kReplacementFromComponent;
  record_.sourceInstanceId = instanceId;
  // A top-level component is given by its node. Otherwise levels {5} and element 9 make the path
  // {5, 9} with length 2, and the target stays unset.
  if (levels.empty() || !component) {
    record_.target = component;
    return;
  }
  path_ = levels;
  path_.push_back(component->elementId);
  // The record points into this object's own members, so path_ must not change from here on and
  // the object cannot be copied.
  paths_[0] = path_.data();
  pathLength_ = static_cast<int>(path_.size());
  record_.paths = paths_;
  record_.pathLengths = &pathLength_;
  record_.count = 1;
}

}  // namespace tolq::editor
