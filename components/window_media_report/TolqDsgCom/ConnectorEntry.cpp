// The connector entries of the designer's component view.
#include "ConnectorEntry.h"

namespace tolq::dsgcom {

// The entry starts zeroed, so with a format of 0 or below `present` and both coordinates stay 0
// and a given placement is ignored. A null placement is allowed.
PinRecord MakeConnectorEntry(int index, ConnectorTable table, int format, const designer::ConnectorRequest* placement) {
  PinRecord entry{};
  entry.index = index;
  entry.flag = 1;
  entry.side = table == ConnectorTable::kInput ? kInputSide : kOutputSide;
  entry.format = format;
  if (format > 0) {
    entry.present = 1;
    entry.x = placement ? placement->first : kDefaultFirst;
    entry.y = placement ? placement->second : kDefaultSecond;
  }
  return entry;
}

}  // namespace tolq::dsgcom
