/*
 * Saves the editing records of a level as tagged chunks and brings them back in three stages.
 * ReadLevelChunk fills a LevelRecords chunk by chunk, CheckLevelRecords tests the ids and pins in
 * it, and RestoreLevelRecords builds it into the level. Restoring looks elements and nodes up
 * without testing the result, so the check has to pass first. Fields carry no names in the file,
 * so each reader must take them in exactly the order its writer put them. Id 0 stands for the
 * level's boundary throughout.
 */
#include "LevelRecordsFile.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <unordered_map>

#include "EditingNodes.h"
#include "ModelCopy.h"
#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

// Five LONGs, eight single bytes and a 32-character face name make the 60 bytes; another size
// would shift every field saved after a font.
static_assert(sizeof(LOGFONTA) == 60, "comment fonts are saved as they are");
static_assert(sizeof(POINT) == 8, "connection points are saved as they are");

// Pin numbers a connection may name.
constexpr int kMaxPin = 1 << 16;

// ReadNodes takes these fields in the same order, between the element id and the pin style.
void WritePlace(ChunkWriter& out, const ComponentNode& node) {
  out.I32(node.x);
  out.I32(node.y);
  out.Record(node.rect);
  out.I32(node.rotation);
}

// The ids nodes are saved under: the boundary 0, a listed node its element id; a node of no
// element of the level is missing (saved connections to it are dropped).
std::unordered_map<const ComponentNode*, int> SavedIds(const Diagram& level) {
  std::unordered_map<const ComponentNode*, int> ids{{&level.boundary, 0}};
  // The key is the node's address, so if an element is listed twice both nodes map to its id, and
  // a connection to either is saved.
  for (const ComponentNode* n = level.component.firstNode; n; n = n->next)
    if (n->elementId > 0 && level.Find(n->elementId))
      ids.emplace(n, n->elementId);
  return ids;
}

// The image is copied out of the span, so the symbol data owns its bytes. The present flag lets
// RestoreSymbol tell a missing chunk from an empty symbol.
void ReadSymbol(ChunkReader& in, SymbolData& symbol) {
  symbol.present = true;
  symbol.infoText = in.String();
  symbol.width = in.I32();
  symbol.height = in.I32();
  const std::span<const std::uint8_t> image = in.Bytes();
  symbol.image.assign(image.begin(), image.end());
}

void ReadVendor(ChunkReader& in, LevelRecords& r) {
  r.hasVendor = true;
  // Bit i announces a text for field i, and texts follow in ascending order: a value of 5 (bits 0
  // and 2) means the first text belongs to field 0 and the second to field 2.
  r.vendorSet = in.U32();
  for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
    if (r.vendorSet & (1u << i))
      r.vendor[i] = in.String();
}

void ReadComments(ChunkReader& in, LevelRecords& r) {
  // The least a comment takes is 84 bytes: 20 for the five numbers, 60 for the font and 4 for the
  // text field.
  const std::uint32_t count = in.Count(5 * sizeof(std::int32_t) + sizeof(LOGFONTA) + sizeof(std::uint32_t));
  r.comments.resize(count);
  for (CommentData& c : r.comments) {
    c.record.x = in.I32();
    c.record.y = in.I32();
    c.record.flags = in.I32();
    c.record.width = in.I32();
    c.record.height = in.I32();
    c.record.font = in.Record<LOGFONTA>();
    // The font comes from the file as raw bytes, so its face name may lack a terminator; without
    // this, reading it as a C string could run past the array.
    c.record.font.lfFaceName[LF_FACESIZE - 1] = 0;
    c.text = in.String();
  }
}

void ReadTabs(ChunkReader& in, LevelRecords& r) {
  const std::uint32_t count = in.Count(5 * sizeof(std::int32_t));
  for (std::uint32_t i = 0; i < count; ++i) {
    const int id = in.I32();
    TabStop tab;
    tab.a = in.I32();
    tab.b = in.I32();
    tab.c = in.I32();
    tab.position = in.I32();
    // A repeated id overwrites the earlier entry, so the last one counts; repeated node ids are
    // instead refused by CheckLevelRecords.
    r.tabs[id] = tab;
  }
}

