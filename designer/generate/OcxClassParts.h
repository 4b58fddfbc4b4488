// The parts of a class on the ActiveX base (-5) that name the hosted control's members: the
// declarations in its header and the event handlers in its source.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

// "private: BOOL SetEvents();" and the chosen events, methods and properties; -5 without the
// class's control record or when a chosen member cannot be described.
int WriteOcxDeclarations(const GenerationRun& run, const CElemDesc& cls, std::string& out);
// One handler per chosen event whose mark is clear; -5 as above.
int WriteOcxEventHandlers(const GenerationRun& run, const CElemDesc& cls, std::string& out);

}  // namespace tolq::designer::generate
