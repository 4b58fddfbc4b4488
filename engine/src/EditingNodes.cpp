/*
 * Makes and frees the editors' nodes, connections and comments, and keeps records that share
 * arrays by pointer consistent. NewNode registers a zeroed node, FillNodeFrom points it at a
 * record's tables and names, and Finish then sizes its output-list heads from table B. Sharing has
 * no reference counts: growing or renaming walks the registered descriptors, compares raw pointers
 * and re-points the matches before the old memory is freed. A descriptor therefore has to be
 * registered while it shares an array, and unregistered before its memory goes.
 */
#include "EditingNodes.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/TextCopy.h"

namespace tolq::engine {

namespace {

// A zeroed array of `newCount` holding the first `oldCount` entries of `old`, which stays
// untouched: growing is done in full or not at all.
template <class T>
T* GrownCopy(const T* old, int oldCount, int newCount) {
  // At least one entry is allocated, because calloc may return null for a size of zero and null
  // here has to mean out of memory.
  T* grown = static_cast<T*>(std::calloc(newCount > 0 ? newCount : 1, sizeof(T)));
  if (grown && old && oldCount > 0)
    std::memcpy(grown, old, std::min(oldCount, newCount) * sizeof(T));
  return grown;
}

// The function-name array is as long as the larger table: capacities 4 and 10 give 10.
int FunctionCapacity(const TypeDescriptor& d) { return std::max(d.tableA.capacity, d.tableB.capacity); }

}  // namespace

NodeRegistry& NodeRegistry::Get() {
  static NodeRegistry registry;
  return registry;
}

// Registering a descriptor again replaces its node, so one entered with null can be given its node
// later.
void NodeRegistry::Register(TypeDescriptor* descriptor, ComponentNode* node) {
  if (descriptor)
    descriptors_[descriptor] = node;
}

void NodeRegistry::Unregister(TypeDescriptor* descriptor) { descriptors_.erase(descriptor); }

// The pointer is compared by address and not read, so a descriptor that is already gone can be
// asked about.
bool NodeRegistry::Knows(const TypeDescriptor* descriptor) const {
  return descriptors_.count(const_cast<TypeDescriptor*>(descriptor)) != 0;
}

TypeDescriptor* NodeRegistry::OwnerOf(const NameRecord* names) const {
  if (!names)
    return nullptr;
  for (const auto& [descriptor, node] : descriptors_)
    if (descriptor->names == names)
      return descriptor;
  return nullptr;
}

// The output-list heads stay null here, since table B has no capacity until the node is filled.
ComponentNode* NodeRegistry::NewNode() {
  auto* node = static_cast<ComponentNode*>(std::calloc(1, sizeof(ComponentNode)));
  auto* descriptor = static_cast<TypeDescriptor*>(std::calloc(1, sizeof(TypeDescriptor)));
  auto* names = static_cast<NameRecord*>(std::calloc(1, sizeof(NameRecord)));
  if (!node || !descriptor || !names) {
    std::free(node);
    std::free(descriptor);
    std::free(names);
    return nullptr;
  }
  descriptor->names = names;
  node->descriptor = descriptor;
  nodes_.insert(node);
  descriptors_[descriptor] = node;
  return node;
}

void NodeRegistry::Finish(ComponentNode* node) {
  // A non-null heads array marks a finished node; later growth goes through GrowTable, which keeps
  // the lists already hanging there.
  if (!OwnsNode(node) || node->outputLists)
    return;
  const int heads = node->descriptor ? std::clamp(node->descriptor->tableB.capacity, 0, kMaxPinCapacity) : 0;
  node->outputLists = static_cast<ConnectionNode**>(std::calloc(heads > 0 ? heads : 1, sizeof(ConnectionNode*)));
  // If the allocation failed the count stays 0 and the pointer null, so a later call can try
  // again.
  node->outputListCount = node->outputLists ? heads : 0;
}

bool NodeRegistry::FreeNode(ComponentNode* node) {
  // Erasing comes first, so a second call with the same pointer returns before the memory is read.
  if (!nodes_.erase(node))
    return false;
  // The node's own descriptor and name record go; the pin tables and name arrays they
  // point to belong to the engine's records and stay.
  if (node->descriptor) {
    descriptors_.erase(node->descriptor);
    std::free(node->descriptor->names);
    std::free(node->descriptor);
  }
  // Only the array of heads goes; connections still hanging on it are released by
  // FreeConnectionsOf, which needs the node alive.
  std::free(node->outputLists);
  std::free(node);
  return true;
}

ConnectionNode* NodeRegistry::NewConnection(int pointCount) {
  if (pointCount < 0 || pointCount > kMaxConnectionPoints)
    return nullptr;
  auto* c = static_cast<ConnectionNode*>(std::calloc(1, sizeof(ConnectionNode)));
  if (!c)
    return nullptr;
  c->points = static_cast<POINT*>(std::calloc(pointCount > 0 ? pointCount : 1, sizeof(POINT)));
  if (!c->points) {
    std::free(c);
    return nullptr;
  }
  c->pointCount = pointCount;
  connections_.insert(c);
  return c;
}

bool NodeRegistry::ResizeConnection(ConnectionNode* c, int pointCount) {
  if (!OwnsConnection(c) || pointCount < 0 || pointCount > kMaxConnectionPoints)
    return false;
  // When realloc fails the old points and count remain valid. Points gained by growing are not
  // zeroed, so the caller has to fill them.
  auto* points = static_cast<POINT*>(std::realloc(c->points, (pointCount > 0 ? pointCount : 1) * sizeof(POINT)));
  if (!points)
    return false;
  c->points = points;
  c->pointCount = pointCount;
  return true;
}

bool NodeRegistry::FreeConnection(ConnectionNode* c) {
  if (!connections_.erase(c))
    return false;
  std::free(c->points);
  std::free(c);
  return true;
}

// Every new array (pins, names, function names, the output-list heads of every node whose
// table B is this one) is made before any old one is given up, so running out of memory
// leaves all records as they were and the caller gets false.
bool NodeRegistry::GrowTable(TypeDescriptor* descriptor, bool tableA, int capacity) {
  if (!Knows(descriptor) || capacity > kMaxPinCapacity)
    return false;
  PinTable& table = tableA ? descriptor->tableA : descriptor->tableB;
  // Tables only grow, so false is also the answer for a capacity the table already has.
  if (capacity <= table.capacity)
    return false;
  NameRecord* names = descriptor->names;
  const int old = std::max(table.capacity, 0);
  // Taken before the table changes, because it tells how many function names the old array holds.
  const int oldFunctions = FunctionCapacity(*descriptor);
  PinRecord* const oldPins = table.pins;
  char** const oldNames = names ? (tableA ? names->tableANames : names->tableBNames) : nullptr;
  char** const oldFunctionNames = names ? names->functionNames : nullptr;
  // With capacities 4 (A) and 10 (B), growing A to 8 keeps the ten function names, while growing
  // it to 12 needs a new array.
  const bool growFunctions = names && capacity > oldFunctions;

  // A table getting its first arrays cannot be shared yet: only this descriptor and its own
  // node change. This keeps laying the pins of a new element independent of the model's size.
  const bool firstArrays = !oldPins && !oldNames && (!oldFunctionNames || !growFunctions);
  struct ListGrowth {
    ComponentNode* node;
    int count;
    ConnectionNode** lists;
  };
  std::vector<ListGrowth> lists;
  auto listsWanted = [&](TypeDescriptor* d, ComponentNode* node) {
    if (!node)
      return;
    // Tells whether this node's table B is the array being grown; if not, its present capacity is
    // what the heads must cover.
    const bool follows = d == descriptor ? !tableA : (oldPins && d->tableB.pins == oldPins);
    const int wanted = follows ? capacity : d->tableB.capacity;
    if (wanted > node->outputListCount)
      lists.push_back(ListGrowth{node, wanted, nullptr});
  };
  if (firstArrays) {
    listsWanted(descriptor, descriptors_.find(descriptor)->second);
  } else {
    for (auto& [d, node] : descriptors_)
      listsWanted(d, node);
  }

  PinRecord* pins = GrownCopy(oldPins, old, capacity);
  char** grownNames = names ? GrownCopy(oldNames, oldNames ? old : 0, capacity) : nullptr;
  char** functions = growFunctions ? GrownCopy(oldFunctionNames, oldFunctionNames ? oldFunctions : 0, capacity)
                                   : oldFunctionNames;
  bool made = pins && (!names || grownNames) && (!growFunctions || functions);
  for (ListGrowth& g : lists) {
    // After one failure the remaining entries stay null, which the cleanup below can pass to free.
    g.lists = made ? GrownCopy(g.node->outputLists, g.node->outputListCount, g.count) : nullptr;
    made = made && g.lists;
  }
  if (!made) {
    std::free(pins);
    std::free(grownNames);
    // Without growth this is the live old array, which must survive the failure.
    if (growFunctions)
      std::free(functions);
    for (ListGrowth& g : lists)
      std::free(g.lists);
    return false;
  }

  if (!firstArrays) {
    for (auto& [d, node] : descriptors_) {
      for (PinTable* t : {&d->tableA, &d->tableB}) {
        // The null test keeps descriptors with no pins from matching each other and all receiving
        // this array.
        if (t->pins == oldPins && oldPins) {
          t->pins = pins;
          t->capacity = capacity;
        }
      }
      if (NameRecord* r = d->names; r && names) {
        if (oldNames) {
          // Both sides are compared because a mirrored node holds table A's names as its table B
          // names, or the reverse.
          if (r->tableANames == oldNames)
            r->tableANames = grownNames;
          if (r->tableBNames == oldNames)
            r->tableBNames = grownNames;
        }
        if (growFunctions && oldFunctionNames && r->functionNames == oldFunctionNames)
          r->functionNames = functions;
      }
    }
  }
  table.pins = pins;
  table.capacity = capacity;
  if (names) {
    (tableA ? names->tableANames : names->tableBNames) = grownNames;
    names->functionNames = functions;
  }
  for (ListGrowth& g : lists) {
    std::free(g.node->outputLists);
    // The old head pointers were copied, so the connections stay where they are and only the array
    // moves.
    g.node->outputLists = g.lists;
    g.node->outputListCount = g.count;
  }
  // The old arrays go last, after the sharers found by comparing these addresses have moved on.
  std::free(oldPins);
  std::free(oldNames);
  if (growFunctions)
    std::free(oldFunctionNames);
  return true;
}

void NodeRegistry::SyncSharers(const PinTable& table) {
  if (!table.pins)
    return;
  for (auto& [d, node] : descriptors_) {
    for (PinTable* t : {&d->tableA, &d->tableB}) {
      if (t->pins == table.pins && t != &table) {
        t->capacity = table.capacity;
        t->count = table.count;
      }
    }
  }
}

bool NodeRegistry::RenameSharers(NameRecord& names, std::string_view text) {
  // Copied before the old name is freed, so the text may be a view of that name. An empty text is
  // stored as null.
  char* fresh = text.empty() ? nullptr : CopyText(text);
  if (!text.empty() && !fresh)
    return false;
  char* const old = names.name;
  // Null is no shared name; matching on it would rename every unnamed record.
  if (old) {
    for (auto& [d, node] : descriptors_)
      if (NameRecord* r = d->names; r && r != &names && r->name == old)
        r->name = fresh;
  }
  names.name = fresh;
  std::free(old);
  return true;
}

void FillNodeFrom(const ComponentNode& record, ComponentNode& node) {
  node.elementId = record.elementId;
  node.identity = record.identity;
  node.kind = record.kind;
  node.x = record.x;
  node.y = record.y;
  node.rect = record.rect;
  node.rotation = record.rotation;
  node.symbol = record.symbol;
  const TypeDescriptor* from = record.descriptor;
  TypeDescriptor* to = node.descriptor;
  if (from && to) {
    to->flags = from->flags;
    to->vendor = from->vendor;
    // Element id 0 marks a boundary record. With 3 pins of capacity in A and 2 in B, the node gets
    // 2 in A and 3 in B, hence three output-list heads.
    const bool mirrored = record.elementId == 0;
    to->tableA = mirrored ? from->tableB : from->tableA;
    to->tableB = mirrored ? from->tableA : from->tableB;
    if (from->names && to->names) {
      to->names->name = from->names->name;
      to->names->tableANames = mirrored ? from->names->tableBNames : from->names->tableANames;
      to->names->tableBNames = mirrored ? from->names->tableANames : from->names->tableBNames;
      to->names->functionNames = from->names->functionNames;
    }
  }
  // Has to follow the table copy, since the number of heads comes from table B's capacity.
  NodeRegistry::Get().Finish(&node);
}

ConnectionNode* CopyConnection(const ConnectionNode& c) {
  const int count = std::clamp(c.pointCount, 0, kMaxConnectionPoints);
  ConnectionNode* copy = NodeRegistry::Get().NewConnection(count);
  if (!copy)
    return nullptr;
  POINT* points = copy->points;
  *copy = c;
  // The assignment overwrote the copy's own array with the source's; without restoring it, freeing
  // both connections would free the same points twice.
  copy->points = points;
  copy->pointCount = count;
  copy->next = nullptr;
  if (count > 0 && c.points)
    std::memcpy(points, c.points, count * sizeof(POINT));
  return copy;
}

CommentRecord* CopyComment(const CommentRecord& c) {
  auto* copy = static_cast<CommentRecord*>(std::calloc(1, sizeof(CommentRecord)));
  if (!copy)
    return nullptr;
  *copy = c;
  copy->next = nullptr;
  // Replaces the source's text pointer, so each record frees its own text.
  copy->text = CopyText(c.text ? c.text : "");
  if (!copy->text) {
    std::free(copy);
    return nullptr;
  }
  return copy;
}

void FreeComment(CommentRecord* c) {
  if (!c)
    return;
  std::free(c->text);
  std::free(c);
}

void FreeComments(CommentRecord*& head) {
  while (CommentRecord* c = head) {
    head = c->next;
    FreeComment(c);
  }
}

void FreeConnectionsOf(ComponentNode& node) {
  if (!node.outputLists)
    return;
  for (int i = 0; i < node.outputListCount; ++i) {
    ConnectionNode* c = node.outputLists[i];
    node.outputLists[i] = nullptr;
    while (c) {
      // Read before the connection is freed, as the link lies inside it.
      ConnectionNode* next = c->next;
      NodeRegistry::Get().FreeConnection(c);
      c = next;
    }
  }
}

bool ConnectionTails::Append(ComponentNode& node, int pin, ConnectionNode* c) {
  if (!c || !node.outputLists || pin < 0 || pin >= node.outputListCount)
    return false;
  // The map remembers where the next connection is to be linked; a first append starts at the head
  // and walks to the end.
  auto [at, first] = ends_.try_emplace({&node, pin}, &node.outputLists[pin]);
  ConnectionNode**& link = at->second;
  if (first) {
    while (*link)
      link = &(*link)->next;
  }
  c->next = nullptr;
  *link = c;
  // The remembered link now lies inside the last connection, so growing the heads leaves it valid,
  // but that connection must not be freed while the batch goes on.
  link = &c->next;
  return true;
}

}  // namespace tolq::engine