void ReadNodes(ChunkReader& in, LevelRecords& r) {
  // Set even when the list turns out empty: an empty list still replaces the level's nodes on
  // restore, while a missing chunk leaves them as they are.
  r.hasNodes = true;
  const std::uint32_t count = in.Count(5 * sizeof(std::int32_t) + sizeof(RECT));
  r.nodes.resize(count);
  for (NodeData& n : r.nodes) {
    n.elementId = in.I32();
    n.x = in.I32();
    n.y = in.I32();
    n.rect = in.Record<RECT>();
    n.rotation = in.I32();
    n.pinStyle = in.I32();
  }
}

void ReadConnections(ChunkReader& in, LevelRecords& r) {
  // Six fields and the point count make 28 bytes, the size of a connection without points.
  const std::uint32_t count = in.Count(7 * sizeof(std::int32_t));
  r.connections.resize(count);
  for (ConnectionData& c : r.connections) {
    c.sourceId = in.I32();
    c.sourcePin = in.I32();
    c.targetId = in.I32();
    c.targetPin = in.I32();
    c.format = in.I32();
    c.junctionBits = in.I32();
    const std::uint32_t points = in.Count(sizeof(POINT));
    c.points.resize(points);
    for (POINT& p : c.points)
      p = in.Record<POINT>();
  }
}

}  // namespace

void WriteSymbol(ChunkWriter& out, const SymbolRecord& symbol) {
  out.Begin("SYMB");
  // A null text is saved as an empty one, and RestoreSymbol turns empty back into null, so the two
  // are not told apart after loading.
  out.String(symbol.infoText ? symbol.infoText : "");
  out.I32(symbol.width);
  out.I32(symbol.height);
  const bool hasImage = symbol.image && symbol.imageSize > 0;
  out.Bytes(hasImage ? symbol.image : nullptr, hasImage ? static_cast<std::size_t>(symbol.imageSize) : 0);
  out.End();
}

void WriteLevelRecords(ChunkWriter& out, const Diagram& level) {
  const TypeDescriptor& d = *level.boundaryRecords.descriptor();
  WriteSymbol(out, *level.boundaryRecords.symbol());

  // Without a vendor record no chunk is written, and loading then leaves the level's vendor texts
  // alone. The other chunks are written even when empty.
  if (d.vendor) {
    out.Begin("VEND");
    std::uint32_t set = 0;
    for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
      if (d.vendor->texts[i])
        set |= 1u << i;
    out.U32(set);
    for (int i = 0; i < VENDOR_FIELD_COUNT; ++i)
      if (d.vendor->texts[i])
        out.String(d.vendor->texts[i]);
    out.End();
  }

  out.Begin("CMNT");
  std::uint32_t comments = 0;
  // The list stores no length and the count must precede the records, so it is walked twice.
  for (const CommentRecord* c = d.comments; c; c = c->next)
    ++comments;
  out.U32(comments);
  for (const CommentRecord* c = d.comments; c; c = c->next) {
    out.I32(c->x);
    out.I32(c->y);
    out.I32(c->flags);
    out.I32(c->width);
    out.I32(c->height);
    out.Record(c->font);
    out.String(c->text ? c->text : "");
  }
  out.End();

  out.Begin("TABS");
  out.U32(static_cast<std::uint32_t>(level.tabs.size()));
  for (const auto& [id, tab] : level.tabs) {
    out.I32(id);
    out.I32(tab.a);
    out.I32(tab.b);
    out.I32(tab.c);
    out.I32(tab.position);
  }
  out.End();

  // Nodes of elements of this level only; a node the editor listed twice is saved once.
  std::vector<const ComponentNode*> nodes;
  std::set<int> ids;
  // The insert comes last in the condition, so only a node that passes the other tests claims its
  // id.
  for (const ComponentNode* n = level.component.firstNode; n; n = n->next)
    if (n->elementId > 0 && level.Find(n->elementId) && ids.insert(n->elementId).second)
      nodes.push_back(n);
  out.Begin("NODE");
  out.U32(static_cast<std::uint32_t>(nodes.size()));
  for (const ComponentNode* n : nodes) {
    out.I32(n->elementId);
    WritePlace(out, *n);
    out.I32(n->descriptor ? n->descriptor->pinStyle : 0);
  }
  out.End();

  std::vector<std::pair<const ComponentNode*, int>> lists{{&level.boundary, 0}};
  for (const ComponentNode* n : nodes)
    lists.emplace_back(n, n->elementId);
  const std::unordered_map<const ComponentNode*, int> savedIds = SavedIds(level);
  // Connections are gathered before any is written, because the count goes first and must leave
  // out those whose target has no saved id. The three vectors run in parallel: entry i of each
  // describes the same connection.
  std::vector<const ConnectionNode*> connections;
  std::vector<int> sources;
  std::vector<int> targets;
  for (const auto& [node, id] : lists) {
    for (int pin = 0; node->outputLists && pin < node->outputListCount; ++pin) {
      for (const ConnectionNode* c = node->outputLists[pin]; c; c = c->next) {
        const auto target = savedIds.find(c->target);
        if (target == savedIds.end())
          continue;
        connections.push_back(c);
        sources.push_back(id);
        targets.push_back(target->second);
      }
    }
  }
  out.Begin("CONN");
  out.U32(static_cast<std::uint32_t>(connections.size()));
  for (std::size_t i = 0; i < connections.size(); ++i) {
    const ConnectionNode& c = *connections[i];
    out.I32(sources[i]);
    out.I32(c.sourcePin);
    out.I32(targets[i]);
    out.I32(c.targetPin);
    out.I32(c.format);
    out.I32(c.junctionBits);
    // A missing point array or a negative count is saved as zero points.
    const int count = c.points ? std::max(c.pointCount, 0) : 0;
    out.U32(static_cast<std::uint32_t>(count));
    for (int p = 0; p < count; ++p)
      out.Record(c.points[p]);
  }
  out.End();
}

