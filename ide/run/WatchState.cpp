/*
 * Saves the sub-tree of one watch slot as a single block of memory and rebuilds it from such a
 * block. The block is a header with counts, followed by one stream for each sort of value; nodes
 * stand in pre-order in all streams, and the kind of a node decides which streams hold something
 * for it. Saving counts first, allocates the exact size and then writes. Restoring reads and
 * checks the complete block into RestoredNode records before it changes the tree. WatchStateSize
 * and the order of the streams tie the two directions together and have to change together.
 */
#include "ide/run/WatchState.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ide/run/WatchTree.h"

namespace {

// A description that also carries a string gets a kind of its own in the block, because such a
// node has an entry in the string streams as well as in the text streams.
int32_t BlockKind(WatchKind kind, bool keepsString) {
  if (kind == WatchKind::kDescription && keepsString)
    return kWatchKindStringDescription;
  return static_cast<int32_t>(kind);
}

// These predicates decide which streams a node takes part in. Counting, writing and reading all
// use them, so a kind added to one of them changes the block format.
bool UsesInteger(int32_t kind) {
  return kind == static_cast<int32_t>(WatchKind::kBool) || kind == static_cast<int32_t>(WatchKind::kInteger) ||
         kind == static_cast<int32_t>(WatchKind::kPointer) || kind == static_cast<int32_t>(WatchKind::kUnsigned);
}
bool UsesString(int32_t kind) {
  return kind == static_cast<int32_t>(WatchKind::kString) || kind == kWatchKindStringDescription;
}
bool UsesText(int32_t kind) {
  return kind == static_cast<int32_t>(WatchKind::kDescription) || kind == kWatchKindStringDescription;
}
// Nodes a block may hold: the most a watch shows, its largest array with a row item for each
// element; a block of more was not made by a watch.
constexpr int64_t kMaxWatchNodes = 2 * kMaxArrayElements;
// The state of an item the user has opened.
constexpr UINT kOpened = TVIS_EXPANDED | TVIS_EXPANDEDONCE;

// Checked before a number from a block is cast to WatchKind, as a block can hold any value there.
bool KnownKind(int32_t kind) {
  return kind == kWatchKindStringDescription || kind == static_cast<int32_t>(WatchKind::kNone) ||
         (kind >= static_cast<int32_t>(WatchKind::kDescription) && kind <= static_cast<int32_t>(WatchKind::kPulse)) ||
         kind == static_cast<int32_t>(WatchKind::kPointer) || kind == static_cast<int32_t>(WatchKind::kUnsigned);
}

// Writes values one after the other into a part of the block.
class StreamWriter {
 public:
  // There is no end to check against: the caller must have sized the block with WatchStateSize
  // from the same counts.
  explicit StreamWriter(unsigned char* at) : at_(at) {}
  template <class T>
  void Put(const T& value) {
    // Copied as bytes because a value may lie unaligned: with one node and one integer the doubles
    // start at 56 + 8 + 4 = 68, no multiple of 8.
    std::memcpy(at_, &value, sizeof value);
    at_ += sizeof value;
  }
  void PutBytes(const void* bytes, size_t size) {
    // An empty text may come with a null pointer, which memcpy must not be given.
    if (size)
      std::memcpy(at_, bytes, size);
    at_ += size;
  }
  unsigned char* at() const { return at_; }

 private:
  unsigned char* at_;
};

// Reads values one after the other from a part of the block; a read beyond the part fails,
// and every read after a failure fails too.
class StreamReader {
 public:
  StreamReader() = default;
  StreamReader(const unsigned char* begin, size_t size) : at_(begin), end_(begin + size) {}
  template <class T>
  bool Get(T* value) {
    // Compares the bytes left instead of advancing the pointer first, so a large size cannot carry
    // it past the end.
    if (failed_ || static_cast<size_t>(end_ - at_) < sizeof(T))
      return Fail();
    std::memcpy(value, at_, sizeof(T));
    at_ += sizeof(T);
    return true;
  }
  bool GetBytes(size_t size, std::string* out) {
    if (failed_ || static_cast<size_t>(end_ - at_) < size)
      return Fail();
    out->assign(reinterpret_cast<const char*>(at_), size);
    at_ += size;
    return true;
  }
  // A zero-terminated text that ends inside the part.
  bool GetText(std::string* out) {
    if (failed_)
      return false;
    // The search stops at the end of the part, so a name without its terminator fails instead of
    // running into the next stream.
    const void* terminator = std::memchr(at_, 0, static_cast<size_t>(end_ - at_));
    if (!terminator)
      return Fail();
    const auto* stop = static_cast<const unsigned char*>(terminator);
    out->assign(reinterpret_cast<const char*>(at_), static_cast<size_t>(stop - at_));
    at_ = stop + 1;
    return true;
  }
  bool failed() const { return failed_; }

