// The counter class "CZaehler" of the generated-library tests: its input "IN_Wert" and its
// output "OUT_Summe", and what its developer writes between the markers of its input method.
#pragma once
#include <string>

#include "GeneratorFixtures.h"

namespace generator_fixtures {

// Adds the counter class to the library: "IN_Wert" takes an integer "Wert", "OUT_Summe" sends
// an integer "Summe".
inline CElemDesc* AddCounterClass(DemoLibrary& lib) {
  CElemDesc* counter = lib.AddClass(kClassElemObject, "CZaehler");
  lib.AddFunction(*counter, kIoInput, "IN_Wert", "Wert setzen", {{kInteger, "Wert"}}, {});
  lib.AddFunction(*counter, kIoOutput, "OUT_Summe", "Summe", {}, {{kInteger, "Summe"}});
  return counter;
}

// The developer's input method of the counter: the value plus one goes out on "OUT_Summe".
inline constexpr const char* kCounterDeveloperBody = "{\r\n  OUT_Summe(Wert + 1);\r\n}\r\n";

// Replaces the body of the method whose head holds `head` (the text between the first "{"
// after it and the end marker of the method); false when the source has no such method.
inline bool WriteMethodBody(std::string& source, const std::string& head, const std::string& body) {
  const std::size_t at = source.find(head);
  if (at == std::string::npos)
    return false;
  const std::size_t open = source.find("{", at);
  const std::size_t end = source.find("// MODANDESIGNER_END_USERMETHOD", at);
  if (open == std::string::npos || end == std::string::npos || end < open)
    return false;
  source.replace(open, end - open, body);
  return true;
}

}  // namespace generator_fixtures
