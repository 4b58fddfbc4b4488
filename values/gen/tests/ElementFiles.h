// Element files of the internal elements for the tests: each holds one element of TolqGen
// with the pins its class has. Made with the engine's own saving until the build makes them.
#pragma once
#include <string>

namespace tolq::gen::testing {

// Writes "caseInternal.gec", "constant.gec", "collector.gec", "elemColl.gec", "splitter.gec"
// and "elemSplit.gec" into `folder` (ending in a backslash); false when one cannot be written.
bool WriteInternalElementFiles(const std::string& folder);

}  // namespace tolq::gen::testing
