// The data of the tree view: a tree of CTree nodes that outlives the tree control, fills it
// again whenever it is made, and stores itself as CBlob records. Each node has a 16-byte
// id (fresh for every node made by NewNode, all zero for the root), a text, a 32-bit
// parameter the diagram gives it and its ordered children, which it owns.
//
// Records of one node (each one CBlob record), the root written like any node:
//   "CTree Version 1.0" (20 bytes), id (16), parameter, text with its zero, child count,
//   then each child's records.
// A wrong version throws CException -3 "wrong fileversion" (context "CTree::Read"), a short
// blob the blob's -2; the nodes read before stay linked. Children are made as their records
// come; nesting deeper than kMaxTreeDepth is refused with -3 "tree too deep", so that a
// damaged block can neither allocate by a stored count nor exhaust the stack.
#pragma once
#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/Blob.h"
#include "ListViewData.h"

namespace tolq::ui {

inline constexpr char kTreeVersion[] = "CTree Version 1.0";
inline constexpr int kTreeVersionSize = 20;
inline constexpr int kMaxTreeDepth = 512;

// Where AddChild links a node: first, last, or at its sorted place.
enum class TreeInsert { kFirst, kLast, kSorted };

class CTree : public IIOData {
 public:
  CTree() = default;
  CTree(const CTree&) = delete;
  CTree& operator=(const CTree&) = delete;

  // A node with a fresh id.
  static std::unique_ptr<CTree> NewNode(const std::string& text = {}, std::int32_t parameter = 0);

  int Write(tolq::CBlob& blob) const override;
  int Read(tolq::CBlob& blob) override;

  // Links `node`: first, last, or in front of the first child whose text is byte-wise
  // greater (after equal texts). Returns the linked node.
  CTree* AddChild(std::unique_ptr<CTree> node, TreeInsert mode);
  // Unlinks the node with the id of `node` from wherever it stands below this node, depth
  // first; the unlinked node, or null when there is none.
  std::unique_ptr<CTree> RemoveNode(const CTree& node);
  void Clear();
  void CopyFrom(const CTree& other);
  // A selection sort by exchange of the node contents on every level.
  void SortChildren(bool ascending);

  int ChildCount() const { return static_cast<int>(children_.size()); }
  // The 1-based child, or null.
  CTree* Child(int n) const;

  GUID id{};
  std::string text;
  std::int32_t parameter = 0;

 private:
  void ReadNode(tolq::CBlob& blob, int depth);
  // Exchanges the contents (id, text, parameter, children) of two nodes.
  static void Exchange(CTree& first, CTree& second);

  std::vector<std::unique_ptr<CTree>> children_;
};

}  // namespace tolq::ui