 private:
  // The failure is kept, so a caller may read many values and ask failed() once at the end.
  bool Fail() {
    failed_ = true;
    return false;
  }
  const unsigned char* at_ = nullptr;
  const unsigned char* end_ = nullptr;
  bool failed_ = false;
};

// One node as read from a block, checked before the tree is touched.
struct RestoredNode {
  int32_t children = 0;
  int32_t kind = -1;
  uint32_t state = 0;
  std::string name;
  int32_t integer = 0;
  double number = 0;
  std::string string;
  std::string text;
};

// Whether child counts in pre-order describe one tree of exactly the nodes given, at most
// kMaxWatchLevels deep.
bool FormsOneTree(const std::vector<RestoredNode>& nodes) {
  // Each entry counts the children still expected at one level. The counts 2, 1, 0, 0 work out:
  // the third node closes the second one's only child, the fourth is the top's second child, and
  // all entries end at 0. With 2, 1, 0 a child is missing, with 0, 0 the second node has no
  // parent. `nodes` must not be empty.
  std::vector<int32_t> open{nodes[0].children};  // the path down to the current node
  for (size_t i = 1; i < nodes.size(); ++i) {
    while (!open.empty() && open.back() == 0)
      open.pop_back();
    // An empty path means a node too many. The size is tested before the push, so the path
    // including the new node stays within kMaxWatchLevels.
    if (open.empty() || open.size() >= static_cast<size_t>(kMaxWatchLevels))
      return false;
    --open.back();
    open.push_back(nodes[i].children);
  }
  for (int32_t left : open)
    if (left != 0)
      return false;
  return true;
}

}  // namespace

// The exact length of a block with these counts, or -1 for a negative count. The 56 are the header
// and the 12 for each node its child count, kind and state. One integer node named "abc" takes 56
// + 12 + 4 + 4 = 76 bytes, the name with its terminator. The sum is made in 64 bits, so large
// counts cannot wrap round to a plausible size.
int64_t WatchStateSize(const WatchStateHeader& header) {
  const int32_t counts[] = {header.nodes, header.integers, header.strings,   header.floats,    header.texts,
                            header.pulses, header.nameBytes, header.stringBytes, header.textBytes};
  for (int32_t count : counts)
    if (count < 0)
      return -1;
  return int64_t{56} + int64_t{12} * header.nodes +
         int64_t{4} * (int64_t{header.integers} + header.strings + header.texts) +
         int64_t{8} * (int64_t{header.floats} + header.pulses) + header.nameBytes + header.stringBytes +
         header.textBytes;
}

