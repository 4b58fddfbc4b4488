/*
 * Keeps a doubly linked list of item pointers beside a hash index that holds each item's first
 * node and its number of copies. Insertions go through NewNode, which allocates, and Link, which
 * hooks the node in; removals call Forget first. Chain and index must change together, since Find
 * answers from the index alone.
 */
#include "PtrList.h"

#include <new>

namespace tolq::designer {

CPtrList::Node* CPtrList::NewNode(CPtr* item) {
  Node* node = new (std::nothrow) Node{item, nullptr, nullptr};
  if (!node)
    return nullptr;
  try {
    first_.reserve(first_.size() + 1);
  } catch (const std::bad_alloc&) {
    delete node;
    return nullptr;
  }
  return node;
}

CPtrList::Node* CPtrList::Find(const CPtr* item) const {
  auto it = first_.find(item);
  return it == first_.end() ? nullptr : it->second.first;
}

void CPtrList::Link(Node* node, Node* after) {
  node->prev = after;
  node->next = after ? after->next : head_;
  if (node->next)
    node->next->prev = node;
  else
    tail_ = node;
  if (after)
    after->next = node;
  else
    head_ = node;
  ++count_;

  auto [it, added] = first_.try_emplace(node->item, Index{node, 1});
  if (added)
    return;
  ++it->second.copies;
  // The new node is the item's first when no earlier node holds it.
  for (const Node* before = node->prev; before; before = before->prev) {
    if (before->item == node->item)
      return;
  }
  it->second.first = node;
}

// Must run while the node is still linked. Remove passes the item's first node, so with copies
// left another one follows and the search needs no null check.
void CPtrList::Forget(Node* node) {
  auto it = first_.find(node->item);
  if (--it->second.copies == 0) {
    first_.erase(it);
    return;
  }
  if (it->second.first == node) {
    Node* next = node->next;
    while (next->item != node->item)
      next = next->next;
    it->second.first = next;
  }
}

bool CPtrList::Append(CPtr* item) {
  Node* node = NewNode(item);
  if (!node)
    return false;
  Link(node, tail_);
  return true;
}

bool CPtrList::Prepend(CPtr* item) {
  Node* node = NewNode(item);
  if (!node)
    return false;
  Link(node, nullptr);
  return true;
}

bool CPtrList::InsertAfter(const CPtr* after, CPtr* item) {
  if (!after)
    return Prepend(item);
  Node* at = Find(after);
  if (!at)
    return false;
  Node* node = NewNode(item);
  if (!node)
    return false;
  Link(node, at);
  return true;
}

bool CPtrList::Remove(const CPtr* item) {
  Node* node = Find(item);
  if (!node)
    return false;
  Forget(node);
  (node->prev ? node->prev->next : head_) = node->next;
  (node->next ? node->next->prev : tail_) = node->prev;
  --count_;
  delete node;
  return true;
}

// The list is empty before the first item is deleted. With kDelete an item may stand in it only
// once, because each node deletes its item.
void CPtrList::RemoveAll(ListItems items) {
  Node* node = head_;
  head_ = tail_ = nullptr;
  count_ = 0;
  first_.clear();
  while (node) {
    Node* next = node->next;
    if (items == ListItems::kDelete)
      delete node->item;
    delete node;
    node = next;
  }
}

// In A, B, A stepping by Next repeats A, B without end, as A resolves to its first node; begin and
// end walk the nodes instead.
CPtr* CPtrList::Next(const CPtr* item) const {
  const Node* node = Find(item);
  return node && node->next ? node->next->item : nullptr;
}

}  // namespace tolq::designer