bool ReadSymbolChunk(const Chunk& chunk, SymbolData& symbol) {
  if (chunk.tag != ChunkTag("SYMB"))
    return false;
  // Reads through a copy, so the chunk's own reader keeps its position.
  ChunkReader in = chunk.reader;
  ReadSymbol(in, symbol);
  return true;
}

// The result tells only whether the tag was one of the six handled here, so the caller can deal
// with other chunks itself.
bool ReadLevelChunk(const Chunk& chunk, LevelRecords& records) {
  ChunkReader in = chunk.reader;
  if (chunk.tag == ChunkTag("SYMB"))
    ReadSymbol(in, records.symbol);
  else if (chunk.tag == ChunkTag("VEND"))
    ReadVendor(in, records);
  else if (chunk.tag == ChunkTag("CMNT"))
    ReadComments(in, records);
  else if (chunk.tag == ChunkTag("TABS"))
    ReadTabs(in, records);
  else if (chunk.tag == ChunkTag("NODE"))
    ReadNodes(in, records);
  else if (chunk.tag == ChunkTag("CONN"))
    ReadConnections(in, records);
  else
    return false;
  return true;
}

bool CheckLevelRecords(const LevelRecords& records, const std::map<int, int>& sourcePins) {
  for (const auto& [id, tab] : records.tabs)
    if (id <= 0 || !sourcePins.count(id))
      return false;
  // Starting with 0 lets connections name the boundary, and also makes a node record for it fail
  // as a duplicate.
  std::set<int> listed{0};
  for (const NodeData& n : records.nodes)
    if (n.elementId <= 0 || !sourcePins.count(n.elementId) || !listed.insert(n.elementId).second)
      return false;
  // Both ends must be in the node list, not merely exist as elements, since restoring finds them
  // among the listed nodes. Pins run from 0 to 65535.
  for (const ConnectionData& c : records.connections) {
    if (!listed.count(c.sourceId) || !listed.count(c.targetId))
      return false;
    // A drawn connection may start at an output-list slot beyond the source's pin count (the
    // lists follow the table's capacity); restoring keeps it where its slot exists.
    if (c.sourcePin < 0 || c.sourcePin >= kMaxPin || c.targetPin < 0 || c.targetPin >= kMaxPin ||
        c.points.size() > static_cast<std::size_t>(kMaxConnectionPoints))
      return false;
  }
  return true;
}