// Returns a block from malloc that the caller owns and gives back through FreeWatchState. Without
// a block the pointer is null, and the number beside it is 4 for a slot not in use and 0 when
// memory is short.
WatchStateResult WatchTree::SaveWatchState(int index) {
  if (!SlotInUse(index))
    return {4, nullptr};
  HTREEITEM top = slots_[index];
  // The sub-tree in pre-order, with each node's parent ordinal.
  std::vector<HTREEITEM> nodes;
  std::vector<int> parents;
  // A stack instead of recursion. A top with children A and B, where A has a child C, gives the
  // order top, A, C, B with the parents -1, 0, 1, 0.
  std::vector<std::pair<HTREEITEM, int>> pending{{top, -1}};
  while (!pending.empty()) {
    auto [item, parent] = pending.back();
    pending.pop_back();
    const int ordinal = static_cast<int>(nodes.size());
    nodes.push_back(item);
    parents.push_back(parent);
    std::vector<HTREEITEM> children;
    for (HTREEITEM child = TreeView_GetChild(tree_, item); child; child = TreeView_GetNextSibling(tree_, child))
      children.push_back(child);
    // Pushed last to first, so that the first child is taken off next and the siblings keep their
    // order.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
      pending.push_back({*child, ordinal});
  }

  WatchStateHeader header{};
  header.nodes = static_cast<int32_t>(nodes.size());
  header.integerMode = static_cast<int32_t>(integerMode_);
  header.stringMode = static_cast<int32_t>(stringMode_);
  // Stays -1 when the first visible row lies outside this sub-tree.
  header.firstVisible = -1;
  header.splitRatio = ratio_;
  HTREEITEM firstVisible = TreeView_GetFirstVisible(tree_);
  std::vector<std::string> names(nodes.size());
  std::vector<int32_t> kinds(nodes.size());
  std::vector<int32_t> childCounts(nodes.size(), 0);
  for (size_t i = 0; i < nodes.size(); ++i) {
    if (nodes[i] == firstVisible)
      header.firstVisible = static_cast<int32_t>(i);
    // Turns the parents into child counts, the form the block stores; for the example above 2, 1,
    // 0, 0.
    if (parents[i] >= 0)
      ++childCounts[parents[i]];
    names[i] = ItemName(nodes[i]);
    header.nameBytes += static_cast<int32_t>(names[i].size() + 1);
    auto found = stores_.find(nodes[i]);
    const ItemStore empty;
    const ItemStore& store = found == stores_.end() ? empty : found->second;
    // The kind is fixed here once and used for counting and writing alike, so the counts in the
    // header match what is written.
    kinds[i] = BlockKind(store.kind, store.string.has_value());
    if (UsesInteger(kinds[i]))
      ++header.integers;
    if (kinds[i] == static_cast<int32_t>(WatchKind::kFloat))
      ++header.floats;
    if (kinds[i] == static_cast<int32_t>(WatchKind::kPulse))
      ++header.pulses;
    if (UsesString(kinds[i])) {
      ++header.strings;
      // A missing value counts as an empty text or zero and still gets its entry, which keeps the
      // streams in step with the nodes.
      header.stringBytes += static_cast<int32_t>(store.string.value_or(std::string()).size());
    }
    if (UsesText(kinds[i])) {
      ++header.texts;
      header.textBytes += static_cast<int32_t>(store.description.value_or(std::string()).size());
    }
  }
  const int64_t size = WatchStateSize(header);
  auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
  if (!block)
    return {0, nullptr};

  const auto storeOf = [this](HTREEITEM item) {
    auto found = stores_.find(item);
    return found == stores_.end() ? ItemStore{} : found->second;
  };
  StreamWriter out(block);
  // From here on the order is the format: RestoreWatchState cuts its parts in the same sequence.
  out.Put(header);
  for (int32_t count : childCounts)
    out.Put(count);
  for (int32_t kind : kinds)
    out.Put(kind);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (UsesInteger(kinds[i]))
      out.Put(storeOf(nodes[i]).integer.value_or(0));
  for (size_t i = 0; i < nodes.size(); ++i)
    if (UsesString(kinds[i]))
      out.Put(static_cast<int32_t>(storeOf(nodes[i]).string.value_or(std::string()).size()));
  for (size_t i = 0; i < nodes.size(); ++i)
    if (UsesText(kinds[i]))
      out.Put(static_cast<int32_t>(storeOf(nodes[i]).description.value_or(std::string()).size()));
  for (size_t i = 0; i < nodes.size(); ++i)
    if (kinds[i] == static_cast<int32_t>(WatchKind::kFloat))
      out.Put(storeOf(nodes[i]).floating.value_or(0.0));
  for (size_t i = 0; i < nodes.size(); ++i)
    if (kinds[i] == static_cast<int32_t>(WatchKind::kPulse))
      out.Put(storeOf(nodes[i]).pulses.value_or(0.0));
  // All state bits are saved; restoring uses only the expanded and the selected bit.
  for (HTREEITEM item : nodes)
    out.Put(static_cast<uint32_t>(TreeView_GetItemState(tree_, item, 0xFFFFFFFFu)));
  // Names end with a zero and need no length; strings and descriptions have their lengths in
  // streams of their own, so they may contain zeros.
  for (const std::string& name : names)
    out.PutBytes(name.c_str(), name.size() + 1);
  for (size_t i = 0; i < nodes.size(); ++i)
    if (UsesString(kinds[i])) {
      const std::string text = storeOf(nodes[i]).string.value_or(std::string());
      out.PutBytes(text.data(), text.size());
    }
  for (size_t i = 0; i < nodes.size(); ++i)
    if (UsesText(kinds[i])) {
      const std::string text = storeOf(nodes[i]).description.value_or(std::string());
      out.PutBytes(text.data(), text.size());
    }
  return {static_cast<int>(size), block};
}

