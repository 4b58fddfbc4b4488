// A container placed in a diagram of the real engine, configured as a user configures it: a
// command of its own menu chosen, and its interface chosen without the sheet by an interface
// editor that marks the members of a table as chosen (set with SetInterfaceEditor in place
// of "OCX-Interface").
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "ActiveXContainer.h"
#include "AxcLibrary.h"
#include "ControlDescription.h"
#include "ControlRecords.h"
#include "editor/ElemObjectUIEdit.h"
#include "engine/src/Instance.h"
#include "InterfaceChoice.h"
#include "testing/framework/recording/RecorderWiring.h"

namespace tolq::axc::testing {

// The caption of the container's control chooser (dialog 102).
inline constexpr char kChooserCaption[] = "OCX-Controls";

// A member of the control to choose: its id and invoke kind, among the events or the methods.
struct Chosen {
  int32_t memberId;
  int32_t invokeKind;
  bool event;
};

// What the next interface edits choose, and how many were asked for.
inline std::vector<Chosen>& MembersToChoose() {
  static std::vector<Chosen> chosen;
  return chosen;
}
inline int& InterfaceEdits() {
  static int edits = 0;
  return edits;
}

// The interface editor: marks the members of MembersToChoose() as chosen and confirms.
inline bool ChooseMembers(HWND, OcxControlDescription& description, IOcxContainer3*) {
  ++InterfaceEdits();
  for (const Chosen& c : MembersToChoose()) {
    OcxMemberEntry* member = c.event ? description.FindEvent(c.memberId, c.invokeKind)
                                     : description.FindMethod(c.memberId, c.invokeKind);
    EXPECT_NE(member, nullptr) << c.memberId;
    if (member)
      member->flags |= tolq::ax::kMemberChosen;
  }
  return true;
}

// A command of the container's own menu in the component `component` of `level` (the top
// when null), as a user gives it: the container offers its menu when the editor asks for the context menu of its
// segment (the popup itself is the editor's, not shown here), and the diagram's editor hands
// the chosen item back to it. A rebuild it starts runs inside the editor's delivery, as in
// the program.
inline void ChooseContainerCommand(tolq::engine::Instance& instance, int component, int command,
                                   tolq::engine::Diagram* level = nullptr) {
  const tolq::engine::Element* element = tolq::testlib::LibraryElement(instance, component, CLSID_TolqAxc, level);
  auto* container = tolq::testlib::LibraryObject<CActiveXContainer>(instance, component, CLSID_TolqAxc, level);
  ASSERT_TRUE(element && container) << "no container in component " << component;
  uint16_t segment = static_cast<uint16_t>(container->GetPickSegmentId(0));
  GUIMESSAGE offer{GUIMSG_INIT, nullptr, 0, &segment};
  tolq::testlib::DeliverGui(instance, component, element->id, &offer, level);
  tolq::editor::CommandRecord record{0, nullptr, 0, command};
  GUIMESSAGE chosen{GUIMSG_COMMAND, nullptr, 0, &record};
  instance.SendGuiMessage(&chosen);
}

}  // namespace tolq::axc::testing
