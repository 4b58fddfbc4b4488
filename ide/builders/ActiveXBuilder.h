// The builder of ActiveX controls: a copy of the control stub with its marker and icon
// patched, the type library built into it by the engine's type-library maker, and the
// application data appended. Type-library failures are reported in a box and do not stop the
// build. The control is made beside the target and replaces it only when complete: stub and
// engine failures leave an existing control and its type library as they were, and a
// read-only control or library is refused, never made writable.
#pragma once
#include <windows.h>

#include <string>

#include "ide/builders/ActiveXModel.h"
#include "ide/core/DocumentRecord.h"

// Makes the type-library maker; replaceable so that tests can refuse it or record its calls.
using TypeLibraryMakerFactory = HRESULT (*)(TypeLibraryMaker** out);
HRESULT CreateRegisteredTypeLibraryMaker(TypeLibraryMaker** out);

// A failure HRESULT of the type-library maker, as an exception.
class XCom {
 public:
  explicit XCom(HRESULT result) : result_(result) {}
  HRESULT Result() const { return result_; }

 private:
  HRESULT result_;
};

// Builds the model's type library into the target; shows box 1863 when the maker cannot be
// made and box 1865 when one of its calls fails.
void CreateTypeLibrary(const char* target, int instanceId, const CActiveXGenModel& model,
                       TypeLibraryMakerFactory makeMaker = CreateRegisteredTypeLibraryMaker);

// 1 on success, 0 on failure (the target and its library untouched).
int BuildActiveXControlFromStub(const std::string& stubPath, const char* target, const DocumentRecord* document,
                                const CActiveXGenModel& model,
                                TypeLibraryMakerFactory makeMaker = CreateRegisteredTypeLibraryMaker);
// The same from the program folder's "stub\axstub.stu".
int BuildActiveXControl(const char* target, const DocumentRecord* document, const CActiveXGenModel& model);
