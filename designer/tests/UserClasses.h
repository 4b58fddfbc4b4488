// User classes of a designer document as its dialogs make them, for tests of the designer
// program: a class on a base, an I/O function with the pin names of its reference, and the
// counter class (input "Wert", output "Summe", Integer) whose component file the program's
// own writer writes into the document's component folder.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "DllDesc.h"
#include "designer/compile/ComponentFiles.h"
#include "designer/program/GenerationCommands.h"
#include "designer/program/MainPanel.h"

namespace tolq::designer::testing {

// Type ids of the standard formats the tests' functions use.
inline constexpr std::int32_t kInteger = 3;
inline constexpr std::int32_t kNone = 0;
// The first function id of a class's own functions.
inline constexpr std::int32_t kFirstOwnFunction = 1;

// A user class on `base` (named "C" + name, its component file `name`), with the class id
// `id` or, for 0, the document's next one.
inline CElemDesc* NewUserClass(CDllDesc& doc, std::int32_t base, const char* name, std::int32_t id = 0) {
  CElemDesc* cls = doc.NewClass(doc.FindClass(base), id ? id : doc.NextClassId());
  if (!cls)
    return nullptr;
  cls->className = std::string("C") + name;
  cls->componentFileName = name;
  return cls;
}

// An I/O function of the class with the formats given, its reference's pin names set.
inline CFuncRef* AddIoFunction(CDllDesc& doc, CElemDesc* cls, std::int32_t kind, const char* name, std::int32_t in,
                               std::int32_t out, const char* inName = "", const char* outName = "") {
  const std::int32_t id = cls->NextFunctionId() < kFirstOwnFunction ? kFirstOwnFunction : cls->NextFunctionId();
  CIODesc* function = doc.NewIODesc(*cls, id);
  function->kind = kind;
  function->functionName = name;
  function->inputFormat = in;
  function->outputFormat = out;
  CFuncRef* ref = cls->FindFuncRef(id, cls->id);
  ref->inputName = inName;
  ref->outputName = outName;
  return ref;
}

// The counter class on `base` with "IN_Wert" and "OUT_Summe", its component file written by
// the program's writer; null when it was not written.
inline CElemDesc* WriteCounterComponentFile(CDllDesc& doc, std::int32_t base, const char* name,
                                            std::int32_t id = 0) {
  CElemDesc* cls = NewUserClass(doc, base, name, id);
  if (!cls) {
    ADD_FAILURE() << "no class " << name;
    return nullptr;
  }
  AddIoFunction(doc, cls, kIoInput, "IN_Wert", kInteger, kNone, "Wert");
  AddIoFunction(doc, cls, kIoOutput, "OUT_Summe", kNone, kInteger, "", "Summe");
  cls->flags |= kClassComponentFile;
  FillClassTree();
  const int written = ProgramGenerationTools().ComponentFiles().WriteComponentFile(doc, *cls, generate::UpdateMode::kFull);
  EXPECT_EQ(written, 0) << name;
  return written == 0 ? cls : nullptr;
}

}  // namespace tolq::designer::testing
