// The C++ wrapper an OS-9 program includes to talk to a diagram built as a dynamic link
// module: a header with the diagram's own data types and a class with one member per diagram
// input and output, and its source file.
#pragma once
#include <string>
#include <vector>

#include "ide/core/DocumentRecord.h"

// User formats nested deeper than this are not followed.
inline constexpr int kDeepestUserFormat = 32;

// One diagram input or output: its format id and its name (empty when it has none).
struct DiagramPin {
  int format;
  std::string name;
};
// The diagram's inputs (table B of its boundary) or outputs (table A), in pin order.
std::vector<DiagramPin> ReadDiagramPins(EngineInstance* instance, bool inputs);

// The name as a C identifier: "NoName" for none, a leading "_" before a digit, and "_" for
// every character that is not an ASCII letter or digit.
std::string MakeIdentifier(const char* name);

// The user formats the diagram's pins use, each once, every one after the formats it holds.
class UserFormatList {
 public:
  explicit UserFormatList(EngineInstance* instance) : instance_(instance) {}
  // Adds the format after its members; ids below 256, formats already listed or without a
  // description, and a format met again inside itself are left out.
  void Collect(int formatId);
  const std::vector<int>& Formats() const { return formats_; }

 private:
  void Collect(int formatId, int depth);

  EngineInstance* instance_;
  std::vector<int> formats_;
  std::vector<int> open_;  // formats whose members are being collected
};

// The C type of a format in the generated texts.
std::string DlmTypeName(EngineInstance* instance, int formatId);

struct DlmSourceTexts {
  std::string header;
  std::string source;
};
// The texts for the module of the given name (the target's file name).
DlmSourceTexts MakeDlmSources(EngineInstance* instance, const std::string& name);
// Writes "<target>.h" and "<target>.cpp" beside the target; 0 (files that cannot be written
// are left out).
int GenerateDlmSources(const DocumentRecord* document, const char* target);
