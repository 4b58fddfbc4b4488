/*
 * Builds one element file per table row: a fresh diagram gets a single TolqGen element, whose pins
 * are replaced by those of the row, and is saved under the row's name. The order of the formats in
 * a row sets the own pin numbers by which generators wire the element.
 */
#include "ElementFiles.h"

#include <vector>

#include "GenLibrary.h"
#include "Instance.h"

namespace tolq::gen::testing {

namespace {

// Any value: the pin passes the pointer to a value's inline part.
constexpr int kAnyValue = FORMAT_MEMBLOCK;

struct ElementFile {
  const char* name;
  int type;
  std::vector<int> inputs;   // own inputs, after reset and standard
  std::vector<int> outputs;  // own outputs, after standard
};

const ElementFile kFiles[] = {
    {"caseInternal.gec", GEN_TYPE_CASE_INTERNAL, {FORMAT_INTEGER, kAnyValue}, std::vector<int>(9, kAnyValue)},
    {"constant.gec", GEN_TYPE_CONSTANT, {FORMAT_IMPULS, FORMAT_INTEGER}, {FORMAT_INTEGER}},
    {"collector.gec", GEN_TYPE_COLLECTOR_INTERNAL, {FORMAT_INTEGER, kAnyValue}, {kAnyValue}},
    {"elemColl.gec", GEN_TYPE_ELEM_COLL, {kAnyValue, FORMAT_INTEGER, FORMAT_INTEGER}, {kAnyValue}},
    {"splitter.gec", GEN_TYPE_SPLITTER_INTERNAL, {kAnyValue, FORMAT_INTEGER, FORMAT_INTEGER, kAnyValue}, {kAnyValue}},
    {"elemSplit.gec", GEN_TYPE_ELEM_SPLIT, {kAnyValue}, {kAnyValue}},
};

bool Write(const std::string& folder, const ElementFile& f) {
  engine::Instance* file = engine::Instance::Create(f.name);
  int id = 0;
  bool ok = file->AddElement(file->top(), CLSID_TolqGen, f.type, &id, nullptr) == ENGINE_OK;
  if (ok) {
    engine::OwnedRecords& records = *file->top().Find(id)->records;
    std::vector<int> inputs{FORMAT_RESET, FORMAT_BSTMESSAGE};
    inputs.insert(inputs.end(), f.inputs.begin(), f.inputs.end());
    std::vector<int> outputs{FORMAT_BSTMESSAGE};
    outputs.insert(outputs.end(), f.outputs.begin(), f.outputs.end());
    // The counts go to zero first so that only the pins listed here remain. "constant.gec", for
    // example, ends with four inputs (reset, standard and two own) and two outputs.
    records.descriptor()->tableA.count = 0;
    records.descriptor()->tableB.count = 0;
    records.SetPins(inputs.data(), static_cast<int>(inputs.size()), outputs.data(), static_cast<int>(outputs.size()));
    ok = file->Save((folder + f.name).c_str()) == ENGINE_OK;
  }
  file->Release();
  return ok;
}

}  // namespace

// Stops at the first file that fails; those written before it stay in the folder.
bool WriteInternalElementFiles(const std::string& folder) {
  for (const ElementFile& f : kFiles)
    if (!Write(folder, f))
      return false;
  return true;
}

}  // namespace tolq::gen::testing
