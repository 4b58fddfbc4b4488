// The property-page code of a class with pages: the declarations in its header's
// CLASSDEFINITION block and the PROPDLGINTERFACE block of its source, both from templates.
#pragma once
#include <string>

#include "GenerationRun.h"

namespace tolq::designer::generate {

// The source block with the class name filled in and every base call on CPropertySheets;
// 0, -2 (template or temporary file) or -5.
int WritePropertySheetsSource(const GenerationRun& run, const CElemDesc& cls, std::string& out);
// The declarations, copied unchanged; 0, -2 or -5.
int WritePropertySheetsHeader(const GenerationRun& run, std::string& out);

}  // namespace tolq::designer::generate
