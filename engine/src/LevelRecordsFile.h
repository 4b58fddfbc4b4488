// The editing records of a level in the diagram file: symbol, vendor texts, comments, tab
// positions, the node list and the drawn connections. Each is a chunk of its own inside the
// level's "DIAG" chunk (a symbol also inside an element's "ELEM"), so readers that do not know
// them skip them.
//
//   "SYMB"  info text, width, height, BMP file image
//   "VEND"  a bit per vendor field that is set, then the texts of the set fields
//   "CMNT"  per comment: x, y, flags, width, height, LOGFONTA, text
//   "TABS"  per control element: element id, the three words, position
//   "NODE"  the node list: per node its element id, place and pin style
//   "CONN"  per connection: source id and pin, target id and pin, format, junction bits, points
//
// Reading never builds anything; Check tests what a level's records name against the level,
// and Restore builds them into a level whose elements exist.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "FileContainer.h"
#include "Model.h"

namespace tolq::engine {

struct SymbolData {
  bool present = false;
  std::string infoText;
  int width = 0;
  int height = 0;
  std::vector<BYTE> image;
};

struct CommentData {
  CommentRecord record{};  // text and next unused
  std::string text;
};

struct NodeData {
  int elementId = 0;
  int x = 0;
  int y = 0;
  RECT rect{};
  int rotation = 0;
  int pinStyle = 0;
};

struct ConnectionData {
  int sourceId = 0;
  int sourcePin = 0;
  int targetId = 0;
  int targetPin = 0;
  int format = 0;
  int junctionBits = 0;
  std::vector<POINT> points;
};

struct LevelRecords {
  SymbolData symbol;
  bool hasVendor = false;
  std::uint32_t vendorSet = 0;
  std::string vendor[VENDOR_FIELD_COUNT];
  std::vector<CommentData> comments;
  std::map<int, TabStop> tabs;
  bool hasNodes = false;
  std::vector<NodeData> nodes;
  std::vector<ConnectionData> connections;
};

void WriteSymbol(ChunkWriter& out, const SymbolRecord& symbol);
void WriteLevelRecords(ChunkWriter& out, const Diagram& level);

// Reads the chunk when its tag is one of the level's; false for other tags.
bool ReadSymbolChunk(const Chunk& chunk, SymbolData& symbol);
bool ReadLevelChunk(const Chunk& chunk, LevelRecords& records);

// `sourcePins`: every node id of the level (0 the boundary) with its table B pin count; a
// record naming an id not in it makes the level unreadable.
bool CheckLevelRecords(const LevelRecords& records, const std::map<int, int>& sourcePins);

// Both false when memory ran out; the level is then to be discarded with its instance.
bool RestoreSymbol(SymbolRecord& symbol, const SymbolData& data);
// The boundary's records and, when the file lists nodes, the node list and connections.
bool RestoreLevelRecords(Diagram& level, const LevelRecords& records);

}  // namespace tolq::engine
