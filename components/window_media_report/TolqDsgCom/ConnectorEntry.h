// The 40-byte connector entries that the designer's component view writes into its node's
// tables in engine memory (PinRecord of the engine's binding header).
#pragma once
#include "designer/model/DesignerInterfaces.h"
#include "engine/include/TolqEngine.h"

namespace tolq::dsgcom {

// A full table grows by this many entries.
inline constexpr int kTableGrowth = 10;
// Placement of a connector with a format but no placement of its own.
inline constexpr double kDefaultFirst = 0.0;
inline constexpr double kDefaultSecond = 0.5;

// Which of the node's connector tables an operation works on: the designer's outputs are the
// node's table A, its inputs table B.
enum class ConnectorTable { kInput, kOutput };
inline constexpr int kInputSide = 0;
inline constexpr int kOutputSide = 2;

// The entry a new connector gets at `index` (the table's count): the side of its table, its
// format, and with a format above 0 the placement (or the default one without it).
PinRecord MakeConnectorEntry(int index, ConnectorTable table, int format, const designer::ConnectorRequest* placement);

}  // namespace tolq::dsgcom
