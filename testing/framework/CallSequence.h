// The calls of the fake engine that change something, in order: "Kind.slot" per call, plus
// ":message" for the standard and GUI messages sent through the instance. The attach and
// dispatcher tests of the development environment and of the run time compare such
// sequences with the order they expect.
#pragma once
#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "FakeCallLog.h"
#include "FakeEngine.h"
#include "engine/include/TolqMessages.h"

namespace tolq::testing::calls {

inline std::string Entry(const char* kind, int slot) { return std::string(kind) + "." + std::to_string(slot); }
inline std::string Service(int slot) { return Entry("SystemService", slot); }
inline std::string Registry(int slot) { return Entry("WindowRegistry", slot); }
inline std::string Instance(int slot) { return Entry("EngineInstance", slot); }
inline std::string ToRoot(int message) {
  return Instance(FakeEngineInstance::kSendToRoot) + ":" + std::to_string(message);
}
inline std::string Gui(int message) { return Instance(FakeEngineInstance::kSendGuiMessage) + ":" + std::to_string(message); }

// `messages` holds, in order, what the instance's SendToRoot and SendGuiMessage calls carried
// (each with its `message` number); calls of the instance in `ignored` and GUI messages in
// `ignoredGui` leave no entry.
template <class Seen>
std::vector<std::string> Sequence(const FakeCallLog& log, const std::vector<Seen>& messages,
                                  const std::set<int>& ignored, const std::set<int>& ignoredGui = {}) {
  std::vector<std::string> sequence;
  std::size_t message = 0;
  for (const FakeCall& call : log.Calls()) {
    const bool instance = call.objectKind == std::string("EngineInstance");
    if (instance && ignored.count(call.slot))
      continue;
    std::string entry = Entry(call.objectKind, call.slot);
    if (instance && (call.slot == FakeEngineInstance::kSendToRoot || call.slot == FakeEngineInstance::kSendGuiMessage)) {
      const int number = messages.at(message++).message;
      if (call.slot == FakeEngineInstance::kSendGuiMessage && ignoredGui.count(number))
        continue;
      entry += ":" + std::to_string(number);
    }
    sequence.push_back(entry);
  }
  return sequence;
}

// A built program's diagram attached to two view windows out of sight, as its run starts it:
// `load` (the call that loads the diagram or application), both windows registered, the host
// windows, the instance id and the run display mode, the editor attached, placed and shown,
// and the edit display mode.
inline std::vector<std::string> ProgramAttach(const std::string& load) {
  return {load,
          Registry(FakeWindowRegistry::kAddWindow),
          Registry(FakeWindowRegistry::kAddWindow),
          Gui(GUIMSG_HOSTWINDOW),
          Gui(GUIMSG_HOSTWINDOW),
          ToRoot(STDMSG_INSTANCEID),
          ToRoot(STDMSG_DISPLAYMODE),
          Gui(GUIMSG_ATTACHHOST),
          Instance(FakeEngineInstance::kSetTransform),
          Gui(GUIMSG_DISPLAYON),
          ToRoot(STDMSG_DISPLAYMODE)};
}

// Loading an application into two view windows: the load, both windows registered, the level,
// the host windows, the instance id and display mode, the editor introduced, attached, placed
// and shown.
inline std::vector<std::string> ApplicationAttach() {
  return {Service(FakeSystemService::kLoadApplication),
          Registry(FakeWindowRegistry::kAddWindow),
          Registry(FakeWindowRegistry::kAddWindow),
          ToRoot(STDMSG_LEVELUP),
          Gui(GUIMSG_HOSTWINDOW),
          Gui(GUIMSG_HOSTWINDOW),
          ToRoot(STDMSG_INSTANCEID),
          ToRoot(STDMSG_DISPLAYMODE),
          Instance(FakeEngineInstance::kSendToElement),
          Gui(GUIMSG_ATTACHHOST),
          Instance(FakeEngineInstance::kSetTransform),
          Gui(GUIMSG_DISPLAYON),
          ToRoot(STDMSG_DISPLAYMODE)};
}

}  // namespace tolq::testing::calls
