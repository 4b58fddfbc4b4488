// A recording engine instance that shows a diagram's inputs and outputs (names and formats)
// and the descriptions of its user formats, as the builders read them.
#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "testing/framework/FakeEngine.h"

namespace tolq::testing {

// Builds a small descriptor tree out of its own members and serves it through a fake engine
// instance. The constructor copies the pins and formats in, links info to root, descriptor and
// names, then registers the results and handlers that answer the engine's queries. The pointers
// and handlers refer to this object, so it must outlive each use of `instance()`. Pin names stay
// borrowed from the caller, while format names are copied.
class PinsDiagram {
 public:
  struct Pin {
    const char* name;
    int format;
  };
  struct UserFormat {
    const char* name;
    int flags;
    std::vector<int> members;
  };

  PinsDiagram(std::vector<Pin> inputs, std::vector<Pin> outputs, std::map<int, UserFormat> formats)
      : inputs_(std::move(inputs)), outputs_(std::move(outputs)), formats_(std::move(formats)) {
    // The name tables are filled completely before `data()` is taken below, since a later
    // push_back could move the array and leave `names_` dangling.
    for (const Pin& pin : inputs_)
      inputNames_.push_back(const_cast<char*>(pin.name));
    for (const Pin& pin : outputs_)
      outputNames_.push_back(const_cast<char*>(pin.name));
    // Table B holds the inputs and table A the outputs; swapping them would exchange the two
    // sides.
    names_.tableBNames = inputNames_.data();
    names_.tableANames = outputNames_.data();
    descriptor_.tableB.capacity = static_cast<int>(inputs_.size());
    descriptor_.tableA.capacity = static_cast<int>(outputs_.size());
    descriptor_.names = &names_;
    root_.descriptor = &descriptor_;
    info_.root = &root_;
    // Map nodes do not move on insertion, so the pointers into `formatNames_`, `formats_` and
    // `descriptions_` stay valid while further formats are added.
    for (auto& [id, format] : formats_) {
      FormatDescA& d = descriptions_[id];
      // The added '\0' comes before the one `c_str()` supplies, so the name ends in two zeros.
      formatNames_[id] = std::string(format.name) + '\0';
      d.names = formatNames_[id].c_str();
      d.flags = format.flags;
      d.memberCount = static_cast<int>(format.members.size());
      d.members = format.members.data();
    }
    instance_.SetResultPtr(FakeEngineInstance::kGetInfo, &info_);
    instance_.SetResultPtr(FakeEngineInstance::kGetComponent, &component_);
    instance_.SetResult(FakeEngineInstance::kGetInputCount, static_cast<intptr_t>(inputs_.size()));
    instance_.SetResult(FakeEngineInstance::kGetOutputCount, static_cast<intptr_t>(outputs_.size()));
    // Argument 1 is the zero-based pin index; `at` throws for an index out of range.
    instance_.SetHandler(FakeEngineInstance::kGetInputFormat,
                         [&](const tolq::testing::FakeCall& call) -> intptr_t { return inputs_.at(call.Arg<int>(1)).format; });
    instance_.SetHandler(FakeEngineInstance::kGetOutputFormat,
                         [&](const tolq::testing::FakeCall& call) -> intptr_t { return outputs_.at(call.Arg<int>(1)).format; });
    // Argument 0 is the format id; an id not in the map gives a null description.
    instance_.SetHandler(FakeEngineInstance::kGetFormatDescription, [&](const tolq::testing::FakeCall& call) -> intptr_t {
      const auto found = descriptions_.find(call.Arg<int>(0));
      return found == descriptions_.end() ? 0 : reinterpret_cast<intptr_t>(&found->second);
    });
  }
  // A copy's records and handlers would still point into the source object.
  PinsDiagram(const PinsDiagram&) = delete;
  PinsDiagram& operator=(const PinsDiagram&) = delete;
  EngineInstance* instance() { return &instance_; }
  FakeEngineInstance& fake() { return instance_; }

 private:
  std::vector<Pin> inputs_;
  std::vector<Pin> outputs_;
  std::map<int, UserFormat> formats_;
  std::map<int, std::string> formatNames_;
  std::map<int, FormatDescA> descriptions_;
  std::vector<char*> inputNames_;
  std::vector<char*> outputNames_;
  NameRecord names_{};
  TypeDescriptor descriptor_{};
  ComponentNode root_{};
  InfoRecord info_{};
  ComponentRecord component_{nullptr, &root_};
  // Declared last and so destroyed first, before the data its handlers read.
  FakeEngineInstance instance_;
};

}  // namespace tolq::testing