bool RestoreSymbol(SymbolRecord& symbol, const SymbolData& data) {
  if (!data.present)
    return true;
  // This record only borrows the buffers of the loaded data, which keeps ownership; nothing may be
  // freed through it.
  SymbolRecord saved{};
  saved.infoText = data.infoText.empty() ? nullptr : const_cast<char*>(data.infoText.c_str());
  saved.width = data.width;
  saved.height = data.height;
  saved.imageSize = static_cast<int>(data.image.size());
  saved.image = data.image.empty() ? nullptr : const_cast<BYTE*>(data.image.data());
  return CopySymbol(symbol, saved);
}

bool RestoreLevelRecords(Diagram& level, const LevelRecords& records) {
  TypeDescriptor& d = *level.boundaryRecords.descriptor();
  if (!RestoreSymbol(*level.boundaryRecords.symbol(), records.symbol))
    return false;
  if (records.hasVendor) {
    // The zeroed record has null texts, so the first free of each field below does nothing.
    if (!d.vendor)
      d.vendor = static_cast<VendorRecord*>(std::calloc(1, sizeof(VendorRecord)));
    if (!d.vendor)
      return false;
    for (int i = 0; i < VENDOR_FIELD_COUNT; ++i) {
      // Every field is replaced, so one whose bit is clear ends up null even if the level had a
      // text there.
      std::free(d.vendor->texts[i]);
      const bool set = records.vendorSet & (1u << i);
      d.vendor->texts[i] = set ? CopyText(records.vendor[i]) : nullptr;
      if (set && !d.vendor->texts[i])
        return false;
    }
  }
  FreeComments(d.comments);
  // The tail points at the link to fill next, which keeps the file's order and needs no special
  // case for the first comment.
  CommentRecord** tail = &d.comments;
  for (const CommentData& c : records.comments) {
    CommentRecord model = c.record;
    model.text = const_cast<char*>(c.text.c_str());
    *tail = CopyComment(model);
    if (!*tail)
      return false;
    tail = &(*tail)->next;
  }
  // Replaces the whole table, so a file without tab positions leaves it empty.
  level.tabs = records.tabs;
  if (!records.hasNodes)
    return true;

  std::map<int, ComponentNode*> nodes{{0, &level.boundary}};
  // Unlinks every node first, so an element the file does not list stays out of the list and keeps
  // no stale next pointer.
  while (ComponentNode* n = level.component.firstNode) {
    level.component.firstNode = n->next;
    n->next = nullptr;
  }
  ComponentNode** nodeTail = &level.component.firstNode;
  for (const NodeData& saved : records.nodes) {
    Element* e = level.Find(saved.elementId);
    // An elementary element carries its node within itself; for other kinds MakeNodeFor supplies
    // it, and null ends the restore.
    ComponentNode* node = e->kind == KIND_ELEMENTARY ? &e->record : MakeNodeFor(*e);
    if (!node)
      return false;
    node->x = saved.x;
    node->y = saved.y;
    node->rect = saved.rect;
    node->rotation = saved.rotation;
    // The style is saved for every node but taken back only for diagrams; for elementary elements
    // the saved value is ignored.
    if (e->kind == KIND_DIAGRAM)
      node->descriptor->pinStyle = saved.pinStyle;
    node->next = nullptr;
    *nodeTail = node;
    nodeTail = &node->next;
    nodes[saved.elementId] = node;
  }
  ConnectionTails tails;
  for (const ConnectionData& saved : records.connections) {
    ConnectionNode* c = NodeRegistry::Get().NewConnection(static_cast<int>(saved.points.size()));
    if (!c)
      return false;
    std::copy(saved.points.begin(), saved.points.end(), c->points);
    // Both lookups would throw for an unlisted id, which CheckLevelRecords has ruled out.
    c->source = nodes.at(saved.sourceId);
    c->target = nodes.at(saved.targetId);
    c->format = saved.format;
    c->targetPin = saved.targetPin;
    c->sourcePin = saved.sourcePin;
    c->junctionBits = saved.junctionBits;
    // When the source has no slot for the pin, the connection was not linked and is freed here;
    // loading goes on without it instead of failing.
    if (!tails.Append(*c->source, saved.sourcePin, c))
      NodeRegistry::Get().FreeConnection(c);
  }
  return true;
}

}  // namespace tolq::engine
