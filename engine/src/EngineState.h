// State shared by every engine object of the process (UI thread only): the instance table,
// the hosts' callbacks and settings of the run, directories and application keys.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "TolqEngine.h"

namespace tolq::engine {

class Instance;

struct ProcessState {
  std::map<int, Instance*> instances;  // live instances by id
  int nextInstanceId = 1;

  LoopWarningProc loopWarning = nullptr;
  int maxDepth = 256;             // delivery nesting that counts as a loop
  int maxDeliveries = 1000000;    // deliveries in one outermost call that count as a loop

  ProgressProc progress = nullptr;
  int progressFrom = 0;
  int progressTo = 100;
  int colorIntensity = 10;

  std::string textEditor;
  std::string iconEditor;
  std::string programDirectory;
  std::string systemDirectory;
  std::string applicationKey;
  std::vector<std::string> programKeys;
  int programKeyFlags = 0;
};

ProcessState& Process();

}  // namespace tolq::engine
