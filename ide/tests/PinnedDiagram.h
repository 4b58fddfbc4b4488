// A new diagram of the registered engine with the editor in it and named inputs and outputs
// of given formats, made as a user makes them: each pin asked of the editor at a place on the
// diagram's edge, then named through the system service. For the builders' end-to-end tests,
// which read a real diagram's pins.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/EditorLibrary.h"
#include "engine/include/EditorRequests.h"
#include "framework/EngineServices.h"
#include "base/Handles.h"
#include "testing/framework/Registration.h"
#include "engine/include/TolqEngine.h"
#include "engine/include/TolqMessages.h"

namespace tolq::testing {

struct PinnedPin {
  const char* name;
  int format;
};

// The diagram, held; null (with a failure noted) when a step fails.
inline ComPtr<EngineInstance> MakePinnedDiagram(const char* fileName, const std::vector<PinnedPin>& inputs,
                                                const std::vector<PinnedPin>& outputs) {
  SystemService* service = GetSystemService();
  EXPECT_NE(service, nullptr);
  if (!service)
    return {};
  EngineInstance* created = nullptr;
  EXPECT_EQ(service->NewDiagram(fileName, &created), ENGINE_OK);
  auto instance = ComPtr<EngineInstance>::Adopt(created);
  if (!instance)
    return {};
  int editor = 0, identity = 0;
  EXPECT_EQ(CreateElementOf(*instance.get(), CLSID_TolqEdit, 1, &editor, &identity), ENGINE_OK);
  // The editor takes requests once it knows its instance.
  GUIMESSAGE attach{GUIMSG_ATTACHHOST, nullptr, instance->GetId(), nullptr};
  instance->SendGuiMessage(&attach);
  const int firstInput = instance->GetInputCount(1, 2), firstOutput = instance->GetOutputCount(1, 2);
  for (const bool input : {true, false}) {
    const std::vector<PinnedPin>& pins = input ? inputs : outputs;
    for (size_t i = 0; i < pins.size(); ++i) {
      // Inputs down the left edge, outputs down the right one.
      DiagramPinRequest place{input ? 0.0 : 1.0, (i + 1.0) / (pins.size() + 1.0), pins[i].format};
      ViewCommand add{input ? EDMSG_ADDDIAGRAMOUTPUT : EDMSG_ADDDIAGRAMINPUT, 0, 0, &place};
      instance->ViewCommand(&add);
      const int count = input ? instance->GetInputCount(1, 2) : instance->GetOutputCount(1, 2);
      EXPECT_EQ(count, (input ? firstInput : firstOutput) + static_cast<int>(i) + 1) << pins[i].name;
      const InfoRecord* info = instance->GetInfo();
      NameRecord* names = info && info->root && info->root->descriptor ? info->root->descriptor->names : nullptr;
      EXPECT_NE(names, nullptr);
      if (!names)
        return {};
      if (input)
        service->SetTableBPinName(names, count - 1, pins[i].name);
      else
        service->SetTableAPinName(names, count - 1, pins[i].name);
    }
  }
  return instance;
}

}  // namespace tolq::testing