// Counterpart of the malloc in SaveWatchState; null is allowed, as free ignores it.
void WatchTree::FreeWatchState(void* block) { std::free(block); }

// Replaces what the slot shows by the saved sub-tree. Every check comes before the first change of
// the tree or the modes, so a refused block leaves the watch's items standing. The slot must be in
// use already, since its top item is kept and filled again.
bool WatchTree::RestoreWatchState(int index, int size, const void* block) {
  if (!block || size <= 0 || !SlotInUse(index))
    return false;
  WatchStateHeader header{};
  if (static_cast<size_t>(size) < sizeof header) {
    selectionNotices_ = 0;
    return false;
  }
  std::memcpy(&header, block, sizeof header);
  // The counts must add up to exactly the size passed in. That makes every part cut below lie
  // inside the block, and the limit on the nodes bounds the memory taken for them.
  if (WatchStateSize(header) != size || header.nodes < 1 || header.nodes > kMaxWatchNodes) {
    selectionNotices_ = 0;
    return false;
  }
  if (header.integerMode < 0 || header.integerMode > 2 || header.stringMode < 0 || header.stringMode > 1)
    return false;

  // Every stream as its own bounded part of the block.
  const auto* bytes = static_cast<const unsigned char*>(block);
  // Each call of `part` takes the next stretch, so the declarations below must stay in the order
  // in which the streams were written.
  size_t offset = sizeof header;
  const auto part = [&](int64_t length) {
    StreamReader reader(bytes + offset, static_cast<size_t>(length));
    offset += static_cast<size_t>(length);
    return reader;
  };
  const int64_t n = header.nodes;
  StreamReader childCounts = part(4 * n);
  StreamReader kinds = part(4 * n);
  StreamReader integers = part(4 * int64_t{header.integers});
  StreamReader stringLengths = part(4 * int64_t{header.strings});
  StreamReader textLengths = part(4 * int64_t{header.texts});
  StreamReader floats = part(8 * int64_t{header.floats});
  StreamReader pulses = part(8 * int64_t{header.pulses});
  StreamReader states = part(4 * n);
  StreamReader names = part(header.nameBytes);
  StreamReader strings = part(header.stringBytes);
  StreamReader texts = part(header.textBytes);

  std::vector<RestoredNode> nodes(static_cast<size_t>(n));
  for (RestoredNode& node : nodes) {
    // The results are not tested one by one; a failed read leaves the default in the node and is
    // found by the failed() check after the loop.
    childCounts.Get(&node.children);
    kinds.Get(&node.kind);
    states.Get(&node.state);
    names.GetText(&node.name);
    if (node.children < 0 || !KnownKind(node.kind))
      return false;
    if (UsesInteger(node.kind))
      integers.Get(&node.integer);
    if (node.kind == static_cast<int32_t>(WatchKind::kFloat))
      floats.Get(&node.number);
    if (node.kind == static_cast<int32_t>(WatchKind::kPulse))
      pulses.Get(&node.number);
    int32_t length = 0;
    // A length is tested for being negative before it is used, because it would turn into a huge
    // size. Text streams are checked on the spot and so do not appear in the check after the loop.
    if (UsesString(node.kind) && (!stringLengths.Get(&length) || length < 0 || !strings.GetBytes(length, &node.string)))
      return false;
    if (UsesText(node.kind) && (!textLengths.Get(&length) || length < 0 || !texts.GetBytes(length, &node.text)))
      return false;
  }
  for (const StreamReader* reader : {&childCounts, &kinds, &integers, &floats, &pulses, &states, &names})
    if (reader->failed())
      return false;
  if (!FormsOneTree(nodes))
    return false;

  // The block is sound: the watch is rebuilt from it.
  integerMode_ = static_cast<IntegerMode>(header.integerMode);
  stringMode_ = static_cast<StringMode>(header.stringMode);
  SetSplitRatio(header.splitRatio);
  HTREEITEM top = slots_[index];
  // Closed while it is emptied and filled: below an open item each item removed or added is
  // laid out anew with all the rows after it.
  if (TreeView_GetItemState(tree_, top, TVIS_EXPANDED) & TVIS_EXPANDED)
    TreeView_Expand(tree_, top, TVE_COLLAPSE);
  DeleteChildren(top);
  // Clears the bit even if the collapse was refused by a notification handler, so the top counts
  // as closed while it is filled.
  TreeView_SetItemState(tree_, top, 0, TVIS_EXPANDED);
  // Items not created stay null, which the passes for selection and scrolling test for.
  std::vector<HTREEITEM> items(nodes.size());
  std::vector<std::pair<HTREEITEM, int32_t>> open;  // parents with the children still to come
  for (size_t i = 0; i < nodes.size(); ++i) {
    const RestoredNode& node = nodes[i];
    HTREEITEM item = top;
    if (i > 0) {
      // Finished parents are dropped, so the last entry is the parent of this node. FormsOneTree
      // has made sure that one is left.
      while (!open.empty() && open.back().second == 0)
        open.pop_back();
      --open.back().second;
      // Each item below the top opens by its state alone, given as it is added: nothing is laid
      // out while the top is closed, and the item is handed to the tree control once.
      item = InsertItem(open.back().first, node.name.c_str(), kWatchImageLine,
                        (node.state & TVIS_EXPANDED) ? kOpened : 0);
      if (!item)
        break;
    } else {
      SetItemText(top, node.name);
    }
    items[i] = item;
    ItemStore& store = stores_[item];
    // The key is not part of the block, so the item's own one survives the reset of the other
    // values.
    const std::optional<int> key = store.key;
    store = ItemStore{};
    store.key = key;
    // The special kind becomes a plain description again; the string set below is what makes
    // BlockKind choose the special kind at the next save.
    store.kind = node.kind == kWatchKindStringDescription ? WatchKind::kDescription : static_cast<WatchKind>(node.kind);
    if (UsesInteger(node.kind))
      store.integer = node.integer;
    if (node.kind == static_cast<int32_t>(WatchKind::kFloat))
      store.floating = node.number;
    if (node.kind == static_cast<int32_t>(WatchKind::kPulse))
      store.pulses = node.number;
    if (UsesString(node.kind))
      store.string = node.string;
    if (UsesText(node.kind))
      store.description = node.text;
    open.push_back({item, node.children});
  }
  // Opening the top lays out all that became visible, once. (Expanding the items one by one
  // would lay out the rows below each again.)
  if (nodes[0].state & TVIS_EXPANDED)
    TreeView_Expand(tree_, top, TVE_EXPAND);
  // Done after the top was opened. Should several nodes carry the selected bit, the last one is
  // taken.
  HTREEITEM selected = nullptr;
  for (size_t i = 0; i < nodes.size(); ++i)
    if (items[i] && (nodes[i].state & TVIS_SELECTED))
      selected = items[i];
  if (selected && !TreeView_SelectItem(tree_, selected))
    selectionNotices_ = 0;
  // The index comes from the block, so it is checked here, and -1 means no position was saved.
  // Selecting an item can scroll the tree, therefore the saved position is set after it.
  if (header.firstVisible >= 0 && header.firstVisible < header.nodes && items[header.firstVisible] &&
      items[header.firstVisible] != TreeView_GetRoot(tree_))
    TreeView_Select(tree_, items[header.firstVisible], TVGN_FIRSTVISIBLE);
  CheckModeItems();
  Relayout();
  return true;
}
