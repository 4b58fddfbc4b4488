// The drawn model the editors keep in engine records: component nodes they make, connection
// nodes, comments, and the pin tables that several descriptors share by pointer.
//
//   ComponentNode* node = NodeRegistry::Get().NewNode();   // own descriptor and name record
//   FillNodeFrom(*engineRecord, *node);                     // what the editor's fill does
//   NodeRegistry::Get().Finish(node);                       // output-list heads
//   NodeRegistry::Get().GrowTable(node->descriptor, true, 20);  // every sharer follows
//   NodeRegistry::Get().FreeNode(node);                      // false: not ours, or freed already
//
// Every descriptor the engine or an editor holds is registered with the node that carries it,
// so that a grown or recounted table reaches every descriptor that points at the same array.
#pragma once
#include <map>
#include <set>
#include <string_view>

#include "TolqEngine.h"

namespace tolq::engine {

class NodeRegistry {
 public:
  static NodeRegistry& Get();

  // Descriptors of engine records (node may be null while the record is being made).
  void Register(TypeDescriptor* descriptor, ComponentNode* node);
  void Unregister(TypeDescriptor* descriptor);

  // Nodes made for the editors: a zeroed node with its own descriptor and name record.
  ComponentNode* NewNode();
  void Finish(ComponentNode* node);
  bool OwnsNode(const ComponentNode* node) const { return nodes_.count(const_cast<ComponentNode*>(node)) != 0; }
  bool FreeNode(ComponentNode* node);

  ConnectionNode* NewConnection(int pointCount);
  bool OwnsConnection(const ConnectionNode* c) const { return connections_.count(const_cast<ConnectionNode*>(c)) != 0; }
  bool ResizeConnection(ConnectionNode* c, int pointCount);
  bool FreeConnection(ConnectionNode* c);

  // True when `descriptor` is the engine's or an editor node's.
  bool Knows(const TypeDescriptor* descriptor) const;
  // The registered descriptor whose name record is `names`, or null.
  TypeDescriptor* OwnerOf(const NameRecord* names) const;

  // Reallocates table A or B of `descriptor` (pins, their names and the function names) to
  // `capacity`; every descriptor and name record that shares the arrays is re-pointed, and
  // every node whose table B grew gets output-list heads for it.
  bool GrowTable(TypeDescriptor* descriptor, bool tableA, int capacity);
  // Capacity and count of `table` written into every descriptor that shares its array.
  void SyncSharers(const PinTable& table);
  // Gives `names` a copy of `text` as its component name; every registered name record that
  // shared the old text (the nodes made for the editors share it by pointer) takes the new
  // one, so that no record keeps the freed text. False when memory ran out (nothing changed).
  bool RenameSharers(NameRecord& names, std::string_view text);

 private:
  std::map<TypeDescriptor*, ComponentNode*> descriptors_;
  std::set<ComponentNode*> nodes_;
  std::set<ConnectionNode*> connections_;
};

// The highest pin count or capacity a table may reach through the editing operations.
constexpr int kMaxPinCapacity = 1 << 16;
// The most points a connection node may hold.
constexpr int kMaxConnectionPoints = 1 << 20;

// Copies the fields an editor copies from an engine record into a node it made: ids, kind,
// place, symbol, type flags and vendor record; tables and names shared (a boundary record's
// mirrored: A<->B). Then the node gets its output-list heads.
void FillNodeFrom(const ComponentNode& record, ComponentNode& node);

// Copies of connection nodes and comments (text, points) made by the engine's allocator.
ConnectionNode* CopyConnection(const ConnectionNode& c);
CommentRecord* CopyComment(const CommentRecord& c);
void FreeComment(CommentRecord* c);
void FreeComments(CommentRecord*& head);
// Every connection of every output list of `node`.
void FreeConnectionsOf(ComponentNode& node);
// Appends connections at the ends of output lists in constant time each: a list is walked
// once, when a batch first appends to it (the lists are singly linked, without tails).
class ConnectionTails {
 public:
  // Appends `c` at the end of the output list `pin` of `node`; false when the node has no such list.
  bool Append(ComponentNode& node, int pin, ConnectionNode* c);

 private:
  std::map<std::pair<ComponentNode*, int>, ConnectionNode**> ends_;
};

}  // namespace tolq::engine
