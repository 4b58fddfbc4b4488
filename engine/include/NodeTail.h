// Linking nodes at the end of a diagram's node list (ComponentRecord::firstNode, chained by
// ComponentNode::next) through a kept link to its end: linking many costs one walk over the
// list, not one per node. Nodes others link meanwhile are passed over at the next Append; the
// node last linked here must stay in the list while the tail is used.
#pragma once
#include "TolqEngine.h"

namespace tolq {

class NodeTail {
 public:
  explicit NodeTail(ComponentNode** first) : link_(first) {}
  explicit NodeTail(ComponentRecord* root) : NodeTail(&root->firstNode) {}

  void Append(ComponentNode* node) {
    while (*link_)
      link_ = &(*link_)->next;
    *link_ = node;
    node->next = nullptr;
    link_ = &node->next;
  }

 private:
  ComponentNode** link_;
};

}  // namespace tolq
